/*
 * Implements the system clock: the time is read locally, and steps go through systemd-timedated's
 * SetTime on the D-Bus system bus.
 */
#include "platform/systemclock.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>

namespace velmo {

namespace {
class TimedatedClock final : public SystemClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Passes the step in microseconds as a relative change without interactive authorisation; the
    // qint64 cast keeps 3600 s (3,600,000,000 µs) from overflowing int. Anything but a normal
    // reply counts as refused.
    bool stepBy(int seconds) override
    {
        QDBusInterface timedate(QStringLiteral("org.freedesktop.timedate1"),
                                QStringLiteral("/org/freedesktop/timedate1"),
                                QStringLiteral("org.freedesktop.timedate1"),
                                QDBusConnection::systemBus());
        if (!timedate.isValid())
            return false;
        const QDBusMessage reply =
            timedate.call(QStringLiteral("SetTime"), qint64(seconds) * 1000000, true, false);
        return reply.type() == QDBusMessage::ReplyMessage;
    }
};
} // namespace

std::unique_ptr<SystemClock> makeSystemClock()
{
    return std::make_unique<TimedatedClock>();
}

} // namespace velmo
