/*
 * Tests the WheelAnimation machine, which shrinks a menu wheel while it is pressed and grows it
 * back on release. It then tests the wheel widgets built on it, their button pictures, the table
 * of menu wheels and the round panel's highlight. Machine tests call tick() themselves and read
 * each Tick's geometry, buttonBack and stopTimer, so tick counts are exact. Widget tests step
 * animationTick() or let a real timer run, and watch OnButtonBack with QSignalSpy. Button picture
 * fixtures carry their index in the blue channel, which pictureNumber reads back.
 */
#include "controls/minmaximage.h"
#include "controls/roundbutton.h"
#include "controls/wheelanimation.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velmo::MinMaxWheel;
using velmo::WheelAnimation;

namespace {

// Ticks until the machine asks to stop; returns the ticks taken and how
// often the back event came.
struct Run
{
    int ticks = 0;
    int backs = 0;
    QRect geometry;
};

Run runUntilStop(WheelAnimation &wheel)
{
    Run run;
    // Capped at 50 ticks, so a machine that never asks to stop ends the loop and fails the counts
    // instead of hanging the test. The tick that asks to stop is counted too.
    for (int i = 0; i < 50; ++i) {
        const WheelAnimation::Tick t = wheel.tick();
        ++run.ticks;
        run.geometry = t.geometry;
        run.backs += t.buttonBack ? 1 : 0;
        if (t.stopTimer)
            break;
    }
    return run;
}

QImage solid(const QColor &c)
{
    QImage image(10, 20, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Picture i of a menu set has blue 20 * (i + 1).
void writeButtons(const QString &skin, const std::array<const char *, 7> &files)
{
    QDir(skin).mkpath(QStringLiteral("buttons"));
    for (size_t i = 0; i < files.size(); ++i)
        QVERIFY(solid(QColor(0, 0, 20 * int(i + 1)))
                    .save(skin + QStringLiteral("/buttons/") + QLatin1String(files[i]), "BMP"));
}

int pictureNumber(const QImage &picture)
{
    // Reverses writeButtons: blue 80 gives 80 / 20 - 1 = 3, and a null picture gives -1.
    return picture.isNull() ? -1 : qBlue(picture.pixel(0, 0)) / 20 - 1;
}

} // namespace

class TestMinMaxImage : public QObject
{
    Q_OBJECT

private slots:
    void quickPressAndRelease_data();
    void quickPressAndRelease();
    void pressShrinksAboutTheCentre();
    void heldWheelRaisesNothing();
    void releaseOfHeldWheelTakesFiveTicks();
    void secondPressIgnored();
    void releaseWithoutPressDoesNothing();
    void badScalerRefused();
    void widgetFollowsTheMachine();
    void widgetWithRealTimer();
    void ellipticClip();
    void imageIndex();
    void missingPictures();
    void table();
    void roundPanelHighlight();
};

void TestMinMaxImage::quickPressAndRelease_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<double>("scaler");
    // Rows cover both scalers the menus use and a rectangle with odd width and height; each must
    // end exactly at its starting rectangle.
    QTest::newRow("main menu") << QRect(159, 198, 78, 159) << 0.972;
    QTest::newRow("media menu") << QRect(159, 198, 78, 159) << 0.975;
    QTest::newRow("feature screen") << QRect(3, 211, 67, 118) << 0.972;
    QTest::newRow("odd sizes") << QRect(10, 10, 99, 77) << 0.9;
}

void TestMinMaxImage::quickPressAndRelease()
{
    QFETCH(QRect, geometry);
    QFETCH(double, scaler);
    WheelAnimation wheel(scaler);
    QVERIFY(wheel.press(geometry));
    wheel.tick();
    wheel.tick();
    // Let go within two ticks: the release waits for the press to finish.
    QVERIFY(!wheel.release());
    // The early release is refused but remembered, and it is acted on once the press has finished.
    QVERIFY(wheel.releaseRequested());
    const Run run = runUntilStop(wheel);
    // 3 more shrink ticks, the hold tick that also grows, 3 grow ticks, the event.
    QCOMPARE(run.ticks, 8);
    QCOMPARE(run.backs, 1);
    QCOMPARE(run.geometry, geometry);
    QVERIFY(!wheel.busy());
    QCOMPARE(runUntilStop(wheel).backs, 0);
}

void TestMinMaxImage::pressShrinksAboutTheCentre()
{
    WheelAnimation wheel(0.972);
    const QRect start(159, 198, 78, 159);
    QVERIFY(wheel.press(start));
    // The widths match rounding the previous width times 0.972 at each tick: 78 × 0.972 = 75.8
    // gives 76, then 73.9 gives 74, 71.9 gives 72, 70.0 gives 70 and 68.0 gives 68.
    const QList<int> widths{76, 74, 72, 70, 68};
    for (int w : widths) {
        const QRect g = wheel.tick().geometry;
        QCOMPARE(g.width(), w);
        // The left edge moves right by half the lost width, rounded: at width 68 it is 159 + 5 =
        // 164.
        QCOMPARE(g.left(), 159 + int(std::lround((78 - w) / 2.0)));
    }
    const QRect held = wheel.geometry();
    // Heights 155, 151, 147, 143, 139; the place moves by half the loss.
    QCOMPARE(held.size(), QSize(68, 139));
    // The top likewise: 198 + (159 - 139) / 2 = 208.
    QCOMPARE(held.topLeft(), QPoint(164, 208));
}

void TestMinMaxImage::heldWheelRaisesNothing()
{
    WheelAnimation wheel;
    QVERIFY(wheel.press(QRect(3, 211, 67, 118)));
    const Run run = runUntilStop(wheel);
    // Five shrink ticks, then a sixth that reaches the held size and asks the timer to stop. There
    // is no back event, since only a release raises one.
    QCOMPARE(run.ticks, 6);
    QCOMPARE(run.backs, 0);
    QVERIFY(wheel.held());
    QVERIFY(!wheel.pressing());
    QVERIFY(run.geometry.width() < 67);
    // Nothing happens however long it stays held.
    QCOMPARE(runUntilStop(wheel).backs, 0);
    QVERIFY(run.geometry.width() < 67);
}

void TestMinMaxImage::releaseOfHeldWheelTakesFiveTicks()
{
    WheelAnimation wheel;
    const QRect start(3, 211, 67, 118);
    wheel.press(start);
    runUntilStop(wheel);
    // Releasing a held wheel starts the growth at once and returns true, unlike the early release
    // in quickPressAndRelease.
    QVERIFY(wheel.release());
    QVERIFY(wheel.releasing());
    QVERIFY(!wheel.release()); // a second release while releasing
    const Run run = runUntilStop(wheel);
    QCOMPARE(run.ticks, 5);
    QCOMPARE(run.backs, 1);
    QCOMPARE(run.geometry, start);
}

void TestMinMaxImage::secondPressIgnored()
{
    WheelAnimation wheel;
    const QRect start(3, 211, 67, 118);
    QVERIFY(wheel.press(start));
    wheel.tick();
    // A press while shrinking is refused and does not restart the animation: the frame is still 1.
    QVERIFY(!wheel.press(wheel.geometry()));
    QCOMPARE(wheel.frame(), 1);
    runUntilStop(wheel);
    QVERIFY(!wheel.press(wheel.geometry())); // held
    wheel.release();
    for (int i = 0; i < 4; ++i)
        wheel.tick();
    // Restored, with the event still to come on the next tick: a press now
    // must neither swallow that event nor take the size again.
    QCOMPARE(wheel.geometry(), start);
    QVERIFY(!wheel.press(start));
    const Run run = runUntilStop(wheel);
    QCOMPARE(run.backs, 1);
    // Only after the run that delivers the event is the machine idle and a press accepted again.
    QVERIFY(wheel.press(start)); // idle again
}

void TestMinMaxImage::releaseWithoutPressDoesNothing()
{
    WheelAnimation wheel;
    QVERIFY(!wheel.release());
    QVERIFY(!wheel.releaseRequested());
    QVERIFY(!wheel.busy());
}

void TestMinMaxImage::badScalerRefused()
{
    WheelAnimation wheel(0.972);
    // Zero, a negative value and NaN are all refused, and the scaler keeps its earlier value.
    QVERIFY(!wheel.setScaler(0.0));
    QVERIFY(!wheel.setScaler(-1.0));
    QVERIFY(!wheel.setScaler(std::numeric_limits<double>::quiet_NaN()));
    QCOMPARE(wheel.scaler(), 0.972);
}

void TestMinMaxImage::widgetFollowsTheMachine()
{
    velmo::TMinMaxSingleImage wheel;
    wheel.setGeometry(3, 211, 67, 118);
    QSignalSpy back(&wheel, &MinMaxWheel::OnButtonBack);
    wheel.Press();
    QVERIFY(wheel.isAnimating());
    // The widget follows the machine's counts: five ticks still animate, and the sixth reaches the
    // held state.
    for (int i = 0; i < 5; ++i)
        wheel.animationTick();
    QVERIFY(wheel.width() < 67);
    wheel.animationTick();
    QVERIFY(!wheel.isAnimating()); // held
    wheel.Press();
    QVERIFY(!wheel.isAnimating());
    wheel.Release();
    // Ticks until the animation ends, with a bound of ten so a widget that never stops fails the
    // counts.
    for (int i = 0; i < 10 && wheel.isAnimating(); ++i)
        wheel.animationTick();
    QCOMPARE(back.count(), 1);
    // The signal carries the wheel itself as its one argument.
    QCOMPARE(back.first().first().value<MinMaxWheel *>(), &wheel);
    QCOMPARE(wheel.geometry(), QRect(3, 211, 67, 118));
    wheel.animationTick();
    QCOMPARE(back.count(), 1);
}

void TestMinMaxImage::widgetWithRealTimer()
{
    velmo::TMinMaxImage wheel;
    wheel.setGeometry(159, 198, 78, 159);
    wheel.setScaler(0.972);
    QSignalSpy back(&wheel, &MinMaxWheel::OnButtonBack);
    // Press and release at once. The early release waits for the press, and the real timer has up
    // to five seconds to finish both.
    wheel.Press();
    wheel.Release();
    QVERIFY(back.wait(5000));
    QCOMPARE(back.count(), 1);
    QCOMPARE(wheel.geometry(), QRect(159, 198, 78, 159));
    QVERIFY(!wheel.isAnimating());
}

void TestMinMaxImage::ellipticClip()
{
    velmo::TMinMaxSingleImage wheel;
    wheel.resize(60, 100);
    wheel.show(); // a hidden widget gets its resize event only when shown
    // The mask is an ellipse: the centre of the 60 × 100 widget lies inside it, while points near
    // the top-left and bottom-right corners lie outside.
    QVERIFY(wheel.mask().contains(QPoint(30, 50)));
    QVERIFY(!wheel.mask().contains(QPoint(1, 1)));
    QVERIFY(!wheel.mask().contains(QPoint(58, 98)));
    // The clip follows the size during the press animation.
    wheel.Press();
    for (int i = 0; i < 5; ++i)
        wheel.animationTick();
    // After five shrink ticks, the mask's bounding rectangle matches the smaller widget.
    QCOMPARE(wheel.mask().boundingRect(), QRect(QPoint(0, 0), wheel.size()));
}

void TestMinMaxImage::imageIndex()
{
    QTemporaryDir skin;
    writeButtons(skin.path(), velmo::kMainMenuWheelPictures);
    velmo::TMinMaxImage wheel;
    QSignalSpy shown(&wheel, &MinMaxWheel::shownPictureChanged);
    QVERIFY(wheel.LoadButtonPictures(skin.path()));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(pictureNumber(wheel.shownPicture()), 0);
    QCOMPARE(wheel.ImageIndex(), 0);

    wheel.setImageIndex(3);
    QCOMPARE(shown.count(), 2);
    QCOMPARE(pictureNumber(wheel.shownPicture()), 3);
    wheel.setImageIndex(3);
    QCOMPARE(shown.count(), 2);

    // With seven pictures, 7 lies past the end. The index is stored, but the shown picture and the
    // signal count stay as they were, and -1 is treated the same way.
    wheel.setImageIndex(7);
    QCOMPARE(wheel.ImageIndex(), 7);
    QCOMPARE(shown.count(), 2);
    QCOMPARE(pictureNumber(wheel.shownPicture()), 3);
    wheel.setImageIndex(-1);
    QCOMPARE(pictureNumber(wheel.shownPicture()), 3);
    wheel.setImageIndex(6);
    QCOMPARE(pictureNumber(wheel.shownPicture()), 6);
    wheel.setImageIndex(0);
    QCOMPARE(pictureNumber(wheel.shownPicture()), 0);
}

void TestMinMaxImage::missingPictures()
{
    QTemporaryDir skin;
    writeButtons(skin.path(), velmo::kMainMenuWheelPictures);
    QVERIFY(QFile::remove(skin.path() + QStringLiteral("/buttons/anibutton_poi.bmp")));
    velmo::TMinMaxImage main;
    QVERIFY(!main.LoadButtonPictures(skin.path()));
    QVERIFY(main.failureMessage().startsWith(skin.path() + QStringLiteral("/buttons/")));
    QVERIFY(main.failureMessage().endsWith(
        QStringLiteral("...  one or more buttons missing (MiMaxImage), shutting down...")));
    // The remaining pictures are still loaded, so picture 0 shows.
    QCOMPARE(pictureNumber(main.shownPicture()), 0);
    main.setImageIndex(1); // the missing one: shows nothing, does not crash
    QVERIFY(main.shownPicture().isNull());

    // The media wheel also refuses this skin, naming its own class in the message.
    velmo::TMinMaxUltraImage media;
    QVERIFY(!media.LoadButtonPictures(skin.path()));
    QVERIFY(media.failureMessage().endsWith(
        QStringLiteral("...  one or more buttons missing (MinMaxUltraImage), shutting down...")));

    velmo::TMinMaxSingleImage single;
    // The single-image wheel looks for anibutton.bmp, which writeButtons did not write here.
    QVERIFY(!single.LoadButtonPictures(skin.path()));
    QVERIFY(single.failureMessage().endsWith(
        QStringLiteral("/anibutton.bmp not found, shutting down...")));
    // The file is written as AniButton.bmp, yet loading is expected to find it, so the lookup must
    // not depend on the name's case. Success also clears the failure message.
    QVERIFY(solid(Qt::blue).save(skin.path() + QStringLiteral("/buttons/AniButton.bmp"), "BMP"));
    QVERIFY(single.LoadButtonPictures(skin.path()));
    QVERIFY(single.failureMessage().isEmpty());
    QVERIFY(!single.shownPicture().isNull());
}

void TestMinMaxImage::table()
{
    QCOMPARE(velmo::kMenuWheels.size(), size_t(18));
    QSet<QString> names;
    QWidget parent;
    for (const auto &setup : velmo::kMenuWheels) {
        names.insert(QLatin1String(setup.name));
        // Each wheel is created as a child of parent, then named, placed and given the scaler from
        // its table entry.
        MinMaxWheel *wheel = velmo::createMenuWheel(setup, &parent);
        QCOMPARE(wheel->objectName(), QLatin1String(setup.name));
        QCOMPARE(wheel->geometry(), QRect(setup.left, setup.top, setup.width, setup.height));
        QCOMPARE(wheel->Scaler(), setup.scaler);
    }
    QCOMPARE(names.size(), 18);
    QVERIFY(qobject_cast<velmo::TMinMaxUltraImage *>(
        parent.findChild<MinMaxWheel *>(QStringLiteral("MinMaxUltraImage1"))));
    QVERIFY(qobject_cast<velmo::TMinMaxImage *>(
        parent.findChild<MinMaxWheel *>(QStringLiteral("MinMaxImage1"))));
    QVERIFY(qobject_cast<velmo::TMinMaxSingleImage *>(
        parent.findChild<MinMaxWheel *>(QStringLiteral("MinMaxFunctions1"))));
    QCOMPARE(velmo::findMenuWheelSetup(QStringLiteral("MinMaxUltraImage1"))->scaler, 0.975);
    QVERIFY(!velmo::findMenuWheelSetup(QStringLiteral("MinMaxNothing")));
}

void TestMinMaxImage::roundPanelHighlight()
{
    QTemporaryDir icons;
    QImage circle(40, 40, QImage::Format_ARGB32);
    circle.fill(Qt::transparent);
    // A solid yellow block covers x 25 to 35 and y 15 to 25 of an otherwise transparent picture.
    for (int y = 15; y < 26; ++y)
        for (int x = 25; x < 36; ++x)
            circle.setPixel(x, y, qRgba(255, 255, 0, 255));
    const QString path = icons.path() + QStringLiteral("/circle.png");
    QVERIFY(circle.save(path, "PNG"));

    velmo::TBMWRoundpanel letter;
    QCOMPARE(letter.size(), QSize(100, 50));
    letter.setCaption(QStringLiteral("A"));
    QVERIFY(letter.setHighlightImagePath(path));
    QCOMPARE(letter.HighlightImagePath(), path);
    QVERIFY(!letter.highlightImage().isNull());
    letter.setHighlighted(true);
    QImage shot(letter.size(), QImage::Format_ARGB32);
    shot.fill(Qt::black);
    letter.render(&shot);
    // (30, 20) lies inside the yellow block, so with the highlight on, that pixel is painted
    // yellow over the black ground.
    QCOMPARE(QColor(shot.pixel(30, 20)), QColor(255, 255, 0));
    letter.setHighlighted(false);
    shot.fill(Qt::black);
    letter.render(&shot);
    QVERIFY(QColor(shot.pixel(30, 20)) != QColor(255, 255, 0));

    // A missing file is refused, and the highlight picture loaded before is cleared.
    QVERIFY(!letter.setHighlightImagePath(icons.path() + QStringLiteral("/missing.gif")));
    QVERIFY(letter.highlightImage().isNull());
}

QTEST_MAIN(TestMinMaxImage)
#include "tst_minmaximage.moc"
