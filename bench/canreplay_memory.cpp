// Peak memory of a CAN replay against the length of its log: a minute and
// an hour at 1,000 frames/s (60,000 and 3,600,000 lines, generated into
// /tmp once), each replayed at the highest speed (100x) through the link and
// the interpreter by a process of its own, whose peak resident memory
// (VmHWM) it reports. The replay reads the file as it plays, so the hour
// may take at most 5 MB more than the minute.
//
//     build/bench/canreplay_memory [folder]
#include "core/diagnostics.h"
#include "input/canbus.h"
#include "input/canreplay.h"
#include "support/fakeplatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>

using namespace velmo;

namespace {

constexpr double Speed = CanReplayOptions::MaxSpeed;

struct Quiet : Diagnostics
{
    bool debugMode() const override { return false; }
    void debugOutput(const QString &) override {}
};

QByteArray hex2(int v)
{
    return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}

// One frame a millisecond: steering angle, controller, ignition and park
// distance frames in turn.
bool writeLog(const QString &path, qint64 lines)
{
    if (QFileInfo(path).size() > 0)
        return true; // made by an earlier run
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block;
    for (qint64 i = 0; i < lines; ++i) {
        const qint64 us = 1700000000LL * 1000000 + i * 1000;
        block += '(' + QByteArray::number(us / 1000000) + '.' +
                 QByteArray::number(us % 1000000).rightJustified(6, '0') + ") can0 ";
        switch (i % 4) {
        case 0:
            block += "0C4#" + hex2(int(i)) + hex2(int(i >> 8));
            break;
        case 1:
            block += "1B8#00" + hex2(int(i >> 2)) + "F4010000";
            break;
        case 2:
            block += "130#45400021";
            break;
        default:
            block += "3B4#" + hex2(int(i >> 4)) + "00FF";
        }
        block += '\n';
        if (block.size() > (1 << 20)) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    if (file.write(block) != block.size() || !file.flush())
        return false;
    file.close();
    QFile::remove(path);
    return QFile::rename(part, path);
}

// The child: replays `path` and prints "<VmHWM kB> <frames>".
int play(const QString &path)
{
    Quiet diagnostics;
    CanBus bus(std::make_unique<FakeSerialPort>(), diagnostics);
    auto owned = std::make_unique<CanReplayTransport>(path, Speed);
    CanReplayTransport *replay = owned.get();
    bus.useReplay(std::move(owned));
    CanUsbLink &link = bus.link();
    link.setDeviceResolver([](int) { return QStringLiteral("replay"); });
    link.setEnabled(true);
    link.BitBtn12Click();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [replay] {
        if (replay->finished())
            QCoreApplication::quit();
    });
    poll.start(50);
    QCoreApplication::exec();
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            std::printf("%lld %d\n", line.mid(6).trimmed().split(' ').value(0).toLongLong(),
                        replay->framesDelivered());
            return 0;
        }
    }
    return 1;
}

struct Peak
{
    qint64 kB = -1;
    qint64 frames = 0;
};

Peak measure(const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--play"), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    return {f.value(0).toLongLong(), f.value(1).toLongLong()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--play"))
        return play(args[2]);

    const QString folder =
        args.size() > 1 ? args[1] : QDir::tempPath() + QStringLiteral("/velmo-replay-memory");
    QDir().mkpath(folder);
    const QString minute = folder + QStringLiteral("/minute.log");
    const QString hour = folder + QStringLiteral("/hour.log");
    if (!writeLog(minute, 60000) || !writeLog(hour, 3600000)) {
        std::fprintf(stderr, "could not write the logs into %s\n", qPrintable(folder));
        return 1;
    }
    const Peak a = measure(minute);
    const Peak b = measure(hour);
    if (a.kB < 0 || b.kB < 0) {
        std::fprintf(stderr, "a replay failed\n");
        return 1;
    }
    std::printf("replay at %gx, peak resident memory: a minute (%lld frames) %.1f MB, an hour "
                "(%lld frames) %.1f MB, %.2f MB more (goal <= 5 MB)\n",
                Speed, a.frames, a.kB / 1024.0, b.frames, b.kB / 1024.0, (b.kB - a.kB) / 1024.0);
    return 0;
}
