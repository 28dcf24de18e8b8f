/*
 * Builds the settings notebook on the sliding panel: eleven tabs named after their captions, then
 * fills the system-information, exit and strings pages, leaving the others empty for their owners.
 * The exit radio group and the two caption memos write into the shared Settings as the user
 * changes them. showSettings copies the Settings back into those controls, with m_showing
 * suppressing the memo handlers meanwhile. Page stepping and exit-option stepping serve the
 * controller's keys.
 */
#include "shell/settingsnotebook.h"

#include "controls/movepanel.h"
#include "core/core.h"
#include "shell/colorbinding.h"
#include "shell/settings.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo {

namespace {
QStringList memoLines(const QPlainTextEdit *memo)
{
    // One trailing empty line is dropped: "a\nb\n" gives [a, b], and an empty memo gives an empty
    // list rather than one blank line.
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The box of the exit options: the colour scheme gives it its background and
// its items their colour.
class ExitOptionBox : public QWidget, public ColorRoleTarget
{
public:
    explicit ExitOptionBox(QWidget *parent = nullptr) : QWidget(parent)
    {
        // The object name lets style and colour rules aimed at RadioGroup1 find the drawn box, and
        // WA_StyledBackground makes a plain QWidget paint its style-sheet background.
        setObjectName(QStringLiteral("RadioGroup1"));
        setAttribute(Qt::WA_StyledBackground);
    }
    QList<ColorRole> colorRoles() const override { return {ColorRole::Items}; }
    void setRoleColor(ColorRole role, const QColor &color) override
    {
        // Only the items role is acted on; any other role is ignored.
        if (role == ColorRole::Items)
            ColorBinding::setItemsColor(this, color);
    }
};
} // namespace

QStringList SettingsNotebook::pageCaptions()
{
    return {QStringLiteral("System Information"),
            QStringLiteral("Screen"),
            QStringLiteral("Dirs stuff"),
            QStringLiteral("Rear Cam"),
            QStringLiteral("Exit"),
            QStringLiteral("Color"),
            QStringLiteral("Main Image, ports && Sound"),
            QStringLiteral("Help"),
            QStringLiteral("CANUSB"),
            QStringLiteral("Strings"),
            QStringLiteral("Special")};
}

QString SettingsNotebook::styleSheet()
{
    // No text colour here for the controls the colour scheme colours: the
    // scheme writes theirs into their own style sheets, which win.
    return QStringLiteral(
        "QTabWidget::pane { border: 1px solid #5d7384; background: #10161c; top: -1px; }"
        "QTabBar::tab { color: #c5d3de; background: #1a232b; border: 1px solid #33424e; "
        "border-bottom: none; padding: 3px 2px; margin-right: 1px; font-size: 10px; }"
        "QTabBar::tab:selected { color: white; background: #2d3c48; "
        "border-top: 2px solid #ff8000; }"
        // Eleven captions are wider than the strip: it scrolls, with arrows
        // that show on the dark ground.
        "QTabBar::scroller { width: 48px; }"
        "QTabBar QToolButton { color: white; background: #2d3c48; border: 1px solid #8fa6b8; }"
        "QTabBar QToolButton:pressed { background: #ff8000; }"
        "QTabBar QToolButton:disabled { color: #5d6a74; border-color: #33424e; }"
        "QWidget { color: #dfe8ef; }"
        "QPlainTextEdit, QLineEdit { background: black; border: 1px solid #33424e; }"
        "QPushButton { color: #f2f6f9; background: #1c252d; border: 1px solid #8fa6b8; "
        "border-radius: 3px; padding: 4px 12px; }"
        "QPushButton:focus, QPushButton:hover { border-color: #ff8000; }"
        "QPushButton:pressed { background: #ff8000; color: black; }"
        "QPushButton:disabled { color: #5d6a74; border-color: #33424e; }"
        "QCheckBox, QRadioButton { spacing: 6px; }"
        "QCheckBox::indicator, QRadioButton::indicator { width: 13px; height: 13px; "
        "background: #05080b; border: 1px solid #8fa6b8; }"
        "QRadioButton::indicator { border-radius: 7px; }"
        "QCheckBox::indicator:checked { background: #ff8000; border-color: #ffb060; }"
        "QRadioButton::indicator:checked { border-color: #ff8000; background: qradialgradient("
        "cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 #ff8000, stop: 0.55 #ff8000, "
        "stop: 0.65 #05080b, stop: 1 #05080b); }"
        "QCheckBox::indicator:focus, QRadioButton::indicator:focus { border-color: #ff8000; }"
        "QCheckBox:disabled, QRadioButton:disabled { color: #5d6a74; }"
        "QScrollBar { background: #10161c; border: none; }"
        "QScrollBar:vertical { width: 12px; }"
        "QScrollBar:horizontal { height: 12px; }"
        "QScrollBar::handle { background: #5d7384; border-radius: 4px; margin: 2px; }"
        "QScrollBar::handle:vertical { min-height: 24px; }"
        "QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
        "QGroupBox { border: 1px solid #33424e; margin-top: 8px; padding-top: 4px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; color: #9fb3c2; }");
}

SettingsNotebook::SettingsNotebook(TBMW7erMovePanel *panel, Settings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    TabbedNotebook1 = new QTabWidget(panel);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    TabbedNotebook1->setGeometry(80, 62, 500, 410);
    // NoFocus here and on each exit button keeps these controls from taking keyboard focus.
    TabbedNotebook1->setFocusPolicy(Qt::NoFocus);
    TabbedNotebook1->setStyleSheet(styleSheet());
    // Captions are never shortened; the strip scrolls to the page shown.
    TabbedNotebook1->tabBar()->setElideMode(Qt::ElideNone);
    // With elision off the eleven captions overflow the strip, so scroll buttons are needed to
    // reach the rest.
    TabbedNotebook1->tabBar()->setUsesScrollButtons(true);
    // Captions come in Page order, so page() with a notebook::Page constant finds the matching
    // tab.
    for (const QString &caption : pageCaptions()) {
        auto *page = new QWidget;
        page->setObjectName(caption);
        TabbedNotebook1->addTab(page, caption);
    }

    auto *info = new QVBoxLayout(page(SystemInformation));
    SysMemo = new QPlainTextEdit;
    SysMemo->setObjectName(QStringLiteral("SysMemo"));
    SysMemo->setReadOnly(true);
    // QPlainTextEdit drops the oldest lines past this block count, so the log keeps only its
    // latest Core::SystemLogLimit lines.
    SysMemo->setMaximumBlockCount(Core::SystemLogLimit);
    Label16 = new QLabel;
    Label16->setObjectName(QStringLiteral("Label16"));
    // Plain-text format keeps text set here from being read as rich text.
    Label16->setTextFormat(Qt::PlainText);
    info->addWidget(SysMemo);
    info->addWidget(Label16);

    auto *exitPage = new QVBoxLayout(page(ExitPage));
    auto *heading =
        new QLabel(QStringLiteral("When you press Exit on the main menue the system will..."));
    exitPage->addWidget(heading);
    RadioGroup1Box = new ExitOptionBox;
    exitPage->addWidget(RadioGroup1Box);
    exitPage->addStretch();
    auto *exitLayout = new QVBoxLayout(RadioGroup1Box);
    RadioGroup1 = new QButtonGroup(this);
    const QStringList exitItems = {QStringLiteral("Exit Velmo - return to Windows"),
                                   QStringLiteral("Exit Velmo - return to Windows, start Explorer"),
                                   QStringLiteral("Shutdown (\"it is now safe...\" screen !)"),
                                   QStringLiteral("Shutdown with Power Off "),
                                   QStringLiteral("Standby"),
                                   QStringLiteral("Hibernate (Set in Windows power settings 1st)")};
    // Button ids are the positions 0..5, the same values that m_settings.RadioGroup1 and
    // clampRadioGroup's six items use.
    for (int i = 0; i < exitItems.size(); ++i) {
        auto *button = new QRadioButton(exitItems.at(i));
        button->setFocusPolicy(Qt::NoFocus);
        RadioGroup1->addButton(button, i);
        exitLayout->addWidget(button);
    }
    // idClicked fires for user clicks but not for setChecked, so showSettings does not echo back
    // and stepExitOption stores its own choice.
    connect(RadioGroup1, &QButtonGroup::idClicked, this,
            [this](int id) { m_settings.RadioGroup1 = id; });

    auto *strings = new QVBoxLayout(page(StringsPage));
    Memo7 = new QPlainTextEdit;
    Memo7->setObjectName(QStringLiteral("Memo7"));
    Memo8 = new QPlainTextEdit;
    Memo8->setObjectName(QStringLiteral("Memo8"));
    strings->addWidget(Memo7);
    strings->addWidget(Memo8);
    // Captions take effect at the next start; the memos are what is saved.
    connect(Memo7, &QPlainTextEdit::textChanged, this, [this] {
        // While showSettings fills the memos, the stored lists are kept as read; re-deriving them
        // would change them, since [a, ""] joins to "a\n" and would come back as [a].
        if (!m_showing)
            m_settings.Memo7 = memoLines(Memo7);
    });
    connect(Memo8, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_settings.Memo8 = memoLines(Memo8);
    });
    // Starts on the system information page.
    TabbedNotebook1->setCurrentIndex(0);
}

