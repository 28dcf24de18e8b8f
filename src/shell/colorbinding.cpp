/*
 * Binds widgets to colour-registry setters keyed by their object names. bind picks one binder per
 * widget by its kind, and bindAll applies bind to a root and every widget below it. Each binder
 * registers one setter per colour role. Setters hold the widget through a QPointer, so a setter
 * called after its widget is gone does nothing. Progress-bar chunks and radio-group items also get
 * a style-sheet rule through the scheme helpers, so a colour change still shows under a parent's
 * style sheet.
 */
#include "shell/colorbinding.h"

#include "controls/skinpanel.h"
#include "controls/textlistbox.h"

#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QWidget>

namespace velmo {

namespace {

// A setter that reaches the control only while it exists.
template <typename W, typename F> ColorRegistry::Setter guarded(W *widget, F apply)
{
    // QPointer resets itself when the widget is destroyed, so the setter can test liveness on
    // every call.
    QPointer<W> guard(widget);
    return [guard, apply](ColorRef c) {
        // The ColorRef is turned into a QColor only for a live widget.
        if (guard)
            apply(guard.data(), toQColor(c));
    };
}

} // namespace

void ColorBinding::bindWidget(ColorRegistry &registry, QWidget *widget)
{
    registry.addWidget(widget);
}

void ColorBinding::bindList(ColorRegistry &registry, TBMW7erListbox_nofile *list)
{
    // Registry entries are keyed by object name, so an unnamed list has nothing to register under.
    if (!list || list->objectName().isEmpty())
        return;
    using L = TBMW7erListbox_nofile;
    const QString name = list->objectName();
    // Only the brick setter calls update() itself, so the list repaints after a brick change.
    registry.add(name, ColorRole::Brick, guarded(list, [](L *l, const QColor &c) {
                     l->setBrickColor(c);
                     l->update();
                 }));
    registry.add(name, ColorRole::Frame,
                 guarded(list, [](L *l, const QColor &c) { l->setFrameColor(c); }));
    registry.add(name, ColorRole::Font,
                 guarded(list, [](L *l, const QColor &c) { l->setFontColor(c); }));
    registry.add(name, ColorRole::Background,
                 guarded(list, [](L *l, const QColor &c) { l->setColor(c); }));
}

void ColorBinding::bindTexturePanel(ColorRegistry &registry, TEZTexturePanel *panel)
{
    if (!panel || panel->objectName().isEmpty())
        return;
    // The panel gets both the palette registration and its own Background setter, which goes to
    // the panel's setColor.
    registry.addWidget(panel); // font through the palette
    registry.add(panel->objectName(), ColorRole::Background,
                 guarded(panel, [](TEZTexturePanel *p, const QColor &c) { p->setColor(c); }));
}

void ColorBinding::bindProgressBar(ColorRegistry &registry, QProgressBar *bar)
{
    if (!bar || bar->objectName().isEmpty())
        return;
    registry.addWidget(bar);
    registry.add(bar->objectName(), ColorRole::Bar,
                 guarded(bar, [](QProgressBar *b, const QColor &c) {
                     // The bar colour is written to the palette's Highlight role.
                     QPalette p = b->palette();
                     p.setColor(QPalette::Highlight, c);
                     b->setPalette(p);
                     // Once its background comes from a style sheet, the
                     // bar's chunk is drawn from the style sheet too.
                     const QString selector = schemeSelector(b);
                     // The chunk rule is added only when the bar has a scheme selector and sits
                     // under a style sheet.
                     if (!selector.isEmpty() && underStyleSheet(b))
                         setSchemeStyle(b, QStringLiteral("bar"),
                                        selector + QStringLiteral("::chunk { background-color: ") +
                                            cssColor(c) + QStringLiteral("; }"));
                 }));
}

void ColorBinding::bindTarget(ColorRegistry &registry, QWidget *widget, ColorRoleTarget *target)
{
    if (!widget || !target || widget->objectName().isEmpty())
        return;
    registry.addWidget(widget);
    // One QPointer guards every role setter, and the raw target pointer is used only while that
    // guard is live.
    QPointer<QWidget> guard(widget);
    for (ColorRole role : target->colorRoles())
        registry.add(widget->objectName(), role, [guard, target, role](ColorRef c) {
            // `target` is the widget itself; the guard tells whether it lives.
            if (guard)
                target->setRoleColor(role, toQColor(c));
        });
}

void ColorBinding::setItemsColor(QWidget *group, const QColor &color)
{
    if (!group)
        return;
    // findChildren searches recursively, so radio buttons in nested containers are recoloured too.
    const QList<QRadioButton *> items = group->findChildren<QRadioButton *>();
    for (QRadioButton *b : items) {
        QPalette p = b->palette();
        // All three text roles are set to the same colour for each button.
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(r, color);
        b->setPalette(p);
    }
    const QString selector = schemeSelector(group);
    if (!selector.isEmpty() && underStyleSheet(group))
        setSchemeStyle(group, QStringLiteral("items"),
                       selector + QStringLiteral(" QRadioButton { color: ") + cssColor(color) +
                           QStringLiteral("; }"));
}

void ColorBinding::bind(ColorRegistry &registry, QWidget *widget)
{
    if (!widget || widget->objectName().isEmpty())
        return;
    // Casts are tried in order, so a widget matching an earlier kind never reaches the
    // ColorRoleTarget or plain-widget binding.
    if (auto *list = qobject_cast<TBMW7erListbox_nofile *>(widget))
        bindList(registry, list);
    else if (auto *panel = qobject_cast<TEZTexturePanel *>(widget))
        bindTexturePanel(registry, panel);
    else if (auto *bar = qobject_cast<QProgressBar *>(widget))
        bindProgressBar(registry, bar);
    else if (auto *target = dynamic_cast<ColorRoleTarget *>(widget))
        bindTarget(registry, widget, target);
    else
        bindWidget(registry, widget);
}

void ColorBinding::bindAll(ColorRegistry &registry, QWidget *root)
{
    if (!root)
        return;
    bind(registry, root);
    // findChildren returns all descendants, not only direct children, so nested controls are bound
    // too.
    const QList<QWidget *> children = root->findChildren<QWidget *>();
    for (QWidget *child : children)
        bind(registry, child);
}

} // namespace velmo
