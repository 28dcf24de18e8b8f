/*
 * Tests the sliding panel TBMW7erMovePanel, which parks at maxLeft, slides left to rest at minLeft
 * and slides back out. setUp sets the limits and the move-in threshold, then parks the panel. The
 * slide tests call moveInTick or moveOutTick themselves through drive, compare every left edge
 * with an exact path, and check that each completion signal is raised once. The remaining tests
 * check the kMovePanels table, applyMovePanelSetup, and loadMovePanelShape, which sizes and
 * textures panels from skin layer bitmaps.
 */
#include "controls/movepanel.h"
#include "controls/movepaneltable.h"
#include "controls/slidesteps.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velmo::TBMW7erMovePanel;

namespace {

using Path = QList<int>;

// Park comes last, so each test starts from the parked position, which tablePanelsParkAtMaxLeft
// shows to be maxLeft.
void setUp(TBMW7erMovePanel &panel, int minLeft, int maxLeft, int threshold)
{
    panel.setMinLeft(minLeft);
    panel.setMaxLeft(maxLeft);
    panel.setMoveInThreshold(threshold);
    panel.Park();
}

// Drives a started slide tick by tick and records every left edge, the first
// one included; stops after a generous bound so a runaway slide fails.
Path drive(TBMW7erMovePanel &panel, bool in, Path path)
{
    // Ticks only while the chosen slide is still running, and records the left edge after each
    // tick.
    for (int i = 0; i < 100 && (in ? panel.isMovingIn() : panel.isMovingOut()); ++i) {
        in ? panel.moveInTick() : panel.moveOutTick();
        path << panel.x();
    }
    return path;
}

Path range(int from, int to, int step)
{
    Path p;
    // Inclusive at both ends, and counts down for a negative step: range(365, 85, -35) gives 365,
    // 330, …, 85, nine values.
    for (int v = from; step > 0 ? v <= to : v >= to; v += step)
        p << v;
    return p;
}

} // namespace

class TestMovePanel : public QObject
{
    Q_OBJECT

private slots:
    void moveIn_data();
    void moveIn();
    void moveOut_data();
    void moveOut();
    void slideInOnlyWhenParked();
    void moveInOnRestingPanelStartsAgainFromThreshold();
    void newDirectionCancelsTheOther();
    void realTimerCompletesOnce();
    void table();
    void tablePanelsParkAtMaxLeft();
    void shapeLoading();
};

void TestMovePanel::moveIn_data()
{
    QTest::addColumn<int>("minLeft");
    QTest::addColumn<int>("maxLeft");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<Path>("path");
    // MoveIn places the panel at threshold - 35 before any tick (400 - 35 = 365). Each tick then
    // moves it 35 to the left down to 85, and the last stretch goes in steps of 5 to minLeft.
    QTest::newRow("full screen") << 50 << 640 << 400 << range(365, 85, -35) + range(80, 50, -5);
    // From 620 - 35 = 585, the 35-pixel steps stop at 305, and the next tick lands on minLeft 291
    // instead of passing it.
    QTest::newRow("option panel") << 291 << 640 << 620 << range(585, 305, -35) + Path{291};
    // A threshold at or below minLeft (0 here, 154 below) puts the panel at minLeft on MoveIn
    // itself, with no tick needed.
    QTest::newRow("alert panel") << 445 << 640 << 0 << Path{445};
    QTest::newRow("modem panel") << 238 << 640 << 154 << Path{238};
}

void TestMovePanel::moveIn()
{
    QFETCH(int, minLeft);
    QFETCH(int, maxLeft);
    QFETCH(int, threshold);
    QFETCH(Path, path);
    TBMW7erMovePanel panel;
    setUp(panel, minLeft, maxLeft, threshold);
    QSignalSpy in(&panel, &TBMW7erMovePanel::OnMoveInComplete);
    QSignalSpy out(&panel, &TBMW7erMovePanel::OnMoveOutComplete);

    panel.MoveIn();
    const Path seen = drive(panel, true, Path{panel.x()});
    QCOMPARE(seen, path);
    QCOMPARE(in.count(), 1);
    QCOMPARE(in.first().first().value<TBMW7erMovePanel *>(), &panel);
    QVERIFY(panel.isResting());
    // Stray ticks after the end neither move the panel nor report again.
    panel.moveInTick();
    panel.moveOutTick();
    QCOMPARE(panel.x(), minLeft);
    QCOMPARE(in.count(), 1);
    QCOMPARE(out.count(), 0);
    // The panel marks itself as painting every pixel, so Qt does not erase behind it before
    // painting.
    QVERIFY(panel.testAttribute(Qt::WA_OpaquePaintEvent));
}

