#pragma once

#include "online/globeengine.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmo {

class TileSource;
class PainterGlobe;

// Where PainterGlobe shows its frames; it takes mouse drags, moving the
// focus point with the pointer.
class GlobeView : public QWidget
{
    Q_OBJECT
public:
    explicit GlobeView(PainterGlobe &globe, QWidget *parent = nullptr);
    void showFrame(const QImage &frame);
    const QImage &frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<PainterGlobe> m_globe;
    QImage m_frame;
    std::optional<QPointF> m_dragFrom;
    GlobeCamera m_dragCamera;
};

// Our own globe: an orthographic sphere painted from the shared map tiles
// over a base texture of the whole earth. Frames are drawn on worker
// threads, at most two at a time; one that ends after a newer one has been
// shown is dropped, and nothing is drawn while the camera stands still and
// nothing new arrived. Tiles are asked for only while the view shows, and
// never waited for: what is missing comes from a coarser tile or the base
// texture until it arrives.
class PainterGlobe : public GlobeEngine
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;
    // `tiles` may be none and is not owned; `texturePath` is the base
    // texture's file.
    PainterGlobe(TileSource *tiles, QString texturePath, QObject *parent = nullptr);
    ~PainterGlobe() override;

    static constexpr int kMaxTextureWidth = 4096;
    static constexpr int kMaxTextureHeight = 2048;
    static constexpr int kFrameIntervalMs = 33;
    static constexpr int kMaxFramesInFlight = 2;
    static constexpr int kTileCacheSize = 400;

    bool start() override;
    QWidget *view() override;
    GlobeVersion version() const override { return {1, 0, 1, 0}; }
    GlobeCamera camera() const override { return m_target; }
    void setCamera(const GlobeCamera &camera, double speed) override;
    void setRenderSize(QSize size) override;
    void setCar(const std::optional<GlobeCar> &car) override;

    // Where the view is this moment, on its way to the target.
    GlobeCamera currentCamera() const;
    bool flying() const { return m_flying; }
    // Tests step time themselves.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // One step of a flight, as the frame timer runs it.
    void tick();
    // Whether the base texture is decoded (or known to be missing).
    bool ready() const { return m_ready; }
    const QImage &baseTexture() const { return m_base; }

    // Counts for tests and benchmarks.
    int framesStarted() const { return m_framesStarted; }
    int framesShown() const { return m_framesShown; }
    int framesDropped() const { return m_framesDropped; }
    bool busy() const { return m_inFlight > 0; }

    // The view shows or not: tiles and frames only while it does.
    void viewShown(bool shown);
    void viewResized();
    // A drag on the view from one panel point to another.
    void drag(QPointF from, QPointF to, const GlobeCamera &startCamera);

signals:
    // The base texture is decoded (or missing) and the view exists.
    void readyChanged();
    void frameShown(quint64 sequence);

private:
    struct Texture
    {
        QImage image;
        QString error; // the system log line, empty when fine
    };
    static Texture loadTexture(const QString &path);
    void textureLoaded();
    void requestFrame();
    void launch(GlobeFrameInput input);
    void frameDone(QFutureWatcher<QImage> *watcher, quint64 sequence);
    GlobeFrameInput frameInput(const GlobeCamera &camera);
    QImage heldTile(const TileKey &key, bool fetch);
    qint64 now() const;

    TileSource *m_tiles;
    QString m_texturePath;
    bool m_started = false;
    bool m_ready = false;
    QImage m_base;
    QFutureWatcher<Texture> *m_textureWatcher = nullptr;
    QPointer<GlobeView> m_view;
    QSize m_size{557, 420};
    bool m_shown = false;

    GlobeCamera m_from;
    GlobeCamera m_target;
    bool m_flying = false;
    qint64 m_flightStart = 0;
    qint64 m_flightMs = 0;
    QTimer m_frameTimer;
    Clock m_clock;
    QElapsedTimer m_elapsed;

    std::optional<GlobeCar> m_car;
    QHash<TileKey, QImage> m_tileCache;
    // Tiles the source had none of, and whether it was asked to fetch them.
    QHash<TileKey, bool> m_missing;
    QTimer m_tileTimer;
    quint64 m_sequence = 0;
    quint64 m_shownSequence = 0;
    int m_inFlight = 0;
    std::optional<GlobeFrameInput> m_pending;
    int m_framesStarted = 0;
    int m_framesShown = 0;
    int m_framesDropped = 0;
};

} // namespace velmo
