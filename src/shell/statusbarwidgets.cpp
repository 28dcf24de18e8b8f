/*
 * Builds the top bar's widgets and the two full-window overlays, and binds them to the StatusView
 * calls. The small widgets draw themselves: a slim bar from a percentage, a four-bar signal
 * picture from a SignalPicture or a supplied image, and an eight-dot spinner whose timer runs only
 * while it is visible and not covered by an opaque child of the window. StatusBarWidgets places
 * them at fixed pixel positions and passes on what it cannot show itself through optional
 * callbacks. OverlayToggles shows one overlay at a time by hiding the other first.
 */
#include "shell/statusbarwidgets.h"

#include "controls/skinpanel.h"

#include "controls/textlistbox.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QtMath>

#include <algorithm>

namespace velmo {

namespace {

QFont barFont(int pixelSize, bool bold = false)
{
    // Starts from the skin's face; the pixel size set next replaces the size given here.
    QFont font = skinFont(12);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void setFontColor(QWidget *widget, const QColor &color)
{
    // All three text roles are set so that labels, edits and buttons alike take the colour.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

void makeBlack(QWidget *widget)
{
    // Auto-fill makes the widget paint this black itself, which also makes it opaque to
    // TDialUpAnimation::isCovered.
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, Qt::black);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

template <typename Label>
Label *plainLabel(QWidget *parent, const char *name, const QRect &geometry, const QFont &font,
                  Qt::Alignment alignment)
{
    // This is shared by QLabel and TClickLabel. Plain text keeps a value from data from ever being
    // read as rich text.
    auto *label = new Label(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

// The text in the label's font, made smaller as far as needed for it to fit
// the label's width: a long day name with a long date format must not be cut.
void setFittingText(QLabel *label, const QString &text, int largestPixelSize)
{
    QFont font = label->font();
    int size = largestPixelSize;
    // The font shrinks to at most half its size, and never below 6 px. Example: a largest size of
    // 14 gives a floor of 7, so sizes 14 down to 8 are measured; if none fits, the loop ends at 7,
    // which is used unmeasured.
    const int smallest = std::max(6, largestPixelSize / 2);
    for (; size > smallest; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= label->width())
            break;
    }
    font.setPixelSize(size);
    label->setFont(font);
    label->setText(text);
}

constexpr int kTimePixelSize = 26;
constexpr int kDatePixelSize = 14;

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

} // namespace

// ---------------------------------------------------------------------------

TClickLabel::TClickLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void TClickLabel::mousePressEvent(QMouseEvent *event)
{
    // Emits clicked first, then lets QLabel handle the press as usual.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

void TClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second click of a double click as this event instead of a press, so both
    // signals are connected to the same slot to make a quick second click count too.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------

TSlimBar::TSlimBar(QWidget *parent) : QWidget(parent) {}

void TSlimBar::setPosition(int percent)
{
    // Out-of-range values are clamped, so 130 shows 100 and -5 shows 0. An unchanged value skips
    // the repaint.
    percent = std::clamp(percent, 0, 100);
    if (percent == m_position)
        return;
    m_position = percent;
    update();
}

void TSlimBar::setBarColor(const QColor &color)
{
    m_bar = color;
    update();
}

void TSlimBar::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

QList<ColorRole> TSlimBar::colorRoles() const
{
    return {ColorRole::Bar, ColorRole::Background};
}

void TSlimBar::setRoleColor(ColorRole role, const QColor &color)
{
    // Any other role is ignored.
    if (role == ColorRole::Bar)
        setBarColor(color);
    else if (role == ColorRole::Background)
        setBackgroundColor(color);
}

void TSlimBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    // Integer arithmetic truncates: a 36 px bar at 50 fills 18 px, and at 2 it fills 0, so only
    // the background shows.
    const int filled = width() * m_position / 100;
    if (filled > 0)
        p.fillRect(QRect(0, 0, filled, height()), m_bar);
}

// ---------------------------------------------------------------------------

TSignalPicture::TSignalPicture(QWidget *parent) : QWidget(parent) {}

void TSignalPicture::setPicture(SignalPicture picture)
{
    // An unchanged picture causes no repaint.
    if (picture == m_picture)
        return;
    m_picture = picture;
    update();
}

void TSignalPicture::setPictures(const std::array<QImage, 4> &pictures)
{
    m_pictures = pictures;
    update();
}

QImage TSignalPicture::drawnPicture(SignalPicture picture, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty size returns before a painter is opened on a null image.
    if (size.isEmpty())
        return image;
    // Red lights one bar, and each better state lights one more, up to four for green.
    int lit = 1;
    QColor color(220, 30, 30);
    switch (picture) {
    case SignalPicture::Red:
        break;
    case SignalPicture::Yellow:
        lit = 2;
        color = QColor(240, 200, 0);
        break;
    case SignalPicture::Blue:
        lit = 3;
        color = QColor(40, 120, 255);
        break;
    case SignalPicture::Green:
        lit = 4;
        color = QColor(40, 200, 60);
        break;
    }
    QPainter p(&image);
    const int bars = 4;
    const int slot = size.width() / bars;
    // The gap is a quarter of a slot, at least 1 px. Example: a 30x28 widget gives a slot of 7,
    // bars 6 px wide, and heights 7, 14, 21 and 28 from left to right.
    const int barWidth = std::max(1, slot - std::max(1, slot / 4));
    for (int i = 0; i < bars; ++i) {
        const int h = std::max(1, size.height() * (i + 1) / bars);
        const QRect r(i * slot, size.height() - h, barWidth, h);
        p.fillRect(r, i < lit ? color : QColor(80, 80, 80));
    }
    return image;
}

QImage TSignalPicture::image() const
{
    // The enum's order (Red, Yellow, Blue, Green) is the index into the four supplied pictures.
    const QImage &given = m_pictures[std::size_t(m_picture)];
    // A supplied picture is stretched to the widget's size, ignoring its aspect ratio; a null slot
    // falls back to the drawn bars.
    if (!given.isNull())
        return given.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return drawnPicture(m_picture, size());
}

void TSignalPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, image());
}

// ---------------------------------------------------------------------------

TDialUpAnimation::TDialUpAnimation(QWidget *parent) : QWidget(parent)
{
    // Eight phases at 125 ms make one turn per second.
    m_timer.setInterval(125);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % 8;
        update();
    });
}

