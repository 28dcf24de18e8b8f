#include "controls/skinpanel.h"

#include <QPainter>

namespace velmo {

QImage loadSkinPicture(const QString &path)
{
    QImage picture;
    if (path.isEmpty() || !picture.load(path))
        return QImage();
    return picture;
}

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
