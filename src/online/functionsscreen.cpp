/*
 * Shows the mobile connection's state held by a TXSman and offers Connect, Disconnect and Return.
 * The constructor wires the manager's status, protocol-change and found signals. build then puts
 * the buttons, signal bars and labels on the two move panels, and adds a second set of lines when
 * the main window has an "InternetConnectionPanel". Each status signal copies the manager's fields
 * into both sets through the null-checking setText, so a signal that arrives before build, or with
 * no overlay, writes nothing. Keys come through handleKey to the wheel, whose ButtonBack runs the
 * button chosen by m_focus.
 */
#include "online/functionsscreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/plainlabel.h"
#include "core/colourrule.h"
#include "core/core.h"
#include "core/keycodes.h"
#include "online/xsman.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace velmo {

namespace {

// A signal bar, taller for each level.
QLabel *makeBar(QWidget *parent, const QString &name, int index, QPoint origin)
{
    // The bar's bottom sits on origin.y and each level adds 7 px of height: index 0 is 8 px tall
    // and index 4 is 36 px. With a 12 px step and 9 px width, neighbouring bars are 3 px apart.
    auto *bar = new QLabel(parent);
    bar->setObjectName(name);
    const int height = 8 + index * 7;
    bar->setGeometry(origin.x() + index * 12, origin.y() - height, 9, height);
    bar->setStyleSheet(QStringLiteral("background: #4fb0ff;"));
    // Bars start hidden; XSman1Status shows as many as the signal level needs.
    bar->hide();
    return bar;
}

} // namespace

DialDots::DialDots(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DialUpAnimation"));
    // The phase advances every 100 ms through 0..7, so one round of the eight dots takes 800 ms.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % 8;
        update();
    });
}

void DialDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The 3 px margin keeps the 2.5 px dots inside the widget.
    const double radius = std::min(width(), height()) / 2.0 - 3;
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4;
        // age counts how many steps ago dot i was the head, kept in 0..7 by the +8. Alpha falls by
        // 28 per step: the head is 255 and the oldest dot is 255 - 7*28 = 59.
        const int age = (m_phase - i + 8) % 8;
        p.setBrush(QColor(255, 255, 255, 255 - age * 28));
        p.setPen(Qt::NoPen);
        p.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * radius, 2.5, 2.5);
    }
}

void DialDots::showEvent(QShowEvent *)
{
    m_timer.start();
}

void DialDots::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

// The base screen gets its panels, the wheel's panel and the title label's name. Its entry
// callback shows the Functions page and takes the title from main caption 4.
FunctionsScreen::FunctionsScreen(TXSman &xsman, QObject *parent)
    : SimpleScreen(
          ScreenId::Functions, {QStringLiteral("Functionsmover"), QStringLiteral("Modemmover")},
          {{QStringLiteral("MinMaxFunctions1"), QStringLiteral("Functionsmover")}},
          QStringLiteral("Label131"),
          [](SimpleScreen &s, Navigation &nav) {
              nav.showPage(ScreenId::Functions);
              s.setTitle(nav.mainCaption(4));
          },
          parent),
      m_xsman(xsman)
{
    // Once the Functions panel has moved out, navigation goes back to the Start screen. Return and
    // the Q key both end up here.
    onMoveOut(QStringLiteral("Functionsmover"),
              [](Navigation &nav) { nav.SetScreen(ScreenId::Start); });
    connect(&m_xsman, &TXSman::OnStatus, this, &FunctionsScreen::XSman1Status);
    connect(&m_xsman, &TXSman::OnProtocolChange, this, &FunctionsScreen::XSman1ProtocolChange);
    // Kept so EkImgBtn1Click can refuse to connect when the manager is absent.
    connect(&m_xsman, &TXSman::foundChanged, this, [this](bool found) { XSmanFound = found; });
}

void FunctionsScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    TBMW7erMovePanel *panel = mover(QStringLiteral("Functionsmover"));
    TBMW7erMovePanel *modem = mover(QStringLiteral("Modemmover"));
    connect(panel, &TBMW7erMovePanel::OnMoveInComplete, this,
            &FunctionsScreen::FunctionsmoverMoveInComplete);
    // The modem panel repaints itself when it finishes moving in.
    connect(modem, &TBMW7erMovePanel::OnMoveInComplete, modem, qOverload<>(&QWidget::update));
    // After the modem panel has moved out, the focus goes back to Connect and the whole window
    // repaints.
    connect(modem, &TBMW7erMovePanel::OnMoveOutComplete, this, [this] {
        setFocusedButton(0);
        if (page() && page()->window())
            page()->window()->update();
    });
    MinMaxWheel *w = wheel(QStringLiteral("MinMaxFunctions1"));
    connect(w, &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxFunctions1ButtonBack(meaning); });
    // A mouse click on the wheel is the controller's short push.
    connect(w, &TjanRoundButton::clicked, this, [this] {
        // Feeds the same two keys that handleKey turns into the wheel's Press and Release(C), so a
        // click acts like a short push on the focused button.
        if (ShellContext *s = this->shell()) {
            s->keys.PressKey(vk::F3);
            s->keys.PressKey(vk::C);
        }
    });

    static const char *const captions[] = {"Connect", "Disconnect", "Return"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QLatin1String(captions[i]), panel);
        b->setObjectName(QStringLiteral("EkImgBtn%1").arg(i + 1));
        b->setGeometry(100, 40 + i * 60, 200, 48);
        // The buttons never take Qt focus. The focused button is shown by its checked state, which
        // setFocusedButton sets.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCheckable(true);
        b->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: #202830; border: 1px solid #607080;"
            " font-size: 20px; } QPushButton:checked { background: #2f6fb0; }"));
        // Stored in order 0..2, matching the m_focus values that MinMaxFunctions1ButtonBack
        // switches on.
        EkImgBtn[size_t(i)] = b;
    }
    connect(EkImgBtn[0], &QPushButton::clicked, this, &FunctionsScreen::EkImgBtn1Click);
    connect(EkImgBtn[1], &QPushButton::clicked, this, &FunctionsScreen::EkImgBtn2Click);
    connect(EkImgBtn[2], &QPushButton::clicked, this, &FunctionsScreen::EkImgBtn3Click);
    setFocusedButton(0);
    // Five bars whose bottoms sit on y 260, starting at x 100.
    for (int i = 0; i < 5; ++i)
        Imagelevel[size_t(i)] =
            makeBar(panel, QStringLiteral("Imagelevel%1").arg(i + 1), i, QPoint(100, 260));
    Label56 = sizedLabel(panel, QStringLiteral("Label56"), QRect(170, 220, 40, 40), 24);

    Label111 = sizedLabel(modem, QStringLiteral("Label111"), QRect(330, 40, 300, 30), 20);
    Label112 = sizedLabel(modem, QStringLiteral("Label112"), QRect(330, 80, 300, 26), 18);
    Label113 = sizedLabel(modem, QStringLiteral("Label113"), QRect(330, 110, 300, 26), 18);
    Label114 = sizedLabel(modem, QStringLiteral("Label114"), QRect(330, 140, 300, 26), 18);
    Label115 = sizedLabel(modem, QStringLiteral("Label115"), QRect(330, 170, 300, 26), 18);
    Label116 = sizedLabel(modem, QStringLiteral("Label116"), QRect(330, 200, 300, 26), 18);
    Label117 = sizedLabel(modem, QStringLiteral("Label117"), QRect(330, 230, 300, 26), 18);
    Label118 = sizedLabel(modem, QStringLiteral("Label118"), QRect(330, 260, 300, 26), 18);
    DialUpAnimation = new DialDots(modem);
    DialUpAnimation->setGeometry(330, 300, 32, 32);
    for (QLabel *l :
         {Label56, Label111, Label112, Label113, Label114, Label115, Label116, Label117, Label118})
        shell.colours->addColourRule({l->objectName(), ColorRole::Font, ColorSource::MenuText});
    // The status is shown at once, without waiting for the first status signal.
    setText(Label111, m_xsman.STATUS);

    // The overlay lines are built only when the main window exists and has this child. Without it,
    // Label30, level2, Label70 and Imagelevel11 stay null.
    if (QWidget *overlay = shell.window ? shell.window->findChild<QWidget *>(
                                              QStringLiteral("InternetConnectionPanel"))
                                        : nullptr)
        buildOverlayLines(overlay);
    // Watches the title so that a click on it can emit parkDistanceDemo.
    if (title())
        title()->installEventFilter(this);
}

