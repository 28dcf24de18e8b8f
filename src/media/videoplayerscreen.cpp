/*
 * Plays a film through AudioEngine onto a VideoFrameView and maps the keys of page 4 to seeks, the
 * options panel, the ring of items and the adjust modes. PlayVideoFile stops other sources, resets
 * the film state, starts the engine and shows the page. ActiveMovieTimer then polls position and
 * length, updates the time labels and ends the film through Panel25Click, which returns to the
 * list and sets EndmovieTimer for the delayed stop that halts the engine and clears the picture.
 * MovieActive, MoviePaused, m_streamEnded, m_focus and m_adjust are shared by the key table, the
 * timers and the engine signal handlers. build must run first, since it creates every widget and
 * timer the other methods use.
 */
#include "media/videoplayerscreen.h"

#include "controls/movepanel.h"
#include "controls/plainlabel.h"
#include "core/core.h"
#include "core/diagnostics.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "core/timers.h"
#include "media/filmrules.h"
#include "media/videoframe.h"
#include "media/videoscreen.h"
#include "platform/audioengine.h"

#include <QFileInfo>
#include <QLabel>
#include <QThread>

namespace velmo {

namespace {

// kOptions names the sliding panel; the other names are the item labels' object names and also the
// keys of m_items and m_adjust.
const QString kOptions = QStringLiteral("MovieOptionsPanel");
const QString kPause = QStringLiteral("Panel26");
const QString kShow = QStringLiteral("Panel27");
const QString kMedia = QStringLiteral("Panel30");
const QString kLumi = QStringLiteral("Panel29");
const QString kVertical = QStringLiteral("Panel24");
const QString kHorizontal = QStringLiteral("Panel50");
const QString kStop = QStringLiteral("Panel25");
const QString kLoading = QStringLiteral(" loading...");
const QString kPanicText = QStringLiteral("Zu Ihrer Sicherheit TV nur im Stand");
// Brightness restored when a film stops; each detent moves it by kKnobStep; each resize step moves
// the frame by kResizeStep pixels.
constexpr int kKnobNormal = 128;
constexpr int kKnobStep = 8;
constexpr int kResizeStep = 20;
// The page is the fixed 640 x 480 screen; the picture starts filling it.
constexpr QSize kPageSize(640, 480);

// A ring move's debug code, by direction and target.
QString ringCode(int direction, const QString &target)
{
    // Keyed by the item reached. Pause has no forward code and Stop no backward one, because they
    // are the ring's first and last items and no move lands on them from that side. An unknown
    // target gives an empty code.
    static const QHash<QString, QString> forward = {
        {kShow, QStringLiteral("0041")},       {kMedia, QStringLiteral("0042")},
        {kLumi, QStringLiteral("0043")},       {kVertical, QStringLiteral("0045")},
        {kHorizontal, QStringLiteral("0047")}, {kStop, QStringLiteral("0049")}};
    static const QHash<QString, QString> backward = {
        {kHorizontal, QStringLiteral("0050")}, {kVertical, QStringLiteral("0052")},
        {kLumi, QStringLiteral("0054")},       {kMedia, QStringLiteral("0056")},
        {kShow, QStringLiteral("0057")},       {kPause, QStringLiteral("0058")}};
    return (direction > 0 ? forward : backward).value(target);
}

// Page 4. Options out: seeks, the options, the safety notice. Options in:
// the ring of items and the three adjust modes. Pause and Esc move the film
// two minutes on any state of the panel.
class VideoPlayerKeys : public KeyTable
{
public:
    explicit VideoPlayerKeys(VideoPlayerScreen &s) : m_s(s) {}

