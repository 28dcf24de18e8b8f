/*
 * Runs the audio page: a SimpleScreen with four sliding panels (folder view, now playing, letters,
 * options) and three named wheels. build creates all widgets and timers; AudioKeys decides what
 * each controller key does from which panels are in, and wheel releases reach the ButtonBack
 * handlers. The browser keeps MP3Listbox's selected row as its state, and each move refreshes the
 * cover, the counter and the cover flow. PlayMP3File starts TMP5Player, and MP3Timer polls it,
 * starting the next or a random title when position and length both read 0. focusedAction,
 * focusedOption and focusedLetter hold the highlighted entry of each ring, with -1 for none.
 */
#include "media/audioscreen.h"

#include "controls/filelistbox.h"
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/plainlabel.h"
#include "controls/roundbutton.h"
#include "controls/skinpanel.h"
#include "controls/textfader.h"
#include "core/core.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "core/skinloader.h"
#include "core/timers.h"
#include "media/albumcube.h"
#include "media/ambient.h"
#include "media/coverflow.h"
#include "media/covers.h"
#include "media/favourites.h"
#include "platform/audioengine.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSlider>

namespace velmo {

namespace {

// Panels and wheels are reached by these names through mover() and wheel(), which resolve them on
// each call.
const QString kDir = QStringLiteral("MP3_Mover_Dir");
const QString kPlay = QStringLiteral("MP3_Mover_Play");
const QString kOptions = QStringLiteral("MP3OptionsPanel");
const QString kLetters = QStringLiteral("EZTexturePanel4");
const QString kDirWheel = QStringLiteral("MinMaxMP3DirImage1");
const QString kPlayWheel = QStringLiteral("MinMaxMP3PlayImage1");
const QString kExtraWheel = QStringLiteral("MinMaxExtraImage1");
// Rows the list shows at once, used to decide whether more rows wait below.
constexpr int kVisibleRows = 7;
// Upper bounds on attempts when the next or a random title cannot be played, so a folder of
// unplayable files cannot loop forever.
constexpr int kNextTries = 50;
constexpr int kRandomTries = 50;
// The action menu's focus ring, in the order the turns walk it.
const char *const kActions[][2] = {{"Panel35", "Open"},     {"Panel90", "Toggle"},
                                   {"Panel51", "Go to..."}, {"Panel40", "Random"},
                                   {"Panel14", "Manage"},   {"Panel104", "Toggle Image"}};
// The values are row indices into kActions and actions; focusedAction holds one of them or -1.
enum Action { Open, Toggle, GoTo, Random, Manage, ToggleImage };
// The letter ring: Panel52 "A" ... Panel77 "Z", then Panel78 "$".
constexpr int kLetterCount = 27;
// The cover column's full width and the slide step of Panel104Click. Example: sliding out gives
// widths 170, 130, 90, 50, 10 and 0; sliding in gives 40, 80, 120, 160, 200 and 210.
constexpr int kCoverWidth = 210;
constexpr int kImageStep = 40;
// optionItems is read by index through PauseItem, CopyToFavItem, RandomItem and the other item
// names, so reordering these rows changes which label each name reaches.
const char *const kOptionItems[][2] = {{"panel11", "Directory"},   {"Panel19", "Set Ambient"},
                                       {"panel9", "Return"},       {"panel2", "Pause"},
                                       {"Panel3", "Copy to Fav."}, {"Panel4", "Stop"},
                                       {"Panel20", "Rnd is Off"}};

// A null panel and a panel in mid-slide count as neither fully in nor fully out.
bool fullyIn(TBMW7erMovePanel *p)
{
    return p && p->x() == p->MinLeft();
}

bool fullyOut(TBMW7erMovePanel *p)
{
    return p && p->x() == p->MaxLeft();
}

// The page-1 keys: the playing view, its options, the folder list and the
// folder actions, asked in that order.
class AudioKeys : public KeyTable
{
public:
    explicit AudioKeys(AudioScreen &s) : m_s(s) {}
    // Cases are tried in order: now playing without options, now playing with options, folder
    // list, letter ring, action panel; the first matching case decides the key.
    KeyFlow handleKey(quint16 key) override
    {
        AudioScreen &s = m_s;
        TBMW7erMovePanel *play = s.mover(kPlay);
        TBMW7erMovePanel *dir = s.mover(kDir);
        TBMW7erMovePanel *options = s.mover(kOptions);
        // The options count as shown whenever they are visible and not parked at MaxLeft,
        // including while they slide.
        const bool optionsShown = options && !options->isHidden() && !fullyOut(options);
        // The now-playing panel counts as in when its left edge lies inside the 640-pixel-wide
        // screen; turns then seek 4 seconds either way.
        if (play && play->x() < 640 && !optionsShown) {
            if (key == vk::F8)
                s.SeekMP3Forward(4);
            else if (key == vk::F9)
                s.SeekMP3Back(4);
            else if (key == vk::F3)
                s.wheel(kPlayWheel)->Press();
            else if (key == vk::C || key == vk::Q || key == vk::Home)
                s.wheel(kPlayWheel)->Release(key);
            // Every key ends here while the now-playing view has the screen, including keys it
            // does not handle.
            return KeyFlow::Stop;
        }
        if (play && play->x() < 640 && optionsShown) {
            // The option ring does not wrap: F8 stops at the last item, F9 at the first, and turns
            // do nothing while no item is focused.
            if (key == vk::C)
                s.runFocusedOption();
            else if (key == vk::Q)
                s.Panel9Click();
            else if (key == vk::F8 && s.focusedOption >= 0)
                s.focusOption(qMin(s.focusedOption + 1, int(s.optionItems.size()) - 1));
            else if (key == vk::F9 && s.focusedOption >= 0)
                s.focusOption(qMax(s.focusedOption - 1, 0));
            return KeyFlow::Stop;
        }
        if (!dir || dir->isHidden())
            return KeyFlow::Continue;
        // F9 moves up through Button2Click and F8 moves down through Button1Click; both stop at
        // the ends of the list.
        if (s.DirActionPanel->isHidden() && !s.lettersIn()) {
            if (key == vk::F9) {
                s.Button2Click();
            } else if (key == vk::F8) {
                s.Button1Click();
            } else if (key == vk::F3) {
                s.wheel(kDirWheel)->Press();
                // The more-rows arrows are hidden on each wheel press.
                s.MoreWaitingAbove_indicator->hide();
                s.MoreWaitingBelow_indicator->hide();
            } else if (key == vk::C || key == vk::Q || key == vk::Home) {
                s.wheel(kDirWheel)->Release(key);
            }
            return KeyFlow::Stop;
        }
        if (s.DirActionPanel->isHidden()) {
            // The letter ring wraps at both ends; C chooses the letter and
            // lets the key go on.
            const int n = int(s.letterButtons.size());
            // C chooses the focused letter and then returns Continue, so later tables also see the
            // key.
            if (key == vk::C) {
                if (s.focusedLetter >= 0)
                    s.Panel52Click(s.letterButtons.at(s.focusedLetter));
                return KeyFlow::Continue;
            }
            // Example with 27 letters: F8 on index 26 gives 0, and F9 on 0 gives 26.
            if (key == vk::F8 && s.focusedLetter >= 0)
                s.focusLetter((s.focusedLetter + 1) % n);
            else if (key == vk::F9 && s.focusedLetter >= 0)
                s.focusLetter((s.focusedLetter + n - 1) % n);
            return KeyFlow::Stop;
        }
        if (!s.DirActionPanel->isHidden()) {
            if (key == vk::F3) {
                s.wheel(kExtraWheel)->Press();
            } else if (key == vk::C || key == vk::Q) {
                s.wheel(kExtraWheel)->Release(key);
            } else if (s.focusedAction < 0) {
                s.focusAction(Open);
            } else if (key == vk::F8) {
                s.focusAction(qMin(s.focusedAction + 1, int(s.actions.size()) - 1));
            } else if (key == vk::F9) {
                s.focusAction(qMax(s.focusedAction - 1, 0));
            }
            return KeyFlow::Stop;
        }
        return KeyFlow::Continue;
    }

private:
    AudioScreen &m_s;
};

} // namespace

SpectrumBox::SpectrumBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MP3player"));
    // The widget declares that it paints its whole area, so Qt does not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QList<ColorRole> SpectrumBox::colorRoles() const
{
    return {ColorRole::Pen, ColorRole::Peak, ColorRole::Background};
}

// Roles other than these three change no colour but still schedule a repaint.
void SpectrumBox::setRoleColor(ColorRole role, const QColor &color)
{
    if (role == ColorRole::Pen)
        spectrum.pen = color;
    else if (role == ColorRole::Peak)
        spectrum.peakColour = color;
    else if (role == ColorRole::Background)
        spectrum.background = color;
    update();
}

void SpectrumBox::frame(const QVector<float> &magnitudes)
{
    spectrum.update(magnitudes);
    update();
}

void SpectrumBox::paintEvent(QPaintEvent *)
{
    // The off-screen image is reallocated only when the widget size changes; spectrum.paint draws
    // into it before it is copied to the screen.
    if (m_image.size() != size())
        m_image = QImage(size(), QImage::Format_RGB32);
    spectrum.paint(m_image);
    QPainter(this).drawImage(0, 0, m_image);
}

AudioScreen::AudioScreen(HapticsControl &haptics, AudioEngine &engine, QObject *parent)
    : SimpleScreen(
          ScreenId::Audio_Select, {kDir, kPlay, kLetters, kOptions},
          {{kExtraWheel, {}}, {kDirWheel, kDir}, {kPlayWheel, kPlay}}, QStringLiteral("Label48"),
          [this](SimpleScreen &, Navigation &nav) {
              // On show, the title becomes mediaCaption(0) in both the navigation and this screen,
              // and the counter is cleared before SetMP3Selector runs.
              m_haptics.SetHaptics(2);
              nav.showTitle(nav.mediaCaption(0));
              setTitle(nav.mediaCaption(0));
              nav.showPage(ScreenId::Audio_Select);
              Audio_SelectShow();
              m_haptics.SetHaptics(2);
              selectedmp32->clear();
              SetMP3Selector();
              nav.repaint();
          },
          parent),
      m_haptics(haptics), m_player(engine)
{
    setKeys(std::make_unique<AudioKeys>(*this));
}

void AudioScreen::build(ShellContext &shell)
{
    // The base build runs before any mover() or wheel() lookup below.
    SimpleScreen::build(shell);
    m_core = &shell.core;
    // The cover finder is rebuilt from the program folder and the stars read from it.
    m_covers = CoverFinder(m_core->ProgramFolder, readStars(m_core->ProgramFolder));
    setTitle(QStringLiteral("Select Directory or Title"));
    // Moving the folder view out returns to the media screen; moving the options out hides them.
    onMoveOut(kDir, [](Navigation &nav) { nav.SetScreen(ScreenId::Media); });
    onMoveOut(kOptions, [this](Navigation &) { mover(kOptions)->hide(); });
    // Once the now-playing view has slid in, the folder view behind it is hidden.
    connect(mover(kPlay), &TBMW7erMovePanel::OnMoveInComplete, this,
            [this] { mover(kDir)->hide(); });
    for (const auto &[name, handler] :
         {std::pair{kDirWheel, &AudioScreen::MinMaxMP3DirImage1ButtonBack},
          std::pair{kExtraWheel, &AudioScreen::MinMaxExtraImage1ButtonBack},
          std::pair{kPlayWheel, &AudioScreen::MinMaxMP3PlayImage1ButtonBack}}) {
        // The member pointer is copied into h so the lambda captures a plain value rather than the
        // structured binding.
        const auto h = handler;
        connect(wheel(name), &MinMaxWheel::OnButtonBack, this,
                [this, h](MinMaxWheel *, quint16 meaning) { (this->*h)(meaning); });
    }
    wheel(kExtraWheel)->hide();

    // The folder view.
    QWidget *dir = mover(kDir);
    MP3Listbox = new TBMW7erListbox(dir);
    MP3Listbox->setObjectName(QStringLiteral("MP3Listbox"));
    MP3Listbox->applyRowGeometry();
    MP3Listbox->setFontColor(Qt::white);
    // The list fills the panel from x 72 up to the 210-pixel cover column at the right.
    MP3Listbox->setGeometry(72, 69, dir->width() - 210 - 72, 385);
    MP3Listbox->SetMask(QStringLiteral("*.;*.mp3;*.wma;*.ogg"));
    connect(MP3Listbox, &TBMW7erListbox::logLine, this, [this](const QString &line) {
        if (log)
            log(line);
    });
    // A click on a row acts like the Open action and hides both arrows first.
    connect(MP3Listbox, &TBMW7erListbox::clicked, this, [this] {
        m_haptics.SetHaptics(2);
        MoreWaitingAbove_indicator->hide();
        MoreWaitingBelow_indicator->hide();
        Panel35Click();
    });
    selectedmp32 = plainLabel(QStringLiteral("selectedmp32"), {}, dir, QRect(80, 40, 200, 26));
    MoreWaitingAbove_indicator =
        plainLabel(QStringLiteral("MoreWaitingAbove_indicator"), QStringLiteral("p"), dir,
                   QRect(dir->width() - 240, 60, 24, 24));
    MoreWaitingBelow_indicator =
        plainLabel(QStringLiteral("MoreWaitingBelow_indicator"), QStringLiteral("q"), dir,
                   QRect(dir->width() - 240, 430, 24, 24));
    // The symbol font's characters stay as state; the labels draw triangles.
    MoreWaitingAbove_indicator->setProperty("symbol", QStringLiteral("p"));
    // The property keeps the symbol-font character the state was known by; the visible text is a
    // Unicode triangle.
    MoreWaitingAbove_indicator->setText(QStringLiteral("\u25B2"));
    MoreWaitingBelow_indicator->setProperty("symbol", QStringLiteral("q"));
    MoreWaitingBelow_indicator->setText(QStringLiteral("\u25BC"));
    MoreWaitingAbove_indicator->hide();
    MoreWaitingBelow_indicator->hide();
    staticpanel = new QWidget(dir);
    staticpanel->setObjectName(QStringLiteral("staticpanel"));
    staticpanel->setGeometry(dir->width() - 210, 69, 210, 385);
    StaticImage = new QLabel(staticpanel);
    StaticImage->setObjectName(QStringLiteral("StaticImage"));
    StaticImage->setGeometry(0, 0, 210, 210);
    StaticImage->setAlignment(Qt::AlignCenter);
    // The covers of the folder under its own cover.
    ipodpanel = new QWidget(staticpanel);
    ipodpanel->setObjectName(QStringLiteral("ipodpanel"));
    ipodpanel->setGeometry(0, 215, 210, 170);
    CoverFlowView = new TFrameCoverFlow(ipodpanel);
    CoverFlowView->setGeometry(0, 0, ipodpanel->width(), ipodpanel->height() - 22);
    // The selected entry's name under its cover.
    Ipodlabel = plainLabel(QStringLiteral("Ipodlabel"), {}, ipodpanel,
                           QRect(0, ipodpanel->height() - 22, ipodpanel->width(), 22), 14);
    Ipodlabel->setAlignment(Qt::AlignCenter);
    DirActionPanel = new QWidget(dir);
    DirActionPanel->setObjectName(QStringLiteral("DirActionPanel"));
    // Height fits the title strip of 40 pixels plus six rows of 44.
    DirActionPanel->setGeometry(dir->width() - 250, 80, 240, 6 * 44 + 40);
    DirActionPanel->setStyleSheet(QStringLiteral("background: #202428;"));
    plainLabel(QStringLiteral("DirActionTitle"), QStringLiteral("Directory Action"), DirActionPanel,
               QRect(10, 4, 220, 32), 22);
    // Labels are added in kActions order, so each index matches the Action enum.
    for (int i = 0; i < 6; ++i)
        actions << plainLabel(QString::fromLatin1(kActions[i][0]),
                              QString::fromLatin1(kActions[i][1]), DirActionPanel,
                              QRect(20, 40 + i * 44, 210, 40), 26);
    DirActionPanel->hide();
    // Beside the counter, left of where the letter panel comes in.
    Label7 = plainLabel(QStringLiteral("Label7"), QStringLiteral("Dir Navigation"), dir,
                        QRect(72, 12, 120, 26), 16);
    Label7->hide();
    layoutFolderView(true);
    dir->installEventFilter(this);

    // The letter panel.
    QWidget *letters = mover(kLetters);
    MP3FilterLabel =
        plainLabel(QStringLiteral("MP3FilterLabel"), {}, letters, QRect(70, 40, 200, 50), 40);
    // 27 round buttons in a six-column grid. Example: i = 26 ("$") sits at column 2, row 4, that
    // is (148, 316).
    for (int i = 0; i < kLetterCount; ++i) {
        auto *b = new TBMWRoundpanel(letters);
        b->setObjectName(QStringLiteral("Panel%1").arg(52 + i));
        b->setCaption(i < 26 ? QString(QChar(u'A' + i)) : QStringLiteral("$"));
        b->setGeometry(40 + (i % 6) * 54, 100 + (i / 6) * 54, 48, 48);
        // A dark face: the grey and white letters must read on it.
        b->setColor(QColor(28, 32, 36));
        connect(b, &TjanRoundButton::clicked, this, [this, b] { Panel52Click(b); });
        letterButtons << b;
        // Each button starts in the unfocused look of small grey text with no highlight.
        Panel52Exit(b);
    }
    letters->hide();

    // The now-playing view.
    QWidget *play = mover(kPlay);
    PlayMP3Image = new QLabel(play);
    PlayMP3Image->setObjectName(QStringLiteral("PlayMP3Image"));
    PlayMP3Image->setGeometry(80, 60, 220, 220);
    PlayMP3Image->setAlignment(Qt::AlignCenter);
    PlayMP3Image->hide();
    // The cover shows on the turning box.
    FrameCube = new TFrameCube(play);
    FrameCube->setGeometry(20, 10, 290, 280);
    TextFader1 = new TTextFader(play);
    TextFader1->setObjectName(QStringLiteral("TextFader1"));
    TextFader1->setGeometry(310, 150, 250, 48);
    Mp3StatusIndicator =
        plainLabel(QStringLiteral("Mp3StatusIndicator"), {}, play, QRect(80, 300, 40, 32), 26);
    Mp3StatusIndicator->setProperty("symbol", QStringLiteral("<"));
    Mp3StatusIndicator->setText(QStringLiteral("\u25A0"));
    EZTexturePanel20 = new TEZTexturePanel(play);
    EZTexturePanel20->setObjectName(QStringLiteral("EZTexturePanel20"));
    EZTexturePanel20->setGeometry(126, 298, 440, 36);
    // The play wheel's parent is used only if it is a TEZTexturePanel; otherwise the pointer is
    // null, which the ambient code checks before use.
    EZTexturePanel21 = qobject_cast<TEZTexturePanel *>(wheel(kPlayWheel)->parentWidget());
    Label29 = plainLabel(QStringLiteral("Label29"), {}, EZTexturePanel20, QRect(4, 2, 220, 32), 22);
    MP3BitRate =
        plainLabel(QStringLiteral("MP3BitRate"), {}, EZTexturePanel20, QRect(234, 2, 200, 32));
    MP3ProgressBar = new QSlider(Qt::Horizontal, play);
    MP3ProgressBar->setObjectName(QStringLiteral("MP3ProgressBar"));
    MP3ProgressBar->setRange(0, 100);
    MP3ProgressBar->setSingleStep(2);
    MP3ProgressBar->setGeometry(80, 340, 480, 20);
    MP3ProgressBar->setEnabled(false);
    // The second bar shows MP3ProgressBar's value as a percentage from 0 to 100.
    MP3ProgressBar_flickerfree = new QSlider(Qt::Horizontal, play);
    MP3ProgressBar_flickerfree->setObjectName(QStringLiteral("MP3ProgressBar_flickerfree"));
    MP3ProgressBar_flickerfree->setRange(0, 100);
    MP3ProgressBar_flickerfree->setGeometry(80, 362, 480, 12);
    MP3ProgressBar_flickerfree->setEnabled(false);
    spectrumBox = new SpectrumBox(play);
    spectrumBox->setGeometry(80, 380, 480, 90);
    // Each spectrum frame from the player hands the engine's current magnitudes to the box, which
    // repaints.
    connect(&m_player, &TMP5Player::spectrumFrame, this,
            [this] { spectrumBox->frame(m_player.engine().spectrum()); });

    // The options of the now-playing view, in the order the turns walk them.
    QWidget *options = mover(kOptions);
    for (int i = 0; i < 7; ++i)
        optionItems << plainLabel(QString::fromLatin1(kOptionItems[i][0]),
                                  QString::fromLatin1(kOptionItems[i][1]), options,
                                  QRect(20, 40 + i * 52, 260, 44), 26);
    panel2 = optionItems.at(PauseItem);
    Panel3 = optionItems.at(CopyToFavItem);
    Panel20 = optionItems.at(RandomItem);
    // Random stays disabled until Panel40Click starts random play.
    Panel20->setEnabled(false);
    // -1 greys every option: none is focused until the options slide in.
    focusOption(-1);
    options->hide();

    MP3Timer = shell.timers.add(QStringLiteral("MP3Timer"), QStringLiteral("MP3TimerTimer"));
    connect(MP3Timer, &NamedTimer::timeout, this, &AudioScreen::MP3TimerTimer);
    SwitchToNowPlayingTimer = shell.timers.add(QStringLiteral("SwitchToNowPlayingTimer"),
                                               QStringLiteral("SwitchToNowPlayingTimerTimer"));
    connect(SwitchToNowPlayingTimer, &NamedTimer::timeout, this,
            &AudioScreen::SwitchToNowPlayingTimerTimer);
    MP3OptionsPanelDisappearTimer =
        shell.timers.add(QStringLiteral("MP3OptionsPanelDisappearTimer"),
                         QStringLiteral("MP3OptionsPanelDisappearTimerTimer"));
    // The disappear timer stops itself and slides the options out, but only while they are shown.
    connect(MP3OptionsPanelDisappearTimer, &NamedTimer::timeout, this, [this] {
        TBMW7erMovePanel *o = mover(kOptions);
        if (o->isHidden())
            return;
        MP3OptionsPanelDisappearTimer->stop();
        o->MoveOut();
        m_haptics.SetHaptics(2);
    });
    MyCadencer = shell.timers.add(QStringLiteral("MyCadencer"), QStringLiteral("MyCadencerTimer"));
    connect(MyCadencer, &NamedTimer::timeout, this, &AudioScreen::MyCadencerTimer);
}

void AudioScreen::applySkin(const SkinImages &skin)
{
    // Before build has run there is no core, and nothing is skinned.
    if (!m_core)
        return;
    // Ambient off brings these back.
    oldtexture1 = skin.get(QStringLiteral("EZTexturePanel20"));
    oldtexture2 = skin.get(QStringLiteral("EZTexturePanel21"));
    EZTexturePanel20->setTexture(oldtexture1, false);
    // Each letter's highlight image comes from the skin folder's Icons.
    for (TBMWRoundpanel *b : letterButtons)
        b->setHighlightImagePath(m_core->SkinFolder + QStringLiteral("Icons/circle.gif"));
    MP3Listbox->setSkinPath(m_core->SkinFolder);
    // A skin the list cannot load is reported through log, if one is set.
    if (!MP3Listbox->LoadSkin() && log)
        log(TBMW7erListbox::missingSkinMessage(m_core->SkinFolder));
}

// --- browser ---

void AudioScreen::setCounter(bool afterFolderChange)
{
    // Example: after a folder change with 12 rows the counter reads " 1 of 12" with a leading
    // blank; at row index 4 it reads "5 of 12".
    const int n = MP3Listbox->count();
    if (afterFolderChange)
        selectedmp32->setText(QStringLiteral(" 1 of %1").arg(n));
    else
        selectedmp32->setText(QStringLiteral("%1 of %2").arg(MP3Listbox->itemIndex() + 1).arg(n));
}

// On failure a debug line is written and false returned with nothing else changed; on success the
// file-manager path, the arrows and, if enabled, the cover flow are refreshed.
bool AudioScreen::ChangeMP3Dir(const QString &folder)
{
    if (!MP3Listbox->SetDirectory(folder)) {
        if (m_core)
            m_core->debugOut(QStringLiteral("Error 0154, Newdir=") + folder +
                             QStringLiteral("MP3Listbox.FileName=") + MP3Listbox->SelectedPath());
        return false;
    }
    if (showFileManagerPath)
        showFileManagerPath(MP3Listbox->SelectedPath());
    MoreWaitingAbove_indicator->hide();
    MoreWaitingBelow_indicator->hide();
    if (coverflowEnabled && coverflowEnabled())
        Button162Click();
    return true;
}

// Rebuilds the cover flow for the listed folder, or only clears it when the folder is the excepted
// one, compared case-insensitively after both paths are made absolute and cleaned.
void AudioScreen::Button162Click()
{
    const auto clean = [](const QString &path) {
        return QDir::cleanPath(QDir(path).absolutePath());
    };
    const QString folder = clean(MP3Listbox->Directory());
    const QString except = exceptedFolder ? exceptedFolder() : QString();
    if (!except.isEmpty() && clean(except).compare(folder, Qt::CaseInsensitive) == 0) {
        CoverFlowView->ClearCovers();
        return;
    }
    QStringList pictures;
    const QString fallback = defaultCover ? defaultCover() : QString();
    // The flow shows picture files; a cover held inside a music file stands
    // as the default cover there.
    for (const QString &row : MP3Listbox->items()) {
        const CoverSource cover = m_covers.FindCover(folder + QLatin1Char('/') + row, fallback);
        pictures << (cover.picture.isEmpty() ? fallback : cover.picture);
    }
    // The page limit is set before the flow is cleared and loaded.
    CoverFlowView->SetPageLimit(12);
    CoverFlowView->ClearCovers();
    CoverFlowView->LoadCovers(pictures);
}

// Rereads the folder and keeps the selection: by name if the row still exists, else the same index
// clamped. Example: row 9 with the name gone and 5 rows left selects row 4.
void AudioScreen::rereadFolder()
{
    const QString name = MP3Listbox->SelectedItem();
    const int row = MP3Listbox->itemIndex();
    if (!MP3Listbox->ReadDirectory())
        return;
    const int same = MP3Listbox->items().indexOf(name);
    const int count = MP3Listbox->count();
    if (count > 0)
        MP3Listbox->setItemIndex(same >= 0 ? same : qBound(0, row, count - 1));
    ShowSelectedCover();
    setCounter(false);
}

void AudioScreen::Audio_SelectShow()
{
    // The cover column keeps its shown or hidden state, read from its width.
    layoutFolderView(staticpanel->width() > 0);
    // A first row is selected only when nothing is selected and the list has rows.
    if (MP3Listbox->itemIndex() < 0 && MP3Listbox->count() > 0) {
        MP3Listbox->setItemIndex(0);
        ShowSelectedCover();
        setCounter(true);
    }
    SetMP3Selector();
}

void AudioScreen::ShowSelectedCover()
{
    const CoverSource cover =
        m_covers.FindCover(MP3Listbox->SelectedPath(), defaultCover ? defaultCover() : QString());
    StaticImage->setPixmap(QPixmap::fromImage(loadCover(cover, StaticImage->size())));
}

void AudioScreen::SetMP3Selector()
{
    // The cover flow follows the list's selected row.
    if (CoverFlowView && MP3Listbox->itemIndex() >= 0)
        CoverFlowView->SelectCover(MP3Listbox->itemIndex());
    // completeBaseName drops only the last suffix: "a.b.mp3" shows as "a.b".
    if (coverflowEnabled && coverflowEnabled() && MP3Listbox->count() > 0)
        Ipodlabel->setText(QFileInfo(MP3Listbox->SelectedItem()).completeBaseName());
}

void AudioScreen::UpdateMoreIndicators()
{
    const int count = MP3Listbox->count();
    // With fewer than 8 rows the arrows are left as they are.
    if (count < 8)
        return;
    const int top = MP3Listbox->topIndex();
    MoreWaitingAbove_indicator->setVisible(count > 6 && MP3Listbox->itemIndex() > 0 && top > 0);
    // Example: 20 rows with row 13 at the top shows 13 + 7 = 20 rows, so the lower arrow is
    // hidden.
    MoreWaitingBelow_indicator->setVisible(count > 6 && top + kVisibleRows < count);
}

// Next row without wrapping: at the last row nothing changes.
void AudioScreen::Button1Click()
{
    const int i = MP3Listbox->itemIndex();
    if (i >= MP3Listbox->count() - 1)
        return;
    MP3Listbox->setItemIndex(i + 1);
    ShowSelectedCover();
    SetMP3Selector();
    setCounter(false);
    UpdateMoreIndicators();
}

void AudioScreen::Button2Click()
{
    const int i = MP3Listbox->itemIndex();
    if (i <= 0)
        return;
    MP3Listbox->setItemIndex(i - 1);
    ShowSelectedCover();
    SetMP3Selector();
    setCounter(false);
    UpdateMoreIndicators();
}

// Compares only the first character of each row, ignoring case.
bool AudioScreen::HasItemWithLetter(QChar c) const
{
    const QChar upper = c.toUpper();
    const QStringList rows = MP3Listbox->items();
    return std::any_of(rows.begin(), rows.end(), [&](const QString &row) {
        return !row.isEmpty() && row.at(0).toUpper() == upper;
    });
}

// Selects the first matching row only; Panel52Enter passes false so browsing letters leaves the
// cover flow where it is.
void AudioScreen::SelectFirstWithLetter(QChar c, bool updateSelector)
{
    const QChar upper = c.toUpper();
    const QStringList rows = MP3Listbox->items();
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isEmpty() && rows.at(i).at(0).toUpper() == upper) {
            MP3Listbox->setItemIndex(i);
            ShowSelectedCover();
            if (updateSelector)
                SetMP3Selector();
            return;
        }
    }
}

