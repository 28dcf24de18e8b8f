#include "controls/filelistbox.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/timers.h"
#include "input/dispatcher.h"
#include "media/albumcube.h"
#include "media/audioscreen.h"
#include "media/covers.h"
#include "media/mediamodule.h"
#include "shell/application.h"
#include "shell/navigator.h"
#include "support/testfolder.h"
#include "support/fakeaudioengine.h"
#include "support/fakeplatform.h"
#include "support/slides.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {

void touch(const QString &path, const QByteArray &bytes = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void picture(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "JPG"));
}

// The whole shell with the fake engine and the debugger output kept, on a
// library of three folders: a red cover, a blue one, one of garbage bytes.
struct Shell
{
    QTemporaryDir home;
    QString root;
    FakePlatform fake;
    std::unique_ptr<Application> form;
    AudioScreen *audio = nullptr;
    QStringList debugLines;

    explicit Shell(bool animate)
    {
        seedTestFolder(home.path());
        root = QDir(home.path()).filePath(QStringLiteral("library"));
        for (const char *f : {"Red/a.mp3", "Blue/b.mp3", "Broken/c.mp3"})
            touch(QDir(root).filePath(QString::fromLatin1(f)));
        picture(QDir(root).filePath(QStringLiteral("Red/folder.jpg")), Qt::red);
        picture(QDir(root).filePath(QStringLiteral("Blue/folder.jpg")), Qt::blue);
        touch(QDir(root).filePath(QStringLiteral("Broken/folder.jpg")), "not a picture at all");
        IniFile ini;
        ini.writeString(QStringLiteral("Pathes"), QStringLiteral("MP3"), root);
        ini.save(QDir(home.path()).filePath(QStringLiteral("VelmoA.ini")));
        MediaModule::engineFactory = [](QObject *parent) { return new FakeAudioEngine(parent); };
        form = std::make_unique<Application>(fake.platform(), QStringList{"velmo", "/DEBUG"},
                                             home.path());
        MediaModule::engineFactory = nullptr;
        form->core().debugSink = [this](const QString &l) { debugLines << l; };
        form->FormCreate();
        audio = form->media().audio();
        form->media().settings.cuberotate = animate;
        form->SetScreen(pageOf(ScreenId::Audio_Select));
    }
    TFrameCube *cube() const { return audio->FrameCube; }
    TBMW7erMovePanel *playView() const { return audio->mover(QStringLiteral("MP3_Mover_Play")); }
    NamedTimer *cadencer() const { return form->timers().get(QStringLiteral("MyCadencer")); }
    // Opens the title as the browser does and lets the playing view slide in.
    void play(const char *title)
    {
        const QString path = QDir(root).filePath(QString::fromLatin1(title));
        audio->ChangeMP3Dir(QFileInfo(path).absolutePath());
        audio->MP3Listbox->setItemIndex(
            audio->MP3Listbox->items().indexOf(QFileInfo(path).fileName()));
        audio->Panel35Click();
        form->timers().get(QStringLiteral("SwitchToNowPlayingTimer"))->fire();
        finishSlide(playView());
    }
};

QColor textureColour(const TFrameCube *cube)
{
    const QImage &texture = const_cast<TFrameCube *>(cube)->scene().texture();
    return texture.pixelColor(texture.width() / 2, texture.height() / 2);
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

void sendMouse(QWidget *to, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
               Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, modifiers);
    QApplication::sendEvent(to, &event);
}

} // namespace