    // Order matters: Pause and Esc act on any panel state. LeftWindows with the options in does
    // not return, so the same key still goes through the checks below against the panel's state
    // after MoveOut.
    KeyFlow handleKey(quint16 key) override
    {
        VideoPlayerScreen &s = m_s;
        Core &core = *s.core();
        if (key == vk::Pause || key == vk::Esc) {
            const bool forward = key == vk::Pause;
            core.guarded(forward ? "0035" : "0036", [&] {
                // Two minutes either way; seekBy clamps the target to the film.
                s.seekBy(forward ? 120 : -120);
                s.showProgress();
            });
            return KeyFlow::Stop;
        }
        if (s.optionsIn() && key == vk::LeftWindows) {
            s.MovieOptionsPanelDisappearTimer->stop();
            s.MovieNameLabelOnScreen->hide();
            s.mover(kOptions)->MoveOut();
            s.haptics().SetHaptics(2);
        }
        // With the options out, every key ends here, handled or not: F8 and F9 seek one second, C
        // opens the options, Q toggles the safety notice.
        if (s.optionsOut()) {
            if (key == vk::F8 || key == vk::F9) {
                s.seekBy(key == vk::F8 ? 1 : -1);
                s.showProgress();
            } else if (key == vk::C) {
                s.Button19Click();
            } else if (key == vk::Q) {
                s.PanicButtonClick();
            }
            return KeyFlow::Stop;
        }
        // Neither in nor out means the panel is still moving; keys then go on to other tables.
        if (!s.optionsIn())
            return KeyFlow::Continue;
        if (key == vk::F8 || key == vk::F9)
            turn(key == vk::F8 ? +1 : -1);
        else if (key == vk::C)
            select();
        return KeyFlow::Stop;
    }

private:
    void turn(int direction)
    {
        VideoPlayerScreen &s = m_s;
        Core &core = *s.core();
        const QString focused = s.focusedItem();
        // In an adjust mode, F8 and F9 change the value instead of the focus. One Lumi detent
        // turns the knob by 8, e.g. 128 to 136, and the label then shows the knob's text.
        if (s.adjusting(focused)) {
            if (focused == kLumi) {
                core.guarded(direction > 0 ? "0044" : "0055", [&] {
                    if (s.setBrightnessKnob && s.brightnessKnob)
                        s.setBrightnessKnob(s.brightnessKnob() + direction * kKnobStep);
                    if (s.brightnessText)
                        s.item(kLumi)->setText(s.brightnessText());
                });
            } else if (focused == kVertical) {
                core.guarded(direction > 0 ? "0046" : "0053",
                             [&] { direction > 0 ? s.GrowHeight() : s.ShrinkHeight(); });
            } else if (focused == kHorizontal) {
                core.guarded(direction > 0 ? "0048" : "0051",
                             [&] { direction > 0 ? s.GrowWidth() : s.ShrinkWidth(); });
            }
            return;
        }
        // The ring does not wrap: from Stop (index 6) forward gives 7, out of range, and nothing
        // happens. A focus outside the ring (index -1) is ignored too.
        const QStringList &ring = VideoPlayerScreen::ring();
        const int at = ring.indexOf(focused);
        const int to = at + direction;
        if (at < 0 || to < 0 || to >= ring.size())
            return;
        const QString target = ring.at(to);
        velmo::guarded(core, ringCode(direction, target), [&] { s.focusItem(target); });
    }

    void select()
    {
        VideoPlayerScreen &s = m_s;
        Core &core = *s.core();
        const QString focused = s.focusedItem();
        // Selecting one of the three adjust items toggles its mode. Leaving a mode sends focus
        // back to Show, and Lumi gets its name back, since while adjusting its label showed the
        // brightness.
        const struct
        {
            const QString &panel;
            const char *code;
        } modes[] = {{kVertical, "0059"}, {kHorizontal, "0060"}, {kLumi, "0061"}};
        for (const auto &mode : modes) {
            if (focused != mode.panel)
                continue;
            const bool on = !s.adjusting(mode.panel);
            s.setAdjust(mode.panel, on);
            if (!on) {
                if (mode.panel == kLumi)
                    s.item(kLumi)->setText(QStringLiteral("Lumi"));
                core.guarded(mode.code, [&] { s.focusItem(kShow); });
            }
            // Repaints the options panel after the item styles changed.
            s.mover(kOptions)->update();
            return;
        }
        // Each check reads the focus again. Pause toggles pause and then moves focus to Show.
        if (s.focusedItem() == kStop)
            s.Panel25Click();
        if (s.focusedItem() == kPause) {
            s.Panel26Click();
            core.guarded("0062", [&] { s.focusItem(kShow); });
        } else {
            if (s.focusedItem() == kShow)
                s.Panel27Click();
            if (s.focusedItem() == kMedia)
                s.Panel30Click();
        }
    }

