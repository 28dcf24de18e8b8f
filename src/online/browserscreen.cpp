/*
 * Runs the browser page: an address list that a web panel slides over, the page drawn from WebView
 * frames, a nine-button column, a status bar with the title and scroll mode, and a link bar. Keys
 * go through handleKey in three stages: while the list shows they step and pick entries; while the
 * column has the controller they run or move between its buttons, or step the link bar; otherwise
 * they scroll or move the pointer by the mode text held in Label77. Every address opened passes
 * through browserAddress with its origin, and WebView's signals bring the page address, frames,
 * links and log lines back.
 */
#include "online/browserscreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/plainlabel.h"
#include "controls/textlistbox.h"
#include "core/core.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "online/webviewwidget.h"
#include "platform/textfile.h"
#include "platform/webview.h"
#include "platform/webwire.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>

namespace velmo {

namespace {

// The column's buttons, top to bottom, and their icons in the skin.
const char *const kIcons[9] = {"click",   "forward", "back",     "zoom",    "links",
                               "mouse_h", "mouse_v", "scroll_h", "scroll_v"};

// Geometry in the 640x480 window: the column from x 2 and y 62, buttons of 41 px with 2 px gaps;
// the view from x 45, 590 wide, down to the status bar at y 450.
constexpr int kColumnLeft = 2;
constexpr int kColumnTop = 62;
constexpr int kButton = 41;
constexpr int kButtonGap = 2;
constexpr int kViewLeft = 45;
constexpr int kViewWidth = 590;
constexpr int kStatusTop = 450;
constexpr int kBarHeight = 30;

// These names are also Label77's text, which pageKey and updatePointerMark read back, so the
// label's text is the scroll mode.
const QString kScrollV = QStringLiteral("scroll v");
const QString kScrollH = QStringLiteral("scroll h");
const QString kMouseH = QStringLiteral("mouse h");
const QString kMouseV = QStringLiteral("mouse v");

QWidget *panel(const QString &name, QWidget *parent, const QString &style)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    // A plain QWidget paints a style sheet background only with this attribute set.
    w->setAttribute(Qt::WA_StyledBackground);
    // By name only: the panel's children keep their own colours.
    w->setStyleSheet(u'#' + name + QStringLiteral(" { ") + style + QStringLiteral(" }"));
    return w;
}

} // namespace

BrowserScreen::BrowserScreen(WebView &web, std::function<QPoint()> cursor, QObject *parent)
    : SimpleScreen(
          ScreenId::Browser, {"BrowserMover", "BrowserWebMover"},
          {{"MinMaxBrowserImage1", "BrowserMover"}}, "Label75",
          [this](SimpleScreen &, Navigation &nav) { row(nav); }, parent),
      m_web(web), m_cursor(std::move(cursor))
{}

BrowserScreen::~BrowserScreen() = default;

void BrowserScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    // Every later method reaches the core, haptics and navigation through m_shell, so build must
    // run before them.
    m_shell = &shell;
    Label75 = title();
    Label75->setText(QStringLiteral("Internet Browser"));

    TBMW7erMovePanel *list = mover(QStringLiteral("BrowserMover"));
    TBMW7erMovePanel *web = mover(QStringLiteral("BrowserWebMover"));

    Browserlistbox = new TBMW7erListbox_nofile(list);
    Browserlistbox->setObjectName(QStringLiteral("Browserlistbox"));
    Browserlistbox->setGeometry(90, 66, 480, 330);
    Browserlistbox->setFontSize(22);
    Browserlistbox->setWholeItemsOnly(true);

    web->setStyleSheet(QString());
    auto *back = panel(QStringLiteral("BrowserWebBack"), web, QStringLiteral("background: black;"));
    back->setGeometry(0, 0, 640, 480);

    Image25 = plainLabel(QStringLiteral("Image25"), web);
    Image25->setGeometry(0, 0, kViewLeft, kColumnTop - 2);
    Image25->setAlignment(Qt::AlignCenter);
    Image25->setText(QStringLiteral("◎"));
    Image25->setStyleSheet(QStringLiteral("color: #9cc2e6; font-size: 30px;"));
    Image25->installEventFilter(this);

    Internet_Steering_Panel =
        panel(QStringLiteral("Internet_Steering_Panel"), web, QStringLiteral("background: black;"));
    // Tall enough for nine buttons and eight gaps: 9*41 + 8*2 = 385 px.
    Internet_Steering_Panel->setGeometry(kColumnLeft, kColumnTop, kButton,
                                         9 * kButton + 8 * kButtonGap);
    for (int i = 0; i < 9; ++i) {
        QLabel *b = plainLabel(QStringLiteral("ColorPanel%1").arg(i + 1), Internet_Steering_Panel);
        // Button i sits at y i*43: the ninth at 344.
        b->setGeometry(0, i * (kButton + kButtonGap), kButton, kButton);
        b->setAlignment(Qt::AlignCenter);
        b->setAutoFillBackground(true);
        b->installEventFilter(this);
        ColorPanel[size_t(i)] = b;
    }

    WebBrowser2 = new WebViewWidget(m_web, web);
    Panel81 = panel(QStringLiteral("Panel81"), web, QStringLiteral("background: black;"));
    Panel87 = panel(QStringLiteral("Panel87"), web, QStringLiteral("background: #1d2733;"));
    // The status bar fills the width right of the column and the 30 px under y 450.
    Panel87->setGeometry(kViewLeft, kStatusTop, 640 - kViewLeft, 480 - kStatusTop);
    Label76 = plainLabel(QStringLiteral("Label76"), Panel87);
    Label76->setGeometry(6, 2, 440, 26);
    Label76->setStyleSheet(QStringLiteral("color: #e4eef7; font-size: 16px;"));
    Label76->setText(QStringLiteral("Browser"));
    Label77 = plainLabel(QStringLiteral("Label77"), Panel87);
    Label77->setGeometry(450, 2, 135, 26);
    Label77->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label77->setStyleSheet(QStringLiteral("color: #f2b14c; font-size: 16px;"));
    Label77->setText(kScrollV);

    Panel118 = panel(QStringLiteral("Panel118"), web, QStringLiteral("background: #2c3a4a;"));
    Panel118->setGeometry(kViewLeft, 0, 640 - kViewLeft, kBarHeight);
    Label107 = plainLabel(QStringLiteral("Label107"), Panel118);
    Label107->setGeometry(6, 2, 60, 26);
    Label107->setStyleSheet(QStringLiteral("color: #f2b14c; font-size: 16px;"));
    NKScrollLabel1 = plainLabel(QStringLiteral("NKScrollLabel1"), Panel118);
    NKScrollLabel1->setGeometry(70, 2, 640 - kViewLeft - 76, 26);
    NKScrollLabel1->setStyleSheet(QStringLiteral("color: #e4eef7; font-size: 16px;"));
    // Hidden at first, so layoutWebPanel gives the view the full 450 px height.
    Panel118->hide();

    // The page's links: a list kept out of sight.
    ListBox3 = new QListWidget(web);
    ListBox3->setObjectName(QStringLiteral("ListBox3"));
    // Placed beyond the 640 px width, so it holds the links without showing.
    ListBox3->setGeometry(700, 0, 10, 10);
    ListBox3->hide();

    layoutWebPanel();
    // No button lit, and keyboard focus goes to the view.
    focusColumn(-1);
    // The web panel lies over the list and its title.
    web->raise();

    // The control clicks the page through clickPage with window coordinates.
    MouseControl1 = std::make_unique<MouseControl>(shell.navigation, m_cursor,
                                                   [this](QPoint at) { return clickPage(at); });

    connect(wheel(QStringLiteral("MinMaxBrowserImage1")), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxBrowserImage1ButtonBack(meaning); });
    onMoveOut(QStringLiteral("BrowserMover"),
              [](Navigation &nav) { nav.SetScreen(ScreenId::Media); });
    onMoveOut(QStringLiteral("BrowserWebMover"), [](Navigation &nav) { nav.repaint(); });
    connect(list, &TBMW7erMovePanel::OnMoveInComplete, this,
            [this] { m_shell->navigation.repaint(); });
    // Once the web panel is in, the list is parked, which ends handleKey's first stage.
    connect(web, &TBMW7erMovePanel::OnMoveInComplete, this,
            [this] { mover(QStringLiteral("BrowserMover"))->Park(); });

    connect(&m_web, &WebView::loadStarted, this, [this](const QUrl &url) {
        // The page address is kept at load start, so a file: link on that page is judged against
        // it.
        m_pageUrl = url;
        WebBrowser2DownloadBegin();
    });
    connect(&m_web, &WebView::loadFinished, this,
            [this](const QUrl &url, bool ok, const QString &error) {
                // An invalid or empty address keeps the one stored at load start.
                if (url.isValid() && !url.isEmpty())
                    m_pageUrl = url;
                // A failure reported as "stopped" is not logged.
                if (!ok && error != QLatin1String("stopped"))
                    m_shell->core.LogSystemLine(QStringLiteral("Page not loaded: ") +
                                                plainLine(url.toString()) + QStringLiteral(" (") +
                                                plainLine(error) + u')');
                WebBrowser2DocumentComplete();
            });
    connect(&m_web, &WebView::linksRead, this, [this](const QStringList &links) {
        ListBox3->clear();
        ListBox3->addItems(links);
    });
    connect(&m_web, &WebView::frameReady, this, [this](const QImage &frame) {
        WebBrowser2->setMessage(QString());
        WebBrowser2->setFrame(frame);
        // frameTaken is called only after the frame has been handed to the view.
        m_web.frameTaken();
    });
    connect(&m_web, &WebView::refused, this,
            [this](const QString &line) { m_shell->core.LogSystemLine(plainLine(line)); });
    connect(&m_web, &WebView::logLine, this,
            [this](const QString &line) { m_shell->core.LogSystemLine(plainLine(line)); });
    connect(&m_web, &WebView::ended, this, &BrowserScreen::pageGone);

    // Read once at start; a missing or unreadable file leaves the list empty.
    QStringList lines;
    // On a failed read the error is reported and lines stays empty, so the list is empty.
    if (!readTextLines(shell.core.programFile(QStringLiteral("url/url.ini")), &lines))
        reportError(shell.core, QStringLiteral("0007"));
    // The lines are joined again because parseAddressList splits the whole text itself.
    m_addresses = parseAddressList(lines.join(u'\n'));
    Browserlistbox->clear();
    Browserlistbox->addItems(addressNames());
    if (Browserlistbox->count() > 0)
        Browserlistbox->setItemIndex(0);
}

