/*
 * Drives the whole application shell against a fake audio engine and a small temporary library to
 * check "Copy to Fav.": the copied title and its cover picture, the messages shown, the timers,
 * repeated copies, copying a favourite onto itself, and what is left when a copy fails. Each GUI
 * test builds its own Shell, which seeds a home folder, writes an ini naming the library root,
 * installs the fake engine only while the Application is constructed and then runs FormCreate.
 * Shell::copy plays a title and walks the options panel by dispatcher key presses, the same path a
 * controller takes. failingPartWay instead calls saveCopy directly with a FailingSource to reach a
 * read error mid-copy.
 */
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/timers.h"
#include "input/dispatcher.h"
#include "media/audioscreen.h"
#include "media/favourites.h"
#include "media/mediamodule.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "support/fakeaudioengine.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {

// Parent folders are made first so fixtures can name nested paths; a failing QVERIFY here records
// the failure and returns from this helper only.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns the marker "<missing>" instead of empty bytes when the file cannot be opened, so a
// comparison can tell an absent file from an empty one; the "no picture" row expects exactly this
// marker for its cover copy.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The whole shell with the fake engine on a small library:
//   Album/ song.mp3, front.jpg, cover.jpg   Bare/ plain.mp3   Fold/ t.mp3, folder.jpg
struct Shell
{
    QTemporaryDir home;
    // The library folder inside the temporary home, stored in the ini under Pathes/MP3 and used by
    // path() and fav() to build every test path.
    QString root;
    FakePlatform fake;
    std::unique_ptr<Application> form;
    AudioScreen *audio = nullptr;
    // Lines collected from the core's debug sink, so repeatedCopy can look for a specific error
    // line.
    QStringList debug;

    // The order matters: the library files and the ini must exist before the Application is
    // constructed so it finds the library root, and FormCreate runs only after construction.
    Shell()
    {
        seedTestFolder(home.path());
        root = QDir(home.path()).filePath(QStringLiteral("library"));
        write(path("Album/song.mp3"), "music one");
        write(path("Album/front.jpg"), "front picture");
        write(path("Album/cover.jpg"), "cover picture");
        write(path("Bare/plain.mp3"), "plain music");
        write(path("Fold/t.mp3"), "t music");
        write(path("Fold/folder.jpg"), "folder picture");
        IniFile ini;
        ini.writeString(QStringLiteral("Pathes"), QStringLiteral("MP3"), root);
        ini.save(QDir(home.path()).filePath(QStringLiteral("VelmoA.ini")));
        // The factory is set only around the Application's construction and reset to nullptr right
        // after, so the media module made here gets a FakeAudioEngine and a later Shell starts
        // from an unset factory.
        MediaModule::engineFactory = [](QObject *parent) { return new FakeAudioEngine(parent); };
        form = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        MediaModule::engineFactory = nullptr;
        form->FormCreate();
        audio = form->media().audio();
        // Debug mode plus a sink that appends to debug lets tests read the debug lines as plain
        // strings.
        form->core().DebugMode = true;
        form->core().debugSink = [this](const QString &line) { debug << line; };
    }
    QString path(const QString &relative) const { return QDir(root).filePath(relative); }
    // With no name this returns the favourites folder itself, as derived by favouritesFolder from
    // the library root; tests use it both for the folder and for files inside it.
    QString fav(const QString &name = {}) const
    {
        return QDir(favouritesFolder(root)).filePath(name);
    }
    // Each key goes through the dispatcher one at a time, in order, as separate controller
    // presses.
    void press(std::initializer_list<quint16> keys)
    {
        for (quint16 key : keys)
            form->dispatcher().PressKey(key);
    }
    // Looks a timer up by its registered name, so tests can fire it at once or read its interval
    // instead of waiting.
    NamedTimer *timer(const char *name) const
    {
        return form->timers().get(QString::fromLatin1(name));
    }
    // Plays the title, opens the player's options with the controller and
    // clicks "Copy to Fav." on them.
    void copy(const QString &title)
    {
        // When the options panel is still open from an earlier copy, Q ("Return") closes it and
        // its slide is finished, so a second call in the same test starts from the closed state.
        TBMW7erMovePanel *options = audio->mover(QStringLiteral("MP3OptionsPanel"));
        if (!options->isHidden()) {
            press({vk::Q}); // "Return"
            finishSlide(options);
            QVERIFY(options->isHidden());
        }
        // PlayMP3File is called from the select page; the second argument is true here.
        form->SetScreen(pageOf(ScreenId::Audio_Select));
        QVERIFY(audio->PlayMP3File(title, true));
        // Firing the switch timer by hand and finishing the play mover's slide puts the
        // now-playing view in place without waiting real time before the keys are sent.
        timer("SwitchToNowPlayingTimer")->fire();
        finishSlide(audio->mover(QStringLiteral("MP3_Mover_Play")));
        press({vk::F3, vk::C});
        // QTRY_VERIFY polls while events run, as the panel may only show after the key presses are
        // processed.
        QTRY_VERIFY(!options->isHidden());
        finishSlide(options);
        // Focus starts on "Return"; two F8 presses move it to Panel3, the copy entry, which the
        // final C activates.
        QCOMPARE(audio->optionItems.at(audio->focusedOption)->text(), QStringLiteral("Return"));
        press({vk::F8, vk::F8});
        QCOMPARE(audio->optionItems.at(audio->focusedOption), audio->Panel3);
        press({vk::C});
    }
    QString message() const { return form->window()->InfoMessage->text(); }
};

