#include "platform/gamma.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <unistd.h>

namespace velmo {

GammaRamp brightnessRamp(int level)
{
    const int factor = std::clamp(level, 0, 256) + 128;
    GammaRamp ramp{};
    for (int i = 0; i < 256; ++i)
        ramp[std::size_t(i)] = std::uint16_t(std::min(i * factor, 65535));
    return ramp;
}

std::vector<std::uint16_t> identityRamp(int size)
{
    std::vector<std::uint16_t> ramp(std::size_t(std::max(size, 0)), 0);
    if (size < 2)
        return ramp;
    for (int i = 0; i < size; ++i)
        ramp[std::size_t(i)] = std::uint16_t((qint64(i) * 65535 + (size - 1) / 2) / (size - 1));
    return ramp;
}

std::vector<std::uint16_t> resampleRamp(const GammaRamp &ramp, int size)
{
    if (size <= 0)
        return {};
    if (size == 1)
        return {ramp[0]};
    std::vector<std::uint16_t> out(static_cast<std::size_t>(size));
    const qint64 den = size - 1;
    for (int j = 0; j < size; ++j) {
        const qint64 num = qint64(j) * 255;
        const qint64 i0 = num / den;
        const qint64 rem = num % den;
        const qint64 a = ramp[std::size_t(i0)];
        const qint64 b = rem ? ramp[std::size_t(i0 + 1)] : a;
        out[std::size_t(j)] = std::uint16_t((a * (den - rem) + b * rem + den / 2) / den);
    }
    return out;
}

void setBrightness(DisplayGamma &gamma, int level)
{
    if (gamma.isAvailable())
        gamma.apply(brightnessRamp(level));
}

// ---------------------------------------------------------------------------

namespace {
// A failing request (an output unplugged between listing and setting) must
// not end the program through Xlib's default handler.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// Marks the connection busy for the crash handler and keeps X errors from
// ending the program while we talk to the server.
class XSection
{
public:
    XSection(Display *dpy, volatile std::sig_atomic_t &busy) : m_dpy(dpy), m_busy(busy)
    {
        m_busy = 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        m_old = XSetErrorHandler(ignoreXError);
    }
    ~XSection()
    {
        XSync(m_dpy, False);
        XSetErrorHandler(m_old);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        m_busy = 0;
    }
    XSection(const XSection &) = delete;
    XSection &operator=(const XSection &) = delete;

private:
    Display *m_dpy;
    volatile std::sig_atomic_t &m_busy;
    int (*m_old)(Display *, XErrorEvent *);
};
} // namespace

struct XRandrGamma::Private
{
    struct Crtc
    {
        RRCrtc id = 0;
        int size = 0;
        XRRCrtcGamma *identity = nullptr; // ready for the signal handler
    };

    Display *dpy = nullptr;
    bool available = false;
    std::vector<Crtc> crtcs;
    // Read by the signal handler: whether a restore is needed at all, and
    // whether we are inside the X library on this connection right now (its
    // lock may be held, `crtcs` may be half rebuilt).
    volatile std::sig_atomic_t changed = 0;
    volatile std::sig_atomic_t busy = 0;

    void freeCrtcs()
    {
        for (Crtc &c : crtcs)
            if (c.identity)
                XRRFreeGamma(c.identity);
        crtcs.clear();
    }

    // The CRTCs of the screen as they are now; the list is only rebuilt when
    // outputs came or went, so the prepared identity ramps stay in place.
    void refreshCrtcs()
    {
        std::vector<std::pair<RRCrtc, int>> now;
        if (XRRScreenResources *res = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy))) {
            for (int i = 0; i < res->ncrtc; ++i) {
                const int size = XRRGetCrtcGammaSize(dpy, res->crtcs[i]);
                if (size >= 2)
                    now.emplace_back(res->crtcs[i], size);
            }
            XRRFreeScreenResources(res);
        }
        bool same = now.size() == crtcs.size();
        for (std::size_t i = 0; same && i < now.size(); ++i)
            same = now[i].first == crtcs[i].id && now[i].second == crtcs[i].size;
        if (same)
            return;
        std::vector<Crtc> fresh;
        for (const auto &[id, size] : now) {
            Crtc c{id, size, XRRAllocGamma(size)};
            if (!c.identity)
                continue;
            const std::vector<std::uint16_t> ident = identityRamp(size);
            std::copy(ident.begin(), ident.end(), c.identity->red);
            std::copy(ident.begin(), ident.end(), c.identity->green);
            std::copy(ident.begin(), ident.end(), c.identity->blue);
            fresh.push_back(c);
        }
        crtcs.swap(fresh);
        for (Crtc &c : fresh)
            XRRFreeGamma(c.identity);
    }
};