void BrowserScreen::applySkin(const SkinImages &)
{
    // The column's icons are painted by our skin generator.
    for (int i = 0; i < 9; ++i) {
        const QImage icon(m_shell->core.skinFile(
            QStringLiteral("Icons/browser_") + QLatin1String(kIcons[i]) + QStringLiteral(".png")));
        // A missing icon leaves the button with its number, 1 to 9.
        if (!icon.isNull())
            ColorPanel[size_t(i)]->setPixmap(QPixmap::fromImage(icon));
        else
            ColorPanel[size_t(i)]->setText(QString::number(i + 1));
    }
}

QStringList BrowserScreen::addressNames() const
{
    QStringList names;
    for (const FeedEntry &e : m_addresses)
        names << e.name;
    return names;
}

QStringList BrowserScreen::links() const
{
    QStringList out;
    for (int i = 0; i < ListBox3->count(); ++i)
        out << ListBox3->item(i)->text();
    return out;
}

void BrowserScreen::row(Navigation &nav)
{
    nav.showPage(ScreenId::Browser);
    // Row 0 is selected only when the list has rows; an empty list reports false.
    m_shell->core.ignoringFailures([this] {
        if (Browserlistbox->count() == 0)
            return false;
        Browserlistbox->setItemIndex(0);
        return true;
    });
    mover(QStringLiteral("BrowserMover"))->MoveInIfOut();
    m_shell->haptics.SetHaptics(2);
    // The pointer starts at the centre of the 640x480 window.
    nav.moveCursor(QPoint(320, 240));
    updatePointerMark();
    nav.repaint();
}

void BrowserScreen::layoutWebPanel()
{
    // The link bar, while open, takes the top of the page's room.
    const int top = Panel118->isHidden() ? 0 : kBarHeight;
    // With the bar open the view runs from y 30 to 450, 420 px high; with it closed, 450 px.
    WebBrowser2->setGeometry(kViewLeft, top, kViewWidth, kStatusTop - top);
    // Panel81 fills what is right of the view: 640 - 45 - 590 = 5 px.
    Panel81->setGeometry(kViewLeft + kViewWidth, top, 640 - kViewLeft - kViewWidth,
                         kStatusTop - top);
    Panel118->raise();
}

