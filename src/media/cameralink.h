#pragma once

#include "core/timers.h"
#include "platform/camerasource.h"
#include <QImage>

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace velmo {

// A snapshot's file name without its folder and ".bmp": the first three
// parts of a fresh UUID in decimal, joined by "-" ("3735928559-48879-57005").
QString snapshotName(const QUuid &id);

// Which camera shows, and whether it still delivers. The devices are tried
// in turn; the first that delivers a picture within the wait is kept. One
// that stops delivering (unplugged, taken, failed, silent for the wait) is
// closed and reported. No widgets: the screen and the settings dialogs show
// what it reports.
class CameraLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPictureWaitMs = 5000;
    using Factory =
        std::function<CameraSource *(const QString &device, const QSize &size, QObject *parent)>;

    // `watch` is the timer that ends the wait for a picture; its handler is watchTick().
    CameraLink(Factory factory, NamedTimer *watch, QObject *parent = nullptr);

    // Closes any camera, then tries `devices` in turn. An invalid size takes
    // each device's default.
    void start(const QStringList &devices, const QSize &size);
    // Closes the camera; nothing more is reported.
    void stop();

    // A camera is open: waiting for its first picture or delivering.
    bool isOpen() const { return m_source != nullptr; }
    bool delivers() const { return m_source && m_delivers; }
    CameraSource *source() const { return m_source; }
    // Why no picture shows: the most telling reason of the last start or loss.
    QString reason() const { return m_reason; }

    // The wait for a picture is over.
    void watchTick();

signals:
    // The first picture of a camera came: it is the one shown.
    void started(velmo::CameraSource *source);
    void pictureArrived(const QImage &picture);
    // None of the devices delivered a picture.
    void unavailable(const QString &reason);
    // The camera shown stopped delivering.
    void lost(const QString &reason);

private:
    void tryNext();
    void onPicture();
    void onFailed(const QString &reason);
    void dropSource();
    void giveUp();

    Factory m_factory;
    QPointer<NamedTimer> m_watch;
    QStringList m_queue;
    QSize m_size;
    QStringList m_reasons;
    QPointer<CameraSource> m_source;
    bool m_delivers = false;
    QString m_reason;
};

} // namespace velmo
