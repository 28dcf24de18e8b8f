/*
 * Writes the generator's output under one root folder. writeImage encodes a picture by its file
 * extension: GIF goes through encodeGif, and JPEG, PNG or BMP go through QImageWriter. It then
 * passes the bytes to writeBytes, which records an entry, skips a file whose contents already
 * match and otherwise writes through QSaveFile. Each failure is appended to m_errors instead of
 * stopping the run, so the caller checks errors() once after all writes.
 */
#include "outputfolder.h"

#include "gifwriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace velmo::skingen {

OutputFolder::OutputFolder(QString root) : m_root(std::move(root)) {}

QString OutputFolder::absolute(const QString &relativePath) const
{
    return QDir(m_root).filePath(relativePath);
}

void OutputFolder::makeFolder(const QString &relativePath)
{
    if (!QDir().mkpath(absolute(relativePath)))
        m_errors << QStringLiteral("cannot create folder %1").arg(absolute(relativePath));
}

void OutputFolder::writeBytes(const QString &relativePath, const QByteArray &bytes, QSize pixelSize)
{
    const QString path = absolute(relativePath);
    // The entry is recorded before anything else, so --list shows each file asked for, whether it
    // was rewritten, unchanged or failed.
    m_entries.append({relativePath, pixelSize, bytes.size()});

    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // Sizes are compared first, so a file of a different length is never read in full.
        if (existing.size() == bytes.size() && existing.readAll() == bytes)
            return;
        existing.close();
    }

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        m_errors << QStringLiteral("cannot create folder for %1").arg(path);
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        m_errors << QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
}

void OutputFolder::writeImage(const QString &relativePath, const QImage &image)
{
    const QString suffix = QFileInfo(relativePath).suffix().toLower();
    QByteArray bytes;
    if (suffix == QLatin1String("gif")) {
        bytes = encodeGif(image);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // JPEG is written at quality 92. Any other suffix falls back to the BMP format name, and
        // only "bmp" and "png" get past the check below.
        const char *format = suffix == QLatin1String("jpg")   ? "JPEG"
                             : suffix == QLatin1String("png") ? "PNG"
                                                              : "BMP";
        QImageWriter writer(&buffer, format);
        if (suffix == QLatin1String("jpg"))
            writer.setQuality(92);
        else if (suffix != QLatin1String("bmp") && suffix != QLatin1String("png")) {
            m_errors << QStringLiteral("no picture format for %1").arg(relativePath);
            return;
        }
        // Skin bitmaps carry no alpha: the loaders read colour keys, not transparency.
        if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
            m_errors
                << QStringLiteral("cannot encode %1: %2").arg(relativePath, writer.errorString());
            return;
        }
    }
    // For the GIF path this emptiness test is the only failure check.
    if (bytes.isEmpty()) {
        m_errors << QStringLiteral("cannot encode %1").arg(relativePath);
        return;
    }
    writeBytes(relativePath, bytes, image.size());
}

} // namespace velmo::skingen