void TDialUpAnimation::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TDialUpAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = std::min(width(), height()) / 2.0;
    // Each dot's radius is a quarter of the circle's radius. Centres sit at radius minus dot, so
    // the dots stay inside the widget.
    const qreal dot = std::max(1.0, radius / 4.0);
    for (int i = 0; i < 8; ++i) {
        // The lit dot leads, the ones behind it fade out.
        const int behind = (m_phase - i + 8) % 8;
        QColor c = m_color;
        c.setAlphaF(behind < 4 ? 1.0 - behind * 0.22 : 0.15);
        // Dots sit every 45 degrees; screen y grows downward, so rising i runs clockwise.
        const qreal angle = i * M_PI / 4.0;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * (radius - dot);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(at, dot, dot);
    }
}

void TDialUpAnimation::showEvent(QShowEvent *event)
{
    // The window is known for certain only once the widget is shown inside it, so watching starts
    // here, and the timer starts unless the spinner is covered.
    watchWindow();
    updateRunning();
    QWidget::showEvent(event);
}

void TDialUpAnimation::hideEvent(QHideEvent *event)
{
    // A hidden spinner never ticks.
    m_timer.stop();
    QWidget::hideEvent(event);
}

bool TDialUpAnimation::isCovered() const
{
    const QWidget *top = window();
    // A top-level spinner has no siblings to cover it.
    if (top == this)
        return false;
    const QWidget *branch = this;
    // Walks up to the ancestor that is a direct child of the window, because only the window's
    // children are compared for stacking.
    while (branch->parentWidget() != top)
        branch = branch->parentWidget();
    const QRect mine(mapTo(top, QPoint(0, 0)), size());
    // A widget's children are kept in stacking order, the topmost last.
    const QObjectList &stack = top->children();
    // Only children after the branch in the list stack above it. A child covers the spinner only
    // when its geometry holds the whole spinner, so a partial overlap keeps the spinner running.
    for (qsizetype i = stack.indexOf(const_cast<QWidget *>(branch)) + 1; i < stack.size(); ++i) {
        const auto *w = qobject_cast<const QWidget *>(stack.at(i));
        // A see-through layer (one that lets the pointer through or paints
        // no background of its own) hides nothing.
        if (w && !w->isWindow() && w->isVisible() &&
            !w->testAttribute(Qt::WA_TransparentForMouseEvents) &&
            !w->testAttribute(Qt::WA_TranslucentBackground) &&
            !w->testAttribute(Qt::WA_NoSystemBackground) && w->geometry().contains(mine))
            return true;
    }
    return false;
}

