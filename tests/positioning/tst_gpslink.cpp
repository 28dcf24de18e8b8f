// The GPS receiver inside the whole shell, started from its settings file
// with the real serial ports; a pseudo-terminal stands in for the receiver
// (the test holds the master side), reached through a link in the program
// folder that the settings map to COM1, as udev names a USB receiver.
#include "platform/platform.h"
#include "platform/serialport.h"
#include "positioning/gpspanel.h"
#include "positioning/positioning.h"
#include "positioning/positioningmodule.h"
#include "shell/application.h"
#include "shell/lookmodule.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "shell/statusbarwidgets.h"
#include "support/fakeplatform.h"
#include "support/pty.h"
#include "support/realportshell.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace velmo;

namespace {

QByteArray sentence(const QByteArray &body)
{
    quint8 sum = 0;
    for (const char c : body.mid(1))
        sum ^= quint8(c);
    return body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Speed, then the position, once a second.
QByteArray fixAt(double lat, double lon)
{
    const auto part = [](double v, int width) {
        const int deg = int(v);
        return QByteArray::number(deg).rightJustified(width, '0') +
               QByteArray::number((v - deg) * 60.0, 'f', 5).rightJustified(8, '0');
    };
    return sentence("$GPRMC,120000.00,A,,,,,27.0,0.0,010124,,,A") +
           sentence("$GPGGA,120000.00," + part(lat, 2) + ",N," + part(lon, 3) +
                    ",E,1,09,0.9,520.0,M,47.0,M,,");
}

struct Shell : RealPortShell
{
    explicit Shell(const QString &receiver, const QStringList &arguments = {"velmo"})
        : RealPortShell(
              QStringLiteral("ttyGPS"),
              "[GPSMouseOptions]\r\nEnabled=1\r\n[GPSComPort]\r\nRadioGroup3.ItemIndex=0\r\n"
              "[Global_radarwarning]\r\nEnabled=1\r\n",
              receiver, arguments)
    {}
    GpsReceiver &receiver() { return app->positioning().receiver(); }
    QRgb statusLetter() { return app->look().statusBar()->gpsColor().rgb() & 0xFFFFFF; }
    int sounds() const { return int(fake.sound.played.filter(QStringLiteral("async:")).size()); }
};

// The first camera of the bundled list, and a car driving north to it.
constexpr double CameraLat = 48.1173;
constexpr double CameraLon = 11.5166;
constexpr double StepDeg = 0.0009; // about 100 m

} // namespace

class TestGpsLink : public QObject
{
    Q_OBJECT
private slots:
    void oneWarningPerFix();
    void timeoutTurnsTheLetterRed();
    void hangUpAndReplug();
    void poiCaptionsNotDoubled();
};

void TestGpsLink::oneWarningPerFix()
{
    PseudoTerminal gps;
    Shell shell(gps.slavePath());
    QVERIFY(shell.receiver().isOpen());
    QSignalSpy frames(&shell.app->positioning(), &Positioning::frameToSend);
    QSignalSpy fixes(&shell.app->positioning().processor(), &GpsProcessor::fixTaken);

    // From 800 m south of the camera, one fix per 100 m: each fix warns once.
    for (int i = 0; i < 4; ++i) {
        gps.sendInPieces(fixAt(CameraLat - 0.0072 + i * StepDeg, CameraLon));
        QTRY_COMPARE(fixes.count(), i + 1);
        QCOMPARE(frames.count(), i + 1);
        QCOMPARE(frames.last().first().toString(), QStringLiteral("t1F62B1F1\r"));
        QCOMPARE(shell.sounds(), i + 1);
    }
}

void TestGpsLink::timeoutTurnsTheLetterRed()
{
    PseudoTerminal gps;
    Shell shell(gps.slavePath(), {"velmo", "/DEBUG"});
    gps.sendInPieces(fixAt(CameraLat - 0.1, CameraLon));
    QTRY_COMPARE(shell.statusLetter(), QRgb(0x585858));

    // The time-out's tick: red at once, not after the next block.
    shell.receiver().GPSTimeout().fire();
    QCOMPARE(shell.statusLetter(), QRgb(0xFF0000));
    QVERIFY(shell.debug.contains("GPSTimeoutTimer"));
    QVERIFY(shell.log.contains("No data from GPSMouse since 15 secs - trying again..."));
}

void TestGpsLink::hangUpAndReplug()
{
    auto gps = std::make_unique<PseudoTerminal>();
    Shell shell(gps->slavePath());
    QVERIFY(shell.receiver().isOpen());
    // The start is over (its first frame shown, the camera list read): only
    // the supervisor's lines come now.
    TForm1 *window = shell.app->window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(!shell.app->positioning().warner().loadPending());

    gps->hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!shell.receiver().isOpen(), 5000);

    PseudoTerminal back;
    shell.plug(back.slavePath());
    shell.log.clear();
    shell.receiver().COMSupervisorTimerTimer();
    QCOMPARE(shell.log, (QStringList{"Supervisor found GPSMouse not open - trying again...",
                                     "GPSMouse is now open - again"}));
    QSignalSpy fixes(&shell.app->positioning().processor(), &GpsProcessor::fixTaken);
    back.sendInPieces(fixAt(CameraLat - 0.1, CameraLon));
    QTRY_COMPARE(fixes.count(), 1);
}

void TestGpsLink::poiCaptionsNotDoubled()
{
    PseudoTerminal gps;
    Shell shell(gps.slavePath());
    QSignalSpy fixes(&shell.app->positioning().processor(), &GpsProcessor::fixTaken);
    gps.sendInPieces(fixAt(CameraLat - 0.1, CameraLon));
    gps.sendInPieces(fixAt(CameraLat - 0.099, CameraLon));
    QTRY_COMPARE(fixes.count(), 2);

    // No read-out repeats the caption beside it ("Time (UTC) | Time (UTC) ...").
    QWidget *panel = shell.app->positioningModule().gpsPanel();
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    QStringList captions;
    for (const QLabel *l : labels) {
        if (l->objectName().isEmpty() && !l->text().isEmpty())
            captions << l->text();
    }
    int shown = 0;
    for (const QLabel *value : labels) {
        if (value->objectName().isEmpty() || value->text().isEmpty())
            continue;
        ++shown;
        for (const QString &caption : captions)
            QVERIFY2(!value->text().startsWith(caption), qPrintable(value->text()));
    }
    QVERIFY(shown >= 6);
}

QTEST_MAIN(TestGpsLink)
#include "tst_gpslink.moc"
