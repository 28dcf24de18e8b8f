#include "controls/filelistbox.h"
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/timers.h"
#include "input/dispatcher.h"
#include "media/audioscreen.h"
#include "media/mediamodule.h"
#include "media/videoframe.h"
#include "media/videoplayerscreen.h"
#include "media/videoscreen.h"
#include "shell/application.h"
#include "shell/colorscheme.h"
#include "shell/lookmodule.h"
#include "shell/mainwindow.h"
#include "shell/navigator.h"
#include "support/fakeaudioengine.h"
#include "support/fakeplatform.h"
#include "support/fakestreamplayer.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {

// An AVI-like header naming its codec at offset 112.
void writeFilm(const QString &path, const QByteArray &fourcc = "xvid")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray data(300, '\0');
    data.replace(0, 4, "RIFF");
    data.replace(112, fourcc.size(), fourcc);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The whole shell with fake engines on a small film library:
//   Demo DVD/VIDEO_TS/VTS_01_1.VOB   lower/video_ts/   Many/ (ten films)
//   Alpha.avi (XVID)   Beta.avi (DIVX)
struct Shell
{
    QTemporaryDir home;
    QString root;
    FakePlatform fake;
    std::unique_ptr<Application> form;
    FakeAudioEngine *music = nullptr;
    FakeAudioEngine *film = nullptr;
    VideoScreen *library = nullptr;
    VideoPlayerScreen *player = nullptr;
    FakeStreamPlayer *stream = nullptr;
    // How often the web radio's stream was told to stop.
    int radioStops() const { return stream ? stream->stops : -1; }

    // movieFolder: the library's folder, below the program folder.
    explicit Shell(const char *movieFolder = "films")
    {
        seedTestFolder(home.path());
        root = QDir(home.path()).filePath(QStringLiteral("films"));
        writeFilm(path("Alpha.avi"), "xvid");
        writeFilm(path("Beta.avi"), "DIVX");
        writeFilm(path("Demo DVD/VIDEO_TS/VTS_01_1.VOB"), QByteArray(4, char(0xff)));
        QDir(root).mkpath(QStringLiteral("lower/video_ts"));
        for (int i = 0; i < 10; ++i)
            writeFilm(path("Many/%1.avi").arg(i));
        IniFile ini;
        ini.writeString(QStringLiteral("Pathes"), QStringLiteral("MOVIE"),
                        QDir(home.path()).filePath(QString::fromLatin1(movieFolder)));
        ini.save(QDir(home.path()).filePath(QStringLiteral("VelmoA.ini")));
        MediaModule::engineFactory = [](QObject *parent) { return new FakeAudioEngine(parent); };
        MediaModule::streamPlayerFactory = [](QObject *parent) {
            return new FakeStreamPlayer(parent);
        };
        form = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        MediaModule::engineFactory = nullptr;
        MediaModule::streamPlayerFactory = nullptr;
        form->FormCreate();
        music = qobject_cast<FakeAudioEngine *>(form->media().engine());
        film = qobject_cast<FakeAudioEngine *>(form->media().filmEngine());
        library = form->media().films();
        player = form->media().filmPlayer();
        stream = qobject_cast<FakeStreamPlayer *>(form->media().streamPlayer());
        film->lengths.insert(path("Alpha.avi"), 12.4);
        film->lengths.insert(path("Beta.avi"), 3909);
    }
    QString path(const QString &relative) const { return QDir(root).filePath(relative); }
    QString path(const char *relative) const { return path(QString::fromUtf8(relative)); }
    TBMW7erListbox *list() const { return library->VideoListBox; }
    void select(const QString &row) { list()->setItemIndex(list()->items().indexOf(row)); }
    void press(std::initializer_list<quint16> keys)
    {
        for (quint16 key : keys)
            form->dispatcher().PressKey(key);
    }
    // F3 and C on the library's wheel: its back event chooses the row.
    void choose(const QString &row)
    {
        select(row);
        library->SetVideoSelector();
        press({vk::F3, vk::C});
        QTRY_VERIFY(!form->wheel(QStringLiteral("MinMaxVideoImage1"))->isAnimating());
    }
    NamedTimer *timer(const char *name) const
    {
        return form->timers().get(QString::fromLatin1(name));
    }
    TBMW7erMovePanel *options() const { return player->mover(QStringLiteral("MovieOptionsPanel")); }
    void openOptions()
    {
        press({vk::C});
        finishSlide(options());
    }
    QString log() const { return form->core().systemLog().join(QLatin1Char('\n')); }
};

} // namespace

