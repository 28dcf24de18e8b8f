#include "shell/settingsnotebook.h"

#include "controls/movepanel.h"
#include "core/core.h"
#include "shell/settings.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo {

namespace {
QStringList memoLines(const QPlainTextEdit *memo)
{
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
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

SettingsNotebook::SettingsNotebook(TBMW7erMovePanel *panel, Settings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    TabbedNotebook1 = new QTabWidget(panel);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    TabbedNotebook1->setGeometry(80, 62, 500, 410);
    TabbedNotebook1->setFocusPolicy(Qt::NoFocus);
    TabbedNotebook1->setStyleSheet(
        QStringLiteral("QTabWidget::pane { border: 1px solid #5d7384; background: #10161c; }"
                       "QTabBar::tab { color: #9fb3c2; background: #1a232b; padding: 2px 5px; "
                       "font-size: 10px; }"
                       "QTabBar::tab:selected { color: white; background: #2d3c48; }"
                       "QWidget { color: #dfe8ef; }"
                       "QPlainTextEdit { background: black; border: 1px solid #33424e; }"));
    for (const QString &caption : pageCaptions()) {
        auto *page = new QWidget;
        page->setObjectName(caption);
        TabbedNotebook1->addTab(page, caption);
    }

    auto *info = new QVBoxLayout(page(SystemInformation));
    SysMemo = new QPlainTextEdit;
    SysMemo->setObjectName(QStringLiteral("SysMemo"));
    SysMemo->setReadOnly(true);
    SysMemo->setMaximumBlockCount(Core::SystemLogLimit);
    Label16 = new QLabel;
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setTextFormat(Qt::PlainText);
    info->addWidget(SysMemo);
    info->addWidget(Label16);

    auto *exitLayout = new QVBoxLayout(page(ExitPage));
    auto *heading =
        new QLabel(QStringLiteral("When you press Exit on the main menue the system will..."));
    exitLayout->addWidget(heading);
    RadioGroup1 = new QButtonGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    const QStringList exitItems = {QStringLiteral("Exit Velmo - return to Windows"),
                                   QStringLiteral("Exit Velmo - return to Windows, start Explorer"),
                                   QStringLiteral("Shutdown (\"it is now safe...\" screen !)"),
                                   QStringLiteral("Shutdown with Power Off "),
                                   QStringLiteral("Standby"),
                                   QStringLiteral("Hibernate (Set in Windows power settings 1st)")};
    for (int i = 0; i < exitItems.size(); ++i) {
        auto *button = new QRadioButton(exitItems.at(i));
        button->setFocusPolicy(Qt::NoFocus);
        RadioGroup1->addButton(button, i);
        exitLayout->addWidget(button);
    }
    exitLayout->addStretch();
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
        if (!m_showing)
            m_settings.Memo7 = memoLines(Memo7);
    });
    connect(Memo8, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_settings.Memo8 = memoLines(Memo8);
    });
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
    showPage(p >= PageCount - 1 ? 0 : p + 1);
}

bool SettingsNotebook::stepExitOption(int delta)
{
    const int count = int(RadioGroup1->buttons().size());
    if (count == 0)
        return false;
    const int current = RadioGroup1->checkedId();
    const int next = std::clamp(current < 0 && delta < 0 ? 0 : current + delta, 0, count - 1);
    RadioGroup1->button(next)->setChecked(true);
    m_settings.RadioGroup1 = next;
    return true;
}

void SettingsNotebook::showSettings()
{
    m_showing = true;
    if (QAbstractButton *b = RadioGroup1->button(m_settings.RadioGroup1))
        b->setChecked(true);
    Memo7->setPlainText(m_settings.Memo7.join(QLatin1Char('\n')));
    Memo8->setPlainText(m_settings.Memo8.join(QLatin1Char('\n')));
    m_showing = false;
}

} // namespace velmo
