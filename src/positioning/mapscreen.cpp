/*
 * Builds the map page and keeps the car marker, the compass and the map view in step with the GPS
 * positions. build creates the widgets and the key handler, then subscribes to the processor's
 * fixTaken. The view itself is made later by createMap, which also stacks the tile sources and
 * moves the altitude panel onto the view. fixTaken turns the compass and marker, records the car
 * only once a position with satellites has been seen, and recentres the view while following.
 * placeMarker puts the marker either at its home spot or over the car's pixel. MapMarker paints a
 * red disc with a white arrow turned to the heading.
 */
#include "positioning/mapscreen.h"

#include "core/core.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "positioning/gpspanel.h"
#include "positioning/mapview.h"
#include "positioning/positioning.h"
#include "positioning/positioningkeys.h"
#include "positioning/speedcams.h"
#include "tiles/mbtilessource.h"
#include "tiles/tileserversource.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmo {

namespace {
const QString kNoTiles =
    QStringLiteral("No map tiles - set TileFile or TileServer in section [Map] of VelmoA.ini");
const QString kNotAvailable = QStringLiteral("Map not available");
// Top-left of the marker whenever it is not placed over the car's pixel.
constexpr QPoint kMarkerHome(308, 215);
constexpr QSize kMarkerSize(38, 44);
constexpr int kArrowSize = 24;
} // namespace

MapMarker::MapMarker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("janRoundButton2"));
    setFixedSize(kMarkerSize);
    m_arrow = new QLabel(this);
    m_arrow->setObjectName(QStringLiteral("Image18"));
    // Centres the arrow in the marker: (38-24)/2 = 7 across and (44-24)/2 = 10 down.
    m_arrow->setGeometry((kMarkerSize.width() - kArrowSize) / 2,
                         (kMarkerSize.height() - kArrowSize) / 2, kArrowSize, kArrowSize);
    // Clicks pass through the arrow to the marker beneath.
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    drawArrow();
}

void MapMarker::setHeading(int degrees)
{
    // An unchanged heading skips redrawing the pixmap.
    if (degrees == m_heading)
        return;
    m_heading = degrees;
    drawArrow();
}

void MapMarker::drawArrow()
{
    QPixmap picture(kArrowSize, kArrowSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Rotates about the picture's centre. Heading 0 points the tip (y -10) up, and 90 turns it to
    // the right, since Qt's y axis points down.
    p.translate(kArrowSize / 2.0, kArrowSize / 2.0);
    p.rotate(m_heading);
    QPainterPath arrow;
    arrow.moveTo(0, -10);
    arrow.lineTo(7, 9);
    arrow.lineTo(0, 5);
    arrow.lineTo(-7, 9);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    p.end();
    m_arrow->setPixmap(picture);
}

void MapMarker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0xd0, 0x10, 0x10));
    // With a 38x44 marker, side = 38-4 = 34. The disc is centred, and the margin leaves room for
    // the 2-px outline.
    const int side = qMin(width(), height()) - 4;
    p.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}

MapScreen::MapScreen(Positioning &positioning, QObject *parent)
    : Screen(ScreenId::MapPointMap, parent), m_positioning(positioning)
{}

MapScreen::~MapScreen()
{
    // The view lets go of the sources before they go.
    if (m_view)
        m_view->setSource(nullptr);
}