// Fails after handing out a few bytes, like a medium pulled mid-copy.
class FailingSource : public QIODevice
{
public:
    // The device opens itself read-only so it can be passed straight to saveCopy; m_good counts
    // the bytes still to hand out before the failure.
    explicit FailingSource(qint64 good) : m_good(good) { open(QIODevice::ReadOnly); }

protected:
    // Each call fills up to m_good bytes with 'x' and counts down; once none are left it sets the
    // error string and returns -1. For example, with 600 * 1024 good bytes and reads of 65536,
    // nine reads are full, one gives 24576, and the next fails.
    qint64 readData(char *data, qint64 max) override
    {
        if (m_good <= 0) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = qMin(max, m_good);
        memset(data, 'x', size_t(n));
        m_good -= n;
        return n;
    }
    // The device is read-only, so any write is refused.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_good;
};

// Notes the text of each paint of a label and whether the copy had
// started by then.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<bool()> copied) : m_copied(std::move(copied)) {}
    QList<std::pair<QString, bool>> painted;

protected:
    // Records the label's text and the predicate's answer at each paint; returning false lets the
    // paint go on. The cast relies on the filter being installed only on a QLabel.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << std::pair(static_cast<QLabel *>(watched)->text(), m_copied());
        return false;
    }

private:
    std::function<bool()> m_copied;
};

} // namespace

