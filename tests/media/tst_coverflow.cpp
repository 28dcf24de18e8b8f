/*
 * Drives CoverFlowScene through a harness whose picture loader is a lambda, so loading, selection,
 * deletion, animation timing, camera scale, hit testing and painting can be checked without files.
 * Each test builds a Scene and calls LoadCovers, often followed by SelectCover and a long step
 * that ends the animation, and only then reads targets, positions, quads or pixels. LoadCovers
 * fills pages up to a limit at once, and loadTick fetches the rest until it returns false.
 * Painting is checked by sampling a frame drawn by paintCoverFlow over single-colour covers.
 */
#include "media/coverflow.h"

#include <QPainter>
#include <QTest>

using namespace velmo;

namespace {

// Returns the prefix followed by 0 to n−1, so names(3) gives p0, p1, p2 and n of 0 gives an empty
// list.
QStringList names(int n, const QString &prefix = QStringLiteral("p"))
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << prefix + QString::number(i);
    return out;
}

// Each picture a single colour named by its path: "p3" is hue 30.
QImage solid(const QString &path)
{
    QImage image(CoverFlowScene::kTexture, QImage::Format_RGB32);
    // Drops the one-letter prefix and uses hue (index × 37) mod 360, so p1 is hue 37 and p10 wraps
    // round to 10.
    image.fill(QColor::fromHsv((path.mid(1).toInt() * 37) % 360, 255, 255));
    return image;
}

struct Scene
{
    CoverFlowScene scene;
    QStringList loaded;
    Scene()
    {
        // Records every path the scene asks for, in order, so tests can check what was fetched;
        // paths starting with x return a null image to exercise the unreadable-picture case.
        scene.loadPicture = [this](const QString &path) {
            loaded << path;
            return path.startsWith(QLatin1Char('x')) ? QImage() : solid(path);
        };
        // The pixel points used in picking and painting assume this 640 × 300 viewer.
        scene.setViewerSize(QSize(640, 300));
    }
    int ticksUntilIdle()
    {
        int ticks = 0;
        // Counts every loadTick call including the final one that returns false, so a scene with
        // nothing left to load still reports 1.
        while (scene.loadTick())
            ++ticks;
        return ticks + 1;
    }
};

