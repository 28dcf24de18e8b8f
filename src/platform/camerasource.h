#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

// One colour-balance control of a camera (brightness, contrast, ...), in the
// device's own range.
struct CameraControl
{
    QString name;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
};

// One camera that delivers pictures. Everything it reports arrives on the
// thread that owns it; the capture library's own threads never call out.
// Pictures are handed out at most 25 times a second, the newest one each
// time; the screen scales them to its panel.
class CameraSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the device and starts the pictures. False when it cannot be
    // opened at all; `reason` says why ("device busy", "no video capture").
    // A failure found later arrives as failed().
    virtual bool start(QString *reason) = 0;
    // Closes the device; nothing more is reported. Safe to call twice.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // "/dev/video0", or "test" for the test picture.
    virtual QString device() const = 0;
    // The device's own name, once opened ("USB 2.0 Camera (uvcvideo)").
    virtual QString description() const = 0;
    // The newest picture, null before the first.
    virtual QImage picture() const = 0;

    // What the started device offers and delivers.
    virtual QList<CameraControl> controls() const = 0;
    virtual bool setControl(const QString &name, int value) = 0;
    virtual QList<QSize> offeredSizes() const = 0;
    // The format it delivers, as a line ("YUY2 640 x 480, 30 pictures/s").
    virtual QString delivered() const = 0;

signals:
    // A new picture is in picture().
    void pictureArrived();
    // The camera stopped delivering: unplugged, taken away, failed.
    void failed(const QString &reason);
};

// The capture device nodes the machine may offer, in the order they are
// tried when no device is set.
inline constexpr int kCameraNodes = 10;
QStringList videoDeviceNodes();

// The devices a "CameraDevice" setting names: empty means every node of
// `nodes` in turn; otherwise the one device it names ("test" included).
QStringList cameraCandidates(const QString &setting, const QStringList &nodes);

// "640x480" (blanks and an upper-case X allowed); nothing for an empty or
// unreadable text, or a size out of reason.
std::optional<QSize> parseCameraSize(const QString &text);
QString cameraSizeText(const QSize &size);

// Writes the picture as a BMP file, whole or not at all.
bool saveBitmap(const QImage &picture, const QString &path, QString *reason = nullptr);

} // namespace velmo
