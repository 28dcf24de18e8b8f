#include "controls/filelistbox.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/timers.h"
#include "input/dispatcher.h"
#include "media/audioscreen.h"
#include "media/coverflow.h"
#include "media/fileman.h"
#include "media/mediamodule.h"
#include "shell/application.h"
#include "shell/navigator.h"
#include "support/fakeaudioengine.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

using namespace velmo;

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Silent MPEG-1 Layer III frames at 192 kbit/s, tagged and with a blue
// front cover inside.
void taggedTitle(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray frame(626, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0xB0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(frame + frame + frame);
    f.close();
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    tag->setTitle("Harbour Wind");
    tag->setArtist("Aurora Lanes");
    tag->setTrack(2);
    auto *apic = new TagLib::ID3v2::AttachedPictureFrame;
    apic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    apic->setMimeType("image/jpeg");
    apic->setPicture(TagLib::ByteVector(jpeg.constData(), uint(jpeg.size())));
    tag->addFrame(apic);
    QVERIFY(file.save(TagLib::MPEG::File::ID3v2));
}

// The whole shell with the fake engine on a small library:
//   Alpha/ 01 a.mp3, 02 b.ogg, 03 c.mp3 (broken)   Beta/Sub/   Zed.mp3
struct Shell
{
    QTemporaryDir home;
    QString root;
    FakePlatform fake;
    std::unique_ptr<Application> form;
    FakeAudioEngine *engine = nullptr;
    AudioScreen *audio = nullptr;

    Shell()
    {
        seedTestFolder(home.path());
        root = QDir(home.path()).filePath(QStringLiteral("library"));
        for (const char *f : {"Alpha/01 a.mp3", "Alpha/02 b.ogg", "Alpha/03 c.mp3", "Zed.mp3"})
            touch(QDir(root).filePath(QString::fromLatin1(f)));
        QDir(root).mkpath(QStringLiteral("Beta/Sub"));
        IniFile ini;
        ini.writeString(QStringLiteral("Pathes"), QStringLiteral("MP3"), root);
        ini.save(QDir(home.path()).filePath(QStringLiteral("VelmoA.ini")));
        MediaModule::engineFactory = [](QObject *parent) { return new FakeAudioEngine(parent); };
        form = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        MediaModule::engineFactory = nullptr;
        form->FormCreate();
        engine = qobject_cast<FakeAudioEngine *>(form->media().engine());
        audio = form->media().audio();
        engine->broken.insert(path("Alpha/03 c.mp3"));
    }
    QString path(const char *relative) const
    {
        return QDir(root).filePath(QString::fromLatin1(relative));
    }
    TBMW7erListbox *list() const { return audio->MP3Listbox; }
    void select(const QString &row) { list()->setItemIndex(list()->items().indexOf(row)); }
    void enter(const char *folder)
    {
        select(QString::fromLatin1(folder));
        audio->Panel35Click();
    }
    void press(std::initializer_list<quint16> keys)
    {
        for (quint16 key : keys)
            form->dispatcher().PressKey(key);
    }
    NamedTimer *timer(const char *name) const
    {
        return form->timers().get(QString::fromLatin1(name));
    }
    QString symbol() const { return audio->Mp3StatusIndicator->property("symbol").toString(); }
};

} // namespace

class TestAudioScreen : public QObject
{
    Q_OBJECT

private slots:
    void browser()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        QCOMPARE(s.list()->Directory(), QDir::cleanPath(s.root));
        QCOMPARE(s.list()->items(), QStringList({".", "..", "Alpha", "Beta", "Zed.mp3"}));
        QCOMPARE(s.audio->title()->text(), QStringLiteral("Audio Library"));
        s.press({vk::F8, vk::F8});
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Alpha"));
        QCOMPARE(s.audio->selectedmp32->text(), QStringLiteral("3 of 5"));
        s.press({vk::F8, vk::F8, vk::F8}); // no wrap at the end
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Zed.mp3"));
        s.press({vk::F9});
        QCOMPARE(s.audio->selectedmp32->text(), QStringLiteral("4 of 5"));

