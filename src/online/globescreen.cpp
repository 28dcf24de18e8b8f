/*
 * Builds the globe page: a sliding panel holding the globe view, an invisible click surface over
 * it, the wheel strip, and a second sliding panel holding GlobeMenu, a four-entry text menu. build
 * makes the fixed widgets and the settings checkbox once. The first activate calls createPanel,
 * which gathers the tile sources into a TileStack, makes the engine and puts the view on top of
 * it. handleKey sends keys either to zoom and the wheel or to the menu, depending on whether the
 * menu's panel is parked. carFix keeps every fix for the engine and, while automation is on and
 * this page is current, flies the camera to it.
 */
#include "online/globescreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "core/settingspages.h"
#include "core/settingswriter.h"
#include "core/timers.h"
#include "online/globepainter.h"
#include "online/globepanel.h"
#include "tiles/mbtilessource.h"
#include "tiles/tileserversource.h"
#include "tiles/tilesource.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {
// focusEntry gives the focused entry the first style and every other entry the second.
const QString kFocused = QStringLiteral("color: white; font-size: 32px; font-weight: bold;");
const QString kUnfocused = QStringLiteral("color: #9fb3c2; font-size: 26px; font-weight: normal;");

// The click surface under the globe: it draws nothing of its own.
class GlassButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    // The empty paint leaves the globe below visible while the button still takes clicks.
    void paintEvent(QPaintEvent *) override {}
};
} // namespace

GlobeMenu::GlobeMenu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GlobeMenu"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 110, 10, 20);
    layout->setSpacing(18);
    // Each label filters its own events through this menu, so a click reaches eventFilter; labels
    // stack in call order, giving Return, Tilt up, Tilt Down, North from the top.
    const auto entry = [this, layout](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(kUnfocused);
        label->installEventFilter(this);
        layout->addWidget(label);
        return label;
    };
    Panel38 = entry("Panel38", QStringLiteral("Return"));
    Panel37 = entry("Panel37", QStringLiteral("Tilt up"));
    Panel32 = entry("Panel32", QStringLiteral("Tilt Down"));
    Panel28 = entry("Panel28", QStringLiteral("North"));
    layout->addStretch();
    // m_focused already starts at kReturn, but this call is what applies the styles to all four
    // labels.
    focusEntry(kReturn);
}

QLabel *GlobeMenu::focusedLabel() const
{
    // The ring runs bottom-up, so index 0 is the lowest entry; m_focused is kept in 0..3 by
    // focusEntry's clamp.
    const std::array<QLabel *, 4> ring = {Panel28, Panel32, Panel37, Panel38};
    return ring[std::size_t(m_focused)];
}

void GlobeMenu::focusEntry(int index)
{
    const std::array<QLabel *, 4> ring = {Panel28, Panel32, Panel37, Panel38};
    // There is no wrap-around: from Return (3), asking for 4 stays at 3, and from North (0),
    // asking for -1 stays at 0.
    m_focused = std::clamp(index, 0, int(ring.size()) - 1);
    for (int i = 0; i < int(ring.size()); ++i)
        ring[std::size_t(i)]->setStyleSheet(i == m_focused ? kFocused : kUnfocused);
}

void GlobeMenu::clickFocused()
{
    // Checked in the order the entries stand, top to bottom.
    for (QLabel *entry : {Panel38, Panel37, Panel32, Panel28}) {
        // Emits the same signal as a mouse click, so the handler in build treats keys and touches
        // alike.
        if (entry == focusedLabel()) {
            emit clicked(entry);
            return;
        }
    }
}

