/*
 * Draws a row of covers in perspective and moves them smoothly when the cover in front changes.
 * CoverFlowScene keeps, for each page, its current position and a target; Relayout sets the
 * targets around m_current and restarts the animation, and step eases every position toward its
 * target once per elapsed millisecond. LoadCovers builds up to m_limit pages at once and loadTick
 * adds one more page per call, with m_generation letting ClearCovers end a load in progress.
 * project and pageQuad map pages onto the viewer, and paintCoverFlow draws them far to near, with
 * reflections and a floor when the mirror is on. TFrameCoverFlow drives the scene with a 10 ms
 * load timer and a 15 ms clock that runs only while the scene's animation does.
 */
#include "media/coverflow.h"

#include "media/covers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {
// A loaded cover is this wide at height 1.0.
constexpr double kLoadedWidth = 128.0 / 218.0;
constexpr double kFloorY = -0.5;
// The camera sits at z = 1 and looks toward negative z; project divides by 1 - z.
constexpr double kCameraZ = 1.0;
const QColor kFloorTint(50, 204, 50);
constexpr double kFloorAlpha = 0.6;

double toward(double v, double target)
{
    // One millisecond of easing: 1% of the remaining distance, so after n steps 0.99^n of it is
    // left, about 37% after 100 ms.
    return 0.01 * target + 0.99 * v;
}

QImage defaultLoader(const QString &path)
{
    const QImage picture = loadCoverPicture(path, CoverFlowScene::kTexture);
    // A failed or empty picture gives a null image, which loadInto ignores.
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return {};
    return picture.scaled(CoverFlowScene::kTexture, Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
}
} // namespace

void CoverFlowScene::targetOf(int k, CoverPage &page) const
{
    // The current cover stands at the origin facing the viewer; the others fan out to its sides,
    // turned away.
    if (k == m_current) {
        page.tx = page.ty = page.tz = page.tangle = 0;
    } else {
        // E.g. current 2 and k = 5: l = 3, tx = 1.25, tz = -0.9, angle -52; k = 0: l = 2, tx =
        // -1.0, tz = -0.85, angle 52.
        const int l = std::abs(k - m_current);
        const double s = k < m_current ? -1.0 : 1.0;
        page.tx = s * (0.5 + 0.25 * l);
        page.ty = 0;
        page.tz = -(0.75 + 0.05 * l);
        page.tangle = -52.0 * s;
    }
    // Every cover stands on the floor line.
    if (m_mirror)
        page.ty = page.height * 0.5 + page.ty - 0.5;
}

void CoverFlowScene::newPage()
{
    CoverPage page;
    // The page's index is its position once appended, so its target follows the present m_current.
    targetOf(int(m_pages.size()), page);
    // A new page stands where it belongs at once.
    page.x = page.tx;
    page.y = page.ty;
    page.z = page.tz;
    page.angle = page.tangle;
    m_pages << page;
}