void TestMovePanel::moveOut_data()
{
    QTest::addColumn<int>("minLeft");
    QTest::addColumn<int>("maxLeft");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<Path>("path");
    // Going out, the panel moves in steps of 10 until 100, then in steps of 50 up to 400, then in
    // one jump to maxLeft.
    QTest::newRow("full screen") << 50 << 640 << 400
                                 << range(60, 100, 10) + range(150, 400, 50) + Path{640};
    QTest::newRow("option panel") << 291 << 640 << 620 << range(341, 591, 50) + Path{640};
    // 445 is already past 400, so the first tick jumps straight to maxLeft.
    QTest::newRow("alert panel") << 445 << 640 << 0 << Path{640};
    // RSSbrowserMover follows the same steps from 70 and ends at its own maxLeft, 680.
    QTest::newRow("RSSbrowserMover")
        << 70 << 680 << 400 << range(80, 100, 10) + range(150, 400, 50) + Path{680};
}

void TestMovePanel::moveOut()
{
    QFETCH(int, minLeft);
    QFETCH(int, maxLeft);
    QFETCH(int, threshold);
    QFETCH(Path, path);
    TBMW7erMovePanel panel;
    setUp(panel, minLeft, maxLeft, threshold);
    QSignalSpy in(&panel, &TBMW7erMovePanel::OnMoveInComplete);
    QSignalSpy out(&panel, &TBMW7erMovePanel::OnMoveOutComplete);

    panel.MoveOut();
    QCOMPARE(panel.x(), minLeft); // the first step waits for the first tick
    QCOMPARE(out.count(), 0);
    const Path seen = drive(panel, false, Path{});
    QCOMPARE(seen, path);
    QCOMPARE(out.count(), 1);
    QVERIFY(panel.isParked());
    panel.moveOutTick();
    QCOMPARE(out.count(), 1);
    QCOMPARE(in.count(), 0);
}

void TestMovePanel::slideInOnlyWhenParked()
{
    TBMW7erMovePanel panel;
    setUp(panel, 50, 640, 400);
    // Away from both limits the panel does not count as parked, so MoveInIfOut refuses and leaves
    // it where it is.
    panel.move(300, 0);
    QVERIFY(!panel.MoveInIfOut());
    QVERIFY(!panel.isMovingIn());
    QCOMPARE(panel.x(), 300);

    panel.Park();
    QVERIFY(panel.MoveInIfOut());
    QVERIFY(panel.isMovingIn());
    QCOMPARE(panel.x(), 365);
}

void TestMovePanel::moveInOnRestingPanelStartsAgainFromThreshold()
{
    TBMW7erMovePanel panel;
    setUp(panel, 50, 640, 400);
    QSignalSpy in(&panel, &TBMW7erMovePanel::OnMoveInComplete);
    panel.MoveIn();
    drive(panel, true, {});
    QCOMPARE(in.count(), 1);
    // A second MoveIn on a resting panel jumps back out to 365 and slides in again, completing a
    // second time.
    panel.MoveIn();
    QCOMPARE(panel.x(), 365);
    drive(panel, true, {});
    QCOMPARE(in.count(), 2);
}

void TestMovePanel::newDirectionCancelsTheOther()
{
    TBMW7erMovePanel panel;
    setUp(panel, 50, 640, 400);
    QSignalSpy in(&panel, &TBMW7erMovePanel::OnMoveInComplete);
    QSignalSpy out(&panel, &TBMW7erMovePanel::OnMoveOutComplete);
    panel.MoveIn();
    panel.moveInTick();
    // MoveOut stops the inward slide, so the later moveInTick does nothing and only the outward
    // completion is counted.
    panel.MoveOut();
    QVERIFY(!panel.isMovingIn());
    drive(panel, false, {});
    panel.moveInTick();
    QCOMPARE(in.count(), 0);
    QCOMPARE(out.count(), 1);
    QVERIFY(panel.isParked());
}

void TestMovePanel::realTimerCompletesOnce()
{
    TBMW7erMovePanel panel;
    setUp(panel, 291, 640, 620);
    QSignalSpy in(&panel, &TBMW7erMovePanel::OnMoveInComplete);
    QSignalSpy out(&panel, &TBMW7erMovePanel::OnMoveOutComplete);
    // A handler that chains the next movement runs inside the final tick.
    connect(&panel, &TBMW7erMovePanel::OnMoveInComplete, &panel, &TBMW7erMovePanel::MoveOut);
    panel.MoveIn();
    // The real timer drives both slides, and the wait ends when the outward one completes, within
    // five seconds.
    QVERIFY(out.wait(5000));
    QCOMPARE(in.count(), 1);
    QCOMPARE(out.count(), 1);
    QVERIFY(panel.isParked());
    QVERIFY(!panel.isMovingIn() && !panel.isMovingOut());
}

