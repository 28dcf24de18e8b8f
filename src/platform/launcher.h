#pragma once

#include <QString>
#include <QStringList>

namespace velmo {

// Starts another program without waiting for it. Programs are always started
// from an argument list, never through a shell.
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

class ProcessLauncher final : public Launcher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
};

} // namespace velmo