// Jumps to the first row whose initial follows the selected row's, walking character codes upward
// modulo 256 for at most as many codes as the list has rows. Example: from "alpha", 'b' is tried
// first, and 'A' reached after the wrap is skipped.
void AudioScreen::Button4Click()
{
    const QString row = MP3Listbox->SelectedItem();
    if (row.isEmpty())
        return;
    // 8-bit codes, as the letter ring knows them; beyond 255 counts as 255.
    const int first = qMin(int(row.at(0).unicode()), 255);
    const int rows = MP3Listbox->count();
    const QChar own = QChar(first).toUpper();
    for (int k = 1; k <= rows; ++k) {
        // The mask wraps code 255 back to 0.
        const QChar c((first + k) & 0xFF);
        // The walk meets the letter it starts from in its other case; that
        // is no next letter.
        if (c.toUpper() != own && HasItemWithLetter(c)) {
            SelectFirstWithLetter(c, true);
            break;
        }
    }
    setCounter(false);
}

// Goes up one folder, then selects the row of the folder just left by comparing full paths; if
// none matches, row 0 stays selected.
void AudioScreen::Button6Click()
{
    const QString old = MP3Listbox->Directory();
    if (clearCoverFlow)
        clearCoverFlow();
    ChangeMP3Dir(MP3Listbox->Directory() + QStringLiteral("/.."));
    MP3Listbox->setItemIndex(0);
    ShowSelectedCover();
    setCounter(true);
    if (showFileManagerPath)
        showFileManagerPath(MP3Listbox->SelectedPath());
    SetMP3Selector();
    if (old.isEmpty())
        return;
    for (int i = 0; i < MP3Listbox->count(); ++i) {
        if (MP3Listbox->ItemPath(i) == old) {
            MP3Listbox->setItemIndex(i);
            ShowSelectedCover();
            break;
        }
    }
}

