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

} // namespace velmo
