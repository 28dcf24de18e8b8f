#pragma once

#include "online/globeengine.h"

#include <QLabel>
#include <QPointer>

#include <functional>

namespace velmo {

class Core;
class NamedTimer;

// The panel that holds the globe's view (GEPanel1). It starts the engine
// from its poll timer, takes the view once the engine has one and then
// drives the camera; before that, reads give 0 and changes do nothing.
class TGEPanel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kFirstPollMs = 500;
    static constexpr int kPollMs = 1500;
    static constexpr int kRetryAfterFailureMs = 2500;

    TGEPanel(GlobeEngine &engine, Core &core, QWidget *parent = nullptr);

    // One tick of the poll timer.
    void poll();
    NamedTimer *pollTimer() const { return m_poll; }

    double GetCameraAzimuth();
    double GetCameraRange();
    double GetCameraTilt();
    void SetCameraAzimuth(double degrees);
    void SetCameraRange(double metres);
    void SetCameraTilt(double degrees);
    void FlyTo(double latitude, double longitude, double range, double tilt, double azimuth,
               double speed);
    void SetRenderSize(int width, int height);

    // Raised once the view is held.
    std::function<void()> OnInit;

    bool applicationStarted = false; // the engine is started
    bool Embedded = false;
    bool Connected = false;
    int FailCount = 0;
    double CameraSpeed = 2.0;
    GlobeVersion version;
    QString VersionText;

    QWidget *heldView() const { return m_view; }
    GlobeEngine &engine() const { return m_engine; }

    static QString startingCaption() { return QStringLiteral("Globe view starting..."); }
    static QString failedCaption()
    {
        return QStringLiteral("Globe view not available - see the system log");
    }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool camerasUsable() const { return Connected && applicationStarted && Embedded; }
    void embed();
    void changeCamera(const std::function<void(GlobeCamera &)> &change);

    GlobeEngine &m_engine;
    Core &m_core;
    NamedTimer *m_poll;
    QPointer<QWidget> m_view;
};

} // namespace velmo
