/*
 * Draws the globe on its own, as a GlobeEngine: a base texture loaded on a worker thread, map
 * tiles from a TileSource and the car's arrow. renderGlobe renders all of it off the GUI thread,
 * and a GlobeView shows the result. A camera change either jumps or flies along an eased curve,
 * with a frame timer asking for a frame on each tick. requestFrame builds a numbered input from
 * the current camera and the held tiles, and starts at most kMaxFramesInFlight renders; one more
 * waits in m_pending, and a newer request replaces it. frameDone shows a frame only if it is not
 * older than the last one shown.
 */
#include "online/globepainter.h"

#include "tiles/tilesource.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {
double shortestTurn(double from, double to)
{
    // The result lies in [-180, 180]. From 170 to -170 gives remainder(-340, 360) = 20, so the
    // turn crosses the antimeridian instead of going 340 degrees back.
    return std::remainder(to - from, 360.0);
}

double eased(double f)
{
    // Smoothstep: 0, 0.5 and 1 map to themselves, with no speed at either end. 0.25 maps to 0.0625
    // * 2.5 = 0.15625.
    return f * f * (3.0 - 2.0 * f);
}
} // namespace

GlobeView::GlobeView(PainterGlobe &globe, QWidget *parent) : QWidget(parent), m_globe(&globe)
{
    setObjectName(QStringLiteral("GlobeView"));
    // paintEvent covers every pixel, either with space colour or with the frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GlobeView::showFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void GlobeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_frame.isNull()) {
        p.fillRect(rect(), QColor::fromRgb(globe::kSpace));
        return;
    }
    // A frame of the view's size is drawn unscaled. Any other size is stretched, for example after
    // a resize while the new frame is still being rendered.
    if (m_frame.size() == size())
        p.drawImage(0, 0, m_frame);
    else
        p.drawImage(rect(), m_frame);
}

void GlobeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_globe)
        m_globe->viewShown(true);
}

void GlobeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_globe)
        m_globe->viewShown(false);
}

void GlobeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_globe)
        m_globe->viewResized();
}

void GlobeView::mousePressEvent(QMouseEvent *event)
{
    if (!m_globe)
        return;
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->position();
    // Every move is measured from the press point and this camera, so small errors do not add up
    // during a drag.
    m_dragCamera = m_globe->camera();
}

void GlobeView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_globe && m_dragFrom && (event->buttons() & Qt::LeftButton))
        m_globe->drag(*m_dragFrom, event->position(), m_dragCamera);
}

void GlobeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_globe && m_dragFrom && event->button() == Qt::LeftButton)
        m_globe->drag(*m_dragFrom, event->position(), m_dragCamera);
    // Ends the drag, so moves without a fresh left press are ignored.
    m_dragFrom.reset();
}

PainterGlobe::PainterGlobe(TileSource *tiles, QString texturePath, QObject *parent)
    : GlobeEngine(parent), m_tiles(tiles), m_texturePath(std::move(texturePath))
{
    m_elapsed.start();
    // The first target is the tile source's centre when it is usable, then held to the camera
    // limits. m_from equals the target, so nothing flies at the start.
    if (m_tiles && m_tiles->usable()) {
        if (const auto centre = m_tiles->center()) {
            m_target.latitude = centre->latitude;
            m_target.longitude = centre->longitude;
        }
    }
    m_target = clampCamera(m_target);
    m_from = m_target;
    m_frameTimer.setInterval(kFrameIntervalMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &PainterGlobe::tick);
    // start() restarts a running single-shot timer. A burst of arriving tiles therefore gives one
    // frame, 40 ms after the last one.
    m_tileTimer.setSingleShot(true);
    m_tileTimer.setInterval(40);
    connect(&m_tileTimer, &QTimer::timeout, this, &PainterGlobe::requestFrame);
    if (m_tiles) {
        connect(m_tiles, &TileSource::tileReady, this, [this](const TileKey &key) {
            // Clearing the mark lets the next frame take the tile from the source.
            m_missing.remove(key);
            if (m_shown)
                m_tileTimer.start();
        });
        connect(m_tiles, &TileSource::changed, this, [this] {
            m_missing.clear();
            if (m_shown)
                m_tileTimer.start();
        });
    }
}

PainterGlobe::~PainterGlobe()
{
    // The view may sit in someone else's panel; it goes with the globe.
    delete m_view.data();
}

