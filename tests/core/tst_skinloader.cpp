/*
 * Tests the skin loader against a private copy of the bundled skin in a temporary folder, so files
 * can be deleted or overwritten freely. Before each case, init empties SkinPictureCache and copies
 * the skin again, so no case sees an earlier case's decodes or broken files. The cases check that
 * a complete skin loads with no messages, that one file becomes one shared QImage across elements
 * and controls, and that missing or undecodable files give the same messages whether or not they
 * were cached. They also check that loadSkinPicture notices files changed on disk.
 */
#include "controls/minmaximage.h"
#include "controls/skinpanel.h"
#include "controls/superpanel.h"
#include "core/skinloader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {

// A copy of the bundled skin the test may break.
bool copySkin(const QString &to)
{
    // The bundled skin folder comes from a build-time macro. Each file's relative path keeps its
    // subfolder under the target, so the target must end in a slash, as m_skin does.
    const QString from = QStringLiteral(VELMO_DEFAULT_DATA_DIR "/skin");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    bool any = false;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            return false;
        any = true;
    }
    // Returns false if nothing was copied, so a missing bundled skin fails init instead of every
    // later case.
    return any;
}

bool writePicture(const QString &path, QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path, "BMP");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Returns true only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TestSkinLoader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_skin;

    QString notFound(const QString &file, const QString &suffix = {}) const
    {
        // Builds the expected loader message: skin path, file and fixed text, then the optional
        // suffix appended with no separator added.
        return m_skin + file + QStringLiteral(" not found, shutting down...") + suffix;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_skin = m_home.path() + QStringLiteral("/skin/");
    }

    // Every case starts from the whole skin, none of it decoded yet.
    void init()
    {
        SkinPictureCache::clear();
        QDir(m_skin).removeRecursively();
        QVERIFY(copySkin(m_skin));
    }

    void completeSkinLoadsWithoutMessages()
    {
        const SkinImages skin = loadSkin(m_skin);
        QVERIFY2(skin.messages.isEmpty(), qPrintable(skin.messages.join('\n')));
        for (const QString &element :
             {QStringLiteral("circle"), QStringLiteral("EZTexturePanel37"),
              QStringLiteral("BMW7erSuperPanel2/7"), QStringLiteral("MinMaxUltraImage1/6"),
              QStringLiteral("MinMaxFunctions1"), QStringLiteral("Image5")})
            QVERIFY2(!skin.get(element).isNull(), qPrintable(element));
    }

    // Each file is decoded once: the elements that show the same file hold
    // the same picture, the menus' controls loading it later included.
    void oneFileOnePicture()
    {
        const SkinImages skin = loadSkin(m_skin);
        // Two QImage objects share a cacheKey only when they share the same data, so equal keys
        // prove the file was decoded once.
        const qint64 strip = skin.get(QStringLiteral("EZTexturePanel37")).cacheKey();
        for (const char *element : {"EZTexturePanel21", "EZTexturePanel7", "EZTexturePanel15"})
            QCOMPARE(skin.get(QLatin1String(element)).cacheKey(), strip);
        // A different file must give a different key, which shows the equal keys above mean
        // something.
        QVERIFY(skin.get(QStringLiteral("EZTexturePanel10")).cacheKey() != strip);
        const QImage anibutton = skin.get(QStringLiteral("MinMaxExtraImage1"));
        for (const QString &wheel : singlePictureWheels())
            QCOMPARE(skin.get(wheel).cacheKey(), anibutton.cacheKey());

        // A wheel loading its own pictures gets the loader's.
        TMinMaxSingleImage wheel;
        QVERIFY(wheel.LoadButtonPictures(m_skin));
        TBMW7erSuperPanel layers;
        // Layers loaded through the control after loadSkin reuse the cached decode, so layer 1 has
        // the key of the loader's matching element.
        QVERIFY(layers.LoadLayers(m_skin, kMainMenuLayerFiles));
        QCOMPARE(layers.itemLayer(1).cacheKey(),
                 skin.get(QStringLiteral("BMW7erSuperPanel1/1")).cacheKey());
    }

    // The same messages in the same order, whether or not the files were
    // decoded before they went missing or broke.
    void brokenFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("garbage");
        QTest::addColumn<QStringList>("messages");

        // Each case is added twice, once with its files deleted and once with their contents
        // replaced by bytes that are no picture, and both variants expect the same messages.
        const auto rows = [this](const char *tag, const QStringList &files,
                                 const QStringList &messages) {
            QTest::addRow("%s removed", tag) << files << false << messages;
            QTest::addRow("%s undecodable", tag) << files << true << messages;
        };
        rows("icon and late block", {"Icons/speedshield.bmp", "Layers/osd_dir.bmp"},
             {notFound("Icons/speedshield.bmp"), notFound("Layers/osd_dir.bmp")});
        // The file sits under SideItems, yet the expected message spells the folder Sideitems.
        rows("side item through a folder of another case", {"SideItems/layer_next_video.bmp"},
             {notFound("Sideitems/layer_next_video.bmp")});
        // One file shared by many elements gives one message per element: the first carries the
        // suffix " Code = 01", and the rest have only the bare code appended.
        QStringList strips{notFound("Layers/layer_work_small.bmp", " Code = 01")};
        for (const char *code :
             {"1", "2", "3", "4", "5", "7", "8", "9", "10", "11", "12", "13", "14", "16"})
            strips << notFound("Layers/layer_work_small.bmp", QLatin1String(code));
        rows("file of many elements", {"Layers/layer_work_small.bmp"}, strips);
        // A missing menu layer gives a single message naming the folder, not one message per file.
        rows("menu layer", {QStringLiteral("MenueItems/") + kMediaMenuLayerFiles[5]},
             {QStringLiteral("One or more skin bitmaps not found in the SKIN\\MenueItems\\ "
                             "directory, shutting down...")});
        // Broken wheel pictures give one summary message, then one anibutton message for each
        // single-picture wheel.
        QStringList wheels{m_skin + QStringLiteral("Buttons/...  one or more buttons missing "
                                                   "(MinMaxUltraImage), shutting down...")};
        for (int i = 0; i < singlePictureWheels().size(); ++i)
            wheels << notFound("Buttons/anibutton.bmp");
        rows("wheel pictures",
             {QStringLiteral("Buttons/") + kMediaMenuWheelPictures[2], "Buttons/anibutton.bmp"},
             wheels);
    }

    void brokenFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, garbage);
        QFETCH(QStringList, messages);
        // The first load fills the cache, so the second load runs over cached decodes of files
        // that are now broken. Clearing the cache must then give the same messages from fresh
        // decodes.
        QVERIFY(loadSkin(m_skin).messages.isEmpty()); // every picture decoded once
        for (const QString &file : files) {
            const QString path = m_skin + file;
            QVERIFY2(garbage ? writeBytes(path, "not a picture") : QFile::remove(path),
                     qPrintable(path));
        }
        QCOMPARE(loadSkin(m_skin).messages, messages);
        SkinPictureCache::clear();
        QCOMPARE(loadSkin(m_skin).messages, messages);
    }

    // A picture changed on disk is shown as it is now.
    void changedFileDecodedAgain()
    {
        const QString path = m_skin + QStringLiteral("Icons/circle.gif");
        const QImage first = loadSkinPicture(path);
        QVERIFY(!first.isNull());
        // An unchanged file comes back from the cache with the same key.
        QCOMPARE(loadSkinPicture(path).cacheKey(), first.cacheKey());
        // Another spelling of the same file is the same file.
        QCOMPARE(loadSkinPicture(m_skin + QStringLiteral("Icons/../Icons/circle.gif")).cacheKey(),
                 first.cacheKey());

        const QString layer = m_skin + QStringLiteral("Layers/osd_dir.bmp");
        const QImage before = loadSkinPicture(layer);
        // After the file is rewritten as a red picture 3 × 1 pixels larger, the next load must
        // return the new picture, not the cached one.
        QVERIFY(writePicture(layer, before.size() + QSize(3, 1), Qt::red));
        const QImage after = loadSkinPicture(layer);
        QCOMPARE(after.size(), before.size() + QSize(3, 1));
        QCOMPARE(after.pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(before.size() != after.size()); // the old picture stays as it was

        QVERIFY(QFile::remove(layer));
        // A removed file, an empty path and a folder each give a null image.
        QVERIFY(loadSkinPicture(layer).isNull());
        QVERIFY(loadSkinPicture(QString()).isNull());
        QVERIFY(loadSkinPicture(m_skin).isNull()); // a folder
    }
};

QTEST_MAIN(TestSkinLoader)
#include "tst_skinloader.moc"
