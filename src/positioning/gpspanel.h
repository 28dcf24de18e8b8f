#pragma once

#include "positioning/gpsprocessor.h"

#include <QHash>
#include <QWidget>

class QLabel;

namespace velmo {

// The altitude strip chart HeartMachine1: the newest values from the left,
// scaled to the chart's maximum.
class AltitudeChartWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AltitudeChartWidget(QWidget *parent = nullptr);
    void setChart(const AltitudeChart &chart);
    void setLineColor(const QColor &c) { m_line = c; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::deque<int> m_values;
    int m_maximum = 500;
    QColor m_line = QColor(0xfe, 0xe3, 0xc6);
};

// The compass rose compass1: the course as a needle.
class CompassWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CompassWidget(QWidget *parent = nullptr);
    void setHeading(int degrees);
    int heading() const { return m_heading; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_heading = 0;
};

// The GPS part of the points-of-interest screen: position, speed, height,
// time, satellites, course, odometer, compass and altitude chart, filled
// from the decoder's label texts after every block.
class GpsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GpsPanel(QWidget *parent = nullptr);

    void showLabels(const GpsLabels &labels, const AltitudeChart &chart);
    QLabel *label(const QString &name) const { return m_labels.value(name); }

private:
    QHash<QString, QLabel *> m_labels;
    CompassWidget *m_compass = nullptr;
    AltitudeChartWidget *m_chart = nullptr;
};

} // namespace velmo