void CoverFlowScene::loadInto(int index, const QString &path)
{
    // An index outside the pages is ignored.
    if (index < 0 || index >= m_pages.size())
        return;
    const QImage picture = loadPicture ? loadPicture(path) : defaultLoader(path);
    // A page whose picture fails keeps its default size and no texture, and drawPage shows it
    // grey.
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return;
    CoverPage &page = m_pages[index];
    page.width = kLoadedWidth;
    page.height = 1.0;
    page.texture = picture.size() == kTexture
                       ? picture
                       : picture.scaled(kTexture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void CoverFlowScene::LoadCovers(const QStringList &pictures)
{
    // Clearing first also ends any load still running.
    ClearCovers();
    m_loading = true;
    m_pictures = pictures;
    // E.g. 30 pictures with a limit of 10: pages 0..9 now, loadTick adds 10..29. An empty list
    // makes no page and leaves m_cursor at -1.
    const int last = int(std::min<qsizetype>(pictures.size(), m_limit)) - 1;
    for (int i = 0; i <= last; ++i) {
        newPage();
        loadInto(i, pictures.at(i));
    }
    m_cursor = last;
    // Set even when everything is loaded; the first tick then ends it, e.g. 5 pictures: the cursor
    // goes to 5 and the load stops.
    m_loadTimer = true;
}

bool CoverFlowScene::loadTick()
{
    if (!m_loadTimer)
        return false;
    const int generation = m_generation;
    // A tick during another tick adds nothing and asks to be called again.
    if (m_busy)
        return true;
    ++m_cursor;
    if (m_cursor < m_pictures.size()) {
        m_busy = true;
        newPage();
        // No message loop here: nothing can change the list under the tick.
        if (generation == m_generation)
            loadInto(int(m_pages.size()) - 1, m_pictures.at(m_cursor));
        m_busy = false;
    }
    // After the last picture the camera scale is fitted to the finished flow, and the false return
    // tells the widget to stop its load timer.
    if (m_cursor >= m_pictures.size() - 1) {
        m_loadTimer = false;
        updateCameraScale();
        m_loading = false;
    }
    return m_loadTimer;
}

void CoverFlowScene::ClearCovers()
{
    // A load still running belonged to the pages now gone: it ends too, so
    // no stale tick puts an old picture into a new or emptied list.
    m_loadTimer = false;
    m_loading = false;
    m_busy = false;
    // A tick that took its generation before this clear no longer loads a picture.
    ++m_generation;
    m_pictures.clear();
    m_cursor = -1;
    // Page by page from the front; an empty flow has nothing left to move,
    // so a flow standing still before stays still.
    const bool moving = m_clock;
    while (!m_pages.isEmpty()) {
        // The front page is deleted each time, with m_current at 0 so no index shifts.
        m_current = 0;
        DeleteCover(m_current);
    }
    m_current = 0;
    // A flow that was standing still has its animation state reset and its scale snapped to the
    // target.
    if (!moving) {
        m_clock = false;
        m_p = 1.0;
        m_carry = 0.0;
        m_scale = m_targetScale;
    }
}

void CoverFlowScene::DeleteCover(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    m_pages.removeAt(index);
    // The cover in front stays in front when one before it goes.
    if (index < m_current)
        --m_current;
    // Deleting the last page while it is current makes the new last page current.
    if (m_current >= m_pages.size())
        m_current = qMax(0, int(m_pages.size()) - 1);
    if (!m_pages.isEmpty())
        Relayout();
}

void CoverFlowScene::SelectCover(int index)
{
    // The same index changes nothing and does not restart the animation.
    if (index == m_current)
        return;
    m_current = index;
    Relayout();
}

void CoverFlowScene::Relayout()
{
    for (int k = 0; k < m_pages.size(); ++k)
        targetOf(k, m_pages[k]);
    startAnimation();
    updateCameraScale();
}

void CoverFlowScene::startAnimation()
{
    m_p = 0.0;
    m_carry = 0.0;
    m_clock = true;
}

void CoverFlowScene::setViewerSize(const QSize &size)
{
    m_viewer = size;
    updateCameraScale();
}

void CoverFlowScene::updateCameraScale()
{
    double b = 1.0;
    // The current page's height decides the fit; with no current page, 1.0.
    if (m_current >= 0 && m_current < m_pages.size())
        b = m_pages.at(m_current).height;
    if (b != 1.0 && m_mirror)
        b = (b + 1.0) / 2.0;
    const double scale =
        std::min(m_viewer.height() / (b * 377.0 * 1.4), m_viewer.width() / (1.2 * 377.0));
    // A change of 0.02 or less is taken without animation, and applied at once if nothing is
    // moving.
    if (std::abs(scale - m_targetScale) <= 0.02) {
        m_targetScale = scale;
        if (!m_clock)
            m_scale = scale;
    } else {
        m_targetScale = scale;
        startAnimation();
    }
}

void CoverFlowScene::step(double seconds)
{
    if (!m_clock)
        return;
    // Whole milliseconds; the rest waits for the next step, so the speed
    // does not depend on how the clock slices the time.
    m_carry += seconds;
    // The 1e-6 keeps rounding from losing a millisecond; e.g. 0.0155 s gives 15 steps and 0.0005 s
    // carried.
    auto steps = static_cast<long>(std::floor(m_carry * 1000.0 + 1e-6));
    m_carry -= steps / 1000.0;
    for (; steps > 0 && m_p < 1.0; --steps) {
        // The remaining progress shrinks by 0.99 each millisecond and reaches 0.997 after about
        // 578 steps, so an animation lasts about 0.58 s.
        m_p = 0.01 + 0.99 * m_p;
        if (m_p >= 0.997)
            m_p = 1.0;
        m_scale = toward(m_scale, m_targetScale);
        for (CoverPage &page : m_pages) {
            page.x = toward(page.x, page.tx);
            page.y = toward(page.y, page.ty);
            page.z = toward(page.z, page.tz);
            page.angle = toward(page.angle, page.tangle);
        }
    }
    if (m_p >= 1.0) {
        m_clock = false;
        m_carry = 0.0;
    }
}

bool CoverFlowScene::project(double x, double y, double z, QPointF *out) const
{
    // A corner at or behind the camera cannot be projected; pageQuad then drops the whole page.
    const double depth = kCameraZ - z;
    if (depth <= 1e-6)
        return false;
    const double f = kFocal * m_scale;
    *out = QPointF(m_viewer.width() / 2.0 + f * x / depth, m_viewer.height() / 2.0 - f * y / depth);
    return true;
}

QPolygonF CoverFlowScene::pageQuad(const CoverPage &page, bool mirrored) const
{
    const double a = page.angle * M_PI / 180.0;
    const double hw = page.width / 2.0;
    const double hh = page.height / 2.0;
    // A turn by a takes the plane's (u, 0, 0) to (u cos a, 0, -u sin a).
    const double corners[4][2] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
    QPolygonF quad;
    for (const auto &c : corners) {
        double y = page.y + c[1];
        if (mirrored)
            y = 2.0 * kFloorY - y;
        QPointF p;
        if (!project(page.x + c[0] * std::cos(a), y, page.z - c[0] * std::sin(a), &p))
            return {};
        quad << p;
    }
    return quad;
}

int CoverFlowScene::pickPage(const QPointF &at) const
{
    // The nearest page (largest present z) whose unmirrored quad holds the point; -1 when none
    // does.
    int best = -1;
    for (int k = 0; k < m_pages.size(); ++k) {
        const QPolygonF quad = pageQuad(m_pages.at(k));
        if (quad.size() == 4 && quad.containsPoint(at, Qt::OddEvenFill) &&
            (best < 0 || m_pages.at(k).z > m_pages.at(best).z))
            best = k;
    }
    return best;
}

void CoverFlowScene::click(const QPointF &at)
{
    const int k = pickPage(at);
    // A click on the current cover or on empty space changes nothing.
    if (k >= 0 && k != m_current) {
        m_current = k;
        Relayout();
    }
}

namespace {
void drawPage(QPainter &painter, const CoverPage &page, const QPolygonF &quad, bool mirrored)
{
    if (quad.size() != 4)
        return;
    const QRectF viewer = painter.viewport();
    // Pages wholly outside the viewport are skipped.
    if (!quad.boundingRect().intersects(viewer))
        return;
    if (page.texture.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(90, 90, 90));
        painter.drawPolygon(quad);
        return;
    }
    QTransform t;
    const QSizeF s = page.texture.size();
    QPolygonF source;
    if (mirrored)
        source << QPointF(0, s.height()) << QPointF(s.width(), s.height()) << QPointF(s.width(), 0)
               << QPointF(0, 0);
    else
        source << QPointF(0, 0) << QPointF(s.width(), 0) << QPointF(s.width(), s.height())
               << QPointF(0, s.height());
    // A quad that cannot be mapped, such as a degenerate one, is not drawn.
    if (!QTransform::quadToQuad(source, quad, t))
        return;
    // setTransform replaces the painter's transform, so it is saved and restored around the draw.
    painter.save();
    painter.setTransform(t);
    painter.drawImage(QPointF(0, 0), page.texture);
    painter.restore();
}
} // namespace

void paintCoverFlow(QPainter &painter, const CoverFlowScene &scene)
{
    const QSize size = scene.viewerSize();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QList<int> order;
    for (int k = 0; k < scene.pages().size(); ++k)
        order << k;
    // Sorted by z ascending, so nearer pages are drawn over farther ones.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return scene.pages().at(a).z < scene.pages().at(b).z; });
    // Reflections come first, then the half see-through floor over them, then the covers on top.
    if (scene.mirrorShown()) {
        for (int k : order)
            drawPage(painter, scene.pages().at(k), scene.pageQuad(scene.pages().at(k), true), true);
        // The floor: 50 × 50 around the scene, tinted, half see-through.
        QPolygonF floor;
        QPointF p;
        for (const auto &c : {std::pair{-25.0, -24.5}, std::pair{25.0, -24.5}, std::pair{25.0, 0.9},
                              std::pair{-25.0, 0.9}}) {
            // A corner that cannot be projected is left out of the polygon.
            if (scene.project(c.first, kFloorY, c.second, &p))
                floor << p;
        }
        QColor tint = kFloorTint;
        tint.setAlphaF(kFloorAlpha);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawPolygon(floor);
    }
    for (int k : order)
        drawPage(painter, scene.pages().at(k), scene.pageQuad(scene.pages().at(k)), false);
}

TFrameCoverFlow::TFrameCoverFlow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CoverFlow"));
    // paintCoverFlow fills the whole widget black, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock = new QTimer(this);
    m_clock->setTimerType(Qt::PreciseTimer);
    m_clock->setInterval(15);
    connect(m_clock, &QTimer::timeout, this, &TFrameCoverFlow::GLCadencer1Progress);
    m_load = new QTimer(this);
    m_load->setInterval(10);
    connect(m_load, &QTimer::timeout, this, [this] {
        // A finished load may refit the camera scale and start the animation, so the clock is
        // checked each tick.
        if (!m_scene.loadTick())
            m_load->stop();
        runClock();
        update();
    });
}

