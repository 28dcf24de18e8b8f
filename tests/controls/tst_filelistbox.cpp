/*
 * Tests the folder reading behind TBMW7erListbox and the control itself. init() gives each test a
 * fresh temporary music library. readDirectory lists that library through the patterns
 * maskPatterns builds from a mask, and normaliseFolder turns typed paths into clean absolute
 * folders. The control tests drive SetMask and SetDirectory and watch OnChange and logLine through
 * signal spies. They then check loading of the row pictures from a skin folder, and how rows,
 * frame and text are drawn, by sampling single pixels of a rendered image.
 */
#include "controls/directoryreader.h"
#include "controls/filelistbox.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using velmo::DirectoryEntry;
using velmo::TBMW7erListbox;

namespace {

// The "*." pattern is what lets folders into a listing. The other patterns match files by
// extension in any letter case, as SONG.MP3 and tune.Wma show.
const QString kAudioMask = QStringLiteral("*.;*.mp3;*.wma;*.ogg");

void touch(const QString &path)
{
    QFile f(path);
    // Opening for writing creates the empty file; the listing tests only need its name and kind.
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// A folder of the kinds a music library holds, and a few it should not show.
void makeLibrary(const QString &root)
{
    QDir dir(root);
    // The folder names cover mixed case, a dot inside a name, a leading dot and a space.
    for (const char *folder : {"Zeta", "alpha", "Best.Of", ".hidden", "Vol. 2"})
        QVERIFY(dir.mkdir(QString::fromUtf8(folder)));
    for (const char *file :
         {"[Live] Song.mp3", "SONG.MP3", "beta.ogg", ".secret.mp3", "notes.txt", "tune.Wma"})
        touch(root + QLatin1Char('/') + QString::fromUtf8(file));
    // A FIFO named like music must not be offered: opening it would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/x.mp3")).constData(), 0600), 0);
}

QStringList names(const QList<DirectoryEntry> &entries)
{
    // Folders get a trailing / so the expected lists can tell them from files.
    QStringList out;
    for (const DirectoryEntry &e : entries)
        out << e.name + (e.folder ? QStringLiteral("/") : QString());
    return out;
}

} // namespace

class TestFileListbox : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        // Each test gets a new folder; the old one is removed when the pointer is reset, so no
        // test sees another's changes.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        makeLibrary(m_dir->path());
    }

    void listing_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("expected");
        // The order is ".", "..", then folders, then files. Each group is sorted without regard to
        // case, so .hidden and .secret.mp3 lead their groups. Hidden entries are kept, while
        // notes.txt and the FIFO x.mp3 are left out.
        QTest::newRow("audio mask")
            << kAudioMask
            << QStringList{"./",       "../",     ".hidden/",    "alpha/",          "Best.Of/",
                           "Vol. 2/",  "Zeta/",   ".secret.mp3", "[Live] Song.mp3", "beta.ogg",
                           "SONG.MP3", "tune.Wma"};
        // Without "*." no folder is listed, not even "." and "..".
        QTest::newRow("files only") << QStringLiteral("*.ogg") << QStringList{"beta.ogg"};
        // No match still gives a valid, empty listing rather than a failure.
        QTest::newRow("nothing matches") << QStringLiteral("*.flac") << QStringList{};
    }

    void listing()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, expected);
        const auto listing = velmo::readDirectory(m_dir->path(), velmo::maskPatterns(mask));
        QVERIFY(listing);
        QCOMPARE(names(listing->entries), expected);
        // The listing also reports the folder it read, in cleaned form.
        QCOMPARE(listing->folder, QDir::cleanPath(m_dir->path()));
    }

    void rootHasNoDotEntries()
    {
        // At the file system root there is no parent: "." does not lead the rows and ".." does not
        // appear.
        const auto listing =
            velmo::readDirectory(QStringLiteral("/"), velmo::maskPatterns(kAudioMask));
        QVERIFY(listing);
        QCOMPARE(listing->folder, QStringLiteral("/"));
        QVERIFY(!listing->entries.isEmpty());
        QVERIFY(listing->entries.first().name != QLatin1String("."));
        QVERIFY(!names(listing->entries).contains(QStringLiteral("../")));
    }

    void normalisedFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        // Trailing separators, "." and ".." are resolved, and ".." never climbs above /. A
        // relative path is joined to base first, so "share" under "/usr" gives "/usr/share".
        QTest::newRow("trailing separator") << "/usr/share/"
                                            << ""
                                            << "/usr/share";
        QTest::newRow("root") << "/"
                              << ""
                              << "/";
        QTest::newRow("up") << "/usr/share/.."
                            << ""
                            << "/usr";
        QTest::newRow("up from first level") << "/usr/.."
                                             << ""
                                             << "/";
        QTest::newRow("dot") << "/usr/./share/."
                             << ""
                             << "/usr/share";
        QTest::newRow("relative") << "share"
                                  << "/usr"
                                  << "/usr/share";
    }

    void normalisedFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(velmo::normaliseFolder(path, base), expected);
    }

    // Directory, rows, row 0 and OnChange through the control's calls.
    void folderChanges()
    {
        const QString root = QDir::cleanPath(m_dir->path());
        TBMW7erListbox list;
        QSignalSpy changes(&list, &TBMW7erListbox::OnChange);
        QSignalSpy log(&list, &TBMW7erListbox::logLine);
        // SetMask emits OnChange even before any folder has been set.
        list.SetMask(kAudioMask);
        QCOMPARE(changes.count(), 1);
        // The trailing / is dropped from the stored Directory. Reading selects row 0, emits
        // OnChange and gives the same 12 rows as the audio-mask listing.
        QVERIFY(list.SetDirectory(root + QStringLiteral("/")));
        QCOMPARE(list.Directory(), root);
        QCOMPARE(list.count(), 12);
        QCOMPARE(list.itemIndex(), 0);
        QCOMPARE(changes.count(), 2);

        // The same text again: no reading, but row 0.
        list.setItemIndex(5);
        // root and root + "/" count as the same folder, so nothing is read and no OnChange is
        // emitted.
        QVERIFY(list.SetDirectory(root));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(list.itemIndex(), 0);

        // The mask always re-reads, even unchanged.
        list.SetMask(kAudioMask);
        QCOMPARE(changes.count(), 3);

        // Entries keep their kind: the bracketed file stays a file.
        const int live = list.items().indexOf(QStringLiteral("[Live] Song.mp3"));
        QVERIFY(live > 0);
        // ItemIsFolder follows the kind recorded when the folder was read, and ItemPath joins the
        // folder and the row's name with /.
        QVERIFY(!list.ItemIsFolder(live));
        QVERIFY(TBMW7erListbox::IsFile(list.ItemPath(live)));
        QCOMPARE(list.ItemPath(live), root + QStringLiteral("/[Live] Song.mp3"));
        list.setItemIndex(0);
        // Row 0 is ".", and its path names a directory.
        QCOMPARE(list.SelectedItem(), QStringLiteral("."));
        QVERIFY(TBMW7erListbox::IsDirectory(list.SelectedPath()));

        // Into a dotted folder and back up through "..".
        const int best = list.items().indexOf(QStringLiteral("Best.Of"));
        QVERIFY(list.ItemIsFolder(best));
        QVERIFY(list.SetDirectory(list.ItemPath(best)));
        QCOMPARE(list.Directory(), root + QStringLiteral("/Best.Of"));
        // An otherwise empty folder still lists "." and "..". The path of row 1 leads back up and
        // is normalised to root.
        QCOMPARE(list.items(), QStringList({".", ".."}));
        QVERIFY(list.SetDirectory(list.ItemPath(1)));
        QCOMPARE(list.Directory(), root);

        // An empty Directory re-reads the folder shown.
        const int before = changes.count();
        QVERIFY(list.SetDirectory(QString()));
        QCOMPARE(list.Directory(), root);
        QCOMPARE(changes.count(), before + 1);
        // No step here fails, so nothing is logged.
        QVERIFY(log.isEmpty());
    }

    void unreadableFolderKeepsTheOldOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "gone";
        QTest::newRow("a file") << "beta.ogg";
        // A missing name, a plain file and a FIFO must all fail to open as folders.
        QTest::newRow("a fifo") << "x.mp3";
    }

    void unreadableFolderKeepsTheOldOne()
    {
        QFETCH(QString, name);
        const QString root = QDir::cleanPath(m_dir->path());
        TBMW7erListbox list;
        list.SetMask(kAudioMask);
        QVERIFY(list.SetDirectory(root));
        const QStringList rows = list.items();
        QSignalSpy changes(&list, &TBMW7erListbox::OnChange);
        QSignalSpy log(&list, &TBMW7erListbox::logLine);
        // A failed SetDirectory returns false and keeps the folder, rows and row paths. It emits
        // no OnChange and logs one line naming the path that failed.
        QVERIFY(!list.SetDirectory(root + QLatin1Char('/') + name));
        QCOMPARE(list.Directory(), root);
        QCOMPARE(list.items(), rows);
        // Row 2 is .hidden in the audio-mask order, after "." and "..".
        QCOMPARE(list.ItemPath(2), root + QStringLiteral("/.hidden"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.at(0).at(0).toString(),
                 QStringLiteral("Cannot open folder ") + root + QLatin1Char('/') + name);
    }

    void emptyListSelectsNothing()
    {
        TBMW7erListbox list;
        // Without "*." there are no "." and ".." rows, so the empty result gives zero rows and
        // both selection queries return empty strings.
        list.SetMask(QStringLiteral("*.flac"));
        QVERIFY(list.SetDirectory(m_dir->path()));
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.SelectedItem(), QString());
        QCOMPARE(list.SelectedPath(), QString());
    }

    void missingSkinPicturesAreReported()
    {
        QTemporaryDir skin;
        TBMW7erListbox list;
        list.setSkinPath(skin.path() + QLatin1Char('/'));
        // LoadSkin needs both Listitems/rss_normal.bmp and rss_selected.bmp under the skin path.
        // It fails with neither and with only the normal one, and succeeds once both exist. The
        // message puts the skin path straight before Listitems, so that path carries its own
        // trailing /.
        QVERIFY(!list.LoadSkin());
        QCOMPARE(
            TBMW7erListbox::missingSkinMessage(QStringLiteral("/s/")),
            QStringLiteral(
                "/s/Listitems/rss_normal.bmp or rss_selected.bmp not found - shutting down..."));
        QVERIFY(QDir(skin.path()).mkdir(QStringLiteral("Listitems")));
        QImage picture(20, 55, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(skin.path() + QStringLiteral("/Listitems/rss_normal.bmp")));
        QVERIFY(!list.LoadSkin());
        QVERIFY(picture.save(skin.path() + QStringLiteral("/Listitems/rss_selected.bmp")));
        QVERIFY(list.LoadSkin());
    }

    // One painted row probed by pixel: red key, frame bars, text columns.
    void paintedRows()
    {
        const QColor highlight(0, 0, 200);
        const QColor frame(250, 200, 40);
        TBMW7erListbox list;
        // Rows here are 55 pixels high, so row 1 spans y 55 to 110 in a widget 480 wide.
        list.applyRowGeometry();
        list.resize(480, 165);
        list.setHighlightColor(highlight);
        list.setFrameColor(frame);
        list.setFontColor(Qt::white);
        // Normal picture: pure red for x < 20, green up to 60; the selected
        // one grey up to 60.
        QImage normal(60, 55, QImage::Format_RGB32);
        normal.fill(Qt::green);
        for (int y = 0; y < 55; ++y)
            for (int x = 0; x < 20; ++x)
                normal.setPixel(x, y, qRgb(255, 0, 0));
        QImage selected(60, 55, QImage::Format_RGB32);
        selected.fill(Qt::gray);
        list.setRowPictures(normal, selected);
        list.SetMask(kAudioMask);
        QVERIFY(list.SetDirectory(m_dir->path()));
        // Row 1 is selected, so row 0 shows the normal picture and row 1 the selected one.
        list.setItemIndex(1);

        QImage shot(list.size(), QImage::Format_RGB32);
        shot.fill(Qt::black);
        list.render(&shot);
        const QColor bg = TBMW7erListbox::defaultColor();
        // Row 0, unselected: the red key shows the list colour, no frame.
        QCOMPARE(shot.pixelColor(5, 20), bg);
        QCOMPARE(shot.pixelColor(40, 20), QColor(Qt::green));
        // Past the picture an unselected row keeps the list colour, and at x 104 it has no frame.
        QCOMPARE(shot.pixelColor(300, 2), bg);
        QCOMPARE(shot.pixelColor(104, 30), bg);
        // Row 1, selected (top 55): selected picture, the four bars.
        QCOMPARE(shot.pixelColor(5, 75), QColor(Qt::gray));
        QCOMPARE(shot.pixelColor(70, 75), highlight);
        // With row top T = 55, bottom B = 110 and right edge R = 480, the bars land at T + 5 = 60,
        // B - 6 = 104 and R - 4 = 476. The highlight fills the rest of the row around them.
        QCOMPARE(shot.pixelColor(99, 57), highlight);  // left of the frame
        QCOMPARE(shot.pixelColor(100, 57), frame);     // top bar from Boxoffset
        QCOMPARE(shot.pixelColor(300, 60), frame);     // top bar, T + 5
        QCOMPARE(shot.pixelColor(300, 61), highlight); // below it
        QCOMPARE(shot.pixelColor(102, 80), frame);     // left bar, 3 wide
        QCOMPARE(shot.pixelColor(103, 80), highlight);
        QCOMPARE(shot.pixelColor(300, 104), frame); // bottom bar, B - 6
        QCOMPARE(shot.pixelColor(300, 103), highlight);
        QCOMPARE(shot.pixelColor(476, 80), frame); // right bar, R - 4
        QCOMPARE(shot.pixelColor(475, 80), highlight);

        // The name starts at +110, the folder line at +130, +34.
        const auto hasText = [&](int x0, int x1, int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (shot.pixelColor(x, y) == QColor(Qt::white))
                        return true;
            return false;
        };
        // The probe windows bracket the two lines of row 0. There is no white between the
        // picture's end and x 110, the name lies inside 110 to 140, and the second line's area
        // stays empty until 130.
        QVERIFY(!hasText(60, 110, 0, 55));
        QVERIFY(hasText(110, 140, 4, 34));
        QVERIFY(!hasText(110, 130, 36, 55)); // the folder line starts further right
        QVERIFY(hasText(130, 200, 34, 55));
    }
};

QTEST_MAIN(TestFileListbox)
#include "tst_filelistbox.moc"
