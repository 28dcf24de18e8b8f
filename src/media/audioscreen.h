#pragma once

#include "core/colourrule.h"
#include "core/simplescreen.h"
#include "media/covers.h"
#include "media/mp5player.h"
#include "media/randomwalk.h"
#include "media/spectrum.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace velmo {

class AudioEngine;
class HapticsControl;
class NamedTimer;
class TBMW7erListbox;
class TBMWRoundpanel;
class TEZTexturePanel;
class TFrameCoverFlow;
class TFrameCube;
class TTextFader;

// The bars of the now-playing view; the colour scheme gives their pen,
// peak and background colours.
class SpectrumBox : public QWidget, public ColorRoleTarget
{
    Q_OBJECT
public:
    explicit SpectrumBox(QWidget *parent = nullptr);
    TSpectrum spectrum;
    void frame(const QVector<float> &magnitudes);

    QList<ColorRole> colorRoles() const override;
    void setRoleColor(ColorRole role, const QColor &color) override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_image;
};

// The audio library and its player on one page: the folder view
// (MP3_Mover_Dir) with the skinned file list, its counter and marks, the
// action menu; the now-playing view (MP3_Mover_Play) with time, state,
// progress, cover and spectrum.
class AudioScreen : public SimpleScreen
{
    Q_OBJECT
protected:
    // The folder view takes its size from the skin after it is built.
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    AudioScreen(HapticsControl &haptics, AudioEngine &engine, QObject *parent = nullptr);

    // --- what the rest of the program lends ---
    std::function<QString()> audioRoot;      // Edit3
    std::function<QString()> defaultCover;   // Edit2
    std::function<bool()> cubeRotates;       // "Animate..." (cuberotate)
    std::function<void()> stopOtherPlayers;  // video and web radio
    std::function<void()> clearCoverFlow;    // before every folder change
    std::function<bool()> coverflowEnabled;  // "Enable Coverflow"
    std::function<QString()> exceptedFolder; // Edit17 while "Except:" is ticked, else empty
    std::function<void(const QString &)> showFileManagerPath; // Edit10, Edit11
    std::function<void(const QString &)> openFileManager;     // "Manage" on the selected entry
    std::function<void(const QString &)> log;                 // system log
    Pick pick = clockSeededPick();

    // The list's row pictures, once the skin folder is known; missing ones
    // are logged and the rows drawn without them.
    void applySkin(const SkinImages &skin) override;

    // --- browser ---
    bool ChangeMP3Dir(const QString &folder);
    // The folder read again after the disk changed under it, the selection
    // kept by name where it still stands, else by row.
    void rereadFolder();
    void Audio_SelectShow();
    void Button1Click();
    void Button2Click();
    void Button4Click();
    void Button6Click();
    void Button60Click();
    void Panel35Click();
    void Panel40Click();
    void Panel104Click();
    void Panel14Click();
    void Panel90Click();
    // The letter panel: opened by "Go to...", a letter previewed while it
    // has the focus, chosen with C.
    void Panel51Click();
    void Panel52Enter(TBMWRoundpanel *button);
    void Panel52Exit(TBMWRoundpanel *button);
    void Panel52Click(TBMWRoundpanel *button);
    // Moves the letter focus, the old letter left and the new one entered.
    void focusLetter(int index);
    bool lettersIn() const;
    // The cover flow rebuilt for the folder shown (none for the excepted one).
    void Button162Click();
    // Fits the list, the cover and the action menu to the folder view's
    // width, the cover shown or not.
    void layoutFolderView(bool coverShown);
    void UpdateMoreIndicators();
    void ShowSelectedCover();
    void SetMP3Selector();
    bool HasItemWithLetter(QChar c) const;
    void SelectFirstWithLetter(QChar c, bool updateSelector);

    // --- player ---
    bool PlayMP3File(const QString &path, bool switchView);
    void MP3TimerTimer();
    void SwitchToNowPlayingTimerTimer();
    void Image3Click();
    void Button9Click();
    void BitBtn2Click();
    void Panel2Click();
    void Panel4Click();
    void Panel11Click();
    void Panel9Click();
    void Panel20Click();
    // "Copy to Fav.": the playing title and its cover into the favourites.
    void Panel3Click();
    // "Set Ambient": the next ambient mode.
    void Panel19Click();
    void ApplyAmbient();
    void PlayRandomFile();
    void SeekMP3Forward(int seconds);
    void SeekMP3Back(int seconds);
    // The cube's turn, every 100 ms while "Animate..." is on and a title plays.
    void MyCadencerTimer();
    // The player part of Stop: nothing plays and no next title follows.
    void stopPlayer();
    bool audioPlayingOrPaused() const { return m_player.IsPlaying(); }

