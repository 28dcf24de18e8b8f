#pragma once

#include "positioning/gpspanel.h"
#include "shell/colorbinding.h"
#include "shell/statusbar.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QProgressBar;
class QPushButton;

namespace velmo {

// A label that reports clicks; the top bar's date label carries the alarm
// test on it. Always plain text.
class TClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TClickLabel(QWidget *parent = nullptr);

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// A thin horizontal bar for a percentage, flat so it looks the same in every
// widget style: the bar colour over the background colour.
class TSlimBar : public QWidget, public ColorRoleTarget
{
    Q_OBJECT
public:
    explicit TSlimBar(QWidget *parent = nullptr);

    int position() const { return m_position; }
    // Clamped to 0..100.
    void setPosition(int percent);
    QColor barColor() const { return m_bar; }
    void setBarColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

    // Bar and Background.
    QList<ColorRole> colorRoles() const override;
    void setRoleColor(ColorRole role, const QColor &color) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_position = 0;
    QColor m_bar = Qt::white;
    QColor m_background = Qt::black;
};

// The mobile connection's signal picture: four rising bars, as many lit as
// the state is good, in the state's colour. Pictures set with
// setPictures() replace the drawn ones.
class TSignalPicture : public QWidget
{
    Q_OBJECT
public:
    explicit TSignalPicture(QWidget *parent = nullptr);

    SignalPicture picture() const { return m_picture; }
    void setPicture(SignalPicture picture);
    // Red, yellow, blue, green; a null image keeps the drawn one for that state.
    void setPictures(const std::array<QImage, 4> &pictures);
    // What is shown now, at the widget's size, for copies elsewhere.
    QImage image() const;

    // The drawn picture of a state at the given size.
    static QImage drawnPicture(SignalPicture picture, const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SignalPicture m_picture = SignalPicture::Red;
    std::array<QImage, 4> m_pictures;
};

// Dots chasing round a circle while the connection is being dialled. The
// animation only runs while it can be seen: shown, and not under one of the
// window's overlays (the inactive cover, the tacho, the connection panel).
class TDialUpAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit TDialUpAnimation(QWidget *parent = nullptr);

    int phase() const { return m_phase; }
    bool isRunning() const { return m_timer.isActive(); }
    void setColor(const QColor &color);
    // A widget of the window stacked above this one hides it entirely.
    bool isCovered() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void updateRunning();

    QTimer m_timer;
    int m_phase = 0;
    QColor m_color = Qt::white;
    QPointer<QWidget> m_watchedWindow;
};

// The connection overlay: covers the whole window, hidden at start. Shows the
// capacity of the audio disk; the connection manager adds its own lines.
class InternetConnectionPanel : public QWidget
{
    Q_OBJECT
public:
    explicit InternetConnectionPanel(QWidget *window);

    QLabel *Label104 = nullptr;
    QProgressBar *QProgressBar1 = nullptr;
    QPushButton *closeButton = nullptr;

    void showDiskCapacity(const DiskCapacityView &view);

signals:
    void closeRequested();
};

// The tacho overlay: covers the whole window, hidden at start; the GPS link
// fills speed, altitude, course and the altitude chart, the car's bus the
// gear, the steering angle and the lights. Speed in the middle, altitude and
// course below it, the chart, the gear and the steering along the bottom, the
// lights across the top.
class TachoPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TachoPanel(QWidget *window);

    TClickLabel *NAV_SOG_BIG = nullptr;
    TClickLabel *NAV_HEIGHT_BIG = nullptr;
    TClickLabel *NAV_COG_Computed_big = nullptr;
    TClickLabel *GearDisplay = nullptr;
    // The altitude chart and its scale.
    AltitudeChartWidget *HeartMachine1 = nullptr;
    TClickLabel *Label109 = nullptr;
    // The steering angle in degrees beside the steering dial.
    TClickLabel *Label110 = nullptr;
    // Where the bus puts its light tell-tales and its steering dial.
    QWidget *lightsPlace = nullptr;
    QWidget *steeringPlace = nullptr;

    // Every big label back to "n/a".
    void clearValues();

signals:
    // A click on any big label (the demo values hang on it).
    void labelClicked();
};

// The two overlays exclude each other. The connection-overlay key (F12):
// shown → both hidden; otherwise the tacho overlay is hidden, the disk
// capacity refreshed and the connection overlay shown. The tacho key (F6) the
// same way round without the refresh. The window behind is repainted when
// both go away.
class OverlayToggles
{
public:
    OverlayToggles(InternetConnectionPanel *connection, TachoPanel *tacho);

    // ShowDiskCapacity of the status logic.
    std::function<void()> showDiskCapacity;

    void toggleConnectionPanel();
    void toggleTachoPanel();
    void showConnectionPanel();
    void showTachoPanel();
    void hideBoth();

private:
    InternetConnectionPanel *m_connection;
    TachoPanel *m_tacho;
};

// The main menu's top bar: time and date at the right, the status letters
// and the processor bar beside them, the speed-camera shield, the connection
// signal and the dialling animation at the left. The title in the middle
// (170 .. 470) stays free. StatusIndicators writes through the StatusView
// side; what lives on other screens is handed on through the callbacks.
class StatusBarWidgets : public QObject, public StatusView
{
    Q_OBJECT
public:
    // `bar` is the 640 × 66 top bar; every control becomes its child.
    explicit StatusBarWidgets(QWidget *bar);

    QLabel *timelabel1 = nullptr;
    TClickLabel *DateLabel1 = nullptr;
    TClickLabel *GPSLabel = nullptr;
    QLabel *CANLabel = nullptr;
    QLabel *speedshield = nullptr;
    TSlimBar *CPUBar = nullptr;
    TSignalPicture *WaitBar1 = nullptr;
    TDialUpAnimation *DialUpAnimation = nullptr;

    // Where showDiskCapacity goes; unset: nowhere.
    InternetConnectionPanel *connectionPanel = nullptr;
    // panel95 on the drivers-log screen.
    std::function<void(const QString &)> setPanel95;
    // waitbar2 … waitbar6: the signal picture as shown in WaitBar1.
    std::function<void(const QImage &)> copySignalPicture;
    // appleimage on the audio screen.
    std::function<void(bool)> setCoverFlowBusy;

    void setSpeedShieldPicture(const QImage &picture);
    // Speed-camera warnings on or off.
    void setSpeedShieldVisible(bool on);
    // The letters' font colours; the links compare them before changing.
    void setGpsColor(const QColor &color);
    void setCanColor(const QColor &color);
    QColor gpsColor() const;
    QColor canColor() const;

    // StatusView
    void showClock(const ClockTexts &texts) override;
    void showSignal(SignalPicture picture) override;
    void showDialUpAnimation(bool visible) override;
    void showCpuLoad(int percent) override;
    void showCoverFlowBusy(bool busy) override;
    void showDiskCapacity(const DiskCapacityView &view) override;

signals:
    // Click or double click on DateLabel1: the alarm test.
    void dateLabelClicked();
    // Click on GPSLabel (it brings up the service panel).
    void gpsLabelClicked();
};

} // namespace velmo