// The folder view leaves only when it is fully in, never in mid-slide.
void AudioScreen::Button60Click()
{
    TBMW7erMovePanel *dir = mover(kDir);
    if (fullyIn(dir))
        dir->MoveOut();
}

// A folder row is entered (the folder is read again only if its path differs from the current
// folder) and row 0 selected; a file row is played and the view switches to now playing.
void AudioScreen::Panel35Click()
{
    DirActionPanel->hide();
    const int row = MP3Listbox->itemIndex();
    const QString path = MP3Listbox->SelectedPath();
    if (row >= 0 && MP3Listbox->ItemIsFolder(row)) {
        if (path != MP3Listbox->Directory()) {
            if (clearCoverFlow)
                clearCoverFlow();
            ChangeMP3Dir(path);
        }
        MP3Listbox->setItemIndex(0);
        ShowSelectedCover();
        setCounter(true);
        SetMP3Selector();
        m_haptics.SetHaptics(2);
        return;
    }
    if (TBMW7erListbox::IsFile(path)) {
        showBitrate(path);
        PlayMP3File(path, true);
    }
    DirActionPanel->hide();
    m_haptics.SetHaptics(2);
}

// Random play starts under the selected folder, or under the current folder when a file or nothing
// is selected, and enables the Rnd option.
void AudioScreen::Panel40Click()
{
    const int row = MP3Listbox->itemIndex();
    RandomRoot = row >= 0 && MP3Listbox->ItemIsFolder(row) ? MP3Listbox->SelectedPath()
                                                           : MP3Listbox->Directory();
    Panel20->setEnabled(true);
    PlayRandomFile();
    DirActionPanel->hide();
    m_haptics.SetHaptics(2);
    Panel20->setText(QStringLiteral("Rnd is On"));
}