void MapScreen::build(ShellContext &shell)
{
    m_core = &shell.core;
    m_haptics = &shell.haptics;
    QWidget *page = this->page();

    MPPanel = new QLabel(page);
    MPPanel->setObjectName(QStringLiteral("MPPanel"));
    MPPanel->setTextFormat(Qt::PlainText);
    MPPanel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MPPanel->setWordWrap(true);
    // Covers the whole 640x480 page in black; its text is what shows when there is no map or no
    // tiles.
    MPPanel->setGeometry(0, 0, 640, 480);
    MPPanel->setStyleSheet(QStringLiteral("QLabel#MPPanel { background: black; color: white; "
                                          "font-size: 16px; padding-top: 12px; }"));

    EZTexturePanel25 = new QWidget(page);
    EZTexturePanel25->setObjectName(QStringLiteral("EZTexturePanel25"));
    EZTexturePanel25->setGeometry(3, 397, 139, 71);
    EZTexturePanel25->setAutoFillBackground(true);
    EZTexturePanel25->setStyleSheet(QStringLiteral(
        "QWidget#EZTexturePanel25 { background: rgba(16, 22, 28, 200); border-radius: 6px; }"));
    Label42 = new QLabel(mapAltitudeText(MapAltitude), EZTexturePanel25);
    Label42->setObjectName(QStringLiteral("Label42"));
    Label42->setTextFormat(Qt::PlainText);
    Label42->setAlignment(Qt::AlignCenter);
    Label42->setGeometry(0, 0, 139, 71);
    Label42->setStyleSheet(
        QStringLiteral("color: white; font-size: 20px; font-weight: bold; background: none;"));

    janRoundButton2 = new MapMarker(page);
    janRoundButton2->move(kMarkerHome);

    compass1 = new CompassWidget(page);
    compass1->setObjectName(QStringLiteral("compass1"));
    // Bottom-right corner of the page, with a 6-px margin.
    compass1->move(640 - compass1->width() - 6, 480 - compass1->height() - 6);
    compass1->show();

    MappointHALT = new QLabel(QStringLiteral("HALT"), page);
    MappointHALT->setObjectName(QStringLiteral("MappointHALT"));
    MappointHALT->setTextFormat(Qt::PlainText);
    MappointHALT->setAlignment(Qt::AlignCenter);
    MappointHALT->setGeometry(587, 48, 37, 27);
    MappointHALT->setStyleSheet(
        QStringLiteral("background: #c00000; color: white; font-size: 11px; font-weight: bold;"));
    MappointHALT->hide();

    MapKeys::Parts parts;
    parts.navigation = &shell.navigation;
    parts.diagnostics = &shell.core;
    parts.altitudeLabel = Label42;
    parts.halt = MappointHALT;
    parts.altitude = &MapAltitude;
    parts.follow = &MapFollow;
    // Called by the key handler after altitude or follow changes. Once a satellite position is
    // known it recentres on the car; otherwise only the view's altitude changes. Either way the
    // marker is placed again.
    parts.moveView = [this] {
        if (m_hadValidFix)
            MoveMapView(m_car.latitude, m_car.longitude, MapAltitude);
        else if (m_view)
            m_view->setAltitude(MapAltitude);
        placeMarker();
    };
    m_keys = std::make_unique<MapKeys>(parts);

    GpsProcessor &gps = m_positioning.processor();
    connect(&gps, &GpsProcessor::fixTaken, this, [this](const GPSPosition &fix, double trueCourse) {
        fixTaken(fix.Latitude, fix.Longitude, trueCourse);
    });
}

void MapScreen::activate(Navigation &navigation)
{
    navigation.showPage(ScreenId::MapPointMap);
    navigation.setTitleText(QStringLiteral("Map"));
    if (m_haptics)
        m_haptics->SetHaptics(2);
}

KeyFlow MapScreen::handleKey(quint16 key)
{
    const KeyFlow flow = m_keys->handleKey(key);
    // After C the marker is placed again, on top of whatever the key handler did.
    if (key == vk::C)
        placeMarker();
    return flow;
}

void MapScreen::loadSettings(const IniFile &ini, bool)
{
    settings.read(ini);
}

void MapScreen::saveSettings(SettingsWriter &w) const
{
    settings.write(w);
}

QString MapScreen::placesFile() const
{
    // Without a core (build not yet run) the path is resolved against an empty folder.
    return settings.placesFilePath(m_core ? m_core->ProgramFolder : QString());
}

std::vector<std::unique_ptr<TileSource>> MapScreen::sourcesFromSettings()
{
    std::vector<std::unique_ptr<TileSource>> sources;
    // Dereferences m_core, so build must have run before the map is created.
    Core &core = *m_core;
    const auto log = [&core](const QString &line) { core.LogSystemLine(line); };
    const QString folder = core.ProgramFolder;
    // Each configured source is kept even if it failed to open or is unusable; only the debug line
    // depends on that. The stack decides later whether anything is usable.
    if (!settings.TileFile.isEmpty()) {
        auto file = std::make_unique<MbTilesSource>(settings.tileFilePath(folder), log);
        if (file->isOpen())
            core.debugOut(QStringLiteral("TileFile open OK"));
        sources.push_back(std::move(file));
    }
    if (!settings.TileServer.isEmpty()) {
        auto server = std::make_unique<TileServerSource>(
            settings.TileServer, settings.tileCachePath(folder), settings.tileCacheBytes(), log);
        if (server->usable())
            core.debugOut(QStringLiteral("TileServer set OK"));
        sources.push_back(std::move(server));
    }
    return sources;
}