QWidget *SettingsNotebook::page(int index) const
{
    return TabbedNotebook1->widget(index);
}

int SettingsNotebook::currentPage() const
{
    return TabbedNotebook1->currentIndex();
}

void SettingsNotebook::showPage(int index)
{
    TabbedNotebook1->setCurrentIndex(index);
}

void SettingsNotebook::nextPage()
{
    const int p = currentPage();
    // From the last page, or when no page is current, it wraps to page 0.
    showPage(p >= PageCount - 1 ? 0 : p + 1);
}

bool SettingsNotebook::stepExitOption(int delta)
{
    const int count = int(RadioGroup1->buttons().size());
    // With no buttons there is nothing to step, and the caller gets false.
    if (count == 0)
        return false;
    const int current = RadioGroup1->checkedId();
    // The clamp holds the result inside 0..count-1: from 5 with +1 it stays at 5, and with none
    // checked (-1) both +1 and -1 land on option 0. It still returns true when the choice does not
    // move.
    const int next = std::clamp(current < 0 && delta < 0 ? 0 : current + delta, 0, count - 1);
    RadioGroup1->button(next)->setChecked(true);
    // Stored directly because setChecked raises no idClicked.
    m_settings.RadioGroup1 = next;
    return true;
}

void SettingsNotebook::showSettings()
{
    m_showing = true;
    // An id of -1, or one out of range, finds no button, so this call checks nothing.
    if (QAbstractButton *b = RadioGroup1->button(m_settings.RadioGroup1))
        b->setChecked(true);
    // Lines are joined with newlines, so seven captions fill seven memo lines.
    Memo7->setPlainText(m_settings.Memo7.join(QLatin1Char('\n')));
    Memo8->setPlainText(m_settings.Memo8.join(QLatin1Char('\n')));
    m_showing = false;
}

} // namespace velmo
