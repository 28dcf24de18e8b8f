/*
 * Tests TBMW7erSuperPanel, which steps through a zero layer and numbered item layers, and the
 * CrossFader it owns, which blends one layer's picture into the next. Fixture layer k is a solid
 * picture with red k × 30, so layerOf can tell from any picture which layer it shows. Each step
 * changes the panel's layer index and hands the fader a source and a target. The tests tick the
 * fader themselves to count frames and to see how quick bursts of steps join one fade. The last
 * tests check painting against a reference, InitLayers' zero layer, and LoadLayers, which finds
 * files whatever their case and keeps all layers or none.
 */
#include "controls/crossfader.h"
#include "controls/superpanel.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velmo::TBMW7erSuperPanel;

namespace {

QImage solid(const QColor &c, QSize size = QSize(8, 8))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Layer k of the fixtures has red k * 30, so a picture tells its layer.
QColor layerColour(int layer)
{
    return QColor(layer * 30, 0, 0);
}

int layerOf(const QImage &picture)
{
    // Reverses layerColour: red 150 gives 150 / 30 = 5, and 7 × 30 = 210 keeps every layer within
    // a byte. A null picture gives -1.
    return picture.isNull() ? -1 : qRed(picture.pixel(0, 0)) / 30;
}

void fillLayers(TBMW7erSuperPanel &panel)
{
    panel.setZeroLayer(solid(layerColour(0)));
    for (int layer = 1; layer <= 7; ++layer)
        panel.setItemLayer(layer, solid(layerColour(layer)));
    panel.setLayerCount(7);
}

// Writes the layer files of a menu into skin/<folder>, with the given case.
void writeLayers(const QString &skin, const QString &folder,
                 const std::array<const char *, 8> &files, bool upperCaseNames)
{
    QDir(skin).mkpath(folder);
    for (size_t i = 0; i < files.size(); ++i) {
        QString name = QLatin1String(files[i]);
        // toUpper also changes the extension, so names end in .BMP.
        if (upperCaseNames)
            name = name.toUpper();
        // File i gets layer i's colour, so the first file of each table is the zero layer.
        QVERIFY(solid(layerColour(int(i)))
                    .save(skin + QLatin1Char('/') + folder + QLatin1Char('/') + name, "BMP"));
    }
}

} // namespace

class TestSuperPanel : public QObject
{
    Q_OBJECT

private slots:
    void layerIndexBounds_data();
    void layerIndexBounds();
    void fadesGoBetweenTheRightLayers();
    void fadeTakesTwentyFrames();
    void stepsBeforeTheFirstFrameJoinTheFade_data();
    void stepsBeforeTheFirstFrameJoinTheFade();
    void paintedFrameIsTheBlendOverGrey_data();
    void paintedFrameIsTheBlendOverGrey();
    void initLayersLoadsZeroLayerFromProgramFolder();
    void loadLayersFindsFilesWhateverTheirCase();
    void loadLayersIsAllOrNothing();
};

void TestSuperPanel::layerIndexBounds_data()
{
    QTest::addColumn<QString>("moves"); // n = NextLayer, p = PreviousLayer
    QTest::addColumn<int>("index");
    // The index starts at 0, the zero layer. Steps go up to 7 and stop there, and stepping back
    // stops at 1, so the zero layer is never returned to.
    QTest::newRow("first next shows item 1") << "n" << 1;
    QTest::newRow("previous at start") << "p" << 0;
    QTest::newRow("previous at index 1") << "np" << 1;
    QTest::newRow("up to last") << "nnnnnnn" << 7;
    QTest::newRow("next beyond last") << "nnnnnnnnn" << 7;
    QTest::newRow("down and up") << "nnnpp" << 1;
    QTest::newRow("back from last") << "nnnnnnnnnp" << 6;
}