void BrowserScreen::setTitleLine(const QString &text)
{
    const QString line = plainLine(text);
    // Elided to the label's width, with the whole flattened line cut at 512 characters first.
    Label76->setText(Label76->fontMetrics().elidedText(line, Qt::ElideRight, Label76->width()));
    Label76->setToolTip(QString());
}

void BrowserScreen::setScrollMode(const QString &mode)
{
    Label77->setText(mode);
    updatePointerMark();
}

bool BrowserScreen::open(const QString &text, AddressOrigin origin)
{
    // The refused text is flattened before it reaches the log and the title line.
    const auto url = browserAddress(text, origin, m_pageUrl, m_shell->core.ProgramFolder);
    if (!url) {
        const QString line = QStringLiteral("Browser address refused: ") + plainLine(text);
        m_shell->core.LogSystemLine(line);
        setTitleLine(line);
        return false;
    }
    WebBrowser2->setMessage(QString());
    m_web.navigate(*url);
    return true;
}

void BrowserScreen::pageGone(const QString &reason)
{
    const QString line = plainLine(reason);
    WebBrowser2->setMessage(QStringLiteral("Web pages are not available: ") + line);
    m_shell->core.LogSystemLine(QStringLiteral("Web process ended: ") + line);
}

void BrowserScreen::ApplyPageStyle()
{
    // Each of the three assignments is guarded in the page itself.
    m_web.applyStyle(WebZoom);
}

// At an end of the ladder WebZoom stays the same, and the style is applied again anyway.
void BrowserScreen::ZoomIn()
{
    debugLine(m_shell->core, QStringLiteral("increase webzoom"));
    WebZoom = zoomIn(WebZoom);
    ApplyPageStyle();
}

void BrowserScreen::ZoomOut()
{
    debugLine(m_shell->core, QStringLiteral("decrease webzoom"));
    WebZoom = zoomOut(WebZoom);
    ApplyPageStyle();
}

void BrowserScreen::focusColumn(int index)
{
    m_focus = index;
    // Only the button at index is lit orange; -1 lights none.
    for (int i = 0; i < 9; ++i) {
        QPalette pal = ColorPanel[size_t(i)]->palette();
        pal.setColor(QPalette::Window, i == index ? QColor(255, 128, 0) : QColor(Qt::black));
        pal.setColor(QPalette::WindowText, Qt::white);
        ColorPanel[size_t(i)]->setPalette(pal);
    }
    if (index < 0)
        WebBrowser2->setFocus();
}

void BrowserScreen::ReturnToPage()
{
    // Tag 0 sends the next key to handleKey's page stage.
    m_steeringTag = 0;
    focusColumn(-1);
    m_shell->haptics.SetHaptics(2);
}

bool BrowserScreen::clickPage(QPoint windowPos)
{
    QWidget *window = WebBrowser2->window();
    const QPoint local = WebBrowser2->mapFrom(window, windowPos);
    const bool shown = m_shell->navigation.currentScreen() == ScreenId::Browser &&
                       !mover(QStringLiteral("BrowserWebMover"))->isParked();
    // Clicks only while the browser page is current, the web panel is not parked and the point
    // lies in the view; false otherwise.
    if (!shown || !WebBrowser2->rect().contains(local))
        return false;
    m_web.click(local);
    return true;
}

void BrowserScreen::ColorPanel1Click()
{
    // Only a pointer over the page clicks; over the column it would run this
    // button again.
    MouseControl1->click();
    ReturnToPage();
    // After a click the scroll mode returns to vertical scrolling.
    setScrollMode(kScrollV);
}

void BrowserScreen::ColorPanel2Click()
{
    m_web.forward();
    ReturnToPage();
}

void BrowserScreen::ColorPanel3Click()
{
    m_web.back();
    ReturnToPage();
}

void BrowserScreen::ColorPanel4Click()
{
    // Only gives the page back; zoom mode is switched by a wheel click in handleKey, not by this
    // button.
    ReturnToPage();
}

void BrowserScreen::ColorPanel5Click()
{
    // m_steeringTag is left as it was, so the link keys work only while the column has the
    // controller.
    m_urlListMode = true;
    m_shell->haptics.SetHaptics(2);
    Panel118->show();
    layoutWebPanel();
    if (ListBox3->count() == 0)
        return; // no links: the labels stay as they were
    // No selected link yet: the first is shown.
    if (ListBox3->currentRow() < 0)
        ListBox3->setCurrentRow(0);
    showLink(ListBox3->currentRow());
}

