#include "platform/firstframe.h"

#include <QMetaObject>

namespace velmo {

namespace {
FirstFrameGate *current = nullptr;
} // namespace

FirstFrameGate::FirstFrameGate()
{
    current = this;
}

FirstFrameGate::~FirstFrameGate()
{
    if (current == this)
        current = nullptr;
}

void FirstFrameGate::open()
{
    if (m_open)
        return;
    m_open = true;
    m_opening = true;
    // A task may hand in more work: that is queued, since the gate is open.
    std::vector<Held> held;
    held.swap(m_held);
    for (Held &h : held) {
        if (h.context)
            h.task();
    }
    m_opening = false;
}

void FirstFrameGate::whenOpen(QObject *context, std::function<void()> task)
{
    if (current && !current->m_open) {
        current->m_held.push_back(Held{context, std::move(task)});
        return;
    }
    QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

} // namespace velmo
