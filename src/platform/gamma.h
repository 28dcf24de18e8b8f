#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <csignal>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmo {

// One colour channel of the display's gamma ramp: output intensity 0..65535
// for each of the 256 input levels.
using GammaRamp = std::array<std::uint16_t, 256>;

// The ramp for a brightness level: entry i = i * (level + 128), capped at
// 65535. 128 is the normal picture (i * 256), 0 half the brightness, 256 one
// and a half times with the upper third saturated. Levels outside 0..256 are
// taken as the nearest end, so a stray value can never wrap the ramp.
GammaRamp brightnessRamp(int level);

// The ramp a display has when nobody touched it: 0 .. 65535 in even steps.
std::vector<std::uint16_t> identityRamp(int size);

// Our 256 entries stretched or squeezed onto a display channel of `size`
// entries (graphics drivers use 256, 1024, 4096 ...), by linear interpolation.
// The first and the last entry are kept exactly.
std::vector<std::uint16_t> resampleRamp(const GammaRamp &ramp, int size);

// The display's gamma ramp, on every output at once.
class DisplayGamma
{
public:
    virtual ~DisplayGamma() = default;

    // Whether the display offers a ramp at all; without one every call does
    // nothing.
    virtual bool isAvailable() const = 0;
    virtual void apply(const GammaRamp &red, const GammaRamp &green, const GammaRamp &blue) = 0;
    void apply(const GammaRamp &all) { apply(all, all, all); }
    // Back to the untouched ramp.
    virtual void restore() = 0;

    // The last-ditch restore from a crash signal handler: no allocation, no
    // locks, only what was prepared by the last apply(). Does nothing when
    // the ramp was never changed.
    virtual void restoreFromSignal() noexcept {}
};

// SetBrightness: the ramp of `level` on all three channels.
void setBrightness(DisplayGamma &gamma, int level);

// X11 with the RandR extension (1.2 or later): the ramp goes to every CRTC of
// the screen. Uses a display connection of its own, so the toolkit's
// connection is never touched and a crash inside the toolkit leaves ours
// usable for the final restore.
class XRandrGamma final : public DisplayGamma
{
public:
    // An empty name means $DISPLAY.
    explicit XRandrGamma(const QByteArray &displayName = {});
    ~XRandrGamma() override;
    XRandrGamma(const XRandrGamma &) = delete;
    XRandrGamma &operator=(const XRandrGamma &) = delete;

    bool isAvailable() const override;
    void apply(const GammaRamp &red, const GammaRamp &green, const GammaRamp &blue) override;
    using DisplayGamma::apply;
    void restore() override;
    void restoreFromSignal() noexcept override;

    // Number of CRTCs the last apply() reached (tests and the system log).
    int outputCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Puts the normal ramp back when the program ends: on destruction (normal
// exit, exit through the window) and, for crashes, from handlers for SIGSEGV,
// SIGABRT, SIGFPE and SIGBUS that restore the ramp and then re-raise the
// signal with the handler that was there before, so core dumps and crash
// reporters still work.
//
// Limits: SIGKILL and a power cut cannot be caught. A crash while our own
// display connection is in use (inside apply() or restore()) skips the
// restore, since the connection's lock may be held and waiting on it would
// hang the dying program. The handler queues its requests and flushes them
// without waiting for an answer, so a server that is already gone is simply
// not reached. Only one guard catches crashes at a time; a second one only
// restores on destruction.
class GammaRestoreGuard
{
public:
    explicit GammaRestoreGuard(DisplayGamma &gamma, bool catchCrashes = true);
    ~GammaRestoreGuard();
    GammaRestoreGuard(const GammaRestoreGuard &) = delete;
    GammaRestoreGuard &operator=(const GammaRestoreGuard &) = delete;

private:
    DisplayGamma &m_gamma;
    bool m_handlersInstalled = false;
};

} // namespace velmo
