#pragma once

#include "core/simplescreen.h"
#include "online/browserrules.h"

#include <QUrl>

#include <array>

class QLabel;
class QListWidget;

namespace velmo {

class TBMW7erListbox_nofile;
class WebView;
class WebViewWidget;

// The pointer component: the system's mouse pointer in window coordinates,
// moved and read through the shell, and a left click where it is. A click
// lands only on the page; anywhere else (the button column) it does nothing.
class MouseControl
{
public:
    MouseControl(Navigation &nav, std::function<QPoint()> read,
                 std::function<bool(QPoint)> clickPage)
        : m_nav(nav), m_read(std::move(read)), m_clickPage(std::move(clickPage))
    {}
    QPoint position() const { return m_read(); }
    void setPosition(QPoint at) { m_nav.moveCursor(at); }
    bool click() { return m_clickPage(position()); }

private:
    Navigation &m_nav;
    std::function<QPoint()> m_read;
    std::function<bool(QPoint)> m_clickPage;
};

// The web browser (page 15): the address list, and over it the web panel
// with the page, the button column worked by the controller, the status line
// and the link bar. The page itself lives in the WebView.
class BrowserScreen : public SimpleScreen
{
    Q_OBJECT
public:
    // cursor: reads the mouse pointer's position.
    BrowserScreen(WebView &web, std::function<QPoint()> cursor, QObject *parent = nullptr);
    ~BrowserScreen() override;

    bool hasKeys() const override { return true; }
    KeyFlow handleKey(quint16 key) override;
    void applySkin(const SkinImages &skin) override;

    // From the news reader: opens the article's link with its caption.
    void OpenLinkInBrowser(const QString &url, const QString &caption);

    // The operations and handlers.
    void ApplyPageStyle();
    void ZoomIn();
    void ZoomOut();
    void ReturnToPage();
    void ColorPanel1Click();
    void ColorPanel2Click();
    void ColorPanel3Click();
    void ColorPanel4Click();
    void ColorPanel5Click();
    void ColorPanel6Click();
    void ColorPanel7Click();
    void ColorPanel8Click();
    void ColorPanel9Click();
    void ListBox3Click(int index);
    void MinMaxBrowserImage1ButtonBack(quint16 meaning);
    void WebBrowser2DownloadBegin();
    void WebBrowser2DocumentComplete();

    // State shared with the keys.
    QString WebZoom = kStartZoom;
    int steeringTag() const { return m_steeringTag; }
    bool urlListMode() const { return m_urlListMode; }
    bool zoomMode() const { return m_zoomMode; }
    // Which column button has the focus, 0..8; -1: the page has it.
    int columnFocus() const { return m_focus; }
    void focusColumn(int index);
    QStringList addressNames() const;
    QStringList links() const;

    TBMW7erListbox_nofile *Browserlistbox = nullptr;
    QLabel *Label75 = nullptr;
    QLabel *Label76 = nullptr;
    QLabel *Label77 = nullptr;
    QLabel *Label107 = nullptr;
    QLabel *NKScrollLabel1 = nullptr;
    QLabel *Image25 = nullptr;
    QWidget *Internet_Steering_Panel = nullptr;
    QWidget *Panel87 = nullptr;
    QWidget *Panel81 = nullptr;
    QWidget *Panel118 = nullptr;
    QListWidget *ListBox3 = nullptr;
    WebViewWidget *WebBrowser2 = nullptr;
    std::array<QLabel *, 9> ColorPanel{};
    std::unique_ptr<MouseControl> MouseControl1;

protected:
    void build(ShellContext &shell) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void row(Navigation &nav);
    // Opens the address by the address rule; a refusal is logged and shown.
    bool open(const QString &text, AddressOrigin origin);
    void layoutWebPanel();
    void setScrollMode(const QString &mode);
    void closeLinkBar();
    void showLink(int index);
    void pageKey(quint16 key);
    void movePointer(int dx, int dy);
    void updatePointerMark();
    void setTitleLine(const QString &text);
    bool clickPage(QPoint windowPos);
    void pageGone(const QString &reason);

    WebView &m_web;
    std::function<QPoint()> m_cursor;
    ShellContext *m_shell = nullptr;
    QList<FeedEntry> m_addresses;
    QUrl m_pageUrl;
    int m_steeringTag = 0;
    bool m_urlListMode = false;
    bool m_zoomMode = false;
    int m_focus = -1;
    QString m_shownLink; // the link bar's entry, whole
};

} // namespace velmo