        s.enter("Alpha");
        QCOMPARE(s.list()->Directory(), s.path("Alpha"));
        QCOMPARE(s.audio->selectedmp32->text(), QStringLiteral(" 1 of 5"));
        // "." re-reads the folder, ".." goes up without reselection.
        s.enter(".");
        QCOMPARE(s.list()->Directory(), s.path("Alpha"));
        // Up one folder selects the folder left.
        s.audio->Button6Click();
        QCOMPARE(s.list()->Directory(), QDir::cleanPath(s.root));
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Alpha"));
        QCOMPARE(s.audio->selectedmp32->text(), QStringLiteral(" 1 of 5"));
        // The next letter: from "Alpha" on to "Beta"; "Z" lies more codes
        // away than the list has rows, so the search ends before it.
        s.audio->Button4Click();
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Beta"));
        QCOMPARE(s.audio->selectedmp32->text(), QStringLiteral("4 of 5"));
        s.audio->Button4Click();
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Beta"));
    }

    // Open on a title: it plays, the now-playing view comes 300 ms later;
    // at its last whole second the next title of the folder follows.
    void playAndNext()
    {
        Shell s;
        s.engine->lengths.insert(s.path("Alpha/01 a.mp3"), 227.6);
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        s.enter("Alpha");
        s.select(QStringLiteral("01 a.mp3"));
        s.audio->Panel35Click();
        QCOMPARE(s.engine->current(), s.path("Alpha/01 a.mp3"));
        QVERIFY(s.audio->Mp3Active);
        QCOMPARE(s.symbol(), QStringLiteral("4"));
        QCOMPARE(s.timer("MP3Timer")->interval(), 200);
        QCOMPARE(s.timer("SwitchToNowPlayingTimer")->interval(), 300);
        QCOMPARE(s.audio->MP3ProgressBar->maximum(), 227);
        s.timer("SwitchToNowPlayingTimer")->fire();
        QVERIFY(!s.timer("SwitchToNowPlayingTimer")->isActive());
        TBMW7erMovePanel *play = s.audio->mover(QStringLiteral("MP3_Mover_Play"));
        finishSlide(play);
        QCOMPARE(play->x(), play->MinLeft());
        QVERIFY(s.audio->mover(QStringLiteral("MP3_Mover_Dir"))->isHidden());

        s.engine->advance(65.2);
        s.timer("MP3Timer")->fire();
        QCOMPARE(s.audio->Label29->text(), QStringLiteral(" 01:05..03:47"));
        QCOMPARE(s.audio->MP3ProgressBar_flickerfree->value(), 29);
        // The playing view's turns seek 4 s.
        s.press({vk::F8});
        QCOMPARE(s.form->media().audio()->player().Position(), 69);
        s.press({vk::F9, vk::F9});
        QCOMPARE(s.form->media().audio()->player().Position(), 61);
        s.engine->advance(227.0 - 61 - 0.5);
        s.timer("MP3Timer")->fire();
        QCOMPARE(s.engine->current(), s.path("Alpha/01 a.mp3"));
        s.engine->advance(0.5); // 227.0 of 227.6: the title ends
        s.timer("MP3Timer")->fire();
        QCOMPARE(s.engine->current(), s.path("Alpha/02 b.ogg"));
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("02 b.ogg"));
        QCOMPARE(s.audio->MP3ProgressBar->maximum(), 10);
    }

    // Next past a broken title (logged) and round to the top; previous
    // upwards and on from the last row; a folder of folders plays nothing.
    void nextAndPrevious()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        s.enter("Alpha");
        s.select(QStringLiteral("02 b.ogg"));
        s.audio->Panel35Click();
        // Pause on another page: the next title, past the broken one.
        s.form->SetScreen(pageOf(ScreenId::Start));
        s.press({vk::Pause});
        QCOMPARE(s.engine->current(), s.path("Alpha/01 a.mp3"));
        QVERIFY(s.form->core().systemLog().contains(QStringLiteral("Cannot play ") +
                                                    s.path("Alpha/03 c.mp3") +
                                                    QStringLiteral(": not an audio file")));
        // Previous from the first title: past "..", "." and the broken one.
        s.press({vk::Esc});
        QCOMPARE(s.engine->current(), s.path("Alpha/02 b.ogg"));
        s.press({vk::Esc});
        QCOMPARE(s.engine->current(), s.path("Alpha/01 a.mp3"));

        // Only folders: fifty tries, nothing plays, no timer left running.
        s.audio->ChangeMP3Dir(s.path("Beta"));
        s.press({vk::Pause});
        QVERIFY(!s.engine->isPlaying());
        QCOMPARE(s.symbol(), QStringLiteral("<"));
        QVERIFY(!s.timer("MP3Timer")->isActive());
        QVERIFY(!s.audio->Mp3Active);
    }

    void pauseAndStop()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        s.select(QStringLiteral("Zed.mp3"));
        s.audio->Panel35Click();
        s.audio->Panel2Click();
        QVERIFY(s.engine->isPaused());
        QCOMPARE(s.audio->panel2->text(), QStringLiteral("Resume"));
        QCOMPARE(s.symbol(), QStringLiteral(";"));
        QVERIFY(s.form->media().audioPlayingOrPaused());
        s.audio->Panel2Click();
        QVERIFY(!s.engine->isPaused());
        QCOMPARE(s.symbol(), QStringLiteral("4"));

        // The shell's stop: the player ends, no next title follows and the
        // screen stays.
        const int played = s.engine->played.size();
        s.form->media().stopAudio();
        QVERIFY(!s.engine->isPlaying());
        QVERIFY(!s.form->media().audioPlayingOrPaused());
        QVERIFY(!s.timer("MP3Timer")->isActive());
        QVERIFY(!s.audio->Mp3Active);
        QCOMPARE(s.symbol(), QStringLiteral("<"));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Audio_Select));
        QTest::qWait(300);
        QCOMPARE(s.engine->played.size(), played);
    }

    void randomPlay()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        QList<int> picks{0, 1}; // Alpha, then "02 b.ogg"
        s.audio->pick = [&picks](int n) {
            return picks.isEmpty() ? 0 : qMin(picks.takeFirst(), n - 1);
        };
        s.select(QStringLiteral("."));
        s.audio->Panel40Click();
        QCOMPARE(s.audio->RandomRoot, QDir::cleanPath(s.root) + QStringLiteral("/."));
        QVERIFY(s.audio->RandomMode);
        QCOMPARE(s.engine->current(), s.path("Alpha/02 b.ogg"));
        QCOMPARE(s.list()->Directory(), s.path("Alpha"));
        QCOMPARE(s.audio->Panel20->text(), QStringLiteral("Rnd is On"));
        // An empty folder as the root: the walk fails, nothing plays.
        s.form->media().stopAudio();
        s.audio->RandomRoot = s.path("Beta/Sub");
        s.audio->PlayRandomFile();
        QVERIFY(!s.engine->isPlaying());
    }

    // Folder actions through the keys: F3 then C opens the menu, the turns
    // walk it, C runs "Open"; Q on the playing view's wheel leads to the
    // media menu.
    void actionsAndWayBack()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Media));
        s.press({vk::F3, vk::C});
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Audio_Select));
        TBMW7erMovePanel *dir = s.audio->mover(QStringLiteral("MP3_Mover_Dir"));
        finishSlide(dir);
        s.press({vk::F8, vk::F8, vk::F3, vk::C}); // on "Alpha", the action menu
        QTRY_VERIFY(!s.audio->DirActionPanel->isHidden());
        QCOMPARE(s.audio->focusedAction, 0);
        s.press({vk::F8, vk::F9, vk::F9});
        QCOMPARE(s.audio->focusedAction, 0);
        s.press({vk::F3, vk::C});
        QTRY_COMPARE(s.list()->Directory(), s.path("Alpha"));
        QVERIFY(s.audio->DirActionPanel->isHidden());

        s.select(QStringLiteral("01 a.mp3"));
        s.audio->Panel35Click();
        s.timer("SwitchToNowPlayingTimer")->fire();
        TBMW7erMovePanel *play = s.audio->mover(QStringLiteral("MP3_Mover_Play"));
        finishSlide(play);
        s.press({vk::F3, vk::Q});
        QTRY_VERIFY(play->isMovingOut() || play->x() == play->MaxLeft());
        finishSlide(play);
        finishSlide(dir);
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        QVERIFY(s.engine->isPlaying()); // the music goes on
    }

    // The folder view gets its size from the skin after the screen is
    // built: the list and the cover must fit the panel as it is then.
    void folderViewFitsItsPanel()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Media));
        s.press({vk::F3, vk::C});
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Audio_Select));
        TBMW7erMovePanel *dir = s.audio->mover(QStringLiteral("MP3_Mover_Dir"));
        finishSlide(dir);
        QWidget *cover = s.audio->staticpanel;
        QCOMPARE(cover->geometry().right(), dir->width());
        QCOMPARE(s.list()->geometry().right() + 1, cover->x() - 1);
        QVERIFY(s.list()->width() > 200);
        s.audio->Panel104Click(); // the cover off: the list takes the width
        QCOMPARE(cover->width(), 0);
        QCOMPARE(s.list()->geometry().right() + 1, dir->width());
    }

    // With "Enable Coverflow" every folder change fills the cover flow, one
    // page per row, and the selection brings its cover to the front; the
    // excepted folder (any letter case) gets none.
    void coverFlowFollowsTheFolder()
    {
        Shell s;
        s.form->media().settings.AudioAlbumPreview = true;
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        s.enter("Alpha");
        const CoverFlowScene &scene = s.audio->CoverFlowView->scene();
        QCOMPARE(int(scene.pages().size()), s.list()->count());
        // The busy mark's question: covers still loading, until the load
        // timer's first tick finds nothing left.
        QVERIFY(s.form->media().coverFlowLoading());
        QTRY_VERIFY(!s.form->media().coverFlowLoading());
        s.press({vk::F8, vk::F8});
        QCOMPARE(scene.current(), 2);
        s.form->media().settings.AudioAlbumExcept = true;
        s.form->media().settings.Edit17 = s.root.toUpper() + QStringLiteral("/");
        s.audio->Button6Click();
        QVERIFY(scene.pages().isEmpty());
        s.form->media().settings.AudioAlbumExcept = false;
        s.audio->Button162Click();
        QCOMPARE(int(scene.pages().size()), s.list()->count());
    }

    // Page 11's Q leads back to the audio browser.
    void fileManagerBack()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        s.audio->DirActionPanel->show();
        s.form->navigator().showPage(ScreenId::FileMan);
        s.press({vk::Q});
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Audio_Select));
        QVERIFY(s.audio->DirActionPanel->isHidden());
        QCOMPARE(s.form->media().fileman()->Edit10->text(), s.list()->SelectedPath());
    }

    // Open shows the bit rate, the track lines and the cover inside the
    // file; the next title shows its own (none); previous leaves the rate.
    void trackLinesBitRateAndCover()
    {
        Shell s;
        taggedTitle(s.path("Tagged/01 tagged.mp3"));
        touch(s.path("Tagged/02 plain.mp3"));
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        QVERIFY(s.audio->ChangeMP3Dir(s.path("Tagged")));
        s.select(QStringLiteral("01 tagged.mp3"));
        s.audio->Panel35Click();
        QCOMPARE(s.engine->current(), s.path("Tagged/01 tagged.mp3"));
        QCOMPARE(s.audio->TextFader1->text(),
                 s.path("Tagged") +
                     QStringLiteral("\n01 tagged\nHarbour Wind\nAurora Lanes\nTrack 2"));
        QCOMPARE(s.audio->MP3BitRate->text(), QStringLiteral("192 kBit/sec"));
        const QImage cover = s.audio->PlayMP3Image->pixmap().toImage();
        QVERIFY(!cover.isNull());
        QVERIFY(qBlue(cover.pixel(cover.width() / 2, cover.height() / 2)) > 200);

        s.audio->Button9Click();
        QCOMPARE(s.engine->current(), s.path("Tagged/02 plain.mp3"));
        QCOMPARE(s.audio->TextFader1->text(), s.path("Tagged") + QStringLiteral("\n02 plain"));
        QCOMPARE(s.audio->MP3BitRate->text(), QString());

        s.audio->BitBtn2Click();
        QCOMPARE(s.engine->current(), s.path("Tagged/01 tagged.mp3"));
        QCOMPARE(s.audio->MP3BitRate->text(), QString());
    }
};

QTEST_MAIN(TestAudioScreen)
#include "tst_audioscreen.moc"