bool near(QColor a, QColor b, int tolerance = 12)
{
    // The per-channel tolerance absorbs small differences from filtering and blending.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestCoverFlow : public QObject
{
    Q_OBJECT

private slots:
    void loading_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("atOnce");
        QTest::addColumn<int>("ticks");
        QTest::newRow("three") << 3 << 3 << 1;
        // With a limit of 12, twelve of forty pages appear at once and the remaining 28 take 28
        // calls to loadTick, the last of which returns false.
        QTest::newRow("forty") << 40 << 12 << 28;
        // An empty list still reports loading() as true until one tick has run.
        QTest::newRow("none") << 0 << 0 << 1;
    }
    void loading()
    {
        QFETCH(int, count);
        Scene s;
        s.scene.SetPageLimit(12);
        s.scene.LoadCovers(names(count));
        QTEST(int(s.scene.pages().size()), "atOnce");
        QVERIFY(s.scene.loading());
        QTEST(s.ticksUntilIdle(), "ticks");
        QCOMPARE(int(s.scene.pages().size()), count);
        QVERIFY(!s.scene.loading());
        // Every picture is requested exactly once and in list order.
        QCOMPARE(s.loaded, names(count));
        // Pages stand where they belong at once, loaded ones 128/218 wide.
        for (const CoverPage &p : s.scene.pages()) {
            QCOMPARE(p.x, p.tx);
            QCOMPARE(p.angle, p.tangle);
            QCOMPARE(p.width, 128.0 / 218.0);
        }
    }

    void blankPageAndGeometry()
    {
        Scene s;
        s.scene.LoadCovers({QStringLiteral("p0"), QStringLiteral("xbroken")});
        // A null picture leaves a blank page 128/154 wide instead of the 128/218 of a loaded
        // cover.
        QCOMPARE(s.scene.pages().at(1).width, 128.0 / 154.0);
        QVERIFY(s.scene.pages().at(1).texture.isNull());
        QCOMPARE(s.scene.pages().at(0).texture.size(), QSize(128, 154));
    }

    void selectFiveFromZero()
    {
        Scene s;
        s.scene.LoadCovers(names(10));
        s.scene.SelectCover(5);
        const CoverPage &first = s.scene.pages().at(0);
        // The expected targets fit neighbours at ±0.75 plus 0.25 for each further step: five
        // places left gives −(0.75 + 4 × 0.25) = −1.75, at z −1 and turned 52 degrees.
        QCOMPARE(first.tx, -1.75);
        QCOMPARE(first.tz, -1.0);
        QCOMPARE(first.tangle, 52.0);
        QCOMPARE(first.ty, 0.0);
        const CoverPage &front = s.scene.pages().at(5);
        QCOMPARE(front.tx, 0.0);
        QCOMPARE(front.tz, 0.0);
        QCOMPARE(s.scene.pages().at(6).tx, 0.75);
        QCOMPARE(s.scene.pages().at(6).tangle, -52.0);
        QVERIFY(s.scene.clockRunning());
        QCOMPARE(s.scene.progress(), 0.0);
        // Selecting the current one again does not restart anything.
        s.scene.step(0.1);
        const double p = s.scene.progress();
        s.scene.SelectCover(5);
        QCOMPARE(s.scene.progress(), p);
        s.scene.step(5.0);
        QVERIFY(!s.scene.clockRunning());
        QCOMPARE(s.scene.progress(), 1.0);
        // After the clock stops, page 0 has reached its target x to within 0.01.
        QVERIFY(std::abs(s.scene.pages().at(0).x + 1.75) < 0.01);
        s.scene.ClearCovers();
        QCOMPARE(s.scene.current(), 0);
        QVERIFY(s.scene.pages().isEmpty());
    }

    // Deleting a page closes the gap around the cover in front, which stays
    // there; clearing a flow at rest leaves nothing moving to paint.
    void deleteAndClear()
    {
        Scene s;
        s.scene.LoadCovers(names(6));
        s.scene.SelectCover(3);
        s.scene.step(5.0);
        const QImage front = s.scene.pages().at(3).texture;
        // Deleting below the current index shifts that index down by one, so the same picture
        // stays in front.
        s.scene.DeleteCover(1);
        QCOMPARE(int(s.scene.pages().size()), 5);
        QCOMPARE(s.scene.current(), 2);
        QCOMPARE(s.scene.pages().at(2).texture, front);
        QCOMPARE(s.scene.pages().at(1).tx, -0.75); // the old third, next to the front
        // The removal changes the targets of the remaining pages, which restarts the clock.
        QVERIFY(s.scene.clockRunning());
        s.scene.step(5.0);
        QVERIFY(!s.scene.clockRunning());
        s.scene.ClearCovers();
        QVERIFY(s.scene.pages().isEmpty());
        QCOMPARE(s.scene.current(), 0);
        QVERIFY(!s.scene.clockRunning());
    }

    // The animation runs in whole milliseconds: how the clock slices the
    // time does not matter.
    void stepsAddUp()
    {
        Scene a, b;
        for (Scene *s : {&a, &b}) {
            s->scene.LoadCovers(names(8));
            s->scene.SelectCover(4);
        }
        // One 30 ms step and two 15 ms steps must give equal progress, positions, angles and
        // camera scale.
        a.scene.step(0.030);
        b.scene.step(0.015);
        b.scene.step(0.015);
        QCOMPARE(a.scene.progress(), b.scene.progress());
        for (int k = 0; k < 8; ++k) {
            QCOMPARE(a.scene.pages().at(k).x, b.scene.pages().at(k).x);
            QCOMPARE(a.scene.pages().at(k).angle, b.scene.pages().at(k).angle);
        }
        QCOMPARE(a.scene.cameraScale(), b.scene.cameraScale());
    }

    // A folder change while the rest still loads, or an emptied list: no
    // picture of the old folder arrives afterwards.
    void folderChangeMidLoad_data()
    {
        QTest::addColumn<bool>("emptied");
        QTest::newRow("new folder") << false;
        QTest::newRow("emptied") << true;
    }
    void folderChangeMidLoad()
    {
        QFETCH(bool, emptied);
        Scene s;
        // No page limit is set here, so the scene's own limit decides how many of the forty load
        // at once.
        s.scene.LoadCovers(names(40));
        s.scene.loadTick();
        s.scene.loadTick();
        // Only requests made after the folder change count.
        s.loaded.clear();
        if (emptied)
            s.scene.ClearCovers();
        else
            s.scene.LoadCovers(names(5, QStringLiteral("q")));
        while (s.scene.loadTick()) {
        }
        QCOMPARE(int(s.scene.pages().size()), emptied ? 0 : 5);
        QCOMPARE(s.loaded, emptied ? QStringList() : names(5, QStringLiteral("q")));
        QVERIFY(!s.scene.loadTimerActive());
    }

    void cameraScale()
    {
        Scene s;
        s.scene.setViewerSize(QSize(790, 425));
        // The expected scale is the smaller of height / (377 × 1.4) and width / (1.2 × 377): at
        // 790 × 425 the height term, about 0.805, beats 1.746; at 200 × 425 the width term, about
        // 0.442, wins.
        QVERIFY(std::abs(s.scene.targetScale() - 425.0 / (377.0 * 1.4)) < 1e-9);
        s.scene.setViewerSize(QSize(200, 425));
        QVERIFY(std::abs(s.scene.targetScale() - 200.0 / (1.2 * 377.0)) < 1e-9);
    }

    // Left covers turn their inner edges away from the viewer.
    void turnConvention()
    {
        Scene s;
        s.scene.LoadCovers(names(3));
        // Selecting 1 puts page 0 to the left of the front.
        s.scene.SelectCover(1);
        s.scene.step(5.0);
        const QPolygonF left = s.scene.pageQuad(s.scene.pages().at(0));
        // Inner (right) edge shorter on screen than the outer one.
        QVERIFY(left.at(2).y() - left.at(1).y() < left.at(3).y() - left.at(0).y());
    }

    void picking_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("page");
        QTest::newRow("front") << "front" << 2;
        // A point 2 px in from the top-right corner of page 4's quad bounds and 40 px down must
        // pick page 4 itself.
        QTest::newRow("second right") << "right2" << 4;
        QTest::newRow("floor") << "floor" << -1;
    }
    void picking()
    {
        QFETCH(QString, where);
        QFETCH(int, page);
        Scene s;
        s.scene.LoadCovers(names(6));
        s.scene.SelectCover(2);
        s.scene.step(5.0);
        const auto centre = [&](int k) {
            return s.scene.pageQuad(s.scene.pages().at(k)).boundingRect().center();
        };
        QPointF at;
        if (where == QLatin1String("front"))
            at = centre(2);
        else if (where == QLatin1String("right2"))
            at =
                s.scene.pageQuad(s.scene.pages().at(4)).boundingRect().topRight() + QPointF(-2, 40);
        else
            at = QPointF(320, 295);
        // The floor point near the bottom middle of the viewer hits no page, so pickPage gives −1
        // and the click leaves current at 2.
        QCOMPARE(s.scene.pickPage(at), page);
        s.scene.click(at);
        QCOMPARE(s.scene.current(), page < 0 ? 2 : page);
    }

    // Single-colour covers read back at sample points.
    void painting()
    {
        Scene s;
        // Nothing is selected, so page 0 stays in front.
        s.scene.LoadCovers(names(4));
        s.scene.step(5.0);
        QImage frame(s.scene.viewerSize(), QImage::Format_RGB32);
        {
            QPainter painter(&frame);
            paintCoverFlow(painter, s.scene);
        }
        const QColor front = solid(QStringLiteral("p0")).pixelColor(0, 0);
        const QPointF centre = s.scene.pageQuad(s.scene.pages().at(0)).boundingRect().center();
        QVERIFY(near(frame.pixelColor(centre.toPoint()), front));
        const QPolygonF right = s.scene.pageQuad(s.scene.pages().at(1));
        // The midpoint of the quad's 0–2 diagonal, moved 8 px right, samples inside page 1.
        const QPointF rightPoint = (right.at(0) + right.at(2)) / 2 + QPointF(8, 0);
        QVERIFY(near(frame.pixelColor(rightPoint.toPoint()),
                     solid(QStringLiteral("p1")).pixelColor(0, 0)));
        // The reflection shows through the tinted floor.
        const QRectF reflection = s.scene.pageQuad(s.scene.pages().at(0), true).boundingRect();
        // Sampling 15 px below the top of the mirrored quad's bounds stays inside the reflection.
        const QPointF mirrored(reflection.center().x(), reflection.top() + 15);
        QVERIFY(frame.rect().contains(mirrored.toPoint()));
        const QColor m = frame.pixelColor(mirrored.toPoint());
        // For p0, red (255, 0, 0), the expectation blends 0.6 of (50, 204, 50) with 0.4 of the
        // cover, giving (132, 122, 30).
        const QColor expected(qRound(0.6 * 50 + 0.4 * front.red()),
                              qRound(0.6 * 204 + 0.4 * front.green()),
                              qRound(0.6 * 50 + 0.4 * front.blue()));
        QVERIFY2(near(m, expected),
                 qPrintable(m.name() + QStringLiteral(" vs ") + expected.name()));
        // Black ground above the covers.
        QCOMPARE(frame.pixelColor(5, 5), QColor(Qt::black));
    }
};

QTEST_MAIN(TestCoverFlow)
#include "tst_coverflow.moc"
