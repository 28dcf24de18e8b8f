#pragma once

#include <QObject>
#include <QString>

namespace velmo {

// The machine's power actions. On Linux these go to systemd-logind; a refusal
// (no permission, no swap for hibernation) returns false and the shell keeps
// running.
class Power
{
public:
    virtual ~Power() = default;
    // Halts the system without switching it off ("it is now safe..." screen).
    virtual bool shutdown() = 0;
    virtual bool powerOff() = 0;
    virtual bool canSuspend() = 0;
    virtual bool canHibernate() = 0;
    virtual bool suspend() = 0;
    virtual bool hibernate() = 0;
};

class LogindPower final : public Power
{
public:
    bool shutdown() override;
    bool powerOff() override;
    bool canSuspend() override;
    bool canHibernate() override;
    bool suspend() override;
    bool hibernate() override;

private:
    static bool call(const char *method);
    static bool can(const char *method);
};

class FakePower final : public Power
{
public:
    bool shutdown() override { return record(QStringLiteral("shutdown")); }
    bool powerOff() override { return record(QStringLiteral("powerOff")); }
    bool canSuspend() override { return suspendAllowed; }
    bool canHibernate() override { return hibernateAllowed; }
    bool suspend() override { return record(QStringLiteral("suspend")); }
    bool hibernate() override { return record(QStringLiteral("hibernate")); }

    bool suspendAllowed = true;
    bool hibernateAllowed = true;
    bool succeeds = true;
    QStringList calls;

private:
    bool record(const QString &what)
    {
        calls << what;
        return succeeds;
    }
};

} // namespace velmo
