// The bundled demo drive through the whole shell: the receiver reads it
// from a pseudo-terminal given on the command line (as tools/run.sh does
// with VELMO_DEMO_DRIVE=1), the map's places file is the bundled one, and
// the drivers log in business mode writes the streets as the car passes.
#include "core/timers.h"
#include "positioning/driverslogscreen.h"
#include "positioning/gpsprocessor.h"
#include "positioning/positioning.h"
#include "positioning/positioningmodule.h"
#include "shell/application.h"
#include "shell/startup.h"
#include "support/pty.h"
#include "support/realportshell.h"
#include "support/slides.h"

#include <QFile>
#include <QLabel>
#include <QTest>

using namespace velmo;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The drive, a second (one GGA and one RMC) at a time.
QList<QByteArray> driveSeconds()
{
    QList<QByteArray> seconds;
    const QByteArray all = readFile(QStringLiteral(VELMO_SOURCE_DIR "/data/map/demo-drive.nmea"));
    for (const QByteArray &line : all.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.contains("GGA,") || seconds.isEmpty())
            seconds << QByteArray();
        seconds.last() += line + '\n';
    }
    return seconds;
}

} // namespace

class TestDemoDrive : public QObject
{
    Q_OBJECT
private slots:
    void eachStreetIsLoggedOnceInOrder()
    {
        const QList<QByteArray> seconds = driveSeconds();
        QVERIFY(seconds.size() > 250);
        PseudoTerminal receiver;
        QVERIFY(receiver.isOpen());
        // The settings file has the receiver off and COM1 on a missing
        // device: only the command line brings the drive in.
        FakeSystemClock clock{QDateTime(QDate(2010, 3, 1), QTime(10, 59, 30))};
        RealPortShell shell(
            QStringLiteral("ttyGPS"), "[Global_log]\r\nEnabled=0\r\n",
            QStringLiteral("/nonexistent/ttyUSB0"),
            {QStringLiteral("velmo"), QStringLiteral("--gps-port"), receiver.slavePath()});
        PositioningModule &pos = shell.app->positioningModule();
        DriversLogScreen &log = *pos.driversLog();
        log.setClock(&clock);

        // The first visit creates the map and loads the places; then business.
        shell.app->SetScreen(int(ScreenId::Fahrtenbuch));
        log.places().waitForLoaded();
        shell.app->timers().get(QStringLiteral("LogControlCreateTimer"))->fire();
        finishSlide(log.logMover());
        log.panel94Click();
        QCOMPARE(log.options->panel94->text(), QStringLiteral("now BUSINESS"));

        GpsProcessor &gps = pos.positioning().processor();
        NamedTimer *logTimer = shell.app->timers().get(QStringLiteral("LogTimer"));
        for (const QByteArray &second : seconds) {
            QVERIFY(receiver.write(second));
            const QString gga = QString::fromLatin1(second.split('\n').at(0).trimmed());
            QTRY_COMPARE(gps.gps_gga1.GPSDataLine.trimmed(), gga);
            logTimer->fire();
        }

        const QString file = shell.home.filePath(QStringLiteral("driverslog/3-2010.LOG"));
        const QStringList lines = QString::fromUtf8(readFile(file)).split(QStringLiteral("\r\n"));
        // Only A-Z are raised, as in every record.
        const QStringList streets = {QStringLiteral("HAUPTSTRAßE, VELMSTADT"),
                                     QStringLiteral("SCHLOßALLEE, VELMSTADT"),
                                     QStringLiteral("MüHLENWEG, VELMSTADT")};
        QCOMPARE(lines.size(), streets.size() + 1); // the last one ends in CR LF
        QVERIFY(lines.last().isEmpty());
        int km = -1;
        for (int i = 0; i < streets.size(); ++i) {
            QVERIFY2(lines[i].startsWith(QStringLiteral("Monday,")), qPrintable(lines[i]));
            QVERIFY2(lines[i].endsWith(QLatin1Char(',') + streets[i] + QLatin1Char(',')),
                     qPrintable(lines[i]));
            // The counter moves with the car: each street further on.
            const int now = lines[i].section(QLatin1Char(','), 3, 3).toInt();
            QVERIFY2(now > km, qPrintable(lines[i]));
            km = now;
        }

        // The port of this run is not the settings file's.
        shell.app->SaveSettings();
        const QByteArray ini = readFile(shell.home.filePath(QStringLiteral("VelmoA.ini")));
        QVERIFY(!ini.contains(receiver.slavePath().toLocal8Bit()));
        QVERIFY(ini.contains("[GPSMouseOptions]\r\nEnabled=0"));
    }
};

QTEST_MAIN(TestDemoDrive)
#include "tst_demodrive.moc"
