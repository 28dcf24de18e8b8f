/*
 * A camera double that a test drives by hand. start() counts each attempt and either refuses with
 * the device name in front of `refuse` or marks the camera running. While it runs, it reports the
 * `balance` controls, the offered sizes and a fixed delivery format. deliver() and fail() push a
 * one-colour picture or a failure through the CameraSource signals. Once the camera stops,
 * controls, sizes and format read empty, but picture() keeps the last image it delivered.
 */
#pragma once

#include "platform/camerasource.h"

#include <QColor>

namespace velmo {

// A camera the test drives: it starts or refuses as told, and delivers a
// picture or fails when the test says so.
class FakeCamera final : public CameraSource
{
    Q_OBJECT
public:
    explicit FakeCamera(QString device, QObject *parent = nullptr)
        : CameraSource(parent), m_device(std::move(device))
    {}

    // Set before start: the reason it refuses with.
    QString refuse;
    QList<CameraControl> balance{{QStringLiteral("Brightness"), 0, 255, 128},
                                 {QStringLiteral("Contrast"), 0, 100, 50}};
    QList<QSize> sizes{QSize(320, 240), QSize(640, 480)};
    // Counts every call of start, refused ones included.
    int starts = 0;

    bool start(QString *reason) override
    {
        ++starts;
        // An empty `refuse` lets start succeed.
        if (!refuse.isEmpty()) {
            if (reason)
                *reason = m_device + QStringLiteral(": ") + refuse;
            return false;
        }
        m_running = true;
        return true;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    QString device() const override { return m_device; }
    QString description() const override { return QStringLiteral("Fake Camera (fake)"); }
    QImage picture() const override { return m_picture; }
    QList<CameraControl> controls() const override
    {
        return m_running ? balance : QList<CameraControl>();
    }
    bool setControl(const QString &name, int value) override
    {
        // Works on `balance` even while the camera is stopped and clamps to each control's range:
        // Contrast set to 150 stores 100, and Brightness set to -5 stores 0. An unknown name
        // changes nothing and returns false.
        for (CameraControl &c : balance) {
            if (c.name == name) {
                c.value = qBound(c.minimum, value, c.maximum);
                return true;
            }
        }
        return false;
    }
    QList<QSize> offeredSizes() const override { return m_running ? sizes : QList<QSize>(); }
    QString delivered() const override
    {
        return m_running ? QStringLiteral("YUY2 640 x 480, 30 pictures/s") : QString();
    }

    // A picture of the given size, filled with one colour.
    void deliver(QSize size = QSize(640, 480), QColor colour = Qt::darkCyan)
    {
        // A stopped camera ignores deliver and fail, so the test must start it first.
        if (!m_running)
            return;
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        m_picture = picture;
        emit pictureArrived();
    }
    void fail(const QString &reason)
    {
        if (!m_running)
            return;
        // Running is cleared before the signal, so a directly connected slot sees isRunning()
        // false.
        m_running = false;
        emit failed(m_device + QStringLiteral(": ") + reason);
    }

private:
    QString m_device;
    QImage m_picture;
    bool m_running = false;
};

} // namespace velmo