void TestSuperPanel::layerIndexBounds()
{
    QFETCH(QString, moves);
    QFETCH(int, index);
    TBMW7erSuperPanel panel;
    QTemporaryDir empty;
    // The empty folder has no layer_zero.bmp. InitLayers still creates the fader, and fillLayers
    // supplies the pictures.
    panel.InitLayers(empty.path());
    fillLayers(panel);
    for (QChar m : moves)
        m == QLatin1Char('n') ? panel.NextLayer() : panel.PreviousLayer();
    QCOMPARE(panel.layerIndex(), index);
}

void TestSuperPanel::fadesGoBetweenTheRightLayers()
{
    TBMW7erSuperPanel panel;
    QTemporaryDir empty;
    panel.InitLayers(empty.path());
    fillLayers(panel);
    velmo::CrossFader *fader = panel.fader();
    QVERIFY(fader);

    // Steps at the pace of a hand: each fade has shown a frame before the next.
    panel.NextLayer();
    QCOMPARE(layerOf(fader->source()), 0);
    QCOMPARE(layerOf(fader->target()), 1);
    fader->tick();
    panel.NextLayer();
    QCOMPARE(layerOf(fader->source()), 1);
    QCOMPARE(layerOf(fader->target()), 2);
    fader->tick();
    panel.PreviousLayer();
    QCOMPARE(layerOf(fader->source()), 2);
    QCOMPARE(layerOf(fader->target()), 1);

    // At an edge nothing starts: the fader keeps its last fade.
    panel.PreviousLayer();
    QCOMPARE(layerOf(fader->target()), 1);
    // Six quick steps from 1 end in one fade whose target is 7.
    for (int i = 0; i < 6; ++i)
        panel.NextLayer();
    QCOMPARE(layerOf(fader->target()), 7);
    while (fader->isFading())
        fader->tick();
    // Stepping past the last layer starts nothing, and the finished fade keeps showing layer 7.
    panel.NextLayer();
    QVERIFY(!fader->isFading());
    QCOMPARE(layerOf(fader->currentPicture()), 7);
}

void TestSuperPanel::fadeTakesTwentyFrames()
{
    TBMW7erSuperPanel panel;
    QTemporaryDir empty;
    panel.InitLayers(empty.path());
    panel.setZeroLayer(solid(QColor(0, 0, 0)));
    panel.setItemLayer(1, solid(QColor(200, 100, 0)));
    panel.setLayerCount(7);
    velmo::CrossFader *fader = panel.fader();
    QCOMPARE(fader->frameCount(), 20);
    QCOMPARE(fader->updateInterval(), 15);
    QSignalSpy finished(fader, &velmo::CrossFader::fadeFinished);

    panel.NextLayer();
    QVERIFY(fader->isFading());
    // Frame 0 shows the source unchanged.
    QCOMPARE(QColor(fader->currentPicture().pixel(0, 0)), QColor(0, 0, 0));
    for (int i = 0; i < 10; ++i)
        fader->tick();
    const QColor half = fader->currentPicture().pixel(0, 0);
    // After 10 of 20 frames each channel is halfway: 200 to about 100 and 100 to about 50, within
    // 2 for rounding.
    QVERIFY(qAbs(half.red() - 100) <= 2);
    QVERIFY(qAbs(half.green() - 50) <= 2);
    for (int i = 0; i < 9; ++i)
        fader->tick();
    QVERIFY(fader->isFading());
    QCOMPARE(finished.count(), 0);
    // The twentieth tick ends the fade, raises fadeFinished once and shows the target exactly;
    // later ticks raise nothing.
    fader->tick();
    QVERIFY(!fader->isFading());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(QColor(fader->currentPicture().pixel(0, 0)), QColor(200, 100, 0));
    fader->tick();
    QCOMPARE(finished.count(), 1);

    // With the real timer the fade also ends on its own.
    fader->setUpdateInterval(12);
    // Only item layer 1 has a picture here, yet the step to 2 still runs to its end and signals.
    panel.NextLayer();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 2);
}