    VideoPlayerScreen &m_s;
};

} // namespace

// The order F8 and F9 walk through, from Pause to Stop.
const QStringList &VideoPlayerScreen::ring()
{
    static const QStringList items = {kPause, kShow, kMedia, kLumi, kVertical, kHorizontal, kStop};
    return items;
}

// The empty lambda fills no row for this page.
VideoPlayerScreen::VideoPlayerScreen(HapticsControl &haptics, AudioEngine &engine, QObject *parent)
    // The page has no row of its own: the library shows it.
    : SimpleScreen(
          ScreenId::Video_Play, {kOptions}, {}, {}, [](SimpleScreen &, Navigation &) {}, parent),
      m_haptics(haptics), m_engine(engine)
{
    // The key table holds a reference to this screen, which owns it.
    setKeys(std::make_unique<VideoPlayerKeys>(*this));
}

void VideoPlayerScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    // Kept for the guarded and ignoringFailures calls of the other methods.
    m_core = &shell.core;
    QWidget *p = page();

    Label31 = plainLabel(QStringLiteral("Label31"), {}, p, QRect(20, 10, 600, 30), 22);
    // The film fills the page; the title lies under it.
    ActiveMovie1 = new VideoFrameView(p);
    ActiveMovie1->setGeometry(QRect(QPoint(0, 0), kPageSize));
    ActiveMovie1->setCaption(QStringLiteral("Initialized..."));
    // The engine is asked for pictures only while the panel is shown.
    connect(ActiveMovie1, &VideoFrameView::visibilityChanged, this,
            [this](bool shown) { m_engine.setPicturesWanted(shown); });
    connect(&m_engine, &AudioEngine::frameReady, this, [this] {
        // Frames are taken while playing and during the delayed stop; after EndmovieTimerTimer
        // both are false and frames are dropped, so the cleared panel keeps its caption.
        if (MovieActive || EndmovieTimer->isActive())
            ActiveMovie1->setPicture(m_engine.frame(), m_engine.displayAspect());
    });
    connect(&m_engine, &AudioEngine::endOfStream, this, [this] {
        // End of stream is only recorded; ActiveMovieTimerTimer acts on it through filmHasEnded.
        if (MovieActive)
            m_streamEnded = true;
    });
    connect(&m_engine, &AudioEngine::failed, this, [this](const QString &reason) {
        // Failures are reported only for a film that counts as playing.
        if (MovieActive)
            failed(m_path, reason);
    });
    // Label31 is lowered last, so it lies below the film and everything else.
    ActiveMovie1->lower();
    Label31->lower();

    Movie_progress_onstage = new QLabel(p);
    Movie_progress_onstage->setObjectName(QStringLiteral("Movie_progress_onstage"));
    Movie_progress_onstage->setTextFormat(Qt::PlainText);
    Movie_progress_onstage->setAlignment(Qt::AlignCenter);
    Movie_progress_onstage->setGeometry(170, 420, 300, 40);
    Movie_progress_onstage->setStyleSheet(
        QStringLiteral("color: lime; background: black; font-size: 24px;"));
    Movie_progress_onstage->hide();

