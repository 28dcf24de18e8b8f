#pragma once

#include "shell/colorbinding.h"
#include "shell/colors.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace velmo {

class BrightnessKnob;
class ColorScheme;
class Core;
struct Settings;

// The round turn knob of the page "Screen": a face with a pointer from
// −128 (far left) over 0 (straight up) to +128 (far right). The mouse wheel
// asks for a step; the owner decides what the step does.
class TAudiTurnKnob : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Range = 128;
    explicit TAudiTurnKnob(QWidget *parent = nullptr);

    int position() const { return m_position; }
    // Clamped to −128 .. 128.
    void setPosition(int position);
    // Pointer angle in degrees clockwise from straight up: −135 .. 135.
    double pointerAngle() const;

signals:
    void stepRequested(int delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_position = 0;
};

// A filled colour field that reports clicks: the colour slots and the skin
// colour panel. Its caption, if any, is drawn in black or white, whichever
// reads better on the colour.
class TColorSwatch : public QWidget
{
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_color = Qt::black;
    QString m_caption;
};

// A group of radio buttons with one selected item (or none, −1), whose item
// colour changecolors sets (role Items).
class TRadioGroup : public QWidget, public ColorRoleTarget
{
    Q_OBJECT
public:
    TRadioGroup(const QStringList &items, int columns, QWidget *parent = nullptr);

    int itemIndex() const { return m_index; }
    // An index that is not an item selects nothing.
    void setItemIndex(int index);
    int count() const { return int(m_buttons.size()); }
    QRadioButton *button(int index) const;

    QList<ColorRole> colorRoles() const override;
    void setRoleColor(ColorRole role, const QColor &color) override;

signals:
    // The user picked an item with the mouse.
    void itemClicked(int index);

private:
    QList<QRadioButton *> m_buttons;
    QButtonGroup *m_group = nullptr;
    int m_index = -1;
};

// How the pages ask the user: replaced in tests, so nothing modal opens.
struct LookDialogs
{
    // Nothing when the dialog was cancelled.
    std::function<std::optional<QColor>(const QColor &initial)> chooseColor;
    // Empty when the picker was cancelled.
    std::function<QString(const QString &startFolder)> chooseFolder;

    // The platform's colour dialog and folder picker (no folder creation).
    static LookDialogs platform(QWidget *dialogParent);
};

// Settings page "Screen": the brightness knob and the test picture.
class ScreenSettingsPage : public QWidget
{
    Q_OBJECT
public:
    // Takes over the knob's label and turn-knob callbacks.
    explicit ScreenSettingsPage(BrightnessKnob &knob, QWidget *parent = nullptr);

    QSlider *Knob1 = nullptr; // hidden; follows the knob's position 0 .. 256
    TAudiTurnKnob *AudiTurnKnob3 = nullptr;
    QLabel *BrightnessLabel = nullptr;
    QLabel *Image5 = nullptr;

    void setTestPicture(const QImage &picture);
    QString brightnessText() const;

private:
    void showKnob(int turnPosition);
    BrightnessKnob &m_knob;
};

// Settings page "Color": the ten colour slots, the scheme selector, the skin
// colour and the skin folder.
class ColorSettingsPage : public QWidget
{
    Q_OBJECT
public:
    ColorSettingsPage(ColorScheme &scheme, Settings &settings, Core &core,
                      QWidget *parent = nullptr);

    TRadioGroup *RadioGroup2 = nullptr;
    std::array<TColorSwatch *, 10> cpx{}; // cpx1 … cpx10
    TColorSwatch *Panel39 = nullptr;
    QPushButton *Skinchoose = nullptr;

    LookDialogs dialogs;
    // Called after a new skin folder was chosen, in this order.
    std::function<void()> saveSettings;
    std::function<void()> restart;

    // Choose a new colour for slot 0 … 9; MenuTextColor stays as it is.
    void cpx1Click(int slot);
    void Panel39Click();
    void SkinchooseClick();
    // The controller's turn: RadioGroup2 one item on or back, held inside
    // 1 … 10 (from no selection either way: the first); then the slot's colour
    // becomes MenuTextColor and changecolors runs. Returns the new item.
    int stepColourScheme(int delta);
    // Slots, skin colour and selector from the settings (after they were read).
    void showSettings();

private:
    ColorScheme &m_scheme;
    Settings &m_settings;
    Core &m_core;
};

// Settings page "Main Image, ports && Sound": the main-screen picture.
class MainImageSettingsPage : public QWidget
{
    Q_OBJECT
public:
    // `files` (FileListBox1) and `index` (Global_filelist_index) are the
    // main window's and must outlive the page.
    MainImageSettingsPage(Core &core, Settings &settings, const QStringList &files, int &index,
                          QWidget *parent = nullptr);

    QLabel *Image14 = nullptr;
    QPushButton *Button21 = nullptr; // "Next"
    QPushButton *Button22 = nullptr; // "Prev"

    // Puts a newly loaded picture into Image1 on page 0.
    std::function<void(const QImage &)> showMainPicture;

    void Button21Click() { stepPicture(+1); }
    void Button22Click() { stepPicture(-1); }
    // Steps the list; Edit1 takes the new entry's path. Returns whether a
    // picture was shown: an entry that cannot be loaded keeps the old one.
    bool stepPicture(int delta);
    // The preview from Edit1 (after the settings were read).
    void showSettings();

private:
    Core &m_core;
    Settings &m_settings;
    const QStringList &m_files;
    int &m_index;
};

} // namespace velmo
