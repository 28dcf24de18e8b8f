#include "platform/platform.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char **argv)
{
    // Positions are pixels of a 640 x 480 screen: no scaling, 96 dpi fonts.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("velmo"));
    app.setApplicationDisplayName(QStringLiteral("Velmo - BMW 7"));
    // The skin's font family; a condensed sans from Debian stands in for it.
    QFont::insertSubstitutions(QStringLiteral("BMW Velmo/B7"),
                               {QStringLiteral("DejaVu Sans Condensed"),
                                QStringLiteral("Liberation Sans Narrow"),
                                QStringLiteral("DejaVu Sans")});

    // SIGTERM and SIGINT take the same road as closing the window. The
    // handlers go in before anything else: a signal that comes while the
    // shell is still starting waits in the pipe and is served once the shell
    // runs and can save its settings, instead of ending it unsaved.
    const bool signalsCaught = ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0;
    if (signalsCaught) {
        struct sigaction sa = {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }

    const QStringList arguments = app.arguments();
    const velmo::CommandLine cl = velmo::CommandLine::parse(arguments);
    velmo::ProgramFolderChoice choice;
    choice.commandLineHome = cl.home;
    choice.environmentHome = qEnvironmentVariable("VELMO_HOME");
    choice.executableFolder = QCoreApplication::applicationDirPath();
    choice.xdgDataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    choice.defaultDataFolder = velmo::defaultDataFolder(choice.executableFolder);
    const QString programFolder = velmo::chooseProgramFolder(choice);

    velmo::LinuxPlatform linuxPlatform;
    // Whatever happens, the car's display gets its normal brightness back.
    velmo::GammaRestoreGuard gammaGuard(*linuxPlatform.platform().gamma);
    velmo::Application shell(linuxPlatform.platform(), arguments, programFolder);
    velmo::TForm1 &form = *shell.window();
    QObject::connect(&shell, &velmo::Application::quitRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);

    shell.FormCreate();
    // A missing skin file was reported: end without ever showing the shell.
    if (shell.terminateRequested())
        return 1;
    form.show();
    if (signalsCaught) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
            form.close();
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
