#pragma once

#include "controls/roundbutton.h"
#include "controls/wheelanimation.h"

#include <QTimer>

#include <array>

namespace velmo {

// Pictures of the two menu wheels in the skin's "Buttons" folder, in item order.
inline constexpr std::array<const char *, 7> kMainMenuWheelPictures = {
    "anibutton_media.bmp",   "anibutton_poi.bmp",    "anibutton_log.bmp", "anibutton_settings.bmp",
    "anibutton_restart.bmp", "anibutton_camera.bmp", "anibutton_exit.bmp"};
inline constexpr std::array<const char *, 7> kMediaMenuWheelPictures = {
    "anibutton_audio.bmp", "anibutton_video.bmp", "anibutton_webradio.bmp", "anibutton_browser.bmp",
    "anibutton_ge.bmp",    "anibutton_rss.bmp",   "anibutton_weather.bmp"};
// The one picture of every other wheel, also in "Buttons".
inline constexpr const char *kSingleWheelPicture = "anibutton.bmp";

// The controller knob drawn beside a screen's list. Press() shrinks it about
// its centre in five steps; Release() grows it back and then raises
// OnButtonBack. The picture is stretched over the wheel and cut to its ellipse.
class MinMaxWheel : public TjanRoundButton
{
    Q_OBJECT
    Q_PROPERTY(double Scaler READ Scaler WRITE setScaler)

public:
    static constexpr int kAnimationIntervalMs = 23;

    explicit MinMaxWheel(QWidget *parent = nullptr);

    double Scaler() const { return m_animation.scaler(); }
    // Non-positive or non-finite factors are refused and leave the old one.
    void setScaler(double scaler) { m_animation.setScaler(scaler); }

    // Loads the wheel's picture(s) from the "Buttons" folder of skinFolder
    // and shows the first. On false, failureMessage() holds the text to show
    // the user before start-up gives up.
    virtual bool LoadButtonPictures(const QString &skinFolder) = 0;
    QString failureMessage() const { return m_failureMessage; }

    void Press();
    // meaning says what the push that ends here meant (select, back, a long
    // push); the back event carries it, however long the animation runs.
    void Release(quint16 meaning = 0);

    bool isAnimating() const { return m_timer.isActive(); }
    const WheelAnimation &animation() const { return m_animation; }
    QImage shownPicture() const { return m_shown; }

public slots:
    // Driven by the animation timer; public so tests can step it directly. A
    // tick while the wheel is not animating does nothing.
    void animationTick();

signals:
    void OnButtonBack(velmo::MinMaxWheel *sender, quint16 meaning);
    // Raised each time a picture is put on the wheel.
    void shownPictureChanged();

protected:
    void showPicture(const QImage &picture);
    void setFailureMessage(const QString &message) { m_failureMessage = message; }
    void paintEvent(QPaintEvent *event) override;

private:
    WheelAnimation m_animation;
    QTimer m_timer;
    QImage m_shown;
    QString m_failureMessage;
    quint16 m_meaning = 0;
};

// The main menu's wheel: seven pictures, one per menu item.
class TMinMaxImage : public MinMaxWheel
{
    Q_OBJECT
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE setImageIndex)

public:
    explicit TMinMaxImage(QWidget *parent = nullptr);

    // Loads what it can; picture 0 is shown. False when any picture is missing.
    bool LoadButtonPictures(const QString &skinFolder) override;

    int ImageIndex() const { return m_imageIndex; }
    // The same index again changes nothing; an index outside 0..6 is stored
    // but leaves the shown picture as it is.
    void setImageIndex(int index);
    QImage picture(int index) const;
    // Pictures the skin loader has already read; picture 0 is shown.
    void setPictures(const std::array<QImage, 7> &pictures);

protected:
    TMinMaxImage(const std::array<const char *, 7> &files, const char *failureTag, QWidget *parent);

private:
    const std::array<const char *, 7> &m_files;
    const char *m_failureTag;
    std::array<QImage, 7> m_pictures;
    int m_imageIndex = 0;
};

// The media menu's wheel.
class TMinMaxUltraImage : public TMinMaxImage
{
    Q_OBJECT

public:
    explicit TMinMaxUltraImage(QWidget *parent = nullptr);
};

// Every other screen's wheel: one picture, "anibutton.bmp".
class TMinMaxSingleImage : public MinMaxWheel
{
    Q_OBJECT

public:
    explicit TMinMaxSingleImage(QWidget *parent = nullptr);
    bool LoadButtonPictures(const QString &skinFolder) override;
    void setPicture(const QImage &picture) { showPicture(picture); }
};

enum class WheelPictures { MainMenu, MediaMenu, Single };

// How one wheel is set up; the screen that owns it creates it by name and
// names its back handler after it (wheel name + "ButtonBack").
struct MenuWheelSetup
{
    const char *name;
    WheelPictures pictures;
    int left;
    int top;
    int width;
    int height;
    double scaler;
    bool plainLook; // the loader gives it no bevels, black colour, empty caption
};

// clang-format off
inline constexpr std::array<MenuWheelSetup, 18> kMenuWheels = {{
    {"MinMaxImage1", WheelPictures::MainMenu, 159, 198, 78, 159, 0.972, false},
    {"MinMaxUltraImage1", WheelPictures::MediaMenu, 159, 198, 78, 159, 0.975, false},
    {"MinMaxExtraImage1", WheelPictures::Single, 24, 88, 78, 159, 0.972, false},
    {"MinMaxMP3DirImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxMP3PlayImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, false},
    {"MinMaxSettingsImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxVideoImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxRadarImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxLOGImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxCamera1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxGoogleImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxRSSImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxRSSBrowserImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxBrowserImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxWeatherImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxWebRadioImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxWebPlayRadioImage1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
    {"MinMaxFunctions1", WheelPictures::Single, 3, 211, 67, 118, 0.972, true},
}};
// clang-format on

// The entry of that name, or nullptr.
const MenuWheelSetup *findMenuWheelSetup(const QString &name);

// Creates the wheel of an entry (TMinMaxImage, TMinMaxUltraImage or
// TMinMaxSingleImage) with its name, place, size and scaler. Pictures are
// loaded separately with LoadButtonPictures.
MinMaxWheel *createMenuWheel(const MenuWheelSetup &setup, QWidget *parent);

} // namespace velmo