qint64 PainterGlobe::now() const
{
    // A set m_clock replaces the elapsed timer for every flight time.
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

PainterGlobe::Texture PainterGlobe::loadTexture(const QString &path)
{
    Texture t;
    // Runs on a worker thread, so failures come back as text in the Texture, not as a signal.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        t.error = QStringLiteral("Globe texture not found: ") + path;
        return t;
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    // An image larger than the limit, going by its header, is scaled while it is read, keeping its
    // aspect. One whose size is unknown is read as it is and rejected if it is too large.
    if (size.isValid() && (size.width() > kMaxTextureWidth || size.height() > kMaxTextureHeight))
        reader.setScaledSize(
            size.scaled(QSize(kMaxTextureWidth, kMaxTextureHeight), Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxTextureWidth || image.height() > kMaxTextureHeight) {
        t.error = QStringLiteral("Globe texture unreadable: ") + path;
        return t;
    }
    t.image = image.convertToFormat(QImage::Format_RGB32);
    return t;
}

bool PainterGlobe::start()
{
    // Repeated calls do nothing. The result is always true; a texture failure shows up later
    // through systemLog.
    if (m_started)
        return true;
    m_started = true;
    m_textureWatcher = new QFutureWatcher<Texture>(this);
    connect(m_textureWatcher, &QFutureWatcher<Texture>::finished, this,
            &PainterGlobe::textureLoaded);
    const QString path = m_texturePath;
    m_textureWatcher->setFuture(QtConcurrent::run([path] { return loadTexture(path); }));
    return true;
}

void PainterGlobe::textureLoaded()
{
    const Texture t = m_textureWatcher->result();
    m_textureWatcher->deleteLater();
    m_textureWatcher = nullptr;
    // A failed texture still gives a view; the base image is then null.
    if (!t.error.isEmpty())
        emit systemLog(t.error);
    m_base = t.image;
    // The view exists only from here on, so view() returns null until the texture has been tried.
    auto *view = new GlobeView(*this);
    view->resize(m_size);
    m_view = view;
    m_ready = true;
    emit readyChanged();
    requestFrame();
}

QWidget *PainterGlobe::view()
{
    return m_ready ? m_view.data() : nullptr;
}

void PainterGlobe::setCamera(const GlobeCamera &wanted, double speed)
{
    const GlobeCamera c = clampCamera(wanted);
    // The same target with no flight under way needs no frame.
    if (c == m_target && !m_flying)
        return;
    // A new flight starts from where the view is now, even in the middle of an earlier flight.
    m_from = currentCamera();
    m_target = c;
    // The negated test also catches NaN. Zero, negative, NaN and 5 or more all jump at once.
    if (!(speed > 0.0) || speed >= 5.0) {
        m_flying = false;
        m_frameTimer.stop();
        requestFrame();
        return;
    }
    // Speed 2 gives 500 ms of flight.
    m_flightMs = qint64(std::lround(1000.0 / speed));
    m_flightStart = now();
    m_flying = true;
    m_frameTimer.start();
    requestFrame();
}

GlobeCamera PainterGlobe::currentCamera() const
{
    if (!m_flying || m_flightMs <= 0)
        return m_target;
    const double f = std::clamp(double(now() - m_flightStart) / double(m_flightMs), 0.0, 1.0);
    if (f >= 1.0)
        return m_target;
    const double e = eased(f);
    GlobeCamera c;
    c.latitude = m_from.latitude + (m_target.latitude - m_from.latitude) * e;
    c.longitude = m_from.longitude + shortestTurn(m_from.longitude, m_target.longitude) * e;
    // Range moves in log space: from 1000 to 100000, e = 0.5 gives 10000, so every step zooms by
    // the same factor.
    c.range =
        std::exp(std::log(m_from.range) + (std::log(m_target.range) - std::log(m_from.range)) * e);
    c.tilt = m_from.tilt + (m_target.tilt - m_from.tilt) * e;
    c.azimuth = m_from.azimuth + shortestTurn(m_from.azimuth, m_target.azimuth) * e;
    return clampCamera(c);
}

void PainterGlobe::tick()
{
    if (!m_flying) {
        m_frameTimer.stop();
        return;
    }
    // The tick after the end still asks for a frame, so the final camera is always drawn.
    if (now() - m_flightStart >= m_flightMs) {
        m_flying = false;
        m_frameTimer.stop();
    }
    requestFrame();
}

void PainterGlobe::setRenderSize(QSize size)
{
    // An empty size is ignored. No frame is asked for here; the view's resize reaches viewResized
    // for that.
    if (size.isEmpty())
        return;
    m_size = size;
    if (m_view)
        m_view->resize(size);
}

void PainterGlobe::viewResized()
{
    // Takes on a size given to the view from outside, such as by the panel that holds it.
    if (!m_view || m_view->size() == m_size || m_view->size().isEmpty())
        return;
    m_size = m_view->size();
    requestFrame();
}

void PainterGlobe::setCar(const std::optional<GlobeCar> &car)
{
    // The position and course are compared, so an unchanged fix does not cause a redraw.
    const bool same = car.has_value() == m_car.has_value() &&
                      (!car || (car->position.latitude == m_car->position.latitude &&
                                car->position.longitude == m_car->position.longitude &&
                                car->course == m_car->course));
    m_car = car;
    if (!same)
        requestFrame();
}

void PainterGlobe::viewShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        requestFrame();
        return;
    }
    // Hiding drops the waiting frame, the tile timer and the source's pending fetches. Renders
    // already under way still finish.
    m_pending.reset();
    m_tileTimer.stop();
    if (m_tiles)
        m_tiles->cancelPending();
}

