/*
 * Shows a film's pictures in a panel, or its caption on black until a picture arrives. setPicture
 * and clearPicture store the image and aspect and repaint. paintEvent either draws the caption, or
 * draws the picture into pictureRect(size, aspect) and fills only the bars around it. Show and
 * hide events are passed on as visibilityChanged, so the owner can stop asking for pictures while
 * the panel is hidden.
 */
#include "media/videoframe.h"

#include "media/filmrules.h"

#include <QPainter>

namespace velmo {

VideoFrameView::VideoFrameView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActiveMovie1"));
    // With this attribute paintEvent must cover every pixel, which both branches do: the caption
    // branch fills the whole rect, the picture branch fills the bars and draws the picture over
    // the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoFrameView::setCaption(const QString &caption)
{
    m_caption = caption;
    // The caption is drawn only while there is no picture, so a repaint is needed only then.
    if (m_picture.isNull())
        update();
}

void VideoFrameView::setPicture(const QImage &picture, double aspect)
{
    m_picture = picture;
    m_aspect = aspect;
    update();
}

void VideoFrameView::clearPicture()
{
    m_picture = QImage();
    m_aspect = 0;
    update();
}

QRect VideoFrameView::pictureArea() const
{
    if (m_picture.isNull())
        return {};
    // With no aspect given, the image's own is used: a 640 x 360 image gives 1.78. qMax keeps a
    // zero-height image from dividing by zero.
    const double aspect =
        m_aspect > 0 ? m_aspect : double(m_picture.width()) / qMax(1, m_picture.height());
    return pictureRect(size(), aspect);
}

void VideoFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::gray);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop, m_caption);
        return;
    }
    const QRect target = pictureArea();
    // Only the bars are filled: the picture covers the rest.
    const QRegion bars = QRegion(rect()) - QRegion(target);
    for (const QRect &bar : bars)
        painter.fillRect(bar, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

void VideoFrameView::showEvent(QShowEvent *event)
{
    // The base handler runs first, then listeners learn the new state.
    QWidget::showEvent(event);
    emit visibilityChanged(true);
}

void VideoFrameView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}

} // namespace velmo
