#pragma once

#include "platform/streamplayer.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace velmo {

// A stream player whose station the test plays: it records what it was
// asked and shows whatever the test puts into its status; tick() hands out
// the status the test queued with `next`, as the bus would.
class FakeStreamPlayer final : public StreamPlayer
{
    Q_OBJECT
public:
    using StreamPlayer::StreamPlayer;

    void play(const QUrl &address) override
    {
        played << address;
        m_status = Status();
        m_status.state = State::Connecting;
        pending.reset();
    }
    void stop() override
    {
        ++stops;
        m_status = Status();
        pending.reset();
    }
    void tick() override
    {
        ++ticks;
        if (pending) {
            m_status = *pending;
            pending.reset();
        }
    }
    // Shown now, as if the bus had said it.
    Status &status() { return m_status; }
    // Shown at the next tick.
    std::optional<Status> pending;

    QList<QUrl> played;
    int stops = 0;
    int ticks = 0;
};

} // namespace velmo
