#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace velmo {

// Start-up work that can wait until the window's first frame is on the
// screen (setting up the sound engines, reading long lists). While a gate
// exists and is shut, such work is held and later runs in the order it was
// handed in; without a gate (a part used on its own, a test) or once the
// gate is open it is queued to the event loop, as it always was.
class FirstFrameGate
{
public:
    // Becomes the gate every part hands its work to.
    FirstFrameGate();
    // Work still held is dropped: its owners are going too.
    ~FirstFrameGate();
    FirstFrameGate(const FirstFrameGate &) = delete;
    FirstFrameGate &operator=(const FirstFrameGate &) = delete;

    // Runs the held work now, in order; work handed in meanwhile is queued.
    void open();
    bool isOpen() const { return m_open; }
    // True while open() runs the held work.
    bool opening() const { return m_opening; }

    // Holds `task` until the current gate opens, or queues it; it does not
    // run once `context` is gone.
    static void whenOpen(QObject *context, std::function<void()> task);

private:
    struct Held
    {
        QPointer<QObject> context;
        std::function<void()> task;
    };
    std::vector<Held> m_held;
    bool m_open = false;
    bool m_opening = false;
};

} // namespace velmo