void TestSuperPanel::stepsBeforeTheFirstFrameJoinTheFade_data()
{
    // n = NextLayer, p = PreviousLayer, t = one frame of the fade.
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::newRow("one step") << "n" << 0 << 1;
    // After a frame has been shown, the next step starts a new fade from the old target, 1.
    QTest::newRow("a frame between steps restarts from the last target") << "ntn" << 1 << 2;
    // Steps before the first frame keep the source, 0, and move only the target, here to 3.
    QTest::newRow("a burst goes on from where it began") << "nnn" << 0 << 3;
    // After one frame, the four quick steps that follow share a fade from 1 whose target goes 2,
    // 1, 2, 1, ending equal to its source.
    QTest::newRow("back and forth in a burst") << "ntnpnp" << 1 << 1;
    // Three frames into the fade to 1, the next step starts a fade from 1, whose target goes 2, 3,
    // 4 and back to 3.
    QTest::newRow("a burst after a frame") << "ntttnnnp" << 1 << 3;
    // Twenty frames end the first fade, so the last step fades from 1 to 2.
    QTest::newRow("a step after the fade ended")
        << "n" + QString(20, QLatin1Char('t')) + "n" << 1 << 2;
}

void TestSuperPanel::stepsBeforeTheFirstFrameJoinTheFade()
{
    QFETCH(QString, moves);
    QFETCH(int, source);
    QFETCH(int, target);
    TBMW7erSuperPanel panel;
    QTemporaryDir empty;
    panel.InitLayers(empty.path());
    fillLayers(panel);
    velmo::CrossFader *fader = panel.fader();
    for (QChar m : moves) {
        if (m == QLatin1Char('n'))
            panel.NextLayer();
        else if (m == QLatin1Char('p'))
            panel.PreviousLayer();
        else
            fader->tick();
    }
    // Every sequence ends with a step, so a fade is running and has not shown a frame yet.
    QVERIFY(fader->isFading());
    QCOMPARE(fader->frame(), 0);
    QCOMPARE(layerOf(fader->source()), source);
    QCOMPARE(layerOf(fader->target()), target);
    // The picture follows the layer index whatever the steps were.
    QCOMPARE(layerOf(fader->target()), panel.layerIndex());
    while (fader->isFading())
        fader->tick();
    QCOMPARE(layerOf(fader->currentPicture()), panel.layerIndex());
}

void TestSuperPanel::paintedFrameIsTheBlendOverGrey_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("alpha");
    // Frames 0, 1, 7, 19 and 20 cover the start, the first frame, the middle, the last frame
    // before the end and the finished fade.
    for (int frames : {0, 1, 7, 19, 20}) {
        QTest::addRow("opaque pictures, frame %d", frames) << frames << false;
        QTest::addRow("see-through pictures, frame %d", frames) << frames << true;
    }
}