    void MinMaxMP3DirImage1ButtonBack(quint16 meaning);
    void MinMaxExtraImage1ButtonBack(quint16 meaning);
    void MinMaxMP3PlayImage1ButtonBack(quint16 meaning);

    // --- state ---
    bool Mp3Active = false;
    bool RandomMode = false;
    QString RandomRoot;
    QString LastLetterButton = QStringLiteral("Panel52");
    bool CoverflowWasShown = false;
    int AmbientMode = 0;
    TMP5Player &player() { return m_player; }

    // --- controls ---
    TBMW7erListbox *MP3Listbox = nullptr;
    QLabel *selectedmp32 = nullptr;
    QLabel *MoreWaitingAbove_indicator = nullptr;
    QLabel *MoreWaitingBelow_indicator = nullptr;
    QLabel *StaticImage = nullptr;
    QWidget *ipodpanel = nullptr;
    TFrameCoverFlow *CoverFlowView = nullptr;
    QLabel *Ipodlabel = nullptr;
    QWidget *staticpanel = nullptr;
    QWidget *DirActionPanel = nullptr;
    QList<QLabel *> actions; // Panel35, Panel90, Panel51, Panel40, Panel14, Panel104
    int focusedAction = -1;
    QLabel *Label29 = nullptr;
    QLabel *Mp3StatusIndicator = nullptr;
    QLabel *MP3BitRate = nullptr;
    TTextFader *TextFader1 = nullptr;
    // The time bar under Label29 and MP3BitRate, the wheel's bar, and
    // their skin textures kept for "ambient off".
    TEZTexturePanel *EZTexturePanel20 = nullptr;
    TEZTexturePanel *EZTexturePanel21 = nullptr;
    QImage oldtexture1;
    QImage oldtexture2;
    // The letter panel: Panel52 "A" ... Panel77 "Z", Panel78 "$".
    QList<TBMWRoundpanel *> letterButtons;
    int focusedLetter = -1;
    QLabel *MP3FilterLabel = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *PlayMP3Image = nullptr; // the cover, kept hidden
    TFrameCube *FrameCube = nullptr;
    QLabel *panel2 = nullptr;  // "Pause" / "Resume"
    QLabel *Panel20 = nullptr; // "Rnd is Off" / "Rnd is On"
    QLabel *Panel3 = nullptr;  // "Copy to Fav."
    // The options: panel11, Panel19, panel9, panel2, Panel3, Panel4, Panel20.
    enum OptionItem {
        DirectoryItem,
        AmbientItem,
        ReturnItem,
        PauseItem,
        CopyToFavItem,
        StopItem,
        RandomItem
    };
    QList<QLabel *> optionItems;
    int focusedOption = -1;
    void focusOption(int index);
    void runFocusedOption();
    QSlider *MP3ProgressBar = nullptr;
    QSlider *MP3ProgressBar_flickerfree = nullptr;
    SpectrumBox *spectrumBox = nullptr;
    NamedTimer *MP3Timer = nullptr;
    NamedTimer *SwitchToNowPlayingTimer = nullptr;
    NamedTimer *MP3OptionsPanelDisappearTimer = nullptr;
    NamedTimer *MyCadencer = nullptr;

    void focusAction(int index);
    void runFocusedAction();

protected:
    void build(ShellContext &shell) override;

private:
    void setCounter(bool afterFolderChange);
    void setProgressMaximum(int maximum);
    void selectRowOfPlayingTitle();
    void faderOff();
    bool runOnSelected(); // plays the selected row when it is a title

    // Shows the bit rate of the title starting: Open, next and random
    // play do, previous title does not.
    void showBitrate(const QString &path);
    void setBarLabelColour(const QColor &colour);
    // The list beside the letter panel or beside the cover column.
    void placeListBeside(int rightWidth);

    HapticsControl &m_haptics;
    TMP5Player m_player;
    CoverFinder m_covers; // the stars list is read when the screen is built
    TagReader m_tags;
    Core *m_core = nullptr;
    QMetaObject::Connection m_chain;
};

} // namespace velmo