void BrowserScreen::ColorPanel6Click()
{
    setScrollMode(kMouseH);
    ReturnToPage();
}

void BrowserScreen::ColorPanel7Click()
{
    setScrollMode(kMouseV);
    ReturnToPage();
}

void BrowserScreen::ColorPanel8Click()
{
    setScrollMode(kScrollH);
    ReturnToPage();
}

void BrowserScreen::ColorPanel9Click()
{
    setScrollMode(kScrollV);
    ReturnToPage();
}

void BrowserScreen::showLink(int index)
{
    // The bar shows what fits; the address opened is the whole entry.
    m_shownLink = ListBox3->item(index)->text();
    NKScrollLabel1->setText(NKScrollLabel1->fontMetrics().elidedText(
        plainLine(m_shownLink, webwire::kMaxLinkLength), Qt::ElideRight, NKScrollLabel1->width()));
    // The index is shown from 0.
    Label107->setText(QString::number(index));
}

void BrowserScreen::ListBox3Click(int index)
{
    // Origin Page lets a file: link open only when the page shown is a file.
    if (index >= 0 && index < ListBox3->count())
        open(ListBox3->item(index)->text(), AddressOrigin::Page);
}

void BrowserScreen::closeLinkBar()
{
    Panel118->hide();
    layoutWebPanel();
    m_urlListMode = false;
    m_shell->haptics.SetHaptics(1);
}

void BrowserScreen::MinMaxBrowserImage1ButtonBack(quint16 meaning)
{
    TBMW7erMovePanel *list = mover(QStringLiteral("BrowserMover"));
    // Keys from the wheel count only on the browser page while the list shows.
    if (m_shell->navigation.currentScreen() != ScreenId::Browser || list->isParked())
        return;
    if (meaning == vk::C) {
        const int selected = Browserlistbox->itemIndex();
        // An empty list has nothing to open.
        if (selected < 0 || selected >= Browserlistbox->count())
            return;
        TBMW7erMovePanel *web = mover(QStringLiteral("BrowserWebMover"));
        // The web panel comes in before the address is opened.
        if (web->isParked())
            web->MoveIn();
        // A name not in the list, or an entry with no address, gives empty text, which open
        // refuses and logs.
        const QString address =
            addressOf(m_addresses, Browserlistbox->itemText(selected)).value_or(QString());
        // On refusal open has already put its refusal line in the title.
        if (open(address, AddressOrigin::List))
            setTitleLine(address);
        ApplyPageStyle();
        setScrollMode(kScrollV);
    } else if (meaning == vk::Q) {
        list->MoveOut();
    }
}

void BrowserScreen::OpenLinkInBrowser(const QString &url, const QString &caption)
{
    TBMW7erMovePanel *list = mover(QStringLiteral("BrowserMover"));
    // Places the list at the web panel's MinLeft at once, without a slide.
    list->move(mover(QStringLiteral("BrowserWebMover"))->MinLeft(), list->y());
    m_shell->navigation.SetScreen(ScreenId::Browser);
    mover(QStringLiteral("BrowserWebMover"))->MoveIn();
    // Origin News never opens a file: address.
    open(url, AddressOrigin::News);
    setTitleLine(caption);
    ApplyPageStyle();
    setScrollMode(kScrollV);
}

void BrowserScreen::WebBrowser2DownloadBegin()
{
    ApplyPageStyle();
}

void BrowserScreen::WebBrowser2DocumentComplete()
{
    ApplyPageStyle();
    // The engine answers with the links; a failed read keeps the last ones.
    m_web.readLinks();
}

void BrowserScreen::movePointer(int dx, int dy)
{
    const QPoint at = MouseControl1->position();
    // Clamped to the window: at x 635 a step of +10 stops at 640.
    MouseControl1->setPosition(QPoint(qBound(0, at.x() + dx, 640), qBound(0, at.y() + dy, 480)));
    updatePointerMark();
}