// Slides the cover column out or in step by step; repaint draws each step at once instead of
// waiting for the event loop.
void AudioScreen::Panel104Click()
{
    MP3Listbox->move(-18, MP3Listbox->y());
    const int W = mover(kDir)->width();
    const int left = MP3Listbox->x();
    // The cover slides out or in 40 pixels a step, painted at each.
    if (staticpanel->width() > 0) {
        int w = staticpanel->width();
        do {
            w = qMax(w - kImageStep, 0);
            staticpanel->setGeometry(W - w, staticpanel->y(), w, staticpanel->height());
            staticpanel->repaint();
            // Sliding out, the list widens with each step into the freed space.
            MP3Listbox->resize(qMax(0, W - w - left), MP3Listbox->height());
        } while (w > 0);
    } else {
        int w = 0;
        do {
            w = qMin(w + kImageStep, kCoverWidth);
            // Sliding in, the panel keeps its full 210-pixel width while its left edge moves, and
            // the list narrows at once.
            staticpanel->setGeometry(W - w, staticpanel->y(), kCoverWidth, staticpanel->height());
            staticpanel->repaint();
            MP3Listbox->resize(qMax(0, W - kCoverWidth - left), MP3Listbox->height());
        } while (w < kCoverWidth);
        // The final layout places the column at W - 209.
        layoutFolderView(true);
    }
    MP3Listbox->update();
    // Focus returns to Open after the toggle.
    focusAction(Open);
}

