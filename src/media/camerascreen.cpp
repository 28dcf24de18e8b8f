/*
 * Shows the rear camera on a sliding page. build puts a CameraView and a status label on the mover
 * panel. It creates a CameraLink that uses the injected cameraFactory or openCamera, with a named
 * timer as its watch, and registers the settings page. Finishing the slide-in calls StartCamera,
 * and the link's signals then fill the view, name the device or show why no picture came. The
 * camera is stopped when the page hides with no dialog holding it, or when a picture arrives while
 * the screen is not in use. The wheel's C saves a snapshot; Q stops the camera and slides out to
 * the start screen.
 */
#include "media/camerascreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "core/settingspages.h"
#include "core/settingswriter.h"
#include "core/timers.h"
#include "media/camerasettings.h"
#include "platform/camerasource.h"
#include "platform/gstcamera.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>

namespace velmo {

namespace {
const QString kMover = QStringLiteral("cameramover");
const QString kWheel = QStringLiteral("MinMaxCamera1");
const QString kLinux = QStringLiteral("Linux");
// Right of the wheel's strip, with the status line below.
constexpr int kStripWidth = 74;
constexpr int kMargin = 6;
constexpr int kStatusHeight = 24;

// "test" in any letter case gives the test-picture source; any other name is opened as a V4L2
// device node.
CameraSource *openCamera(const QString &device, const QSize &size, QObject *parent)
{
    if (device.compare(QLatin1String("test"), Qt::CaseInsensitive) == 0)
        return new TestPictureCamera(size, parent);
    return new V4l2Camera(device, size, parent);
}
} // namespace

const QString CameraView::kNoCameraText =
    QStringLiteral("No USB Camera detected - check cables and driver settings !");

CameraView::CameraView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("videoarea"));
    // paintEvent fills the whole rect black, so nothing beneath needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    noCameraText = new QLabel(kNoCameraText, this);
    noCameraText->setObjectName(QStringLiteral("videoareaText"));
    // Plain text, since the label later shows reasons built from device names and driver messages.
    noCameraText->setTextFormat(Qt::PlainText);
    noCameraText->setAlignment(Qt::AlignCenter);
    noCameraText->setWordWrap(true);
    noCameraText->setStyleSheet(
        QStringLiteral("color: white; background: transparent; font-size: 16px;"));
}

void CameraView::showPicture(const QImage &picture)
{
    // A null picture is ignored, so the last good picture and the hidden text stay as they are.
    if (picture.isNull())
        return;
    m_picture = picture;
    noCameraText->hide();
    update();
}

void CameraView::clearPicture()
{
    m_picture = QImage();
    noCameraText->show();
    update();
}

QString CameraView::shownText() const
{
    return showsPicture() ? QString() : noCameraText->text();
}

void CameraView::resizeEvent(QResizeEvent *)
{
    // Keeps 10 px free at each side for the wrapped message.
    noCameraText->setGeometry(rect().adjusted(10, 0, -10, 0));
}

void CameraView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    // The panel's size, the picture's shape: black bars where they differ.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    p.drawImage(target, m_picture);
}

// Hooks that stay empty unless set; then build uses openCamera and StartCamera uses
// videoDeviceNodes.
CameraLink::Factory CameraScreen::cameraFactory;
std::function<QStringList()> CameraScreen::deviceNodes;

CameraScreen::CameraScreen(QObject *parent)
    : SimpleScreen(
          ScreenId::Camera, {kMover}, {{kWheel, kMover}}, {},
          [](SimpleScreen &s, Navigation &nav) {
              nav.showPage(ScreenId::Camera);
              s.mover(kMover)->MoveIn();
          },
          parent)
{
    onMoveOut(kMover, [](Navigation &nav) {
        nav.SetScreen(ScreenId::Start);
        nav.repaint();
    });
}

CameraScreen::~CameraScreen()
{
    // Closes the camera while the screen is still whole; the link, a child, is destroyed only
    // after this body runs.
    if (m_link)
        m_link->stop();
}

void CameraScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    TBMW7erMovePanel *panel = mover(kMover);
    videoarea = new CameraView(panel);
    videoarea->hide();
    VideoLabel = new QLabel(panel);
    VideoLabel->setObjectName(QStringLiteral("VideoLabel"));
    VideoLabel->setTextFormat(Qt::PlainText);
    VideoLabel->setStyleSheet(QStringLiteral("color: #dfe8ef; font-size: 13px;"));
    layoutVideo();
    // The panel is watched for resizes; the page for resizes and for hiding.
    panel->installEventFilter(this);
    page()->installEventFilter(this);

    connect(panel, &TBMW7erMovePanel::OnMoveInComplete, this, [this] { StartCamera(); });
    connect(wheel(kWheel), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxCamera1ButtonBack(meaning); });

    NamedTimer *watch = shell.timers.add(QStringLiteral("CameraPictureTimer"),
                                         QStringLiteral("CameraPictureTimerTimer"));
    // A set cameraFactory replaces openCamera for every device tried.
    const CameraLink::Factory factory =
        cameraFactory ? cameraFactory : CameraLink::Factory(openCamera);
    m_link = new CameraLink(factory, watch, this);
    connect(watch, &NamedTimer::timeout, m_link, &CameraLink::watchTick);
    connect(m_link, &CameraLink::started, this, [this](CameraSource *source) {
        VideoLabel->setText(source->device() + QStringLiteral(": ") + source->description());
        emit cameraChanged();
    });
    connect(m_link, &CameraLink::pictureArrived, this, [this](const QImage &picture) {
        // A camera is open only while it is looked at.
        if (!inUse()) {
            StopCamera();
            return;
        }
        videoarea->showPicture(picture);
    });
    // A start that found nothing and a camera that stopped delivering end the same way: blank
    // view, reason shown and logged.
    connect(m_link, &CameraLink::unavailable, this, &CameraScreen::noPicture);
    connect(m_link, &CameraLink::lost, this, &CameraScreen::noPicture);

    auto *settings = new CameraSettings(*this);
    shell.screens.addSettingsPage(notebook::RearCam, settings, 0);
    // The controller chooses the page's buttons and works an open dialog.
    shell.screens.addSettingsKeyTaker(
        notebook::RearCam, [settings](quint16 key) { return settings->controllerKey(key); });
}

