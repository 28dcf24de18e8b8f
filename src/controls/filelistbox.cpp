/*
 * Shows one folder's entries as skinned rows and keeps the folder, mask and entry kinds beside the
 * base list's texts. SetDirectory and SetMask lead to ReadDirectory, which asks readDirectory for
 * a listing, replaces the rows and emits OnChange. On failure ReadDirectory emits a log line and
 * leaves the rows as they were. ItemPath and ItemIsFolder answer from m_entries, which stays in
 * step with the row texts, and DrawItem paints each row with its picture, name and the Directory
 * text.
 */
#include "controls/filelistbox.h"

#include <QFileInfo>
#include <QPainter>

namespace velmo {

// The skin path is joined with no separator added, e.g. "/skins/x/" gives
// "/skins/x/Listitems/rss_normal.bmp ...".
QString TBMW7erListbox::missingSkinMessage(const QString &skinPath)
{
    return skinPath +
           QStringLiteral(
               "Listitems/rss_normal.bmp or rss_selected.bmp not found - shutting down...");
}

TBMW7erListbox::TBMW7erListbox(QWidget *parent) : TBMW7erListbox_nofile(parent)
{
    setColor(defaultColor());
}

void TBMW7erListbox::applyRowGeometry()
{
    setFontSize(24);
    setItemHeight(kDefaultRowHeight);
    setWholeItemsOnly(true);
    setBoxoffset(100);
}

bool TBMW7erListbox::LoadSkin()
{
    // The folder is read whatever the base loading returned, so the rows are filled even when a
    // picture is missing.
    const bool found = TBMW7erListbox_nofile::LoadSkin();
    ReadDirectory();
    return found;
}

bool TBMW7erListbox::SetDirectory(const QString &path)
{
    // The selection goes to row 0 on every call, even when the path is unchanged and nothing is
    // read.
    setItemIndex(0);
    bool ok = true;
    if (path != m_directory) {
        const QString old = m_directory;
        m_directory = path;
        ok = ReadDirectory();
        // On failure the earlier Directory text comes back, so Directory keeps naming the rows
        // shown.
        if (!ok)
            m_directory = old;
    }
    setItemIndex(0);
    return ok;
}

bool TBMW7erListbox::SetMask(const QString &mask)
{
    m_mask = mask;
    return ReadDirectory();
}

bool TBMW7erListbox::ReadDirectory()
{
    // An empty Directory keeps the folder read last (at first the working
    // folder, where the reader starts); a relative one is taken below it.
    QString wanted = m_directory.isEmpty() ? m_shownFolder : m_directory;
    // Before any folder has been read both texts are empty, and "." normalised against the working
    // folder is used.
    if (wanted.isEmpty())
        wanted = normaliseFolder(QStringLiteral("."));
    // m_shownFolder is the base, so a relative Directory such as "sub" is taken below the rows'
    // folder; the mask is split anew on each read.
    const auto listing = readDirectory(wanted, maskPatterns(m_mask), m_shownFolder);
    if (!listing) {
        emit logLine(QStringLiteral("Cannot open folder ") +
                     normaliseFolder(wanted, m_shownFolder));
        return false;
    }
    // Directory is replaced by the normalised folder, e.g. "sub/.." read from "/a" becomes "/a",
    // so a later SetDirectory with that text compares equal and reads nothing.
    m_directory = listing->folder;
    m_shownFolder = listing->folder;
    clear();
    // Entries are stored in the order of the row texts, so a row index is also an index into
    // m_entries.
    m_entries = listing->entries;
    QStringList rows;
    rows.reserve(m_entries.size());
    for (const DirectoryEntry &e : std::as_const(m_entries))
        rows << e.name;
    addItems(rows);
    emit OnChange();
    return true;
}

QString TBMW7erListbox::SelectedItem() const
{
    return itemText(itemIndex());
}

QString TBMW7erListbox::SelectedPath() const
{
    return ItemPath(itemIndex());
}

QString TBMW7erListbox::ItemPath(int index) const
{
    // Out of range gives an empty path; a slash is added unless the folder already ends in one,
    // which of normalised folders only "/" does.
    if (index < 0 || index >= m_entries.size())
        return QString();
    QString folder = m_shownFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + m_entries.at(index).name;
}

bool TBMW7erListbox::ItemIsFolder(int index) const
{
    return index >= 0 && index < m_entries.size() && m_entries.at(index).folder;
}

bool TBMW7erListbox::IsDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool TBMW7erListbox::IsFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void TBMW7erListbox::DrawItem(QPainter &painter, int index, const QRect &rect, bool selected)
{
    if (index < 0 || index >= count())
        return;
    // Right and bottom as exclusive edges, the way the frame is laid out.
    const int L = rect.left();
    const int T = rect.top();
    // R and B lie one past the last pixel, e.g. a row at left 0 of width 640 has R 640, so widths
    // are taken as R - L.
    const int R = rect.left() + rect.width();
    const int B = rect.top() + rect.height();
    const QString text = itemText(index);
    // One pass paints the ground, the row picture, the name at (kTextX, kTextY) and then Directory
    // at (kFolderX, kFolderY) in a smaller font; text boxes are kept at least 1 pixel wide and
    // high.
    const auto paintPass = [&](const QImage &picture, const QColor &brush) {
        painter.fillRect(rect, brush);
        if (!picture.isNull())
            painter.drawImage(L, T, picture);
        painter.setPen(fontColor());
        QFont f = font();
        painter.setFont(f);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        painter.drawText(QRect(L + kTextX, T + kTextY, qMax(1, R - L - kTextX), qMax(1, B - T)),
                         flags, text);
        // qMax keeps a positive size, e.g. when the point size is 12 or less or the font reports
        // no point size.
        f.setPointSize(qMax(1, f.pointSize() - kFolderFontSmaller));
        painter.setFont(f);
        painter.drawText(
            QRect(L + kFolderX, T + kFolderY, qMax(1, R - L - kFolderX), qMax(1, B - T)), flags,
            m_directory);
        painter.setFont(font());
    };

    painter.save();
    painter.setClipRect(rect);
    // A selected row is painted twice: first with the normal picture on the highlight colour, then
    // with the selected picture over it.
    paintPass(normalRowPicture(), selected ? highlightColor() : color());
    if (selected) {
        paintPass(selectedRowPicture(), highlightColor());
        // The frame starts Boxoffset pixels in from the left: 6-pixel bars at top and bottom, 3 at
        // the left and 5 at the right; bar skips rectangles with no area.
        const int BL = L + Boxoffset();
        const auto bar = [&](int left, int top, int right, int bottom) {
            if (right > left && bottom > top)
                painter.fillRect(QRect(left, top, right - left, bottom - top), FrameColor());
        };
        bar(BL, T, R, T + 6);
        bar(BL, T, BL + 3, B);
        bar(BL, B - 6, R, B);
        bar(R - 4, T, R + 1, B);
    }
    painter.restore();
}

} // namespace velmo
