/*
 * Drives the film library page: a key table and a wheel steer a folder list, and each step by the
 * row buttons recomputes the row's codec text, the counter and the marks above and below. Entering
 * the page goes through row(), which jumps straight to the player page while a film plays, and
 * otherwise retries a root folder that was missing when it was set. A click on a row asks
 * chooseVideoRow whether to enter a folder, play a DVD folder or play a file, and hands a play
 * request to the lent player only when no film is active. The player calls selectNextAfterEnd to
 * advance the list after a film, and showPlayError to put a failure on a panel over the page.
 */
#include "media/videoscreen.h"

#include "controls/filelistbox.h"
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/plainlabel.h"
#include "core/core.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "core/timers.h"
#include "media/filmrules.h"
#include "media/videoplayerscreen.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>

namespace velmo {

namespace {

const QString kDir = QStringLiteral("Video_Mover_Dir");
const QString kWheel = QStringLiteral("MinMaxVideoImage1");
const QString kMask = QStringLiteral("*.;*.avi;*.mpg;*.mpeg;*.vob;*.wmv;*.mp4;*.zip");

// Page 5: the wheel, the list steps and up one folder; every key ends here.
class VideoKeys : public KeyTable
{
public:
    // Holds the screen by reference; the constructor hands this table to setKeys as a unique_ptr,
    // so the screen must outlive it.
    explicit VideoKeys(VideoScreen &s) : m_s(s) {}
    // Every key, handled or not, returns Stop, so no key pressed on this page goes past this
    // table.
    KeyFlow handleKey(quint16 key) override
    {
        VideoScreen &s = m_s;
        // F3 presses the wheel and hides both marks; C, Q and Home release it with that key as its
        // meaning, which comes back through OnButtonBack to MinMaxVideoImage1ButtonBack.
        if (key == vk::F3) {
            s.wheel(kWheel)->Press();
            s.MoreWaitingAbove_indicator2->hide();
            s.MoreWaitingBelow_indicator2->hide();
        } else if (key == vk::C || key == vk::Q || key == vk::Home) {
            s.wheel(kWheel)->Release(key);
        } else if (key == vk::F9) {
            s.Button18Click();
        } else if (key == vk::F8) {
            s.Button17Click();
        } else if (key == vk::Z) {
            s.Button20Click();
        }
        return KeyFlow::Stop;
    }

private:
    VideoScreen &m_s;
};

} // namespace

VideoScreen::VideoScreen(HapticsControl &haptics, QObject *parent)
    : SimpleScreen(
          ScreenId::Video_Select, {kDir}, {{kWheel, kDir}}, QStringLiteral("Label52"),
          [this](SimpleScreen &, Navigation &nav) { row(nav); }, parent),
      m_haptics(haptics)
{
    setKeys(std::make_unique<VideoKeys>(*this));
}

void VideoScreen::row(Navigation &nav)
{
    // A film that plays is what the library shows.
    if (player && player->MovieActive) {
        nav.showPage(ScreenId::Video_Play);
        m_haptics.SetHaptics(2);
        return;
    }
    // The root was missing when it was set: try again, and say so if it
    // still is.
    if (m_rootPending && VideoListBox->SetDirectory(m_root)) {
        // Cleared only when the listing succeeds, so a root that is still missing is tried again
        // on every entry to the page.
        m_rootPending = false;
        SetVideoSelector();
    }
    // A list that has rows but no selection gets row 0, so a wheel click has a row to act on.
    if (VideoListBox->itemIndex() < 0 && VideoListBox->count() > 0) {
        VideoListBox->setItemIndex(0);
        SetVideoSelector();
    }
    nav.showTitle(nav.mediaCaption(1));
    setTitle(nav.mediaCaption(1));
    nav.showPage(ScreenId::Video_Select);
    // The folder view slides back in if Q had sent it out.
    mover(kDir)->MoveInIfOut();
    if (m_core)
        m_core->debugOut(QStringLiteral("SetScreen(ActivePage_Video_Dir)"));
    m_haptics.SetHaptics(2);
}

void VideoScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    m_core = &shell.core;
    setTitle(QStringLiteral("Select Directory or Movie"));
    // When the folder view finishes moving out, the page hands over to the media menu.
    onMoveOut(kDir, [](Navigation &nav) { nav.SetScreen(ScreenId::Media); });
    connect(wheel(kWheel), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxVideoImage1ButtonBack(meaning); });

    QWidget *dir = mover(kDir);
    VideoListBox = new TBMW7erListbox(dir);
    VideoListBox->setObjectName(QStringLiteral("VideoListBox"));
    VideoListBox->applyRowGeometry();
    VideoListBox->setFontColor(Qt::white);
    // Width is the folder view less a 72 px left margin and 20 px on the right, at least 100: a
    // 640 px view gives 548.
    VideoListBox->setGeometry(72, 69, qMax(100, dir->width() - 72 - 20), 385);
    VideoListBox->SetMask(kMask);
    // log is lent by the rest of the program and may be unset, so each line is passed on only when
    // it is.
    connect(VideoListBox, &TBMW7erListbox::logLine, this, [this](const QString &line) {
        if (log)
            log(line);
    });
    connect(VideoListBox, &TBMW7erListbox::clicked, this, [this] {
        m_haptics.SetHaptics(2);
        VideoListboxClick();
    });
    selectedvid = plainLabel(QStringLiteral("selectedvid"), {}, dir, QRect(80, 40, 400, 26));
    MoreWaitingAbove_indicator2 = plainLabel(QStringLiteral("MoreWaitingAbove_indicator2"), {}, dir,
                                             QRect(dir->width() - 60, 60, 24, 24));
    MoreWaitingBelow_indicator2 = plainLabel(QStringLiteral("MoreWaitingBelow_indicator2"), {}, dir,
                                             QRect(dir->width() - 60, 430, 24, 24));
    // The symbol font's characters stay as state; the labels draw triangles.
    MoreWaitingAbove_indicator2->setProperty("symbol", QStringLiteral("p"));
    MoreWaitingAbove_indicator2->setText(QStringLiteral("\u25B2"));
    MoreWaitingBelow_indicator2->setProperty("symbol", QStringLiteral("q"));
    MoreWaitingBelow_indicator2->setText(QStringLiteral("\u25BC"));
    MoreWaitingAbove_indicator2->hide();
    MoreWaitingBelow_indicator2->hide();
    // Lets eventFilter see the folder view's resizes and re-lay the list and the marks.
    dir->installEventFilter(this);

    VideErrorPanel = new QWidget(page());
    VideErrorPanel->setObjectName(QStringLiteral("VideErrorPanel"));
    VideErrorPanel->setGeometry(90, 200, 460, 80);
    VideErrorPanel->setStyleSheet(QStringLiteral("background: black;"));
    VideErrorLabel = plainLabel(QStringLiteral("VideErrorLabel"), {}, VideErrorPanel,
                                QRect(10, 10, 440, 60), 22);
    VideErrorLabel->setAlignment(Qt::AlignCenter);
    VideErrorLabel->setWordWrap(true);
    VideErrorPanel->hide();
    // The timer comes from the shell's named timers; its timeout hides the error panel.
    VideErrorPanelDisappearTimer = shell.timers.get(QStringLiteral("VideErrorPanelDisappearTimer"));
    connect(VideErrorPanelDisappearTimer, &NamedTimer::timeout, this,
            &VideoScreen::VideErrorPanelDisappearTimerTimer);
}

