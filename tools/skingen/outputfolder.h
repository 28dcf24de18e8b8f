#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace velmo::skingen {

// The folder the generator fills. Every write goes through here so that a file whose
// bytes are unchanged is left alone (incremental builds stay quick and timestamps
// stay put) and every failure is collected for one loud report at the end.
class OutputFolder
{
public:
    struct Entry
    {
        QString relativePath;
        QSize pixelSize; // invalid for non-picture files
        qint64 bytes = 0;
    };

    explicit OutputFolder(QString root);

    // The picture format follows the extension: ".bmp" 24-bit BMP, ".jpg" JPEG,
    // ".gif" GIF (transparent where alpha is low).
    void writeImage(const QString &relativePath, const QImage &image);
    void writeBytes(const QString &relativePath, const QByteArray &bytes,
                    QSize pixelSize = QSize());
    void makeFolder(const QString &relativePath);

    const QStringList &errors() const { return m_errors; }
    const QList<Entry> &entries() const { return m_entries; }

private:
    QString absolute(const QString &relativePath) const;

    QString m_root;
    QStringList m_errors;
    QList<Entry> m_entries;
};

} // namespace velmo::skingen
