#pragma once

#include "core/simplescreen.h"

#include <QStringList>

#include <functional>

class QLabel;

namespace velmo {

class AudioEngine;
class Core;
class HapticsControl;
class NamedTimer;
class VideoFrameView;
class VideoScreen;

// Page 4, the film player: the picture over the whole page (ActiveMovie1),
// the sliding options MovieOptionsPanel with its fader, codec, time and
// items, the position readout, and the safety notice Panicpanel over the
// whole window. A film is one start of the engine with pictures; its end
// plays the next row of the library.
class VideoPlayerScreen : public SimpleScreen
{
    Q_OBJECT
public:
    static constexpr int kOptionsShownMs = 15000;
    static constexpr int kProgressShownMs = 8000;
    static constexpr int kEndStopDelayMs = 2000;
    static constexpr int kStopWaitMs = 500;
    // Options panel items in the order of the focus ring.
    static const QStringList &ring();

    VideoPlayerScreen(HapticsControl &haptics, AudioEngine &engine, QObject *parent = nullptr);

    // --- what the rest of the program lends ---
    VideoScreen *library = nullptr;
    std::function<void()> stopAudio;            // the audio player's stop part
    std::function<void()> stopRadio;            // the web radio, once it is built
    std::function<bool()> audioActive;          // Mp3Active
    std::function<QString()> audioPauseCaption; // panel2: "Pause" / "Resume"
    std::function<void()> audioPauseToggle;     // Panel2Click
    std::function<int()> brightnessKnob;        // Knob1's position
    std::function<void(int)> setBrightnessKnob; // Knob1 := position
    std::function<QString()> brightnessText;    // BrightnessLabel
    std::function<void(const QString &)> log;   // system log

    // --- operations ---
    void PlayVideoFile(const QString &path, bool dvd);
    void ActiveMovieTimerTimer();
    void Panel25Click(); // Stop
    void EndmovieTimerTimer();
    void Panel26Click();  // Pause / Resume
    void Panel27Click();  // Show: the options leave
    void Panel30Click();  // "< Media": the film plays on
    void Button19Click(); // the options come
    void MovieOptionsPanelDisappearTimerTimer();
    void Movie_progress_onstage_timerTimer();
    void PanicButtonClick();
    bool panicShown() const;
    // Seconds forward (negative: back), clamped to the film; the readout
    // follows at once.
    void seekBy(int seconds);
    void showProgress();
    // Another source starts: the film stops at once, where it is.
    void stopFilm();
    // The picture panel ±20 pixels, re-centred.
    void GrowHeight();
    void ShrinkHeight();
    void GrowWidth();
    void ShrinkWidth();

    // Options panel state.
    bool optionsIn() const;
    bool optionsOut() const;
    QString focusedItem() const { return m_focus; }
    void focusItem(const QString &name);
    QLabel *item(const QString &name) const;
    void setAdjust(const QString &panel, bool on);
    bool adjusting(const QString &panel) const;

    // --- state ---
    bool MovieActive = false;
    bool MoviePaused = false;

    // --- controls ---
    VideoFrameView *ActiveMovie1 = nullptr;
    QLabel *Label31 = nullptr;
    QLabel *Movie_progress_onstage = nullptr;
    QLabel *MovieNameLabelOnScreen = nullptr;
    QLabel *CodecLabel = nullptr;
    QLabel *label28 = nullptr;
    QLabel *Panicpanel = nullptr;
    NamedTimer *ActiveMovieTimer = nullptr;
    NamedTimer *MovieOptionsPanelDisappearTimer = nullptr;
    NamedTimer *Movie_progress_onstage_timer = nullptr;
    NamedTimer *EndmovieTimer = nullptr;

    AudioEngine &engine() const { return m_engine; }
    HapticsControl &haptics() const { return m_haptics; }
    Core *core() const { return m_core; }

protected:
    void build(ShellContext &shell) override;

private:
    void failed(const QString &path, const QString &reason);
    void faderOn(bool on);
    void paintItem(const QString &name);

    HapticsControl &m_haptics;
    AudioEngine &m_engine;
    Core *m_core = nullptr;
    QString m_path; // the film playing
    bool m_streamEnded = false;
    QString m_focus;
    QHash<QString, QLabel *> m_items;
    QHash<QString, bool> m_adjust; // "Panel24", "Panel50", "Panel29"
};

} // namespace velmo
