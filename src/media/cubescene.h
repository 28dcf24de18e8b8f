#pragma once

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QSize>
#include <QTransform>

class QPainter;

namespace velmo {

struct Vec3
{
    double x = 0, y = 0, z = 0;
};

// The album cube with no widgets: a box wearing the cover on every face,
// lit by four point lights, standing on a dark mirror, seen by a camera
// that looks at the origin. The view (TFrameCube) paints it.
class CubeScene
{
public:
    // 120 mm at 96 dpi, in pixels, for the viewer's design size.
    static constexpr double kFocal = 120.0 * 2.0 * 96.0 / 25.4;
    static constexpr QSize kDesignViewer{804, 472};
    static constexpr QSize kTexture{300, 300};
    static constexpr double kCubeWidth = 1.7;
    static constexpr double kFlatWidth = 0.05;
    static constexpr double kMirrorY = -0.8;
    static constexpr double kNear = 0.05;
    static constexpr Vec3 kStartCamera{6, 2, 3};

    CubeScene();

    void setViewerSize(const QSize &size) { m_viewer = size; }
    QSize viewerSize() const { return m_viewer; }
    // Pixels per unit at depth 1: the design focal length, scaled with the
    // viewer so the box keeps its share of the picture.
    double focal() const;

    // The camera as asked (the tuner's bars); the view follows unless the
    // camera stands on its target, where the last valid view stays.
    void setCamera(const Vec3 &at);
    Vec3 camera() const { return m_camera; }
    Vec3 eye() const { return m_eye; }
    // Orbits the camera around its target by degrees; the pitch stops at
    // ±89° so the view never looks straight down the up axis.
    void orbit(double pitchDegrees, double turnDegrees);

    void setBoxWidth(double width) { m_width = width; }
    double boxWidth() const { return m_width; }
    // Turns the box about its own vertical axis.
    void turn(double degrees);
    double angle() const { return m_angle; }

    // The picture drawn on the box, stretched to 300 × 300; a null picture
    // keeps the cover shown. Only this one texture is held.
    bool setCover(const QImage &picture);
    const QImage &texture() const { return m_texture; }

    // Where a scene point lands in the viewer; false behind the near plane.
    bool project(const Vec3 &p, QPointF *out) const;

    // One face ready to paint: its outline on screen, the map from the
    // texture onto it, the light on it (0 … 1) and, where the near plane
    // cuts it, the part left in texture pixels.
    struct Face
    {
        QPolygonF screen;
        QTransform map;
        QPolygonF textureClip; // empty: the whole texture
        double shade = 1.0;
    };
    // The faces the camera sees, of the box or of its mirror image.
    QList<Face> visibleFaces(bool mirrored) const;
    // The mirror's outline on screen (cut at the near plane).
    QPolygonF mirrorOutline() const;
    bool eyeAboveMirror() const { return m_eye.y > kMirrorY; }
    // The light summed over the lights at a face centre, n · l each, at
    // most 1; face 0 … 5: +z, −z, +x, −x, +y, −y of the box unturned.
    double faceShade(int face) const;

    // The flare's spots: centre on screen, radius, colour (alpha included).
    struct FlareSpot
    {
        QPointF centre;
        double radius = 0;
        QColor colour;
    };
    QList<FlareSpot> flare() const;

private:
    struct View
    {
        Vec3 right, up, forward;
    };
    bool viewFrom(const Vec3 &eye, View *view) const;
    Vec3 toCamera(const Vec3 &p) const;
    QPointF toScreen(const Vec3 &c) const;

    QSize m_viewer = kDesignViewer;
    Vec3 m_camera = kStartCamera;
    Vec3 m_eye = kStartCamera;
    View m_view;
    double m_width = 2.0;
    double m_angle = 0.0;
    QImage m_texture;
    QList<FlareSpot> m_flareShape; // along the flare line, made once
};

// Paints the scene: black ground, the box's reflection under the dark
// mirror, the lit box, the lens flare over everything.
void paintCube(QPainter &painter, const CubeScene &scene);

} // namespace velmo
