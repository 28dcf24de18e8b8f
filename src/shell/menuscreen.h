#pragma once

#include "core/screen.h"
#include "input/dispatcher.h"

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class QLabel;

namespace velmo {

class HapticsControl;
class TBMW7erListbox_nofile;
class TBMW7erSuperPanel;
class TEZTexturePanel;
class TMinMaxImage;
class ControlRegistry;
struct SkinImages;

// One of the two menu screens: a top bar, the layer picture at the left, the
// menu wheel and the tall skinned list of seven captions and the end marker.
// The main menu leads to the features of the car PC, the media menu to the
// media and online features.
class MenuScreen : public Screen, public MenuControl
{
    Q_OBJECT
public:
    enum Kind { MainMenu, MediaMenu };

    // What the menus ask of the rest of the shell.
    struct Hooks
    {
        std::function<QString()> mainTitle;      // Edit21
        std::function<bool()> extendedHaptics;   // "Extnded Haptics"
        std::function<bool()> connectionManager; // main-menu item 4
        std::function<bool()> online;            // media items 2..6
        std::function<void()> exit;              // main-menu item 6
    };

    MenuScreen(Kind kind, KeyDispatcher &dispatcher, Hooks hooks, QObject *parent = nullptr);

    void activate(Navigation &navigation) override;
    bool hasKeys() const override { return true; }
    KeyFlow handleKey(quint16 key) override;

    // Puts the loaded skin pictures on the screen's elements.
    void applySkin(const SkinImages &skin) override;
    void setSkinFolders(const QString &skinFolder, const QString &programFolder);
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

    // The wheel's back events: what the push meant decides.
    void MinMaxImage1ButtonBack(quint16 meaning);
    void MinMaxUltraImage1ButtonBack(quint16 meaning);

    Kind kind() const { return m_kind; }
    TBMW7erListbox_nofile *list() const { return m_list; }
    TBMW7erSuperPanel *layers() const { return m_layers; }
    TMinMaxImage *wheel() const { return m_wheel; }
    TEZTexturePanel *topBar() const { return m_topBar; }

protected:
    void build(ShellContext &shell) override;

private:
    void slideIn(const QString &mover) const;
    void slideInIfOut(const QString &mover) const;

    Kind m_kind;
    KeyDispatcher &m_dispatcher;
    Hooks m_hooks;
    std::unique_ptr<KeyTable> m_keys;
    ShellContext *m_shell = nullptr;
    QString m_skinFolder;
    QString m_programFolder;
    QLabel *m_title = nullptr;
    TEZTexturePanel *m_topBar = nullptr;
    TBMW7erSuperPanel *m_layers = nullptr;
    TMinMaxImage *m_wheel = nullptr;
    TBMW7erListbox_nofile *m_list = nullptr;
};

} // namespace velmo
