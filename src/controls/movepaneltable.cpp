/*
 * Finds sliding-panel entries by name and applies them. applyMovePanelSetup sets the edges and any
 * fixed size, then parks the panel. loadMovePanelShape then loads the shape bitmap.
 */
#include "controls/movepaneltable.h"

#include "controls/movepanel.h"
#include "platform/filelookup.h"

namespace velmo {

const MovePanelSetup *findMovePanelSetup(const QString &name)
{
    for (const MovePanelSetup &setup : kMovePanels) {
        if (name == QLatin1String(setup.name))
            return &setup;
    }
    return nullptr;
}

void applyMovePanelSetup(TBMW7erMovePanel &panel, const MovePanelSetup &setup)
{
    panel.setObjectName(QLatin1String(setup.name));
    panel.setMinLeft(setup.minLeft);
    panel.setMaxLeft(setup.maxLeft);
    panel.setMoveInThreshold(setup.moveInThreshold);
    if (setup.width > 0 && setup.height > 0)
        panel.resize(setup.width, setup.height);
    // Park stops any running slide first; the move afterwards also sets the entry's top, for
    // example -1 for "GEPanel_Mover".
    panel.Park();
    panel.move(setup.maxLeft, setup.top);
}

bool loadMovePanelShape(TBMW7erMovePanel &panel, const MovePanelSetup &setup,
                        const QString &skinFolder)
{
    const QString file = QLatin1String(setup.shapeFile);
    // Entries such as "Log_mover" or "BrowserWebMover" have no shape file and succeed at once.
    if (file.isEmpty())
        return true;
    const bool fixedSize = setup.width > 0 && setup.height > 0;
    // MovieOptionsPanel, at 280 by 480, passes false here; the layer_work entries, at 0 by 0, pass
    // true.
    return panel.LoadTexture(findFile(skinFolder, QStringLiteral("Layers/") + file), !fixedSize);
}

} // namespace velmo
