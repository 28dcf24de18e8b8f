#pragma once

#include "core/settingspages.h"

#include <QObject>
#include <QStringList>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace velmo {

class MinMaxWheel;
class TBMW7erMovePanel;
struct Settings;

// The settings screen: its sliding panel holds the wheel strip and the
// notebook of eleven pages. Pages owned by other subsystems are filled by
// them through page(); this class keeps the system log, the exit option and
// the menu caption pages.
class SettingsNotebook : public QObject
{
    Q_OBJECT
public:
    using Page = notebook::Page;
    static constexpr Page SystemInformation = notebook::SystemInformation;
    static constexpr Page DirsStuff = notebook::DirsStuff;
    static constexpr Page ExitPage = notebook::ExitPage;
    static constexpr Page StringsPage = notebook::StringsPage;
    static constexpr Page PageCount = notebook::PageCount;

    SettingsNotebook(TBMW7erMovePanel *panel, Settings &settings, QObject *parent = nullptr);

    static QStringList pageCaptions();
    // The notebook's look: dark pages in the skin's colours, the skin's
    // orange for what is ticked, chosen or focused.
    static QString styleSheet();

    QTabWidget *TabbedNotebook1 = nullptr;
    QPlainTextEdit *SysMemo = nullptr;
    QLabel *Label16 = nullptr;
    QButtonGroup *RadioGroup1 = nullptr;
    QWidget *RadioGroup1Box = nullptr; // the exit options as drawn, object name "RadioGroup1"
    QPlainTextEdit *Memo7 = nullptr;
    QPlainTextEdit *Memo8 = nullptr;

    QWidget *page(int index) const;
    int currentPage() const;
    void showPage(int index);
    // The controller's select on the settings wheel: the next page, wrapping.
    void nextPage();
    // The controller's turn on the page "Exit": the next or previous option,
    // held at the ends; from no option back, the first. False when the group
    // has no options to step.
    bool stepExitOption(int delta);

    // Puts the values of the settings into the controls (after the file was read).
    void showSettings();

private:
    Settings &m_settings;
    bool m_showing = false;
};

} // namespace velmo
