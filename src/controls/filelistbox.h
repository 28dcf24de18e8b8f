#pragma once

#include "controls/directoryreader.h"
#include "controls/textlistbox.h"

namespace velmo {

// The skinned list of one folder's entries: each row its picture, the entry
// name and, below it, the folder shown. It reads the folder itself, filtered
// by a mask, and knows nothing of playing: the shell moves the selection and
// asks for paths. No scroll bars, no type-ahead; the key dispatcher drives it.
class TBMW7erListbox : public TBMW7erListbox_nofile
{
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)

public:
    static constexpr int kTextX = 110;
    static constexpr int kTextY = 4;
    static constexpr int kFolderX = 130;
    static constexpr int kFolderY = 34;
    static constexpr int kFolderFontSmaller = 12;
    static QColor defaultColor() { return QColor(41, 45, 44); }
    // What is shown before the program ends when the row pictures are missing.
    static QString missingSkinMessage(const QString &skinPath);

    explicit TBMW7erListbox(QWidget *parent = nullptr);

    // The row pictures and the first reading. False when a row picture is
    // missing: the caller shows missingSkinMessage and ends the program.
    bool LoadSkin();
    // The shell's row geometry: font 24, rows 55 of whole height, frame 100
    // pixels from the left.
    void applyRowGeometry();

    QString Directory() const { return m_directory; }
    // Selects row 0; re-reads only when the text differs; selects row 0
    // again. False when the folder cannot be opened: the list and Directory
    // stay on the folder shown before.
    bool SetDirectory(const QString &path);
    QString Mask() const { return m_mask; }
    // Always re-reads.
    bool SetMask(const QString &mask);
    bool ReadDirectory();

    QString SelectedItem() const;
    QString SelectedPath() const;
    QString ItemPath(int index) const;
    // Whether the entry at index is a folder ("." and ".." are).
    bool ItemIsFolder(int index) const;
    QList<DirectoryEntry> entries() const { return m_entries; }
    static bool IsDirectory(const QString &path);
    static bool IsFile(const QString &path);

    void DrawItem(QPainter &painter, int index, const QRect &rect, bool selected) override;

signals:
    void OnChange();
    // A line for the system log ("Cannot open folder ...").
    void logLine(const QString &line);

private:
    QString m_directory;
    QString m_shownFolder; // the folder of the rows
    QString m_mask;
    QList<DirectoryEntry> m_entries;
};

} // namespace velmo
