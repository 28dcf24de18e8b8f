/*
 * Draws elliptic push buttons. The widget mask limits painting and mouse hits to the inscribed
 * ellipse, and paintFace draws the fill, a two-tone rim, the caption and the focus frame. The
 * press and release handlers track m_down and emit clicked. The subclass reuses that face and lays
 * a skin-cache picture over it while highlighted.
 */
#include "controls/roundbutton.h"

#include "controls/skinpanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QStyleOptionFocusRect>

namespace velmo {

TjanRoundButton::TjanRoundButton(QWidget *parent)
    : QWidget(parent), m_color(palette().color(QPalette::Button))
{
    resize(100, 50);
    setMask(QRegion(rect(), QRegion::Ellipse));
}

void TjanRoundButton::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TjanRoundButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TjanRoundButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A zero-width or zero-height rect gives no ellipse to mask with, so the mask is cleared
    // instead.
    if (width() > 0 && height() > 0)
        setMask(QRegion(rect(), QRegion::Ellipse));
    else
        clearMask();
}

void TjanRoundButton::paintFace(QPainter &painter)
{
    // Shrinking right and bottom by one keeps the 1-pixel outline inside the widget; the arcs then
    // run one pixel inside that outline.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const QColor shadow = palette().color(QPalette::Dark);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(m_color);
    painter.setPen(QPen(m_down ? shadow : palette().color(QPalette::WindowText), 1));
    painter.drawEllipse(outer);
    painter.setBrush(Qt::NoBrush);
    // Arcs in sixteenths of a degree: the lit half upper left, the shaded
    // half lower right; pressed turns the light around.
    painter.setPen(QPen(m_down ? shadow : QColor(Qt::white), 1));
    painter.drawArc(inner, 45 * 16, 180 * 16);
    painter.setPen(QPen(m_down ? QColor(Qt::white) : shadow, 1));
    painter.drawArc(inner, 225 * 16, 180 * 16);

    if (!m_caption.isEmpty()) {
        // The caption gets the middle three fifths of each side, e.g. 60 of a 100-pixel width,
        // keeping it clear of the curved rim.
        const int dx = width() / 5;
        const int dy = height() / 5;
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect().adjusted(dx, dy, -dx, -dy), Qt::AlignCenter, m_caption);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(width() / 5, height() / 5, -width() / 5, -height() / 5);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TjanRoundButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFace(painter);
}

void TjanRoundButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_down = true;
    update();
}

void TjanRoundButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A left release with no press recorded, such as one whose press went elsewhere, is passed on
    // instead of clicking.
    if (event->button() != Qt::LeftButton || !m_down) {
        event->ignore();
        return;
    }
    m_down = false;
    update();
    // Dragging off the widget's rect before releasing ends the press without emitting clicked.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void TjanRoundButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives here instead of as a press;
    // treat it as one so that its release clicks again.
    mousePressEvent(event);
}

TBMWRoundpanel::TBMWRoundpanel(QWidget *parent) : TjanRoundButton(parent) {}

void TBMWRoundpanel::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

bool TBMWRoundpanel::setHighlightImagePath(const QString &path)
{
    // The same path is not reloaded even if its last load failed; the result reports only whether
    // a picture is held.
    if (path == m_highlightPath)
        return !m_highlight.isNull();
    m_highlightPath = path;
    // A failed load leaves m_highlight null, so paintEvent then shows only the face.
    m_highlight = loadSkinPicture(path);
    update();
    return !m_highlight.isNull();
}

void TBMWRoundpanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFace(painter);
    if (m_highlighted && !m_highlight.isNull())
        painter.drawImage(0, 0, m_highlight);
}

} // namespace velmo
