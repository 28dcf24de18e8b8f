#pragma once

#include "core/screen.h"

#include <QObject>

#include <array>
#include <functional>

class QLabel;
class QStackedWidget;

namespace velmo {

class Core;
class NamedTimer;
class WindowSystem;
class MenuScreen;

// Owns SetScreen: which screen stands on which page, the switch with each
// screen's own row, the fades of the display. Not a widget: it drives the
// window's page stack and title label.
class Navigator : public QObject, public Navigation
{
    Q_OBJECT
public:
    Navigator(Core &core, WindowSystem &windows, QStackedWidget *pages, QWidget *window,
              QObject *parent = nullptr);

    // The screen standing on its page; a second one for the same page
    // replaces the first.
    void setScreen(Screen *screen);
    Screen *screen(ScreenId id) const { return m_screens[size_t(pageOf(id))]; }
    QWidget *page(ScreenId id) const;

    void setTitleLabel(QLabel *label) { m_title = label; }
    QLabel *titleLabel() const { return m_title; }
    void setMenus(MenuScreen *mainMenu, MenuScreen *mediaMenu);
    // The film options' timer that the way back to the main menu stops.
    void setMovieOptionsTimer(NamedTimer *timer) { m_movieOptionsTimer = timer; }

    void SetScreen(ScreenId screen) override;
    void SetScreen(int page);
    ScreenId currentScreen() const override;
    void showPage(ScreenId screen) override;
    void showTitle(const QString &text) override;
    void setTitleText(const QString &text) override;
    QString titleText() const override;
    QString mainCaption(int index) const override;
    QString mediaCaption(int index) const override;
    void Button5Click() override;
    void FadeScreenOut() override;
    void FadeScreenIn() override;
    void moveCursor(QPoint position) override;
    void repaint() override;

    // Applies a display brightness (0..256, 128 normal); the look sets the
    // gamma ramp. Fades call it nine times.
    std::function<void(int)> SetBrightness;
    // Blocking pause used by the fades; tests record it instead.
    std::function<void(int)> blockFor;

signals:
    void screenChanged(velmo::ScreenId screen);

private:
    Core &m_core;
    WindowSystem &m_windows;
    QStackedWidget *m_pages;
    QWidget *m_window;
    QLabel *m_title = nullptr;
    MenuScreen *m_mainMenu = nullptr;
    MenuScreen *m_mediaMenu = nullptr;
    NamedTimer *m_movieOptionsTimer = nullptr;
    std::array<Screen *, kScreenCount> m_screens{};
};

} // namespace velmo