bool MapScreen::createMap()
{
    // Repeated calls after success do nothing and report true.
    if (MapCreated)
        return true;
    Core &core = *m_core;
    MapView *made = nullptr;
    // Creation runs inside core.guarded. When it reports failure, the half-made view is deleted,
    // the sources are dropped and MPPanel shows the unavailable text, so a later call can try
    // again.
    const bool ok = core.guarded("0001", [&] {
        // The makeView hook, when set, replaces the default MapView.
        made = makeView ? makeView(MPPanel) : new MapView(MPPanel);
        if (!made)
            return false;
        core.debugOut(QStringLiteral("MapView.create OK"));
        made->setParent(MPPanel);
        core.debugOut(QStringLiteral("ParentControl OK"));
        made->setGeometry(MPPanel->rect());
        made->show();
        core.debugOut(QStringLiteral("MapView.Align OK"));
        m_sources = tileSources ? tileSources() : sourcesFromSettings();
        return true;
    });
    if (!ok) {
        delete made;
        m_sources.clear();
        MapCreated = false;
        MPPanel->setText(kNotAvailable);
        return false;
    }
    m_view = made;
    m_stack = std::make_unique<TileStack>();
    // The stack only borrows the sources and m_sources owns them. This is why the destructor
    // detaches the view before members go.
    for (const auto &source : m_sources)
        m_stack->add(source.get());
    // Without a usable stack the view gets no source, and MPPanel's text names the missing
    // settings.
    if (m_stack->usable())
        m_view->setSource(m_stack.get());
    else
        MPPanel->setText(kNoTiles);
    const SpeedCamWarner &warner = m_positioning.warner();
    // Captures the warner by reference, so each paint reads the current camera table.
    m_view->cameras = [&warner]() -> const std::vector<SpeedCamRecord> & {
        return warner.table().entries();
    };
    connect(m_view, &MapView::viewChanged, this, &MapScreen::placeMarker);
    // The altitude panel lies over the map.
    EZTexturePanel25->setParent(m_view);
    EZTexturePanel25->move(3, 397);
    EZTexturePanel25->show();
    MapCreated = true;
    // Initial centre: the stack's own centre first, then the car's last known position, otherwise
    // just the altitude.
    if (const auto center = m_stack->center())
        m_view->moveTo(*center, MapAltitude);
    else if (m_hadValidFix)
        m_view->moveTo(m_car, MapAltitude);
    else
        m_view->setAltitude(MapAltitude);
    placeMarker();
    return true;
}

void MapScreen::MoveMapView(double latitude, double longitude, double altitudeKm)
{
    if (m_view)
        m_view->moveTo({latitude, longitude}, altitudeKm);
}

void MapScreen::fixTaken(double latitude, double longitude, double trueCourse)
{
    // Truncates toward zero, for example 359.7 becomes 359.
    const int heading = int(trueCourse);
    compass1->setHeading(heading);
    janRoundButton2->setHeading(heading);
    // A fix without satellites says nothing of where the car is.
    bool satsOk = false;
    // An empty, non-numeric or "0" satellite count never sets the flag; once set, it stays set.
    if (m_positioning.processor().fixState().SatNum.toInt(&satsOk) > 0 && satsOk)
        m_hadValidFix = true;
    if (!m_hadValidFix)
        return;
    m_car = {latitude, longitude};
    // Only a following view, or one still without a centre, is moved; a held view keeps its
    // centre.
    if (MapCreated && m_view && (MapFollow || !m_view->hasCenter()))
        MoveMapView(latitude, longitude, MapAltitude);
    placeMarker();
}

void MapScreen::placeMarker()
{
    // Following, the car is in the middle; held, the marker goes where the
    // car is, and off the page it is not shown.
    if (!m_view || !m_hadValidFix || MapFollow) {
        janRoundButton2->move(kMarkerHome);
        janRoundButton2->show();
        return;
    }
    const QPointF at = m_view->pixelOf(m_car);
    // Centres the 38x44 marker on the pixel. For example, (400.6, 300.2) rounds to (401, 300),
    // giving a top-left of (382, 278).
    const QPoint topLeft(int(std::lround(at.x())) - kMarkerSize.width() / 2,
                         int(std::lround(at.y())) - kMarkerSize.height() / 2);
    janRoundButton2->move(topLeft);
    // Hidden only when it lies wholly outside the page.
    janRoundButton2->setVisible(page()->rect().intersects(janRoundButton2->geometry()));
}

} // namespace velmo
