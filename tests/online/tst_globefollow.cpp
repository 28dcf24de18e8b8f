// The globe following the car through the whole shell: the receiver reads
// the demo drive from a pseudo-terminal given on the command line, as
// tools/run.sh does with VELMO_DEMO_DRIVE=1.
#include "controls/movepanel.h"
#include "core/timers.h"
#include "online/globepanel.h"
#include "online/globescreen.h"
#include "online/onlinemodule.h"
#include "shell/application.h"
#include "support/fakeglobe.h"
#include "support/pty.h"
#include "support/realportshell.h"
#include "support/slides.h"

#include <QCheckBox>
#include <QFile>
#include <QTest>

using namespace velmo;

namespace {

// The first seconds of the drive, one GGA and one RMC each.
QList<QByteArray> driveSeconds(int count)
{
    // Groups the file into seconds: a new group starts at each GGA line, or at the first line
    // whatever it is, and every following line joins the current group; meeting the GGA that would
    // open group count+1 stops the read. An unreadable file gives an empty list.
    QList<QByteArray> seconds;
    QFile f(QStringLiteral(VELMO_SOURCE_DIR "/data/map/demo-drive.nmea"));
    if (!f.open(QIODevice::ReadOnly))
        return seconds;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.contains("GGA,") || seconds.isEmpty()) {
            if (seconds.size() == count)
                break;
            seconds << QByteArray();
        }
        seconds.last() += line + '\n';
    }
    return seconds;
}

} // namespace

class TestGlobeFollow : public QObject
{
    Q_OBJECT
private slots:
    void theCameraFollowsOnlyWhenTicked_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }
    void theCameraFollowsOnlyWhenTicked()
    {
        QFETCH(bool, ticked);
        FakeGlobe *globe = nullptr;
        // The factory captures globe by reference, so the test can reach the engine the globe
        // screen makes; it is cleared again at the end of the test.
        GlobeScreen::engineFactory() = [&globe](const GlobeSources &) {
            auto made = std::make_unique<FakeGlobe>();
            globe = made.get();
            return made;
        };
        PseudoTerminal receiver;
        QVERIFY(receiver.isOpen());
        // The ini text sets googleauto Enabled to the row's value, and --gps-port points the
        // receiver at the pseudo-terminal's slave side.
        RealPortShell shell(
            QStringLiteral("ttyGPS"),
            ticked ? "[googleauto]\r\nEnabled=1\r\n" : "[googleauto]\r\nEnabled=0\r\n",
            QStringLiteral("/nonexistent/ttyUSB0"),
            {QStringLiteral("velmo"), QStringLiteral("--gps-port"), receiver.slavePath()});
        GlobeScreen &screen = *shell.app->online().globe();
        QCOMPARE(screen.googleautoBox->isChecked(), ticked);
        shell.app->SetScreen(pageOf(ScreenId::GoogleEarth));
        finishSlide(screen.mover(QStringLiteral("Googlemover")));
        // The panel's poll timer is fired twice by hand before Connected is expected.
        screen.GEPanel1->pollTimer()->fire();
        screen.GEPanel1->pollTimer()->fire();
        QVERIFY(screen.GEPanel1->Connected);
        const GlobeCamera before = globe->camera();

        for (const QByteArray &second : driveSeconds(5))
            QVERIFY(receiver.write(second));
        // Every fix is drawn as the car's arrow, ticked or not.
        QTRY_VERIFY(globe->car.has_value());
        // The drive's first fixes lie within 0.1 degree of latitude 48.14.
        QTRY_VERIFY(std::abs(globe->car->position.latitude - 48.14) < 0.1);
        if (ticked) {
            // Ticked: at least three camera moves, the last a flight centred exactly on the car
            // and keeping the range the camera started with.
            QTRY_VERIFY(globe->moves.size() >= 3);
            const FakeGlobe::Move last = globe->moves.last();
            QVERIFY(last.flight);
            QVERIFY(std::abs(last.camera.latitude - globe->car->position.latitude) < 1e-9);
            QVERIFY(std::abs(last.camera.longitude - globe->car->position.longitude) < 1e-9);
            QCOMPARE(last.camera.range, before.range);
        } else {
            // Unticked: after 300 ms there is still no move and the camera equals its starting
            // one.
            QTest::qWait(300);
            QVERIFY(globe->moves.isEmpty());
            QCOMPARE(globe->camera(), before);
        }
        GlobeScreen::engineFactory() = nullptr;
    }
};

QTEST_MAIN(TestGlobeFollow)
#include "tst_globefollow.moc"
