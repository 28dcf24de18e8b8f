// velmo-web: the shell's web engine, run as a process of its own.
// Arguments: --server NAME --size WIDTHxHEIGHT --frames DESCRIPTOR; the token
// in VELMO_WEB_TOKEN.

#include "web/webhost.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The engine's sandbox puts each page's process into user namespaces of its
// own; where this user may not make one, the engine would end at its first
// page. Tried in a child so this process stays as it is.
bool userNamespacesWork()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    if (child < 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As root the shell has turned the sandbox off (the engine refuses root
    // with it); a normal user's pages always run in it.
    if (::geteuid() != 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
        !userNamespacesWork()) {
        std::fputs("velmo-web: the engine's sandbox cannot run for this user "
                   "(no user namespaces)\n",
                   stderr);
        return velmo::webwire::kExitNoSandbox;
    }
    // The page is drawn into frames for the shell, never shown on a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            velmo::webwire::engineFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    // The engine's start-up report would fill the shell's standard error.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "qt.webenginecontext.debug=false"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmo-web"));

    QString server;
    QSize size(590, 400);
    int frames = -1;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--server")) {
            server = args[i + 1];
        } else if (args[i] == QLatin1String("--frames")) {
            bool ok = false;
            frames = args[i + 1].toInt(&ok);
            if (!ok)
                frames = -1;
        } else if (args[i] == QLatin1String("--size")) {
            static const QRegularExpression form(QStringLiteral("^(\\d{1,4})x(\\d{1,4})$"));
            const auto m = form.match(args[i + 1]);
            if (m.hasMatch())
                size = QSize(qBound(1, m.captured(1).toInt(), velmo::webwire::kMaxFrameSide),
                             qBound(1, m.captured(2).toInt(), velmo::webwire::kMaxFrameSide));
        }
    }
    const QByteArray token = qgetenv(velmo::webwire::kTokenVariable);
    qunsetenv(velmo::webwire::kTokenVariable);
    if (server.isEmpty() || token.isEmpty()) {
        std::fputs("velmo-web is started by the Velmo shell\n", stderr);
        return 2;
    }
    QString why;
    auto memory = velmo::webwire::FrameMemory::open(frames, &why);
    if (!memory) {
        std::fprintf(stderr, "velmo-web: %s\n", qPrintable(why));
        return 2;
    }
    velmo::WebHost host(server, token, size, std::move(memory));
    if (!host.start())
        return 1;
    return app.exec();
}
