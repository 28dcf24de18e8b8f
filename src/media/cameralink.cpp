/*
 * Tries a queue of device names one at a time, building each through the factory and starting it.
 * The first that starts becomes m_source, and the watch timer allows it kPictureWaitMs for each
 * picture. If a camera fails or stays silent before its first picture, its reason is recorded and
 * the next device is tried. Once it has delivered, it is reported as lost instead. When the queue
 * is empty, giveUp picks one reason for unavailable. dropSource is the one place a held source is
 * disconnected, stopped and released.
 */
#include "media/cameralink.h"

#include "core/timers.h"
#include "platform/camerasource.h"

namespace velmo {

QString snapshotName(const QUuid &id)
{
    return QStringLiteral("%1-%2-%3")
        .arg(quint32(id.data1))
        .arg(quint16(id.data2))
        .arg(quint16(id.data3));
}

CameraLink::CameraLink(Factory factory, NamedTimer *watch, QObject *parent)
    : QObject(parent), m_factory(std::move(factory)), m_watch(watch)
{}

void CameraLink::start(const QStringList &devices, const QSize &size)
{
    // Closing the old camera first means the new list never mixes with an earlier queue; the
    // reasons are reset so giveUp reports this start only.
    stop();
    m_queue = devices;
    m_size = size;
    m_reasons.clear();
    m_reason.clear();
    tryNext();
}

void CameraLink::stop()
{
    m_queue.clear();
    dropSource();
}

void CameraLink::dropSource()
{
    if (m_watch)
        m_watch->stop();
    m_delivers = false;
    if (!m_source)
        return;
    // m_source is cleared and the signals cut before stop(), so nothing the source emits while
    // stopping reaches onPicture or onFailed.
    CameraSource *source = m_source;
    m_source = nullptr;
    disconnect(source, nullptr, this, nullptr);
    source->stop();
    // It may be the one whose signal is running now.
    source->deleteLater();
}

void CameraLink::tryNext()
{
    while (!m_queue.isEmpty()) {
        const QString device = m_queue.takeFirst();
        // A missing factory or a null result both count as "no camera of this kind", and the loop
        // goes on to the next device.
        CameraSource *source = m_factory ? m_factory(device, m_size, this) : nullptr;
        if (!source) {
            m_reasons << device + QStringLiteral(": no camera of this kind");
            continue;
        }
        // m_source is still null here, so any picture or failure signalled during start() is
        // dropped by the sender checks.
        connect(source, &CameraSource::pictureArrived, this, &CameraLink::onPicture);
        connect(source, &CameraSource::failed, this, &CameraLink::onFailed);
        QString reason;
        if (source->start(&reason)) {
            m_source = source;
            m_delivers = false;
            if (m_watch)
                m_watch->setInterval(kPictureWaitMs);
            return;
        }
        m_reasons << (reason.isEmpty() ? device + QStringLiteral(": cannot open") : reason);
        disconnect(source, nullptr, this, nullptr);
        // Deleted at once: this source never became m_source.
        delete source;
    }
    giveUp();
}

void CameraLink::giveUp()
{
    // A busy or silent camera says more than the nodes that are no camera.
    static const QStringList minor{QStringLiteral(": no video capture"),
                                   QStringLiteral(": not a video device"),
                                   QStringLiteral(": no such device")};
    m_reason.clear();
    // The first reason in try order that is not minor wins, e.g. ["/dev/video0: not a video
    // device", "/dev/video1: cannot open"] reports the second.
    for (const QString &r : std::as_const(m_reasons)) {
        const bool isMinor = std::any_of(minor.begin(), minor.end(),
                                         [&r](const QString &m) { return r.endsWith(m); });
        if (!isMinor) {
            m_reason = r;
            break;
        }
    }
    // All reasons minor gives the first one; an empty device list gives "no camera device found".
    if (m_reason.isEmpty())
        m_reason = m_reasons.value(0, QStringLiteral("no camera device found"));
    emit unavailable(m_reason);
}

void CameraLink::onPicture()
{
    CameraSource *source = m_source;
    // Ignores late signals from a source already dropped but not yet deleted.
    if (!source || sender() != source)
        return;
    // Every picture restarts the wait: a camera that falls silent is lost.
    if (m_watch)
        m_watch->setInterval(kPictureWaitMs);
    if (!m_delivers) {
        m_delivers = true;
        emit started(source);
    }
    // A slot on started may have called stop(), which nulls m_source; the picture is then not
    // passed on.
    if (m_source == source)
        emit pictureArrived(source->picture());
}

void CameraLink::onFailed(const QString &reason)
{
    if (!m_source || sender() != m_source)
        return;
    // Read before dropSource resets it: it decides between lost and trying the next device.
    const bool wasDelivering = m_delivers;
    dropSource();
    if (wasDelivering) {
        m_reason = reason;
        emit lost(reason);
    } else {
        m_reasons << reason;
        tryNext();
    }
}

void CameraLink::watchTick()
{
    if (!m_source)
        return;
    const QString device = m_source->device();
    const bool wasDelivering = m_delivers;
    dropSource();
    if (wasDelivering) {
        m_reason = device + QStringLiteral(": no picture for 5 s");
        emit lost(m_reason);
    } else {
        m_reasons << device + QStringLiteral(": no picture within 5 s");
        tryNext();
    }
}

} // namespace velmo
