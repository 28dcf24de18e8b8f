#pragma once

#include <QRect>

namespace velmo {

// The press / hold / release frame machine of a menu wheel, free of widgets
// and timers: press() and release() say whether the caller must start its
// timer, tick() says what the wheel looks like after one timer tick.
//
// Frames 0..4 shrink the wheel by the scaler; frame 5 holds it (and goes on
// to the release when one was asked for during the press); frames 6..9 grow
// it back, then the remembered size and place are restored, and one more
// tick raises the back event.
class WheelAnimation
{
public:
    struct Tick
    {
        QRect geometry;
        bool stopTimer = false;
        bool buttonBack = false;
    };

    explicit WheelAnimation(double scaler = 0.972) { setScaler(scaler); }

    // Factors that are not positive or not finite are refused, since the
    // wheel divides by it on the way back.
    bool setScaler(double scaler);
    double scaler() const { return m_scaler; }

    // Ignored (false) while the wheel is pressing, held, releasing or still
    // owes its back event. Otherwise remembers geometry and returns true.
    bool press(const QRect &geometry);
    // True when the timer must (re)start. A release during the press is kept
    // and carried out once the press is complete; a release without a press
    // does nothing.
    bool release();
    Tick tick();

    int frame() const { return m_frame; }
    bool pressing() const { return m_pressing; }
    bool held() const { return m_held; }
    bool releasing() const { return m_releasing; }
    bool releaseRequested() const { return m_releaseRequested; }
    bool busy() const { return m_pressing || m_held || m_releasing || m_backPending; }
    QRect geometry() const { return m_geometry; }

private:
    void recentre();

    double m_scaler = 0.972;
    int m_frame = 0;
    bool m_pressing = false;
    bool m_held = false;
    bool m_releasing = false;
    bool m_releaseRequested = false;
    bool m_backPending = false; // restored, back event due on the next tick
    QRect m_remembered;
    QRect m_geometry;
};

} // namespace velmo
