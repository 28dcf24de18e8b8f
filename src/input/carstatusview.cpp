/*
 * Draws and feeds the car read-outs: a steering wheel turned by tenths of a degree, seven light
 * tell-tales and upright park-distance bars, each painted from a fixed drawing box scaled to its
 * widget. CarStatusView builds the eight distance labels and bars and the panel's steering dial at
 * construction, but the tacho read-outs only once showOnTacho hands it their places. It keeps the
 * last gear, angle text and lights, so values that arrive before the tacho exists are shown when
 * it is built. Each setter stores first, then updates only the widgets that exist, and dial and
 * bar repaint only on a real change.
 */
#include "input/carstatusview.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmo {

namespace {

QFont readoutFont(int pixelSize)
{
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

QLabel *readoutLabel(QWidget *parent, const QString &name, const QRect &geometry, int pixelSize)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text, so the number shown is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(geometry);
    label->setFont(readoutFont(pixelSize));
    // Light grey on the panel's dark surface, readable in sunlight.
    label->setStyleSheet(QStringLiteral("color: #f0f0f0; background: transparent;"));
    return label;
}

// The lamp of a tell-tale: a "D" whose round side faces `outward` (+1 right,
// -1 left), in a 100 x 80 drawing box.
QPainterPath lamp(qreal x, qreal outward)
{
    QPainterPath p;
    // The flat side runs from y 18 to 62 at x; with both control points 34 out, the bulge peaks
    // about 25.5 units out, so lamp(60, 1) spans x 60 to about 85.5, and closeSubpath draws the
    // flat edge back.
    p.moveTo(x, 18);
    p.cubicTo(x + outward * 34, 18, x + outward * 34, 62, x, 62);
    p.closeSubpath();
    return p;
}

} // namespace

// ---------------------------------------------------------------------------