void AudioScreen::Panel90Click()
{
    // The cover flow lies under the still image in the cover column.
    if (!ipodpanel->isHidden()) {
        ipodpanel->hide();
        StaticImage->show();
        ShowSelectedCover();
    } else {
        ipodpanel->show();
        StaticImage->hide();
    }
    DirActionPanel->hide();
    m_haptics.SetHaptics(2);
}

bool AudioScreen::lettersIn() const
{
    const TBMW7erMovePanel *letters = mover(kLetters);
    // The letters count as in while shown and not parked at MaxLeft, which includes sliding.
    return letters && !letters->isHidden() && letters->x() < letters->MaxLeft();
}

void AudioScreen::placeListBeside(int rightWidth)
{
    const int W = mover(kDir)->width();
    // The list spans from x -18 to the panel at the right. Example: W 600 and a right width of 210
    // give 408.
    MP3Listbox->setGeometry(-18, 69, qMax(0, W + 18 - rightWidth), 385);
}

void AudioScreen::Panel51Click()
{
    // The cover flow's state is saved so Panel52Click can restore it.
    CoverflowWasShown = !ipodpanel->isHidden();
    if (CoverflowWasShown) {
        ipodpanel->hide();
        ShowSelectedCover();
    }
    TBMW7erMovePanel *letters = mover(kLetters);
    letters->show();
    letters->raise();
    letters->MoveIn();
    staticpanel->hide();
    placeListBeside(letters->width());
    Label7->show();
    DirActionPanel->hide();
    m_haptics.SetHaptics(2);
    // Focus returns to the letter last entered; with no match, focusedLetter keeps its value, and
    // at -1 the turns do nothing.
    for (int i = 0; i < letterButtons.size(); ++i)
        if (letterButtons.at(i)->objectName() == LastLetterButton)
            focusLetter(i);
}

