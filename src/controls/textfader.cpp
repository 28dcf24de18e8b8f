/*
 * Cycles through lines on a kIntervalMs timer. Each tick advances m_step through fade-in, hold and
 * fade-out, and moves to the next line when the cycle wraps. paintEvent turns m_opacity into a
 * text colour blended toward the background.
 */
#include "controls/textfader.h"

#include <QPainter>

namespace velmo {

namespace {
// 8 + 8 + 50 = 66 ticks, about 2.6 seconds per line at 40 ms a tick.
constexpr int kCycle = TTextFader::kFadeTicks * 2 + TTextFader::kHoldTicks;
const QColor kMaroon(128, 0, 0);
} // namespace

TTextFader::TTextFader(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setPixelSize(32);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Window, kMaroon);
    setPalette(p);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TTextFader::tick);
}

void TTextFader::setLines(const QStringList &lines)
{
    m_lines = lines;
    m_index = 0;
    m_step = 0;
    // An active fader starts the new first line invisible; an idle one shows it at full strength.
    m_opacity = isActive() ? 0 : 255;
    update();
}

void TTextFader::setActive(bool on)
{
    if (on == isActive())
        return;
    if (on) {
        m_index = 0;
        m_step = 0;
        m_opacity = 0;
        m_timer.start();
    } else {
        m_timer.stop();
        m_opacity = 255;
    }
    update();
}

QString TTextFader::currentLine() const
{
    return m_index < m_lines.size() ? m_lines.at(m_index) : QString();
}

void TTextFader::tick()
{
    if (m_lines.isEmpty())
        return;
    ++m_step;
    if (m_step >= kCycle) {
        m_step = 0;
        m_index = (m_index + 1) % m_lines.size();
    }
    // Step 4 gives 255*4/8 = 127; steps 8 to 57 hold 255; step 65 gives 255*1/8 = 31 before step
    // 66 wraps to 0.
    if (m_step < kFadeTicks)
        m_opacity = 255 * m_step / kFadeTicks;
    else if (m_step < kFadeTicks + kHoldTicks)
        m_opacity = 255;
    else
        m_opacity = 255 * (kCycle - m_step) / kFadeTicks;
    update();
}

void TTextFader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor back = palette().color(QPalette::Window);
    painter.fillRect(rect(), back);
    const QString line = currentLine();
    if (line.isEmpty())
        return;
    // The fade blends the text into the background.
    const QColor text = palette().color(QPalette::WindowText);
    // At opacity 0 the pen equals the background, so the text vanishes without needing alpha,
    // which fits the opaque paint attribute.
    const qreal a = m_opacity / 255.0;
    painter.setPen(QColor::fromRgbF(back.redF() + (text.redF() - back.redF()) * a,
                                    back.greenF() + (text.greenF() - back.greenF()) * a,
                                    back.blueF() + (text.blueF() - back.blueF()) * a));
    const QRect area = rect().adjusted(6, 0, -6, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(line, Qt::ElideRight, area.width()));
}

} // namespace velmo
