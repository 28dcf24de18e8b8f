/*
 * Builds a small frame of buttons that each push one CAN frame text, or a series of them, into
 * callbacks, and lets the frame be dragged within its parent. A click runs its handler. Most
 * handlers go through feedViaEdit7, which uses feedFrameViaEdit7 or falls back to feedFrame and
 * then refreshes the keys line from keysLive. The controller pushes go straight to feedFrame and
 * leave the keys line alone. The steering-wheel handlers and "Enable" read their texts from
 * settings() at each click; the other handlers feed fixed frames from canpanelframes. "Long" is
 * split by the single-shot m_longPause timer: one pushed frame at once, the rest in
 * finishLongPush, and every push is dropped while that timer runs.
 */
#include "shell/virtualcontroller.h"

#include "input/canpanelframes.h"
#include "input/cansettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Each button is a child of the panel, so it is deleted with the panel; only the caption, the
// object name and the tip differ between buttons.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &tip)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    // The shell's keyboard road must keep the focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Puts the widgets left to right, 3 px apart; with stretch true a trailing stretch packs them to
// the left, as the lone Restart row uses. The layout has no parent until addLayout takes it.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets, bool stretch = false)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(3);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    if (stretch)
        layout->addStretch();
    return layout;
}

} // namespace

VirtualControllerPanel::VirtualControllerPanel(QWidget *parent) : QFrame(parent)
{
    // The #Panel18 selector in the style sheet matches only the object with this name, so the
    // gradient, border and radius apply to the frame itself and not to its children.
    setObjectName(QStringLiteral("Panel18"));
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral(
        "#Panel18 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2b3640, "
        "stop:1 #12181e); border: 1px solid #8fa6b8; border-radius: 6px; }"
        "QLabel { color: #dfe8ef; font: bold 11px; }"
        "QPushButton { color: #dfe8ef; background: #1c252d; border: 1px solid #5d7384; "
        "border-radius: 3px; padding: 2px 6px; font: 11px; }"
        "QPushButton:pressed { background: #3a4b59; }"));

    // Single shot: each "Long" gets exactly one delayed finishLongPush, and isActive() doubles as
    // the "long push pending" flag.
    m_longPause.setSingleShot(true);
    m_longPause.setInterval(canpanelframes::LongPauseMs);
    connect(&m_longPause, &QTimer::timeout, this, &VirtualControllerPanel::finishLongPush);

    Label53 = new QLabel(QStringLiteral("X"), this);
    Label53->setObjectName(QStringLiteral("Label53"));
    Label53->setFixedSize(14, 14);
    Label53->setAlignment(Qt::AlignCenter);
    // The labels act as buttons: their mouse releases are handled in eventFilter.
    Label53->installEventFilter(this);

    Label98 = new QLabel(QStringLiteral("_"), this);
    Label98->setObjectName(QStringLiteral("Label98"));
    Label98->setFixedSize(14, 14);
    Label98->setAlignment(Qt::AlignCenter);
    Label98->installEventFilter(this);

    t3 = makeButton(this, "t3", QStringLiteral("\u25B2"), QStringLiteral("Steering wheel: up"));
    t4 = makeButton(this, "t4", QStringLiteral("\u25BC"), QStringLiteral("Steering wheel: down"));
    t5 = makeButton(this, "t5", QStringLiteral("MF"),
                    QStringLiteral("Steering wheel: multifunction key"));
    t2 = makeButton(this, "t2", QStringLiteral("Win L"), QStringLiteral("Left window key up"));
    Panel96 =
        makeButton(this, "Panel96", QStringLiteral("Win R"), QStringLiteral("Right window key up"));
    t6 = makeButton(this, "t6", QStringLiteral("Click"), QStringLiteral("Controller: short push"));
    t7 = makeButton(this, "t7", QStringLiteral("Mid"), QStringLiteral("Controller: middle push"));
    t8 = makeButton(this, "t8", QStringLiteral("Long"), QStringLiteral("Controller: long push"));
    Panel22 = makeButton(this, "Panel22", QStringLiteral("E65 other MENU"),
                         QStringLiteral("The car shows a menu of its own"));
    Panel13 = makeButton(this, "Panel13", QStringLiteral("Enable"),
                         QStringLiteral("The car is back in its main menu"));
    Panel7 = makeButton(this, "Panel7", QStringLiteral("PDC"),
                        QStringLiteral("The car shows its park-distance display"));
    Panel115 = makeButton(this, "Panel115", QStringLiteral("Lights all"),
                          QStringLiteral("Lights: all on"));
    Panel116 = makeButton(this, "Panel116", QStringLiteral("No brake light"),
                          QStringLiteral("Lights: all but the brake light"));
    Panel117 = makeButton(this, "Panel117", QStringLiteral("Parking lights"),
                          QStringLiteral("Lights: parking lights"));
    // The service line: what went wrong with the last news download.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    keysState = new QLabel(this);
    keysState->setObjectName(QStringLiteral("keysState"));
    keysState->setTextFormat(Qt::PlainText);
    restartButton = makeButton(this, "restartpanel", QStringLiteral("Restart"), QString());

    // Each button is paired with its handler and connected in the loop below; Restart is not in
    // the table because its click is forwarded straight to a signal.
    const std::pair<QPushButton *, void (VirtualControllerPanel::*)()> handlers[] = {
        {t2, &VirtualControllerPanel::t2Click},
        {t3, &VirtualControllerPanel::t3Click},
        {t4, &VirtualControllerPanel::t4Click},
        {t5, &VirtualControllerPanel::t5Click},
        {Panel96, &VirtualControllerPanel::Panel96Click},
        {t6, &VirtualControllerPanel::t6Click},
        {t7, &VirtualControllerPanel::t7Click},
        {t8, &VirtualControllerPanel::t8Click},
        {Panel22, &VirtualControllerPanel::Panel22Click},
        {Panel13, &VirtualControllerPanel::Panel13Click},
        {Panel7, &VirtualControllerPanel::Panel7Click},
        {Panel115, &VirtualControllerPanel::Panel115Click},
        {Panel116, &VirtualControllerPanel::Panel116Click},
        {Panel117, &VirtualControllerPanel::Panel117Click}};
    for (const auto &[button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
    connect(restartButton, &QPushButton::clicked, this, &VirtualControllerPanel::restartRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 6);
    layout->setSpacing(3);
    auto *title = new QHBoxLayout;
    title->addStretch();
    title->addWidget(Label98);
    title->addWidget(Label53);
    layout->addLayout(title);
    layout->addWidget(keysState);
    layout->addWidget(Label1);
    layout->addLayout(row({t3, t4, t5, t2, Panel96}));
    layout->addLayout(row({t6, t7, t8}));
    layout->addLayout(row({Panel22, Panel13, Panel7}));
    layout->addLayout(row({Panel115, Panel116, Panel117}));
    layout->addLayout(row({restartButton}, true));
    // The panel takes the size its rows need once, here; dragging only moves it afterwards.
    resize(sizeHint());
}

// Without settings the default-constructed CanSettings is returned; being a function-local static
// it outlives every call. A pointer given to setCanSettings is read at each click, so its owner
// must keep it alive while the panel can be clicked.
const CanSettings &VirtualControllerPanel::settings() const
{
    static const CanSettings builtIn;
    return m_settings ? *m_settings : builtIn;
}

// An unset feedFrame drops the frame without a trace.
void VirtualControllerPanel::feed(const QString &line)
{
    if (feedFrame)
        feedFrame(line);
}

// The keys line is refreshed after every frame sent this way, because frames such as the car's own
// menus or "Enable" can change what keysLive reports.
void VirtualControllerPanel::feedViaEdit7(const QString &line)
{
    if (feedFrameViaEdit7)
        feedFrameViaEdit7(line);
    else
        feed(line);
    refreshKeysState();
}

void VirtualControllerPanel::refreshKeysState()
{
    // An unset keysLive counts as live.
    const bool live = !keysLive || keysLive();
    keysState->setText(live ? QStringLiteral("Keys reach the shell")
                            : QStringLiteral("Car menu shown: keys off until \"Enable\""));
    keysState->setStyleSheet(live ? QStringLiteral("color: #9fdf9f;")
                                  : QStringLiteral("color: #ffb060;"));
}

void VirtualControllerPanel::showEvent(QShowEvent *event)
{
    // Frames fed from elsewhere can change the state while the panel is hidden, so it is read
    // again on every show.
    refreshKeysState();
    QFrame::showEvent(event);
}

void VirtualControllerPanel::t2Click()
{
    feedViaEdit7(settings().CAN_Steer_Window_up_level1);
}

void VirtualControllerPanel::t3Click()
{
    feedViaEdit7(settings().CAN_Steer_up);
}

void VirtualControllerPanel::t4Click()
{
    feedViaEdit7(settings().CAN_Steer_down);
}

void VirtualControllerPanel::t5Click()
{
    feedViaEdit7(settings().CAN_Steer_MF);
}

void VirtualControllerPanel::Panel96Click()
{
    feedViaEdit7(settings().CAN_Steer_Window_up_level1_right);
}

// Sends pushedFrames pushed frames, then one released frame; with 3 the sequence is pushed,
// pushed, pushed, released, and with 0 only the release goes out.
void VirtualControllerPanel::push(int pushedFrames)
{
    // A push still waiting for the rest of its frames would be counted
    // together with this one.
    if (m_longPause.isActive())
        return;
    for (int i = 0; i < pushedFrames; ++i)
        feed(canpanelframes::IDrivePushed);
    feed(canpanelframes::IDriveReleased);
}

void VirtualControllerPanel::t6Click()
{
    push(canpanelframes::ClickPushes);
}

void VirtualControllerPanel::t7Click()
{
    push(canpanelframes::MidPushes);
}

// Only the first pushed frame goes out now; the rest follow in finishLongPush when m_longPause
// fires. A second "Long" during the pause is ignored.
void VirtualControllerPanel::t8Click()
{
    if (m_longPause.isActive())
        return;
    feed(canpanelframes::IDrivePushed);
    // Let the first push show on screen before the knob is held.
    if (QWidget *w = window())
        w->repaint();
    m_longPause.start();
}

// The count starts at 1 because t8Click already sent the first pushed frame, so LongPushes pushed
// frames go out in all: with LongPushes 5, four here plus the release. With LongPushes 1 or less
// only the release is sent.
void VirtualControllerPanel::finishLongPush()
{
    for (int i = 1; i < canpanelframes::LongPushes; ++i)
        feed(canpanelframes::IDrivePushed);
    feed(canpanelframes::IDriveReleased);
}

// A fixed frame, not an editable settings text, unlike the steering-wheel keys.
void VirtualControllerPanel::Panel22Click()
{
    feedViaEdit7(canpanelframes::OtherMenu);
}

void VirtualControllerPanel::Panel13Click()
{
    // Read from settings so an edited main-menu text applies at the next click.
    feedViaEdit7(settings().CAN_MAIN_Evidence);
}

void VirtualControllerPanel::Panel7Click()
{
    feedViaEdit7(canpanelframes::ParkDistanceMenu);
}

void VirtualControllerPanel::Panel115Click()
{
    feedViaEdit7(canpanelframes::LightsAll);
}

void VirtualControllerPanel::Panel116Click()
{
    feedViaEdit7(canpanelframes::LightsNoBrake);
}

void VirtualControllerPanel::Panel117Click()
{
    feedViaEdit7(canpanelframes::LightsParking);
}

// Acts on release rather than press, and returns true so the label's release goes no further; any
// other event or watched object goes to QFrame.
bool VirtualControllerPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label53) {
            // Only hidden: the panel and its state remain and it can be shown again.
            hide();
            return true;
        }
        if (watched == Label98) {
            emit minimizeRequested();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void VirtualControllerPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The grab point is in the panel's own coordinates: where on the panel the cursor took
        // hold.
        m_grab = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void VirtualControllerPanel::mouseMoveEvent(QMouseEvent *event)
{
    // Positions are in the parent's coordinates, so without a parent the panel is not moved.
    if (m_dragging && parentWidget()) {
        // Keeps the grabbed point under the cursor: grabbed at (10, 5) with the cursor now at
        // panel point (30, 20), the panel moves 20 right and 15 down.
        const QPoint inParent = mapToParent(event->position().toPoint()) - m_grab;
        move(inParent);
    }
    QFrame::mouseMoveEvent(event);
}

void VirtualControllerPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Any button's release ends the drag, not only the left one's.
    m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

} // namespace velmo