void AudioScreen::focusLetter(int index)
{
    // The old letter is restored to its plain look unless it is the one being focused; an index
    // out of range is stored but highlights nothing.
    if (focusedLetter >= 0 && focusedLetter < letterButtons.size() && focusedLetter != index)
        Panel52Exit(letterButtons.at(focusedLetter));
    focusedLetter = index;
    if (index >= 0 && index < letterButtons.size())
        Panel52Enter(letterButtons.at(index));
}

// Entering a letter selects its first row at once without moving the cover flow, and records the
// button for the next opening.
void AudioScreen::Panel52Enter(TBMWRoundpanel *button)
{
    button->raise();
    SelectFirstWithLetter(button->caption().at(0), false);
    setCounter(false);
    QFont f = button->font();
    f.setPixelSize(26);
    f.setBold(true);
    button->setFont(f);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(p);
    button->setHighlighted(true);
    MP3FilterLabel->setText(button->caption());
    LastLetterButton = button->objectName();
}

void AudioScreen::Panel52Exit(TBMWRoundpanel *button)
{
    QFont f = button->font();
    f.setPixelSize(24);
    f.setBold(false);
    button->setFont(f);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, Qt::gray);
    button->setPalette(p);
    button->setHighlighted(false);
}

// Choosing a letter moves the selection and cover flow, slides the letters out and gives the list
// back its width beside the cover column.
void AudioScreen::Panel52Click(TBMWRoundpanel *button)
{
    SelectFirstWithLetter(button->caption().at(0), true);
    mover(kLetters)->MoveOut();
    staticpanel->show();
    placeListBeside(staticpanel->width());
    MP3Listbox->update();
    Label7->hide();
    DirActionPanel->hide();
    m_haptics.SetHaptics(2);
    SetMP3Selector();
    // The cover flow comes back as it was when the panel opened.
    if (CoverflowWasShown)
        ipodpanel->show();
}

void AudioScreen::Panel14Click()
{
    DirActionPanel->hide();
    m_haptics.SetHaptics(2);
    if (openFileManager)
        openFileManager(MP3Listbox->SelectedPath());
}

// A hidden cover column is kept at width 0 at the right edge; other methods read that width as the
// shown or hidden flag.
void AudioScreen::layoutFolderView(bool coverShown)
{
    const int W = mover(kDir)->width();
    if (coverShown) {
        staticpanel->setGeometry(W - 210 + 1, staticpanel->y(), 210, staticpanel->height());
        MP3Listbox->resize(qMax(0, W - 210 - MP3Listbox->x()), MP3Listbox->height());
    } else {
        staticpanel->setGeometry(W, staticpanel->y(), 0, staticpanel->height());
        MP3Listbox->resize(qMax(0, W - MP3Listbox->x()), MP3Listbox->height());
    }
    MoreWaitingAbove_indicator->move(W - 240, MoreWaitingAbove_indicator->y());
    MoreWaitingBelow_indicator->move(W - 240, MoreWaitingBelow_indicator->y());
    DirActionPanel->move(W - 250, DirActionPanel->y());
}

bool AudioScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Each resize of the folder view lays it out again, keeping the cover state.
    if (event->type() == QEvent::Resize && staticpanel && watched == mover(kDir))
        layoutFolderView(staticpanel->width() > 0);
    return SimpleScreen::eventFilter(watched, event);
}

// An index of -1 greys every action.
void AudioScreen::focusAction(int index)
{
    focusedAction = index;
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setStyleSheet(i == index ? QStringLiteral("color: white; font-size: 32px; "
                                                                 "font-weight: bold;")
                                                : QStringLiteral("color: grey; font-size: 26px;"));
}

// ToggleImage also hides the panel, which Panel104Click does not do; -1 runs nothing.
void AudioScreen::runFocusedAction()
{
    switch (focusedAction) {
    case Open:
        Panel35Click();
        break;
    case Random:
        Panel40Click();
        break;
    case Manage:
        Panel14Click();
        break;
    case ToggleImage:
        Panel104Click();
        DirActionPanel->hide();
        m_haptics.SetHaptics(2);
        break;
    case Toggle:
        Panel90Click();
        break;
    case GoTo:
        Panel51Click();
        break;
    default:
        break;
    }
}

void AudioScreen::MinMaxMP3DirImage1ButtonBack(quint16 meaning)
{
    // C opens the action panel with Open focused, first stopping the disappear timer and sliding
    // the options out.
    if (meaning == vk::C) {
        MP3OptionsPanelDisappearTimer->stop();
        mover(kOptions)->MoveOut();
        DirActionPanel->show();
        DirActionPanel->raise();
        m_haptics.SetHaptics(1);
        focusAction(Open);
    } else if (meaning == vk::Q) {
        Button60Click();
    } else if (meaning == vk::Home) {
        // Home goes up one folder and closes the action panel.
        Button6Click();
        DirActionPanel->hide();
        m_haptics.SetHaptics(2);
    }
}

void AudioScreen::MinMaxExtraImage1ButtonBack(quint16 meaning)
{
    if (meaning == vk::C) {
        runFocusedAction();
    } else if (meaning == vk::Q) {
        DirActionPanel->hide();
        m_haptics.SetHaptics(2);
    }
}

// Releases are ignored while the options are shown or sliding.
void AudioScreen::MinMaxMP3PlayImage1ButtonBack(quint16 meaning)
{
    TBMW7erMovePanel *options = mover(kOptions);
    if (!options->isHidden() && !fullyOut(options))
        return;
    if (meaning == vk::C) {
        options->show();
        options->raise();
        options->MoveIn();
        m_haptics.SetHaptics(1);
        focusOption(ReturnItem);
        // C slides the options in with Return focused and an 8000 interval on the disappear timer.
        MP3OptionsPanelDisappearTimer->setInterval(8000);
    } else if (meaning == vk::Q) {
        TBMW7erMovePanel *dir = mover(kDir);
        TBMW7erMovePanel *play = mover(kPlay);
        // Q puts the folder view fully in behind the now-playing view, then sends both that view
        // and the options out.
        dir->move(dir->MinLeft(), dir->y());
        dir->show();
        // The folder view leaves once the now-playing view has; a move in
        // meanwhile drops the chain.
        disconnect(m_chain);
        m_chain = connect(play, &TBMW7erMovePanel::OnMoveOutComplete, this, [this] {
            disconnect(m_chain);
            mover(kDir)->MoveOut();
        });
        // The single-shot connection drops the chain if the now-playing view comes back in before
        // it has left.
        connect(
            play, &TBMW7erMovePanel::OnMoveInComplete, this, [this] { disconnect(m_chain); },
            Qt::SingleShotConnection);
        play->MoveOut();
        options->MoveOut();
    } else if (meaning == vk::Home) {
        Panel11Click();
    }
}

// --- player ---

void AudioScreen::setProgressMaximum(int maximum)
{
    // The slider refuses a maximum below its minimum plus its step.
    if (maximum >= MP3ProgressBar->minimum() + MP3ProgressBar->singleStep())
        MP3ProgressBar->setMaximum(maximum);
}

void AudioScreen::faderOff()
{
    // The fader holds its line when it stops.
    TextFader1->setActive(false);
}

