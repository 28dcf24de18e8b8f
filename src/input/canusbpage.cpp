/*
 * Builds the CAN bus page and a small CANUSB settings box. On the page, the line edits and check
 * boxes write each change straight into fields of the bus's shared CanSettings. A test field hands
 * a typed or copied frame line to the bus interpreter, and buttons drive the link's restart, stop,
 * save and clear. The trace view does not take the lines the link emits; traceAppended only counts
 * them, and a single-shot batch timer or the show event later copies the newest counted lines out
 * of the link's bounded trace list. The settings box only re-emits its check box, radio and button
 * signals and shows what it is given.
 */
#include "input/canusbpage.h"

#include "input/canbus.h"
#include "input/canlinelist.h"
#include "platform/textfile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmo {

namespace {

QPushButton *makeButton(const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    // The shell's keyboard road must keep the focus; only the edits take it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A null name leaves the object name unset; plain text format keeps a frame text holding "<" or
// "&" from being read as rich text.
QLabel *makeLabel(const char *name, const QString &text = QString())
{
    auto *label = new QLabel(text);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The file "Save" writes to, as long as traceFile keeps the value it is given in the constructor.
QString CanUsbPage::defaultTraceFile()
{
    return QDir::home().filePath(QStringLiteral("BMWtrace.txt"));
}

CanUsbPage::CanUsbPage(CanBus &bus, QWidget *parent)
    : QWidget(parent), traceFile(defaultTraceFile()), m_bus(bus)
{
    setObjectName(QStringLiteral("CanUsbPage"));
    // showMessage is a replaceable function member; by default it opens a modal information box
    // parented to the page.
    showMessage = [this](const QString &text) {
        QMessageBox::information(this, QStringLiteral("CANUSB"), text);
    };
    // A reference into the bus's settings: the bind helpers below keep raw pointers to its fields,
    // so the bus must outlive the page.
    CanSettings &s = m_bus.settings;
    setStyleSheet(QStringLiteral(
        "#CanUsbPageContent { background: #10161c; }"
        "QWidget { color: #dfe8ef; font-size: 10px; }"
        "QLineEdit { background: black; border: 1px solid #33424e; padding: 1px 2px; }"
        "QPushButton { background: #1c252d; border: 1px solid #5d7384; border-radius: 3px; "
        "padding: 2px 6px; }"
        "QPushButton:pressed { background: #3a4b59; }"
        "QGroupBox { border: 1px solid #33424e; margin-top: 6px; padding-top: 4px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; color: #9fb3c2; }"));

    // Everything scrolls: the notebook page is smaller than the tools.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("CanUsbPageContent"));
    scroll->setWidget(content);
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);

    CAN2COMMemo = new QPlainTextEdit;
    CAN2COMMemo->setObjectName(QStringLiteral("CAN2COMMemo"));
    CAN2COMMemo->setReadOnly(true);
    CAN2COMMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view holds what the link's trace holds, never more.
    CAN2COMMemo->setMaximumBlockCount(m_bus.link().trace().capacity());
    CAN2COMMemo->setMinimumHeight(120);
    CAN2COMMemo->setFocusPolicy(Qt::NoFocus);
    page->addWidget(CAN2COMMemo);

    auto *feedRow = new QHBoxLayout;
    Edit7 = new QLineEdit;
    Edit7->setObjectName(QStringLiteral("Edit7"));
    Button33 = makeButton("Button33", QStringLiteral("<= TEST"));
    BitBtn12 = makeButton("BitBtn12", QStringLiteral("Restart COM"));
    BitBtn13 = makeButton("BitBtn13", QStringLiteral("Stop COM"));
    BitBtn14 = makeButton("BitBtn14", QStringLiteral("Save"));
    BitBtn15 = makeButton("BitBtn15", QStringLiteral("Clear"));
    feedRow->addWidget(Edit7, 1);
    for (QPushButton *b : {Button33, BitBtn12, BitBtn13, BitBtn14, BitBtn15})
        feedRow->addWidget(b);
    page->addLayout(feedRow);

    auto *boxRow = new QHBoxLayout;
    // Each bound box writes its check state into its settings field on every toggle, whether
    // caused by a click or by setChecked.
    CheckBox1 = bindBox("CheckBox1", QStringLiteral("trace ALL"), &s.traceAll);
    CheckBox2 = bindBox("CheckBox2", QStringLiteral("supp wheel"), &s.suppWheel);
    CheckBox3 = bindBox("CheckBox3", QStringLiteral("supp transm."), &s.suppTransm);
    M3Mode = bindBox("M3Mode", QStringLiteral("M3 Mode"), &s.M3Mode);
    Extendedhaptics =
        bindBox("Extendedhaptics", QStringLiteral("Extnded Haptics"), &s.Extendedhaptics);
    // The record box is built here but bound to no settings field.
    CanRecordBox = new QCheckBox(QStringLiteral("record bus"));
    CanRecordBox->setObjectName(QStringLiteral("CanRecordBox"));
    CanRecordBox->setFocusPolicy(Qt::NoFocus);
    for (QCheckBox *box : {CheckBox1, CheckBox2, CheckBox3, M3Mode, Extendedhaptics, CanRecordBox})
        boxRow->addWidget(box);
    boxRow->addStretch();
    page->addLayout(boxRow);

    Panel108 = new QGroupBox;
    Panel108->setObjectName(QStringLiteral("Panel108"));
    auto *texts = new QGridLayout(Panel108);
    texts->setContentsMargins(4, 4, 4, 4);
    texts->setVerticalSpacing(2);
    CAN_Steer_up = bindText("CAN_Steer_up", &s.CAN_Steer_up);
    CAN_Steer_down = bindText("CAN_Steer_down", &s.CAN_Steer_down);
    CAN_Steer_MF = bindText("CAN_Steer_MF", &s.CAN_Steer_MF);
    CAN_Steer_Window_up_level1 =
        bindText("CAN_Steer_Window_up_level1", &s.CAN_Steer_Window_up_level1);
    CAN_Steer_Window_up_level1_right =
        bindText("CAN_Steer_Window_up_level1_right", &s.CAN_Steer_Window_up_level1_right);
    CAN_General_Idrive_t1B86 = bindText("CAN_General_Idrive_t1B86", &s.CAN_General_Idrive_t1B86);
    // Each row pairs the object name of a copy button with the edit it copies into the test field.
    const struct
    {
        const char *button;
        QLineEdit *edit;
    } recognition[] = {{"Button27", CAN_Steer_up},
                       {"Button36", CAN_Steer_down},
                       {"Button53", CAN_Steer_MF},
                       {"Button78", CAN_Steer_Window_up_level1},
                       {"Button77", CAN_Steer_Window_up_level1_right},
                       {"Button79", CAN_General_Idrive_t1B86}};
    int row = 0;
    for (const auto &r : recognition) {
        // The row caption is the edit's object name, which matches the settings field it is bound
        // to.
        texts->addWidget(makeLabel(nullptr, r.edit->objectName()), row, 0);
        texts->addWidget(r.edit, row, 1);
        texts->addWidget(copyButton(r.button, r.edit), row, 2);
        ++row;
    }

    Panel110 = new QGroupBox;
    Panel110->setObjectName(QStringLiteral("Panel110"));
    auto *thresholds = new QGridLayout(Panel110);
    thresholds->setContentsMargins(4, 4, 4, 4);
    thresholds->setVerticalSpacing(2);
    CAN_msec_short = bindText("CAN_msec_short", &s.CAN_msec_short);
    CAN_msec_mid = bindText("CAN_msec_mid", &s.CAN_msec_mid);
    CAN_dupe_interval = bindText("CAN_dupe_interval", &s.CAN_dupe_interval);
    // The thresholds stay text in the settings, like the frame texts; the page does not check that
    // they are numbers.
    const std::pair<QString, QLineEdit *> numbers[] = {
        {QStringLiteral("Max. Short PUSH repetitions"), CAN_msec_short},
        {QStringLiteral("Max. Mid PUSH repetitions"), CAN_msec_mid},
        {QStringLiteral("msecs to avoid dupea"), CAN_dupe_interval}};
    row = 0;
    for (const auto &[caption, edit] : numbers) {
        edit->setMaximumWidth(60);
        thresholds->addWidget(makeLabel(nullptr, caption), row, 0);
        thresholds->addWidget(edit, row, 1);
        ++row;
    }

    Panel111 = new QGroupBox;
    Panel111->setObjectName(QStringLiteral("Panel111"));
    auto *readouts = new QVBoxLayout(Panel111);
    readouts->setContentsMargins(4, 4, 4, 4);
    IDrive_Encoderlabel = makeLabel("IDrive_Encoderlabel");
    awayStatus = makeLabel("awayStatus");
    readouts->addWidget(IDrive_Encoderlabel);
    readouts->addWidget(awayStatus);

    Panel112 = new QGroupBox(QStringLiteral("Haptics Test"));
    Panel112->setObjectName(QStringLiteral("Panel112"));
    auto *haptics = new QHBoxLayout(Panel112);
    haptics->setContentsMargins(4, 4, 4, 4);
    Button81 = makeButton("Button81", QStringLiteral("Fine"));
    Button35 = makeButton("Button35", QStringLiteral("Rough"));
    Button37 = makeButton("Button37", QStringLiteral("Null"));
    // Fine, Rough and Null send haptics levels 2, 1 and 0.
    connect(Button81, &QPushButton::clicked, this, [this] { m_bus.SetHaptics(2); });
    connect(Button35, &QPushButton::clicked, this, [this] { m_bus.SetHaptics(1); });
    connect(Button37, &QPushButton::clicked, this, [this] { m_bus.SetHaptics(0); });
    for (QPushButton *b : {Button81, Button35, Button37})
        haptics->addWidget(b);

    Panel113 = new QGroupBox;
    Panel113->setObjectName(QStringLiteral("Panel113"));
    auto *menus = new QGridLayout(Panel113);
    menus->setContentsMargins(4, 4, 4, 4);
    menus->setVerticalSpacing(2);
    CAN_Menue_change = bindText("CAN_Menue_change", &s.CAN_Menue_change);
    CAN_MAIN_Evidence = bindText("CAN_MAIN_Evidence", &s.CAN_MAIN_Evidence);
    Button38 = copyButton("Button38", CAN_MAIN_Evidence);
    Panel107 = makeButton("Panel107", QStringLiteral("Simulate Main Menue"));
    connect(Panel107, &QPushButton::clicked, this, &CanUsbPage::Panel107Click);
    menus->addWidget(makeLabel(nullptr, QStringLiteral("Menue change")), 0, 0);
    menus->addWidget(CAN_Menue_change, 0, 1);
    menus->addWidget(makeLabel(nullptr, QStringLiteral("Evidence for MAIN Menu")), 1, 0);
    menus->addWidget(CAN_MAIN_Evidence, 1, 1);
    menus->addWidget(Button38, 1, 2);
    menus->addWidget(Panel107, 2, 1);

    page->addWidget(Panel108);
    auto *middle = new QHBoxLayout;
    middle->addWidget(Panel110, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(Panel111);
    side->addWidget(Panel112);
    middle->addLayout(side, 1);
    page->addLayout(middle);
    page->addWidget(Panel113);
    page->addStretch();

    connect(Button33, &QPushButton::clicked, this, &CanUsbPage::Button33Click);
    // Restart COM is run without a done callback, so its outcome reaches the page only through the
    // link's log.
    connect(BitBtn12, &QPushButton::clicked, this, [this] { m_bus.link().BitBtn12Click(); });
    connect(BitBtn13, &QPushButton::clicked, this, [this] { m_bus.link().BitBtn13Click(); });
    connect(BitBtn14, &QPushButton::clicked, this, &CanUsbPage::BitBtn14Click);
    connect(BitBtn15, &QPushButton::clicked, this, &CanUsbPage::BitBtn15Click);

    CanUsbLink &link = m_bus.link();
    // Starting the count at the trace's current size makes the first flush show lines traced
    // before the page was built.
    m_unshownTrace = link.trace().size();
    m_traceBatch.setSingleShot(true);
    m_traceBatch.setInterval(TraceBatchMs);
    // When the batch fires while the page is hidden, the count is kept and showEvent draws the
    // lines later.
    connect(&m_traceBatch, &QTimer::timeout, this, [this] {
        if (isVisible())
            flushTrace();
    });
    connect(&link, &CanUsbLink::traceAppended, this, &CanUsbPage::appendTrace);
    connect(&link, &CanUsbLink::tracesCleared, this, &CanUsbPage::clearTrace);

    // Runs last, since it fills every edit and box built above and M3ModeClick hides panels that
    // must already exist.
    showSettings();
}

// The lambda keeps the raw field pointer; textChanged also fires on setText, so text set from code
// is written back as well.
QLineEdit *CanUsbPage::bindText(const char *name, QString *field)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    // The interpreter reads the field per frame, so a typed text applies to
    // the next frame already.
    connect(edit, &QLineEdit::textChanged, this, [field](const QString &text) { *field = text; });
    return edit;
}

// M3Mode is compared when the box toggles, not when it is built, so by then the member is set and
// only the M3 Mode box reruns M3ModeClick.
QCheckBox *CanUsbPage::bindBox(const char *name, const QString &caption, bool *field)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    box->setFocusPolicy(Qt::NoFocus);
    connect(box, &QCheckBox::toggled, this, [this, box, field](bool on) {
        *field = on;
        if (box == M3Mode)
            M3ModeClick();
    });
    return box;
}

// The copied text replaces the test field but is not interpreted until "<= TEST" is pressed.
QPushButton *CanUsbPage::copyButton(const char *name, QLineEdit *source)
{
    QPushButton *button = makeButton(name, QStringLiteral("copy"));
    button->setToolTip(QStringLiteral("Copy into the test field"));
    connect(button, &QPushButton::clicked, this,
            [this, source] { Edit7->setText(source->text()); });
    return button;
}

void CanUsbPage::showSettings()
{
    const CanSettings s = m_bus.settings; // setText writes back field by field
    CAN_Steer_up->setText(s.CAN_Steer_up);
    CAN_Steer_down->setText(s.CAN_Steer_down);
    CAN_Steer_MF->setText(s.CAN_Steer_MF);
    CAN_Steer_Window_up_level1->setText(s.CAN_Steer_Window_up_level1);
    CAN_Steer_Window_up_level1_right->setText(s.CAN_Steer_Window_up_level1_right);
    CAN_General_Idrive_t1B86->setText(s.CAN_General_Idrive_t1B86);
    CAN_Menue_change->setText(s.CAN_Menue_change);
    CAN_MAIN_Evidence->setText(s.CAN_MAIN_Evidence);
    CAN_msec_short->setText(s.CAN_msec_short);
    CAN_msec_mid->setText(s.CAN_msec_mid);
    CAN_dupe_interval->setText(s.CAN_dupe_interval);
    CheckBox1->setChecked(s.traceAll);
    CheckBox2->setChecked(s.suppWheel);
    CheckBox3->setChecked(s.suppTransm);
    M3Mode->setChecked(s.M3Mode);
    Extendedhaptics->setChecked(s.Extendedhaptics);
    // setChecked emits toggled only when the state changes, so when M3Mode already held the loaded
    // value the panels would not be updated without this call.
    M3ModeClick();
}

// Shows the line in the test field and then interprets it exactly as a press of "<= TEST" would.
void CanUsbPage::feedViaEdit7(const QString &line)
{
    Edit7->setText(line);
    Button33Click();
}

void CanUsbPage::setIDriveEncoderText(const QString &text)
{
    // Every controller frame brings a reading; a hidden label takes only
    // the last one, when the page is shown.
    m_encoderText = text;
    // The flag tells showEvent to put the kept text into the label once the page is shown.
    m_encoderTextUnshown = !isVisible();
    if (!m_encoderTextUnshown)
        IDrive_Encoderlabel->setText(text);
}

void CanUsbPage::setAwayStatus(const QString &text)
{
    awayStatus->setText(text);
}

// Only counts the line; its text is read from the link's trace at flush. The timer is not
// restarted while active, so a burst of lines within TraceBatchMs is drawn in one append, and a
// hidden page starts no timer at all.
void CanUsbPage::appendTrace()
{
    ++m_unshownTrace;
    if (isVisible() && !m_traceBatch.isActive())
        m_traceBatch.start();
}

// Both the count and a pending batch are dropped, so a flush after a clear draws only lines traced
// after it.
void CanUsbPage::clearTrace()
{
    m_unshownTrace = 0;
    m_traceBatch.stop();
    CAN2COMMemo->clear();
}

// Stops the batch first, so a flush from showEvent and a later timer shot do not draw the same
// lines twice.
void CanUsbPage::flushTrace()
{
    m_traceBatch.stop();
    if (m_unshownTrace == 0)
        return;
    const QStringList &lines = m_bus.link().trace().lines();
    // More lines came than the trace keeps: the view starts over with them.
    if (m_unshownTrace >= lines.size())
        CAN2COMMemo->clear();
    // Example: with 100 lines in the list, 3 unshown lines append the last 3; 250 unshown lines,
    // more than the list keeps, clear the view and append all 100.
    const qsizetype fresh = qMin(m_unshownTrace, lines.size());
    m_unshownTrace = 0;
    // Reached when the list is empty although lines were counted, for example after the link
    // cleared it.
    if (fresh == 0)
        return;
    CAN2COMMemo->appendPlainText(lines.sliced(lines.size() - fresh).join(QLatin1Char('\n')));
    QScrollBar *bar = CAN2COMMemo->verticalScrollBar();
    // Scrolls to the newest line after each flush.
    bar->setValue(bar->maximum());
}

// Catches up with what arrived while the page was hidden: the last encoder reading and every
// counted trace line.
void CanUsbPage::showEvent(QShowEvent *event)
{
    if (m_encoderTextUnshown) {
        m_encoderTextUnshown = false;
        IDrive_Encoderlabel->setText(m_encoderText);
    }
    flushTrace();
    QWidget::showEvent(event);
}

void CanUsbPage::BitBtn14Click()
{
    // Each trace line is written as UTF-8 and ends in a line feed; an empty trace writes an empty
    // file.
    QByteArray bytes;
    for (const QString &line : m_bus.link().trace().lines())
        bytes += line.toUtf8() + '\n';
    // Written beside and renamed over, every write checked: a full disk
    // leaves the earlier trace whole.
    QString error;
    if (writeFileAtomically(traceFile, bytes, &error)) {
        showMessage(QStringLiteral("Thanks. You will find the trace on ") +
                    QDir::toNativeSeparators(traceFile));
    } else {
        showMessage(QStringLiteral("The trace could not be saved to ") +
                    QDir::toNativeSeparators(traceFile) + QStringLiteral(": ") + error);
    }
}

void CanUsbPage::BitBtn15Click()
{
    m_bus.link().BitBtn15Click();
}

void CanUsbPage::Button33Click()
{
    // The test field's text goes to the interpreter as it stands, with no trimming or check.
    m_bus.InterpretCANMessage(Edit7->text());
}

void CanUsbPage::Panel107Click()
{
    feedViaEdit7(CAN_MAIN_Evidence->text());
}

void CanUsbPage::M3ModeClick()
{
    // Without the 7-series menu frames there is no menu change to simulate
    // and no haptic controller to try.
    const bool m3 = M3Mode->isChecked();
    Panel113->setVisible(!m3);
    Panel112->setVisible(!m3);
}

// Six radio buttons with ids 0 to 5, named COM1 to COM6, matching the link's port item (0 is
// COM1). The box holds no link state: its check box, radio group and Start button are relayed to
// its own signals.
CanUsbSettingsBox::CanUsbSettingsBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CanUsbSettingsBox"));
    auto *layout = new QVBoxLayout(this);
    CAN2COMEnabledBox = new QCheckBox(QStringLiteral("CANUSB enabled"), this);
    CAN2COMEnabledBox->setObjectName(QStringLiteral("CAN2COMEnabledBox"));
    CAN2COMEnabledBox->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(CAN2COMEnabledBox);
    auto *group = new QGroupBox(QStringLiteral("CANUSB"), this);
    group->setObjectName(QStringLiteral("RadioGroup4"));
    auto *ports = new QVBoxLayout(group);
    RadioGroup4 = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto *button = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), group);
        button->setObjectName(QStringLiteral("RadioGroup4COM%1").arg(i + 1));
        button->setFocusPolicy(Qt::NoFocus);
        RadioGroup4->addButton(button, i);
        ports->addWidget(button);
    }
    layout->addWidget(group);
    deviceLine = new QLineEdit(this);
    deviceLine->setObjectName(QStringLiteral("CanDeviceLine"));
    deviceLine->setReadOnly(true);
    deviceLine->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(deviceLine);
    Button31 = makeButton("Button31", QStringLiteral("Start"));
    layout->addWidget(Button31);
    layout->addStretch();
    connect(CAN2COMEnabledBox, &QCheckBox::toggled, this, &CanUsbSettingsBox::enabledChanged);
    connect(RadioGroup4, &QButtonGroup::idClicked, this, &CanUsbSettingsBox::portChosen);
    connect(Button31, &QPushButton::clicked, this, &CanUsbSettingsBox::startClicked);
}

void CanUsbSettingsBox::showDevice(const QString &text)
{
    deviceLine->setText(text);
    // Moves the cursor to the start so a device name longer than the field shows its beginning.
    deviceLine->setCursorPosition(0);
}

void CanUsbSettingsBox::showSettings(bool enabled, int radioGroup4)
{
    // Blocks the enabled box's toggled signal so loading the settings does not report itself as a
    // change; setChecked on the radio buttons emits no idClicked.
    const QSignalBlocker block(CAN2COMEnabledBox);
    CAN2COMEnabledBox->setChecked(enabled);
    // No item chosen: none shows as chosen.
    RadioGroup4->setExclusive(false);
    // An exclusive group will not uncheck its checked button, so exclusivity is switched off for
    // the loop; an item of -1 then leaves all six unchecked.
    for (QAbstractButton *b : RadioGroup4->buttons())
        b->setChecked(RadioGroup4->id(b) == radioGroup4);
    RadioGroup4->setExclusive(true);
}

} // namespace velmo
