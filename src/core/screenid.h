#pragma once

#include <QString>

#include <array>

namespace velmo {

// The screens of the shell: the pages of the window's page stack, in page
// order. This is the one place page numbers come from.
enum class ScreenId : int {
    Audio_Play = 0,
    Audio_Select,
    Start,
    Settings,
    Video_Play,
    Video_Select,
    POI,
    Media,
    Fahrtenbuch,
    MapPointMap,
    Camera,
    FileMan,
    GoogleEarth,
    RSS,
    unusedatthistime,
    Browser,
    Weather,
    Webradio,
    Functions,
};
inline constexpr int kScreenCount = 19;

constexpr int pageOf(ScreenId id)
{
    return int(id);
}

// The page's object name ("Audio_Play", "Settings", ...); empty outside the range.
QString screenName(int page);
inline QString screenName(ScreenId id)
{
    return screenName(pageOf(id));
}

// The key dispatcher's screen stage asks the screens' key tables in a fixed
// order, not in page order: a table that switches the screen and lets the key
// go on hands it to the new screen's table only when that one comes later.
// A lower rank is asked first.
int keyStageRank(ScreenId id);
// The safety notice over a playing film answers Q on every page, between the
// news screen and the weather screen.
inline constexpr int kPanicKeyRank = 15;
// Every screen's page in the order of the stage, the panic check as -1.
std::array<int, kScreenCount + 1> keyStagePages();

} // namespace velmo
