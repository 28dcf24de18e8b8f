#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>

#include "input/dispatcher.h"

class QWidget;
class QLabel;

namespace velmo {

class TBMW7erListbox_nofile;
class TBMW7erSuperPanel;
class TEZTexturePanel;
class TMinMaxImage;
struct SkinImages;

// One of the two menu screens: a top bar, the layer picture at the left, the
// menu wheel and the tall skinned list of seven captions and the end marker.
class MenuScreen : public QObject, public MenuControl
{
    Q_OBJECT
public:
    enum Kind { MainMenu, MediaMenu };

    MenuScreen(Kind kind, QWidget *page, QObject *parent = nullptr);

    // Puts the loaded skin pictures on the screen's elements.
    void applySkin(const SkinImages &skin, const QString &skinFolder, const QString &programFolder);
    void setItems(const QStringList &items);

    int selection() const;
    void ensureSelection();

    // The key dispatcher steps the menu through these.
    int selectedIndex() const override { return selection(); }
    int count() const override;
    bool setSelectedIndex(int index) override;
    QString itemText(int index) const override;
    void setWheelImageIndex(int index) override;
    void nextLayer() override;
    void previousLayer() override;

    Kind kind() const { return m_kind; }
    TBMW7erListbox_nofile *list() const { return m_list; }
    TBMW7erSuperPanel *layers() const { return m_layers; }
    TMinMaxImage *wheel() const { return m_wheel; }
    TEZTexturePanel *topBar() const { return m_topBar; }

private:
    Kind m_kind;
    TEZTexturePanel *m_topBar = nullptr;
    TBMW7erSuperPanel *m_layers = nullptr;
    TMinMaxImage *m_wheel = nullptr;
    TBMW7erListbox_nofile *m_list = nullptr;
};

} // namespace velmo
