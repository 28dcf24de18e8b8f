#pragma once

#include "core/simplescreen.h"

#include <functional>

class QLabel;

namespace velmo {

class Core;
class HapticsControl;
class NamedTimer;
class TBMW7erListbox;
class VideoPlayerScreen;

// Page 5, the film library: the folder view Video_Mover_Dir with the
// skinned file list, its counter, the marks over and under it, the error
// panel of a film that could not be played, and the wheel that enters
// folders, plays films and DVD folders, goes up and leaves.
class VideoScreen : public SimpleScreen
{
    Q_OBJECT
public:
    static constexpr int kErrorShownMs = 5000;

    explicit VideoScreen(HapticsControl &haptics, QObject *parent = nullptr);

    VideoPlayerScreen *player = nullptr;
    std::function<void(const QString &)> log; // system log

    void applySkin(const SkinImages &skin) override;

    // The library's folder (the settings' "Movie path" and Button14).
    bool setVideoFolder(const QString &folder);
    // The codec of the selected row; a folder row has none, a DVD folder's is "MPG".
    void SetVideoSelector();
    void Button17Click(); // next row, no wrap
    void Button18Click(); // previous row, no wrap
    void Button20Click(); // up one folder
    void VideoListboxClick();
    void MinMaxVideoImage1ButtonBack(quint16 meaning);
    void UpdateMoreIndicators();
    // The film that ended: the next row (the last wraps to row 0); its path
    // when it holds a file, else empty.
    QString selectNextAfterEnd();
    void showPlayError(const QString &text);
    void VideErrorPanelDisappearTimerTimer();
    // "< Media": the folder view leaves, towards the media menu.
    void slideOutToMedia();

    QString CurrentCodec;

    TBMW7erListbox *VideoListBox = nullptr;
    QLabel *selectedvid = nullptr;
    QLabel *MoreWaitingAbove_indicator2 = nullptr;
    QLabel *MoreWaitingBelow_indicator2 = nullptr;
    QWidget *VideErrorPanel = nullptr;
    QLabel *VideErrorLabel = nullptr;
    NamedTimer *VideErrorPanelDisappearTimer = nullptr;

protected:
    void build(ShellContext &shell) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void row(Navigation &nav);
    void setCounter();

    HapticsControl &m_haptics;
    Core *m_core = nullptr;
    QString m_root;             // the library's folder as set
    bool m_rootPending = false; // it was missing: not listed yet
};

} // namespace velmo
