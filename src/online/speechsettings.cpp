/*
 * Builds the speech settings panel: a list of the engine's voices, bars for speed and pitch with
 * their value labels, fields naming a primary and a second voice, and buttons for options,
 * testing, stopping and toggling. Edits in the voice fields and moves of the bars are written
 * straight into the shared OnlineSettings. Each bar move and each successful voice selection
 * pushes both bar values into the speech engine, and the labels then show the values the engine
 * reports back. loadSettings fills the list, restores the stored values and selects the primary
 * voice; Button45Click later switches between the primary and the second voice, emitting
 * voiceShown on each success.
 */
#include "online/speechsettings.h"

#include "core/core.h"
#include "online/onlinemodule.h"
#include "platform/speech.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmo {

namespace {
// Plain text format, so names and messages are shown literally and never read as rich text.
QLabel *plainLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The buttons never take keyboard focus, whether by click or by tab.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit *edit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}
} // namespace

SpeechSettings::SpeechSettings(Speech &speech, Core &core, OnlineSettings &settings,
                               QWidget *parent)
    : QWidget(parent), m_speech(speech), m_core(core), m_settings(settings)
{
    setObjectName(QStringLiteral("SpeechSettings"));
    setStyleSheet(QStringLiteral(
        "QLabel, QPushButton, QLineEdit, QListWidget { font-size: 12px; }"
        "QListWidget { background: black; border: 1px solid #33424e; }"
        "QPushButton { background: #1a232b; border: 1px solid #5d7384; padding: 2px 4px; }"
        "QPushButton:pressed { background: #ff8000; }"));

    auto *heading = plainLabel(QStringLiteral("Label67"), QStringLiteral("Speech"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    Label61 = plainLabel(QStringLiteral("Label61"), QString(), this);
    SpeechVoicesBox = new QListWidget(this);
    SpeechVoicesBox->setObjectName(QStringLiteral("SpeechVoicesBox"));
    SpeechVoicesBox->setMinimumHeight(90);

    ScrollBar4 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar4->setObjectName(QStringLiteral("ScrollBar4"));
    // Speed runs 85..220 and pitch 65..500; both bars start at 85, which matches the "85" that
    // Label66 starts with.
    ScrollBar4->setRange(85, 220);
    ScrollBar4->setValue(85);
    ScrollBar5 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar5->setObjectName(QStringLiteral("ScrollBar5"));
    ScrollBar5->setRange(65, 500);
    ScrollBar5->setValue(85);
    // Label64 and Label65 show the engine's speed and pitch and keep "-" until a voice is
    // selected.
    Label64 = plainLabel(QStringLiteral("Label64"), QStringLiteral("-"), this);
    Label65 = plainLabel(QStringLiteral("Label65"), QStringLiteral("-"), this);
    Label66 = plainLabel(QStringLiteral("Label66"), QStringLiteral("85"), this);
    for (QLabel *l : {Label64, Label65, Label66})
        l->setMinimumWidth(28);

    SpeechAlt1 = edit(QStringLiteral("SpeechAlt1"), this);
    SpeechAlt2 = edit(QStringLiteral("SpeechAlt2"), this);
    Edit20 = edit(QStringLiteral("Edit20"), this);
    Edit20->setText(QStringLiteral("Velmo ist ein System, das viel Spass macht - es kann sogar "
                                   "RSS-Nachrichten vorlesen."));

    auto *options = button(QStringLiteral("Button25"), QStringLiteral("Speech Options"), this);
    auto *test = button(QStringLiteral("Button28"), QStringLiteral("Test voice"), this);
    auto *stop = button(QStringLiteral("Button39"), QStringLiteral("Stop Test"), this);
    auto *primary = button(QStringLiteral("Button43"), QStringLiteral("Make primary"), this);
    auto *second = button(QStringLiteral("button999"), QStringLiteral("Make second"), this);
    auto *toggle = button(QStringLiteral("Button45"), QStringLiteral("Toggle voice"), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    auto *top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch();
    top->addWidget(options);
    layout->addLayout(top);
    layout->addWidget(Label61);
    layout->addWidget(SpeechVoicesBox, 1);
    auto *grid = new QGridLayout;
    grid->setSpacing(3);
    grid->addWidget(plainLabel(QStringLiteral("Label62"), QStringLiteral("Speed"), this), 0, 0);
    grid->addWidget(ScrollBar4, 0, 1);
    grid->addWidget(Label64, 0, 2);
    grid->addWidget(plainLabel(QStringLiteral("Label63"), QStringLiteral("Pitch"), this), 1, 0);
    grid->addWidget(ScrollBar5, 1, 1);
    grid->addWidget(Label66, 1, 2);
    grid->addWidget(Label65, 1, 3);
    grid->addWidget(primary, 2, 0);
    grid->addWidget(SpeechAlt1, 2, 1, 1, 3);
    grid->addWidget(second, 3, 0);
    grid->addWidget(SpeechAlt2, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(toggle);
    buttons->addWidget(test);
    buttons->addWidget(stop);
    layout->addLayout(buttons);
    layout->addWidget(Edit20);

    // The default message box is modal, and its text is shown as plain text because it can carry
    // engine messages.
    showMessage = [this](const QString &text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Velmo"), text, QMessageBox::Ok,
                        window());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };

    connect(options, &QPushButton::clicked, this, &SpeechSettings::Button25Click);
    connect(test, &QPushButton::clicked, this, &SpeechSettings::Button28Click);
    connect(stop, &QPushButton::clicked, this, &SpeechSettings::Button39Click);
    connect(primary, &QPushButton::clicked, this, &SpeechSettings::Button43Click);
    connect(second, &QPushButton::clicked, this, &SpeechSettings::button999Click);
    connect(toggle, &QPushButton::clicked, this, &SpeechSettings::Button45Click);
    connect(ScrollBar4, &QScrollBar::valueChanged, this, &SpeechSettings::ScrollBar4Change);
    connect(ScrollBar5, &QScrollBar::valueChanged, this, &SpeechSettings::ScrollBar5Change);
    // Every text change is stored at once, so setting a field from the voice list (Button43Click,
    // button999Click) also updates the settings.
    connect(SpeechAlt1, &QLineEdit::textChanged, this,
            [this](const QString &t) { m_settings.SpeechAlt1 = t; });
    connect(SpeechAlt2, &QLineEdit::textChanged, this,
            [this](const QString &t) { m_settings.SpeechAlt2 = t; });
}

void SpeechSettings::loadSettings()
{
    m_core.guarded("0146y", [this] {
        SpeechVoicesBox->clear();
        // voiceNames is read again on each load, and clear() first keeps a second load from
        // listing the voices twice.
        SpeechVoicesBox->addItems(m_speech.voiceNames());
    });
    SpeechAlt1->setText(m_settings.SpeechAlt1);
    SpeechAlt2->setText(m_settings.SpeechAlt2);
    {
        // The stored positions, without applying them twice.
        const QSignalBlocker b4(ScrollBar4);
        // Without the blockers each setValue would emit valueChanged, store the value again and
        // run applyBars before any voice is chosen; applyBars runs exactly once below, either
        // through select or in the failure branch.
        const QSignalBlocker b5(ScrollBar5);
        ScrollBar4->setValue(m_settings.ScrollBar4);
        ScrollBar5->setValue(m_settings.ScrollBar5);
    }
    // The primary voice is tried first; if that fails, error "0009" is reported, the failure is
    // logged, and applyBars still refreshes the labels (to "-" if no voice ends up selected).
    CurrentVoice = SpeechAlt1->text();
    if (select(CurrentVoice)) {
        showVoice();
    } else {
        m_core.reportError(QStringLiteral("0009"));
        m_core.LogSystemLine(QStringLiteral("Error setting speech engine to ") + CurrentVoice);
        applyBars();
    }
}

bool SpeechSettings::select(const QString &name)
{
    // SelectVoice returns error text, where an empty string means success; on an error the bars
    // are left unapplied and false is returned.
    if (!m_speech.SelectVoice(name).isEmpty())
        return false;
    // A new voice starts at the engine's defaults; the bars say otherwise.
    applyBars();
    return true;
}

void SpeechSettings::applyBars()
{
    // Label66 always shows the raw pitch bar value, even without a voice, while Label64 and
    // Label65 are read back from the engine after each set. For example, a speed bar at 120 calls
    // SetSpeechRate(120) and then shows whatever GetSpeechRate returns.
    Label66->setText(QString::number(ScrollBar5->value()));
    if (!m_speech.selected()) {
        Label64->setText(QStringLiteral("-"));
        Label65->setText(QStringLiteral("-"));
        return;
    }
    m_speech.SetSpeechRate(ScrollBar4->value());
    Label64->setText(QString::number(m_speech.GetSpeechRate()));
    m_speech.SetSpeechPitch(ScrollBar5->value());
    Label65->setText(QString::number(m_speech.GetSpeechPitch()));
}

void SpeechSettings::ScrollBar4Change()
{
    // The position is stored even when no voice is selected; only the engine update depends on a
    // selection.
    m_settings.ScrollBar4 = ScrollBar4->value();
    applyBars();
}

void SpeechSettings::ScrollBar5Change()
{
    m_settings.ScrollBar5 = ScrollBar5->value();
    applyBars();
}

void SpeechSettings::showVoice()
{
    Label61->setText(CurrentVoice);
    // Listeners learn of each voice that was actually selected, at load or on toggle, never of a
    // failed attempt.
    emit voiceShown(CurrentVoice);
    m_core.LogSystemLine(QStringLiteral("Speech set to  ") + CurrentVoice);
}

void SpeechSettings::Button25Click()
{
    showMessage(m_speech.optionsText());
}

void SpeechSettings::Button28Click()
{
    m_speech.StopSpeech();
    // Speak takes a list of texts and returns error text, empty on success; only a non-empty error
    // is shown.
    const QString error = m_speech.Speak({Edit20->text()});
    if (!error.isEmpty())
        showMessage(error);
}

void SpeechSettings::Button39Click()
{
    m_speech.StopSpeech();
}

void SpeechSettings::Button43Click()
{
    // Acts only when the current row is also selected; a current but unselected row changes
    // nothing.
    if (QListWidgetItem *item = SpeechVoicesBox->currentItem(); item && item->isSelected())
        SpeechAlt1->setText(item->text());
}

void SpeechSettings::button999Click()
{
    if (QListWidgetItem *item = SpeechVoicesBox->currentItem(); item && item->isSelected())
        SpeechAlt2->setText(item->text());
}

void SpeechSettings::Button45Click()
{
    // Worked case: with primary "A", second "B" and current "A", the result is "B"; with current
    // "B", it is "A". If the second field is empty, the result is "" and the next line falls back
    // to "A", so the toggle just reselects the primary voice.
    CurrentVoice = CurrentVoice != SpeechAlt2->text() ? SpeechAlt2->text() : SpeechAlt1->text();
    if (CurrentVoice.isEmpty())
        CurrentVoice = SpeechAlt1->text();
    // On failure CurrentVoice already holds the new name, but Label61 and voiceShown still reflect
    // the last successful voice.
    if (select(CurrentVoice))
        showVoice();
    else
        m_core.LogSystemLine(QStringLiteral("Error setting speech engine to ") + CurrentVoice);
}

} // namespace velmo