bool VideoScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The skin sizes the folder view after it is built: the list follows.
    QWidget *dir = mover(kDir);
    if (watched == dir && event->type() == QEvent::Resize) {
        // Must stay the same geometry as in build, or the list jumps on the first resize.
        VideoListBox->setGeometry(72, 69, qMax(100, dir->width() - 72 - 20), 385);
        MoreWaitingAbove_indicator2->move(dir->width() - 60, 60);
        MoreWaitingBelow_indicator2->move(dir->width() - 60, 430);
    }
    return SimpleScreen::eventFilter(watched, event);
}

void VideoScreen::applySkin(const SkinImages &)
{
    // Before build has run there is no core and so no skin folder to load from.
    if (!m_core)
        return;
    VideoListBox->setSkinPath(m_core->SkinFolder);
    // A skin that fails to load is only logged; the list keeps working without it.
    if (!VideoListBox->LoadSkin() && log)
        log(TBMW7erListbox::missingSkinMessage(m_core->SkinFolder));
}

bool VideoScreen::setVideoFolder(const QString &folder)
{
    // A root that is not there yet (a drive not mounted, no demo films) is
    // kept and tried again when the library is opened; only then does its
    // absence reach the log.
    m_root = folder;
    // m_root keeps the text even when the folder is missing, so row() can retry it.
    m_rootPending = !QFileInfo(folder).isDir();
    if (m_rootPending)
        return false;
    // A folder that exists but cannot be listed returns false with m_rootPending false, so it is
    // not retried.
    if (!VideoListBox->SetDirectory(folder))
        return false;
    SetVideoSelector();
    MoreWaitingAbove_indicator2->hide();
    MoreWaitingBelow_indicator2->hide();
    return true;
}

void VideoScreen::SetVideoSelector()
{
    const int i = VideoListBox->itemIndex();
    const QString path = VideoListBox->SelectedPath();
    // No row or no path clears the codec, so the counter shows none.
    if (i < 0 || path.isEmpty()) {
        CurrentCodec.clear();
        return;
    }
    if (VideoListBox->ItemIsFolder(i)) {
        // No codec of the file selected before lingers on a folder row.
        CurrentCodec =
            chooseVideoRow(path, true) == VideoChoice::PlayDvd ? QStringLiteral("MPG") : QString();
        return;
    }
    // A file's codec text comes from the FourCC read out of the file at that path.
    CurrentCodec = codecText(GetFourCC(path));
    if (m_core)
        m_core->debugOut(QStringLiteral("fourcc=") + CurrentCodec);
}

