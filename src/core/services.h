#pragma once

#include <QString>

namespace velmo {

// What the shell's start-up and exit steps ask of subsystems that live
// elsewhere. Each subsystem fills its part as it lands; until then these
// do nothing, which is exactly their effect on a shell without that feature.
class MediaServices
{
public:
    virtual ~MediaServices() = default;
    virtual bool audioPlayingOrPaused() const { return false; }
    virtual void stopAudio() {}
    virtual void clearCoverFlow() {}
    // Covers still loading into the cover flow (the busy mark shows).
    virtual bool coverFlowLoading() const { return false; }
    virtual void changeMP3Dir(const QString &) {}
    virtual void setVideoFolder(const QString &) {}
    virtual void closeWinamp() {}
    // Pause and Esc outside the film player: the next and previous title.
    virtual void nextTitle() {}
    virtual void previousTitle() {}
};

// The controller's haptic feel, set on every screen change. The CAN bus
// subsystem sends it to the car; without a car it goes nowhere.
class HapticsControl
{
public:
    virtual ~HapticsControl() = default;
    // Mode 3 carries the selected item and the number of detents.
    virtual void SetHaptics(int mode, int position = 0, int detents = 0)
    {
        (void)mode;
        (void)position;
        (void)detents;
    }
};

class OnlineServices
{
public:
    virtual ~OnlineServices() = default;
    virtual void stopSpeech() {}
    // Stops what is being said and says the word; no speech engine, no word.
    virtual void speak(const QString &) {}
    // Whether the connection manager was found (enables main-menu item 4).
    virtual bool findConnectionManager() { return false; }
};

} // namespace velmo
