#pragma once

#include "controls/skinpanel.h"

#include <QTimer>

namespace velmo {

// A skin panel that slides in from the right edge to its resting position
// (MinLeft) and back out to its parking position (MaxLeft). Each finished
// movement raises its completion signal once, from the tick that reaches the
// end, so a handler may start the next movement or switch screens there.
class TBMW7erMovePanel : public TEZTexturePanel
{
    Q_OBJECT
    Q_PROPERTY(int MinLeft READ MinLeft WRITE setMinLeft)
    Q_PROPERTY(int MaxLeft READ MaxLeft WRITE setMaxLeft)
    Q_PROPERTY(int MoveInThreshold READ MoveInThreshold WRITE setMoveInThreshold)

public:
    // One step per tick; a full slide of 12 to 16 steps takes about a quarter
    // of a second.
    static constexpr int kTickIntervalMs = 15;

    explicit TBMW7erMovePanel(QWidget *parent = nullptr);

    int MinLeft() const { return m_minLeft; }
    void setMinLeft(int left) { m_minLeft = left; }
    int MaxLeft() const { return m_maxLeft; }
    void setMaxLeft(int left) { m_maxLeft = left; }
    int MoveInThreshold() const { return m_moveInThreshold; }
    void setMoveInThreshold(int left) { m_moveInThreshold = left; }

    // Starts at MoveInThreshold and does the first step at once.
    void MoveIn();
    // Starts at MinLeft; the first step comes with the first tick.
    void MoveOut();
    // Slides in only when the panel stands parked at MaxLeft; returns whether
    // a move-in was started.
    bool MoveInIfOut();

    // Puts the panel at MaxLeft without animation and without an event.
    void Park();

    bool isMovingIn() const { return m_inTimer.isActive(); }
    bool isMovingOut() const { return m_outTimer.isActive(); }
    bool isParked() const { return x() == m_maxLeft; }
    bool isResting() const { return x() == m_minLeft; }

public slots:
    // Driven by the timers; public so tests can step a slide directly. A tick
    // while the panel is not moving in that direction does nothing.
    void moveInTick();
    void moveOutTick();

signals:
    void OnMoveInComplete(velmo::TBMW7erMovePanel *sender);
    void OnMoveOutComplete(velmo::TBMW7erMovePanel *sender);

private:
    void setLeft(int left);

    int m_minLeft = 0;
    int m_maxLeft = 0;
    int m_moveInThreshold = 0;
    QTimer m_inTimer;
    QTimer m_outTimer;
};

} // namespace velmo
