/*
 * Carries out power actions and queries by calling systemd-logind's manager on the system bus, one
 * method call each, with every reply reduced to true or false.
 */
#include "platform/power.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace velmo {

namespace {
// A new proxy is made for each call; it is invalid when logind is not on the system bus.
QDBusInterface logind()
{
    return QDBusInterface(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
}
} // namespace

bool LogindPower::call(const char *method)
{
    QDBusInterface manager = logind();
    if (!manager.isValid())
        return false;
    // interactive = false: the shell has nobody to answer a password prompt.
    const QDBusMessage reply = manager.call(QString::fromLatin1(method), false);
    // Only a normal reply counts as success; an error reply or no reply returns false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool LogindPower::can(const char *method)
{
    QDBusInterface manager = logind();
    if (!manager.isValid())
        return false;
    // The Can* methods answer "yes", "no", "na" or "challenge"; only "yes" gives true.
    const QDBusReply<QString> reply = manager.call(QString::fromLatin1(method));
    if (!reply.isValid())
        return false;
    // "challenge" would need an interactive authorisation the car cannot give.
    return reply.value() == QLatin1String("yes");
}

bool LogindPower::shutdown()
{
    // logind's Halt stops the system without powering it off, unlike PowerOff.
    return call("Halt");
}

bool LogindPower::powerOff()
{
    return call("PowerOff");
}

bool LogindPower::canSuspend()
{
    return can("CanSuspend");
}

bool LogindPower::canHibernate()
{
    return can("CanHibernate");
}

bool LogindPower::suspend()
{
    return call("Suspend");
}

bool LogindPower::hibernate()
{
    return call("Hibernate");
}

} // namespace velmo
