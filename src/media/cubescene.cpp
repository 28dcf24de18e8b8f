/*
 * Paints an album box in software from a scene model. CubeScene holds the camera, the box's turn
 * and one texture, and turns them into screen polygons and texture maps that paintCube draws with
 * QPainter. A point goes from the world into camera space through toCamera, which uses the basis
 * viewFrom builds for an eye looking at the origin, and then onto the screen through toScreen, a
 * pinhole projection whose focal length follows the viewer's size. visibleFaces drops back faces,
 * maps each whole face with a quad-to-quad transform, and for a face crossing the near plane clips
 * its outline and builds the plane's projective map directly. paintCube layers the reflection, the
 * dark mirror and the box, then adds the flare on top.
 */
#include "media/cubescene.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace velmo {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The camera looks at the origin, not at this centre, so the box sits off the middle of the
// picture.
constexpr Vec3 kBoxCentre{0, 0.4, 1};
// The box's bottom lies at 0.4 − 1.2 = −0.8, which is kMirrorY, so the box stands on the mirror.
constexpr double kBoxHalfHeight = 1.2;
constexpr double kBoxHalfDepth = 1.0;
// The mirror is a square 50 units across, centred under the origin.
constexpr double kMirrorHalf = 25.0;
constexpr double kMirrorAlpha = 0.6;
// The light behind the box carries the flare a little above itself.
constexpr Vec3 kFlareAt{-6, -4 + 1.1, -6};
constexpr unsigned kFlareSeed = 1465;

struct Light
{
    Vec3 at;
    double diffuse;
};
// The weights add up to more than 1, so a face lit from several sides saturates; faceShade clamps
// the sum at 1.
constexpr Light kLights[] = {
    {{3, 1.4, 3}, 2.0}, // front
    {{2, 0, -1}, 1.0},  // right
    {{0, 5, 0}, 1.0},   // above
    {{-6, -4, -6}, 2.0} // behind
};

