#include "controls/filelistbox.h"
#include "controls/movepanel.h"
#include "controls/roundbutton.h"
#include "controls/skinpanel.h"
#include "controls/textfader.h"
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
#include "shell/mainwindow.h"
#include "shell/colors.h"
#include "shell/colorscheme.h"
#include "shell/lookmodule.h"
#include "shell/navigator.h"
#include "support/fakeaudioengine.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QBuffer>
#include <QCheckBox>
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

// A picture of known corners: red top left, blue top right, green below.
void quarteredPicture(const QString &path)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::green);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, x < 32 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    QVERIFY(image.save(path, "JPG", 100));
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

QColor textColour(QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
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
    // excepted folder (any letter case) gets none. The label under the flow
    // asks for the options when the box is ticked, then names the selected
    // entry; unticking empties it.
    void coverFlowFollowsTheFolder()
    {
        Shell s;
        auto *tick = s.form->window()->findChild<QCheckBox *>(QStringLiteral("AudioAlbumPreview"));
        QVERIFY(tick);
        tick->setChecked(true);
        QVERIFY(s.form->media().settings.AudioAlbumPreview);
        QCOMPARE(s.audio->Ipodlabel->text(),
                 QStringLiteral("Coverflow option not enabled - set options !"));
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
        QCOMPARE(s.audio->Ipodlabel->text(), QStringLiteral("01 a"));
        tick->setChecked(false);
        QVERIFY(!s.form->media().settings.AudioAlbumPreview);
        QVERIFY(s.audio->Ipodlabel->text().isEmpty());
        s.press({vk::F8});
        QVERIFY(s.audio->Ipodlabel->text().isEmpty());
        tick->setChecked(true);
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
        QCOMPARE(s.audio->TextFader1->lines().join(QLatin1Char('\n')),
                 s.path("Tagged") +
                     QStringLiteral("\n01 tagged\nHarbour Wind\nAurora Lanes\nTrack 2"));
        QCOMPARE(s.audio->MP3BitRate->text(), QStringLiteral("192 kBit/sec"));
        const QImage cover = s.audio->PlayMP3Image->pixmap().toImage();
        QVERIFY(!cover.isNull());
        QVERIFY(qBlue(cover.pixel(cover.width() / 2, cover.height() / 2)) > 200);

        s.audio->Button9Click();
        QCOMPARE(s.engine->current(), s.path("Tagged/02 plain.mp3"));
        QCOMPARE(s.audio->TextFader1->lines().join(QLatin1Char('\n')),
                 s.path("Tagged") + QStringLiteral("\n02 plain"));
        QCOMPARE(s.audio->MP3BitRate->text(), QString());

        s.audio->BitBtn2Click();
        QCOMPARE(s.engine->current(), s.path("Tagged/01 tagged.mp3"));
        QCOMPARE(s.audio->MP3BitRate->text(), QString());
    }

    // The next letter walks 8-bit codes, at most as many as the list has
    // rows; a first character beyond 255 counts as 255.
    void nextLetter_data()
    {
        QTest::addColumn<QStringList>("entries"); // folders end in "/"
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("expected");
        // Rows the walk never meets: their first character lies outside it.
        const auto filled = [](QStringList entries, int n) {
            for (int i = 0; i < n; ++i)
                entries << QString::number(900 + i) + QStringLiteral(".mp3");
            return entries;
        };
        QTest::newRow("next letter, any case")
            << QStringList{"alpha/", "Bravo.mp3", "beta.mp3"} << "alpha"
            << "beta.mp3";
        QTest::newRow("short list stops before Z") << QStringList{"Alpha/", "Zed.mp3"} << "Alpha"
                                                   << "Alpha";
        // From "Ü" (220) to "$" (36) are 72 codes; "ü" on the way is the
        // letter it starts from.
        QTest::newRow("Ü on to $ with rows enough")
            << filled({"$  Favourites/", "Überland.mp3"}, 70) << "Überland.mp3"
            << "$  Favourites";
        QTest::newRow("Ü stops short of $")
            << filled({"$  Favourites/", "Überland.mp3"}, 60) << "Überland.mp3"
            << "Überland.mp3";
        QTest::newRow("beyond 255 counts as 255")
            << filled({"$  Favourites/", "\u03A9mega.mp3"}, 34) << "\u03A9mega.mp3"
            << "$  Favourites";
        QTest::newRow("the own letter in lower case is no next letter")
            << filled({"alpha/", "Alpha.mp3", "$  Favourites/"}, 230) << "Alpha.mp3"
            << "$  Favourites";
    }

    void nextLetter()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, start);
        QFETCH(QString, expected);
        Shell s;
        for (const QString &e : entries) {
            if (e.endsWith(QLatin1Char('/')))
                QDir(s.path("Letters")).mkpath(e);
            else
                touch(QDir(s.path("Letters")).filePath(e));
        }
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        QVERIFY(s.audio->ChangeMP3Dir(s.path("Letters")));
        s.select(start);
        QCOMPARE(s.list()->SelectedItem(), start);
        s.audio->Button4Click();
        QCOMPARE(s.list()->SelectedItem(), expected);
        QCOMPARE(s.audio->selectedmp32->text(),
                 QStringLiteral("%1 of %2").arg(s.list()->itemIndex() + 1).arg(s.list()->count()));
    }

    // "Go to..." from the action menu opens the letter panel on the last
    // letter (A at first) as a preview; the ring wraps both ways; a letter
    // without rows leaves the selection; C chooses and the panel leaves,
    // and the folder list has the keys again.
    void letterPanel()
    {
        Shell s;
        QDir(s.root).mkpath(QStringLiteral("$  Favourites"));
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        s.audio->rereadFolder();
        TBMW7erMovePanel *letters = s.audio->mover(QStringLiteral("EZTexturePanel4"));
        const auto openLetters = [&] {
            s.press({vk::F3, vk::C});
            QTRY_VERIFY(!s.audio->DirActionPanel->isHidden());
            s.press({vk::F8, vk::F8, vk::F3, vk::C}); // "Go to..."
            QTRY_VERIFY(s.audio->DirActionPanel->isHidden());
            finishSlide(letters);
            QCOMPARE(letters->x(), letters->MinLeft());
        };
        const auto focused = [&] {
            return s.audio->letterButtons.at(s.audio->focusedLetter)->caption();
        };
        openLetters();
        QCOMPARE(focused(), QStringLiteral("A"));
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Alpha"));
        QCOMPARE(s.audio->MP3FilterLabel->text(), QStringLiteral("A"));
        QVERIFY(s.audio->letterButtons.at(s.audio->focusedLetter)->highlighted());
        QVERIFY(s.audio->staticpanel->isHidden());
        QCOMPARE(s.list()->x(), -18);
        QCOMPARE(s.list()->geometry().right() + 1,
                 s.audio->mover(QStringLiteral("MP3_Mover_Dir"))->width() - letters->width());

        s.press({vk::F9}); // A wraps to $
        QCOMPARE(focused(), QStringLiteral("$"));
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("$  Favourites"));
        QCOMPARE(s.audio->selectedmp32->text(), QStringLiteral("3 of 6"));
        QVERIFY(!s.audio->letterButtons.first()->highlighted());
        s.press({vk::F8}); // and $ on to A
        QCOMPARE(focused(), QStringLiteral("A"));
        s.press({vk::F9, vk::F9}); // Z
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Zed.mp3"));
        s.press({vk::F9}); // Y: no rows, the selection stays
        QCOMPARE(focused(), QStringLiteral("Y"));
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Zed.mp3"));
        s.press({vk::C});
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Zed.mp3"));
        finishSlide(letters);
        QCOMPARE(letters->x(), letters->MaxLeft());
        QVERIFY(!s.audio->staticpanel->isHidden());

        openLetters(); // back on the letter used last
        QCOMPARE(focused(), QStringLiteral("Y"));
        s.press({vk::F8, vk::F8, vk::F8}); // Z, $, A
        QCOMPARE(focused(), QStringLiteral("A"));
        s.press({vk::C});
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Alpha"));
        finishSlide(letters);
        s.press({vk::F8}); // the folder list again
        QCOMPARE(s.list()->SelectedItem(), QStringLiteral("Beta"));
    }

    // Toggle Image slides the cover out, the list taking the width, and
    // back in to 210 pixels at the right edge.
    void toggleImageTwice()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        QWidget *cover = s.audio->staticpanel;
        const int W = s.audio->mover(QStringLiteral("MP3_Mover_Dir"))->width();
        const QRect before = cover->geometry();
        s.audio->Panel104Click();
        QCOMPARE(cover->width(), 0);
        QCOMPARE(s.list()->geometry().right() + 1, W);
        s.audio->Panel104Click();
        QCOMPARE(cover->geometry(), before);
        QCOMPARE(cover->width(), 210);
        QCOMPARE(cover->geometry().right(), W);
        QCOMPARE(s.list()->x(), -18);
        QCOMPARE(s.list()->geometry().right() + 1, cover->x() - 1);
        QCOMPARE(s.audio->focusedAction, 0);
    }

    // "Set Ambient" walks its modes through the options' keys; the bars
    // take the cover's colour there and the labels its inverse; the last
    // press brings back the skin and white labels.
    void ambientCycle()
    {
        Shell s;
        touch(s.path("Amb/01 x.mp3"));
        quarteredPicture(s.path("Amb/01 x.jpg"));
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        QVERIFY(s.audio->ChangeMP3Dir(s.path("Amb")));
        s.select(QStringLiteral("01 x.mp3"));
        s.audio->Panel35Click();
        s.timer("SwitchToNowPlayingTimer")->fire();
        finishSlide(s.audio->mover(QStringLiteral("MP3_Mover_Play")));
        TBMW7erMovePanel *options = s.audio->mover(QStringLiteral("MP3OptionsPanel"));
        s.press({vk::F3, vk::C});
        QTRY_VERIFY(options->isMovingIn() || options->x() == options->MinLeft());
        finishSlide(options);
        s.press({vk::F9}); // from "Return" to "Set Ambient"
        QCOMPARE(s.audio->focusedOption, int(AudioScreen::AmbientItem));
        QLabel *item = s.audio->optionItems.at(AudioScreen::AmbientItem);
        const struct
        {
            const char *caption;
            QColor bar;
        } modes[] = {{"Pixl up le", QColor(255, 0, 0)},
                     {"1st line", QColor(128, 0, 128)},
                     {"Pixl up ri", QColor(0, 0, 255)},
                     {"Whole pic", QColor(64, 128, 64)}};
        for (const auto &m : modes) {
            s.press({vk::C});
            QCOMPARE(item->text(), QString::fromLatin1(m.caption));
            for (TEZTexturePanel *bar : {s.audio->EZTexturePanel20, s.audio->EZTexturePanel21}) {
                QCOMPARE(bar->texture().size(), QSize(1, 1));
                QVERIFY2(near(bar->texture().pixelColor(0, 0), m.bar), m.caption);
            }
            const QColor inverse(255 - m.bar.red(), 255 - m.bar.green(), 255 - m.bar.blue());
            QVERIFY2(near(textColour(s.audio->Label29), inverse), m.caption);
            QVERIFY2(near(textColour(s.audio->MP3BitRate), inverse), m.caption);
        }
        s.press({vk::C});
        QCOMPARE(item->text(), QStringLiteral("Set Ambient"));
        QVERIFY(!s.audio->oldtexture1.isNull());
        QCOMPARE(s.audio->EZTexturePanel20->texture(), s.audio->oldtexture1);
        QCOMPARE(s.audio->EZTexturePanel21->texture(), s.audio->oldtexture2);
        QCOMPARE(textColour(s.audio->Label29), QColor(Qt::white));
        QCOMPARE(s.audio->focusedOption, int(AudioScreen::ReturnItem));
    }

    // The fader shows one line after another, fading between them; off,
    // it holds the line it shows.
    void faderLines()
    {
        Shell s;
        taggedTitle(s.path("Tagged/01 tagged.mp3"));
        s.form->SetScreen(pageOf(ScreenId::Audio_Select));
        QVERIFY(s.audio->ChangeMP3Dir(s.path("Tagged")));
        s.select(QStringLiteral("01 tagged.mp3"));
        s.audio->Panel35Click();
        TTextFader *fader = s.audio->TextFader1;
        QVERIFY(fader->isActive());
        QCOMPARE(fader->currentLine(), s.path("Tagged"));
        QCOMPARE(fader->opacity(), 0);
        const int cycle = 2 * TTextFader::kFadeTicks + TTextFader::kHoldTicks;
        for (int i = 0; i < TTextFader::kFadeTicks; ++i)
            fader->tick();
        QCOMPARE(fader->opacity(), 255);
        for (int i = TTextFader::kFadeTicks; i < cycle; ++i)
            fader->tick();
        QCOMPARE(fader->currentLine(), QStringLiteral("01 tagged"));
        fader->tick();
        s.audio->Panel2Click(); // pause: the fader stops on its line
        QVERIFY(!fader->isActive());
        QCOMPARE(fader->currentLine(), QStringLiteral("01 tagged"));
        QCOMPARE(fader->opacity(), 255);
        QCOMPARE(fader->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // The spectrum's pen follows the menu text colour; background black,
    // peaks white.
    void spectrumColours()
    {
        Shell s;
        const TSpectrum &spectrum = s.audio->spectrumBox->spectrum;
        QCOMPARE(spectrum.pen, toQColor(s.form->settings().MenuTextColor));
        s.form->settings().MenuTextColor = 0x0080FF; // orange
        s.form->look().colorScheme().changecolors();
        QCOMPARE(spectrum.pen, QColor(255, 128, 0));
        QCOMPARE(spectrum.background, QColor(Qt::black));
        QCOMPARE(spectrum.peakColour, QColor(Qt::white));
    }
};

QTEST_MAIN(TestAudioScreen)
#include "tst_audioscreen.moc"
