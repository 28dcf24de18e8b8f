#pragma once

#include "platform/camerasource.h"

#include <QImage>
#include <QTimer>

#include <atomic>
#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstAppSink GstAppSink;

namespace velmo {

// A camera read through GStreamer: a source, videoconvert to BGRx and an
// appsink that keeps only the newest picture. The appsink's callback runs on
// GStreamer's streaming thread; it converts at most one picture per 40 ms
// and hands it to the owner's thread, where pictureArrived() is emitted.
// Bus messages are popped on the owner's thread by a timer.
class GstCamera : public CameraSource
{
    Q_OBJECT
public:
    ~GstCamera() override;

    bool start(QString *reason) override;
    void stop() override;
    bool isRunning() const override { return m_pipeline != nullptr; }
    QString device() const override { return m_device; }
    QString description() const override { return m_description; }
    QImage picture() const override { return m_picture; }
    QList<CameraControl> controls() const override;
    bool setControl(const QString &name, int value) override;
    QList<QSize> offeredSizes() const override;
    QString delivered() const override;

    // Pops the bus now (the timer does this every 50 ms).
    void pollBus();

protected:
    GstCamera(QString device, const QSize &size, QObject *parent);
    // Checks the device before the pipeline is built; false with a reason.
    virtual bool probe(QString *reason) = 0;
    // The first element(s) of the pipeline, added to `bin`; returns the
    // element whose source pad carries raw video, and names the element
    // that holds the colour balance.
    virtual GstElement *addSource(GstElement *bin, GstElement **balance, QString *reason) = 0;
    virtual QList<QSize> sizesOfDevice() const;

    QString m_device;
    QSize m_size;
    QString m_description;
    GstElement *m_source = nullptr;

private:
    friend struct GstCameraCallbacks;
    void takePending();
    QString reasonOf(GstMessage *message) const;

    GstElement *m_pipeline = nullptr;
    GstElement *m_balance = nullptr;
    QTimer m_busTimer;
    QImage m_picture;
    std::mutex m_mutex;
    QImage m_pending;
    std::atomic<bool> m_posted{false};
    std::atomic<long long> m_lastHandOut{0};
};

// A Video4Linux2 device (v4l2src). Before the pipeline is built the node is
// opened without blocking and asked whether it captures video
// (VIDIOC_QUERYCAP), so metadata nodes and other devices are refused at once.
class V4l2Camera final : public GstCamera
{
    Q_OBJECT
public:
    // An empty size takes the device's default.
    V4l2Camera(const QString &device, const QSize &size = {}, QObject *parent = nullptr);

protected:
    bool probe(QString *reason) override;
    GstElement *addSource(GstElement *bin, GstElement **balance, QString *reason) override;
    QList<QSize> sizesOfDevice() const override;
};

// GStreamer's moving test picture (videotestsrc, live), 640 x 480 unless a
// size is set; a videobalance element gives it colour controls.
class TestPictureCamera final : public GstCamera
{
    Q_OBJECT
public:
    explicit TestPictureCamera(const QSize &size = {}, QObject *parent = nullptr);

protected:
    bool probe(QString *reason) override;
    GstElement *addSource(GstElement *bin, GstElement **balance, QString *reason) override;
    QList<QSize> sizesOfDevice() const override;
};

} // namespace velmo