void TFrameCoverFlow::runClock()
{
    // The elapsed timer starts with the clock, so the first step measures only from now.
    if (m_scene.clockRunning() && !m_clock->isActive()) {
        m_elapsed.start();
        m_clock->start();
    }
}

void TFrameCoverFlow::GLCadencer1Progress()
{
    // Real elapsed time; the scene turns it into whole milliseconds itself.
    m_scene.step(m_elapsed.restart() / 1000.0);
    if (!m_scene.clockRunning())
        m_clock->stop();
    update();
}

void TFrameCoverFlow::LoadCovers(const QStringList &pictures)
{
    m_scene.LoadCovers(pictures);
    // The load timer runs only when pages remain to be added after the first batch.
    if (m_scene.loadTimerActive())
        m_load->start();
    runClock();
    update();
}

void TFrameCoverFlow::ClearCovers()
{
    m_scene.ClearCovers();
    update();
}

void TFrameCoverFlow::SelectCover(int index)
{
    m_scene.SelectCover(index);
    runClock();
}

void TFrameCoverFlow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCoverFlow(painter, m_scene);
}

void TFrameCoverFlow::resizeEvent(QResizeEvent *)
{
    // A new size refits the scale, which may start the animation.
    m_scene.setViewerSize(size());
    runClock();
}

void TFrameCoverFlow::mousePressEvent(QMouseEvent *event)
{
    m_scene.click(event->position());
    runClock();
}

} // namespace velmo