    // Raised so the options panel slides over the film; the labels below are its children.
    TBMW7erMovePanel *options = mover(kOptions);
    options->raise();
    label28 = plainLabel(QStringLiteral("label28"), QStringLiteral("01:23..01:34"), options,
                         QRect(20, 10, 240, 30), 20);
    MovieNameLabelOnScreen = plainLabel(QStringLiteral("MovieNameLabelOnScreen"), {}, options,
                                        QRect(20, 40, 240, 28), 18);
    MovieNameLabelOnScreen->hide();
    CodecLabel = plainLabel(QStringLiteral("CodecLabel"), {}, options, QRect(20, 68, 240, 28), 18);
    // Laid out from y 104 in steps of 48: Show 104, Pause 152, Stop 200, Media 248, Vertic. 296,
    // Horiz. 344, Lumi 392. This order differs from the ring order.
    const std::pair<const QString &, const char *> items[] = {
        {kShow, "Show"},        {kPause, "Pause"},       {kStop, "Stop"}, {kMedia, "< Media"},
        {kVertical, "Vertic."}, {kHorizontal, "Horiz."}, {kLumi, "Lumi"}};
    int y = 104;
    for (const auto &[name, caption] : items) {
        m_items.insert(name, plainLabel(name, QString::fromLatin1(caption), options,
                                        QRect(20, y, 240, 40), 24));
        y += 48;
    }
    // No item has focus yet, so each starts in the plain grey style.
    for (const QString &name : ring())
        paintItem(name);

    // The safety notice lies over every page of the window.
    Panicpanel = new QLabel(kPanicText, shell.window);
    Panicpanel->setObjectName(QStringLiteral("Panicpanel"));
    Panicpanel->setTextFormat(Qt::PlainText);
    Panicpanel->setAlignment(Qt::AlignCenter);
    Panicpanel->setWordWrap(true);
    Panicpanel->setStyleSheet(QStringLiteral("background: black; font-size: 30px;"));
    // A fixed size here; PanicButtonClick resizes it to its parent when shown.
    Panicpanel->setGeometry(0, 0, 640, 480);
    Panicpanel->hide();

    Timers &timers = shell.timers;
    // Timers come by name from the shell's shared set.
    ActiveMovieTimer = timers.get(QStringLiteral("ActiveMovieTimer"));
    connect(ActiveMovieTimer, &NamedTimer::timeout, this,
            &VideoPlayerScreen::ActiveMovieTimerTimer);
    MovieOptionsPanelDisappearTimer = timers.get(QStringLiteral("MovieOptionsPanelDisappearTimer"));
    connect(MovieOptionsPanelDisappearTimer, &NamedTimer::timeout, this,
            &VideoPlayerScreen::MovieOptionsPanelDisappearTimerTimer);
    Movie_progress_onstage_timer = timers.get(QStringLiteral("Movie_progress_onstage_timer"));
    connect(Movie_progress_onstage_timer, &NamedTimer::timeout, this,
            &VideoPlayerScreen::Movie_progress_onstage_timerTimer);
    EndmovieTimer = timers.get(QStringLiteral("EndmovieTimer"));
    connect(EndmovieTimer, &NamedTimer::timeout, this, &VideoPlayerScreen::EndmovieTimerTimer);
}

QLabel *VideoPlayerScreen::item(const QString &name) const
{
    return m_items.value(name);
}

// In means shown and at MinLeft; out means hidden or at MaxLeft. While the panel moves between
// them, both are false.
bool VideoPlayerScreen::optionsIn() const
{
    const TBMW7erMovePanel *o = mover(kOptions);
    return o && !o->isHidden() && o->x() == o->MinLeft();
}

bool VideoPlayerScreen::optionsOut() const
{
    const TBMW7erMovePanel *o = mover(kOptions);
    return o && (o->isHidden() || o->x() == o->MaxLeft());
}

void VideoPlayerScreen::paintItem(const QString &name)
{
    QLabel *label = item(name);
    if (!label)
        return;
    // Adjust mode outranks focus, which outranks the plain style.
    if (adjusting(name))
        label->setStyleSheet(QStringLiteral("color: black; background: white; font-size: 28px;"));
    else if (name == m_focus)
        label->setStyleSheet(
            QStringLiteral("color: white; background: black; font-size: 28px; font-weight: bold;"));
    else
        label->setStyleSheet(QStringLiteral("color: grey; font-size: 24px;"));
}