XRandrGamma::XRandrGamma(const QByteArray &displayName) : d(std::make_unique<Private>())
{
    d->dpy = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d->dpy)
        return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Per-CRTC gamma arrived with RandR 1.2.
    d->available = XRRQueryExtension(d->dpy, &eventBase, &errorBase) &&
                   XRRQueryVersion(d->dpy, &major, &minor) &&
                   (major > 1 || (major == 1 && minor >= 2));
    if (d->available) {
        XSection section(d->dpy, d->busy);
        d->refreshCrtcs();
    }
}

XRandrGamma::~XRandrGamma()
{
    if (!d->dpy)
        return;
    d->busy = 1;
    d->freeCrtcs();
    XCloseDisplay(d->dpy);
}

bool XRandrGamma::isAvailable() const
{
    return d->available;
}

int XRandrGamma::outputCount() const
{
    return int(d->crtcs.size());
}

void XRandrGamma::apply(const GammaRamp &red, const GammaRamp &green, const GammaRamp &blue)
{
    if (!d->available)
        return;
    XSection section(d->dpy, d->busy);
    d->refreshCrtcs();
    // Marked before the first request goes out: from here on a crash must
    // put the normal ramp back.
    d->changed = 1;
    for (const Private::Crtc &c : d->crtcs) {
        XRRCrtcGamma *g = XRRAllocGamma(c.size);
        if (!g)
            continue;
        const auto r = resampleRamp(red, c.size);
        const auto gr = resampleRamp(green, c.size);
        const auto b = resampleRamp(blue, c.size);
        std::copy(r.begin(), r.end(), g->red);
        std::copy(gr.begin(), gr.end(), g->green);
        std::copy(b.begin(), b.end(), g->blue);
        XRRSetCrtcGamma(d->dpy, c.id, g);
        XRRFreeGamma(g);
    }
}

void XRandrGamma::restore()
{
    if (!d->available)
        return;
    XSection section(d->dpy, d->busy);
    d->refreshCrtcs();
    for (const Private::Crtc &c : d->crtcs)
        XRRSetCrtcGamma(d->dpy, c.id, c.identity);
    d->changed = 0;
}

void XRandrGamma::restoreFromSignal() noexcept
{
    // Only requests into our own connection's buffer and one write: no
    // replies are awaited, nothing is allocated.
    if (!d->available || !d->changed || d->busy)
        return;
    for (const Private::Crtc &c : d->crtcs)
        XRRSetCrtcGamma(d->dpy, c.id, c.identity);
    XFlush(d->dpy);
    d->changed = 0;
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

namespace {
constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS};
constexpr int crashSignalCount = int(sizeof(crashSignals) / sizeof(crashSignals[0]));

std::atomic<DisplayGamma *> guardedGamma{nullptr};
struct sigaction previousActions[crashSignalCount];
volatile std::sig_atomic_t restoringAfterCrash = 0;

void onCrashSignal(int sig)
{
    // A second crash while restoring goes straight to the old disposition.
    if (!restoringAfterCrash) {
        restoringAfterCrash = 1;
        if (DisplayGamma *gamma = guardedGamma.load())
            gamma->restoreFromSignal();
    }
    for (int i = 0; i < crashSignalCount; ++i)
        if (crashSignals[i] == sig)
            sigaction(sig, &previousActions[i], nullptr);
    // The signal stays blocked until this handler returns; then it is
    // delivered again to the previous handler (or the default action). A
    // hardware fault simply repeats when the instruction runs again.
    raise(sig);
}
} // namespace

GammaRestoreGuard::GammaRestoreGuard(DisplayGamma &gamma, bool catchCrashes) : m_gamma(gamma)
{
    // The handlers chain to what was there before; installing them twice
    // would make them their own predecessor.
    if (!catchCrashes || guardedGamma.load() != nullptr)
        return;
    restoringAfterCrash = 0;
    guardedGamma.store(&gamma);
    struct sigaction sa = {};
    sa.sa_handler = onCrashSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    for (int i = 0; i < crashSignalCount; ++i)
        sigaction(crashSignals[i], &sa, &previousActions[i]);
    m_handlersInstalled = true;
}

GammaRestoreGuard::~GammaRestoreGuard()
{
    if (m_handlersInstalled) {
        for (int i = 0; i < crashSignalCount; ++i)
            sigaction(crashSignals[i], &previousActions[i], nullptr);
        guardedGamma.store(nullptr);
    }
    m_gamma.restore();
}

} // namespace velmo
