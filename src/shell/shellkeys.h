#pragma once

#include "input/dispatcher.h"

#include <memory>

namespace velmo {

class TForm1;

// The key dispatcher's view of the shell: every step it takes on a screen
// goes through here, to the window's screens and subsystems.
class ShellKeys final : public DispatcherHost
{
public:
    explicit ShellKeys(TForm1 &form);

    bool debugMode() const override;
    void debugOutput(const QString &text) override;
    void pressWheel(const QString &wheel) override;
    void releaseWheel(const QString &wheel) override;
    QString focusedControl() const override;
    bool giveFocus(const QString &control) override;
    void setPanelColors(const QString &panel, const QColor &text, const QColor &ground) override;
    QColor menuTextColor() const override;
    void SetHaptics(int mode) override;

    int currentScreen() const override;
    void SetScreen(int page) override;
    void repaint() override;
    void takeKeyboardFocus() override;
    bool suspendPending() const override;
    bool injectingKeys() const override { return false; }
    void RadarSystemMessageClick() override;
    void Button9Click() override {}
    void BitBtn2Click() override {}
    void moveVideo(int) override {}
    void ActiveMovieTimerTimer() override {}
    void showMovieProgress() override {}
    bool tachoPanelVisible() const override;
    void setTachoPanelVisible(bool visible) override;
    bool internetConnectionPanelVisible() const override;
    void setInternetConnectionPanelVisible(bool visible) override;
    void ShowDiskCapacity() override;
    bool panicPanelVisible() const override { return false; }
    void PanicButtonClick() override {}
    MenuControl &menu(Menu which) override;
    QString mainMenuTitle() const override;
    void Button21Click() override;
    void Button22Click() override;

private:
    TForm1 &m_form;
};

} // namespace velmo
