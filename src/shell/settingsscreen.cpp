/*
 * Sets up the settings screen on SimpleScreen: its panel, wheel and title, the notebook built on
 * that panel, and the routing of keys. Every key goes through settingsKey. There a taker for the
 * current page may claim it first; then the wheel keys F3, Q and C are handled, then any action
 * registered for the current page and key.
 */
#include "shell/settingsscreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/services.h"
#include "input/keys.h"
#include "shell/settingsnotebook.h"

namespace velmo {

namespace {
quint32 pageKey(int page, quint16 key)
{
    // The page sits in the high 16 bits and the key in the low 16, so page 4 with key 0x20 gives
    // 0x40020 and each page has its own key space.
    return quint32(page) << 16 | key;
}

class SettingsKeys : public KeyTable
{
public:
    explicit SettingsKeys(SettingsScreen &screen) : m_screen(screen) {}
    KeyFlow handleKey(quint16 key) override { return m_screen.settingsKey(key); }

private:
    SettingsScreen &m_screen;
};
} // namespace

SettingsScreen::SettingsScreen(Settings &settings, std::function<void()> saveSettings,
                               QObject *parent)
    : SimpleScreen(
          ScreenId::Settings, {"Settings_Mover_Panel"},
          {{"MinMaxSettingsImage1", "Settings_Mover_Panel"}}, "Label49",
          [](SimpleScreen &s, Navigation &nav) {
              // Title and heading both take main-menu caption 3, so renaming that caption renames
              // the screen.
              nav.showTitle(nav.mainCaption(3));
              s.setTitle(nav.mainCaption(3));
              s.shell()->haptics.SetHaptics(2);
              nav.showPage(ScreenId::Settings);
          },
          parent),
      m_settings(settings), m_save(std::move(saveSettings))
{
    // Moving the panel out returns to the start screen through Button5Click.
    onMoveOut(QStringLiteral("Settings_Mover_Panel"), [](Navigation &nav) { nav.Button5Click(); });
    setKeys(std::make_unique<SettingsKeys>(*this));
}

void SettingsScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    m_notebook =
        new SettingsNotebook(mover(QStringLiteral("Settings_Mover_Panel")), m_settings, this);
    connect(wheel(QStringLiteral("MinMaxSettingsImage1")), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxSettingsImage1ButtonBack(meaning); });

    // The exit option is the notebook's own; the group holds its ends.
    Core &core = shell.core;
    // F8 and F9 step the exit option forward and back only while the Exit page is current;
    // core.guarded runs each step with its own code string.
    addPageKey(notebook::ExitPage, vk::F8, [this, &core] {
        core.guarded("0111", [this] { return m_notebook->stepExitOption(+1); });
    });
    addPageKey(notebook::ExitPage, vk::F9, [this, &core] {
        core.guarded("0113", [this] { return m_notebook->stepExitOption(-1); });
    });
}

void SettingsScreen::addPageKey(int notebookPage, quint16 key, std::function<void()> action)
{
    m_pageKeys.insert(pageKey(notebookPage, key), std::move(action));
}

void SettingsScreen::addPageKeyTaker(int notebookPage, std::function<bool(quint16)> take)
{
    m_pageTakers.insert(notebookPage, std::move(take));
}

KeyFlow SettingsScreen::settingsKey(quint16 key)
{
    MinMaxWheel *knob = wheel(QStringLiteral("MinMaxSettingsImage1"));
    // F3 always presses the wheel: which push follows is not known yet.
    if (const auto take = m_pageTakers.constFind(m_notebook->currentPage());
        key != vk::F3 && take != m_pageTakers.constEnd() && (*take)(key)) {
        if ((key == vk::C || key == vk::Q) && knob)
            knob->Release(0);
        return KeyFlow::Continue;
    }
    if (key == vk::F3 && knob)
        knob->Press();
    else if ((key == vk::Q || key == vk::C) && knob)
        knob->Release(key);
    else if (const auto action = m_pageKeys.constFind(pageKey(m_notebook->currentPage(), key));
             action != m_pageKeys.constEnd())
        (*action)();
    return KeyFlow::Continue;
}

void SettingsScreen::MinMaxSettingsImage1ButtonBack(quint16 meaning)
{
    // Meaning Q saves and closes, and meaning C turns the notebook to its next page.
    if (meaning == vk::Q)
        BitBtn1Click();
    else if (meaning == vk::C)
        m_notebook->nextPage();
}

void SettingsScreen::BitBtn1Click()
{
    mover(QStringLiteral("Settings_Mover_Panel"))->MoveOut();
    // The notebook goes back to its first page before saving, so it opens there next time.
    m_notebook->showPage(SettingsNotebook::SystemInformation);
    if (m_save)
        m_save();
}

} // namespace velmo
