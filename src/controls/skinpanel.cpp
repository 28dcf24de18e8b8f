/*
 * Decodes skin pictures through a process-wide cache keyed by canonical path and hands out
 * implicitly shared QImages. An entry is reused only while the file's size and modification time
 * match. Helpers build the skin font and make pure-red pixels transparent. TEZTexturePanel shows
 * one such picture stretched over itself, or a flat colour when it has none.
 */
#include "controls/skinpanel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPainter>

namespace velmo {

namespace {

QImage decode(const QString &path)
{
    QImage picture;
    // An empty path and a failed decode both give a null image.
    if (path.isEmpty() || !picture.load(path))
        return QImage();
    return picture;
}

struct CachedPicture
{
    QImage picture;
    qint64 size = 0;
    QDateTime modified;
};

// Start-up alone asks for about seventy files; a skin change brings as many
// again. Beyond this the pictures no control holds any more are let go.
constexpr int TrimAbove = 160;

struct Cache
{
    QHash<QString, CachedPicture> pictures;
    bool sharing = true;

    // Called only when the cache is full. Entries still held elsewhere survive, so the cache can
    // stay above TrimAbove.
    void trim()
    {
        for (auto it = pictures.begin(); it != pictures.end();) {
            // Detached: the cache holds the only reference.
            if (it->picture.isDetached())
                it = pictures.erase(it);
            else
                ++it;
        }
    }
};

Cache &cache()
{
    static Cache c;
    return c;
}

} // namespace

QImage loadSkinPicture(const QString &path)
{
    Cache &c = cache();
    if (!c.sharing || path.isEmpty())
        return decode(path);
    const QFileInfo info(path);
    const QString key = info.canonicalFilePath();
    // With no key for an absent file, the request fails without touching the cache.
    if (key.isEmpty()) // missing
        return QImage();
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    const auto found = c.pictures.constFind(key);
    if (found != c.pictures.cend() && found->size == size && found->modified == modified)
        return found->picture;
    const QImage picture = decode(path);
    if (picture.isNull()) {
        // A file that no longer decodes drops its old entry, so later requests retry instead of
        // returning the stale picture.
        c.pictures.remove(key);
        return picture;
    }
    // E.g. at 160 entries with 100 still shown by controls, trimming leaves 100 and the insert
    // makes 101.
    if (c.pictures.size() >= TrimAbove)
        c.trim();
    c.pictures.insert(key, CachedPicture{picture, size, modified});
    return picture;
}

namespace SkinPictureCache {

void clear()
{
    cache().pictures.clear();
}

void setSharing(bool on)
{
    cache().sharing = on;
    // Switching off also empties the cache, so no old entry is found when sharing is switched back
    // on.
    if (!on)
        clear();
}

int size()
{
    return int(cache().pictures.size());
}

} // namespace SkinPictureCache

QFont skinFont(int pointSize)
{
    QFont f(QStringLiteral("BMW Velmo/B7"));
    f.setPointSize(qMax(1, pointSize));
    f.setStretch(QFont::Condensed);
    return f;
}

QImage withRedTransparent(const QImage &picture)
{
    if (picture.isNull())
        return picture;
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Alpha is masked off, so only the RGB triple is compared; a match becomes 0, fully
            // transparent black.
            if ((line[x] & 0x00FFFFFFu) == 0x00FF0000u)
                line[x] = 0;
        }
    }
    return out;
}

TEZTexturePanel::TEZTexturePanel(QWidget *parent) : QWidget(parent), m_color(Qt::black) {}

bool TEZTexturePanel::LoadTexture(const QString &path, bool resizeToPicture)
{
    const QImage picture = loadSkinPicture(path);
    if (picture.isNull())
        return false;
    setTexture(picture, resizeToPicture);
    return true;
}

void TEZTexturePanel::setTexture(const QImage &picture, bool resizeToPicture)
{
    m_texture = picture;
    // Without resizing, paintEvent stretches the picture to the panel's current size.
    if (resizeToPicture && !picture.isNull())
        resize(picture.size());
    update();
}

void TEZTexturePanel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TEZTexturePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Always cover the whole area: sliding panels are marked opaque, so
    // nothing behind them is painted.
    if (m_texture.isNull())
        painter.fillRect(rect(), m_color);
    else
        painter.drawImage(rect(), m_texture);
}

} // namespace velmo