void VideoScreen::setCounter()
{
    // The counter text is built from the index, the row count and CurrentCodec, so
    // SetVideoSelector must run first.
    selectedvid->setText(
        videoCounterText(VideoListBox->itemIndex(), VideoListBox->count(), CurrentCodec));
}

void VideoScreen::UpdateMoreIndicators()
{
    const int count = VideoListBox->count();
    const int top = VideoListBox->topIndex();
    // The mark above depends on the selected row and the top row, the mark below only on the count
    // and the top row.
    MoreWaitingAbove_indicator2->setVisible(moreAboveMark(count, VideoListBox->itemIndex(), top));
    MoreWaitingBelow_indicator2->setVisible(moreBelowMark(count, top));
}

void VideoScreen::Button17Click()
{
    const int i = VideoListBox->itemIndex();
    // At the last row nothing moves and there is no wrap; an empty list also stops here, since -1
    // >= 0 - 1.
    if (i >= VideoListBox->count() - 1)
        return;
    VideoListBox->setItemIndex(i + 1);
    SetVideoSelector();
    setCounter();
    UpdateMoreIndicators();
}

void VideoScreen::Button18Click()
{
    const int i = VideoListBox->itemIndex();
    // Covers both row 0 and no selection (-1).
    if (i <= 0)
        return;
    VideoListBox->setItemIndex(i - 1);
    SetVideoSelector();
    setCounter();
    UpdateMoreIndicators();
}

void VideoScreen::Button20Click()
{
    // The folder just left is not selected again: row 0, as after any change.
    VideoListBox->SetDirectory(resolvedRowPath(VideoListBox->Directory() + QStringLiteral("/..")));
    // An empty parent leaves no row selected; SetVideoSelector then clears the codec.
    if (VideoListBox->count() > 0)
        VideoListBox->setItemIndex(0);
    SetVideoSelector();
}

void VideoScreen::VideoListboxClick()
{
    // A new click hides the error left by the last failed play.
    VideErrorPanel->hide();
    const int i = VideoListBox->itemIndex();
    const QString path = VideoListBox->SelectedPath();
    if (i < 0 || path.isEmpty())
        return;
    const bool folder = VideoListBox->ItemIsFolder(i);
    switch (chooseVideoRow(path, folder)) {
    case VideoChoice::EnterFolder: {
        const QString target = resolvedRowPath(path);
        // The folder is listed again only when the resolved target differs from the one shown; row
        // 0 is selected either way.
        if (target != VideoListBox->Directory())
            VideoListBox->SetDirectory(target);
        if (VideoListBox->count() > 0)
            VideoListBox->setItemIndex(0);
        SetVideoSelector();
        break;
    }
    case VideoChoice::PlayDvd:
        // The codec is set before playing so CurrentCodec reads "MPG" for the DVD folder; the
        // resolved folder path is played with the dvd flag.
        SetVideoSelector();
        // While a film plays a click does nothing here: the player is never restarted from the
        // library.
        if (player && !player->MovieActive)
            player->PlayVideoFile(resolvedRowPath(path), true);
        break;
    case VideoChoice::PlayFile:
        if (player && !player->MovieActive)
            player->PlayVideoFile(path, false);
        break;
    }
}

void VideoScreen::MinMaxVideoImage1ButtonBack(quint16 meaning)
{
    // C acts as a click on the row, Q sends the folder view out (and so on to the media menu),
    // Home goes up a folder and releases the wheel.
    if (meaning == vk::C) {
        VideoListboxClick();
    } else if (meaning == vk::Q) {
        mover(kDir)->MoveOut();
    } else if (meaning == vk::Home) {
        Button20Click();
        wheel(kWheel)->Release();
    }
}

QString VideoScreen::selectNextAfterEnd()
{
    const int count = VideoListBox->count();
    if (count <= 0)
        return {};
    const int i = VideoListBox->itemIndex();
    // Wraps: with 5 rows, index 4 goes to 0, and no selection (-1) goes to 0.
    VideoListBox->setItemIndex(i + 1 < count ? i + 1 : 0);
    SetVideoSelector();
    const int now = VideoListBox->itemIndex();
    // A folder row gives an empty path, so the caller has no file to play.
    return VideoListBox->ItemIsFolder(now) ? QString() : VideoListBox->SelectedPath();
}

void VideoScreen::showPlayError(const QString &text)
{
    VideErrorLabel->setText(text);
    VideErrorPanel->show();
    // Raised so it lies over the folder view.
    VideErrorPanel->raise();
    VideErrorPanelDisappearTimer->setInterval(kErrorShownMs);
}

void VideoScreen::VideErrorPanelDisappearTimerTimer()
{
    // The timer is stopped first so the panel is hidden once per timeout.
    VideErrorPanelDisappearTimer->stop();
    VideErrorPanel->hide();
}

void VideoScreen::slideOutToMedia()
{
    TBMW7erMovePanel *dir = mover(kDir);
    // A parked folder view has no slide whose end could switch pages, so the switch happens here;
    // otherwise the end of MoveOut runs the handler set in build.
    if (dir->isParked())
        shell()->navigation.SetScreen(ScreenId::Media);
    else
        dir->MoveOut();
}

} // namespace velmo
