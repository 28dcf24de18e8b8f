/*
 * Draws a list of strings as fixed-height rows. paintEvent fills the ground and calls DrawItem for
 * each row from m_topIndex that the repaint region touches. The selected row gets the highlight
 * ground, its own picture and a drawn frame. Colours live in the palette roles Text, Base and
 * Highlight. Row pictures come from the skin with pure red made transparent, and listrows turns
 * pixels and indexes into rows and scroll positions. Only left clicks are handled here.
 */
#include "controls/textlistbox.h"

#include "controls/listrows.h"
#include "controls/skinpanel.h"
#include "platform/filelookup.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace velmo {

TBMW7erListbox_nofile::TBMW7erListbox_nofile(QWidget *parent)
    : QWidget(parent), m_brickColor(Qt::black), m_frameColor(0xFE, 0xE3, 0xC6)
{
    setFocusPolicy(Qt::StrongFocus);
    setFont(skinFont(font().pointSize()));
    // Run once here, since changeEvent reacts only to later palette changes.
    followColour();
}

void TBMW7erListbox_nofile::followColour()
{
    // An opaque ground covers every pixel: what lies beneath is not painted
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, color().alpha() == 255);
}

void TBMW7erListbox_nofile::changeEvent(QEvent *event)
{
    // setColor goes through setPalette, so the opaque flag follows any new Base alpha.
    if (event->type() == QEvent::PaletteChange)
        followColour();
    QWidget::changeEvent(event);
}

void TBMW7erListbox_nofile::setSkinDir(const QString &folder)
{
    // "skins" becomes "skins/"; "skins/" and an empty folder stay as they are.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        m_skinDir = folder;
    else
        m_skinDir = folder + QLatin1Char('/');
}

bool TBMW7erListbox_nofile::LoadSkin()
{
    setSkinDir(m_skinDir);
    const QImage normal = loadSkinPicture(
        findFile(m_skinPath, QStringLiteral("Listitems/") + QLatin1String(kNormalRowPicture)));
    const QImage selected = loadSkinPicture(
        findFile(m_skinPath, QStringLiteral("Listitems/") + QLatin1String(kSelectedRowPicture)));
    // Applied even when one picture is missing, so the one found still shows while false reports
    // the gap.
    setRowPictures(normal, selected);
    return !normal.isNull() && !selected.isNull();
}

void TBMW7erListbox_nofile::setRowPictures(const QImage &normal, const QImage &selected)
{
    m_normalPicture = withRedTransparent(normal);
    m_selectedPicture = withRedTransparent(selected);
    update();
}

void TBMW7erListbox_nofile::setFrameColor(const QColor &color)
{
    m_frameColor = color;
    update();
}

void TBMW7erListbox_nofile::setTextoffset(int offset)
{
    m_textOffset = offset;
    update();
}

void TBMW7erListbox_nofile::setBoxoffset(int offset)
{
    m_boxOffset = offset;
    update();
}

void TBMW7erListbox_nofile::setRboxoffset(int offset)
{
    m_rboxOffset = offset;
    update();
}

QColor TBMW7erListbox_nofile::fontColor() const
{
    return palette().color(QPalette::Text);
}

void TBMW7erListbox_nofile::setFontColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QColor TBMW7erListbox_nofile::color() const
{
    return palette().color(QPalette::Base);
}

void TBMW7erListbox_nofile::setColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

QColor TBMW7erListbox_nofile::highlightColor() const
{
    return palette().color(QPalette::Highlight);
}

void TBMW7erListbox_nofile::setHighlightColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Highlight, color);
    setPalette(p);
}

void TBMW7erListbox_nofile::setFontSize(int points)
{
    setFont(skinFont(points));
}

void TBMW7erListbox_nofile::setItemHeight(int height)
{
    // Heights below 1 become 1, keeping the modulo in trimToWholeRows and the row arithmetic
    // defined.
    m_rowHeight = qMax(1, height);
    trimToWholeRows();
    setTopIndex(m_topIndex);
    update();
}

void TBMW7erListbox_nofile::setWholeItemsOnly(bool on)
{
    m_wholeItemsOnly = on;
    trimToWholeRows();
}

void TBMW7erListbox_nofile::trimToWholeRows()
{
    if (!m_wholeItemsOnly || height() <= m_rowHeight)
        return;
    // E.g. height 130 with rows of 40 leaves 10 over, so the box shrinks to 120. The resulting
    // resizeEvent calls back here and finds no excess.
    const int excess = height() % m_rowHeight;
    if (excess != 0)
        resize(width(), height() - excess);
}

void TBMW7erListbox_nofile::addItem(const QString &text)
{
    m_items.append(text);
    update();
}

void TBMW7erListbox_nofile::addItems(const QStringList &texts)
{
    m_items.append(texts);
    update();
}

void TBMW7erListbox_nofile::clear()
{
    m_items.clear();
    m_topIndex = 0;
    // Fires only if something was selected, not when clearing an already empty selection.
    if (m_itemIndex != -1) {
        m_itemIndex = -1;
        emit itemIndexChanged(-1);
    }
    update();
}

QString TBMW7erListbox_nofile::itemText(int index) const
{
    if (index < 0 || index >= m_items.size())
        return QString();
    return m_items.at(index);
}

int TBMW7erListbox_nofile::visibleRowCount() const
{
    return listrows::fullyVisible(height(), m_rowHeight);
}

void TBMW7erListbox_nofile::setItemIndex(int index)
{
    if (index < 0 || index >= m_items.size())
        index = -1;
    const int oldIndex = m_itemIndex;
    const int oldTop = m_topIndex;
    // Out-of-range indexes have become -1 above. Only a real selection scrolls; deselecting keeps
    // the view.
    if (index >= 0)
        m_topIndex = listrows::topToShow(index, m_topIndex, visibleRowCount(), count());
    if (index != m_itemIndex) {
        m_itemIndex = index;
        emit itemIndexChanged(index);
    }
    // A scroll moves every row, so the whole widget repaints.
    if (m_topIndex != oldTop) {
        update();
        return;
    }
    // A row paints only inside its own band: repaint the two that changed.
    for (int row : {oldIndex, index}) {
        if (row >= m_topIndex)
            update(0, (row - m_topIndex) * m_rowHeight, width(), m_rowHeight);
    }
}

void TBMW7erListbox_nofile::setTopIndex(int index)
{
    m_topIndex = listrows::clampTop(index, count(), visibleRowCount());
    update();
}

void TBMW7erListbox_nofile::DrawItem(QPainter &painter, int index, const QRect &rect, bool selected)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Right and bottom as exclusive edges, the way the frame is laid out.
    const int L = rect.left();
    const int T = rect.top();
    const int R = rect.left() + rect.width();
    const int B = rect.top() + rect.height();
    const QColor background = selected ? highlightColor() : color();
    const QString text = m_items.at(index);
    // Text starts 40 pixels plus m_textOffset in and 6 down; the rect is at least 1x1 so a narrow
    // row still gives a valid one.
    const QPoint textAt(L + m_textOffset + 40, T + 6);
    const auto writeText = [&] {
        painter.setPen(fontColor());
        painter.setFont(font());
        painter.drawText(QRect(textAt, QSize(qMax(1, R - textAt.x()), qMax(1, B - textAt.y()))),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    };

    painter.save();
    // The clip reaches 30 pixels left of the row for the selected picture drawn at L - 30, and 2
    // right for the shadow strip ending at BR + 2.
    painter.setClipRect(QRect(L - 30, T, (R + 2) - (L - 30), B - T));
    painter.fillRect(rect, background);
    if (!m_normalPicture.isNull())
        painter.drawImage(L, T, m_normalPicture);
    // The selected row's ground covers this text again at once.
    if (!selected)
        writeText();

    if (selected) {
        // The ground is laid again so the normal picture drawn above does not show around the
        // selected one.
        painter.fillRect(rect, background);
        if (!m_selectedPicture.isNull())
            painter.drawImage(L - 30, T, m_selectedPicture);
        writeText();

        const int BL = L + m_boxOffset;
        const int BR = R - m_rboxOffset;
        const auto box = [&](int left, int top, int right, int bottom, const QColor &c) {
            // Empty or inverted boxes are skipped, e.g. when the offsets put BR - 2 at or left of
            // BL + 2 on a narrow row.
            if (right > left && bottom > top)
                painter.fillRect(QRect(left, top, right - left, bottom - top), c);
        };
        const QColor frame = m_frameColor;
        const QColor shadow = Qt::black;
        // The frame is built from strips: top, left, bottom and right bands in the frame colour.
        // Each of the first three has a 2-pixel black shadow strip beside it.
        box(BL + 2, T, BR - 2, T + 1, frame);
        box(BL, T + 1, BR, T + 6, frame);
        box(BL + 2, T + 6, BR + 2, T + 8, shadow);
        box(BL, T + 2, BL + 3, B - 2, frame);
        box(BL - 2, T + 3, BL, B, shadow);
        box(BL, B - 6, BR, B - 1, frame);
        box(BL + 2, B - 1, BR - 2, B, frame);
        box(BL + 3, B - 8, BR - 2, B - 6, shadow);
        box(BR - 4, T + 2, BR + 1, B - 2, frame);
    }
    painter.restore();
}

void TBMW7erListbox_nofile::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), color());
    // A row draws only inside its band; the rows outside the area asked for
    // would be clipped away whole.
    const QRegion &asked = event->region();
    // Stops at the last item or the bottom edge; a partly visible last row is still drawn.
    for (int row = m_topIndex, y = 0; row < count() && y < height(); ++row, y += m_rowHeight) {
        // The tested band matches DrawItem's clip, so a region touching only the selection's
        // overhang still redraws its row.
        if (asked.intersects(QRect(-30, y, width() + 32, m_rowHeight)))
            DrawItem(painter, row, QRect(0, y, width(), m_rowHeight), row == m_itemIndex);
    }
}

void TBMW7erListbox_nofile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    trimToWholeRows();
    // A new height shows a different number of rows, so the top index is clamped again.
    m_topIndex = listrows::clampTop(m_topIndex, count(), visibleRowCount());
}

void TBMW7erListbox_nofile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int row =
        listrows::rowAt(event->position().toPoint().y(), m_topIndex, m_rowHeight, count());
    // A click below the last row selects nothing and emits nothing.
    if (row < 0)
        return;
    setItemIndex(row);
    emit clicked(row);
}

void TBMW7erListbox_nofile::keyPressEvent(QKeyEvent *event)
{
    // No type-ahead and no own navigation: the key goes on to the window.
    event->ignore();
}

void TBMW7erListbox_nofile::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
}

void TBMW7erListbox_nofile::wheelEvent(QWheelEvent *event)
{
    // Ignored like keys, so the parent receives the wheel.
    event->ignore();
}

} // namespace velmo
