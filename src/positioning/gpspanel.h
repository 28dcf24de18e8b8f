#pragma once

#include "positioning/gpsprocessor.h"
#include "positioning/speedcams.h"

#include <QHash>
#include <QImage>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo {

// The altitude strip chart HeartMachine1: the newest values from the left,
// scaled to the chart's maximum.
class AltitudeChartWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AltitudeChartWidget(QWidget *parent = nullptr);
    void setChart(const AltitudeChart &chart);
    const std::deque<int> &values() const { return m_values; }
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
// time, satellites, course, odometer and compass, filled from the decoder's
// label texts after every block. The altitude chart lies on the tacho overlay.
class GpsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GpsPanel(QWidget *parent = nullptr);
    // The compass; the screen places it where there is room.
    CompassWidget *compass() const { return m_compass; }

signals:
    // A click on the nearest camera's distance (RadarWarning_distance).
    void distanceClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void showLabels(const GpsLabels &labels);
    // The speed-camera labels: limit, distances and the sensitivity.
    void showCameraLabels(const SpeedCamWarner &warner);
    QLabel *label(const QString &name) const { return m_labels.value(name); }

private:
    QHash<QString, QLabel *> m_labels;
    CompassWidget *m_compass = nullptr;
};

// The radar's paint box (seekarte): shows the bitmap it was last given.
class RadarPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit RadarPaintBox(QWidget *parent = nullptr);
    void showBitmap(const QImage &bitmap);
    const QImage &shownBitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_bitmap;
};

// The POI screen's option menu: "Return", the sensitivity steps and the
// warnings switch RadarSystemMessage ("now On" / "now Off").
class RadarMenu : public QWidget
{
    Q_OBJECT
public:
    explicit RadarMenu(QWidget *parent = nullptr);
    void showState(const SpeedCamWarner &warner);

    QLabel *Panel43 = nullptr; // "Return"
    QLabel *Panel42 = nullptr; // "Sensitivity up"
    QLabel *Panel41 = nullptr; // "Sensitivity down"
    QLabel *RadarSystemMessage = nullptr;

    // The controller's focus among the four entries, in ring order; the
    // focused one is drawn large and white. Held at both ends.
    int focusedEntry() const { return m_focused; }
    void focusEntry(int index);
    void clickFocused();

signals:
    void returnClicked();
    void sensitivityUp();
    void sensitivityDown();
    void warningsToggled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void click(QLabel *entry);
    int m_focused = 0;
};

// The receiver's settings: "&GPS enabled", the port group " GPS Settings "
// with COM1 ... COM6 and the "Start" button; below them the camera
// warning's sound with its chooser.
class GpsSettingsBox : public QWidget
{
    Q_OBJECT
public:
    explicit GpsSettingsBox(QWidget *parent = nullptr);
    void showSettings(bool enabled, int radioGroup3);
    void showWarningSound(const QString &path);

    QCheckBox *GPSMouseEnabledBox = nullptr;
    QButtonGroup *RadioGroup3 = nullptr;
    QPushButton *Button29 = nullptr;
    QLineEdit *Edit9 = nullptr;
    QPushButton *Button23 = nullptr;

signals:
    void enabledChanged(bool on);
    void portChosen(int item); // 0 = COM1
    void startClicked();
    void warningSoundEdited(const QString &path);
    void warningSoundClicked();
};

} // namespace velmo
