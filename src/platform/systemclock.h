#pragma once

#include <QDateTime>

#include <memory>

namespace velmo {

// The machine's clock, as the drivers log reads and sets it.
class SystemClock
{
public:
    virtual ~SystemClock() = default;
    virtual QDateTime now() const = 0;
    // Moves the system clock by `seconds`; false when the system refused
    // (time synchronisation on, no permission, no time service).
    virtual bool stepBy(int seconds) = 0;
};

// systemd-timedated's SetTime on the system bus, relative and without
// asking the user.
std::unique_ptr<SystemClock> makeSystemClock();

} // namespace velmo
