#pragma once

#include "core/colourrule.h"
#include "shell/colorscheme.h"

#include <QColor>
#include <QList>

class QProgressBar;
class QWidget;

namespace velmo {

class TBMW7erListbox_nofile;
class TEZTexturePanel;

// Registers controls with the colour registry under their object names, so
// changecolors reaches them without knowing their types. Every setter holds
// the control weakly: a control destroyed before the next changecolors is
// skipped. Controls without an object name are left out.
struct ColorBinding
{
    // By the control's kind: skinned text list, texture panel, progress bar,
    // ColorRoleTarget, otherwise any widget (font and background through
    // its palette).
    static void bind(ColorRegistry &registry, QWidget *widget);
    // `root` and every named widget below it, in one go.
    static void bindAll(ColorRegistry &registry, QWidget *root);

    // Brick, frame, font and background (the list's brush).
    static void bindList(ColorRegistry &registry, TBMW7erListbox_nofile *list);
    // Background as the panel's colour where it has no texture; font.
    static void bindTexturePanel(ColorRegistry &registry, TEZTexturePanel *panel);
    // Bar and background.
    static void bindProgressBar(ColorRegistry &registry, QProgressBar *bar);
    // Font and background through the palette (labels, plain panels, memos).
    static void bindWidget(ColorRegistry &registry, QWidget *widget);
    static void bindTarget(ColorRegistry &registry, QWidget *widget, ColorRoleTarget *target);

    // The items role of a radio group: the text of every radio button in
    // `group`, also where a parent's style sheet sets a text colour.
    static void setItemsColor(QWidget *group, const QColor &color);
};

} // namespace velmo
