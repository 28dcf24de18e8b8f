#pragma once

#include "input/dispatcher.h"

#include <functional>

namespace velmo {

class ControlRegistry;
class Core;
class TForm1;

// The key dispatcher's view of the shell: the window's overlays and focus,
// the wheels by name, the debug channel, and the few keys every screen
// shares (F2, the title keys).
class ShellKeys final : public DispatcherHost
{
public:
    ShellKeys(TForm1 &window, Core &core, ControlRegistry &controls);

    bool debugMode() const override;
    void debugOutput(const QString &text) override;
    void pressWheel(const QString &wheel) override;
    void releaseWheel(const QString &wheel, quint16 meaning) override;
    QString focusedControl() const override;
    bool giveFocus(const QString &control) override;
    bool typingIntoText() const override;
    void setPanelColors(const QString &panel, const QColor &text, const QColor &ground) override;
    QColor menuTextColor() const override;
    void SetHaptics(int mode) override;

    int currentScreen() const override;
    void repaint() override;
    void takeKeyboardFocus() override;
    bool suspendPending() const override;
    bool injectingKeys() const override { return false; }
    void RadarSystemMessageClick() override;
    void Button9Click() override
    {
        if (nextTitle)
            nextTitle();
    }
    void BitBtn2Click() override
    {
        if (previousTitle)
            previousTitle();
    }
    void moveVideo(int) override {}
    void ActiveMovieTimerTimer() override {}
    void showMovieProgress() override {}
    bool tachoPanelVisible() const override;
    void setTachoPanelVisible(bool visible) override;
    bool internetConnectionPanelVisible() const override;
    void setInternetConnectionPanelVisible(bool visible) override;
    void ShowDiskCapacity() override;

    // What the subsystems lend: the speed-camera switch, the disk line, the
    // menu text colour and the haptic feel.
    std::function<void()> radarSwitch;
    std::function<void()> showDiskCapacity;
    std::function<QColor()> textColor;
    std::function<void(int)> haptics;
    // The audio player's next and previous title.
    std::function<void()> nextTitle;
    std::function<void()> previousTitle;

private:
    TForm1 &m_window;
    Core &m_core;
    ControlRegistry &m_controls;
};

} // namespace velmo
