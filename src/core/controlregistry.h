#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QWidget;

namespace velmo {

class MinMaxWheel;
class TBMW7erMovePanel;
struct SkinImages;

// The shared controls every screen creates by name from the controls'
// tables: sliding panels and wheels. The registry lets the key dispatcher
// reach a wheel by its name and lets the skin reach every panel and wheel.
class ControlRegistry
{
public:
    // A sliding panel of the move-panel table, parked on `parent`.
    TBMW7erMovePanel *createMover(const QString &name, QWidget *parent);
    // A wheel of the wheel table on `parent`; a single-picture wheel may sit
    // in a strip at the left edge of a panel (stripOn), as the feature wheels do.
    MinMaxWheel *createWheel(const QString &name, QWidget *parent, QWidget *stripOn = nullptr);
    // A wheel made elsewhere (the menus' own wheels).
    void addWheel(MinMaxWheel *wheel);

    TBMW7erMovePanel *mover(const QString &name) const { return m_movers.value(name); }
    MinMaxWheel *wheel(const QString &name) const { return m_wheels.value(name); }
    QList<TBMW7erMovePanel *> movers() const { return m_moverOrder; }
    QList<MinMaxWheel *> wheels() const { return m_wheelOrder; }

    // Puts the skin's pictures on every panel and wheel.
    void applySkin(const SkinImages &skin) const;

private:
    QHash<QString, TBMW7erMovePanel *> m_movers;
    QHash<QString, MinMaxWheel *> m_wheels;
    QList<TBMW7erMovePanel *> m_moverOrder;
    QList<MinMaxWheel *> m_wheelOrder;
};

} // namespace velmo