// The old label loses the focus style and the new one gets it; refocusing the same item paints it
// twice.
void VideoPlayerScreen::focusItem(const QString &name)
{
    const QString before = m_focus;
    m_focus = name;
    paintItem(before);
    paintItem(name);
}

bool VideoPlayerScreen::adjusting(const QString &panel) const
{
    // A panel never set counts as not adjusting.
    return m_adjust.value(panel, false);
}

void VideoPlayerScreen::setAdjust(const QString &panel, bool on)
{
    m_adjust.insert(panel, on);
    paintItem(panel);
    // Fine detents while a value is turned, coarse ones for the ring.
    m_haptics.SetHaptics(on ? 2 : 1);
}

void VideoPlayerScreen::faderOn(bool on)
{
    MovieNameLabelOnScreen->setVisible(on);
}

// --- playing ---

void VideoPlayerScreen::PlayVideoFile(const QString &path, bool dvd)
{
    Navigation &nav = shell()->navigation;
    // 1: one source at a time.
    m_core->ignoringFailures([&] {
        // The hooks may be unset; their failures are ignored so the film still starts.
        if (stopAudio)
            stopAudio();
    });
    m_core->ignoringFailures([&] {
        if (stopRadio)
            stopRadio();
    });
    // 2: a delayed stop still pending from the film before is cancelled.
    m_engine.stop();
    ActiveMovieTimer->stop();
    EndmovieTimer->stop();
    // Until the engine starts, MovieActive stays false, so its signals for the old film are
    // ignored.
    MovieActive = false;
    m_streamEnded = false;
    // 3
    label28->setText(kLoading);
    Movie_progress_onstage->setText(kLoading);
    ActiveMovie1->clearPicture();
    // The panel shows the caption with the engine's version until the new film's first frame.
    ActiveMovie1->setCaption(QStringLiteral("Initialized...") + m_engine.versionText());
    // 4: one start; a film that cannot be played says so and goes no further.
    m_path = path;
    QString reason;
    // On failure MovieActive stays false and failed() returns to the list with an error.
    if (!m_engine.playFilm(path, dvd, &reason)) {
        failed(path, reason);
        return;
    }
    // 5
    nav.moveCursor(QPoint(800, 600));
    // Position is polled once a second.
    ActiveMovieTimer->setInterval(1000);
    item(kPause)->setText(QStringLiteral("Pause"));
    MoviePaused = false;
    MovieActive = true;
    // 6
    m_core->ignoringFailures(
        [&] { m_core->PlayWaveAsync(m_core->ProgramFolder + QStringLiteral("movie.wav")); });
    // 7, 8
    nav.showTitle(dvd ? QStringLiteral("DVD playing") : QStringLiteral("Video playing"));
    nav.showPage(ScreenId::Video_Play);
    m_haptics.SetHaptics(2);
    // 9
    const QString name = QFileInfo(path).fileName();
    const QString codec = library ? library->CurrentCodec : QString();
    // E.g. "a_very_long_film_name.avi" gives "a_very_long_fi.." plus the codec; without a library
    // the codec part is empty.
    const QString text = name.left(14) + QStringLiteral("..") + codec;
    if (library)
        library->selectedvid->setText(text);
    Label31->setText(text);
    MovieNameLabelOnScreen->setText(name);
    CodecLabel->setText(codec);
}

void VideoPlayerScreen::failed(const QString &path, const QString &reason)
{
    // Returns to the list first, then stops the engine at once instead of waiting for
    // EndmovieTimer.
    Panel25Click();
    m_engine.stop();
    ActiveMovieTimer->stop();
    ActiveMovie1->clearPicture();
    if (library)
        library->showPlayError(QStringLiteral("Cannot play ") + QFileInfo(path).fileName());
    if (log)
        log(QStringLiteral("Cannot play ") + path + QStringLiteral(": ") + reason);
}

