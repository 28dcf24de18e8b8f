#pragma once

#include "input/canlights.h"

#include <QObject>
#include <array>

class QLabel;
class QProgressBar;
class QWidget;

namespace velmo {

// What the car reports on the bus, shown to the driver: the park-distance
// screen's eight sensors over the car picture, the steering angle, the
// lights and the gear.
class CarStatusView : public QObject
{
    Q_OBJECT
public:
    // `parkPage` is the park-distance screen; `statusParent` holds the
    // steering, light and gear read-outs.
    CarStatusView(QWidget *parkPage, QWidget *statusParent, QObject *parent = nullptr);

    void setParkDistance(int sensor, int value, int barPosition);
    int steeringDialAngle() const { return m_dialAngle; }
    void setSteeringDialAngle(int angle) { m_dialAngle = angle; }
    void setSteeringAngleText(const QString &text);
    void setLights(const CanLights &lights);
    void setGear(const QString &gear);
    void setPicture(const QImage &carFromAbove);

    QLabel *distanceLabel(int sensor) const { return m_distance.at(size_t(sensor)); }
    QProgressBar *distanceBar(int sensor) const { return m_bars.at(size_t(sensor)); }
    QLabel *Label110 = nullptr;
    QLabel *lightsLabel = nullptr;
    QLabel *GearDisplay = nullptr;
    QLabel *Image6 = nullptr;

private:
    std::array<QLabel *, 8> m_distance{};
    std::array<QProgressBar *, 8> m_bars{};
    int m_dialAngle = 0;
};

} // namespace velmo
