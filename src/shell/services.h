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
    virtual void changeMP3Dir(const QString &) {}
    virtual void setVideoFolder(const QString &) {}
    virtual void closeWinamp() {}
};

class OnlineServices
{
public:
    virtual ~OnlineServices() = default;
    virtual void stopSpeech() {}
    // Whether the connection manager was found (enables main-menu item 4).
    virtual bool findConnectionManager() { return false; }
};

} // namespace velmo