void VideoPlayerScreen::ActiveMovieTimerTimer()
{
    m_core->ignoringFailures([&] {
        const int position = int(m_engine.position());
        const int length = int(m_engine.length());
        // Only a film that still counts as playing ends: the stopped one
        // keeps its last position until its delayed stop.
        if (MovieActive && filmHasEnded(position, length, m_streamEnded)) {
            m_streamEnded = false;
            Panel25Click();
            // The library chooses the next film; an empty path means playback ends here.
            const QString next = library ? library->selectNextAfterEnd() : QString();
            if (!next.isEmpty() && !MovieActive)
                PlayVideoFile(next, false);
        }
    });
    // The labels are written only when the text changes, which saves a repaint on most ticks.
    const QString t = movieTimeText(int(m_engine.position())) + QStringLiteral("..") +
                      movieTimeText(int(m_engine.length()));
    if (t != label28->text()) {
        label28->setText(t);
        Movie_progress_onstage->setText(t);
    }
}

void VideoPlayerScreen::Panel25Click()
{
    // Blocks the calling thread for kStopWaitMs, then leaves the page. The engine keeps running
    // until EndmovieTimer's delayed stop.
    if (setBrightnessKnob)
        setBrightnessKnob(kKnobNormal);
    // The display settles at its normal brightness before the list returns.
    QThread::msleep(kStopWaitMs);
    Movie_progress_onstage->hide();
    MovieOptionsPanelDisappearTimer->stop();
    MovieActive = false;
    shell()->navigation.SetScreen(ScreenId::Video_Select);
    EndmovieTimer->setInterval(kEndStopDelayMs);
}

void VideoPlayerScreen::EndmovieTimerTimer()
{
    // The delayed stop: engine, polling and pictures end here, and an options panel left out of
    // its parked place is moved out.
    m_engine.stop();
    ActiveMovieTimer->stop();
    MovieActive = false;
    EndmovieTimer->stop();
    ActiveMovie1->clearPicture();
    TBMW7erMovePanel *o = mover(kOptions);
    if (!o->isParked())
        o->MoveOut();
    faderOn(false);
}

void VideoPlayerScreen::Panel26Click()
{
    // Each pause toggle keeps the options on screen for kOptionsShownMs more.
    MovieOptionsPanelDisappearTimer->setInterval(kOptionsShownMs);
    if (MoviePaused) {
        m_engine.resume();
        // Polling stops while paused and resumes at one second.
        ActiveMovieTimer->setInterval(1000);
        MoviePaused = false;
        item(kPause)->setText(QStringLiteral("Pause"));
    } else {
        m_engine.pause();
        ActiveMovieTimer->stop();
        MoviePaused = true;
        item(kPause)->setText(QStringLiteral("Resume"));
    }
}

void VideoPlayerScreen::Panel27Click()
{
    // Show only closes the options when they are fully in.
    if (optionsIn()) {
        MovieOptionsPanelDisappearTimer->stop();
        mover(kOptions)->MoveOut();
        faderOn(false);
    }
    m_haptics.SetHaptics(2);
}

void VideoPlayerScreen::Panel30Click()
{
    Navigation &nav = shell()->navigation;
    Movie_progress_onstage->hide();
    mover(kOptions)->MoveOut();
    nav.showTitle(QStringLiteral("Select Video"));
    nav.showPage(ScreenId::Video_Select);
    nav.repaint();
    m_haptics.SetHaptics(2);
    // The strength is set to 2, then back to 1 after the library slides out.
    if (library)
        library->slideOutToMedia();
    m_haptics.SetHaptics(1);
}

void VideoPlayerScreen::Button19Click()
{
    // Opens the options with focus on Show and records the panel's left edge for debugging.
    MovieOptionsPanelDisappearTimer->setInterval(kOptionsShownMs);
    TBMW7erMovePanel *o = mover(kOptions);
    o->show();
    o->raise();
    o->MoveIn();
    faderOn(true);
    m_haptics.SetHaptics(1);
    focusItem(kShow);
    m_core->debugOut(QStringLiteral("MovieOptionsPanel.Left = ") + QString::number(o->x()));
}

