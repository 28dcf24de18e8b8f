#pragma once

#include "shell/colorscheme.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmo {

class TBMW7erListbox_nofile;

// The line from a menu wheel to the selected row of a list, drawn on top of
// the list. A window cannot paint over its own children, so the line lives in
// a widget of its own that lets every mouse event through.
//
// Without a host the overlay is a child of the list and covers it exactly:
// the line is clipped to the list and anything above the list (the wheel, a
// sliding panel) stays above the line too. With a host (the page) it covers
// the host and the line may run over the wheel; it is then raised above the
// host's other children once, so create it after them or raise() it again.
class ConnectorOverlay : public QWidget
{
    Q_OBJECT
public:
    // Selected and first visible row of a list.
    struct ListPosition
    {
        int selected = -1;
        int top = 0;
    };

    // A skinned text list: position and frame colour come from the list, and
    // the line follows every change of its selection.
    ConnectorOverlay(TBMW7erListbox_nofile *list, ConnectorList kind, QWidget *host = nullptr);
    // Any list: `position` tells the rows; call refresh() when they change.
    // The line takes frameColor (the frame constant when unset).
    ConnectorOverlay(QWidget *list, ConnectorList kind, std::function<ListPosition()> position,
                     QWidget *host = nullptr);

    std::function<QColor()> frameColor;

    // Off: no line (page 1 shows it only while its folder panel is in).
    bool isActive() const { return m_active; }
    void setActive(bool on);
    void refresh() { lineMoved(); }

    // The line as drawn now, in the list's own coordinates; nothing when
    // there is no row to point at.
    std::optional<ConnectorLine> currentLine() const;
    QColor lineColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init();
    void followGeometry();
    // Repaints where the line was and where it is now, nothing else: the
    // overlay covers the whole host, and a full update would repaint every
    // control beneath it on each step of the controller.
    void lineMoved();
    // Where the line is drawn now, in our coordinates, pens included.
    QRect lineArea() const;
    QPoint listOffset() const;

    QPointer<QWidget> m_list;
    QPointer<QWidget> m_host;
    ConnectorList m_kind;
    std::function<ListPosition()> m_position;
    bool m_active = true;
    QRect m_drawn; // the area of the line last painted
    // The areas asked to be painted since the last paint; no more than the
    // rows of a list and the line last painted.
    QList<QRect> m_asked;
};

} // namespace velmo
