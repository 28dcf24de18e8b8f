#include "controls/crossfader.h"
#include "controls/superpanel.h"

#include <QDir>
#include <QImage>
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
        if (upperCaseNames)
            name = name.toUpper();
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
    void initLayersLoadsZeroLayerFromProgramFolder();
    void loadLayersFindsFilesWhateverTheirCase();
    void loadLayersIsAllOrNothing();
};

void TestSuperPanel::layerIndexBounds_data()
{
    QTest::addColumn<QString>("moves"); // n = NextLayer, p = PreviousLayer
    QTest::addColumn<int>("index");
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

    panel.NextLayer();
    QCOMPARE(layerOf(fader->source()), 0);
    QCOMPARE(layerOf(fader->target()), 1);
    panel.NextLayer();
    QCOMPARE(layerOf(fader->source()), 1);
    QCOMPARE(layerOf(fader->target()), 2);
    panel.PreviousLayer();
    QCOMPARE(layerOf(fader->source()), 2);
    QCOMPARE(layerOf(fader->target()), 1);

    // At an edge nothing starts: the fader keeps its last fade.
    panel.PreviousLayer();
    QCOMPARE(layerOf(fader->target()), 1);
    for (int i = 0; i < 6; ++i)
        panel.NextLayer();
    QCOMPARE(layerOf(fader->target()), 7);
    while (fader->isFading())
        fader->tick();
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
    QCOMPARE(QColor(fader->currentPicture().pixel(0, 0)), QColor(0, 0, 0));
    for (int i = 0; i < 10; ++i)
        fader->tick();
    const QColor half = fader->currentPicture().pixel(0, 0);
    QVERIFY(qAbs(half.red() - 100) <= 2);
    QVERIFY(qAbs(half.green() - 50) <= 2);
    for (int i = 0; i < 9; ++i)
        fader->tick();
    QVERIFY(fader->isFading());
    QCOMPARE(finished.count(), 0);
    fader->tick();
    QVERIFY(!fader->isFading());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(QColor(fader->currentPicture().pixel(0, 0)), QColor(200, 100, 0));
    fader->tick();
    QCOMPARE(finished.count(), 1);

    // With the real timer the fade also ends on its own.
    fader->setUpdateInterval(12);
    panel.NextLayer();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 2);
}

void TestSuperPanel::initLayersLoadsZeroLayerFromProgramFolder()
{
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("Skin/MenueItems"));
    QVERIFY(solid(Qt::green, QSize(160, 411))
                .save(program.path() + QStringLiteral("/Skin/MenueItems/layer_zero.bmp"), "BMP"));
    TBMW7erSuperPanel panel;
    QVERIFY(panel.InitLayers(program.path()));
    QCOMPARE(panel.size(), QSize(160, 411));
    QVERIFY(panel.framePanel());
    QCOMPARE(panel.framePanel()->geometry(), QRect(0, 0, 700, 700));
    QCOMPARE(panel.fader()->geometry(), QRect(0, 0, 700, 700));

    // Calling it again creates no second fader.
    QVERIFY(panel.InitLayers(program.path()));
    QCOMPARE(panel.findChildren<velmo::CrossFader *>().size(), 1);

    TBMW7erSuperPanel missing;
    QTemporaryDir empty;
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
    QVERIFY(!panel.LoadLayers(skin.path(), velmo::kMainMenuLayerFiles, &loaded));
    QVERIFY(loaded.isEmpty());
    QCOMPARE(panel.layerCount(), 0);
    QVERIFY(panel.zeroLayer().isNull());
    // Without layers the panel still steps safely.
    panel.NextLayer();
    panel.NextLayer();
    panel.PreviousLayer();
    QCOMPARE(panel.layerIndex(), 1);
}

QTEST_MAIN(TestSuperPanel)
#include "tst_superpanel.moc"