void TestMovePanel::table()
{
    QCOMPARE(velmo::kMovePanels.size(), size_t(27));
    QSet<QString> names;
    for (const auto &setup : velmo::kMovePanels)
        names.insert(QLatin1String(setup.name));
    QCOMPARE(names.size(), 27);

    const auto *alert = velmo::findMovePanelSetup(QStringLiteral("alertpanel"));
    QVERIFY(alert);
    QCOMPARE(alert->minLeft, 445);
    QCOMPARE(alert->moveInThreshold, 0);
    const auto *logMover = velmo::findMovePanelSetup(QStringLiteral("Log_mover"));
    QVERIFY(logMover);
    QCOMPARE(QLatin1String(logMover->sizeLike), QLatin1String("MP3_Mover_Play"));
    const auto *video = velmo::findMovePanelSetup(QStringLiteral("Video_Mover_Dir"));
    QCOMPARE(QLatin1String(video->moveOutHandler), QLatin1String("MP3_Mover_DirMoveOutComplete"));
    QVERIFY(!velmo::findMovePanelSetup(QStringLiteral("nosuchpanel")));
}

void TestMovePanel::tablePanelsParkAtMaxLeft()
{
    for (const auto &setup : velmo::kMovePanels) {
        TBMW7erMovePanel panel;
        velmo::applyMovePanelSetup(panel, setup);
        QCOMPARE(panel.objectName(), QLatin1String(setup.name));
        // applyMovePanelSetup names the panel and parks it at (maxLeft, top) with the table's
        // minLeft and threshold.
        QCOMPARE(panel.pos(), QPoint(setup.maxLeft, setup.top));
        QCOMPARE(panel.MinLeft(), setup.minLeft);
        QCOMPARE(panel.MoveInThreshold(), setup.moveInThreshold);
        QVERIFY(panel.isParked());
    }
    TBMW7erMovePanel rss;
    velmo::applyMovePanelSetup(rss, *velmo::findMovePanelSetup(QStringLiteral("RSSbrowserMover")));
    rss.MoveIn();
    drive(rss, true, {});
    rss.MoveOut();
    drive(rss, false, {});
    QCOMPARE(rss.x(), 680);
}

void TestMovePanel::shapeLoading()
{
    QTemporaryDir skin;
    QVERIFY(skin.isValid());
    QVERIFY(QDir(skin.path()).mkdir(QStringLiteral("LAYERS")));
    QImage work(590, 480, QImage::Format_RGB32);
    work.fill(Qt::darkBlue);
    QVERIFY(work.save(skin.path() + QStringLiteral("/LAYERS/Layer_Work.BMP"), "BMP"));
    QVERIFY(work.copy(0, 0, 300, 480)
                .save(skin.path() + QStringLiteral("/LAYERS/layer_right_menue_video.bmp"), "BMP"));

    TBMW7erMovePanel dir;
    const auto *dirSetup = velmo::findMovePanelSetup(QStringLiteral("MP3_Mover_Dir"));
    velmo::applyMovePanelSetup(dir, *dirSetup);
    // Layer_Work.BMP, upper-case extension and all, is found for MP3_Mover_Dir. The panel takes
    // its 590 × 480 size and stays parked at (640, 0).
    QVERIFY(velmo::loadMovePanelShape(dir, *dirSetup, skin.path()));
    QCOMPARE(dir.size(), QSize(590, 480));
    QCOMPARE(dir.pos(), QPoint(640, 0));

    TBMW7erMovePanel movie;
    const auto *movieSetup = velmo::findMovePanelSetup(QStringLiteral("MovieOptionsPanel"));
    velmo::applyMovePanelSetup(movie, *movieSetup);
    QVERIFY(velmo::loadMovePanelShape(movie, *movieSetup, skin.path()));
    // 280 × 480 matches neither bitmap written (590 × 480 and 300 × 480), while a texture is set.
    QCOMPARE(movie.size(), QSize(280, 480));
    QVERIFY(movie.hasTexture());

    TBMW7erMovePanel rss;
    const auto *rssSetup = velmo::findMovePanelSetup(QStringLiteral("RSSMover"));
    velmo::applyMovePanelSetup(rss, *rssSetup);
    const QSize before = rss.size();
    // RSSMover finds nothing it can use in this skin: loading fails and leaves the size and
    // texture as they were.
    QVERIFY(!velmo::loadMovePanelShape(rss, *rssSetup, skin.path()));
    QCOMPARE(rss.size(), before);
    QVERIFY(!rss.hasTexture());

    // A texture is drawn stretched over the whole panel.
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(255, 0, 0));
    two.setPixel(1, 0, qRgb(0, 0, 255));
    TBMW7erMovePanel stretched;
    stretched.setTexture(two, false);
    stretched.resize(40, 10);
    QImage shot(stretched.size(), QImage::Format_RGB32);
    stretched.render(&shot);
    // A 2 × 1 picture is spread over 40 × 10: x 5 lies in the left half and shows the red pixel,
    // and x 35 lies in the right half and shows the blue one.
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(255, 0, 0));
    QCOMPARE(QColor(shot.pixel(35, 5)), QColor(0, 0, 255));
}

QTEST_MAIN(TestMovePanel)
#include "tst_movepanel.moc"
