#pragma once

#include "core/screen.h"
#include "positioning/mapview.h"
#include "tiles/mapsettings.h"
#include "tiles/tilesource.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace velmo {

class CompassWidget;
class Core;
class HapticsControl;
class MapKeys;
class Positioning;

// The car's marker on the map (janRoundButton2): a red disc with the
// heading arrow (Image18).
class MapMarker : public QWidget
{
    Q_OBJECT
public:
    explicit MapMarker(QWidget *parent = nullptr);
    void setHeading(int degrees);
    int heading() const { return m_heading; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawArrow();
    int m_heading = 0;
    QLabel *m_arrow = nullptr; // Image18
};

// The map page (9): the map under the altitude panel, the car's marker, the
// compass and "HALT" while the view does not follow the car. The map itself
// is made on the drivers log's first visit (createMap).
class MapScreen : public Screen
{
    Q_OBJECT
public:
    MapScreen(Positioning &positioning, QObject *parent = nullptr);
    ~MapScreen() override;

    void activate(Navigation &navigation) override;
    bool hasKeys() const override { return true; }
    KeyFlow handleKey(quint16 key) override;
    void loadSettings(const IniFile &ini, bool readFailed) override;
    void saveSettings(SettingsWriter &w) const override;

    // Makes the map on MPPanel, its tile sources from the settings, and
    // moves the altitude panel over it. On failure MPPanel says so and the
    // map stays uncreated.
    bool createMap();
    // Centres the map on a position seen from an altitude.
    void MoveMapView(double latitude, double longitude, double altitudeKm);

    bool MapCreated = false;
    double MapAltitude = 1;
    bool MapFollow = true;

    MapSettings settings;
    // The places file as a file of this system.
    QString placesFile() const;

    // Where createMap gets its tiles; unset: the tile file and server of the
    // settings. Tests hand in their own.
    std::function<std::vector<std::unique_ptr<TileSource>>()> tileSources;
    // Makes the map view on its parent; may throw (a failed creation).
    std::function<MapView *(QWidget *parent)> makeView;

    QLabel *MPPanel = nullptr;
    QWidget *EZTexturePanel25 = nullptr;
    QLabel *Label42 = nullptr;
    MapMarker *janRoundButton2 = nullptr;
    CompassWidget *compass1 = nullptr;
    QLabel *MappointHALT = nullptr;
    MapView *view() const { return m_view; }
    TileSource *tiles() const { return m_stack.get(); }

protected:
    void build(ShellContext &shell) override;

private:
    void fixTaken(double latitude, double longitude, double trueCourse);
    void placeMarker();
    std::vector<std::unique_ptr<TileSource>> sourcesFromSettings();

    Positioning &m_positioning;
    Core *m_core = nullptr;
    HapticsControl *m_haptics = nullptr;
    std::unique_ptr<MapKeys> m_keys;
    // The window may go first, and the view with it.
    QPointer<MapView> m_view;
    std::vector<std::unique_ptr<TileSource>> m_sources;
    std::unique_ptr<TileStack> m_stack;
    bool m_hadValidFix = false;
    bool m_hasCar = false;
    GeoPoint m_car;
};

} // namespace velmo
