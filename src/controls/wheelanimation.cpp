/*
 * Drives the wheel's shrink, hold and grow-back as a frame counter over two rectangles. press()
 * stores the starting geometry, and release() either starts the grow-back or defers it while the
 * press is still running. Each tick() resizes the wheel by the scaler and re-centres it on the
 * remembered rectangle. The flags pressing, held, releasing and backPending are the shared state;
 * tick() clears them in turn and reports through Tick when the caller's timer must stop.
 */
#include "controls/wheelanimation.h"

#include <cmath>

namespace velmo {

bool WheelAnimation::setScaler(double scaler)
{
    // Zero or a negative factor would make the grow-back divide by zero or flip the size. A
    // refused value leaves the previous scaler in place.
    if (!(scaler > 0.0) || !std::isfinite(scaler))
        return false;
    m_scaler = scaler;
    return true;
}

bool WheelAnimation::press(const QRect &geometry)
{
    if (busy())
        return false;
    m_pressing = true;
    // Starts the cycle with no deferred release.
    m_releaseRequested = false;
    m_remembered = geometry;
    m_geometry = geometry;
    m_frame = 0;
    return true;
}

bool WheelAnimation::release()
{
    if (m_releasing || m_backPending)
        return false;
    if (m_pressing) {
        m_releaseRequested = true;
        return false; // the press timer is still running
    }
    if (m_held) {
        m_releasing = true;
        // Frame 6 is the first grow-back frame in tick().
        m_frame = 6;
        return true;
    }
    return false;
}

void WheelAnimation::recentre()
{
    // Half the size difference keeps the centre fixed. For example, a 100-wide rectangle shrunk to
    // 97 moves 2 pixels right, because lround(1.5) rounds away from zero.
    const int left = int(std::lround((m_remembered.width() - m_geometry.width()) / 2.0));
    const int top = int(std::lround((m_remembered.height() - m_geometry.height()) / 2.0));
    m_geometry.moveTo(m_remembered.left() + left, m_remembered.top() + top);
}

WheelAnimation::Tick WheelAnimation::tick()
{
    Tick result;
    if (m_backPending) {
        m_backPending = false;
        // The back event ends the cycle: clearing every flag makes busy() false, so the next press
        // is accepted.
        m_pressing = m_held = m_releasing = m_releaseRequested = false;
        result.geometry = m_geometry;
        result.stopTimer = true;
        result.buttonBack = true;
        return result;
    }
    if (!m_pressing && !m_held && !m_releasing) {
        result.geometry = m_geometry;
        result.stopTimer = true; // a stray tick
        return result;
    }

    if (m_frame >= 0 && m_frame <= 4) {
        // With the default 0.972, a width of 200 becomes 194 after the first frame. Each of the
        // five frames scales the already rounded value.
        m_geometry.setWidth(int(std::lround(m_geometry.width() * m_scaler)));
        m_geometry.setHeight(int(std::lround(m_geometry.height() * m_scaler)));
        ++m_frame;
        recentre();
    } else if (m_frame == 5) {
        m_pressing = false;
        m_held = true;
        if (!m_releaseRequested) {
            result.geometry = m_geometry;
            result.stopTimer = true;
            return result;
        }
        // The release asked for during the press starts in this very tick.
        m_releasing = true;
        m_frame = 6;
    }

    if (m_frame >= 6 && m_frame <= 9) {
        // Dividing the rounded sizes does not exactly undo the shrink, which is why frame 10
        // restores the remembered size outright.
        m_geometry.setWidth(int(std::lround(m_geometry.width() / m_scaler)));
        m_geometry.setHeight(int(std::lround(m_geometry.height() / m_scaler)));
        ++m_frame;
        recentre();
        if (m_frame == 10) {
            m_frame = -1;
            m_geometry.setSize(m_remembered.size());
            recentre();
            m_releasing = m_held = m_releaseRequested = false;
            // The back event waits for the next tick, so the caller shows the restored geometry
            // first. The timer keeps running because stopTimer stays false.
            m_backPending = true;
        }
    }
    result.geometry = m_geometry;
    return result;
}

} // namespace velmo
