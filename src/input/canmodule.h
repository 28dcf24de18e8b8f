#pragma once

#include "core/module.h"
#include "core/services.h"
#include "input/canreplay.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmo {

class CanBus;
class CanRecording;
class CanSocket;
class Core;
class CanUsbPage;
class SpecialPage;
class CanUsbSettingsBox;
class CarStatusView;
class Diagnostics;
class SerialPort;
class TBMW7erMovePanel;

// The bus's own keys of the settings file.
struct CanFileSettings
{
    QString CAN_dupe_interval = QStringLiteral("900");
    bool M3Mode = false;
    bool CAN2COMEnabledBox = false;
    int RadioGroup4 = 0;    // CANUSB port, 0 = COM1
    bool CanRecord = false; // "record bus"
};
// Reads every key; a file that could not be read gives the read-failure values.
CanFileSettings readCanFileSettings(const IniFile &ini, bool readFailed);
void writeCanFileSettings(SettingsWriter &w, const CanFileSettings &s);

// The car's bus in the shell: the adapter link, the interpreter and the
// controller decoder, the "CANUSB" settings page, the park-distance screen
// and the car's status read-outs. Steering-wheel keys and controller turns
// go straight from the interpreter's signal to the key road.
class CanModule : public Module, public HapticsControl
{
    Q_OBJECT
public:
    CanModule(std::unique_ptr<SerialPort> port, Diagnostics &diagnostics,
              QObject *parent = nullptr);
    ~CanModule() override;

    // SocketCAN for ports whose device is an interface name, and the
    // command line's replay ("--can-replay FILE [--can-replay-speed F]").
    void useTransports(std::function<std::unique_ptr<CanSocket>()> makeSocket,
                       const QStringList &arguments);
    // The link is used: "CANUSB enabled", or a replay for this run.
    bool linkEnabled() const { return CAN2COMEnabledBox || m_replay.active(); }
    void shutdown() override;

    void plug(ShellContext &shell) override;
    void loadSettings(const IniFile &ini, bool readFailed) override;
    void saveSettings(SettingsWriter &w) const override;
    void applySkin(const SkinImages &skin) override;

    // Whether the adapter is used, and on which of the ports "COM1"...
    bool CAN2COMEnabledBox = false;
    int RadioGroup4 = 0;
    // Start-up: the adapter on its port, with its "INI " log lines.
    void start(std::function<QString(int com)> deviceOfCom);
    // "Start" beside the main picture's settings: the adapter on the chosen port.
    void Button31Click();
    // "Restart COM" on the "CANUSB" page: close, open, initialise.
    void BitBtn12Click();

    // The controller's feel goes to the car.
    void SetHaptics(int mode, int position = 0, int detents = 0) override;

    CanBus &bus() { return *m_bus; }
    CanUsbPage *page() const { return m_page; }
    SpecialPage *specialPage() const { return m_special; }
    CanUsbSettingsBox *settingsBox() const { return m_settingsBox; }
    CarStatusView *carStatus() const { return m_carStatus; }
    CanRecording &recording() { return *m_recording; }
    // "record bus" ticked or cleared.
    void setRecording(bool on);
    // What the chosen port's device is, for the line beside the port choice.
    QString deviceText() const;

signals:
    // The bus asks for things that belong to the window.
    void disablePanelWanted(bool visible);
    void statusOverlaysHidden();
    void virtualControllerWanted();
    void wordSpoken(const QString &word);

private:
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<CanBus> m_bus;
    CanUsbPage *m_page = nullptr;
    SpecialPage *m_special = nullptr;
    CanUsbSettingsBox *m_settingsBox = nullptr;
    CarStatusView *m_carStatus = nullptr;
    TBMW7erMovePanel *m_pdc = nullptr;
    Core *m_core = nullptr;
    std::unique_ptr<CanRecording> m_recording;
    CanReplayOptions m_replay;
    std::function<QString(int com)> m_deviceOfCom;
    bool m_record = false;
};

} // namespace velmo
