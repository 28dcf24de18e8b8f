#pragma once

#include "input/canlights.h"

#include <QColor>
#include <QObject>
#include <QWidget>

#include <array>

class QLabel;

namespace velmo {

// A steering wheel seen from the driver's seat, turned by ButtonAngle: tenths
// of a degree, negative turning clockwise, as the car's angle is handed on.
class SteeringDial : public QWidget
{
    Q_OBJECT
public:
    explicit SteeringDial(QWidget *parent = nullptr);

    int buttonAngle() const { return m_buttonAngle; }
    void setButtonAngle(int tenths);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_buttonAngle = 0;
};

// One tell-tale of the car's lights, drawn in its dashboard colour. The view
// shows it while that light is on and hides it otherwise.
class LightPicture : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { LowBeam, HighBeam, ParkingLeft, ParkingRight, FrontFog, RearFog, Brake };
    LightPicture(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
};

// A park-distance bar: upright, filled from its lower end up to position out
// of 254 in the bar colour over the ground colour.
class ParkDistanceBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Maximum = 254;
    ParkDistanceBar(const QColor &bar, const QColor &ground, QWidget *parent = nullptr);

    int position() const { return m_position; }
    void setPosition(int position);
    QColor barColor() const { return m_bar; }
    QColor groundColor() const { return m_ground; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_position = 0;
    QColor m_bar;
    QColor m_ground;
};

// What the car reports on the bus, shown to the driver. The park-distance
// panel carries the eight sensors around the car it pictures, with a second
// steering dial; the page of the park-distance screen shows the car picture.
// The tacho overlay gets the gear, the steering dial and its angle, and the
// light tell-tales, once the shell hands over its places there.
class CarStatusView : public QObject
{
    Q_OBJECT
public:
    // Orange (RGB FF8000) and the near-black ground of the bars. The front
    // bars fill orange from below as an obstacle nears; the rear bars swap the
    // two, so their orange also grows from the car's side, from above.
    static constexpr QRgb Orange = 0xFF8000;
    static constexpr QRgb Ground = 0x161616;

    // `parkPage` is the park-distance screen's page; `parkPanel` the sliding
    // panel that comes over every screen when the car shows its distances.
    CarStatusView(QWidget *parkPage, QWidget *parkPanel, QObject *parent = nullptr);

    // The tacho overlay's own labels for the gear and the angle, a row for the
    // light tell-tales and a square for the steering dial.
    struct TachoPlaces
    {
        QLabel *gear = nullptr;
        QLabel *angle = nullptr;
        QWidget *lights = nullptr;
        QWidget *steering = nullptr;
    };
    // Builds the tacho's read-outs and shows what has arrived so far.
    void showOnTacho(const TachoPlaces &places);

    void setParkDistance(int sensor, int value, int barPosition);
    void setSteeringDialAngle(int buttonAngle);
    void setSteeringAngleText(const QString &text);
    void setLights(const CanLights &lights);
    void setGear(const QString &gear);
    void setPicture(const QImage &carFromAbove);

    QLabel *distanceLabel(int sensor) const { return m_distance.at(size_t(sensor)); }
    ParkDistanceBar *distanceBar(int sensor) const { return m_bars.at(size_t(sensor)); }
    QLabel *Image6 = nullptr;
    SteeringDial *IAeverButton1 = nullptr; // on the tacho, once it is there
    SteeringDial *IAeverButton2 = nullptr; // on the park-distance panel

private:
    void showLights();

    std::array<QLabel *, 8> m_distance{};
    std::array<ParkDistanceBar *, 8> m_bars{};
    std::array<LightPicture *, 7> m_lightPictures{};
    TachoPlaces m_tacho;
    CanLights m_lights;
    QString m_gear = QStringLiteral("n/a");
    QString m_angleText;
};

} // namespace velmo
