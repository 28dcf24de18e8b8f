#pragma once

#include "core/screenid.h"

#include <QWidget>

#include <array>

class QLabel;
class QStackedWidget;

namespace velmo {

class InternetConnectionPanel;
class NamedTimer;
class TachoPanel;
class VirtualControllerPanel;

// The shell's one window: the page stack MP3Con with a page for every
// screen, the overlays over all of them (the inactive cover, the tacho and
// connection panels, the virtual controller) and the info panel. What stands
// on the pages is the screens' business; the window never names one.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // The steps of the start-up sequence that belong to the window.
    void placeForStart();

    QStackedWidget *pages() const { return MP3Con; }
    QWidget *page(int index) const { return m_pages.at(size_t(index)); }
    int currentScreen() const;

    // The info panel: a message that disappears after `ms` milliseconds.
    void setInfoTimer(NamedTimer *timer);
    void showInfo(const QString &message, int ms);
    void InfoPanel_DisappearTimerTimer();
    QWidget *InfoPanel = nullptr;
    QLabel *InfoMessage = nullptr;

    // The cover over the shell while the car's own display is in use.
    void setDisablePanelVisible(bool visible);
    void Disable_ImageClick();
    void setDisablePicture(const QImage &picture);
    QWidget *Disable_panel = nullptr;

    // The overlays over the whole window: the tacho and the connection panel.
    TachoPanel *tachoPanel() const { return m_tachoPanel; }
    InternetConnectionPanel *connectionPanel() const { return m_connectionPanel; }
    bool tachoPanelVisible() const;
    void setTachoPanelVisible(bool visible);
    bool internetConnectionPanelVisible() const;
    void setInternetConnectionPanelVisible(bool visible);

    // The desk's stand-in for the car's controller and steering keys.
    void showVirtualController();
    VirtualControllerPanel *Panel18 = nullptr;

signals:
    // The pointer's right button anywhere on the shell.
    void virtualControllerWanted();
    // The inactive cover was clicked away.
    void coverClicked();
    // The window is asked to close (its own exit paths included).
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *EZTexturePanel1 = nullptr;
    QStackedWidget *MP3Con = nullptr;
    std::array<QWidget *, kScreenCount> m_pages{};
    QLabel *Disable_Image = nullptr;
    NamedTimer *m_infoTimer = nullptr;
    TachoPanel *m_tachoPanel = nullptr;
    InternetConnectionPanel *m_connectionPanel = nullptr;
};

} // namespace velmo
