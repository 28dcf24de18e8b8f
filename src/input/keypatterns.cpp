/*
 * Implements the key patterns the screens' tables use. Each one takes a dispatcher key and acts
 * only through the WheelControl, ListControl, FocusControl and AdjustLook interfaces. Steps run
 * through guarded come back as StepResult::Failed when it reports false, while keys outside a
 * pattern give Unchanged or false, so a table can try several patterns in turn. AdjustMode keeps
 * its own on/off state; the other patterns keep nothing between keys.
 */
#include "input/keypatterns.h"

namespace velmo {

bool WheelKeys::handle(quint16 key, WheelControl &wheels) const
{
    if (key == vk::F3) {
        wheels.pressWheel(wheel);
        return true;
    }
    // Home releases only when homeReleases is set; otherwise it falls through as unhandled.
    if (key == vk::C || key == vk::Q || (homeReleases && key == vk::Home)) {
        wheels.releaseWheel(wheel, key);
        return true;
    }
    return false;
}

StepResult listStep(quint16 key, ListControl &list, Diagnostics &diagnostics,
                    const QString &errorCode)
{
    if (key != vk::F8 && key != vk::F9)
        return StepResult::Unchanged;
    StepResult result = StepResult::Unchanged;
    // A false from the lambda (a broken selection or a refused setSelectedIndex), or from guarded
    // itself, gives Failed. result stays Unchanged when the selection is already at the end.
    const bool ok = guarded(diagnostics, errorCode, [&] {
        const int index = list.selectedIndex();
        const int count = list.count();
        // A selection the list does not hold is a broken list, not a bound.
        if (index >= count || index < -1)
            return false;
        int target = index;
        // At the last entry F8, and at the first F9, leave target equal to index, which counts as
        // Unchanged rather than Failed: the list does not wrap.
        if (key == vk::F8 && index < count - 1)
            target = index + 1;
        else if (key == vk::F9 && index > 0)
            target = index - 1;
        if (target == index)
            return true;
        if (!list.setSelectedIndex(target))
            return false;
        result = StepResult::Moved;
        return true;
    });
    return ok ? result : StepResult::Failed;
}

FocusRing::FocusRing(QStringList panels, bool wrap) : m_panels(std::move(panels)), m_wrap(wrap) {}

int FocusRing::focusedIndex(const FocusControl &focus) const
{
    const QString focused = focus.focusedControl();
    // indexOf gives -1 for a focused control outside the ring, the same as no focus at all.
    return focused.isEmpty() ? -1 : int(m_panels.indexOf(focused));
}

void FocusRing::setErrorCode(int direction, const QString &target, const QString &code)
{
    (direction > 0 ? m_forwardCodes : m_backwardCodes).append({target, code});
}

StepResult FocusRing::step(int direction, FocusControl &focus, Diagnostics &diagnostics) const
{
    const int count = int(m_panels.size());
    int from = -1;
    try {
        // An exception from focusedControl ends the move as Failed, outside guarded.
        from = focusedIndex(focus);
    } catch (...) {
        return StepResult::Failed;
    }
    if (from < 0 || count == 0)
        return StepResult::Unchanged;
    int to = from + (direction > 0 ? 1 : -1);
    if (to < 0 || to >= count) {
        if (!m_wrap)
            return StepResult::Unchanged;
        // Wrapping example with four panels: forward from index 3 gives 4, and (4 + 4) % 4 = 0;
        // backward from 0 gives -1, and (-1 + 4) % 4 = 3.
        to = (to + count) % count;
    }
    const QString &target = m_panels.at(to);
    QString code;
    // With no code set for this target and direction, code stays empty and guarded receives it
    // that way.
    for (const auto &entry : direction > 0 ? m_forwardCodes : m_backwardCodes) {
        if (entry.first == target)
            code = entry.second;
    }
    const bool ok = guarded(diagnostics, code, [&] { return focus.giveFocus(target); });
    return ok ? StepResult::Moved : StepResult::Failed;
}

StepResult FocusRing::stepForKey(quint16 key, FocusControl &focus, Diagnostics &diagnostics,
                                 quint16 forwardKey) const
{
    if (key != vk::F8 && key != vk::F9)
        return StepResult::Unchanged;
    // Whichever of F8 and F9 is not forwardKey moves backward, so passing F9 swaps the directions.
    return step(key == forwardKey ? 1 : -1, focus, diagnostics);
}

int focusedClick(FocusControl &focus, const QList<PanelClick> &clicks)
{
    int ran = 0;
    for (const PanelClick &entry : clicks) {
        // Focus is read afresh for each entry: a click that moves the focus to a later listed
        // panel lets that panel's click run in the same call. Entries without a handler are
        // skipped.
        if (focus.focusedControl() == entry.panel && entry.click) {
            entry.click();
            ++ran;
        }
    }
    return ran;
}

bool AdjustMode::adjusting(const FocusControl &focus) const
{
    return m_active && focus.focusedControl() == m_panel;
}

void AdjustMode::enter(AdjustLook &look)
{
    m_active = true;
    look.setPanelColors(m_panel, QColor(Qt::black), QColor(Qt::white));
    look.SetHaptics(2);
}

bool AdjustMode::leave(AdjustLook &look, FocusControl &focus, const QString &focusTo)
{
    // Colours and haptics are restored before the focus moves, so a failing or throwing giveFocus
    // still leaves the mode off.
    m_active = false;
    look.setPanelColors(m_panel, look.menuTextColor(), QColor(Qt::black));
    look.SetHaptics(1);
    if (focusTo.isEmpty())
        return true;
    try {
        return focus.giveFocus(focusTo);
    } catch (...) {
        return false;
    }
}

bool AdjustMode::toggle(AdjustLook &look, FocusControl &focus, const QString &focusToOnLeave)
{
    // The result of leave is dropped; toggle reports only the new state.
    if (m_active)
        leave(look, focus, focusToOnLeave);
    else
        enter(look);
    return m_active;
}

} // namespace velmo
