/*
 * Hosts a globe engine's view inside a grey label and brings it up from a poll timer. Ticks before
 * applicationStarted try to start the engine; on failure they count it, show the failed caption
 * and keep the interval they had. Later ticks take the engine's view as a child; once a view is
 * held, OnInit runs and Connected is set. The three flags applicationStarted, Embedded and
 * Connected gate the camera calls, so reads give 0 and changes do nothing until all are set. Every
 * call into the engine goes through Core::ignoringFailures, and a failed embedding tick starts the
 * engine again and waits kRetryAfterFailureMs.
 */
#include "online/globepanel.h"

#include "core/core.h"
#include "core/timers.h"

#include <QEvent>

namespace velmo {

TGEPanel::TGEPanel(GlobeEngine &engine, Core &core, QWidget *parent)
    : QLabel(parent), m_engine(engine), m_core(core)
{
    setObjectName(QStringLiteral("GEPanel1"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setText(startingCaption());
    setStyleSheet(QStringLiteral("QLabel#GEPanel1 { background: rgb(128, 128, 128); color: white; "
                                 "font-size: 40px; border: none; }"));
    // The timer is made with kFirstPollMs; poll later moves it to kPollMs or kRetryAfterFailureMs.
    m_poll = new NamedTimer(nullptr, QStringLiteral("GEPanel1PollTimer"),
                            QStringLiteral("GEPanel1PollTimerTimer"), kFirstPollMs, this);
    connect(m_poll, &NamedTimer::timeout, this, &TGEPanel::poll);
}

void TGEPanel::poll()
{
    if (!applicationStarted) {
        Embedded = false;
        // The interval is read before stop() so that a failed start keeps the same pace; an
        // interval of 0 or less falls back to kFirstPollMs.
        const int interval = m_poll->interval();
        m_poll->stop();
        bool started = false;
        // started is only set inside the lambda, so if ignoringFailures does not run it to the
        // end, started stays false and the failure branch runs.
        m_core.ignoringFailures([&] {
            started = m_engine.start();
            return started;
        });
        if (started) {
            // From here on, ticks take the embedding branch; start() is only called again after a
            // failed embedding tick.
            applicationStarted = true;
            m_poll->setInterval(kPollMs);
        } else {
            ++FailCount;
            setText(failedCaption());
            // Tried again at the interval it had.
            m_poll->setInterval(interval > 0 ? interval : kFirstPollMs);
        }
        return;
    }
    // Every path of the lambda returns true, so ok is false only when ignoringFailures itself
    // reports a failure.
    const bool ok = m_core.ignoringFailures([&] {
        m_poll->stop();
        embed();
        if (!Embedded) {
            // The view is not ready yet (the engine prepares it without
            // blocking): look again rather than give up for the run.
            m_poll->setInterval(kPollMs);
            return true;
        }
        if (OnInit)
            OnInit();
        unsetCursor();
        Connected = true;
        return true;
    });
    if (!ok) {
        m_poll->stop();
        // The restart's result is ignored; the next look comes after the longer
        // kRetryAfterFailureMs.
        m_core.ignoringFailures([&] { return m_engine.start(); });
        m_poll->setInterval(kRetryAfterFailureMs);
    }
}

void TGEPanel::embed()
{
    Embedded = false;
    // The view is asked for only while none is held; m_view is a QPointer, so a deleted view is
    // asked for again.
    if (!m_view) {
        QWidget *view = m_engine.view();
        if (view) {
            view->setParent(this);
            view->setGeometry(rect());
            // Mouse transparency follows the panel's enabled state, as changeEvent keeps it
            // afterwards.
            view->setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
            view->show();
            m_view = view;
            version = m_engine.version();
        }
    }
    // Embedded reflects whether a view is held after the call, so it drops back to false if the
    // view was destroyed.
    Embedded = !m_view.isNull();
    if (!Embedded)
        return;
    VersionText = QStringLiteral("Velmo Globe %1.%2 Build %3")
                      .arg(version.major)
                      .arg(version.minor)
                      .arg(version.build);
    m_core.debugOut(QStringLiteral("Globe Version = ") + VersionText);
}

void TGEPanel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

void TGEPanel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // Disabled, the panel lets clicks through to what lies beneath.
    if (event->type() == QEvent::EnabledChange) {
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
        if (m_view)
            m_view->setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    }
}

double TGEPanel::GetCameraAzimuth()
{
    // Before Connected, each of these getters gives 0 instead of the engine's camera.
    return Connected ? m_engine.camera().azimuth : 0.0;
}

double TGEPanel::GetCameraRange()
{
    return Connected ? m_engine.camera().range : 0.0;
}

double TGEPanel::GetCameraTilt()
{
    return Connected ? m_engine.camera().tilt : 0.0;
}

void TGEPanel::changeCamera(const std::function<void(GlobeCamera &)> &change)
{
    if (!camerasUsable())
        return;
    m_core.ignoringFailures([&] {
        // The change starts from the camera the engine reports, so the fields the lambda leaves
        // alone keep their values.
        GlobeCamera c = m_engine.camera();
        change(c);
        m_engine.setCamera(c, CameraSpeed);
    });
}

void TGEPanel::SetCameraAzimuth(double degrees)
{
    changeCamera([degrees](GlobeCamera &c) { c.azimuth = degrees; });
}

void TGEPanel::SetCameraRange(double metres)
{
    // !(metres > 0) also rejects NaN: 0, -5 or NaN leave the camera unchanged.
    if (!(metres > 0))
        return;
    changeCamera([metres](GlobeCamera &c) { c.range = metres; });
}

void TGEPanel::SetCameraTilt(double degrees)
{
    changeCamera([degrees](GlobeCamera &c) { c.tilt = degrees; });
}

void TGEPanel::FlyTo(double latitude, double longitude, double range, double tilt, double azimuth,
                     double speed)
{
    if (!Connected || !applicationStarted || !Embedded)
        return;
    m_core.ignoringFailures([&] {
        // A lost view is taken again before flying; flyTo still runs if none is found.
        if (!m_view)
            embed();
        GlobeCamera c;
        c.latitude = latitude;
        c.longitude = longitude;
        c.range = range;
        c.tilt = tilt;
        c.azimuth = azimuth;
        m_engine.flyTo(c, speed);
    });
}

void TGEPanel::SetRenderSize(int width, int height)
{
    // No flag is checked here: the size goes to the engine even before it has started.
    m_core.ignoringFailures([&] { m_engine.setRenderSize(QSize(width, height)); });
}

} // namespace velmo