void FunctionsScreen::buildOverlayLines(QWidget *overlay)
{
    const auto white = [](QLabel *l) {
        l->setStyleSheet(QStringLiteral("color: white;"));
        return l;
    };
    Label30 = white(sizedLabel(overlay, QStringLiteral("Label30"), QRect(40, 120, 560, 40), 28));
    level2 = white(sizedLabel(overlay, QStringLiteral("level2"), QRect(40, 170, 280, 34), 24));
    Label70 = white(sizedLabel(overlay, QStringLiteral("Label70"), QRect(40, 210, 560, 34), 24));
    static const char *const names[] = {"Imagelevel11", "Imagelevel22", "Imagelevel33",
                                        "Imagelevel44", "Imagelevel55"};
    for (int i = 0; i < 5; ++i)
        Imagelevel11[size_t(i)] = makeBar(overlay, QLatin1String(names[i]), i, QPoint(40, 320));
    setText(Label30, m_xsman.STATUS);
}

bool FunctionsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only a button release on the title counts. The event still goes on to the base filter, so it
    // is not swallowed.
    if (watched == title() && event->type() == QEvent::MouseButtonRelease)
        emit parkDistanceDemo();
    return SimpleScreen::eventFilter(watched, event);
}

void FunctionsScreen::setText(QLabel *label, const QString &text)
{
    // An unchanged poll writes nothing, so nothing repaints.
    if (label && label->text() != text)
        label->setText(text);
}

void FunctionsScreen::XSman1Status()
{
    const TXSman &x = m_xsman;
    setText(Label111, x.STATUS);
    setText(Label30, x.STATUS);
    setText(Label112, x.PROTOCOL);
    setText(level2, x.PROTOCOL);
    // Emitted on every status poll, even when the type is unchanged.
    emit networkTypeChanged(x.PROTOCOL);
    setText(Label113, x.PROVIDER);
    setText(Label70, x.PROVIDER);
    setText(Label114, x.MAXSPEED);
    setText(Label115, x.TIMEUP);
    setText(Label116, x.UPAMOUNT);
    setText(Label117, x.DOWNAMOUNT);
    setText(Label56, QString::number(x.SignalLEVEL));
    // Level 2 shows the first two bars, like level 1.
    const int bars = x.SignalLEVEL == 0 ? 0 : x.SignalLEVEL <= 2 ? 2 : x.SignalLEVEL;
    for (int i = 0; i < 5; ++i) {
        const bool shown = i < bars;
        // Compared with isVisibleTo(parent) so setVisible runs only on a real change. This holds
        // even while the panel itself is hidden.
        if (Imagelevel[size_t(i)] &&
            Imagelevel[size_t(i)]->isVisibleTo(Imagelevel[size_t(i)]->parentWidget()) != shown)
            Imagelevel[size_t(i)]->setVisible(shown);
        if (Imagelevel11[size_t(i)] &&
            Imagelevel11[size_t(i)]->isVisibleTo(Imagelevel11[size_t(i)]->parentWidget()) != shown)
            Imagelevel11[size_t(i)]->setVisible(shown);
    }
    // The dots turn while the manager is not running, or while it is running but neither ready nor
    // connected.
    const bool dialling = !(x.Isrunning() && (x.Isready() || x.IsConnected()));
    if (DialUpAnimation &&
        DialUpAnimation->isVisibleTo(DialUpAnimation->parentWidget()) != dialling)
        DialUpAnimation->setVisible(dialling);
}

