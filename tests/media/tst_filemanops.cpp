/*
 * Exercises runFileTool without the GUI: each data row names a tool (Copy, Mkdir, Ren or Del), an
 * original path, a target, the playing title and the expected message, and the test builds a fresh
 * temporary tree with a library, a folder outside it and two symbolic links leading out. Paths in
 * rows use "%R" for the library root and are expanded just before the FileToolRequest is filled. A
 * result must count as done exactly when its message does not start with "Not done", and after
 * each refusal a snapshot of the whole temporary tree, outside folder included, must equal the one
 * taken before. Rows then name paths that must exist or be gone afterwards.
 */
#include "media/filemanops.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    // Parents are created first so fixtures can name nested paths; a failing QVERIFY returns from
    // this helper only.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every entry under `dir` with its kind and bytes: what a refusal must
// leave exactly as it was.
QStringList snapshot(const QString &dir)
{
    // One line per entry: its path relative to dir, " -> link" for a symbolic link, " = <bytes>"
    // for a readable file, and a folder as its bare path. Hidden and system entries are included.
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString line = QDir(dir).relativeFilePath(info.filePath());
        // Checked before isFile, which follows links, so a link is recorded as a link and not with
        // its target's bytes.
        if (info.isSymLink())
            line += QStringLiteral(" -> link");
        else if (info.isFile()) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly))
                line += QStringLiteral(" = ") + QString::fromUtf8(f.readAll());
        }
        out << line;
    }
    // Sorted so two snapshots compare equal whatever order the iterator visited entries in.
    out.sort();
    return out;
}

} // namespace

