#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <functional>

class QTimer;

namespace velmo {

// One cover of the flow: a flat picture standing in the scene, turned about
// the vertical axis, moving towards its target.
struct CoverPage
{
    double x = 0, y = 0, z = 0, angle = 0;     // now (angle in degrees)
    double tx = 0, ty = 0, tz = 0, tangle = 0; // target
    double width = 128.0 / 154.0;
    double height = 1.0;
    QImage texture; // 128 × 154 once loaded; null: a blank page
};

// The cover flow with no widgets: pages, layout, camera scale, the
// animation's clock steps and the background loading's ticks. The view
// (CoverFlowView) paints it and feeds it time.
class CoverFlowScene
{
public:
    static constexpr double kFocal = 50.0 * 2.0 * 96.0 / 25.4; // pixels at scale 1
    static constexpr QSize kTexture{128, 154};

    // Reads a picture into a texture; null when it cannot be read.
    std::function<QImage(const QString &path)> loadPicture;

    void SetPageLimit(int n) { m_limit = qMax(0, n); }
    void LoadCovers(const QStringList &pictures);
    void ClearCovers();
    void SelectCover(int index);
    void DeleteCover(int index);
    void Relayout();

    // One tick of the 10-ms load timer; false once the timer is off.
    bool loadTick();
    bool loadTimerActive() const { return m_loadTimer; }
    bool loading() const { return m_loading; }
    // Elapsed clock time in seconds, run in 1-ms steps.
    void step(double seconds);
    bool clockRunning() const { return m_clock; }
    double progress() const { return m_p; }

    void setViewerSize(const QSize &size);
    QSize viewerSize() const { return m_viewer; }
    void setMirrorShown(bool shown) { m_mirror = shown; }
    bool mirrorShown() const { return m_mirror; }

    int current() const { return m_current; }
    const QList<CoverPage> &pages() const { return m_pages; }
    double cameraScale() const { return m_scale; }
    double targetScale() const { return m_targetScale; }

    // Where a point of the scene lands in the viewer (y up in the scene,
    // down on screen); false behind the camera.
    bool project(double x, double y, double z, QPointF *out) const;
    // The page's corners on screen (top left, top right, bottom right,
    // bottom left of the picture); `mirrored`: its reflection in the floor.
    QPolygonF pageQuad(const CoverPage &page, bool mirrored = false) const;
    // The nearest page under the point, -1 for none (floor and reflections
    // are not pages).
    int pickPage(const QPointF &at) const;
    // A click: the page under the point comes to the front.
    void click(const QPointF &at);

private:
    void targetOf(int k, CoverPage &page) const;
    void newPage();
    void loadInto(int index, const QString &path);
    void updateCameraScale();
    void startAnimation();

    QList<CoverPage> m_pages;
    QStringList m_pictures;
    int m_limit = 12;
    int m_current = 0;
    int m_cursor = -1;
    int m_generation = 0;
    bool m_busy = false;
    bool m_loading = false;
    bool m_loadTimer = false;
    bool m_clock = false;
    bool m_mirror = true;
    double m_p = 1.0;
    double m_carry = 0.0;
    double m_scale = 1.0;
    double m_targetScale = 1.0;
    QSize m_viewer{790, 425};
};

// Paints a cover-flow scene: black ground, the reflections under a green
// tinted floor, the covers farthest first.
void paintCoverFlow(QPainter &painter, const CoverFlowScene &scene);

// The cover flow on screen: the scene, its 15-ms clock and its 10-ms load
// timer; a click brings the cover under the mouse to the front.
class TFrameCoverFlow : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameCoverFlow(QWidget *parent = nullptr);
    CoverFlowScene &scene() { return m_scene; }

    void LoadCovers(const QStringList &pictures);
    void ClearCovers();
    void SelectCover(int index);
    void SetPageLimit(int n) { m_scene.SetPageLimit(n); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void runClock();
    void GLCadencer1Progress();

    CoverFlowScene m_scene;
    QTimer *m_clock = nullptr;
    QTimer *m_load = nullptr;
    QElapsedTimer m_elapsed;
};

} // namespace velmo
