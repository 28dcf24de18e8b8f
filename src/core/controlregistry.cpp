/*
 * Builds panels and wheels from their setup tables. Each one is kept both in a name hash for
 * lookup and in a list that fixes creation order, and applySkin later dresses them all with skin
 * pictures. applySkin expects every registered panel to have an entry in the move-panel table.
 */
#include "core/controlregistry.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/movepaneltable.h"
#include "controls/skinpanel.h"
#include "core/skinloader.h"

namespace velmo {

TBMW7erMovePanel *ControlRegistry::createMover(const QString &name, QWidget *parent)
{
    const MovePanelSetup *setup = findMovePanelSetup(name);
    // The name must be present in the move-panel table.
    Q_ASSERT_X(setup, "ControlRegistry::createMover", qPrintable(name));
    auto *panel = new TBMW7erMovePanel(parent);
    applyMovePanelSetup(*panel, *setup);
    // A second panel with the same name replaces the hash entry, but both stay in the order list.
    m_movers.insert(name, panel);
    m_moverOrder.append(panel);
    return panel;
}

MinMaxWheel *ControlRegistry::createWheel(const QString &name, QWidget *parent, QWidget *stripOn)
{
    const MenuWheelSetup *setup = findMenuWheelSetup(name);
    Q_ASSERT_X(setup, "ControlRegistry::createWheel", qPrintable(name));
    if (stripOn) {
        auto *strip = new TEZTexturePanel(stripOn);
        strip->setObjectName(name + QStringLiteral("Strip"));
        // The strip is a 74 by 480 band at the top-left corner of stripOn, and the wheel is
        // created inside it.
        strip->setGeometry(0, 0, 74, 480);
        parent = strip;
    }
    MinMaxWheel *wheel = createMenuWheel(*setup, parent);
    addWheel(wheel);
    return wheel;
}

void ControlRegistry::addWheel(MinMaxWheel *wheel)
{
    m_wheels.insert(wheel->objectName(), wheel);
    m_wheelOrder.append(wheel);
}

void ControlRegistry::applySkin(const SkinImages &skin) const
{
    const QImage strip = skin.get(QStringLiteral("EZTexturePanel21"));
    for (MinMaxWheel *w : m_wheelOrder) {
        if (auto *single = qobject_cast<TMinMaxSingleImage *>(w))
            single->setPicture(skin.get(w->objectName()));
        // Wheels created with stripOn have the strip as their parent, so they receive the shared
        // strip texture.
        if (auto *holder = qobject_cast<TEZTexturePanel *>(w->parentWidget()))
            holder->setTexture(strip, false);
    }
    for (TBMW7erMovePanel *panel : m_moverOrder) {
        const QImage shape = skin.get(panel->objectName());
        // A panel with no picture in the skin keeps its current texture.
        if (!shape.isNull())
            panel->setTexture(shape, findMovePanelSetup(panel->objectName())->width == 0);
    }
    // A panel without a picture of its own takes the size of the one named.
    for (TBMW7erMovePanel *panel : m_moverOrder) {
        const MovePanelSetup *setup = findMovePanelSetup(panel->objectName());
        // An empty sizeLike means no size is copied. A name that is not registered is skipped.
        if (setup && setup->sizeLike[0] != '\0') {
            if (TBMW7erMovePanel *like = mover(QLatin1String(setup->sizeLike)))
                panel->resize(like->size());
        }
    }
}

} // namespace velmo
