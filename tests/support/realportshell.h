#pragma once

#include "core/core.h"
#include "platform/platform.h"
#include "platform/serialport.h"
#include "shell/application.h"
#include "support/fakeplatform.h"
#include "support/testfolder.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace velmo {

// The whole shell as the program starts it, with the real serial ports:
// the settings file `settings` plus a port table mapping COM1 to a link in
// the program folder (as udev names a USB device by its id). Plugging points
// the link at another pseudo-terminal. Debug and system-log lines are kept.
// `demoMedia` asks for the demo films or music in the program folder.
struct RealPortShell
{
    RealPortShell(const QString &linkName, const QByteArray &settings, const QString &device,
                  const QStringList &arguments, int demoMedia = NoDemoMedia)
        : m_link(home.filePath(linkName))
    {
        seedTestFolder(home.path(), demoMedia);
        plug(device);
        QFile ini(home.filePath(QStringLiteral("VelmoA.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(settings + "[Ports]\r\nCOM1=" + m_link.toLocal8Bit() + "\r\n");
        ini.close();
        platform = fake.platform();
        platform.makeSerialPort = [] { return std::make_unique<QtSerialPort>(); };
        app = std::make_unique<Application>(platform, arguments, home.path());
        app->core().debugSink = [this](const QString &line) { debug << line; };
        QObject::connect(&app->core(), &Core::systemLineAdded, &app->core(),
                         [this](const QString &line) { log << line; });
        app->FormCreate();
    }
    QString device() const { return m_link; }
    void plug(const QString &device)
    {
        QFile::remove(m_link);
        QFile::link(device, m_link);
    }

    QTemporaryDir home;
    FakePlatform fake;
    Platform platform;
    std::unique_ptr<Application> app;
    QStringList debug;
    QStringList log;

private:
    QString m_link;
};

} // namespace velmo