void FunctionsScreen::XSman1ProtocolChange()
{
    const QString type = m_xsman.PROTOCOL;
    setText(Label112, type);
    setText(level2, type);
    emit networkTypeChanged(type);
    QString file;
    // HSUPA and HSDPA share one sound. Any other type changes the labels but plays nothing.
    if (type == QLatin1String("GPRS"))
        file = QStringLiteral("GPRS.wav");
    else if (type == QLatin1String("EDGE"))
        file = QStringLiteral("EDGE.wav");
    else if (type == QLatin1String("UMTS"))
        file = QStringLiteral("UMTS.wav");
    else if (type == QLatin1String("HSUPA") || type == QLatin1String("HSDPA"))
        file = QStringLiteral("HSDPA.wav");
    if (!file.isEmpty() && shell()) {
        Core &core = shell()->core;
        core.ignoringFailures([&] { core.PlayWaveAsync(core.programFile(file)); });
    }
}

void FunctionsScreen::EkImgBtn1Click()
{
    // Connect only sets the manager's AutoConnect flag. When the manager was not found, both
    // status lines say so instead.
    if (XSmanFound) {
        m_xsman.AutoConnect = true;
    } else {
        setText(Label111, QStringLiteral("XS Manager not found"));
        setText(Label30, QStringLiteral("XS Manager not found"));
    }
}

void FunctionsScreen::EkImgBtn2Click()
{
    m_xsman.Disconnect();
}

void FunctionsScreen::EkImgBtn3Click()
{
    // Moving out leads to the Start screen through the constructor's onMoveOut.
    mover(QStringLiteral("Functionsmover"))->MoveOut();
}

void FunctionsScreen::FunctionsmoverMoveInComplete()
{
    setFocusedButton(0);
    // The modem panel moves in only from its parked place, so a repeated move-in does not restart
    // it.
    if (TBMW7erMovePanel *modem = mover(QStringLiteral("Modemmover")); modem && modem->isParked())
        modem->MoveIn();
}

void FunctionsScreen::setFocusedButton(int index)
{
    // Clamped rather than wrapped: F8 on Return asks for 3 and stays at 2, and F9 on Connect stays
    // at 0.
    m_focus = qBound(0, index, 2);
    for (int i = 0; i < 3; ++i)
        if (EkImgBtn[size_t(i)])
            EkImgBtn[size_t(i)]->setChecked(i == m_focus);
}

void FunctionsScreen::MinMaxFunctions1ButtonBack(quint16 meaning)
{
    // Q leaves the screen and C runs the focused button's action. Other meanings do nothing.
    if (meaning == vk::Q) {
        mover(QStringLiteral("Functionsmover"))->MoveOut();
    } else if (meaning == vk::C) {
        switch (m_focus) {
        case 0:
            EkImgBtn1Click();
            break;
        case 1:
            EkImgBtn2Click();
            break;
        default:
            EkImgBtn3Click();
            break;
        }
    }
}

KeyFlow FunctionsScreen::handleKey(quint16 key)
{
    MinMaxWheel *w = wheel(QStringLiteral("MinMaxFunctions1"));
    switch (key) {
    case vk::F3:
        w->Press();
        return KeyFlow::Stop;
    case vk::C:
    case vk::Q:
        w->Release(key);
        return KeyFlow::Stop;
    case vk::F8:
        setFocusedButton(m_focus + 1);
        return KeyFlow::Stop;
    case vk::F9:
        setFocusedButton(m_focus - 1);
        return KeyFlow::Stop;
    // Keys this screen does not use go on to whoever handles keys next.
    default:
        return KeyFlow::Continue;
    }
}

} // namespace velmo
