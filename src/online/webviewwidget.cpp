/*
 * Paints the web view's latest frame on white, covers it with a dark message panel while a message
 * is set, and draws the pointer's crosshair mark on top. Key presses, left-button releases and
 * each new size go on to the WebView, which is held through a QPointer, so input is dropped once
 * that view is gone.
 */
#include "online/webviewwidget.h"

#include "platform/webview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velmo {

WebViewWidget::WebViewWidget(WebView &web, QWidget *parent) : QWidget(parent), m_web(&web)
{
    setObjectName(QStringLiteral("WebBrowser2"));
    setFocusPolicy(Qt::StrongFocus);
    // Opaque painting is possible because paintEvent fills the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WebViewWidget::setFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void WebViewWidget::setMessage(const QString &text)
{
    m_message = text;
    update();
}

void WebViewWidget::setPointerMark(std::optional<QPoint> at)
{
    // An unchanged mark skips the repaint.
    if (at == m_mark)
        return;
    m_mark = at;
    update();
}

void WebViewWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The white fill shows where a frame is smaller than the widget.
    p.fillRect(rect(), Qt::white);
    if (!m_frame.isNull())
        p.drawImage(0, 0, m_frame);
    if (!m_message.isEmpty()) {
        // The message panel covers the frame completely.
        p.fillRect(rect(), QColor(0x12, 0x19, 0x22));
        p.setPen(QColor(0xe4, 0xee, 0xf7));
        QFont f = font();
        f.setPixelSize(20);
        p.setFont(f);
        // Plain text: a reason may quote outside words.
        p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                   m_message);
    }
    if (m_mark) {
        // The X pointer may be hidden: the mark shows where a click lands.
        const QPoint c = *m_mark;
        // A white 4 px ring under the 2 px orange one keeps the mark visible on any background;
        // the four ticks run from 4 to 14 px and leave the centre free.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 4));
        p.drawEllipse(c, 9, 9);
        p.setPen(QPen(QColor(255, 128, 0), 2));
        p.drawEllipse(c, 9, 9);
        p.drawLine(c + QPoint(-14, 0), c + QPoint(-4, 0));
        p.drawLine(c + QPoint(4, 0), c + QPoint(14, 0));
        p.drawLine(c + QPoint(0, -14), c + QPoint(0, -4));
        p.drawLine(c + QPoint(0, 4), c + QPoint(0, 14));
    }
}

void WebViewWidget::resizeEvent(QResizeEvent *)
{
    if (m_web)
        m_web->resize(size());
}

void WebViewWidget::keyPressEvent(QKeyEvent *event)
{
    if (m_web)
        m_web->key(event->key(), event->modifiers(), event->text());
}

void WebViewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release counts as a click, at the widget's own coordinates.
    if (event->button() == Qt::LeftButton)
        if (m_web)
            m_web->click(event->position().toPoint());
}

} // namespace velmo
