/*
 * Turns the wheel keys of the radar, drivers-log and map screens into actions on the parts handed
 * in through each table's Parts struct. Each handler tests a pointer or function before it uses
 * it, so a part left unset makes its key do nothing, and every path returns KeyFlow::Stop. The
 * radar range moves along a fixed ladder through the shared scale pointer, and the label and
 * redraw follow it. The drivers log keeps its two adjust switches in the table itself, and its
 * focus and adjust steps run through guarded with a code when a Diagnostics is given.
 */
#include "positioning/positioningkeys.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/diagnostics.h"
#include "core/keycodes.h"
#include "core/screen.h"
#include "positioning/driverslogscreen.h"
#include "positioning/gpspanel.h"

#include <QLabel>

#include <array>
#include <cmath>

namespace velmo {

namespace {
constexpr std::array<double, 9> kLadder = {0.3, 0.5, 1, 2, 3, 4, 5, 10, 20};

// Equality within 1e-9, so a stored scale still matches its ladder entry when the two doubles
// differ only by rounding.
bool same(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}
} // namespace

double stepRadarScale(double scale, int direction)
{
    // Values under 0.5 never reach the ladder search: 0.3 with +1 gives 0.5, 0.2 with -1 stays
    // 0.2.
    if (scale < 0.5 && !same(scale, 0.5))
        return direction > 0 ? 0.5 : scale;
    // Only an exact ladder value moves: 1 with -1 gives 0.5, 20 with +1 stays 20, and 2.5 falls
    // through unchanged.
    for (std::size_t i = 0; i < kLadder.size(); ++i) {
        if (!same(scale, kLadder[i]))
            continue;
        if (direction > 0)
            return i + 1 < kLadder.size() ? kLadder[i + 1] : scale;
        return i > 0 ? kLadder[i - 1] : scale;
    }
    return scale;
}

QString radarScaleText(double scale)
{
    return QStringLiteral("scale: ") + QString::number(scale, 'f', 1) + QStringLiteral("km");
}

QString mapAltitudeText(double km)
{
    return QStringLiteral("Alt. ") + QString::number(km, 'f', 0) + QStringLiteral(" km");
}

KeyFlow PoiKeys::handleKey(quint16 key)
{
    Parts &p = m_parts;
    // No menu counts the same as a parked menu.
    const bool menuOut = !p.menu || p.menu->isParked();
    if (menuOut) {
        // F8 means one range up and F9 one down; e.g. 2 km with F9 becomes 1 km, the label shows
        // "scale: 1.0km" and the radar is redrawn.
        if ((key == vk::F8 || key == vk::F9) && p.scale) {
            *p.scale = stepRadarScale(*p.scale, key == vk::F8 ? +1 : -1);
            if (p.scaleLabel)
                p.scaleLabel->setText(radarScaleText(*p.scale));
            if (p.redraw)
                p.redraw();
        } else if (key == vk::F3 && p.wheel) {
            p.wheel->Press();
        } else if ((key == vk::C || key == vk::Q) && p.wheel) {
            p.wheel->Release(key);
        }
        return KeyFlow::Stop;
    }
    // With the menu in, F3 and Q do nothing.
    if (p.entries) {
        if (key == vk::C)
            p.entries->clickFocused();
        else if (key == vk::F8)
            p.entries->focusEntry(p.entries->focusedEntry() + 1);
        else if (key == vk::F9)
            p.entries->focusEntry(p.entries->focusedEntry() - 1);
    }
    return KeyFlow::Stop;
}

bool DriversLogKeys::step(const QString &code, const std::function<bool()> &action)
{
    // Returns false when no action is given; otherwise it returns the action's result, through
    // guarded when a Diagnostics is set.
    if (!action)
        return false;
    if (m_parts.diagnostics)
        return guarded(*m_parts.diagnostics, code, action);
    return action();
}

KeyFlow DriversLogKeys::handleKey(quint16 key)
{
    Parts &p = m_parts;
    const bool optionsOut = !p.options || p.options->isParked();
    if (optionsOut) {
        if (key == vk::F3 && p.wheel)
            p.wheel->Press();
        else if (key == vk::C && p.wheel)
            p.wheel->Release(key);
        else if (key == vk::Q && p.log)
            p.log->MoveOut();
        return KeyFlow::Stop;
    }
    if (!p.ring)
        return KeyFlow::Stop;
    // The focus is read before C's click, which may move it; the toggles below read it again after
    // the click.
    const int at = p.ring->focusedEntry();
    if (key == vk::C) {
        if (p.clickFocused)
            p.clickFocused();
        if (p.ring->focusedEntry() == LogOptions::SetKm)
            kilometreAdjust = !kilometreAdjust;
        else if (p.ring->focusedEntry() == LogOptions::SetTime)
            timeAdjust = !timeAdjust;
        return KeyFlow::Stop;
    }
    if (key != vk::F8 && key != vk::F9)
        return KeyFlow::Stop;
    const bool forward = key == vk::F8;
    // While an adjust is on, F8 and F9 change the value instead of moving the focus; an unset
    // adjust function makes the step return false.
    if (at == LogOptions::SetKm && kilometreAdjust) {
        step(forward ? QStringLiteral("0074") : QStringLiteral("0067"),
             [&] { return p.adjustKilometres && p.adjustKilometres(forward ? +1 : -1); });
        return KeyFlow::Stop;
    }
    if (at == LogOptions::SetTime && timeAdjust) {
        step(forward ? QStringLiteral("0076") : QStringLiteral("0068"),
             [&] { return p.stepClock && p.stepClock(forward ? +1 : -1); });
        return KeyFlow::Stop;
    }
    // The codes name the entry the focus goes to.
    static const char *const forwardCodes[LogOptions::EntryCount] = {"",     "0072", "0078", "0079",
                                                                     "0077", "0075", "0073"};
    static const char *const backCodes[LogOptions::EntryCount] = {"0071",  "0070",  "0069", "0067a",
                                                                  "0066a", "0065a", ""};
    // No wrap: from the first entry F9 gives -1 and from the last F8 runs past the end, and both
    // stop here. For forward moves target is at least 1 and for back moves it is below the last
    // index, so the empty codes at those ends are never used.
    const int target = forward ? at + 1 : at - 1;
    if (target < 0 || target >= LogOptions::EntryCount)
        return KeyFlow::Stop;
    step(QString::fromLatin1(forward ? forwardCodes[target] : backCodes[target]),
         [&] { return p.ring->focusEntry(target); });
    return KeyFlow::Stop;
}

KeyFlow MapKeys::handleKey(quint16 key)
{
    Parts &p = m_parts;
    if ((key == vk::F8 || key == vk::F9) && p.altitude) {
        *p.altitude = key == vk::F8 ? *p.altitude * 2 : *p.altitude / 2;
        const auto writeLabel = [&] {
            if (!p.altitudeLabel)
                return false;
            p.altitudeLabel->setText(mapAltitudeText(*p.altitude));
            return true;
        };
        if (p.diagnostics)
            guarded(*p.diagnostics, QStringLiteral("0084"), writeLabel);
        else
            writeLabel();
        // The label was already written with the unclamped value, so after clamping to 1 it is
        // written again to show the clamped value.
        if (*p.altitude < 1) {
            *p.altitude = 1;
            if (p.altitudeLabel)
                p.altitudeLabel->setText(mapAltitudeText(*p.altitude));
        }
        if (p.moveView)
            p.moveView();
    } else if (key == vk::C && p.follow) {
        *p.follow = !*p.follow;
        // The halt marker is shown exactly while following is off.
        if (p.halt)
            p.halt->setVisible(!*p.follow);
    } else if (key == vk::Q && p.navigation) {
        p.navigation->SetScreen(ScreenId::Fahrtenbuch);
    }
    return KeyFlow::Stop;
}

} // namespace velmo
