#pragma once

#include <QString>

#include <array>

namespace velmo {

class TBMW7erMovePanel;

// How one sliding panel is set up; the screen that owns it creates it by name. Empty texts mean
// "none". Width and height are 0 when the size comes from the shape bitmap.
struct MovePanelSetup
{
    const char *name;
    const char *shapeFile; // file in the skin's "Layers" folder
    int top;
    int minLeft;
    int maxLeft;
    int moveInThreshold;
    int width;
    int height;
    const char *sizeLike;       // panel whose shape bitmap gives this one its size
    const char *moveInHandler;  // main-window handler of OnMoveInComplete
    const char *moveOutHandler; // main-window handler of OnMoveOutComplete
};

// clang-format off
inline constexpr std::array<MovePanelSetup, 27> kMovePanels = {{
    {"MP3_Mover_Dir", "layer_work.bmp", 0, 50, 640, 400, 0, 0, "",
     "MP3_Mover_DirMoveInComplete", "MP3_Mover_DirMoveOutComplete"},
    {"MP3_Mover_Play", "layer_work.bmp", 0, 70, 640, 400, 0, 0, "",
     "MP3_Mover_PlayMoveInComplete", "MP3_Mover_PlayMoveOutComplete"},
    {"EZTexturePanel4", "Layer_right_goto.bmp", 0, 242, 640, 620, 0, 0, "",
     "EZTexturePanel4MoveInComplete", "EZTexturePanel4MoveOutComplete"},
    {"MP3OptionsPanel", "Layer_right_menue.bmp", 0, 291, 640, 620, 0, 0, "",
     "", "MP3OptionsPanelMoveOutComplete"},
    {"Settings_Mover_Panel", "layer_work.bmp", 0, 50, 640, 400, 0, 0, "",
     "", "Settings_Mover_PanelMoveOutComplete"},
    {"MovieOptionsPanel", "Layer_right_menue_video.bmp", 0, 360, 640, 620, 280, 480, "",
     "MovieOptionsPanelMoveInComplete", ""},
    {"Video_Mover_Dir", "layer_work.bmp", 0, 50, 640, 400, 0, 0, "",
     "Video_Mover_DirMoveInComplete", "MP3_Mover_DirMoveOutComplete"},
    {"radar_mover", "layer_work.bmp", 0, 50, 640, 400, 0, 0, "",
     "", "radar_moverMoveOutComplete"},
    {"Radar_Mover_Menue", "Layer_right_menue.bmp", 0, 311, 640, 620, 0, 0, "",
     "Radar_Mover_MenueMoveInComplete", "Radar_Mover_MenueMoveOutComplete"},
    {"Log_mover", "", 0, 50, 640, 400, 0, 0, "MP3_Mover_Play",
     "", "Log_moverMoveOutComplete"},
    {"Log_Mover_panel", "Layer_right_menue_log.bmp", 0, 311, 640, 620, 0, 0, "",
     "Log_Mover_panelMoveInComplete", ""},
    {"cameramover", "layer_work.bmp", 0, 50, 640, 400, 0, 0, "",
     "cameramoverMoveInComplete", "cameramoverMoveOutComplete"},
    {"Googlemover", "layer_work.bmp", 0, 50, 640, 400, 0, 0, "",
     "", "GooglemoverMoveOutComplete"},
    {"GEPanel_Mover", "Layer_right_menue.bmp", -1, 311, 640, 620, 0, 0, "",
     "GEPanel_MoverMoveInComplete", "GEPanel_MoverMoveOutComplete"},
    {"RSSMover", "layer_work_rss.bmp", 0, 50, 640, 400, 0, 0, "",
     "RSSMoverMoveInComplete", "RSSMoverMoveOutComplete"},
    {"RSSbrowserMover", "layer_work_browse_rss.bmp", 0, 70, 680, 400, 0, 0, "",
     "RSSbrowserMoverMoveInComplete", "RSSbrowserMoverMoveOutComplete"},
    {"RSSMenuePanel", "Layer_right_menue_rss.bmp", 0, 310, 640, 620, 0, 0, "",
     "Radar_Mover_MenueMoveInComplete", "Radar_Mover_MenueMoveOutComplete"},
    {"BrowserMover", "layer_work.bmp", 0, 50, 640, 400, 0, 0, "",
     "BrowserMoverMoveInComplete", "BrowserMoverMoveOutComplete"},
    {"BrowserWebMover", "", 0, 0, 640, 400, 640, 480, "",
     "BrowserWebMoverMoveInComplete", "BrowserWebMoverMoveOutComplete"},
    {"Weathermover", "layer_weather.bmp", 0, 50, 640, 400, 0, 0, "",
     "WeathermoverMoveInComplete", "WeathermoverMoveOutComplete"},
    {"InternetradioMover", "layer_work.bmp", 0, 50, 640, 400, 0, 0, "",
     "InternetradioMoverMoveInComplete", "InternetradioMoverMoveOutComplete"},
    {"WebradioPlayerMover", "layer_work_browse_rss.bmp", 0, 70, 640, 400, 0, 0, "",
     "WebradioPlayerMoverMoveInComplete", "WebradioPlayerMoverMoveOutComplete"},
    {"BMW7erMovePanel2", "", 8, 0, 0, 620, 280, 480, "",
     "Radar_Mover_MenueMoveInComplete", "Radar_Mover_MenueMoveOutComplete"},
    {"Functionsmover", "layer_work_4g.bmp", 0, 50, 640, 400, 0, 0, "",
     "FunctionsmoverMoveInComplete", "FunctionsmoverMoveOutComplete"},
    {"Modemmover", "Layer_right_menue_modem.bmp", -1, 238, 640, 154, 0, 0, "",
     "ModemmoverMoveInComplete", "ModemmoverMoveOutComplete"},
    {"PDCMover", "layer_temp1.bmp", -1, 74, 640, 154, 0, 0, "",
     "ModemmoverMoveInComplete", "ModemmoverMoveOutComplete"},
    {"alertpanel", "Layer_right_menue_poi.bmp", 0, 445, 640, 0, 0, 0, "",
     "alertpanelMoveInComplete", "alertpanelMoveOutComplete"},
}};
// clang-format on

// The entry of that name, or nullptr.
const MovePanelSetup *findMovePanelSetup(const QString &name);

// Gives a panel the name, top and edges of its entry and parks it at MaxLeft.
// A fixed size of the entry is applied here; a size from a bitmap comes when
// the shape is loaded.
void applyMovePanelSetup(TBMW7erMovePanel &panel, const MovePanelSetup &setup);

// Loads the entry's shape bitmap from the skin's "Layers" folder (looked up
// without regard to case). Returns false when the file is missing or broken;
// entries without a shape bitmap succeed without loading anything. A fixed
// size of the entry is kept.
bool loadMovePanelShape(TBMW7erMovePanel &panel, const MovePanelSetup &setup,
                        const QString &skinFolder);

} // namespace velmo