class TestAlbumCube : public QObject
{
    Q_OBJECT

private slots:
    // The 100 ms tick turns the box by −0.5° only while the playing view is
    // on screen and a title plays; "Animate..." decides whether it runs.
    void cadencer_data()
    {
        QTest::addColumn<bool>("animate");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("running");
        QTest::addColumn<double>("turn");
        QTest::newRow("playing in view") << true << QString() << true << -0.5;
        QTest::newRow("view off screen") << true << QStringLiteral("slide out") << true << 0.0;
        QTest::newRow("paused") << true << QStringLiteral("pause") << false << 0.0;
        QTest::newRow("resumed") << true << QStringLiteral("pause twice") << true << -0.5;
        QTest::newRow("Animate off") << false << QString() << false << 0.0;
    }
    void cadencer()
    {
        QFETCH(bool, animate);
        QFETCH(QString, then);
        QFETCH(bool, running);
        QFETCH(double, turn);
        Shell s(animate);
        s.play("Red/a.mp3");
        if (then == QLatin1String("slide out")) {
            s.playView()->MoveOut();
            finishSlide(s.playView());
            QVERIFY(s.playView()->x() >= 640);
        } else if (then.startsWith(QLatin1String("pause"))) {
            s.audio->Panel2Click();
            if (then.endsWith(QLatin1String("twice")))
                s.audio->Panel2Click();
        }
        QCOMPARE(s.cadencer()->isActive(), running);
        QCOMPARE(s.cadencer()->interval(), running ? 100 : s.cadencer()->interval());
        const double before = s.cube()->scene().angle();
        s.debugLines.clear();
        // A late tick of a stopped clock changes nothing either.
        if (running || then == QLatin1String("pause"))
            s.cadencer()->fire();
        QCOMPARE(s.cube()->scene().angle() - before, turn);
        if (running)
            QCOMPARE(s.debugLines.filter(QStringLiteral("MyCadencer")),
                     QStringList{QStringLiteral("MyCadencerTimer")});
    }

    // Seeking in the playing view turns the box with it, "Animate..." or not.
    void seekTurns()
    {
        Shell s(false);
        s.play("Red/a.mp3");
        const double before = s.cube()->scene().angle();
        s.form->dispatcher().PressKey(vk::F8);
        QCOMPARE(s.cube()->scene().angle() - before, 4.0);
        s.form->dispatcher().PressKey(vk::F9);
        s.form->dispatcher().PressKey(vk::F9);
        QCOMPARE(s.cube()->scene().angle() - before, -4.0);
        QVERIFY(!s.cadencer()->isActive());
    }

    // Every started title puts its cover on the box; the box holds that one
    // texture only, and a cover that cannot be read keeps the last one.
    void coverOnCube()
    {
        Shell s(false);
        s.play("Red/a.mp3");
        QVERIFY2(near(textureColour(s.cube()), Qt::red),
                 qPrintable(textureColour(s.cube()).name()));
        QImage first = s.cube()->scene().texture();
        QCOMPARE(first.size(), CubeScene::kTexture);
        QVERIFY(!first.isDetached()); // still the box's
        for (int i = 0; i < 5; ++i) {
            s.play("Blue/b.mp3");
            s.play("Red/a.mp3");
        }
        s.play("Blue/b.mp3");
        QVERIFY(near(textureColour(s.cube()), Qt::blue));
        QVERIFY(first.isDetached()); // the box let the first one go
        s.play("Broken/c.mp3");
        QVERIFY(near(textureColour(s.cube()), Qt::blue));
    }