class TestFavourites : public QObject
{
    Q_OBJECT

private slots:
    // Rows give the title relative to the library, the expected message, the name the cover gets
    // in the favourites, and the bytes expected there ("<missing>" when none is written).
    void copies_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("coverCopy");
        QTest::addColumn<QByteArray>("coverBytes");
        // The last existing of folder, front, cover wins.
        QTest::newRow("front and cover") << "Album/song.mp3"
                                         << "File and cover.jpg copied to favourites "
                                         << "song.jpg" << QByteArray("cover picture");
        // Fold has only folder.jpg, so that picture is taken and renamed after the title.
        QTest::newRow("folder picture") << "Fold/t.mp3"
                                        << "File and folder.jpg copied to favourites "
                                        << "t.jpg" << QByteArray("folder picture");
        // Bare has no picture: the message has an empty picture name between "File" and "copied",
        // and no plain.jpg is written.
        QTest::newRow("no picture") << "Bare/plain.mp3"
                                    << "File  copied to favourites "
                                    << "plain.jpg" << QByteArray("<missing>");
    }
    void copies()
    {
        QFETCH(QString, title);
        QFETCH(QString, coverCopy);
        Shell s;
        s.copy(s.path(title));
        QTEST(s.message(), "message");
        // The favourite keeps the title's own file name, compared byte for byte with the source.
        const QString name = QFileInfo(title).fileName();
        QCOMPARE(read(s.fav(name)), read(s.path(title)));
        QTEST(read(s.fav(coverCopy)), "coverBytes");
        // Read over the now-playing view, for ten seconds; the options stay
        // for their eight.
        QVERIFY(s.form->window()->InfoPanel->isVisibleTo(s.form->window()));
        QCOMPARE(s.timer("InfoPanel_DisappearTimer")->interval(), 10000);
        QCOMPARE(s.timer("MP3OptionsPanelDisappearTimer")->interval(), 8000);
        // After the copy the current screen is still the select page that copy() set.
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Audio_Select));
        // "$" reaches the folder from the library's root.
        QVERIFY(QFileInfo(s.fav()).isDir());
        // The exact folder name is checked, including its leading "$" and two spaces.
        QCOMPARE(QFileInfo(s.fav()).fileName(), QStringLiteral("$  Favourites"));
    }

    // The waiting line is on screen before the first byte is copied: the
    // copy holds the program until it ends.
    void workingLinePaintedFirst()
    {
        Shell s;
        // The window is shown and exposed first so the label really receives paint events during
        // the copy.
        s.form->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.form->window()));
        // The predicate reports, at each paint, whether song.mp3 already exists in the favourites.
        PaintWatch watch([&] { return QFile::exists(s.fav(QStringLiteral("song.mp3"))); });
        s.form->window()->InfoMessage->installEventFilter(&watch);
        s.copy(s.path(QStringLiteral("Album/song.mp3")));
        QVERIFY(!watch.painted.isEmpty());
        // The first paint must show the waiting line while the copied file does not exist yet.
        QCOMPARE(watch.painted.first(),
                 std::pair(QStringLiteral("Copy working...please wait"), false));
        QCOMPARE(s.message(), QStringLiteral("File and cover.jpg copied to favourites "));
    }

    // Again: the music is replaced, the first cover stays (with its
    // error line in debug mode).
    void repeatedCopy()
    {
        Shell s;
        s.copy(s.path(QStringLiteral("Album/song.mp3")));
        // The source music and cover get new bytes before the second copy, so the results show
        // which file was replaced and which was kept.
        write(s.path(QStringLiteral("Album/song.mp3")), "music two, longer");
        write(s.path(QStringLiteral("Album/cover.jpg")), "new cover");
        // Cleared so only this copy's debug lines are checked.
        s.debug.clear();
        // Clicking Panel3 directly repeats the copy of the title still playing, without reopening
        // the options.
        s.audio->Panel3Click();
        QCOMPARE(s.message(), QStringLiteral("File and cover.jpg copied to favourites "));
        QCOMPARE(read(s.fav(QStringLiteral("song.mp3"))), QByteArray("music two, longer"));
        QCOMPARE(read(s.fav(QStringLiteral("song.jpg"))), QByteArray("cover picture"));
        QVERIFY(s.debug.contains(QStringLiteral("Error 0136")));
        // Exactly two files remain, so nothing extra is left beside them by the second copy.
        QCOMPARE(QDir(s.fav()).entryList(QDir::Files), QStringList({"song.jpg", "song.mp3"}));
    }

    // Played from the favourites, directly or through a link: nothing is
    // written, the favourite stays.
    void ontoItself_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("from the favourites") << false;
        QTest::newRow("through a symbolic link") << true;
    }
    void ontoItself()
    {
        QFETCH(bool, throughLink);
        Shell s;
        s.copy(s.path(QStringLiteral("Album/song.mp3")));
        QString title = s.fav(QStringLiteral("song.mp3"));
        if (throughLink) {
            // The link lives inside the library and points at the favourite, so its path differs
            // from the favourite's while the file is the same.
            QDir().mkpath(s.path(QStringLiteral("Links")));
            title = s.path(QStringLiteral("Links/song.mp3"));
            QVERIFY(QFile::link(s.fav(QStringLiteral("song.mp3")), title));
        }
        s.copy(title);
        QCOMPARE(s.message(), QStringLiteral("File can not be copied onto itself"));
        // The favourite still holds the first copy's bytes and the folder still holds exactly its
        // two files.
        QCOMPARE(read(s.fav(QStringLiteral("song.mp3"))), QByteArray("music one"));
        QCOMPARE(QDir(s.fav()).entryList(QDir::Files), QStringList({"song.jpg", "song.mp3"}));
    }

    // No title started, or no library root: the failure text, nothing made.
    void nothingToCopy()
    {
        Shell s;
        // Nothing has been played yet, so the click has no title to copy; the favourites folder is
        // not even created.
        s.audio->Panel3Click();
        QCOMPARE(s.message(), QStringLiteral("Copy failed - File open or disk full ? :-) !"));
        QVERIFY(!QFileInfo::exists(s.fav()));

        // Clearing settings.Edit3 gives the no-library-root case of this test; the copy must then
        // fail without creating the folder or adding files beside the title.
        s.form->media().settings.Edit3.clear();
        s.copy(s.path(QStringLiteral("Album/song.mp3")));
        QCOMPARE(s.message(), QStringLiteral("Copy failed - File open or disk full ? :-) !"));
        QVERIFY(!QFileInfo::exists(s.fav()));
        QCOMPARE(QDir(s.path(QStringLiteral("Album"))).entryList(QDir::Files),
                 QStringList({"cover.jpg", "front.jpg", "song.mp3"}));
    }

    // A title that cannot be read: the earlier favourite stays byte for
    // byte and no temporary file is left.
    void unreadableTitleKeepsTheOldFavourite()
    {
        Shell s;
        // A favourite of the same name exists beforehand, so the test can show it survives a
        // failed copy.
        write(s.fav(QStringLiteral("bad.mp3")), "the old favourite");
        const QString title = s.path(QStringLiteral("Bad/bad.mp3"));
        QDir().mkpath(s.path(QStringLiteral("Bad")));
        // Reading it fails at once with an I/O error.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), title));
        s.copy(title);
        QCOMPARE(s.message(), QStringLiteral("Copy failed - File open or disk full ? :-) !"));
        QCOMPARE(read(s.fav(QStringLiteral("bad.mp3"))), QByteArray("the old favourite"));
        // Hidden entries are listed too, so a hidden temporary file left behind would show up
        // here.
        QCOMPARE(QDir(s.fav()).entryList(QDir::Files | QDir::Hidden), QStringList({"bad.mp3"}));
    }

    // Part-way through: the same.
    void failingPartWay()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("fav.mp3"));
        write(target, "old bytes");
        // 600 KiB of good bytes are served before the read error.
        FailingSource source(600 * 1024);
        QString reason;
        // saveCopy returns false and fills reason with the source's error string.
        QVERIFY(!saveCopy(source, target, &reason));
        QCOMPARE(reason, QStringLiteral("Input/output error"));
        QCOMPARE(read(target), QByteArray("old bytes"));
        // Hidden entries are listed, so only the original target may be present after the failure.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"fav.mp3"}));
    }
};

QTEST_MAIN(TestFavourites)
#include "tst_favourites.moc"
