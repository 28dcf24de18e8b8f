#include "core/simplescreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/controlregistry.h"
#include "core/keycodes.h"

#include <QLabel>

namespace velmo {

namespace {
// A stand-in's keys: the push of its wheel, or Q alone without one.
class StandInKeys : public KeyTable
{
public:
    explicit StandInKeys(SimpleScreen &screen, QString wheel)
        : m_screen(screen), m_wheel(std::move(wheel))
    {}
    // The wheel is looked up on every key because wheels exist only after build. An empty or
    // unknown name falls back to the Q-only way out.
    KeyFlow handleKey(quint16 key) override
    {
        MinMaxWheel *wheel = m_wheel.isEmpty() ? nullptr : m_screen.wheel(m_wheel);
        if (!wheel) {
            if (key != vk::Q)
                return KeyFlow::Continue;
            m_screen.leaveStandIn();
            return KeyFlow::Stop;
        }
        // F3 presses the wheel and C or Q releases it, passing the key as the release's meaning.
        // Every other key goes on to the next table.
        if (key == vk::F3)
            wheel->Press();
        else if (key == vk::C || key == vk::Q)
            wheel->Release(key);
        else
            return KeyFlow::Continue;
        return KeyFlow::Stop;
    }

private:
    SimpleScreen &m_screen;
    QString m_wheel;
};
} // namespace

// Plain text, so a title is never read as markup, at a fixed 300x36 box near the top centre of the
// page.
QLabel *createScreenTitle(const QString &name, QWidget *page)
{
    auto *label = new QLabel(page);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(170, 14, 300, 36);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

SimpleScreen::SimpleScreen(ScreenId id, QStringList movers, QList<Wheel> wheels, QString titleLabel,
                           Row row, QObject *parent)
    : Screen(id, parent), m_moverNames(std::move(movers)), m_wheelNames(std::move(wheels)),
      m_titleName(std::move(titleLabel)), m_row(std::move(row))
{}

void SimpleScreen::build(ShellContext &shell)
{
    // Kept for later use by the slide-out lambdas and leaveStandIn, so the context must outlive
    // the screen.
    m_shell = &shell;
    if (!m_titleName.isEmpty())
        m_title = createScreenTitle(m_titleName, page());
    for (const QString &name : std::as_const(m_moverNames)) {
        TBMW7erMovePanel *panel = shell.controls.createMover(name, page());
        m_movers.insert(name, panel);
        // A mover with no registered return does nothing when its slide out finishes.
        connect(panel, &TBMW7erMovePanel::OnMoveOutComplete, this, [this, name] {
            if (const Return action = m_returns.value(name))
                action(m_shell->navigation);
        });
    }
    for (const Wheel &w : std::as_const(m_wheelNames)) {
        // A stripOn naming no listed mover gives nullptr, and the wheel then sits on the page
        // itself.
        QWidget *strip = w.stripOn.isEmpty() ? nullptr : m_movers.value(w.stripOn);
        m_wheels.insert(w.name, shell.controls.createWheel(w.name, page(), strip));
    }
    // The title reads over the panels that slide in beneath it.
    if (m_title)
        m_title->raise();
    if (m_standIn) {
        // Over the panels, so it reads whichever of them has slid in.
        m_standInNote = new QLabel(m_standIn->what.isEmpty()
                                       ? QStringLiteral("This feature is not built yet.")
                                       : m_standIn->what + QStringLiteral(": not built yet."),
                                   page());
        m_standInNote->setObjectName(QStringLiteral("standInNote"));
        m_standInNote->setTextFormat(Qt::PlainText);
        m_standInNote->setAlignment(Qt::AlignCenter);
        m_standInNote->setGeometry(120, 220, 400, 40);
        m_standInNote->setStyleSheet(QStringLiteral("color: #dfe8ef; font-size: 20px;"));
        // Only a back event whose meaning is Q leaves; other back meanings are ignored here.
        if (MinMaxWheel *w = wheel(m_standIn->wheel))
            connect(w, &MinMaxWheel::OnButtonBack, this, [this](MinMaxWheel *, quint16 meaning) {
                if (meaning == vk::Q)
                    leaveStandIn();
            });
    }
}

void SimpleScreen::standIn(const QString &wheel, const QString &mover, ScreenId back,
                           const QString &what)
{
    m_standIn = StandIn{wheel, mover, back, what};
    if (!m_keys)
        setKeys(std::make_unique<StandInKeys>(*this, wheel));
}

void SimpleScreen::leaveStandIn()
{
    if (!m_standIn || !m_shell)
        return;
    TBMW7erMovePanel *panel = m_standIn->mover.isEmpty() ? nullptr : mover(m_standIn->mover);
    // A panel that is in slides out, and its return then decides where to go. A parked panel, or
    // no panel at all, goes straight to the back screen. A panel already sliding out is left
    // alone, so a repeated Q does not switch twice.
    if (panel && !panel->isParked() && !panel->isMovingOut())
        panel->MoveOut();
    else if (!panel || !panel->isMovingOut())
        m_shell->navigation.SetScreen(m_standIn->back);
}

TBMW7erMovePanel *SimpleScreen::mover(const QString &name) const
{
    // An unknown name gives nullptr, and so does a name asked for before build.
    return m_movers.value(name);
}

MinMaxWheel *SimpleScreen::wheel(const QString &name) const
{
    return m_wheels.value(name);
}

void SimpleScreen::setTitle(const QString &text)
{
    // Does nothing on a screen built without a title label.
    if (m_title)
        m_title->setText(text);
}

} // namespace velmo