// The window's overlays are its own children: their showing, hiding,
// moving and raising is watched there, so nothing polls.
void TDialUpAnimation::watchWindow()
{
    QWidget *top = window();
    // This does nothing when the widget is itself a window or already watches this window.
    if (top == this || top == m_watchedWindow)
        return;
    if (m_watchedWindow) {
        // When moving to another window, the filters come off the old window and all of its
        // children first.
        m_watchedWindow->removeEventFilter(this);
        for (QObject *child : m_watchedWindow->children())
            child->removeEventFilter(this);
    }
    m_watchedWindow = top;
    top->installEventFilter(this);
    // Filtering every child delivers the overlays' show, hide, move and raise events here;
    // children added later are caught through ChildAdded.
    for (QObject *child : top->children())
        child->installEventFilter(this);
}

bool TDialUpAnimation::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_watchedWindow)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        break;
    case QEvent::ChildRemoved:
        if (watched == m_watchedWindow && isVisible())
            updateRunning();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
        // The window's own move or resize does not change the stacking, so only its children's
        // events trigger a check, and only while the spinner is visible.
        if (watched != m_watchedWindow && isVisible())
            updateRunning();
        break;
    default:
        break;
    }
    // Events are never consumed; each goes on to its target.
    return QWidget::eventFilter(watched, event);
}

void TDialUpAnimation::updateRunning()
{
    // Every start and stop goes through here. Testing isActive first keeps a running timer from
    // having its interval restarted by each watched event.
    if (!isVisible() || isCovered())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

// ---------------------------------------------------------------------------

InternetConnectionPanel::InternetConnectionPanel(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("InternetConnectionPanel"));
    // Filling the whole 640x480 window with opaque black makes the panel cover the spinner, so the
    // spinner stops while the panel is up.
    setGeometry(0, 0, kWindowWidth, kWindowHeight);
    makeBlack(this);
    setFontColor(this, Qt::white);

    Label104 =
        plainLabel<QLabel>(this, "Label104", QRect(40, 370, 560, 30), barFont(18), Qt::AlignCenter);
    QProgressBar1 = new QProgressBar(this);
    QProgressBar1->setObjectName(QStringLiteral("QProgressBar1"));
    QProgressBar1->setGeometry(40, 408, 560, 16);
    QProgressBar1->setRange(0, 100);
    QProgressBar1->setValue(0);
    QProgressBar1->setTextVisible(false);

    closeButton = new QPushButton(QStringLiteral("\u00D7"), this);
    closeButton->setObjectName(QStringLiteral("InternetConnectionPanelClose"));
    closeButton->setGeometry(kWindowWidth - 44, 8, 36, 36);
    closeButton->setFont(barFont(24, true));
    closeButton->setFlat(true);
    // Without focus, a click on the button leaves keyboard focus where the dispatcher expects it.
    closeButton->setFocusPolicy(Qt::NoFocus);
    connect(closeButton, &QPushButton::clicked, this, [this] {
        hide();
        // The parent is repainted so that the area under the hidden panel is drawn again before
        // listeners react.
        if (parentWidget())
            parentWidget()->update();
        emit closeRequested();
    });
    // The panel starts hidden; OverlayToggles shows it.
    hide();
}

void InternetConnectionPanel::showDiskCapacity(const DiskCapacityView &view)
{
    Label104->setText(view.text);
    // The bar's 0 to 100 range is enforced here as well.
    QProgressBar1->setValue(std::clamp(view.usedPercent, 0, 100));
}

// ---------------------------------------------------------------------------

