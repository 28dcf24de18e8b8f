/*
 * Slides a skin panel between its resting edge and its parking edge using two timers, one per
 * direction. MoveIn and MoveOut set the start position and start their timer. Each tick takes the
 * next left edge from the slide-step functions and, on the last step, stops that timer and raises
 * the completion signal. Park stops both timers and jumps to the parking edge without any signal.
 */
#include "controls/movepanel.h"

#include "controls/slidesteps.h"

namespace velmo {

TBMW7erMovePanel::TBMW7erMovePanel(QWidget *parent) : TEZTexturePanel(parent)
{
    m_inTimer.setInterval(kTickIntervalMs);
    m_outTimer.setInterval(kTickIntervalMs);
    connect(&m_inTimer, &QTimer::timeout, this, &TBMW7erMovePanel::moveInTick);
    connect(&m_outTimer, &QTimer::timeout, this, &TBMW7erMovePanel::moveOutTick);
}

void TBMW7erMovePanel::setLeft(int left)
{
    // Only x changes; the top stays as the panel's setup placed it.
    move(left, y());
}

void TBMW7erMovePanel::MoveIn()
{
    // Two directions running at once would fight over the left edge and both
    // report completion; the newer request wins and the older one is dropped.
    m_outTimer.stop();
    // Marks the panel as painting all its own pixels, so Qt does not clear the background before
    // each repaint during the slide.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setLeft(m_moveInThreshold);
    m_inTimer.start();
    // The timer has just started, so this direct call passes the isActive guard and takes the
    // first step at once.
    moveInTick();
}

void TBMW7erMovePanel::MoveOut()
{
    m_inTimer.stop();
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setLeft(m_minLeft);
    m_outTimer.start();
}

bool TBMW7erMovePanel::MoveInIfOut()
{
    // A panel that is resting or still mid-slide is not at MaxLeft and returns false.
    if (x() != m_maxLeft)
        return false;
    MoveIn();
    return true;
}

void TBMW7erMovePanel::Park()
{
    m_inTimer.stop();
    m_outTimer.stop();
    setLeft(m_maxLeft);
}

void TBMW7erMovePanel::moveInTick()
{
    if (!m_inTimer.isActive())
        return;
    const SlideStep step = moveInStep(x(), m_minLeft);
    setLeft(step.left);
    if (step.done) {
        // The timer is stopped before emitting, so a handler may start the opposite movement from
        // here.
        m_inTimer.stop();
        emit OnMoveInComplete(this);
    }
}

void TBMW7erMovePanel::moveOutTick()
{
    if (!m_outTimer.isActive())
        return;
    const SlideStep step = moveOutStep(x(), m_moveInThreshold, m_maxLeft);
    setLeft(step.left);
    if (step.done) {
        m_outTimer.stop();
        emit OnMoveOutComplete(this);
    }
}

} // namespace velmo