void BrowserScreen::updatePointerMark()
{
    if (!WebBrowser2 || !MouseControl1)
        return;
    const QString mode = Label77->text();
    // The mark is drawn only in the two pointer modes.
    if (mode != kMouseH && mode != kMouseV) {
        WebBrowser2->setPointerMark(std::nullopt);
        return;
    }
    const QPoint local = WebBrowser2->mapFrom(WebBrowser2->window(), MouseControl1->position());
    WebBrowser2->setPointerMark(local);
}

void BrowserScreen::pageKey(quint16 key)
{
    Core &core = m_shell->core;
    const QString mode = Label77->text();
    // F8 goes forward; any other key here goes back.
    const bool forward = key == vk::F8;
    if (mode == kScrollV) {
        // Vertical scrolling steps 100 px and applies the style again; the pointer modes step 10
        // px across or 25 px down.
        core.guarded(forward ? "0080" : "0081", [&] {
            m_web.scrollBy(0, forward ? 100 : -100);
            ApplyPageStyle();
        });
    } else if (mode == kScrollH) {
        core.guarded(forward ? "0082" : "0083", [&] { m_web.scrollBy(forward ? 100 : -100, 0); });
    } else if (mode == kMouseH) {
        movePointer(forward ? 10 : -10, 0);
    } else if (mode == kMouseV) {
        movePointer(0, forward ? 25 : -25);
    }
}

KeyFlow BrowserScreen::handleKey(quint16 key)
{
    Core &core = m_shell->core;
    TBMW7erMovePanel *list = mover(QStringLiteral("BrowserMover"));
    TBMW7erMovePanel *web = mover(QStringLiteral("BrowserWebMover"));

    // 1. The address list shows.
    if (!list->isParked()) {
        MinMaxWheel *w = wheel(QStringLiteral("MinMaxBrowserImage1"));
        if (key == vk::F3) {
            w->Press();
            return KeyFlow::Stop;
        }
        if (key == vk::C || key == vk::Q) {
            w->Release(key);
            return KeyFlow::Stop;
        }
        // F8 steps down, F9 up, with no wrap at either end.
        if (key == vk::F8 || key == vk::F9) {
            const bool forward = key == vk::F8;
            core.guarded(forward ? "0079a" : "0079b", [&] {
                const int next = Browserlistbox->itemIndex() + (forward ? 1 : -1);
                if (next >= 0 && next < Browserlistbox->count())
                    Browserlistbox->setItemIndex(next);
            });
            m_shell->navigation.repaint();
            return KeyFlow::Stop;
        }
        // Other keys pass on while the list shows.
        return KeyFlow::Continue;
    }

    // 2. The button column has the controller.
    if (m_steeringTag == 1) {
        if (m_urlListMode) {
            switch (key) {
            case vk::F8:
                core.ignoringFailures([&] {
                    // F8 at the last link stays there; currentRow is below 0 only when there are
                    // no links.
                    const int next = ListBox3->currentRow() + 1;
                    if (next < ListBox3->count())
                        ListBox3->setCurrentRow(next);
                    if (ListBox3->currentRow() < 0)
                        return false;
                    showLink(ListBox3->currentRow());
                    return true;
                });
                return KeyFlow::Stop;
            case vk::F9: {
                // At the first link, or with none selected, nothing moves; with links present the
                // first is shown again.
                const bool ok = core.ignoringFailures([&] {
                    const int at = ListBox3->currentRow();
                    if (at <= 0)
                        return false;
                    ListBox3->setCurrentRow(at - 1);
                    showLink(at - 1);
                    return true;
                });
                if (!ok && ListBox3->count() > 0)
                    showLink(0);
                return KeyFlow::Stop;
            }
            case vk::Q:
                closeLinkBar();
                return KeyFlow::Stop;
            case vk::C: {
                // Taken before the bar closes, then opened as a page link.
                const QString address = m_shownLink;
                closeLinkBar();
                if (!address.isEmpty())
                    open(address, AddressOrigin::Page);
                return KeyFlow::Stop;
            }
            default:
                return KeyFlow::Continue;
            }
        }
        switch (key) {
        case vk::C: {
            debugLine(core,
                      QStringLiteral("IDrive_Short_click on steering - now executing commands"));
            // A click may move the focus: each button asks again, in order.
            const std::array<void (BrowserScreen::*)(), 3> first = {
                &BrowserScreen::ColorPanel1Click, &BrowserScreen::ColorPanel2Click,
                &BrowserScreen::ColorPanel3Click};
            // With focus 0, ColorPanel1Click ends in focusColumn(-1), so m_focus is -1 and no
            // later button runs.
            for (int i = 0; i < 3; ++i)
                if (m_focus == i)
                    (this->*first[size_t(i)])();
            // Button 4 switches zoom mode; leaving it gives the page the controller back.
            if (m_focus == 3) {
                m_zoomMode = !m_zoomMode;
                if (!m_zoomMode) {
                    m_steeringTag = 0;
                    focusColumn(-1);
                }
                m_shell->haptics.SetHaptics(2);
            }
            const std::array<void (BrowserScreen::*)(), 5> rest = {
                &BrowserScreen::ColorPanel5Click, &BrowserScreen::ColorPanel6Click,
                &BrowserScreen::ColorPanel7Click, &BrowserScreen::ColorPanel8Click,
                &BrowserScreen::ColorPanel9Click};
            for (int i = 4; i < 9; ++i)
                if (m_focus == i)
                    (this->*rest[size_t(i - 4)])();
            return KeyFlow::Stop;
        }
        case vk::F8:
            debugLine(core,
                      QStringLiteral("IDrive_rotate_right on steering - now scrolling right"));
            // In zoom mode F8 on button 4 zooms in; otherwise focus moves down, to the ninth
            // button at most.
            if (m_focus == 3 && m_zoomMode)
                ZoomIn();
            else if (m_focus >= 0 && m_focus < 8)
                focusColumn(m_focus + 1);
            return KeyFlow::Stop;
        case vk::F9:
            debugLine(core, QStringLiteral("IDrive_rotate_left on steering - now scrolling left"));
            // In zoom mode F9 zooms out; otherwise focus moves up, to the first button at most.
            if (m_focus == 3 && m_zoomMode)
                ZoomOut();
            else if (m_focus > 0)
                focusColumn(m_focus - 1);
            return KeyFlow::Stop;
        case vk::Q:
            // Q gives the page the controller back with vertical scrolling.
            m_steeringTag = 0;
            focusColumn(-1);
            m_shell->haptics.SetHaptics(2);
            setScrollMode(kScrollV);
            return KeyFlow::Stop;
        default:
            return KeyFlow::Continue;
        }
    }

    // 3. The page has the controller.
    switch (key) {
    case vk::Q:
        // Loading stops, the list is placed at its MinLeft, and the web panel slides out.
        m_web.stop();
        list->move(list->MinLeft(), list->y());
        if (!web->isParked())
            web->MoveOut();
        return KeyFlow::Stop;
    case vk::F8:
    case vk::F9:
        pageKey(key);
        return KeyFlow::Stop;
    case vk::C:
        // A click gives the column the controller, starting at the first button.
        m_steeringTag = 1;
        focusColumn(0);
        debugLine(core, QStringLiteral("IDrive_Short_click on web - now focussing steering panel"));
        m_shell->haptics.SetHaptics(1);
        return KeyFlow::Stop;
    default:
        return KeyFlow::Continue;
    }
}