void PainterGlobe::drag(QPointF from, QPointF to, const GlobeCamera &startCamera)
{
    // Both points are mapped back through the camera taken at the press. If either point lies off
    // the globe, nothing moves.
    const GlobeProjection projection(startCamera, QSizeF(m_size));
    const auto a = projection.inverse(from.x(), from.y());
    const auto b = projection.inverse(to.x(), to.y());
    if (!a || !b)
        return;
    GlobeCamera c = m_target;
    // The camera moves opposite to the ground: when the current point is 10 degrees south of the
    // press point, latitude grows by 10. Range, tilt and azimuth keep the current target's values.
    c.latitude = startCamera.latitude + (a->latitude - b->latitude);
    c.longitude = startCamera.longitude + shortestTurn(b->longitude, a->longitude);
    // Speed 5 jumps, so the globe follows the pointer with no flight.
    setCamera(c, 5.0);
}

QImage PainterGlobe::heldTile(const TileKey &key, bool fetch)
{
    const auto cached = m_tileCache.constFind(key);
    if (cached != m_tileCache.cend())
        return cached.value();
    const auto missing = m_missing.constFind(key);
    // Asked already (for a fetch: asked with one): its answer comes by tileReady.
    if (missing != m_missing.cend() && (missing.value() || !fetch))
        return {};
    QImage image =
        m_tiles->tile(key, fetch ? TileSource::Fetch::Allowed : TileSource::Fetch::HeldOnly);
    if (image.isNull()) {
        // The stored flag means "asked with a fetch". A held-only miss keeps a fetch flag set
        // earlier, so that tile is not fetched again.
        m_missing.insert(key, fetch || (missing != m_missing.cend() && missing.value()));
        return {};
    }
    // A full cache is emptied all at once, not trimmed.
    if (m_tileCache.size() >= kTileCacheSize)
        m_tileCache.clear();
    image = image.convertToFormat(QImage::Format_RGB32);
    m_tileCache.insert(key, image);
    return image;
}

GlobeFrameInput PainterGlobe::frameInput(const GlobeCamera &camera)
{
    GlobeFrameInput input;
    input.camera = camera;
    input.size = m_size;
    input.level = globeTileLevel(camera, m_size.height());
    input.base = m_base;
    input.car = m_car;
    if (!m_tiles || !m_tiles->usable())
        return input;
    for (const TileKey &key : globeTilesInView(camera, m_size, input.level)) {
        QImage image = heldTile(key, true);
        if (!image.isNull()) {
            input.tiles.insert(key, image);
            continue;
        }
        // With no tile held, the nearest held ancestor stands in, without fetching. For z 5, x 20,
        // y 9, the ancestor at z 3 is x 5, y 2. The walk stops at an ancestor that a sibling has
        // already added.
        for (int z = key.z - 1; z >= 0; --z) {
            const int shift = key.z - z;
            const TileKey parent{z, key.x >> shift, key.y >> shift};
            if (input.tiles.contains(parent))
                break;
            image = heldTile(parent, false);
            if (!image.isNull()) {
                input.tiles.insert(parent, image);
                break;
            }
        }
    }
    return input;
}

void PainterGlobe::requestFrame()
{
    if (!m_ready || !m_view || !m_shown || m_size.isEmpty())
        return;
    GlobeFrameInput input = frameInput(currentCamera());
    // Every request gets a new number, including one that only waits.
    input.sequence = ++m_sequence;
    if (m_inFlight < kMaxFramesInFlight)
        launch(std::move(input));
    else
        m_pending = std::move(input); // an older waiting frame is never drawn
}

void PainterGlobe::launch(GlobeFrameInput input)
{
    ++m_inFlight;
    ++m_framesStarted;
    const quint64 sequence = input.sequence;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this,
            [this, watcher, sequence] { frameDone(watcher, sequence); });
    // The input moves into the worker's lambda; renderGlobe runs off the GUI thread.
    watcher->setFuture(
        QtConcurrent::run([input = std::move(input)] { return renderGlobe(input); }));
}

void PainterGlobe::frameDone(QFutureWatcher<QImage> *watcher, quint64 sequence)
{
    --m_inFlight;
    const QImage frame = watcher->result();
    watcher->deleteLater();
    // Renders can finish out of order. With 7 and 8 under way, if 8 finishes first it is shown,
    // and 7 is then counted as dropped.
    if (sequence < m_shownSequence) {
        ++m_framesDropped;
    } else {
        m_shownSequence = sequence;
        ++m_framesShown;
        if (m_view)
            m_view->showFrame(frame);
        emit frameShown(sequence);
    }
    // A finished render frees a place for the waiting frame, but only while the view is shown.
    if (m_pending && m_inFlight < kMaxFramesInFlight && m_shown) {
        GlobeFrameInput next = std::move(*m_pending);
        m_pending.reset();
        launch(std::move(next));
    }
}

} // namespace velmo