bool GlobeMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on one of the four labels is consumed; anything else falls
    // through to QWidget.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (QLabel *entry : {Panel38, Panel37, Panel32, Panel28}) {
            if (watched == entry) {
                emit clicked(entry);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

GlobeScreen::EngineFactory &GlobeScreen::engineFactory()
{
    // Function-local static, shared by every GlobeScreen; while it stays empty, createPanel makes
    // a PainterGlobe.
    static EngineFactory factory;
    return factory;
}

GlobeScreen::GlobeScreen(bool &googleauto, QObject *parent)
    : SimpleScreen(
          ScreenId::GoogleEarth, {QStringLiteral("Googlemover"), QStringLiteral("GEPanel_Mover")},
          {{QStringLiteral("MinMaxGoogleImage1"), QStringLiteral("Googlemover")}},
          QStringLiteral("Label59"),
          [](SimpleScreen &s, Navigation &nav) {
              // The activation callback titles the page from media caption 4 and shows the globe
              // page.
              nav.setTitleText(nav.mediaCaption(4));
              s.setTitle(nav.mediaCaption(4));
              nav.showPage(ScreenId::GoogleEarth);
              if (s.shell())
                  s.shell()->haptics.SetHaptics(2);
          },
          parent),
      m_googleauto(googleauto)
{
    // Sliding the globe panel out leaves this page for the Media screen.
    onMoveOut(QStringLiteral("Googlemover"),
              [](Navigation &nav) { nav.SetScreen(ScreenId::Media); });
    onMoveOut(QStringLiteral("GEPanel_Mover"), [this](Navigation &) {
        if (shell())
            shell()->haptics.SetHaptics(2);
    });
}

// Deleting through the QPointer gives nothing to delete if the window already destroyed the panel;
// doing it here removes the panel before m_engine, which it uses, is destroyed.
GlobeScreen::~GlobeScreen()
{
    // The panel shows the engine's view and drives the engine: it goes first.
    delete m_panel.data();
}

void GlobeScreen::build(ShellContext &shell)
{
    // The base build must run first, since mover() and wheel() look up the widgets it creates.
    SimpleScreen::build(shell);
    TBMW7erMovePanel *googlemover = mover(QStringLiteral("Googlemover"));
    TBMW7erMovePanel *options = mover(QStringLiteral("GEPanel_Mover"));
    options->setMinLeft(360);

    menu = new GlobeMenu(options);
    menu->setGeometry(0, 0, 280, 480);
    // Maps the clicked label back to its handler by pointer; a label that matches none is ignored.
    connect(menu, &GlobeMenu::clicked, this, [this](QLabel *entry) {
        if (entry == menu->Panel38)
            Panel38Click();
        else if (entry == menu->Panel37)
            Panel37Click();
        else if (entry == menu->Panel32)
            Panel32Click();
        else if (entry == menu->Panel28)
            Panel28Click();
    });
    // Each time the menu panel finishes sliding in, focus goes back to Return.
    connect(options, &TBMW7erMovePanel::OnMoveInComplete, this, [this] {
        menu->focusEntry(GlobeMenu::kReturn);
        if (this->shell())
            this->shell()->haptics.SetHaptics(1);
    });

    auto *glass = new GlassButton(googlemover);
    glass->setObjectName(QStringLiteral("GlassButton1"));
    glass->setGeometry(0, 72, 569, 409);
    glass->setFocusPolicy(Qt::NoFocus);
    connect(glass, &QAbstractButton::clicked, this, &GlobeScreen::GlassButton1Click);
    GlassButton1 = glass;
    // The wheel's container is raised above the glass button so the full-size click surface does
    // not cover it.
    if (MinMaxWheel *w = wheel(QStringLiteral("MinMaxGoogleImage1"))) {
        w->parentWidget()->raise();
        connect(w, &MinMaxWheel::OnButtonBack, this,
                [this](MinMaxWheel *, quint16 meaning) { MinMaxGoogleImage1ButtonBack(meaning); });
    }

    gepaneltimer =
        shell.timers.add(QStringLiteral("gepaneltimer"), QStringLiteral("gepaneltimerTimer"), 0);
    connect(gepaneltimer, &NamedTimer::timeout, this, &GlobeScreen::gepaneltimerTimer);

    auto *group = new QGroupBox(QStringLiteral("Google Settings"));
    group->setObjectName(QStringLiteral("GoogleSettings"));
    auto *groupLayout = new QVBoxLayout(group);
    googleautoBox = new QCheckBox(QStringLiteral("Enable Google GPS Automation"), group);
    googleautoBox->setObjectName(QStringLiteral("googleauto"));
    googleautoBox->setFocusPolicy(Qt::NoFocus);
    googleautoBox->setChecked(m_googleauto);
    groupLayout->addWidget(googleautoBox);
    groupLayout->addStretch();
    // Toggling writes the shared flag at once; carFix reads it on every fix.
    connect(googleautoBox, &QCheckBox::toggled, this, [this](bool on) { m_googleauto = on; });
    shell.screens.addSettingsPage(notebook::DirsStuff, group, 0);
}

void GlobeScreen::loadSettings(const IniFile &ini, bool)
{
    map.read(ini);
    // The current Texture is passed as the fallback, so the default stays when the key is absent.
    Texture = ini.readString(QStringLiteral("Globe"), QStringLiteral("Texture"), Texture);
    // The checkbox is re-synced because the flag it shows lives outside this screen.
    if (googleautoBox)
        googleautoBox->setChecked(m_googleauto);
}

void GlobeScreen::saveSettings(SettingsWriter &w) const
{
    // Only the texture is written here; the map settings and the automation flag are not.
    w.writeString(QStringLiteral("Globe"), QStringLiteral("Texture"), Texture);
}

void GlobeScreen::shutdown()
{
    // Each check is needed: the panel exists only after the first visit and the timer only after
    // build.
    if (GEPanel1)
        GEPanel1->pollTimer()->stop();
    if (gepaneltimer)
        gepaneltimer->stop();
}

GlobeSources GlobeScreen::makeSources()
{
    GlobeSources sources;
    Core &core = shell()->core;
    const QString folder = core.ProgramFolder;
    // A relative texture name is resolved against the program folder.
    sources.texturePath = resolveProgramPath(folder, Texture);
    const auto log = [&core](const QString &line) { core.LogSystemLine(line); };
    // The tile file goes in before the tile server, and the stack receives them in that order.
    if (!map.TileFile.isEmpty()) {
        auto file = std::make_unique<MbTilesSource>(map.tileFilePath(folder), log);
        m_tileSources.push_back(std::move(file));
    }
    if (!map.TileServer.isEmpty())
        m_tileSources.push_back(std::make_unique<TileServerSource>(
            map.TileServer, map.tileCachePath(folder), map.tileCacheBytes(), log));
    // m_tileSources owns the sources while the stack holds only raw pointers, so both must outlive
    // the engine.
    m_stack = std::make_unique<TileStack>();
    for (const auto &source : m_tileSources)
        m_stack->add(source.get());
    // The engine gets a null tile source when the stack reports nothing usable and then draws from
    // the texture alone.
    sources.tiles = m_stack->usable() ? m_stack.get() : nullptr;
    return sources;
}

void GlobeScreen::createPanel()
{
    Core &core = shell()->core;
    const GlobeSources sources = makeSources();
    const EngineFactory &make = engineFactory();
    // The engine is made before the panel because the panel is built on a reference to it.
    m_engine =
        make ? make(sources) : std::make_unique<PainterGlobe>(sources.tiles, sources.texturePath);
    connect(m_engine.get(), &GlobeEngine::systemLog, &core, &Core::LogSystemLine);
    // A fix that arrived before the first visit is handed to the new engine.
    if (m_car)
        m_engine->setCar(m_car);

    TBMW7erMovePanel *googlemover = mover(QStringLiteral("Googlemover"));
    GEPanel1 = new TGEPanel(*m_engine, core, googlemover);
    m_panel = GEPanel1;
    // GEPanel1Init right below moves this to 34,55 at 557x420; OnInit applies the same size again
    // later.
    GEPanel1->setGeometry(1, 1, 638, 478);
    GEPanel1->OnInit = [this] { GEPanel1Init(); };
    QFont font = GEPanel1->font();
    font.setPixelSize(40);
    GEPanel1->setFont(font);
    GEPanel1->show();
    GEPanel1Init();
    // The title, the view menu and the wheel's strip lie over the globe.
    if (title())
        title()->raise();
    // Raised in this order, the title, then the menu, then the wheel strip end up above the
    // freshly shown globe.
    mover(QStringLiteral("GEPanel_Mover"))->raise();
    if (MinMaxWheel *w = wheel(QStringLiteral("MinMaxGoogleImage1")))
        w->parentWidget()->raise();
}

void GlobeScreen::activate(Navigation &navigation)
{
    SimpleScreen::activate(navigation);
    // The panel, engine and tile sources are built lazily on the first activation only.
    if (!GEPanel1)
        createPanel();
    mover(QStringLiteral("Googlemover"))->MoveIn();
    setTitle(GEPanel1->VersionText);
}

void GlobeScreen::GEPanel1Init()
{
    if (!GEPanel1)
        return;
    // Failures while resizing are swallowed, so a panel not yet ready to render does not abort the
    // caller.
    shell()->core.ignoringFailures([&] {
        GEPanel1->setGeometry(34, 55, 557, 420);
        GEPanel1->SetRenderSize(557, 420);
    });
}

void GlobeScreen::takeFocus()
{
    Core &core = shell()->core;
    // Nothing is focused while a suspend is pending; the guarded block reports false when there is
    // no window.
    if (core.SuspendPending)
        return;
    core.guarded("0086", [&] {
        if (!shell()->window)
            return false;
        shell()->window->setFocus(Qt::OtherFocusReason);
        return true;
    });
}

void GlobeScreen::Button62Click()
{
    if (GEPanel1) {
        // Zooming in divides twice: a range of 900 becomes 600, then about 545 if 600 is below
        // kFineZoomBelow, else 400.
        GEPanel1->SetCameraRange(GEPanel1->GetCameraRange() / 1.5);
        const double r = GEPanel1->GetCameraRange();
        if (r < globe::kFineZoomBelow)
            GEPanel1->SetCameraRange(r / 1.1);
        else
            GEPanel1->SetCameraRange(r / 1.5);
    }
}

void GlobeScreen::Button63Click()
{
    if (GEPanel1) {
        // Zooming out multiplies once, by 1.1 below kFineZoomBelow and by 1.5 above it.
        const double r = GEPanel1->GetCameraRange();
        if (r < globe::kFineZoomBelow)
            GEPanel1->SetCameraRange(r * 1.1);
        else
            GEPanel1->SetCameraRange(r * 1.5);
    }
}

void GlobeScreen::Panel28Click()
{
    // Leaving heading-up snaps the camera back to azimuth 0; entering it turns nothing now, and
    // the next carFix applies the course. The label names the mode now active.
    if (GEHeadingUp) {
        if (GEPanel1)
            GEPanel1->SetCameraAzimuth(0);
        GEHeadingUp = false;
        menu->Panel28->setText(QStringLiteral("North"));
    } else {
        GEHeadingUp = true;
        menu->Panel28->setText(QStringLiteral("Car"));
    }
}

void GlobeScreen::Panel37Click()
{
    // "Tilt up" resets the tilt to 0, while "Tilt Down" adds 10 per press with no bound here.
    if (GEPanel1)
        GEPanel1->SetCameraTilt(0);
}

void GlobeScreen::Panel32Click()
{
    if (GEPanel1)
        GEPanel1->SetCameraTilt(GEPanel1->GetCameraTilt() + 10);
}

void GlobeScreen::Panel38Click()
{
    // Return slides the menu away and re-applies the globe's geometry.
    mover(QStringLiteral("GEPanel_Mover"))->MoveOut();
    GEPanel1Init();
}

void GlobeScreen::GlassButton1Click()
{
    if (!GEPanel1)
        return;
    // A click on an enabled panel disables it; a click on a disabled one enables it and arms the
    // timer, whose timeout disables it again.
    if (GEPanel1->isEnabled()) {
        GEPanel1->setEnabled(false);
        return;
    }
    GEPanel1->setEnabled(true);
    gepaneltimer->setInterval(5000);
}

void GlobeScreen::gepaneltimerTimer()
{
    // The interval goes back to 0 before the panel is disabled.
    gepaneltimer->setInterval(0);
    if (GEPanel1)
        GEPanel1->setEnabled(false);
}

void GlobeScreen::MinMaxGoogleImage1ButtonBack(quint16 meaning)
{
    // Q slides the globe out, which the constructor's hook turns into a move to Media; C opens the
    // view menu.
    if (meaning == vk::Q) {
        mover(QStringLiteral("Googlemover"))->MoveOut();
    } else if (meaning == vk::C) {
        mover(QStringLiteral("GEPanel_Mover"))->MoveIn();
        shell()->haptics.SetHaptics(1);
    }
}

void GlobeScreen::carFix(double latitude, double longitude, double trueCourse)
{
    // The fix is always kept, even off-page, so a later engine or setCar call has the latest
    // position.
    m_car = GlobeCar{{latitude, longitude}, trueCourse};
    if (m_engine)
        m_engine->setCar(m_car);
    // The camera only flies when automation is on, the panel exists and is connected, and the
    // globe page is current.
    if (!m_googleauto || !GEPanel1 || !GEPanel1->Connected || !shell() ||
        shell()->navigation.currentScreen() != ScreenId::GoogleEarth)
        return;
    // Heading-up points along the course cut toward zero, so 123.8 becomes 123; otherwise the
    // current azimuth is kept, as are the range and tilt.
    const double azimuth = GEHeadingUp ? std::trunc(trueCourse) : GEPanel1->GetCameraAzimuth();
    GEPanel1->FlyTo(latitude, longitude, GEPanel1->GetCameraRange(), GEPanel1->GetCameraTilt(),
                    azimuth, 2.0);
}

KeyFlow GlobeScreen::handleKey(quint16 key)
{
    TBMW7erMovePanel *options = mover(QStringLiteral("GEPanel_Mover"));
    // While the menu panel is parked, the keys zoom and drive the wheel; otherwise they walk the
    // menu.
    if (options->isParked()) {
        MinMaxWheel *w = wheel(QStringLiteral("MinMaxGoogleImage1"));
        switch (key) {
        case vk::F9:
            Button62Click();
            break;
        case vk::F8:
            Button63Click();
            break;
        case vk::F3:
            w->Press();
            break;
        case vk::C:
        case vk::Q:
            // C and Q pass the key itself as the release's meaning.
            w->Release(key);
            break;
        default:
            // Unlisted keys are swallowed without taking focus back.
            return KeyFlow::Stop;
        }
        takeFocus();
        return KeyFlow::Stop;
    }
    switch (key) {
    case vk::F9:
        // F9 moves up toward Return and F8 down toward North/Car, both stopping at the ends.
        menu->focusEntry(menu->focusedEntry() + 1);
        break;
    case vk::F8:
        menu->focusEntry(menu->focusedEntry() - 1);
        break;
    case vk::Q:
        options->MoveOut();
        break;
    case vk::C:
        menu->clickFocused();
        break;
    default:
        break;
    }
    // Every key is consumed in menu mode, handled or not.
    return KeyFlow::Stop;
}

} // namespace velmo