void VideoPlayerScreen::MovieOptionsPanelDisappearTimerTimer()
{
    // A panel that is out or moving is left alone.
    if (!optionsIn())
        return;
    MovieOptionsPanelDisappearTimer->stop();
    mover(kOptions)->MoveOut();
    faderOn(false);
    m_haptics.SetHaptics(2);
    // Only "Vertic." is let go; the other modes stay as they were.
    m_adjust.insert(kVertical, false);
    paintItem(kVertical);
}

void VideoPlayerScreen::Movie_progress_onstage_timerTimer()
{
    Movie_progress_onstage_timer->stop();
    Movie_progress_onstage->hide();
}

void VideoPlayerScreen::showProgress()
{
    Movie_progress_onstage->show();
    Movie_progress_onstage->raise();
    // The progress label hides again after kProgressShownMs.
    Movie_progress_onstage_timer->setInterval(kProgressShownMs);
}

void VideoPlayerScreen::seekBy(int seconds)
{
    if (m_engine.isPlaying()) {
        const double length = m_engine.length();
        // E.g. at 100 s of 150 s, +120 gives 150; at 30 s, -120 gives 0. With an unknown length
        // (0) there is no upper bound.
        double target = qMax(0.0, m_engine.position() + seconds);
        if (length > 0)
            target = qMin(target, length);
        m_engine.seek(target);
    }
    // Runs the tick now, so the labels update at once and a seek to the end can end the film.
    ActiveMovieTimerTimer();
}

void VideoPlayerScreen::stopFilm()
{
    m_core->guarded("0013", [&] {
        m_engine.stop();
        ActiveMovieTimer->stop();
        EndmovieTimer->stop();
        MovieActive = false;
        MoviePaused = false;
        ActiveMovie1->clearPicture();
    });
}

bool VideoPlayerScreen::panicShown() const
{
    return Panicpanel && !Panicpanel->isHidden();
}

void VideoPlayerScreen::PanicButtonClick()
{
    // The audio pause hook's caption tells the audio state: "Pause" means playing, "Resume" means
    // paused.
    const bool audio = audioActive && audioActive();
    const QString caption = audioPauseCaption ? audioPauseCaption() : QString();
    // Hiding resumes the film and paused audio; showing pauses both and covers the whole window.
    if (panicShown()) {
        if (MoviePaused)
            Panel26Click();
        if (caption == QLatin1String("Resume") && audio && audioPauseToggle)
            audioPauseToggle();
        Panicpanel->hide();
    } else {
        if (!MoviePaused)
            Panel26Click();
        if (caption == QLatin1String("Pause") && audio && audioPauseToggle)
            audioPauseToggle();
        Panicpanel->setGeometry(Panicpanel->parentWidget()->rect());
        Panicpanel->show();
        Panicpanel->raise();
    }
}

void VideoPlayerScreen::GrowHeight()
{
    // Each step changes the frame's height by kResizeStep through resizedCentred, with the page
    // size passed as its bound.
    ActiveMovie1->setGeometry(resizedCentred(ActiveMovie1->geometry(), 0, kResizeStep, kPageSize));
}

void VideoPlayerScreen::ShrinkHeight()
{
    ActiveMovie1->setGeometry(resizedCentred(ActiveMovie1->geometry(), 0, -kResizeStep, kPageSize));
}

void VideoPlayerScreen::GrowWidth()
{
    // As GrowHeight, in width.
    ActiveMovie1->setGeometry(resizedCentred(ActiveMovie1->geometry(), kResizeStep, 0, kPageSize));
}

void VideoPlayerScreen::ShrinkWidth()
{
    ActiveMovie1->setGeometry(resizedCentred(ActiveMovie1->geometry(), -kResizeStep, 0, kPageSize));
}

} // namespace velmo
