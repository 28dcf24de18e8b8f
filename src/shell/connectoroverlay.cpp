/*
 * Draws a connector line from a list's selected row in a widget of its own, laid over the list or
 * over a host that holds it. Both constructors decide how the list position is read, then init()
 * watches the list and the host, sizes the overlay to its parent and raises it. A selection step
 * reaches lineMoved(), which asks for a repaint only of the area last painted and the area the
 * line takes now. paintEvent clears those requests, records the new area in m_drawn and draws the
 * two segments in list coordinates shifted by listOffset().
 */
#include "shell/connectoroverlay.h"

#include "controls/textlistbox.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace velmo {

ConnectorOverlay::ConnectorOverlay(TBMW7erListbox_nofile *list, ConnectorList kind, QWidget *host)
    : QWidget(host ? host : list), m_list(list), m_host(host), m_kind(kind)
{
    // The lambdas hold a guarded pointer, so once the list is deleted they give an empty position
    // (selected -1, so no line) and an invalid colour instead of calling a dead object.
    QPointer<TBMW7erListbox_nofile> l(list);
    m_position = [l]() -> ListPosition {
        if (!l)
            return {};
        return {l->itemIndex(), l->topIndex()};
    };
    frameColor = [l]() {
        const QColor c = l ? l->FrameColor() : QColor();
        return c.isValid() ? c : toQColor(ColorScheme::FrameColorValue);
    };
    // Only this constructor follows the selection by itself; the other one relies on refresh().
    if (list)
        connect(list, &TBMW7erListbox_nofile::itemIndexChanged, this, [this] { lineMoved(); });
    init();
}

ConnectorOverlay::ConnectorOverlay(QWidget *list, ConnectorList kind,
                                   std::function<ListPosition()> position, QWidget *host)
    : QWidget(host ? host : list), m_list(list), m_host(host), m_kind(kind),
      m_position(std::move(position))
{
    // frameColor stays unset here, so lineColor() falls back to the scheme's frame constant.
    init();
}

void ConnectorOverlay::init()
{
    setObjectName(QStringLiteral("ConnectorOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    if (m_list)
        m_list->installEventFilter(this);
    if (m_host)
        m_host->installEventFilter(this);
    // Sized before show() so the overlay covers its parent from the first paint.
    followGeometry();
    raise();
    show();
}

void ConnectorOverlay::followGeometry()
{
    if (QWidget *p = parentWidget())
        setGeometry(p->rect());
}

void ConnectorOverlay::setActive(bool on)
{
    // Setting the same state again asks for no repaint.
    if (on == m_active)
        return;
    m_active = on;
    lineMoved();
}

void ConnectorOverlay::lineMoved()
{
    // Steps faster than the screen is painted go back and forth over the
    // same few rows: an area asked for already is painted anyway.
    QRegion dirty;
    // m_drawn comes first so the old line gets erased. For example, a step from row 3 to row 4
    // asks for both rows' areas; a step back to row 3 before the next paint finds both areas
    // already asked for and updates nothing.
    for (const QRect &area : {m_drawn, lineArea()}) {
        if (area.isEmpty() || m_asked.contains(area))
            continue;
        m_asked.append(area);
        dirty += area;
    }
    if (!dirty.isEmpty())
        update(dirty);
}

QPoint ConnectorOverlay::listOffset() const
{
    // Without a host the overlay's parent is the list itself, so list coordinates are already
    // ours.
    if (!m_host)
        return {};
    QWidget *top = m_list->window();
    // Mapping through the top-level window works even when the list is not a direct child of the
    // host.
    return m_host->mapFrom(top, m_list->mapTo(top, QPoint(0, 0)));
}

QRect ConnectorOverlay::lineArea() const
{
    const std::optional<ConnectorLine> line = currentLine();
    // With a host, a list that is hidden inside it gives an empty area, so no line is drawn over
    // the host.
    if (!line || (m_host && !m_list->isVisibleTo(m_host)))
        return {};
    // The union of both segments' boxes; normalized() below handles segments that run left or up.
    const QRect corners = QRect(line->start, line->bend) | QRect(line->bend, line->end);
    // Square caps of the wider pen reach half its width past each end.
    const int pen = std::max(ConnectorLine::FirstPenWidth, ConnectorLine::SecondPenWidth);
    // With a pen width of 3, corners (10,20)-(50,60) grow to (7,17)-(53,63) before the shift into
    // overlay coordinates.
    return corners.normalized().adjusted(-pen, -pen, pen, pen).translated(listOffset());
}

bool ConnectorOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // A resize of the list or host can move the row, so the whole overlay is repainted, not just
    // the line.
    case QEvent::Resize:
        if (watched == parentWidget())
            followGeometry();
        update();
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_list)
            update();
        break;
    default:
        break;
    }
    // Events are only observed, never consumed.
    return QWidget::eventFilter(watched, event);
}

std::optional<ConnectorLine> ConnectorOverlay::currentLine() const
{
    if (!m_active || !m_list || !m_position)
        return std::nullopt;
    const ListPosition pos = m_position();
    // A negative selection means there is no row to point at.
    if (pos.selected < 0)
        return std::nullopt;
    return connectorLine(m_kind, connectorRow(m_kind, pos.selected, pos.top), m_list->geometry());
}

QColor ConnectorOverlay::lineColor() const
{
    const QColor c = frameColor ? frameColor() : QColor();
    return c.isValid() ? c : toQColor(ColorScheme::FrameColorValue);
}

void ConnectorOverlay::paintEvent(QPaintEvent *)
{
    // Emptying the requests lets the next step ask for the same areas again.
    m_asked.clear();
    // Recorded even when empty, so the next lineMoved() never erases a stale area.
    m_drawn = lineArea();
    const std::optional<ConnectorLine> line = currentLine();
    if (!line || m_drawn.isEmpty())
        return;
    QPainter p(this);
    p.translate(listOffset()); // list coordinates → ours
    const QColor color = lineColor();
    p.setPen(QPen(color, ConnectorLine::FirstPenWidth));
    p.drawLine(line->start, line->bend);
    p.setPen(QPen(color, ConnectorLine::SecondPenWidth));
    p.drawLine(line->bend, line->end);
}

} // namespace velmo
