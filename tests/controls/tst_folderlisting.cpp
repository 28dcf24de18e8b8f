/*
 * Checks the folder picker's helpers against a small real tree that makeTree builds in a temporary
 * directory. rowsOfAFolder runs listFolder with files on or off, a set of name patterns and a row
 * limit, then compares the row texts and the truncation flag it reports. paths feeds startFolder,
 * typedFolder and enterEntry. Its expectations use "@" for the tree's canonical root, so they hold
 * wherever the temporary directory lies. theRootHasNoWayUp lists the filesystem root to check that
 * no ".." row is offered there.
 */
#include "controls/folderlisting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {
// root/ holds the folders alpha, Music and .hidden and four files.
void makeTree(const QString &root)
{
    QDir dir(root);
    // alpha and Music differ in case to test case-blind sorting, and .hidden is there to be left
    // out of every listing.
    for (const char *folder : {"alpha", "Music", ".hidden"})
        QVERIFY(dir.mkdir(QString::fromLatin1(folder)));
    // Each file is left empty: opening it for writing creates it, and the QFile closes it at the
    // end of the iteration.
    for (const char *file : {"cover.JPG", "notes.txt", "Song.bmp", "pic.jpg"}) {
        QFile f(dir.filePath(QString::fromLatin1(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

// Reduces rows to their texts, so a whole listing, order included, is checked in one comparison.
QStringList texts(const QList<FolderEntry> &rows)
{
    QStringList out;
    for (const FolderEntry &row : rows)
        out << row.text();
    return out;
}
} // namespace

class TestFolderListing : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfAFolder_data()
    {
        QTest::addColumn<bool>("files");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("truncated");
        // Only folder listings start with all four fixed rows. Rows that list files expect just
        // Cancel and "..", so the other two appear only when files are off.
        const QStringList fixed = {"Choose this folder", "Cancel", "..", "New folder..."};
        // alpha comes before Music although 'M' precedes 'a' by character code, so the sort is
        // expected to ignore case.
        QTest::newRow("folders, sorted without case, hidden left out")
            << false << QStringList{} << 2000 << fixed + QStringList{"alpha/", "Music/"} << false;
        // Files follow the folders, sorted together across both patterns and without regard to
        // case (cover, pic, Song); notes.txt matches neither pattern.
        QTest::newRow("pictures of either kind, any case")
            << true << QStringList{"*.bmp", "*.jpg"} << 2000
            << QStringList{"Cancel", "..", "alpha/", "Music/", "cover.JPG", "pic.jpg", "Song.bmp"}
            << false;
        QTest::newRow("no matching file")
            << true << QStringList{"*.wav"} << 2000
            << QStringList{"Cancel", "..", "alpha/", "Music/"} << false;
        // With a limit of 1, only alpha of the two folders is kept, yet all four fixed rows
        // remain, so they do not count towards the limit.
        QTest::newRow("a huge folder is cut, the fixed rows stay")
            << false << QStringList{} << 1 << fixed + QStringList{"alpha/"} << true;
    }
    void rowsOfAFolder()
    {
        QFETCH(bool, files);
        QFETCH(QStringList, patterns);
        QFETCH(int, limit);
        QFETCH(bool, truncated);
        QTemporaryDir root;
        makeTree(root.path());
        // Starting from the opposite of the expected value makes the check fail unless listFolder
        // writes the flag whether or not it cut the list.
        bool cut = !truncated; // the call must say it
        const QList<FolderEntry> rows =
            listFolder(root.path(), FolderListingMode{files, patterns}, limit, &cut);
        QTEST(texts(rows), "rows");
        QCOMPARE(cut, truncated);
    }

    void theRootHasNoWayUp()
    {
        const QStringList rows = texts(listFolder(QStringLiteral("/"), FolderListingMode{}));
        QVERIFY(!rows.contains(QStringLiteral("..")));
        QVERIFY(rows.contains(QStringLiteral("Choose this folder")));
    }

    // Where the picker opens for a stored setting, and where its rows lead.
    void paths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("folder"); // below the tree's root
        QTest::addColumn<QString>("input");  // "@" stands for the tree's root
        QTest::addColumn<QString>("expected");
        QTest::newRow("start: a folder") << "start"
                                         << ""
                                         << "@/alpha"
                                         << "@/alpha";
        QTest::newRow("start: a file opens its folder") << "start"
                                                        << ""
                                                        << "@/pic.jpg"
                                                        << "@";
        QTest::newRow("start: gone, the nearest folder above") << "start"
                                                               << ""
                                                               << "@/alpha/gone/deeper"
                                                               << "@/alpha";
        // x.mp3 does not exist, so once the backslashes are read as separators the start is its
        // nearest existing folder, Music.
        QTest::newRow("start: backslashes") << "start"
                                            << ""
                                            << "@\\Music\\x.mp3"
                                            << "@/Music";
        QTest::newRow("start: another machine's path") << "start"
                                                       << ""
                                                       << "C:\\MP3"
                                                       << "fallback";
        QTest::newRow("start: nothing stored") << "start"
                                               << ""
                                               << ""
                                               << "fallback";
        QTest::newRow("typed: a name") << "typed"
                                       << "alpha"
                                       << "Trips"
                                       << "@/alpha/Trips";
        QTest::newRow("typed: blanks around") << "typed"
                                              << ""
                                              << "  Trips  "
                                              << "@/Trips";
        QTest::newRow("typed: a full path") << "typed"
                                            << "alpha"
                                            << "@/Music/new"
                                            << "@/Music/new";
        // From root/alpha, ../b resolves to root/b; like root/Music/new above, the folder need not
        // exist.
        QTest::newRow("typed: a path that climbs") << "typed"
                                                   << "alpha"
                                                   << "../b"
                                                   << "@/b";
        // An empty result marks refused input: blanks only, ".." alone, a 256-character name and a
        // name holding a NUL.
        QTest::newRow("typed: empty") << "typed"
                                      << ""
                                      << "   "
                                      << "";
        QTest::newRow("typed: dot dot alone") << "typed"
                                              << ""
                                              << ".."
                                              << "";
        QTest::newRow("typed: a name too long") << "typed"
                                                << "" << QString(256, QLatin1Char('n')) << "";
        QTest::newRow("typed: a NUL") << "typed"
                                      << "" << QStringLiteral("a") + QChar(0) << "";
        QTest::newRow("enter: up") << "up"
                                   << "alpha"
                                   << ""
                                   << "@";
        QTest::newRow("enter: a folder") << "folder"
                                         << ""
                                         << "Music"
                                         << "@/Music";
    }
    void paths()
    {
        QFETCH(QString, kind);
        QFETCH(QString, folder);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QTemporaryDir tree;
        makeTree(tree.path());
        // Expectations are built on the canonical root, so a temporary path reached through a
        // symbolic link does not make the strings differ.
        const QString root = QDir(tree.path()).canonicalPath();
        // Only a leading '@' is replaced, so "fallback" and the empty string are compared
        // literally.
        const auto rooted = [&root](QString s) {
            return s.startsWith(QLatin1Char('@')) ? root + s.mid(1) : s;
        };
        const QString at = folder.isEmpty() ? root : root + QLatin1Char('/') + folder;
        QString result;
        if (kind == QLatin1String("start"))
            result = startFolder(rooted(input), QStringLiteral("fallback"));
        else if (kind == QLatin1String("typed"))
            result = typedFolder(at, rooted(input));
        else if (kind == QLatin1String("up"))
            result = enterEntry(at, FolderEntry{FolderEntry::Up, {}});
        else
            result = enterEntry(at, FolderEntry{FolderEntry::Folder, input});
        QCOMPARE(result, rooted(expected));
    }
};

// No GUI is needed: the helpers run under a core application.
QTEST_GUILESS_MAIN(TestFolderListing)
#include "tst_folderlisting.moc"
