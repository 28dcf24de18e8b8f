#pragma once

#include "core/simplescreen.h"
#include "online/globeengine.h"
#include "tiles/mapsettings.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace velmo {

class NamedTimer;
class TBMW7erMovePanel;
class TGEPanel;
class TileSource;
class TileStack;

// The globe's view menu (in GEPanel_Mover), top to bottom "Return",
// "Tilt up", "Tilt Down" and "North"/"Car". The controller walks it from
// the bottom up and stops at both ends.
class GlobeMenu : public QWidget
{
    Q_OBJECT
public:
    explicit GlobeMenu(QWidget *parent = nullptr);

    QLabel *Panel38 = nullptr; // "Return"
    QLabel *Panel37 = nullptr; // "Tilt up"
    QLabel *Panel32 = nullptr; // "Tilt Down"
    QLabel *Panel28 = nullptr; // "North" or "Car"

    // Ring positions: 0 Panel28, 1 Panel32, 2 Panel37, 3 Panel38.
    static constexpr int kReturn = 3;
    int focusedEntry() const { return m_focused; }
    QLabel *focusedLabel() const;
    void focusEntry(int index);
    void clickFocused();

signals:
    void clicked(QLabel *entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_focused = kReturn;
};

// What the globe draws from, made on the first visit.
struct GlobeSources
{
    TileSource *tiles = nullptr; // may be none
    QString texturePath;
};

// The globe page (12): our own globe in GEPanel1 on the sliding panel
// Googlemover, zoomed by the controller, with a view menu for the heading
// mode and the tilt, and following the car while "googleauto" is ticked.
class GlobeScreen : public SimpleScreen
{
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<GlobeEngine>(const GlobeSources &)>;
    // `googleauto` is the setting's value, owned by the online settings.
    GlobeScreen(bool &googleauto, QObject *parent = nullptr);
    ~GlobeScreen() override;

    // The engine a first visit makes: our PainterGlobe unless a test puts
    // its own here before the shell is built.
    static EngineFactory &engineFactory();

    void activate(Navigation &navigation) override;
    bool hasKeys() const override { return true; }
    KeyFlow handleKey(quint16 key) override;
    void loadSettings(const IniFile &ini, bool readFailed) override;
    void saveSettings(SettingsWriter &w) const override;
    void shutdown() override;

    // A GPS fix with a position.
    void carFix(double latitude, double longitude, double trueCourse);

    void GEPanel1Init();
    void Button62Click(); // zoom in
    void Button63Click(); // zoom out
    void Panel28Click();
    void Panel37Click();
    void Panel32Click();
    void Panel38Click();
    void GlassButton1Click();
    void gepaneltimerTimer();
    void MinMaxGoogleImage1ButtonBack(quint16 meaning);

    bool GEHeadingUp = false;
    // [Globe] Texture: the base texture's file.
    QString Texture = QStringLiteral("map/globe.png");
    MapSettings map;

    TGEPanel *GEPanel1 = nullptr;
    GlobeMenu *menu = nullptr;
    QAbstractButton *GlassButton1 = nullptr;
    NamedTimer *gepaneltimer = nullptr;
    QCheckBox *googleautoBox = nullptr;
    GlobeEngine *engine() const { return m_engine.get(); }

protected:
    void build(ShellContext &shell) override;

private:
    void createPanel();
    void takeFocus();
    GlobeSources makeSources();

    bool &m_googleauto;
    std::unique_ptr<GlobeEngine> m_engine;
    std::vector<std::unique_ptr<TileSource>> m_tileSources;
    std::unique_ptr<TileStack> m_stack;
    std::optional<GlobeCar> m_car;
    // The window may go first, and the panel with it.
    QPointer<TGEPanel> m_panel;
};

} // namespace velmo
