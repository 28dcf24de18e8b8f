#include "shell/settingsscreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/services.h"
#include "input/keys.h"
#include "shell/settingsnotebook.h"

namespace velmo {

SettingsScreen::SettingsScreen(Settings &settings, std::function<void()> saveSettings,
                               QObject *parent)
    : SimpleScreen(
          ScreenId::Settings, {"Settings_Mover_Panel"},
          {{"MinMaxSettingsImage1", "Settings_Mover_Panel"}}, "Label49",
          [](SimpleScreen &s, Navigation &nav) {
              nav.showTitle(nav.mainCaption(3));
              s.setTitle(nav.mainCaption(3));
              s.shell()->haptics.SetHaptics(2);
              nav.showPage(ScreenId::Settings);
          },
          parent),
      m_settings(settings), m_save(std::move(saveSettings))
{
    onMoveOut(QStringLiteral("Settings_Mover_Panel"), [](Navigation &nav) { nav.Button5Click(); });
}

void SettingsScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    m_notebook =
        new SettingsNotebook(mover(QStringLiteral("Settings_Mover_Panel")), m_settings, this);
    connect(wheel(QStringLiteral("MinMaxSettingsImage1")), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxSettingsImage1ButtonBack(meaning); });
}

void SettingsScreen::MinMaxSettingsImage1ButtonBack(quint16 meaning)
{
    if (meaning == vk::Q)
        BitBtn1Click();
    else if (meaning == vk::C)
        m_notebook->nextPage();
}

void SettingsScreen::BitBtn1Click()
{
    mover(QStringLiteral("Settings_Mover_Panel"))->MoveOut();
    m_notebook->showPage(SettingsNotebook::SystemInformation);
    if (m_save)
        m_save();
}

} // namespace velmo