TachoPanel::TachoPanel(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("TachoPanel"));
    setGeometry(0, 0, kWindowWidth, kWindowHeight);
    makeBlack(this);
    setFontColor(this, Qt::white);

    NAV_SOG_BIG = plainLabel<TClickLabel>(this, "NAV_SOG_BIG", QRect(40, 70, 560, 170),
                                          barFont(140, true), Qt::AlignCenter);
    NAV_HEIGHT_BIG = plainLabel<TClickLabel>(this, "NAV_HEIGHT_BIG", QRect(20, 260, 290, 80),
                                             barFont(54), Qt::AlignCenter);
    NAV_COG_Computed_big = plainLabel<TClickLabel>(
        this, "NAV_COG_Computed_big", QRect(330, 260, 290, 80), barFont(54), Qt::AlignCenter);
    GearDisplay = plainLabel<TClickLabel>(this, "GearDisplay", QRect(220, 350, 200, 100),
                                          barFont(80, true), Qt::AlignCenter);
    Label109 = plainLabel<TClickLabel>(this, "Label109", QRect(20, 350, 190, 24), barFont(18),
                                       Qt::AlignLeft | Qt::AlignVCenter);
    HeartMachine1 = new AltitudeChartWidget(this);
    HeartMachine1->setGeometry(20, 376, 190, 88);
    lightsPlace = new QWidget(this);
    lightsPlace->setObjectName(QStringLiteral("TachoLights"));
    lightsPlace->setGeometry(40, 6, 560, 58);
    steeringPlace = new QWidget(this);
    steeringPlace->setObjectName(QStringLiteral("TachoSteering"));
    steeringPlace->setGeometry(432, 356, 96, 96);
    Label110 = plainLabel<TClickLabel>(this, "Label110", QRect(530, 350, 100, 100),
                                       barFont(44, true), Qt::AlignCenter);
    // Each label sends both signals to labelClicked, so any click on a value is reported the same
    // way.
    for (TClickLabel *label :
         {NAV_SOG_BIG, NAV_HEIGHT_BIG, NAV_COG_Computed_big, GearDisplay, Label109, Label110}) {
        connect(label, &TClickLabel::clicked, this, &TachoPanel::labelClicked);
        connect(label, &TClickLabel::doubleClicked, this, &TachoPanel::labelClicked);
    }
    // Only the four value labels start as "n/a"; Label109 and Label110 keep their empty text.
    clearValues();
    hide();
}

void TachoPanel::clearValues()
{
    for (QLabel *label :
         {static_cast<QLabel *>(NAV_SOG_BIG), static_cast<QLabel *>(NAV_HEIGHT_BIG),
          static_cast<QLabel *>(NAV_COG_Computed_big), static_cast<QLabel *>(GearDisplay)})
        label->setText(QStringLiteral("n/a"));
}

// ---------------------------------------------------------------------------

OverlayToggles::OverlayToggles(InternetConnectionPanel *connection, TachoPanel *tacho)
    : m_connection(connection), m_tacho(tacho)
{}

void OverlayToggles::hideBoth()
{
    QWidget *window = nullptr;
    // Null panels are skipped. The window is taken from the first panel present and repainted once
    // after both are hidden.
    for (QWidget *panel : {static_cast<QWidget *>(m_connection), static_cast<QWidget *>(m_tacho)}) {
        if (!panel)
            continue;
        panel->hide();
        if (!window)
            window = panel->parentWidget();
    }
    if (window)
        window->update();
}

void OverlayToggles::showConnectionPanel()
{
    if (m_tacho)
        m_tacho->hide();
    // The disk figures are refreshed before the panel appears, so it never shows stale numbers.
    if (showDiskCapacity)
        showDiskCapacity();
    if (m_connection) {
        m_connection->show();
        // Raising puts the panel above the bar and the other children; it also sends the spinner's
        // watcher a z-order change.
        m_connection->raise();
    }
}

void OverlayToggles::showTachoPanel()
{
    if (m_connection)
        m_connection->hide();
    if (m_tacho) {
        m_tacho->show();
        m_tacho->raise();
    }
}

void OverlayToggles::toggleConnectionPanel()
{
    // isHidden tests the panel's own flag, so the toggle works even while the window itself is not
    // shown.
    if (m_connection && !m_connection->isHidden())
        hideBoth();
    else
        showConnectionPanel();
}

void OverlayToggles::toggleTachoPanel()
{
    if (m_tacho && !m_tacho->isHidden())
        hideBoth();
    else
        showTachoPanel();
}

// ---------------------------------------------------------------------------