// Resets the fine bar, stops other players and loads the fader with the folder, the base name and
// the track info before starting the player.
bool AudioScreen::PlayMP3File(const QString &path, bool switchView)
{
    MP3ProgressBar_flickerfree->setValue(0);
    if (stopOtherPlayers)
        stopOtherPlayers();
    const QFileInfo info(path);
    // The title's own folder, not the browser's: random play starts a title
    // before the browser moves there.
    TextFader1->setLines(QStringList{info.absolutePath(), info.completeBaseName()} +
                         m_tags.ReadTrackInfo(path));
    TextFader1->setActive(true);
    m_player.setFilename(path);
    QString reason;
    // On failure the play state, timer, bar and status are reset and the reason is logged, and
    // false is returned.
    if (!m_player.Play(&reason)) {
        faderOff();
        Mp3Active = false;
        MP3Timer->stop();
        setProgressMaximum(0);
        Mp3StatusIndicator->setProperty("symbol", QStringLiteral("<"));
        Mp3StatusIndicator->setText(QStringLiteral("\u25A0"));
        Label29->setText(QStringLiteral("...cannot play..."));
        if (log)
            log(QStringLiteral("Cannot play ") + path + QStringLiteral(": ") + reason);
        return false;
    }
    Mp3Active = true;
    // The cube turns only when cubeRotates is set and returns true.
    if (cubeRotates && cubeRotates())
        MyCadencer->setInterval(100);
    else
        MyCadencer->stop();
    setProgressMaximum(m_player.Length());
    panel2->setText(QStringLiteral("Pause"));
    Mp3StatusIndicator->setProperty("symbol", QStringLiteral("4"));
    Mp3StatusIndicator->setText(QStringLiteral("\u25B6"));
    MP3Timer->setInterval(200);
    MP3ProgressBar->show();
    // The view switch is delayed through a timer instead of happening here.
    if (switchView)
        SwitchToNowPlayingTimer->setInterval(300);
    const CoverSource cover = m_covers.FindCover(path, defaultCover ? defaultCover() : QString());
    // The shown cover must be set before ApplyAmbient, which reads its colour from PlayMP3Image.
    const QImage picture = loadCover(cover, PlayMP3Image->size());
    PlayMP3Image->setPixmap(QPixmap::fromImage(picture));
    FrameCube->ShowCoverOnCube(cover);
    if (AmbientMode > 0)
        ApplyAmbient();
    return true;
}

void AudioScreen::MP3TimerTimer()
{
    // Without a core nothing runs and ok stays true; a failure in the guarded block stops the
    // timer.
    const bool ok =
        m_core ? m_core->guarded(
                     "0019",
                     [&] {
                         m_player.Tick();
                         const int position = m_player.Position();
                         const int length = m_player.Length();
                         Label29->setText(timeLabel(position, length));
                         setProgressMaximum(length);
                         if (MP3ProgressBar->value() != position)
                             MP3ProgressBar->setValue(position);
                         const int max = MP3ProgressBar->maximum();
                         // Example: value 45 with maximum 180 gives 25.
                         MP3ProgressBar_flickerfree->setValue(
                             max > 0 ? qRound(double(MP3ProgressBar->value()) / max * 100.0) : 0);
                         // A position and length both at 0 end the title: random mode picks
                         // another at random, otherwise the next row plays.
                         if (position == 0 && length == 0) {
                             Label29->setText(QStringLiteral("...next..."));
                             if (RandomMode)
                                 PlayRandomFile();
                             else
                                 Button9Click();
                         }
                     })
               : true;
    if (!ok)
        MP3Timer->stop();
}

void AudioScreen::SwitchToNowPlayingTimerTimer()
{
    // Stopping itself first makes the timer fire once.
    SwitchToNowPlayingTimer->stop();
    Image3Click();
}

void AudioScreen::Image3Click()
{
    TBMW7erMovePanel *play = mover(kPlay);
    // The view slides in only from fully out.
    if (fullyOut(play)) {
        play->show();
        play->raise();
        play->MoveIn();
    }
    m_haptics.SetHaptics(2);
    SetMP3Selector();
}

void AudioScreen::stopPlayer()
{
    m_player.Stop();
    MyCadencer->stop();
    faderOff();
    Mp3Active = false;
    setProgressMaximum(0);
    Mp3StatusIndicator->setProperty("symbol", QStringLiteral("<"));
    Mp3StatusIndicator->setText(QStringLiteral("\u25A0"));
    MP3Timer->stop();
}

void AudioScreen::selectRowOfPlayingTitle()
{
    // The playing title is found by file name in the listed folder; a title from another folder
    // leaves the selection unchanged.
    const QString name = QFileInfo(m_player.Filename()).fileName();
    const int row = MP3Listbox->items().indexOf(name);
    if (row >= 0 && !MP3Listbox->ItemIsFolder(row)) {
        MP3Listbox->setItemIndex(row);
        ShowSelectedCover();
    }
}

void AudioScreen::showBitrate(const QString &path)
{
    MP3BitRate->setText(m_tags.getbitrate(path));
}

bool AudioScreen::runOnSelected()
{
    const int row = MP3Listbox->itemIndex();
    const QString path = MP3Listbox->SelectedPath();
    // Folders and files without a suffix are skipped; success means the player reports playing
    // afterwards.
    if (row < 0 || MP3Listbox->ItemIsFolder(row) || QFileInfo(path).suffix().isEmpty())
        return false;
    PlayMP3File(path, false);
    return m_player.IsPlaying();
}

void AudioScreen::Button9Click()
{
    stopPlayer();
    selectRowOfPlayingTitle();
    const int count = MP3Listbox->count();
    if (count == 0)
        return;
    for (int i = 0; i < kNextTries; ++i) {
        const int row = MP3Listbox->itemIndex();
        // Example: with 3 rows, row 2 steps to row 0; after 50 attempts without a playable row the
        // search gives up.
        MP3Listbox->setItemIndex(row + 1 >= count ? 0 : row + 1);
        if (runOnSelected()) {
            showBitrate(MP3Listbox->SelectedPath());
            SetMP3Selector();
            break;
        }
    }
}

void AudioScreen::BitBtn2Click()
{
    // Only while a title is active.
    if (!Mp3Active)
        return;
    MP3OptionsPanelDisappearTimer->setInterval(8000);
    stopPlayer();
    Mp3StatusIndicator->setProperty("symbol", QStringLiteral(";"));
    Mp3StatusIndicator->setText(QStringLiteral("\u275A\u275A"));
    selectRowOfPlayingTitle();
    const int count = MP3Listbox->count();
    const int start = qMax(0, MP3Listbox->itemIndex());
    // Upwards from the title, on from the last row: one pass at most.
    for (int k = 1; k <= count; ++k) {
        // Example: start 0 with 5 rows gives ((-1) % 5 + 5) % 5 = 4.
        MP3Listbox->setItemIndex(((start - k) % count + count) % count);
        if (runOnSelected())
            return;
    }
    // No row could be played: the status shows the stop square.
    Mp3StatusIndicator->setProperty("symbol", QStringLiteral("<"));
    Mp3StatusIndicator->setText(QStringLiteral("\u25A0"));
}

void AudioScreen::Panel2Click()
{
    MP3OptionsPanelDisappearTimer->setInterval(8000);
    // The label doubles as the state: "Resume" means paused.
    if (panel2->text() != QLatin1String("Resume")) {
        m_player.Pause();
        panel2->setText(QStringLiteral("Resume"));
        Mp3StatusIndicator->setProperty("symbol", QStringLiteral(";"));
        Mp3StatusIndicator->setText(QStringLiteral("\u275A\u275A"));
        MyCadencer->stop();
        faderOff();
    } else {
        m_player.Resume();
        Mp3StatusIndicator->setProperty("symbol", QStringLiteral("4"));
        Mp3StatusIndicator->setText(QStringLiteral("\u25B6"));
        panel2->setText(QStringLiteral("Pause"));
        if (cubeRotates && cubeRotates())
            MyCadencer->setInterval(100);
    }
}