bool BrowserScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only a released mouse button counts as a click here.
    if (event->type() != QEvent::MouseButtonRelease)
        return SimpleScreen::eventFilter(watched, event);
    if (watched == Image25) {
        // Shows the window's Panel18 if the window has one; the release is taken either way.
        if (QWidget *panel18 = m_shell->window->findChild<QWidget *>(QStringLiteral("Panel18"))) {
            panel18->show();
            panel18->raise();
        }
        return true;
    }
    const std::array<void (BrowserScreen::*)(), 9> clicks = {
        &BrowserScreen::ColorPanel1Click, &BrowserScreen::ColorPanel2Click,
        &BrowserScreen::ColorPanel3Click, &BrowserScreen::ColorPanel4Click,
        &BrowserScreen::ColorPanel5Click, &BrowserScreen::ColorPanel6Click,
        &BrowserScreen::ColorPanel7Click, &BrowserScreen::ColorPanel8Click,
        &BrowserScreen::ColorPanel9Click};
    // A release on button i runs that button's click.
    for (int i = 0; i < 9; ++i)
        if (watched == ColorPanel[size_t(i)]) {
            (this->*clicks[size_t(i)])();
            return true;
        }
    return SimpleScreen::eventFilter(watched, event);
}

} // namespace velmo
