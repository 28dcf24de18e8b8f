#include "positioning/positioningkeys.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/diagnostics.h"
#include "core/keycodes.h"
#include "core/screen.h"
#include "positioning/gpspanel.h"

#include <QLabel>

#include <array>
#include <cmath>

namespace velmo {

namespace {
constexpr std::array<double, 9> kLadder = {0.3, 0.5, 1, 2, 3, 4, 5, 10, 20};

bool same(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}
} // namespace

double stepRadarScale(double scale, int direction)
{
    if (scale < 0.5 && !same(scale, 0.5))
        return direction > 0 ? 0.5 : scale;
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
    const bool menuOut = !p.menu || p.menu->isParked();
    if (menuOut) {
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

KeyFlow DriversLogKeys::handleKey(quint16 key)
{
    const bool optionsOut = !m_options || m_options->isParked();
    if (optionsOut) {
        if (key == vk::F3 && m_wheel)
            m_wheel->Press();
        else if (key == vk::C && m_wheel)
            m_wheel->Release(key);
        else if (key == vk::Q && m_log)
            m_log->MoveOut();
    }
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
        if (*p.altitude < 1) {
            *p.altitude = 1;
            if (p.altitudeLabel)
                p.altitudeLabel->setText(mapAltitudeText(*p.altitude));
        }
        if (p.moveView)
            p.moveView();
    } else if (key == vk::C && p.follow) {
        *p.follow = !*p.follow;
        if (p.halt)
            p.halt->setVisible(!*p.follow);
    } else if (key == vk::Q && p.navigation) {
        p.navigation->SetScreen(ScreenId::Fahrtenbuch);
    }
    return KeyFlow::Stop;
}

} // namespace velmo
