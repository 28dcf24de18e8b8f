#pragma once

#include "platform/audio.h"
#include "platform/cansocket.h"
#include "platform/connectionmanager.h"
#include "platform/gamma.h"
#include "platform/launcher.h"
#include "platform/power.h"
#include "platform/powerevents.h"
#include "platform/serialport.h"
#include "platform/windowsystem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace velmo {

// Message boxes and pickers: modal dialogs on a real display, recorded in tests.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
};

class QtDialogs final : public Dialogs
{
public:
    void showMessage(QWidget *parent, const QString &text) override;
};

// Every platform facility the shell uses, as one bundle handed to the main
// window. Real facilities for the program, fakes for tests.
struct Platform
{
    Power *power = nullptr;
    Launcher *launcher = nullptr;
    SoundPlayer *sound = nullptr;
    WindowSystem *windows = nullptr;
    Dialogs *dialogs = nullptr;
    DisplayGamma *gamma = nullptr;
    PowerEvents *powerEvents = nullptr;
    // The mobile connection; none: no modem service at all.
    ConnectionManager *connection = nullptr;
    std::function<std::unique_ptr<SerialPort>()> makeSerialPort;
    std::function<std::unique_ptr<CanSocket>()> makeCanSocket;
};

// Owns the real Linux facilities.
class LinuxPlatform
{
public:
    LinuxPlatform();
    Platform platform();

private:
    LogindPower m_power;
    ProcessLauncher m_launcher;
    WavSoundPlayer m_sound;
    QtWindowSystem m_windows;
    QtDialogs m_dialogs;
    XRandrGamma m_gamma;
    LogindPowerEvents m_powerEvents;
    std::unique_ptr<ConnectionManager> m_connection;
};

} // namespace velmo
