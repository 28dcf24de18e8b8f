#include "media/cubescene.h"

#include <QPainter>
#include <QTest>
#include <QVector3D>

#include <cmath>

using namespace velmo;

namespace {

QImage single(const QColor &colour)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage frame(const CubeScene &scene)
{
    QImage image(scene.viewerSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    paintCube(painter, scene);
    return image;
}

} // namespace

class TestCubeScene : public QObject
{
    Q_OBJECT

private slots:
    // The light on a face is the sum of n · l at its centre over the four
    // lights, each with its diffuse strength, at most 1.
    void shading_data()
    {
        QTest::addColumn<int>("face");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("expected");
        // The front face (+z, centre (0, 0.4, 2)) sees only the front light
        // (diffuse 2) at (3, 1.4, 3).
        QTest::newRow("front") << 0 << 0.0 << 2.0 / std::sqrt(11.0);
        // The top (centre (0, 1.6, 1)) sees only the light above at (0, 5, 0).
        QTest::newRow("top") << 4 << 0.0 << 3.4 / std::sqrt(3.4 * 3.4 + 1.0);
        // The right face (+x) faces the front and the right light: saturated.
        QTest::newRow("right, clamped") << 2 << 0.0 << 1.0;
        // The bottom (centre (0, -0.8, 1)) sees only the light behind
        // (diffuse 2) at (-6, -4, -6).
        QTest::newRow("bottom") << 5 << 0.0 << 6.4 / std::sqrt(95.24);
        // A quarter turn takes the left face (−x) round to the front: a turn
        // by a maps (u, 0, 0) to (u cos a, 0, −u sin a).
        QTest::newRow("left, a quarter turn") << 3 << 90.0 << 2.0 / std::sqrt(11.0);
    }
    void shading()
    {
        QFETCH(int, face);
        QFETCH(double, turn);
        QFETCH(double, expected);
        CubeScene scene;
        scene.turn(turn);
        QVERIFY2(std::abs(scene.faceShade(face) - expected) < 1e-9,
                 qPrintable(QString::number(scene.faceShade(face))));
    }

    // Frames with a red cover from wherever the tuner can put the camera:
    // the box shows its cover where its centre lands, over a black ground.
    void frames_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("width");
        QTest::addColumn<QVector3D>("probe"); // a point on or in the box
        const QVector3D centre(0, 0.4f, 1);
        QTest::newRow("start") << 6.0 << 2.0 << 3.0 << 2.0 << centre;
        QTest::newRow("far corner") << 15.0 << 15.0 << 15.0 << 2.0 << centre;
        QTest::newRow("opposite corner, under the mirror")
            << -15.0 << -15.0 << -15.0 << 2.0 << centre;
        QTest::newRow("mixed corner") << 15.0 << -15.0 << -15.0 << 1.7 << centre;
        QTest::newRow("straight above") << 0.0 << 15.0 << 0.0 << 2.0 << centre;
        QTest::newRow("straight below") << 0.0 << -15.0 << 0.0 << 2.0 << centre;
        QTest::newRow("flat panel edge on") << 15.0 << 0.0 << 1.0 << 0.05 << centre;
        // Beside the narrowed box: its side reaches behind the camera; the
        // middle of the picture looks at that side.
        QTest::newRow("near plane cuts a face")
            << 1.0 << 0.0 << 1.0 << 1.7 << QVector3D(0.85f, 0, 0.85f);
    }
    void frames()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(double, width);
        QFETCH(QVector3D, probe);
        CubeScene scene;
        scene.setCover(single(Qt::red));
        scene.setBoxWidth(width);
        scene.setCamera({x, y, z});
        const QImage image = frame(scene);
        QPointF centre;
        QVERIFY(scene.project({probe.x(), probe.y(), probe.z()}, &centre));
        const QColor at = image.pixelColor(centre.toPoint());
        QVERIFY2(at.red() > 25 && at.red() > 2 * at.green() && at.red() > 2 * at.blue(),
                 qPrintable(at.name()));
        for (const bool mirrored : {false, true}) {
            for (const CubeScene::Face &face : scene.visibleFaces(mirrored)) {
                for (const QPointF &p : face.screen)
                    QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
            }
        }
        // Seen from afar, a corner of the picture stays ground (the mirror
        // is black too).
        if (std::hypot(x, y, z) > 5) {
            const QColor corner = image.pixelColor(0, 0);
            QVERIFY2(corner.red() < 40 && corner.green() < 40, qPrintable(corner.name()));
        }
    }

    // A camera on its target keeps the last view; orbiting there is a no-op.
    void cameraOnTarget()
    {
        CubeScene scene;
        scene.setCover(single(Qt::blue));
        scene.setCamera({4, 3, -2});
        const QImage before = frame(scene);
        scene.setCamera({0, 0, 0});
        scene.orbit(30, 40);
        QCOMPARE(scene.camera().x, 0.0);
        QCOMPARE(frame(scene), before);
    }

    // The pitch stops short of the up axis, whichever way and however far.
    void orbitPitchStops_data()
    {
        QTest::addColumn<double>("pitch");
        QTest::newRow("up") << 400.0;
        QTest::newRow("down") << -400.0;
    }
    void orbitPitchStops()
    {
        QFETCH(double, pitch);
        CubeScene scene;
        scene.orbit(pitch, 10);
        const Vec3 eye = scene.eye();
        const double r = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        QVERIFY(std::abs(r - std::sqrt(49.0)) < 1e-9);
        QVERIFY(std::abs(std::asin(eye.y / r) * 180.0 / M_PI) <= 89.0 + 1e-9);
        QVERIFY(std::abs(eye.x * eye.x + eye.z * eye.z) > 0.0);
    }

    // A picture that could not be read keeps the cover.
    void nullPictureKeepsCover()
    {
        CubeScene scene;
        QVERIFY(scene.setCover(single(Qt::green)));
        QVERIFY(!scene.setCover(QImage()));
        QCOMPARE(scene.texture().size(), CubeScene::kTexture);
        QCOMPARE(scene.texture().pixelColor(150, 150), QColor(Qt::green));
    }
};

QTEST_GUILESS_MAIN(TestCubeScene)
#include "tst_cubescene.moc"
