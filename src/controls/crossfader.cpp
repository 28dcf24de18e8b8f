#include "controls/crossfader.h"

#include <QPaintEvent>
#include <QPainter>

namespace velmo {

CrossFader::CrossFader(QWidget *parent) : QWidget(parent)
{
    // Every pixel is painted here (the pictures over a grey ground), so the
    // panels beneath need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(kDefaultUpdateIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CrossFader::tick);
}

void CrossFader::setFrameCount(int frames)
{
    m_frameCount = qMax(1, frames);
}

void CrossFader::setUpdateInterval(int ms)
{
    m_timer.setInterval(qMax(1, ms));
}

void CrossFader::fade(const QImage &from, const QImage &to)
{
    if (m_fading && m_frame == 0) {
        // The running fade has not shown its first step yet, so its source
        // is still what is on screen: go on from there to the new target.
        // A burst of steps faster than a frame thus ends in one fade from
        // where it began, and nothing is painted for the steps in between.
        m_target = to;
        m_timer.start();
        return;
    }
    m_source = from;
    m_target = to;
    m_frame = 0;
    m_fading = true;
    m_timer.start();
    update();
}

void CrossFader::tick()
{
    if (!m_fading) {
        m_timer.stop();
        return;
    }
    ++m_frame;
    if (m_frame >= m_frameCount) {
        m_frame = m_frameCount;
        m_fading = false;
        m_timer.stop();
        m_source = QImage();
        emit fadeFinished();
    }
    update();
}

QImage CrossFader::currentPicture() const
{
    if (!m_fading)
        return m_target;
    const QSize size = m_source.size().expandedTo(m_target.size());
    if (size.isEmpty())
        return QImage();
    QImage blend(size, QImage::Format_ARGB32_Premultiplied);
    blend.fill(Qt::transparent);
    QPainter painter(&blend);
    drawPictures(painter);
    painter.end();
    return blend;
}

void CrossFader::drawPictures(QPainter &painter) const
{
    if (!m_fading) {
        if (!m_target.isNull())
            painter.drawImage(0, 0, m_target);
        return;
    }
    if (!m_source.isNull())
        painter.drawImage(0, 0, m_source);
    if (!m_target.isNull() && m_frame > 0) {
        painter.setOpacity(double(m_frame) / double(m_frameCount));
        painter.drawImage(0, 0, m_target);
        painter.setOpacity(1.0);
    }
}

void CrossFader::paintEvent(QPaintEvent *event)
{
    // Straight onto the window: the painter clips to the area asked for,
    // and no picture of the blend is made for each frame.
    QPainter painter(this);
    const QRegion ground = QRegion(event->rect()) - opaqueArea();
    for (const QRect &r : ground)
        painter.fillRect(r, Qt::gray);
    drawPictures(painter);
}

QRect CrossFader::opaqueArea() const
{
    // A picture without an alpha channel hides the ground beneath it; while
    // fading, only where both pictures lie.
    const auto covered = [](const QImage &picture) {
        return picture.isNull() || picture.hasAlphaChannel() ? QRect() : picture.rect();
    };
    if (!m_fading)
        return covered(m_target);
    if (m_frame == 0 || m_target.isNull())
        return covered(m_source);
    return covered(m_source) & covered(m_target);
}

} // namespace velmo
