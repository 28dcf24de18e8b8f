#pragma once

#include "core/simplescreen.h"
#include "media/cameralink.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;

namespace velmo {

class CameraSource;

// videoarea: black, with the no-camera text in white, covered by the
// camera's picture (scaled to the panel, its shape kept) while one arrives.
class CameraView : public QWidget
{
    Q_OBJECT
public:
    static const QString kNoCameraText;
    explicit CameraView(QWidget *parent = nullptr);

    void showPicture(const QImage &picture);
    void clearPicture();
    bool showsPicture() const { return !m_picture.isNull(); }
    // The text a viewer reads: the no-camera text, or nothing over a picture.
    QString shownText() const;
    QLabel *noCameraText = nullptr;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QImage m_picture;
};

// The rear camera (page 10): the live picture in videoarea on cameramover,
// snapshots to "rearcam snaps", the camera wheel MinMaxCamera1. A camera is
// open only while this screen or one of the settings dialogs shows; leaving
// either closes it.
class CameraScreen : public SimpleScreen
{
    Q_OBJECT
public:
    explicit CameraScreen(QObject *parent = nullptr);
    ~CameraScreen() override;

    // Where cameras come from; empty: V4L2 devices and "test" for the test
    // picture. Tests put fakes here.
    static CameraLink::Factory cameraFactory;
    // The device nodes tried when no device is set; empty: /dev/video0 ... 9.
    static std::function<QStringList()> deviceNodes;

    // [Linux] CameraDevice (empty: the first node that delivers; a path; "test")
    // and CameraSize ("640x480"; empty: the device's default).
    QString CameraDevice;
    QString CameraSize;
    void loadSettings(const IniFile &ini, bool readFailed) override;
    void saveSettings(SettingsWriter &w) const override;

    void StartCamera();
    void StopCamera();
    void TakeSnapshot();
    void MinMaxCamera1ButtonBack(quint16 meaning);

    bool hasKeys() const override { return true; }
    KeyFlow handleKey(quint16 key) override;
    void shutdown() override { StopCamera(); }

    CameraLink *link() const { return m_link; }
    // The settings dialogs hold the camera open while they show.
    void holdForDialog(bool held);

    CameraView *videoarea = nullptr;
    QLabel *VideoLabel = nullptr;

signals:
    // What the camera shows changed (started, a picture, none): the
    // settings dialogs follow it.
    void cameraChanged();

protected:
    void build(ShellContext &shell) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inUse() const;
    void noPicture(const QString &reason);
    void layoutVideo();

    CameraLink *m_link = nullptr;
    bool m_dialog = false;
};

} // namespace velmo