    // The tuner: a click on the picture shows it, "X" hides it, the bars
    // move the camera, "&Reset" puts it back, "Flat" and "Cube" change the
    // box; none of it takes the keyboard from the shell.
    void tuner()
    {
        TFrameCube cube;
        cube.resize(300, 280);
        cube.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cube));
        CubeTuner *tuner = cube.OpenGLTuner;
        QVERIFY(tuner->isHidden());
        QTest::mouseClick(&cube, Qt::LeftButton, {}, QPoint(200, 200));
        QVERIFY(tuner->isVisible());

        tuner->ScrollBar1->setValue(-15);
        tuner->ScrollBar2->setValue(15);
        tuner->ScrollBar3->setValue(0);
        QCOMPARE(cube.scene().camera().x, -15.0);
        QCOMPARE(cube.scene().camera().y, 15.0);
        QCOMPARE(cube.scene().camera().z, 0.0);
        QTest::mouseClick(tuner->Button68, Qt::LeftButton);
        QCOMPARE(tuner->ScrollBar1->value(), 6);
        QCOMPARE(cube.scene().camera().x, 6.0);
        QCOMPARE(cube.scene().camera().y, 2.0);
        QCOMPARE(cube.scene().camera().z, 3.0);

        QCOMPARE(cube.scene().boxWidth(), 2.0);
        QTest::mouseClick(tuner->Button70, Qt::LeftButton);
        QCOMPARE(cube.scene().boxWidth(), CubeScene::kFlatWidth);
        QTest::mouseClick(tuner->Button69, Qt::LeftButton);
        QCOMPARE(cube.scene().boxWidth(), 1.7);

        // After an orbit a click on the tuner shows the camera, rounded.
        cube.scene().orbit(10, 30);
        QTest::mouseClick(tuner, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(tuner->ScrollBar1->value(), int(std::lround(cube.scene().camera().x)));
        QCOMPARE(tuner->ScrollBar2->value(), int(std::lround(cube.scene().camera().y)));
        QCOMPARE(tuner->ScrollBar3->value(), int(std::lround(cube.scene().camera().z)));

        const QWidget *focus = QApplication::focusWidget();
        QVERIFY(!focus || !tuner->isAncestorOf(focus));
        QTest::mouseClick(tuner->Button71, Qt::LeftButton);
        QVERIFY(tuner->isHidden());
    }

    // The bars at the camera's target keep the picture as it was.
    void barsAtTarget()
    {
        TFrameCube cube;
        cube.resize(300, 280);
        QImage red(10, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        cube.scene().setCover(red);
        CubeTuner *tuner = cube.OpenGLTuner;
        tuner->ScrollBar1->setValue(0);
        tuner->ScrollBar2->setValue(0);
        const QImage before = cube.grab().toImage();
        tuner->ScrollBar3->setValue(0);
        QCOMPARE(cube.scene().camera().z, 0.0);
        QCOMPARE(cube.grab().toImage(), before);
    }

    // A drag orbits from its own press: its first move goes nowhere, however
    // far the last drag ended; then the turn follows the mouse in degrees.
    void dragStartsAtPress()
    {
        TFrameCube cube;
        cube.resize(300, 280);
        sendMouse(&cube, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        sendMouse(&cube, QEvent::MouseMove, QPoint(20, 10), Qt::NoButton, Qt::LeftButton);
        sendMouse(&cube, QEvent::MouseButtonRelease, QPoint(20, 10), Qt::LeftButton, Qt::NoButton);
        QVERIFY(cube.OpenGLTuner->isHidden()); // a drag is no click
        const Vec3 before = cube.scene().eye();
        sendMouse(&cube, QEvent::MouseButtonPress, QPoint(250, 200), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(&cube, QEvent::MouseMove, QPoint(250, 200), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(cube.scene().eye().x, before.x);
        QCOMPARE(cube.scene().eye().y, before.y);
        QCOMPARE(cube.scene().eye().z, before.z);
        sendMouse(&cube, QEvent::MouseMove, QPoint(245, 200), Qt::NoButton, Qt::LeftButton);
        const Vec3 after = cube.scene().eye();
        const double turned =
            (std::atan2(after.z, after.x) - std::atan2(before.z, before.x)) * 180.0 / M_PI;
        QVERIFY2(std::abs(std::abs(turned) - 5.0) < 1e-6, qPrintable(QString::number(turned)));
        QVERIFY(std::abs(after.y - before.y) < 1e-9);
        sendMouse(&cube, QEvent::MouseButtonRelease, QPoint(245, 200), Qt::LeftButton,
                  Qt::NoButton);
        // Without a button or a modifier the mouse only passes over.
        sendMouse(&cube, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::NoButton);
        QCOMPARE(cube.scene().eye().x, after.x);
    }
};

QTEST_MAIN(TestAlbumCube)
#include "tst_albumcube.moc"