void CameraScreen::layoutVideo()
{
    TBMW7erMovePanel *panel = mover(kMover);
    // Slid in, the panel stands at MinLeft: what lies beyond the page is not seen.
    const int seen = std::min(panel->width(), page()->width() - panel->MinLeft());
    const int w = seen - kStripWidth - 2 * kMargin;
    const int h = panel->height() - kStatusHeight - 3 * kMargin;
    videoarea->setGeometry(kStripWidth + kMargin, kMargin, w, h);
    VideoLabel->setGeometry(kStripWidth + kMargin, 2 * kMargin + h, w, kStatusHeight);
}

bool CameraScreen::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == mover(kMover) || watched == page()) && event->type() == QEvent::Resize)
        layoutVideo();
    // The page gives way to another screen: its camera closes.
    if (watched == page() && event->type() == QEvent::Hide && !m_dialog)
        StopCamera();
    return SimpleScreen::eventFilter(watched, event);
}

bool CameraScreen::inUse() const
{
    // In use while a dialog holds the camera or while Camera is the current screen.
    return m_dialog || (shell() && shell()->navigation.currentScreen() == ScreenId::Camera);
}

void CameraScreen::holdForDialog(bool held)
{
    // While held, hiding the page does not stop the camera, so a settings dialog can keep showing
    // it.
    m_dialog = held;
}

void CameraScreen::noPicture(const QString &reason)
{
    videoarea->clearPicture();
    VideoLabel->setText(reason);
    shell()->core.LogSystemLine(QStringLiteral("Rear camera: ") + reason);
    emit cameraChanged();
}

void CameraScreen::loadSettings(const IniFile &ini, bool)
{
    // Both come from the "Linux" section and default to empty.
    CameraDevice = ini.readString(kLinux, QStringLiteral("CameraDevice"), QString());
    CameraSize = ini.readString(kLinux, QStringLiteral("CameraSize"), QString());
}

void CameraScreen::saveSettings(SettingsWriter &w) const
{
    w.writeString(kLinux, QStringLiteral("CameraDevice"), CameraDevice);
    w.writeString(kLinux, QStringLiteral("CameraSize"), CameraSize);
}

void CameraScreen::StartCamera()
{
    layoutVideo();
    videoarea->show();
    videoarea->clearPicture();
    VideoLabel->setText(QStringLiteral("Starting camera..."));
    const QStringList nodes = deviceNodes ? deviceNodes() : videoDeviceNodes();
    // A size that does not parse becomes an invalid QSize, so each device uses its default size.
    const QSize size = parseCameraSize(CameraSize).value_or(QSize());
    m_link->start(cameraCandidates(CameraDevice, nodes), size);
    emit cameraChanged();
}

void CameraScreen::StopCamera()
{
    if (!m_link)
        return;
    // Read before stop: the label is cleared and cameraChanged emitted only if a camera was open,
    // but the picture is cleared every time.
    const bool wasOpen = m_link->isOpen();
    m_link->stop();
    videoarea->clearPicture();
    if (wasOpen) {
        VideoLabel->clear();
        emit cameraChanged();
    }
}

void CameraScreen::TakeSnapshot()
{
    Core &core = shell()->core;
    // Each snapshot gets a fresh UUID, so names do not repeat from one shot to the next.
    const QString name = snapshotName(QUuid::createUuid());
    core.guarded("0128",
                 [&] { core.PlayWaveAsync(core.programFile(QStringLiteral("camera.wav"))); });
    const QString folder = core.ProgramFolder + QStringLiteral("rearcam snaps");
    // If mkpath fails, the save below fails too and is logged as not saved.
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".bmp");
    // The picture on show, at the size the camera delivers it.
    const QImage picture = m_link->delivers() ? m_link->source()->picture() : QImage();
    if (picture.isNull()) {
        core.LogSystemLine(QStringLiteral("Snapshot not saved: no camera picture"));
        return;
    }
    if (saveBitmap(picture, path))
        core.LogSystemLine(path);
    else
        core.LogSystemLine(QStringLiteral("Snapshot not saved: ") + path);
}

void CameraScreen::MinMaxCamera1ButtonBack(quint16 meaning)
{
    // Meanings other than C and Q do nothing.
    if (meaning == vk::C) {
        TakeSnapshot();
    } else if (meaning == vk::Q) {
        StopCamera();
        videoarea->hide();
        mover(kMover)->MoveOut();
    }
}

KeyFlow CameraScreen::handleKey(quint16 key)
{
    MinMaxWheel *w = wheel(kWheel);
    // F3, C and Q are taken by the wheel and stop here; every other key goes on to later handlers.
    if (key == vk::F3)
        w->Press();
    else if (key == vk::C || key == vk::Q)
        w->Release(key);
    else
        return KeyFlow::Continue;
    return KeyFlow::Stop;
}

} // namespace velmo