void TestSuperPanel::paintedFrameIsTheBlendOverGrey()
{
    QFETCH(int, frames);
    QFETCH(bool, alpha);
    // Different sizes, so the grey ground shows beside the smaller picture.
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QImage from(QSize(30, 50), format);
    // The see-through colours check that the fader blends their alpha over the grey, as QPainter
    // does for the reference, rather than painting them as they are.
    from.fill(alpha ? QColor(200, 40, 10, 120) : QColor(200, 40, 10));
    QImage to(QSize(50, 30), format);
    to.fill(alpha ? QColor(10, 90, 240, 200) : QColor(10, 90, 240));

    velmo::CrossFader fader;
    fader.resize(60, 60);
    fader.fade(from, to);
    for (int i = 0; i < frames; ++i)
        fader.tick();

    QImage expected(fader.size(), QImage::Format_RGB32);
    expected.fill(Qt::gray);
    QPainter painter(&expected);
    painter.drawImage(0, 0, fader.currentPicture());
    painter.end();
    // The fader's own painting is converted to RGB32 so its pixels compare with the reference
    // drawn over grey; a difference of one per channel is allowed for rounding.
    const QImage painted = fader.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(painted.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = painted.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            const int off = qMax(qAbs(qRed(a) - qRed(b)),
                                 qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
            if (off > 1)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
}

void TestSuperPanel::initLayersLoadsZeroLayerFromProgramFolder()
{
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("Skin/MenueItems"));
    QVERIFY(solid(Qt::green, QSize(160, 411))
                .save(program.path() + QStringLiteral("/Skin/MenueItems/layer_zero.bmp"), "BMP"));
    TBMW7erSuperPanel panel;
    QVERIFY(panel.InitLayers(program.path()));
    // The panel takes the size of layer_zero.bmp from Skin/MenueItems under the given folder,
    // while the frame panel and the fader are 700 × 700 at the origin.
    QCOMPARE(panel.size(), QSize(160, 411));
    QVERIFY(panel.framePanel());
    QCOMPARE(panel.framePanel()->geometry(), QRect(0, 0, 700, 700));
    QCOMPARE(panel.fader()->geometry(), QRect(0, 0, 700, 700));

    // Calling it again creates no second fader.
    QVERIFY(panel.InitLayers(program.path()));
    QCOMPARE(panel.findChildren<velmo::CrossFader *>().size(), 1);

    TBMW7erSuperPanel missing;
    QTemporaryDir empty;
    // Without the file, InitLayers fails but still creates the fader.
    QVERIFY(!missing.InitLayers(empty.path()));
    QVERIFY(missing.fader());
}

void TestSuperPanel::loadLayersFindsFilesWhateverTheirCase()
{
    QTemporaryDir skin;
    writeLayers(skin.path(), QStringLiteral("menueitems"), velmo::kMediaMenuLayerFiles, true);
    TBMW7erSuperPanel panel;
    panel.InitLayers(skin.path());
    QStringList loaded;
    // The folder is menueitems and the files are upper case, yet all eight load, and loaded
    // reports the table's lower-case names.
    QVERIFY(panel.LoadLayers(skin.path(), velmo::kMediaMenuLayerFiles, &loaded));
    QCOMPARE(loaded.size(), 8);
    QCOMPARE(loaded.first(), QStringLiteral("layer_zero.bmp"));
    QCOMPARE(loaded.last(), QStringLiteral("layer_weather.bmp"));
    QCOMPARE(panel.layerCount(), 7);
    QCOMPARE(layerOf(panel.zeroLayer()), 0);
    QCOMPARE(layerOf(panel.itemLayer(5)), 5);
    QVERIFY(panel.itemLayer(8).isNull());
}

void TestSuperPanel::loadLayersIsAllOrNothing()
{
    QTemporaryDir skin;
    writeLayers(skin.path(), QStringLiteral("MenueItems"), velmo::kMainMenuLayerFiles, false);
    QVERIFY(QFile::remove(skin.path() + QStringLiteral("/MenueItems/layer_exit.bmp")));
    TBMW7erSuperPanel panel;
    panel.InitLayers(skin.path());
    QStringList loaded;
    // With layer_exit.bmp gone, nothing is kept: no names are reported, the layer count is 0 and
    // there is no zero layer.
    QVERIFY(!panel.LoadLayers(skin.path(), velmo::kMainMenuLayerFiles, &loaded));
    QVERIFY(loaded.isEmpty());
    QCOMPARE(panel.layerCount(), 0);
    QVERIFY(panel.zeroLayer().isNull());
    // Without layers the panel still steps safely.
    panel.NextLayer();
    panel.NextLayer();
    panel.PreviousLayer();
    // Two steps up and one back, with no layers loaded, leave the index at 1.
    QCOMPARE(panel.layerIndex(), 1);
}

QTEST_MAIN(TestSuperPanel)
#include "tst_superpanel.moc"
