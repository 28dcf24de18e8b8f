/*
 * Gives each page its object name and its place in the key dispatcher's screen stage. The stage
 * table holds all 19 pages once plus the panic check as -1, listed by ascending rank. keyStageRank
 * looks a screen's rank up in it, and keyStagePages hands the pages out in that same order.
 */
#include "core/screenid.h"

namespace velmo {

namespace {
const char *const pageNames[kScreenCount] = {
    "Audio_Play",   "Audio_Select", "Start",       "Settings",    "Video_Play",
    "Video_Select", "POI",          "Media",       "Fahrtenbuch", "MapPointMap",
    "Camera",       "FileMan",      "GoogleEarth", "RSS",         "unusedatthistime",
    "Browser",      "Weather",      "Webradio",    "Functions"};

struct Rank
{
    int page; // -1: the panic check
    int rank;
};
// clang-format off
constexpr Rank kStage[kScreenCount + 1] = {
    {pageOf(ScreenId::RSS), 10},          {-1, kPanicKeyRank},
    {pageOf(ScreenId::Weather), 20},      {pageOf(ScreenId::Video_Play), 30},
    {pageOf(ScreenId::FileMan), 40},      {pageOf(ScreenId::Functions), 50},
    {pageOf(ScreenId::Webradio), 60},     {pageOf(ScreenId::Fahrtenbuch), 70},
    {pageOf(ScreenId::Browser), 80},      {pageOf(ScreenId::MapPointMap), 90},
    {pageOf(ScreenId::unusedatthistime), 100}, {pageOf(ScreenId::Media), 110},
    {pageOf(ScreenId::GoogleEarth), 120}, {pageOf(ScreenId::Video_Select), 130},
    {pageOf(ScreenId::POI), 140},         {pageOf(ScreenId::Audio_Select), 150},
    {pageOf(ScreenId::Start), 160},       {pageOf(ScreenId::Camera), 170},
    {pageOf(ScreenId::Settings), 180},    {pageOf(ScreenId::Audio_Play), 190},
};
// clang-format on
} // namespace

QString screenName(int page)
{
    // A page outside 0..18 has no name and gets an empty string.
    if (page < 0 || page >= kScreenCount)
        return {};
    return QString::fromLatin1(pageNames[page]);
}

int keyStageRank(ScreenId id)
{
    // A linear search by page; for example, Weather finds rank 20, just after the panic check's
    // 15.
    for (const Rank &r : kStage) {
        if (r.page == pageOf(id))
            return r.rank;
    }
    // Only an id missing from the table reaches this, and it then comes after every listed rank.
    return 1000;
}

std::array<int, kScreenCount + 1> keyStagePages()
{
    std::array<int, kScreenCount + 1> pages{};
    // The table's order is the stage order, so pages[0] is RSS and pages[1] is -1.
    for (int i = 0; i < kScreenCount + 1; ++i)
        pages[size_t(i)] = kStage[i].page;
    return pages;
}

} // namespace velmo