StatusBarWidgets::StatusBarWidgets(QWidget *bar) : QObject(bar)
{
    // The geometries are fixed pixels in the bar's own coordinates.
    WaitBar1 = new TSignalPicture(bar);
    WaitBar1->setObjectName(QStringLiteral("WaitBar1"));
    WaitBar1->setGeometry(12, 19, 30, 28);

    DialUpAnimation = new TDialUpAnimation(bar);
    DialUpAnimation->setObjectName(QStringLiteral("DialUpAnimation"));
    DialUpAnimation->setGeometry(50, 21, 24, 24);

    speedshield = new QLabel(bar);
    speedshield->setObjectName(QStringLiteral("speedshield"));
    speedshield->setGeometry(116, 9, 48, 48);
    speedshield->setScaledContents(true);
    speedshield->hide();

    const Qt::Alignment centred = Qt::AlignCenter;
    GPSLabel =
        plainLabel<TClickLabel>(bar, "GPSLabel", QRect(474, 8, 18, 24), barFont(18, true), centred);
    GPSLabel->setText(QStringLiteral("G"));
    CANLabel =
        plainLabel<QLabel>(bar, "CANLabel", QRect(494, 8, 18, 24), barFont(18, true), centred);
    CANLabel->setText(QStringLiteral("C"));
    // GPS and CAN start in red until their sources set another colour.
    setGpsColor(Qt::red);
    setCanColor(Qt::red);

    CPUBar = new TSlimBar(bar);
    CPUBar->setObjectName(QStringLiteral("CPUBar"));
    CPUBar->setGeometry(476, 34, 36, 4);

    timelabel1 = plainLabel<QLabel>(bar, "timelabel1", QRect(514, 3, 122, 32),
                                    barFont(kTimePixelSize), Qt::AlignRight | Qt::AlignVCenter);
    DateLabel1 =
        plainLabel<TClickLabel>(bar, "DateLabel1", QRect(474, 39, 162, 22), barFont(kDatePixelSize),
                                Qt::AlignRight | Qt::AlignVCenter);
    for (QWidget *w : {static_cast<QWidget *>(timelabel1), static_cast<QWidget *>(DateLabel1)})
        setFontColor(w, Qt::white);

    connect(DateLabel1, &TClickLabel::clicked, this, &StatusBarWidgets::dateLabelClicked);
    connect(DateLabel1, &TClickLabel::doubleClicked, this, &StatusBarWidgets::dateLabelClicked);
    connect(GPSLabel, &TClickLabel::clicked, this, &StatusBarWidgets::gpsLabelClicked);
}

void StatusBarWidgets::setSpeedShieldPicture(const QImage &picture)
{
    speedshield->setPixmap(QPixmap::fromImage(picture));
}

void StatusBarWidgets::setSpeedShieldVisible(bool on)
{
    speedshield->setVisible(on);
}

void StatusBarWidgets::setGpsColor(const QColor &color)
{
    setFontColor(GPSLabel, color);
}

void StatusBarWidgets::setCanColor(const QColor &color)
{
    setFontColor(CANLabel, color);
}

QColor StatusBarWidgets::gpsColor() const
{
    // This reads back the WindowText colour that setFontColor wrote.
    return GPSLabel->palette().color(QPalette::WindowText);
}

QColor StatusBarWidgets::canColor() const
{
    return CANLabel->palette().color(QPalette::WindowText);
}

void StatusBarWidgets::showClock(const ClockTexts &texts)
{
    // Each text shrinks from its own largest size until it fits its label.
    setFittingText(timelabel1, texts.timelabel1, kTimePixelSize);
    setFittingText(DateLabel1, texts.DateLabel1, kDatePixelSize);
    // panel95 is shown only through the callback; without one, that text is dropped.
    if (setPanel95)
        setPanel95(texts.panel95);
}

void StatusBarWidgets::showSignal(SignalPicture picture)
{
    WaitBar1->setPicture(picture);
    // Mirrors receive the image as drawn at WaitBar1's size, so they match it exactly.
    if (copySignalPicture)
        copySignalPicture(WaitBar1->image());
}

void StatusBarWidgets::showDialUpAnimation(bool visible)
{
    DialUpAnimation->setVisible(visible);
}

void StatusBarWidgets::showCpuLoad(int percent)
{
    CPUBar->setPosition(percent);
}

void StatusBarWidgets::showCoverFlowBusy(bool busy)
{
    if (setCoverFlowBusy)
        setCoverFlowBusy(busy);
}

void StatusBarWidgets::showDiskCapacity(const DiskCapacityView &view)
{
    // Without a connection panel, the figures are dropped.
    if (connectionPanel)
        connectionPanel->showDiskCapacity(view);
}

} // namespace velmo
