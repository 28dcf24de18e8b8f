// Paints the default skin and synthesises the sounds of the bundled program folder.
// Usage: velmo_skingen <program folder> [--list]
// Silent on success; any file that cannot be written is reported on stderr and the
// exit code is non-zero, so a broken build never ships a half-painted skin.

#include "globetexture.h"
#include "outputfolder.h"
#include "skinpictures.h"
#include "sounds.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// The offscreen platform complains about a missing runtime folder it never uses; that
// chatter would break the "silent on success" promise. Everything else still shows.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg && type != QtCriticalMsg &&
        message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietMessages);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const bool list = args.removeAll(QStringLiteral("--list")) > 0;
    QTextStream err(stderr);
    if (args.size() != 1 || args.first().isEmpty()) {
        err << "usage: velmo_skingen <output folder> [--list]\n";
        return 2;
    }

    velmo::skingen::OutputFolder out(args.first());
    velmo::skingen::writeSkin(out);
    velmo::skingen::writeBrowserIcons(out);
    velmo::skingen::writeWeatherIcons(out);
    velmo::skingen::writeProgramFolderPictures(out);
    velmo::skingen::writeGlobeTexture(out);
    velmo::skingen::writeSounds(out);

    if (!out.errors().isEmpty()) {
        for (const QString &e : out.errors())
            err << "velmo_skingen: " << e << '\n';
        return 1;
    }
    if (list) {
        QTextStream stdOut(stdout);
        for (const auto &e : out.entries()) {
            stdOut << e.relativePath;
            if (e.pixelSize.isValid())
                stdOut << '\t' << e.pixelSize.width() << 'x' << e.pixelSize.height();
            stdOut << '\t' << e.bytes << " bytes\n";
        }
    }
    return 0;
}
