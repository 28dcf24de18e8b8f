// velmo-web: the shell's web engine, run as a process of its own.
// Arguments: --server NAME --size WIDTHxHEIGHT --frames DESCRIPTOR; the token
// in VELMO_WEB_TOKEN.

#include "web/webhost.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cstdio>

int main(int argc, char **argv)
{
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
