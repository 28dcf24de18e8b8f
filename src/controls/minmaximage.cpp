/*
 * Builds the controller wheels shown beside the screens' lists and loads their skin pictures.
 * MinMaxWheel runs the push animation. Press and Release pass the change to its WheelAnimation and
 * start the timer only when the animation asks for it. Each tick then applies the new geometry,
 * stops the timer and raises OnButtonBack as that tick directs. TMinMaxImage holds seven pictures
 * and shows the one its image index names, while TMinMaxSingleImage shows a single picture.
 * createMenuWheel picks the class from an entry's picture kind and gives the wheel its name, place
 * and scaler; pictures are loaded afterwards.
 */
#include "controls/minmaximage.h"

#include "controls/skinpanel.h"
#include "platform/filelookup.h"

#include <QPainter>

namespace velmo {

namespace {

QString buttonFolder(const QString &skinFolder)
{
    // The trailing slash lets the single wheel's failure message append a file name straight onto
    // the folder.
    return withTrailingSlash(findFile(skinFolder, QStringLiteral("Buttons")));
}

} // namespace

MinMaxWheel::MinMaxWheel(QWidget *parent) : TjanRoundButton(parent)
{
    m_timer.setInterval(kAnimationIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &MinMaxWheel::animationTick);
}

void MinMaxWheel::Press()
{
    // The animation receives the current geometry and decides whether a timer run is needed.
    if (m_animation.press(geometry()))
        m_timer.start();
}

void MinMaxWheel::Release(quint16 meaning)
{
    // The meaning is stored before the release, so the OnButtonBack raised by a later tick carries
    // it.
    m_meaning = meaning;
    if (m_animation.release())
        m_timer.start();
}

void MinMaxWheel::animationTick()
{
    if (!m_timer.isActive())
        return;
    const WheelAnimation::Tick step = m_animation.tick();
    // An invalid geometry means the tick moves nothing, and an equal one skips a needless
    // setGeometry.
    if (step.geometry.isValid() && step.geometry != geometry())
        setGeometry(step.geometry);
    // The timer stops before the signal so that a handler calling Press again keeps its new timer
    // run, and isAnimating reads false inside the handler.
    if (step.stopTimer)
        m_timer.stop();
    if (step.buttonBack)
        emit OnButtonBack(this, m_meaning);
}

void MinMaxWheel::showPicture(const QImage &picture)
{
    m_shown = picture;
    update();
    emit shownPictureChanged();
}

void MinMaxWheel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A null picture, either not loaded or missing, falls back to the round button's own face.
    if (m_shown.isNull()) {
        paintFace(painter);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The picture is stretched to the wheel's rect, whose size changes on every animation step, so
    // smooth scaling is turned on.
    painter.drawImage(rect(), m_shown);
}

TMinMaxImage::TMinMaxImage(QWidget *parent)
    : TMinMaxImage(kMainMenuWheelPictures, "MiMaxImage", parent)
{}

// m_files binds to one of the inline constexpr tables, which live for the whole program.
TMinMaxImage::TMinMaxImage(const std::array<const char *, 7> &files, const char *failureTag,
                           QWidget *parent)
    : MinMaxWheel(parent), m_files(files), m_failureTag(failureTag)
{}

bool TMinMaxImage::LoadButtonPictures(const QString &skinFolder)
{
    const QString folder = buttonFolder(skinFolder);
    bool complete = true;
    // Every file is tried even after a miss, so each picture that is found is kept. If only
    // "anibutton_poi.bmp" is missing, picture 1 stays null and complete becomes false.
    for (size_t i = 0; i < m_files.size(); ++i) {
        m_pictures[i] = loadSkinPicture(findFile(folder, QLatin1String(m_files[i])));
        if (m_pictures[i].isNull())
            complete = false;
    }
    // The message is cleared on success, so a reload that now succeeds drops an earlier failure
    // text.
    setFailureMessage(complete ? QString()
                               : folder + QStringLiteral("...  one or more buttons missing (") +
                                     QLatin1String(m_failureTag) +
                                     QStringLiteral("), shutting down..."));
    // Picture 0 is shown even when it is null; paintEvent then draws the button face.
    showPicture(m_pictures[0]);
    return complete;
}

void TMinMaxImage::setPictures(const std::array<QImage, 7> &pictures)
{
    m_pictures = pictures;
    // The index is reset so that ImageIndex matches the picture now shown.
    m_imageIndex = 0;
    showPicture(m_pictures[0]);
}

void TMinMaxImage::setImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    // With index 7 the value is stored and nothing changes on screen; calling setImageIndex(7)
    // again returns early, while setImageIndex(0) shows picture 0.
    if (index >= 0 && index < int(m_pictures.size()))
        showPicture(m_pictures[size_t(index)]);
}

QImage TMinMaxImage::picture(int index) const
{
    if (index >= 0 && index < int(m_pictures.size()))
        return m_pictures[size_t(index)];
    return QImage();
}

TMinMaxUltraImage::TMinMaxUltraImage(QWidget *parent)
    : TMinMaxImage(kMediaMenuWheelPictures, "MinMaxUltraImage", parent)
{}

TMinMaxSingleImage::TMinMaxSingleImage(QWidget *parent) : MinMaxWheel(parent) {}

bool TMinMaxSingleImage::LoadButtonPictures(const QString &skinFolder)
{
    const QString folder = buttonFolder(skinFolder);
    const QImage picture = loadSkinPicture(findFile(folder, QLatin1String(kSingleWheelPicture)));
    // A miss returns before showPicture, so the wheel keeps whatever it showed before.
    if (picture.isNull()) {
        setFailureMessage(folder + QLatin1String(kSingleWheelPicture) +
                          QStringLiteral(" not found, shutting down..."));
        return false;
    }
    setFailureMessage(QString());
    showPicture(picture);
    return true;
}

const MenuWheelSetup *findMenuWheelSetup(const QString &name)
{
    // The search compares exact names across the 18 entries; the first match is returned.
    for (const MenuWheelSetup &setup : kMenuWheels) {
        if (name == QLatin1String(setup.name))
            return &setup;
    }
    return nullptr;
}

MinMaxWheel *createMenuWheel(const MenuWheelSetup &setup, QWidget *parent)
{
    MinMaxWheel *wheel = nullptr;
    switch (setup.pictures) {
    case WheelPictures::MainMenu:
        wheel = new TMinMaxImage(parent);
        break;
    case WheelPictures::MediaMenu:
        wheel = new TMinMaxUltraImage(parent);
        break;
    case WheelPictures::Single:
        wheel = new TMinMaxSingleImage(parent);
        break;
    }
    wheel->setObjectName(QLatin1String(setup.name));
    wheel->setGeometry(setup.left, setup.top, setup.width, setup.height);
    wheel->setScaler(setup.scaler);
    // Plain entries get black and an empty caption; the others keep the round button's own colour
    // and caption.
    if (setup.plainLook) {
        wheel->setColor(Qt::black);
        wheel->setCaption(QString());
    }
    return wheel;
}

} // namespace velmo
