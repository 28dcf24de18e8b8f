#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace velmo {

class WebView;

// WebBrowser2: shows the page's latest frame, passes the keys and mouse
// clicks it gets on to the page, says so when pages are not available, and
// draws the pointer's mark in the mouse modes.
class WebViewWidget : public QWidget
{
    Q_OBJECT
public:
    WebViewWidget(WebView &web, QWidget *parent = nullptr);

    void setFrame(const QImage &frame);
    // Empty: the page shows again.
    void setMessage(const QString &text);
    QString message() const { return m_message; }
    // The pointer's mark at the view's own coordinates; none hides it.
    void setPointerMark(std::optional<QPoint> at);
    std::optional<QPoint> pointerMark() const { return m_mark; }
    const QImage &frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<WebView> m_web;
    QImage m_frame;
    QString m_message;
    std::optional<QPoint> m_mark;
};

} // namespace velmo