class TestVideoScreen : public QObject
{
    Q_OBJECT

private slots:
    // The list, its counter with the codec, the marks, F3 and Z.
    void library()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Select));
        QCOMPARE(s.list()->items(),
                 QStringList({".", "..", "Demo DVD", "lower", "Many", "Alpha.avi", "Beta.avi"}));
        s.press({vk::F8, vk::F8, vk::F8, vk::F8, vk::F8});
        QCOMPARE(s.library->selectedvid->text(), QStringLiteral("6 of 7 XVID"));
        s.press({vk::F8, vk::F8}); // no wrap
        QCOMPARE(s.library->selectedvid->text(), QStringLiteral("7 of 7 DIVX"));
        // A folder row has no codec of its own; a DVD folder's is MPEG.
        s.press({vk::F9, vk::F9, vk::F9});
        QCOMPARE(s.library->selectedvid->text(), QStringLiteral("4 of 7 "));
        s.press({vk::F9});
        QCOMPARE(s.library->selectedvid->text(), QStringLiteral("3 of 7 "));

        // Twelve rows: the marks follow the rows shown.
        s.choose(QStringLiteral("Many"));
        QCOMPARE(s.list()->Directory(), s.path("Many"));
        QCOMPARE(s.list()->itemIndex(), 0);
        for (int i = 0; i < 9; ++i)
            s.press({vk::F8});
        QVERIFY(s.list()->topIndex() > 0);
        QVERIFY(!s.library->MoreWaitingAbove_indicator2->isHidden());
        QVERIFY(!s.library->MoreWaitingBelow_indicator2->isHidden());
        s.press({vk::F3});
        QVERIFY(s.library->MoreWaitingAbove_indicator2->isHidden());
        QVERIFY(s.library->MoreWaitingBelow_indicator2->isHidden());
        s.form->wheel(QStringLiteral("MinMaxVideoImage1"))->Release(vk::Q);
        QTRY_VERIFY(!s.form->wheel(QStringLiteral("MinMaxVideoImage1"))->isAnimating());
        // Z: up one folder, row 0.
        s.press({vk::Z});
        QCOMPARE(s.list()->Directory(), QDir::cleanPath(s.root));
        QCOMPARE(s.list()->itemIndex(), 0);
    }

    // VIDEO_TS folders play as DVDs, "." and ".." resolved first; the same
    // name in lower case is entered.
    void dvdFolders()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        s.choose(QStringLiteral("lower"));
        s.choose(QStringLiteral("video_ts"));
        QCOMPARE(s.list()->Directory(), s.path("lower/video_ts"));
        QVERIFY(s.film->dvds.isEmpty());

        s.list()->SetDirectory(s.path("Demo DVD"));
        s.choose(QStringLiteral("VIDEO_TS"));
        QCOMPARE(s.film->dvds, QStringList({s.path("Demo DVD/VIDEO_TS")}));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Play));
        QCOMPARE(s.form->MP3AudiPanelTopMidLabel->text(), QStringLiteral("DVD playing"));
        QCOMPARE(s.player->Label31->text(), QStringLiteral("VIDEO_TS..MPG"));

        // Inside the DVD folder: ".." goes up, "." plays the DVD.
        s.player->Panel25Click();
        s.timer("EndmovieTimer")->fire();
        s.list()->SetDirectory(s.path("Demo DVD/VIDEO_TS"));
        s.choose(QStringLiteral(".."));
        QCOMPARE(s.list()->Directory(), s.path("Demo DVD"));
        QCOMPARE(s.film->dvds.size(), 1);
        s.list()->SetDirectory(s.path("Demo DVD/VIDEO_TS"));
        s.choose(QStringLiteral("."));
        QCOMPARE(s.film->dvds.size(), 2);
        QCOMPARE(s.film->dvds.last(), s.path("Demo DVD/VIDEO_TS"));
        // A film chosen while one plays does nothing.
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Play));
        s.library->VideoListboxClick();
        QCOMPARE(s.film->played.size(), 2);
    }

    // A film stops music and radio, fills the page, ends into the next row;
    // the last one rests the list on row 0.
    void playAndEnd()
    {
        Shell s;
        s.form->media().audio()->PlayMP3File(s.path("song.mp3"), false);
        QVERIFY(s.music->isPlaying());
        const int radioStopsBefore = s.radioStops();
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        s.choose(QStringLiteral("Alpha.avi"));
        QVERIFY(!s.music->isPlaying());
        QVERIFY(!s.form->media().audio()->Mp3Active);
        QCOMPARE(s.radioStops(), radioStopsBefore + 1);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Play));
        QCOMPARE(s.film->current(), s.path("Alpha.avi"));
        QVERIFY(s.player->MovieActive);
        QCOMPARE(s.form->MP3AudiPanelTopMidLabel->text(), QStringLiteral("Video playing"));
        QCOMPARE(s.player->Label31->text(), QStringLiteral("Alpha.avi..XVID"));
        QCOMPARE(s.library->selectedvid->text(), QStringLiteral("Alpha.avi..XVID"));
        QCOMPARE(s.player->CodecLabel->text(), QStringLiteral("XVID"));
        QCOMPARE(s.player->label28->text(), QStringLiteral(" loading..."));
        QCOMPARE(s.timer("ActiveMovieTimer")->interval(), 1000);
        // The whole page, the caption until the first picture.
        QCOMPARE(s.player->ActiveMovie1->geometry(), QRect(0, 0, 640, 480));
        QCOMPARE(s.player->ActiveMovie1->caption(),
                 QStringLiteral("Initialized...FakeStreamer 1.0"));
        QVERIFY(s.player->ActiveMovie1->picture().isNull());
        QImage wide(160, 90, QImage::Format_RGB32);
        wide.fill(Qt::red);
        s.film->showPicture(wide, 16.0 / 9.0);
        QCOMPARE(s.player->ActiveMovie1->pictureArea(), QRect(0, 60, 640, 360));

        s.timer("ActiveMovieTimer")->fire();
        QCOMPARE(s.player->label28->text(), QStringLiteral("0:00:00..0:00:12"));

        // The end: the next row plays; the ended film's delayed stop is
        // cancelled and does not touch it.
        s.film->advance(12.0);
        s.timer("ActiveMovieTimer")->fire();
        QCOMPARE(s.film->current(), s.path("Beta.avi"));
        QVERIFY(s.player->MovieActive);
        QVERIFY(!s.timer("EndmovieTimer")->isActive());
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Play));
        QCOMPARE(s.player->Label31->text(), QStringLiteral("Beta.avi..DIVX"));
        // The new film never shows the last picture of the one before.
        QVERIFY(s.player->ActiveMovie1->picture().isNull());
        s.film->advance(3908);
        s.timer("ActiveMovieTimer")->fire();
        QCOMPARE(s.player->label28->text(), QStringLiteral("1:05:08..1:05:09"));

        // The stream's own end counts as well; the last row wraps to ".".
        s.film->advance(0.5);
        s.film->streamEnds();
        s.timer("ActiveMovieTimer")->fire();
        QVERIFY(!s.player->MovieActive);
        QCOMPARE(s.list()->itemIndex(), 0);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Select));
        QVERIFY(s.timer("EndmovieTimer")->isActive());
        s.timer("ActiveMovieTimer")->fire(); // the ended film does not end twice
        QCOMPARE(s.list()->itemIndex(), 0);
        s.timer("EndmovieTimer")->fire();
        QVERIFY(!s.film->isPlaying());
        QVERIFY(!s.timer("ActiveMovieTimer")->isActive());
        QVERIFY(!s.timer("EndmovieTimer")->isActive());

        // A title started in the audio player stops a film at once.
        s.choose(QStringLiteral("Alpha.avi"));
        QVERIFY(s.film->isPlaying());
        s.form->media().audio()->PlayMP3File(s.path("song.mp3"), false);
        QVERIFY(!s.film->isPlaying());
        QVERIFY(!s.player->MovieActive);
        QVERIFY(!s.timer("ActiveMovieTimer")->isActive());
    }

    // "< Media": the film plays on; the library shows it again.
    void mediaAndBack()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        s.choose(QStringLiteral("Alpha.avi"));
        s.openOptions();
        for (int i = 0; i < 1; ++i)
            s.press({vk::F8}); // Show → < Media
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel30"));
        s.press({vk::C});
        TBMW7erMovePanel *dir = s.library->mover(QStringLiteral("Video_Mover_Dir"));
        finishSlide(dir);
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        QVERIFY(s.film->isPlaying());
        QVERIFY(s.player->MovieActive);
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Play));
        QCOMPARE(s.film->current(), s.path("Alpha.avi"));
    }

    // The safety notice: Q pauses and covers, Q resumes and uncovers; a
    // paused film stays paused under it; music follows the rule of its
    // pause item; Q takes it away on any page.
    void panic()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        s.choose(QStringLiteral("Alpha.avi"));
        s.press({vk::Q});
        QVERIFY(s.player->panicShown());
        QCOMPARE(s.player->Panicpanel->text(),
                 QStringLiteral("Zu Ihrer Sicherheit TV nur im Stand"));
        QCOMPARE(s.player->Panicpanel->geometry(), s.form->window()->rect());
        QVERIFY(s.film->isPaused());
        QVERIFY(s.player->MoviePaused);
        s.press({vk::Q});
        QVERIFY(!s.player->panicShown());
        QVERIFY(!s.film->isPaused());

        // Paused first: the cover leaves it paused; the next Q resumes.
        s.openOptions();
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel27"));
        s.press({vk::F9, vk::C}); // Pause
        QVERIFY(s.film->isPaused());
        QCOMPARE(s.player->item(QStringLiteral("Panel26"))->text(), QStringLiteral("Resume"));
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel27"));
        s.press({vk::C}); // Show: the options leave
        finishSlide(s.options());
        s.press({vk::Q});
        QVERIFY(s.player->panicShown());
        QVERIFY(s.film->isPaused());
        // Q on another page takes the notice away and resumes.
        s.form->navigator().showPage(ScreenId::Start);
        s.press({vk::Q});
        QVERIFY(!s.player->panicShown());
        QVERIFY(!s.film->isPaused());

        // Music that plays under the notice pauses with the film and resumes with it.
        s.form->navigator().showPage(ScreenId::Video_Play);
        AudioScreen *audio = s.form->media().audio();
        audio->Mp3Active = true;
        audio->panel2->setText(QStringLiteral("Pause"));
        s.press({vk::Q});
        QCOMPARE(audio->panel2->text(), QStringLiteral("Resume"));
        s.press({vk::Q});
        QCOMPARE(audio->panel2->text(), QStringLiteral("Pause"));
    }

    // A film that cannot be played, at its start or later: stopped, the
    // list with its message for 5 s, the reason in the log, no next film.
    void playErrors()
    {
        Shell s;
        s.film->broken.insert(s.path("Alpha.avi"));
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        s.choose(QStringLiteral("Alpha.avi"));
        QVERIFY(!s.player->MovieActive);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Select));
        QVERIFY(!s.library->VideErrorPanel->isHidden());
        QCOMPARE(s.library->VideErrorLabel->text(), QStringLiteral("Cannot play Alpha.avi"));
        QCOMPARE(s.library->VideErrorLabel->textFormat(), Qt::PlainText);
        QCOMPARE(s.timer("VideErrorPanelDisappearTimer")->interval(), 5000);
        QVERIFY(s.log().contains(QStringLiteral("Cannot play ") + s.path("Alpha.avi") +
                                 QStringLiteral(": not an audio file")));
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Alpha.avi"));
        s.timer("VideErrorPanelDisappearTimer")->fire();
        QVERIFY(s.library->VideErrorPanel->isHidden());

        // Later: the engine reports an error while the film plays.
        s.choose(QStringLiteral("Beta.avi"));
        QVERIFY(s.player->MovieActive);
        s.film->fail(QStringLiteral("decoder gone"));
        QVERIFY(!s.player->MovieActive);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Select));
        QCOMPARE(s.library->VideErrorLabel->text(), QStringLiteral("Cannot play Beta.avi"));
        QVERIFY(s.log().contains(QStringLiteral(": decoder gone")));
        s.timer("ActiveMovieTimer")->fire();
        QCOMPARE(s.film->played.size(), 2);
    }

    // Page 4's keys: seeks with the readout, Pause and Esc two minutes
    // (clamped), the options ring both ways without wrap, the adjust modes.
    void playerKeys()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        s.choose(QStringLiteral("Beta.avi"));
        s.film->advance(30);
        s.press({vk::F8});
        QCOMPARE(s.film->position(), 31.0);
        QVERIFY(!s.player->Movie_progress_onstage->isHidden());
        QCOMPARE(s.player->Movie_progress_onstage->text(), QStringLiteral("0:00:31..1:05:09"));
        QCOMPARE(s.timer("Movie_progress_onstage_timer")->interval(), 8000);
        s.press({vk::F9, vk::F9});
        QCOMPARE(s.film->position(), 29.0);
        s.press({vk::Pause});
        QCOMPARE(s.film->position(), 149.0);
        s.press({vk::Esc, vk::Esc});
        QCOMPARE(s.film->position(), 0.0); // never before the start
        s.timer("Movie_progress_onstage_timer")->fire();
        QVERIFY(s.player->Movie_progress_onstage->isHidden());

        // The options: C opens them on "Show"; the ring stops at both ends.
        s.openOptions();
        QVERIFY(s.player->optionsIn());
        QCOMPARE(s.timer("MovieOptionsPanelDisappearTimer")->interval(), 15000);
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel27"));
        s.press({vk::F9, vk::F9});
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel26"));
        QStringList walked;
        for (int i = 0; i < 8; ++i) {
            s.press({vk::F8});
            walked << s.player->focusedItem();
        }
        QCOMPARE(walked, QStringList({"Panel27", "Panel30", "Panel29", "Panel24", "Panel50",
                                      "Panel25", "Panel25", "Panel25"}));
        // "Lumi": C enters, turns move the knob by 8 and show its text, C
        // again leaves with "Lumi" back and the focus on "Show".
        s.press({vk::F9, vk::F9, vk::F9});
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel29"));
        const int knob = s.form->look().brightness().position();
        s.press({vk::C, vk::F8});
        QVERIFY(s.player->adjusting(QStringLiteral("Panel29")));
        QCOMPARE(s.form->look().brightness().position(), knob + 8);
        QCOMPARE(s.player->item(QStringLiteral("Panel29"))->text(),
                 s.form->look().brightnessText());
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel29"));
        s.press({vk::C});
        QCOMPARE(s.player->item(QStringLiteral("Panel29"))->text(), QStringLiteral("Lumi"));
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel27"));
        s.press({vk::F8, vk::F8, vk::C});
        QVERIFY(s.player->adjusting(QStringLiteral("Panel29")));
        s.press({vk::C});
        QCOMPARE(s.player->item(QStringLiteral("Panel29"))->text(), QStringLiteral("Lumi"));
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel27"));

        // "Vertic.": 20 px taller, re-centred; the options timer lets it go.
        s.press({vk::F8, vk::F8, vk::F8, vk::C, vk::F8});
        QVERIFY(s.player->adjusting(QStringLiteral("Panel24")));
        QCOMPARE(s.player->ActiveMovie1->geometry(), QRect(0, -10, 640, 500));
        s.press({vk::F9, vk::F9});
        QCOMPARE(s.player->ActiveMovie1->geometry(), QRect(0, 10, 640, 460));
        s.timer("MovieOptionsPanelDisappearTimer")->fire();
        QVERIFY(!s.player->adjusting(QStringLiteral("Panel24")));
        finishSlide(s.options());
        QVERIFY(s.player->optionsOut());

        // The left Windows key sends the options away.
        s.openOptions();
        s.press({vk::LeftWindows});
        finishSlide(s.options());
        QVERIFY(s.player->optionsOut());
        QVERIFY(!s.timer("MovieOptionsPanelDisappearTimer")->isActive());

        // "Stop" from the options: the list, the film stopped 2 s later.
        s.openOptions();
        for (int i = 0; i < 6; ++i)
            s.press({vk::F8});
        QCOMPARE(s.player->focusedItem(), QStringLiteral("Panel25"));
        s.press({vk::C});
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Video_Select));
        QCOMPARE(s.form->look().brightness().position(), 128);
        QCOMPARE(s.timer("EndmovieTimer")->interval(), 2000);
        s.timer("EndmovieTimer")->fire();
        QVERIFY(!s.film->isPlaying());
    }

    // A library folder that is missing at start is not an error of the
    // start: opening the library says so, and lists it once it is there.
    void missingRoot()
    {
        Shell s("later");
        const QString later = QDir(s.home.path()).filePath(QStringLiteral("later"));
        QVERIFY(!s.log().contains(QStringLiteral("Cannot open folder ") + later));
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        QVERIFY(s.log().contains(QStringLiteral("Cannot open folder ") + later));
        writeFilm(QDir(later).filePath(QStringLiteral("Gamma.avi")));
        s.form->SetScreen(pageOf(ScreenId::Media));
        s.form->SetScreen(pageOf(ScreenId::Video_Select));
        QCOMPARE(s.list()->items(), QStringList({".", "..", "Gamma.avi"}));
    }

    // The library's folder: the key, else the user's videos folder when it
    // holds anything, else the demo films beside the program.
    void defaultFolder()
    {
        MediaModule m;
        QTemporaryDir videos;
        m.setDefaultFolders(QStringLiteral("/prog/"), {}, videos.path());
        QCOMPARE(m.settings.edit4, QStringLiteral("/prog/videos"));
        QFile f(QDir(videos.path()).filePath(QStringLiteral("a.avi")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        m.setDefaultFolders(QStringLiteral("/prog/"), {}, videos.path());
        QCOMPARE(m.settings.edit4, videos.path());
        m.setDefaultFolders(QStringLiteral("/prog/"), {}, QStringLiteral("/no/such/folder"));
        QCOMPARE(m.settings.edit4, QStringLiteral("/prog/videos"));
    }
};

QTEST_MAIN(TestVideoScreen)
#include "tst_videoscreen.moc"
