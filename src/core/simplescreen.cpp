#include "core/simplescreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/controlregistry.h"

#include <QLabel>

namespace velmo {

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
    m_shell = &shell;
    if (!m_titleName.isEmpty())
        m_title = createScreenTitle(m_titleName, page());
    for (const QString &name : std::as_const(m_moverNames)) {
        TBMW7erMovePanel *panel = shell.controls.createMover(name, page());
        m_movers.insert(name, panel);
        connect(panel, &TBMW7erMovePanel::OnMoveOutComplete, this, [this, name] {
            if (const Return action = m_returns.value(name))
                action(m_shell->navigation);
        });
    }
    for (const Wheel &w : std::as_const(m_wheelNames)) {
        QWidget *strip = w.stripOn.isEmpty() ? nullptr : m_movers.value(w.stripOn);
        m_wheels.insert(w.name, shell.controls.createWheel(w.name, page(), strip));
    }
}

TBMW7erMovePanel *SimpleScreen::mover(const QString &name) const
{
    return m_movers.value(name);
}

MinMaxWheel *SimpleScreen::wheel(const QString &name) const
{
    return m_wheels.value(name);
}

void SimpleScreen::setTitle(const QString &text)
{
    if (m_title)
        m_title->setText(text);
}

} // namespace velmo
