#include "controls/crossfader.h"

#include <QPainter>

namespace velmo {

CrossFader::CrossFader(QWidget *parent) : QWidget(parent)
{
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
    if (!m_source.isNull())
        painter.drawImage(0, 0, m_source);
    if (!m_target.isNull()) {
        painter.setOpacity(double(m_frame) / double(m_frameCount));
        painter.drawImage(0, 0, m_target);
    }
    painter.end();
    return blend;
}

void CrossFader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::gray);
    const QImage picture = currentPicture();
    if (!picture.isNull())
        painter.drawImage(0, 0, picture);
}

} // namespace velmo
