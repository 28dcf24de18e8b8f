#pragma once

#include "controls/movepanel.h"

namespace velmo {

// Steps a sliding panel to the end of its slide, as its timer would.
inline void finishSlide(TBMW7erMovePanel *panel)
{
    for (int i = 0; i < 2000 && (panel->isMovingIn() || panel->isMovingOut()); ++i) {
        if (panel->isMovingIn())
            panel->moveInTick();
        else
            panel->moveOutTick();
    }
}

} // namespace velmo
