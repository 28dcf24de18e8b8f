/*
 * Builds the shell's one frameless, black window of fixed size 640 × 480: a page stack with one
 * page per screen, a centred info panel, a full-window cover with a picture, the virtual
 * controller and the tacho and connection overlays. The constructor only creates these widgets;
 * placeForStart then sets the final geometry and shows the cover. Overlays are raised whenever
 * they are shown, and the info panel is slid just under the cover, so stacking depends on which
 * was shown last. The window filters events for the whole application, turning right clicks into
 * the virtual controller and a left click on the cover picture into the cover's removal.
 */
#include "shell/mainwindow.h"

#include "core/timers.h"
#include "shell/statusbarwidgets.h"
#include "shell/virtualcontroller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>

namespace velmo {

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmo"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // All geometry in this file is hard-coded against this size.
    setFixedSize(640, 480);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Base, Qt::black);
    setPalette(pal);

    EZTexturePanel1 = new QWidget(this);
    EZTexturePanel1->setObjectName(QStringLiteral("EZTexturePanel1"));
    MP3Con = new QStackedWidget(this);
    MP3Con->setObjectName(QStringLiteral("MP3Con"));
    // Page i sits at stack index i and in m_pages[i], so page(index) and currentScreen() use the
    // same numbering.
    for (int i = 0; i < kScreenCount; ++i) {
        auto *page = new QWidget(MP3Con);
        page->setObjectName(screenName(i));
        page->setAutoFillBackground(true);
        m_pages[size_t(i)] = page;
        MP3Con->addWidget(page);
    }
    // The page control's frame lies outside the screen, so pages start at (0, 0).
    MP3Con->setContentsMargins(5, 5, 5, 5);
    // Filtering on the application means eventFilter sees every event of every object, so it must
    // pass on whatever it does not handle.
    qApp->installEventFilter(this);

    // The info panel lies over every page: a message is read where it is given.
    InfoPanel = new QFrame(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    // Centred: (640 − 295) / 2 = 172 across and (480 − 168) / 2 = 156 down.
    InfoPanel->setGeometry((640 - 295) / 2, (480 - 168) / 2, 295, 168);
    InfoPanel->setStyleSheet(QStringLiteral("#InfoPanel { background: black; border: 1px solid "
                                            "#c6e3fe; }"));
    auto *frame1 = new QWidget(InfoPanel);
    frame1->setObjectName(QStringLiteral("frame1"));
    frame1->setGeometry(0, 0, 295, 6);
    frame1->setAutoFillBackground(true);
    InfoMessage = new QLabel(InfoPanel);
    InfoMessage->setObjectName(QStringLiteral("InfoMessage"));
    InfoMessage->setTextFormat(Qt::PlainText);
    InfoMessage->setWordWrap(true);
    InfoMessage->setAlignment(Qt::AlignCenter);
    InfoMessage->setGeometry(10, 16, 275, 140);
    // Stays hidden until showInfo.
    InfoPanel->hide();

    // Until the car's own menu is recognised the shell's display is inactive.
    Disable_panel = new QWidget(this);
    Disable_panel->setObjectName(QStringLiteral("Disable_panel"));
    Disable_panel->setGeometry(0, 0, 640, 480);
    Disable_Image = new QLabel(Disable_panel);
    Disable_Image->setObjectName(QStringLiteral("Disable_Image"));
    Disable_Image->setGeometry(0, 0, 640, 480);
    Disable_Image->setScaledContents(true);

    Panel18 = new VirtualControllerPanel(this);
    // Stays hidden until a right click or showVirtualController.
    Panel18->hide();

    m_connectionPanel = new InternetConnectionPanel(this);
    m_tachoPanel = new TachoPanel(this);
    connect(m_connectionPanel, &InternetConnectionPanel::closeRequested, this,
            [this] { m_connectionPanel->hide(); });
}

void TForm1::placeForStart()
{
    Panel18->move(320, 240);
    // The inactive overlay covers the shell until the car's menu is seen.
    Disable_panel->show();
    Disable_panel->raise();
    EZTexturePanel1->setGeometry(0, 0, 640, 480);
    // With the 5-pixel margins, 650 − 2 × 5 = 640 and 490 − 2 × 5 = 480, so the pages fill the
    // window exactly.
    MP3Con->setGeometry(-5, -5, 650, 490);
    // The constructor turned on background filling for each page; this gives that fill its black
    // colour.
    for (QWidget *page : m_pages) {
        QPalette p = page->palette();
        p.setColor(QPalette::Window, Qt::black);
        page->setPalette(p);
    }
}

int TForm1::currentScreen() const
{
    return MP3Con->currentIndex();
}

void TForm1::setInfoTimer(NamedTimer *timer)
{
    m_infoTimer = timer;
    connect(timer, &NamedTimer::timeout, this, &TForm1::InfoPanel_DisappearTimerTimer);
}

void TForm1::showInfo(const QString &message, int ms)
{
    InfoMessage->setText(message);
    InfoPanel->setVisible(true);
    // Over the pages, under the inactive cover and the overlays.
    InfoPanel->stackUnder(Disable_panel);
    // Seen at once, even when a long step follows.
    InfoPanel->repaint();
    // Only the interval is set here; without a timer the panel stays until
    // InfoPanel_DisappearTimerTimer is called.
    if (m_infoTimer)
        m_infoTimer->setInterval(ms);
}

void TForm1::InfoPanel_DisappearTimerTimer()
{
    // Stopped so that the next timeout cannot arrive for a panel that is already hidden.
    if (m_infoTimer)
        m_infoTimer->stop();
    InfoPanel->hide();
}

void TForm1::setDisablePanelVisible(bool visible)
{
    Disable_panel->setVisible(visible);
    // Raised only when shown; hiding does not change the stacking order.
    if (visible)
        Disable_panel->raise();
}

void TForm1::Disable_ImageClick()
{
    Disable_panel->hide();
    // The area the cover vacated is repainted before listeners hear of the click.
    update();
    emit coverClicked();
}

void TForm1::setDisablePicture(const QImage &picture)
{
    Disable_Image->setPixmap(QPixmap::fromImage(picture));
}

bool TForm1::tachoPanelVisible() const
{
    return m_tachoPanel->isVisible();
}

void TForm1::setTachoPanelVisible(bool visible)
{
    m_tachoPanel->setVisible(visible);
    if (visible)
        m_tachoPanel->raise();
}

bool TForm1::internetConnectionPanelVisible() const
{
    return m_connectionPanel->isVisible();
}

void TForm1::setInternetConnectionPanelVisible(bool visible)
{
    m_connectionPanel->setVisible(visible);
    if (visible)
        m_connectionPanel->raise();
}

void TForm1::showVirtualController()
{
    Panel18->show();
    Panel18->raise();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    emit closing();
    // Always accepted: listeners to closing cannot veto the close.
    event->accept();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The right button belongs to the virtual controller: a text field's
    // desktop menu would open as well and eat the next click on the panel.
    if (event->type() == QEvent::ContextMenu) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Returning true drops the context menu for every widget of this window.
        if (widget && widget->window() == this)
            return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // A right click anywhere on the shell brings the virtual controller.
        if (mouse->button() == Qt::RightButton && widget && widget->window() == this) {
            showVirtualController();
            emit virtualControllerWanted();
        } else if (watched == Disable_Image && mouse->button() == Qt::LeftButton) {
            Disable_ImageClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo
