#pragma once

#include "platform/connectionmanager.h"

#include <QStringList>

namespace velmo {

// The modem and network services as a test sets them: what they report, and
// every dial and hang-up asked of them.
class FakeConnectionManager final : public ConnectionManager
{
    Q_OBJECT
public:
    ModemSnapshot state;
    int network = 70; // NetworkManager connected
    QString primary;
    bool pending = false;
    QStringList calls; // "activate:<profile>", "deactivate"

    ModemSnapshot snapshot() const override
    {
        ModemSnapshot s = state;
        if (!s.managerRunning) {
            s = {};
        }
        return s;
    }
    int networkState() const override { return network; }
    QString primaryAddress() const override { return primary; }
    void activate(const QString &profile) override
    {
        calls << QStringLiteral("activate:") + profile;
        pending = true;
    }
    void deactivate() override { calls << QStringLiteral("deactivate"); }
    bool requestPending() const override { return pending; }

    // The manager takes or leaves its bus name, with the real log lines.
    void setRunning(bool running)
    {
        if (running == state.managerRunning)
            return;
        state.managerRunning = running;
        emit logLine(running ? QStringLiteral("Connection manager found")
                             : QStringLiteral("Connection manager has stopped"));
        if (running)
            emit managerAppeared();
        else
            emit managerVanished();
    }
    // A modem registered on "Demo Mobile", UMTS, 64 %.
    void plugModem(int modemState = mm::Registered)
    {
        state.modemPresent = true;
        state.modemState = modemState;
        state.manufacturer = QStringLiteral("Velmo");
        state.model = QStringLiteral("Demo Stick");
        state.operatorName = QStringLiteral("Demo Mobile");
        state.accessTechnologies = 1u << 5;
        state.signalQuality = 64;
    }
};

} // namespace velmo