// Stops playback, hides the bar, slides the now-playing view out if fully in and returns to the
// folder view.
void AudioScreen::Panel4Click()
{
    MP3OptionsPanelDisappearTimer->stop();
    mover(kOptions)->MoveOut();
    m_haptics.SetHaptics(2);
    MP3OptionsPanelDisappearTimer->setInterval(8000);
    stopPlayer();
    MP3ProgressBar->hide();
    TBMW7erMovePanel *play = mover(kPlay);
    if (fullyIn(play))
        play->MoveOut();
    mover(kDir)->show();
    if (shell())
        shell()->navigation.SetScreen(ScreenId::Audio_Select);
}

void AudioScreen::Panel9Click()
{
    MP3OptionsPanelDisappearTimer->stop();
    mover(kOptions)->MoveOut();
    m_haptics.SetHaptics(2);
}

void AudioScreen::Panel20Click()
{
    MP3OptionsPanelDisappearTimer->setInterval(8000);
    // Turning random on starts a random title at once and closes the options.
    if (Panel20->text() != QLatin1String("Rnd is On")) {
        Panel20->setText(QStringLiteral("Rnd is On"));
        RandomMode = true;
        PlayRandomFile();
        Panel9Click();
    } else {
        Panel20->setText(QStringLiteral("Rnd is Off"));
        RandomMode = false;
    }
}

void AudioScreen::Panel3Click()
{
    // A delay of 10000 is passed to showInfo; a cover that could not be copied is reported with
    // its own error code.
    MP3OptionsPanelDisappearTimer->setInterval(8000);
    ShellContext *context = shell();
    const auto show = [context](const QString &message) {
        if (context && context->showInfo)
            context->showInfo(message, 10000);
    };
    show(QStringLiteral("Copy working...please wait"));
    const FavouriteCopy copy =
        copyToFavourites(m_player.Filename(), audioRoot ? audioRoot() : QString());
    if (copy.coverFailed && m_core)
        m_core->reportError(QStringLiteral("0136"));
    show(copy.message);
}

void AudioScreen::focusOption(int index)
{
    focusedOption = index;
    for (int i = 0; i < optionItems.size(); ++i)
        optionItems.at(i)->setStyleSheet(
            i == index ? QStringLiteral("color: white; font-size: 32px; font-weight: bold;")
                       : QStringLiteral("color: grey; font-size: 26px;"));
}

// Random runs only once enabled; Pause sends focus back to Return.
void AudioScreen::runFocusedOption()
{
    MP3OptionsPanelDisappearTimer->setInterval(8000);
    switch (focusedOption) {
    case RandomItem:
        if (Panel20->isEnabled())
            Panel20Click();
        break;
    case PauseItem:
        Panel2Click();
        focusOption(ReturnItem);
        break;
    case CopyToFavItem:
        Panel3Click();
        break;
    case StopItem:
        Panel4Click();
        break;
    case DirectoryItem:
        Panel11Click();
        break;
    case ReturnItem:
        Panel9Click();
        break;
    case AmbientItem:
        Panel19Click();
        break;
    default:
        break;
    }
}

// Closes the options, shows the folder view and slides the now-playing view out if it is fully in.
void AudioScreen::Panel11Click()
{
    Panel9Click();
    MP3OptionsPanelDisappearTimer->setInterval(8000);
    if (shell())
        shell()->navigation.SetScreen(ScreenId::Audio_Select);
    mover(kDir)->show();
    TBMW7erMovePanel *play = mover(kPlay);
    if (fullyIn(play))
        play->MoveOut();
    if (shell())
        shell()->navigation.SetScreen(ScreenId::Audio_Select);
}

void AudioScreen::setBarLabelColour(const QColor &colour)
{
    // The colour goes into both palette and style sheet, together with a font size of 22 or 20.
    for (const auto &[label, size] : {std::pair{Label29, 22}, std::pair{MP3BitRate, 20}}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
        label->setStyleSheet(
            QStringLiteral("color: %1; font-size: %2px;").arg(colour.name()).arg(size));
    }
}

void AudioScreen::Panel19Click()
{
    MP3OptionsPanelDisappearTimer->setInterval(8000);
    // Example: mode 4 steps to 0, which restores the skin textures saved in applySkin and white
    // labels.
    AmbientMode = (AmbientMode + 1) % kAmbientModes;
    optionItems.at(AmbientItem)->setText(ambientCaption(AmbientMode));
    if (AmbientMode > 0) {
        ApplyAmbient();
        return;
    }
    EZTexturePanel20->setTexture(oldtexture1, false);
    if (EZTexturePanel21)
        EZTexturePanel21->setTexture(oldtexture2, false);
    setBarLabelColour(Qt::white);
    focusOption(ReturnItem);
}

void AudioScreen::ApplyAmbient()
{
    // An invalid colour, from an empty pixmap or region, leaves textures and labels as they are.
    const QImage cover = PlayMP3Image->pixmap().toImage();
    const QColor colour = averageColour(cover, ambientRegion(cover.size(), AmbientMode));
    if (!colour.isValid())
        return;
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(colour);
    EZTexturePanel20->setTexture(pixel, false);
    if (EZTexturePanel21)
        EZTexturePanel21->setTexture(pixel, false);
    // The labels take the inverse colour so they can be read on the new texture.
    setBarLabelColour(inverseColour(colour));
}

void AudioScreen::PlayRandomFile()
{
    // RandomRoot wins, then audioRoot, then "/".
    const QString root =
        RandomRoot.isEmpty() ? (audioRoot ? audioRoot() : QStringLiteral("/")) : RandomRoot;
    RandomMode = true;
    for (int i = 0; i < kRandomTries; ++i) {
        const QString file = randomWalk(root, pick);
        if (file.isEmpty())
            return;
        // A walk result that is not a file or will not play uses up one of the 50 attempts.
        if (!QFileInfo(file).isFile() || !PlayMP3File(file, true))
            continue;
        showBitrate(file);
        if (clearCoverFlow)
            clearCoverFlow();
        // The browser follows to the playing title's folder after playback has started.
        ChangeMP3Dir(QFileInfo(file).absolutePath());
        return;
    }
}

void AudioScreen::SeekMP3Forward(int seconds)
{
    if (m_core)
        m_core->guarded("0130", [&] {
            m_player.SeekForward(seconds);
            MP3TimerTimer();
        });
    // The box follows the seek.
    FrameCube->turn(seconds);
}

void AudioScreen::SeekMP3Back(int seconds)
{
    if (m_core)
        m_core->guarded("0131", [&] {
            m_player.SeekBack(seconds);
            MP3TimerTimer();
        });
    FrameCube->turn(-seconds);
}

void AudioScreen::MyCadencerTimer()
{
    const TBMW7erMovePanel *play = mover(kPlay);
    // The box turns half a degree per tick only while the now-playing view is in, the cube shown
    // and playback not paused.
    if (play && play->x() < 640 && !FrameCube->isHidden() &&
        panel2->text() == QLatin1String("Pause"))
        FrameCube->turn(-0.5);
}

} // namespace velmo