class TestFileManOps : public QObject
{
    Q_OBJECT

private slots:
    // Fixture: <tmp>/outside/secret.mp3 and the library <tmp>/lib with
    //   a.mp3, Album/ t.mp3, Full/ x.mp3, Empty/, out -> ../outside,
    //   secretlink.mp3 -> ../outside/secret.mp3
    // "%R" stands for the library root in paths and messages.
    void tools_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("mustExist");
        QTest::addColumn<QString>("mustBeGone");
        // The tool is stored in the data table as an int and turned back into FileTool in tools().
        const int copy = int(FileTool::Copy), mkdir = int(FileTool::Mkdir),
                  del = int(FileTool::Del), ren = int(FileTool::Ren);
        // An empty column means nothing playing for "playing" and no check for mustExist or
        // mustBeGone.
        QTest::newRow("copy") << copy << "%R/a.mp3"
                              << "%R/Album/b.mp3"
                              << ""
                              << "Copied to %R/Album/b.mp3"
                              << "%R/Album/b.mp3"
                              << "";
        QTest::newRow("copy onto an existing") << copy << "%R/a.mp3"
                                               << "%R/Album/t.mp3"
                                               << ""
                                               << "Not done - target exists"
                                               << ""
                                               << "";
        QTest::newRow("copy a folder") << copy << "%R/Album"
                                       << "%R/Album2"
                                       << ""
                                       << "Not done - not a file"
                                       << ""
                                       << "";
        QTest::newRow("copy a missing one") << copy << "%R/none.mp3"
                                            << "%R/b.mp3"
                                            << ""
                                            << "Not done - not found"
                                            << ""
                                            << "";
        // The target string starts with the root, but its ".." parts climb above it, so it is
        // refused.
        QTest::newRow("copy out by ..") << copy << "%R/a.mp3"
                                        << "%R/Album/../../stolen.mp3"
                                        << ""
                                        << "Not done - outside the music folder"
                                        << ""
                                        << "";
        // out is a link to the outside folder, so this target lies outside once the link is
        // followed.
        QTest::newRow("copy out through a link") << copy << "%R/a.mp3"
                                                 << "%R/out/stolen.mp3"
                                                 << ""
                                                 << "Not done - outside the music folder"
                                                 << ""
                                                 << "";
        // The source is a link whose target lies outside, so even reading from it is refused.
        QTest::newRow("copy from a link out") << copy << "%R/secretlink.mp3"
                                              << "%R/b.mp3"
                                              << ""
                                              << "Not done - outside the music folder"
                                              << ""
                                              << "";
        // A target without a folder does not lie under the root and is refused.
        QTest::newRow("relative target") << copy << "%R/a.mp3"
                                         << "b.mp3"
                                         << ""
                                         << "Not done - outside the music folder"
                                         << ""
                                         << "";
        QTest::newRow("mkdir") << mkdir << ""
                               << "%R/Album/New"
                               << ""
                               << "Folder made: %R/Album/New"
                               << "%R/Album/New"
                               << "";
        // Mkdir makes only the last level; a missing parent gives "not found".
        QTest::newRow("mkdir without parent") << mkdir << ""
                                              << "%R/No/New"
                                              << ""
                                              << "Not done - not found"
                                              << ""
                                              << "";
        QTest::newRow("mkdir existing") << mkdir << ""
                                        << "%R/Album"
                                        << ""
                                        << "Not done - target exists"
                                        << ""
                                        << "";
        // "%R/Album/.." names the root itself, which is refused.
        QTest::newRow("mkdir the root") << mkdir << ""
                                        << "%R/Album/.."
                                        << ""
                                        << "Not done - outside the music folder"
                                        << ""
                                        << "";
        QTest::newRow("rename a file") << ren << "%R/a.mp3"
                                       << "%R/Album/z.mp3"
                                       << ""
                                       << "Renamed to %R/Album/z.mp3"
                                       << "%R/Album/z.mp3"
                                       << "%R/a.mp3";
        // The folder moves with its contents, as the x.mp3 check under the new name shows.
        QTest::newRow("rename a folder") << ren << "%R/Full"
                                         << "%R/Album/Full2"
                                         << ""
                                         << "Renamed to %R/Album/Full2"
                                         << "%R/Album/Full2/x.mp3"
                                         << "%R/Full";
        QTest::newRow("rename the playing title") << ren << "%R/Album/t.mp3"
                                                  << "%R/t2.mp3"
                                                  << "%R/Album/t.mp3"
                                                  << "Not done - title is playing"
                                                  << ""
                                                  << "";
        // A folder holding the playing title is refused like the title itself.
        QTest::newRow("rename the playing folder") << ren << "%R/Album"
                                                   << "%R/Album3"
                                                   << "%R/Album/t.mp3"
                                                   << "Not done - title is playing"
                                                   << ""
                                                   << "";
        QTest::newRow("rename the root") << ren << "%R"
                                         << "%R/x"
                                         << ""
                                         << "Not done - outside the music folder"
                                         << ""
                                         << "";
        // The "." and ".." rows name Album and the root, and both are refused.
        QTest::newRow("rename the dot row") << ren << "%R/Album/."
                                            << "%R/x"
                                            << ""
                                            << "Not done - outside the music folder"
                                            << ""
                                            << "";
        QTest::newRow("rename the dotdot row") << ren << "%R/Album/.."
                                               << "%R/x"
                                               << ""
                                               << "Not done - outside the music folder"
                                               << ""
                                               << "";
        QTest::newRow("delete a file") << del << "%R/a.mp3"
                                       << ""
                                       << ""
                                       << "Deleted: %R/a.mp3"
                                       << ""
                                       << "%R/a.mp3";
        QTest::newRow("delete an empty folder") << del << "%R/Empty"
                                                << ""
                                                << ""
                                                << "Deleted: %R/Empty"
                                                << ""
                                                << "%R/Empty";
        // Only an empty folder can be deleted.
        QTest::newRow("delete a full folder") << del << "%R/Full"
                                              << ""
                                              << ""
                                              << "Not done - folder not empty"
                                              << ""
                                              << "";
        QTest::newRow("delete the playing title") << del << "%R/a.mp3"
                                                  << ""
                                                  << "%R/a.mp3"
                                                  << "Not done - title is playing"
                                                  << ""
                                                  << "";
        // The path goes through the out link, so the file it reaches lies outside.
        QTest::newRow("delete through a link out") << del << "%R/out/secret.mp3"
                                                   << ""
                                                   << ""
                                                   << "Not done - outside the music folder"
                                                   << ""
                                                   << "";
    }
    void tools()
    {
        QFETCH(int, tool);
        // A fresh tree for each row, so one row's changes never reach the next.
        QTemporaryDir tmp;
        const QString root = tmp.filePath(QStringLiteral("lib"));
        write(tmp.filePath(QStringLiteral("outside/secret.mp3")), "secret");
        write(root + QStringLiteral("/a.mp3"), "a");
        write(root + QStringLiteral("/Album/t.mp3"), "t");
        write(root + QStringLiteral("/Full/x.mp3"), "x");
        QDir().mkpath(root + QStringLiteral("/Empty"));
        // The links are relative to where they sit, so out resolves to <tmp>/outside and
        // secretlink.mp3 to the secret file there.
        QVERIFY(QFile::link(QStringLiteral("../outside"), root + QStringLiteral("/out")));
        QVERIFY(QFile::link(QStringLiteral("../outside/secret.mp3"),
                            root + QStringLiteral("/secretlink.mp3")));
        // Replaces every "%R" by the root; an empty column stays empty.
        const auto at = [&](QString text) { return text.replace(QStringLiteral("%R"), root); };

        FileToolRequest q;
        q.tool = FileTool(tool);
        QFETCH(QString, original);
        QFETCH(QString, target);
        QFETCH(QString, playing);
        QFETCH(QString, message);
        QFETCH(QString, mustExist);
        QFETCH(QString, mustBeGone);
        q.original = at(original);
        q.target = at(target);
        q.playing = at(playing);
        q.root = root;
        // The snapshot covers the whole temporary folder, not just the library, so a write outside
        // would also show.
        const QStringList before = snapshot(tmp.path());
        const FileToolResult r = runFileTool(q);
        QCOMPARE(r.message, at(message));
        // done must match the message: false exactly when it starts with "Not done".
        QCOMPARE(r.done, !message.startsWith(QLatin1String("Not done")));
        if (!r.done)
            QCOMPARE(snapshot(tmp.path()), before);
        if (!mustExist.isEmpty())
            QVERIFY(QFileInfo::exists(at(mustExist)));
        if (!mustBeGone.isEmpty())
            QVERIFY(!QFileInfo::exists(at(mustBeGone)));
        // The only successful copy row targets Album/b.mp3, which must hold the source's bytes
        // "a".
        if (q.tool == FileTool::Copy && r.done)
            QCOMPARE(snapshot(root).filter(QStringLiteral("Album/b.mp3")),
                     QStringList({"Album/b.mp3 = a"}));
    }
};

QTEST_MAIN(TestFileManOps)
#include "tst_filemanops.moc"