Vec3 operator+(const Vec3 &a, const Vec3 &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(const Vec3 &a, const Vec3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(double s, const Vec3 &a)
{
    return {s * a.x, s * a.y, s * a.z};
}
double dot(const Vec3 &a, const Vec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(const Vec3 &a, const Vec3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vec3 &a)
{
    return std::sqrt(dot(a, a));
}
Vec3 normalised(const Vec3 &a)
{
    const double l = length(a);
    // A zero vector stays zero instead of dividing by zero.
    return l > 0 ? (1.0 / l) * a : Vec3{};
}

// A face of the unturned box: its outward normal and its corners top
// left, top right, bottom right, bottom left as seen from outside.
struct FaceShape
{
    Vec3 normal;
    Vec3 corner[4];
};

// hx is half the box's width along x, while height and depth are fixed. The corners wind so that
// texture corner 0, the top left, lands on corner[0].
std::array<FaceShape, 6> boxFaces(double hx)
{
    const double hy = kBoxHalfHeight, hz = kBoxHalfDepth;
    // The order is face 0 … 5 as faceShade numbers them: +z, −z, +x, −x, +y, −y.
    return {{
        {{0, 0, 1}, {{-hx, hy, hz}, {hx, hy, hz}, {hx, -hy, hz}, {-hx, -hy, hz}}},
        {{0, 0, -1}, {{hx, hy, -hz}, {-hx, hy, -hz}, {-hx, -hy, -hz}, {hx, -hy, -hz}}},
        {{1, 0, 0}, {{hx, hy, hz}, {hx, hy, -hz}, {hx, -hy, -hz}, {hx, -hy, hz}}},
        {{-1, 0, 0}, {{-hx, hy, -hz}, {-hx, hy, hz}, {-hx, -hy, hz}, {-hx, -hy, -hz}}},
        {{0, 1, 0}, {{-hx, hy, -hz}, {hx, hy, -hz}, {hx, hy, hz}, {-hx, hy, hz}}},
        {{0, -1, 0}, {{-hx, -hy, hz}, {hx, -hy, hz}, {hx, -hy, -hz}, {-hx, -hy, -hz}}},
    }};
}

// A turn by a takes the box's (u, 0, 0) to (u cos a, 0, −u sin a).
Vec3 turned(const Vec3 &p, double degrees)
{
    const double a = degrees * kPi / 180.0;
    // At 90° the box's +x face comes to face −z.
    return {p.x * std::cos(a) + p.z * std::sin(a), p.y, -p.x * std::sin(a) + p.z * std::cos(a)};
}

Vec3 mirrored(const Vec3 &p)
{
    // The point is reflected across the plane y = kMirrorY: y = 0.4 becomes 2 × (−0.8) − 0.4 =
    // −2.0.
    return {p.x, 2.0 * CubeScene::kMirrorY - p.y, p.z};
}

// A corner in camera space with the texture point it carries.
struct Corner
{
    Vec3 c;
    QPointF t;
};

// The part of a polygon in front of the near plane.
QList<Corner> clipNear(const QList<Corner> &in)
{
    QList<Corner> out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const Corner &a = in.at(i);
        // The last corner pairs with the first, which closes the polygon.
        const Corner &b = in.at((i + 1) % in.size());
        const bool aIn = a.c.z >= CubeScene::kNear;
        const bool bIn = b.c.z >= CubeScene::kNear;
        if (aIn)
            out << a;
        if (aIn != bIn) {
            // s is the fraction of the way from a to b where z reaches kNear. For a.z = −0.15 and
            // b.z = 0.25, s = 0.2 / 0.4 = 0.5. The texture point is interpolated with the same s,
            // which holds because both vary linearly along the 3D edge.
            const double s = (CubeScene::kNear - a.c.z) / (b.c.z - a.c.z);
            out << Corner{a.c + s * (b.c - a.c), a.t + s * (b.t - a.t)};
        }
    }
    return out;
}

// 0 … 1 from the generator's raw numbers, the same on every library.
double unit(std::minstd_rand &random)
{
    // The raw output is scaled by hand because the standard distributions may give different
    // numbers on each library.
    return double(random() - std::minstd_rand::min()) /
           double(std::minstd_rand::max() - std::minstd_rand::min());
}

} // namespace

CubeScene::CubeScene()
{
    // m_view is still all zero here; it would matter only for an eye straight above the origin,
    // and the start camera is not.
    viewFrom(m_eye, &m_view);
    // The flare: a glow on the light and rings along the line through the
    // middle of the picture, drawn the same on every run.
    std::minstd_rand random(kFlareSeed);
    m_flareShape << FlareSpot{QPointF(0, 0), 0.16, QColor(255, 240, 200, 90)};
    for (int i = 0; i < 6; ++i) {
        // t places a spot along the line from the light to the picture's middle: t = 1 is the
        // middle, and values above 1 lie beyond it. The radius is a share of the viewer's shorter
        // side.
        const double t = 0.3 + 1.6 * unit(random);
        const double radius = 0.02 + 0.07 * unit(random);
        // % 360 folds a draw of exactly 1.0 back to hue 0.
        const int hue = int(360 * unit(random)) % 360;
        m_flareShape << FlareSpot{QPointF(t, 0), radius, QColor::fromHsv(hue, 120, 255, 36)};
    }
}

double CubeScene::focal() const
{
    // The smaller ratio keeps the box inside both dimensions: a 402 × 472 viewer gives min(0.5,
    // 1.0) = 0.5, half the design focal length.
    const double scale = std::min(double(m_viewer.width()) / kDesignViewer.width(),
                                  double(m_viewer.height()) / kDesignViewer.height());
    // max(0) keeps an invalid size from giving a negative focal length; at 0, visibleFaces returns
    // nothing.
    return kFocal * std::max(0.0, scale);
}

bool CubeScene::viewFrom(const Vec3 &eye, View *view) const
{
    const double distance = length(eye);
    // Written as !(> …) so that a NaN distance is refused too.
    if (!(distance > 1e-6) || !std::isfinite(distance))
        return false;
    const Vec3 forward = (-1.0 / distance) * eye;
    // right = forward × world up, which vanishes when the eye sits straight above or below the
    // origin.
    Vec3 right = cross(forward, Vec3{0, 1, 0});
    if (length(right) < 1e-6) {
        // Straight above or below: the last view's right stays right.
        right = m_view.right - dot(m_view.right, forward) * forward;
        if (length(right) < 1e-6)
            right = Vec3{1, 0, 0};
    }
    right = normalised(right);
    view->forward = forward;
    view->right = right;
    // Screen x follows right, screen y follows up, and depth follows forward.
    view->up = cross(right, forward);
    return true;
}

void CubeScene::setCamera(const Vec3 &at)
{
    // m_camera always takes the asked position; m_eye and m_view change only when that position
    // gives a valid view.
    m_camera = at;
    View view;
    if (viewFrom(at, &view)) {
        m_view = view;
        m_eye = at;
    }
}

void CubeScene::orbit(double pitchDegrees, double turnDegrees)
{
    // A camera on its target has no orbit to move along.
    const double r = length(m_camera);
    if (!(r > 1e-6) || !std::isfinite(pitchDegrees) || !std::isfinite(turnDegrees))
        return;
    // The clamp guards against rounding pushing |y / r| just past 1, where asin would give NaN.
    double elevation = std::asin(std::clamp(m_camera.y / r, -1.0, 1.0)) * 180.0 / kPi;
    double azimuth = std::atan2(m_camera.z, m_camera.x) * 180.0 / kPi;
    // Stopping at ±89° keeps the eye off the pole, where cross(forward, up) would vanish; r is
    // kept, so the camera stays on its sphere.
    elevation = std::clamp(elevation + pitchDegrees, -89.0, 89.0);
    azimuth -= turnDegrees;
    const double e = elevation * kPi / 180.0;
    const double a = azimuth * kPi / 180.0;
    setCamera({r * std::cos(e) * std::cos(a), r * std::sin(e), r * std::cos(e) * std::sin(a)});
}

void CubeScene::turn(double degrees)
{
    // fmod keeps the sign: 370 becomes 10, and −30 stays −30.
    m_angle = std::fmod(m_angle + degrees, 360.0);
}

bool CubeScene::setCover(const QImage &picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return false;
    // The old texture goes as the new one takes its place.
    m_texture = picture.scaled(kTexture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
    return true;
}

Vec3 CubeScene::toCamera(const Vec3 &p) const
{
    const Vec3 d = p - m_eye;
    // Each coordinate is the offset from the eye along one basis vector; z is the depth in front
    // of the camera.
    return {dot(d, m_view.right), dot(d, m_view.up), dot(d, m_view.forward)};
}

QPointF CubeScene::toScreen(const Vec3 &c) const
{
    const double f = focal();
    // This divides by depth, and screen y runs down. For c = (1, 0, 5), f = 100 and width 800, x =
    // 400 + 100 × 1 / 5 = 420.
    return {m_viewer.width() / 2.0 + f * c.x / c.z, m_viewer.height() / 2.0 - f * c.y / c.z};
}

bool CubeScene::project(const Vec3 &p, QPointF *out) const
{
    const Vec3 c = toCamera(p);
    // Rejecting points nearer than kNear keeps toScreen from dividing by a tiny or negative depth.
    if (c.z < kNear)
        return false;
    *out = toScreen(c);
    return true;
}

double CubeScene::faceShade(int face) const
{
    // std::array::at throws for a face number outside 0 … 5.
    const FaceShape shape = boxFaces(m_width / 2.0).at(std::size_t(face));
    const Vec3 normal = turned(shape.normal, m_angle);
    const Vec3 centre =
        kBoxCentre +
        turned(0.25 * (shape.corner[0] + shape.corner[1] + shape.corner[2] + shape.corner[3]),
               m_angle);
    double sum = 0;
    for (const Light &light : kLights)
        sum += light.diffuse * std::max(0.0, dot(normal, normalised(light.at - centre)));
    return std::min(1.0, sum);
}

QList<CubeScene::Face> CubeScene::visibleFaces(bool mirror) const
{
    QList<Face> faces;
    // Without a texture, or with a zero focal length, there is nothing to paint.
    if (m_texture.isNull() || focal() <= 0)
        return faces;
    const auto shapes = boxFaces(m_width / 2.0);
    const double tw = m_texture.width(), th = m_texture.height();
    const QPointF texCorner[4] = {{0, 0}, {tw, 0}, {tw, th}, {0, th}};
    for (int k = 0; k < 6; ++k) {
        const FaceShape &shape = shapes.at(std::size_t(k));
        Vec3 normal = turned(shape.normal, m_angle);
        Vec3 world[4];
        for (int i = 0; i < 4; ++i) {
            world[i] = kBoxCentre + turned(shape.corner[i], m_angle);
            if (mirror)
                world[i] = mirrored(world[i]);
        }
        if (mirror)
            normal.y = -normal.y;
        const Vec3 centre = 0.25 * (world[0] + world[1] + world[2] + world[3]);
        // A face is kept only when the real eye lies on the side its normal points to; the
        // reflection is tested against the same eye.
        if (dot(normal, m_eye - centre) <= 1e-9)
            continue;
        QList<Corner> corners;
        for (int i = 0; i < 4; ++i)
            corners << Corner{toCamera(world[i]), texCorner[i]};
        const bool whole = std::all_of(corners.begin(), corners.end(),
                                       [](const Corner &c) { return c.c.z >= kNear; });
        Face face;
        face.shade = faceShade(k);
        if (whole) {
            QPolygonF source, target;
            for (const Corner &c : corners) {
                source << c.t;
                target << toScreen(c.c);
            }
            // quadToQuad fails for a degenerate quad, such as a face seen edge-on, and that face
            // is skipped.
            if (!QTransform::quadToQuad(source, target, face.map))
                continue;
            face.screen = target;
        } else {
            const QList<Corner> kept = clipNear(corners);
            if (kept.size() < 3)
                continue;
            // The plane's own map from texture pixels to the screen: the
            // near plane cut the corners, not the plane.
            const Vec3 a = corners.at(0).c;
            // u and v are the camera-space steps for one texture pixel across and down, so texel
            // (s, t) sits at a + s·u + t·v.
            const Vec3 u = (1.0 / tw) * (corners.at(1).c - a);
            const Vec3 v = (1.0 / th) * (corners.at(3).c - a);
            const double f = focal(), cx = m_viewer.width() / 2.0, cy = m_viewer.height() / 2.0;
            // As a row vector, (s, t, 1) times this matrix gives (cx·z + f·x, cy·z − f·y, z);
            // dividing by z reproduces toScreen for that texel.
            face.map = QTransform(cx * u.z + f * u.x, cy * u.z - f * u.y, u.z, //
                                  cx * v.z + f * v.x, cy * v.z - f * v.y, v.z, //
                                  cx * a.z + f * a.x, cy * a.z - f * a.y, a.z);
            for (const Corner &c : kept) {
                face.screen << toScreen(c.c);
                // The clip is kept in texture pixels because paintFaces applies it while face.map
                // is the painter's transform.
                face.textureClip << c.t;
            }
        }
        // The faces are not sorted; after culling, the faces of a convex box do not overlap.
        faces << face;
    }
    return faces;
}

QPolygonF CubeScene::mirrorOutline() const
{
    QList<Corner> corners;
    // The corners lie on the plane y = kMirrorY; their texture points are unused.
    for (const auto &[x, z] :
         {std::pair{-kMirrorHalf, -kMirrorHalf}, std::pair{kMirrorHalf, -kMirrorHalf},
          std::pair{kMirrorHalf, kMirrorHalf}, std::pair{-kMirrorHalf, kMirrorHalf}})
        corners << Corner{toCamera({x, kMirrorY, z}), {}};
    QPolygonF outline;
    // When the mirror lies wholly behind the near plane, the outline is empty and paintMirror
    // skips it.
    for (const Corner &c : clipNear(corners))
        outline << toScreen(c.c);
    return outline;
}

QList<CubeScene::FlareSpot> CubeScene::flare() const
{
    QPointF light;
    // A light behind the camera gives no flare at all.
    if (!project(kFlareAt, &light))
        return {};
    const QPointF middle(m_viewer.width() / 2.0, m_viewer.height() / 2.0);
    const double size = std::min(m_viewer.width(), m_viewer.height());
    QList<FlareSpot> spots;
    for (const FlareSpot &shape : m_flareShape)
        spots << FlareSpot{light + shape.centre.x() * (middle - light), shape.radius * size,
                           shape.colour};
    return spots;
}

namespace {
void paintFaces(QPainter &painter, const CubeScene &scene, bool mirror)
{
    for (const CubeScene::Face &face : scene.visibleFaces(mirror)) {
        // save/restore keeps the face map and clip from reaching the shade overlay, which is drawn
        // in screen coordinates.
        painter.save();
        painter.setTransform(face.map);
        if (!face.textureClip.isEmpty()) {
            QPainterPath clip;
            clip.addPolygon(face.textureClip);
            painter.setClipPath(clip);
        }
        // Under face.map, texture pixel (0, 0) lands on the face's first corner.
        painter.drawImage(QPointF(0, 0), scene.texture());
        painter.restore();
        if (face.shade < 1.0) {
            painter.setPen(Qt::NoPen);
            // The darkening alpha is 1 − shade: a shade of 0.25 gives qRound(191.25) = 191.
            painter.setBrush(QColor(0, 0, 0, qRound((1.0 - face.shade) * 255)));
            painter.drawPolygon(face.screen);
        }
    }
}

void paintMirror(QPainter &painter, const CubeScene &scene)
{
    const QPolygonF outline = scene.mirrorOutline();
    if (outline.size() < 3)
        return;
    painter.setPen(Qt::NoPen);
    // 0.6 × 255 gives alpha 153.
    painter.setBrush(QColor(0, 0, 0, qRound(kMirrorAlpha * 255)));
    painter.drawPolygon(outline);
}
} // namespace

void paintCube(QPainter &painter, const CubeScene &scene)
{
    const QSize size = scene.viewerSize();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // From above, the reflection goes first so the mirror's 60% black dims it, and then the box is
    // drawn over both.
    if (scene.eyeAboveMirror()) {
        paintFaces(painter, scene, true);
        paintMirror(painter, scene);
        paintFaces(painter, scene, false);
    } else {
        // From below, the box shows through the half-dark mirror.
        paintFaces(painter, scene, false);
        paintMirror(painter, scene);
    }
    painter.setPen(Qt::NoPen);
    // Plus adds colours, so the spots only brighten; the composition mode is reset after the loop.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    for (const CubeScene::FlareSpot &spot : scene.flare()) {
        QRadialGradient glow(spot.centre, spot.radius);
        QColor edge = spot.colour;
        edge.setAlpha(0);
        glow.setColorAt(0, spot.colour);
        // The fully transparent edge makes each glow fade to nothing at its radius.
        glow.setColorAt(1, edge);
        painter.setBrush(glow);
        painter.drawEllipse(spot.centre, spot.radius, spot.radius);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace velmo