SteeringDial::SteeringDial(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void SteeringDial::setButtonAngle(int tenths)
{
    // Unchanged angles skip the repaint, since frames can repeat the same value.
    if (tenths == m_buttonAngle)
        return;
    m_buttonAngle = tenths;
    update();
}

void SteeringDial::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 100-unit square fits the shorter side, centred: a 130 x 130 dial scales by 1.3, and the
    // rim at radius 42 with its 8-wide pen reaches 46, inside the 50 half-side.
    const qreal side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(side / 100.0, side / 100.0);
    // Screen coordinates turn clockwise for positive angles.
    p.rotate(-m_buttonAngle / 10.0);
    const QColor rim(0xd8, 0xd8, 0xd8);
    p.setPen(QPen(rim, 8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 42, 42);
    p.setPen(QPen(rim, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-40, 4), QPointF(-12, 4));
    p.drawLine(QPointF(12, 4), QPointF(40, 4));
    p.drawLine(QPointF(0, 14), QPointF(0, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(QPointF(0, 4), 13, 13);
    // The top mark shows where straight ahead is.
    p.setBrush(QColor(0xff, 0x80, 0x00));
    // The mark straddles the rim at the top and turns with the wheel.
    p.drawRect(QRectF(-5, -47, 10, 10));
}

// ---------------------------------------------------------------------------

LightPicture::LightPicture(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QColor LightPicture::color() const
{
    switch (m_kind) {
    case Kind::HighBeam:
        return QColor(0x30, 0x8c, 0xff);
    case Kind::RearFog:
        return QColor(0xff, 0x9a, 0x1a);
    case Kind::Brake:
        return QColor(0xff, 0x3a, 0x30);
    default:
        // Low beam, both parking lights and front fog share this green.
        return QColor(0x3c, 0xd0, 0x50);
    }
}

void LightPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Non-uniform scale into the 100 x 80 box, so a widget of another aspect stretches the
    // picture.
    p.scale(width() / 100.0, height() / 80.0);
    const QPen pen(color(), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Draws count parallel strokes 12 units apart from y top, each ending drop lower at toX;
    // rays(48, 16, 10, 4, 22) starts them at y 22, 34, 46 and 58.
    const auto rays = [&p](qreal fromX, qreal toX, qreal drop, int count, qreal top) {
        for (int i = 0; i < count; ++i) {
            const qreal y = top + i * 12;
            p.drawLine(QPointF(fromX, y), QPointF(toX, y + drop));
        }
    };
    // An S-shaped upright stroke from y 12 to 68, the fog sign beside the lamp.
    const auto wave = [&p](qreal x) {
        QPainterPath w;
        w.moveTo(x, 12);
        w.cubicTo(x + 10, 30, x - 10, 50, x, 68);
        p.drawPath(w);
    };
    switch (m_kind) {
    case Kind::LowBeam:
        p.drawPath(lamp(60, 1));
        rays(48, 16, 10, 4, 22);
        break;
    case Kind::HighBeam:
        // High beam differs from low beam by a filled lamp and level rays.
        p.setBrush(color());
        p.drawPath(lamp(60, 1));
        rays(48, 14, 0, 4, 22);
        break;
    case Kind::ParkingLeft:
        // Left parking lamp bulges left with three rays fanning out further left; the right one
        // mirrors it.
        p.drawPath(lamp(72, -1));
        rays(34, 12, -8, 1, 24);
        rays(34, 10, 0, 1, 40);
        rays(34, 12, 8, 1, 56);
        break;
    case Kind::ParkingRight:
        p.drawPath(lamp(28, 1));
        rays(66, 88, -8, 1, 24);
        rays(66, 90, 0, 1, 40);
        rays(66, 88, 8, 1, 56);
        break;
    case Kind::FrontFog:
        p.drawPath(lamp(66, 1));
        rays(54, 14, 8, 3, 26);
        wave(34);
        break;
    case Kind::RearFog:
        p.drawPath(lamp(34, -1));
        rays(46, 86, 0, 3, 26);
        wave(66);
        break;
    case Kind::Brake:
        p.drawEllipse(QPointF(50, 40), 22, 22);
        // Arc angles are in sixteenths of a degree: the left bracket spans 110 to 250 degrees, the
        // right one -70 to 70, with a line and dot between them as an exclamation mark.
        p.drawArc(QRectF(12, 8, 24, 64), 110 * 16, 140 * 16);
        p.drawArc(QRectF(64, 8, 24, 64), -70 * 16, 140 * 16);
        p.drawLine(QPointF(50, 28), QPointF(50, 43));
        p.drawPoint(QPointF(50, 53));
        break;
    }
}

// ---------------------------------------------------------------------------

ParkDistanceBar::ParkDistanceBar(const QColor &bar, const QColor &ground, QWidget *parent)
    : QWidget(parent), m_bar(bar), m_ground(ground)
{}

void ParkDistanceBar::setPosition(int position)
{
    // Out-of-range positions saturate at 0 or 254 instead of being refused.
    position = std::clamp(position, 0, Maximum);
    if (position == m_position)
        return;
    m_position = position;
    update();
}

void ParkDistanceBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_ground);
    // Computed in double and rounded: a 100-pixel bar at position 127 fills lround(100 * 127 /
    // 254) = 50 pixels.
    const int filled = int(std::lround(double(height()) * m_position / Maximum));
    p.fillRect(QRect(0, height() - filled, width(), filled), m_bar);
}

// ---------------------------------------------------------------------------

CarStatusView::CarStatusView(QWidget *parkPage, QWidget *parkPanel, QObject *parent)
    : QObject(parent)
{
    // Covers the whole 640 x 480 page, stretching whatever picture it gets.
    Image6 = new QLabel(parkPage);
    Image6->setObjectName(QStringLiteral("Image6"));
    Image6->setGeometry(0, 0, 640, 480);
    Image6->setScaledContents(true);

    // The panel's picture has the car nose up, centred at x 238, from y 144
    // to 338: four sensors above it, four below, the outer ones at the corners.
    constexpr int kCarCentre = 238;
    constexpr int kOffsets[4] = {-96, -32, 32, 96};
    constexpr int kBarWidth = 34, kBarHeight = 100, kLabelWidth = 60;
    // Sensors 0 to 3 are the front row, 4 to 7 the rear; sensor 5 gets centre 206, its bar from x
    // 189 at y 346 and its label at y 450.
    for (int i = 0; i < 8; ++i) {
        const bool front = i < 4;
        const int centre = kCarCentre + kOffsets[i % 4];
        const int barTop = front ? 38 : 346;
        const int labelTop = front ? 6 : 450;
        QLabel *label =
            readoutLabel(parkPanel, QStringLiteral("d%1").arg(i + 1),
                         QRect(centre - kLabelWidth / 2, labelTop, kLabelWidth, 28), 22);
        auto *bar = front ? new ParkDistanceBar(QColor(Orange), QColor(Ground), parkPanel)
                          : new ParkDistanceBar(QColor(Ground), QColor(Orange), parkPanel);
        bar->setObjectName(QStringLiteral("d%1display").arg(i + 1));
        bar->setGeometry(centre - kBarWidth / 2, barTop, kBarWidth, kBarHeight);
        // setParkDistance addresses label and bar by this same index.
        m_distance[size_t(i)] = label;
        m_bars[size_t(i)] = bar;
    }
    IAeverButton2 = new SteeringDial(parkPanel);
    IAeverButton2->setObjectName(QStringLiteral("IAeverButton2"));
    IAeverButton2->setGeometry(400, 176, 130, 130);
}

void CarStatusView::showOnTacho(const TachoPlaces &places)
{
    m_tacho = places;
    if (places.steering) {
        IAeverButton1 = new SteeringDial(places.steering);
        IAeverButton1->setObjectName(QStringLiteral("IAeverButton1"));
        IAeverButton1->setGeometry(places.steering->rect());
        // Starts at the panel dial's angle, so it matches without waiting for the next frame.
        IAeverButton1->setButtonAngle(IAeverButton2->buttonAngle());
    }
    if (places.lights) {
        using Kind = LightPicture::Kind;
        const std::pair<Kind, const char *> pictures[] = {
            {Kind::LowBeam, "Abblendlicht_real"},     {Kind::HighBeam, "Fernlicht_real"},
            {Kind::ParkingLeft, "Standlicht_real_1"}, {Kind::ParkingRight, "Standlicht_real_3"},
            {Kind::FrontFog, "NebelVorn_real"},       {Kind::RearFog, "Nebelhinten_real"},
            {Kind::Brake, "Bremslicht_real_2"}};
        // Fixed places, so a light keeps its spot whatever else is lit.
        const int slot = places.lights->width() / int(std::size(pictures));
        // Each tell-tale is 5/4 of the row height wide, centred in its slot: a 350 x 40 row gives
        // slots of 50 and pictures 50 wide at x 0, 50, 100 and so on.
        const int h = places.lights->height();
        for (size_t i = 0; i < std::size(pictures); ++i) {
            auto *picture = new LightPicture(pictures[i].first, places.lights);
            picture->setObjectName(QString::fromLatin1(pictures[i].second));
            picture->setGeometry(int(i) * slot + (slot - h * 5 / 4) / 2, 0, h * 5 / 4, h);
            m_lightPictures[i] = picture;
        }
        // Shows the lights already received before the tacho was built.
        showLights();
    }
    // The gear starts as "n/a", so the tacho shows it at once; the angle text stays null until
    // set, leaving its label untouched.
    if (places.gear && !m_gear.isNull())
        places.gear->setText(m_gear);
    if (places.angle && !m_angleText.isNull())
        places.angle->setText(m_angleText);
}

void CarStatusView::setParkDistance(int sensor, int value, int barPosition)
{
    // Sensor numbers outside 0 to 7 are ignored.
    if (sensor < 0 || sensor >= 8)
        return;
    m_distance[size_t(sensor)]->setText(QString::number(value));
    m_bars[size_t(sensor)]->setPosition(barPosition);
}

void CarStatusView::setSteeringDialAngle(int buttonAngle)
{
    IAeverButton2->setButtonAngle(buttonAngle);
    if (IAeverButton1)
        IAeverButton1->setButtonAngle(buttonAngle);
}

void CarStatusView::setSteeringAngleText(const QString &text)
{
    // Stored so a tacho built later still shows the last angle.
    m_angleText = text;
    if (m_tacho.angle)
        m_tacho.angle->setText(text);
}

void CarStatusView::setLights(const CanLights &lights)
{
    m_lights = lights;
    showLights();
}

void CarStatusView::showLights()
{
    // Before showOnTacho built the tell-tales only m_lights is kept.
    if (!m_lightPictures[0])
        return;
    // The order must match the pictures array in showOnTacho; the one parking flag drives both
    // parking tell-tales.
    const bool on[] = {m_lights.lowBeam,  m_lights.highBeam, m_lights.parking, m_lights.parking,
                       m_lights.frontFog, m_lights.rearFog,  m_lights.brake};
    for (size_t i = 0; i < m_lightPictures.size(); ++i)
        m_lightPictures[i]->setVisible(on[i]);
}

void CarStatusView::setGear(const QString &gear)
{
    m_gear = gear;
    if (m_tacho.gear)
        m_tacho.gear->setText(gear);
}

void CarStatusView::setPicture(const QImage &carFromAbove)
{
    // Converts the image on every call; the label stretches it to its 640 x 480.
    Image6->setPixmap(QPixmap::fromImage(carFromAbove));
}

} // namespace velmo
