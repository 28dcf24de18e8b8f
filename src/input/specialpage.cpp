/*
 * Builds the "Special" settings page inside a scroll area: one button per entry of the static
 * senders table sends that entry's fixed frame text, with a carriage return appended, through
 * CanBus::SendCANFrame. A hidden panel, shown by Button82 and hidden by Button84, composes a frame
 * from one choice in each of seven lists plus the fixed ta6 label into Edit23. Label94 holds a
 * preset frame that a left click copies into Edit23. Button83 sends Edit23 only after
 * canframe::isFrameText accepts it and otherwise reports through showMessage.
 */
#include "input/specialpage.h"

#include "input/canbus.h"
#include "input/canframe.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo {

namespace {
// Buttons are created without keyboard focus, and their object names are the table names so they
// can be looked up by name.
QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The byte columns of the haptic frame: ta6 is a fixed "00".
const std::array<QStringList, 8> kColumns = {
    QStringList{"F1", "F2", "F3", "F4", "F5"},
    QStringList{"2A", "7F"},
    QStringList{"00", "0A", "10", "20"},
    QStringList{"00", "04", "06", "07", "10", "80", "FF"},
    QStringList{"00", "04", "07", ""},
    QStringList{},
    QStringList{"00", "20", "35", "80", "FF"},
    QStringList{"00", "7F"},
};
} // namespace

// The table is a function-local static built on the first call; its entries keep their addresses
// for the rest of the run, which the button lambdas depend on.
const std::array<SpecialPage::Sender, 16> &SpecialPage::senders()
{
    static const std::array<Sender, 16> table = {{
        {"Button42", "HAZARD WARNING SIGNAL BLINKING ONCE", "t1F62B1F1", false},
        {"Button44", "Indicator lever to rear (warning lights only one flash)", "t1EE220FF", false},
        {"Button46", "DRIVER SEAT TILT CLOCKWISE", "t0DA42000C0FF", false},
        {"Button65", "DRIVER SEAT TILT Counter-CLOCKWISE", "t0DA41000C0FF", false},
        {"Button48", "DRIVER SEAT MOVEMENT FRONT", "t0DA40100C0FF", false},
        {"Button49", "DRIVER SEAT MOVEMENT REAR", "t0DA40200C0FF", false},
        {"Button50", "DRIVER SEAT MOVEMENT UP", "t0DA40400C0FF", false},
        {"Button52", "DRIVER SEAT MOVEMENT DOWN", "t0DA40800C0FF", false},
        {"Button47", "FOG LAMP FRONT PRESS", "t21A32532FC", false},
        {"Button54", "FOG LAMPS BOTH", "t21A36532FC", false},
        {"Button55", "SEAT HEATING DRIVER SEAT MORE", "t1E72F1FF", false},
        {"Button56", "SEAT HEATING DRIVER SEAT OFF", "t1E72F0FF", false},
        {"Button66", "I-DRIVE MOVEMENT FRONT", "t1B8600000F01F016", false},
        {"Button67", "idrive: force 20 jumps 04, pos 02", "t1AA8F27F10040200207F", true},
        {"Button76", "idrive: force 80 jumps 07, pos 04", "t1AA8F27F10070400807F", true},
        {"Button80", "reset haptic  fine", "t1AA8F17F0AFF0000207F", true},
    }};
    return table;
}

SpecialPage::SpecialPage(CanBus &bus, QWidget *parent) : QWidget(parent), m_bus(bus)
{
    setObjectName(QStringLiteral("SpecialPage"));
    // The default message box is modal and shows the text as plain text, so whatever was typed
    // into Edit23 is displayed literally.
    showMessage = [this](const QString &text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Velmo"), text, QMessageBox::Ok,
                        this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };

    // The page is taller than the notebook: it scrolls.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // A resizable scroll widget makes the content column follow the scroll area's width while its
    // height can exceed the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(3);

    // One button per table entry, in table order; the caption is read as Latin-1.
    for (const Sender &sender : senders()) {
        QPushButton *b = button(QString::fromLatin1(sender.caption), sender.name, content);
        // The sender is captured by reference into the static table, so the reference stays valid
        // for as long as the button exists.
        connect(b, &QPushButton::clicked, this, [this, &sender] { sendFixed(sender); });
        column->addWidget(b);
    }
    // Button82 sends nothing itself; its click only opens the compose panel.
    Button82 = button(QStringLiteral("t1AA"), "Button82", content);
    connect(Button82, &QPushButton::clicked, this, &SpecialPage::Button82Click);
    column->addWidget(Button82);

    Panel47 = new QWidget(content);
    Panel47->setObjectName(QStringLiteral("Panel47"));
    auto *compose47 = new QVBoxLayout(Panel47);
    auto *bytes = new QHBoxLayout;
    // Eight byte positions: position 5 is the fixed ta6 label, so ta[5] stays null and the other
    // seven slots hold lists.
    for (int i = 0; i < 8; ++i) {
        if (i == 5) {
            ta6 = new QLabel(QStringLiteral("00"), Panel47);
            ta6->setObjectName(QStringLiteral("ta6"));
            ta6->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            bytes->addWidget(ta6);
            continue;
        }
        auto *list = new QListWidget(Panel47);
        // Names run ta1 to ta8 from i + 1, matching the byte positions.
        list->setObjectName(QStringLiteral("ta") + QString::number(i + 1));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setFocusPolicy(Qt::NoFocus);
        // The lists' items come from kColumns in the same position; the list at position 4
        // includes an empty item, and choosing it adds no characters to the composed frame.
        list->addItems(kColumns[std::size_t(i)]);
        list->setFixedWidth(44);
        list->setFixedHeight(130);
        ta[std::size_t(i)] = list;
        bytes->addWidget(list);
    }
    compose47->addLayout(bytes);
    Edit23 = new QLineEdit(Panel47);
    Edit23->setObjectName(QStringLiteral("Edit23"));
    compose47->addWidget(Edit23);
    auto *actions = new QHBoxLayout;
    compose = button(QStringLiteral("compose"), "compose", Panel47);
    Button83 = button(QStringLiteral("send"), "Button83", Panel47);
    Button84 = button(QStringLiteral("Exit"), "Button84", Panel47);
    actions->addWidget(compose);
    actions->addWidget(Button83);
    actions->addWidget(Button84);
    compose47->addLayout(actions);
    // Label94 starts with a preset frame; a QLabel emits no click signal, so the event filter
    // installed here catches the release instead.
    Label94 = new QLabel(QStringLiteral("t1AA8F37F0A060000357F"), Panel47);
    Label94->setObjectName(QStringLiteral("Label94"));
    Label94->setTextFormat(Qt::PlainText);
    Label94->installEventFilter(this);
    compose47->addWidget(Label94);
    connect(compose, &QPushButton::clicked, this, &SpecialPage::composeClick);
    connect(Button83, &QPushButton::clicked, this, &SpecialPage::Button83Click);
    connect(Button84, &QPushButton::clicked, this, &SpecialPage::Button84Click);
    column->addWidget(Panel47);
    column->addStretch();
    // The compose panel stays hidden until Button82 is clicked.
    Panel47->hide();
}

// The adapter receives the frame followed by a carriage return; when intoEdit23 is set, Edit23
// gets the frame without it, ready to be edited and sent again with send.
void SpecialPage::sendFixed(const Sender &sender)
{
    const QString frame = QString::fromLatin1(sender.frame);
    m_bus.SendCANFrame(frame + QLatin1Char('\r'));
    if (sender.intoEdit23)
        Edit23->setText(frame);
}

void SpecialPage::Button82Click()
{
    Panel47->show();
}

void SpecialPage::Button84Click()
{
    Panel47->hide();
}

void SpecialPage::composeClick()
{
    // The frame is the prefix, then the chosen text of each list in order, with ta6's text at
    // position 5. Example: choices F1, 2A, 00, 00, 00, then ta6 "00", then 00, 00 give
    // "t1AA8F12A000000000000".
    QString frame = QStringLiteral("t1AA8");
    for (int i = 0; i < 8; ++i) {
        if (i == 5) {
            frame += ta6->text();
            continue;
        }
        const QListWidgetItem *item = ta[std::size_t(i)]->currentItem();
        // A list counts only when its current item is also selected; one missing choice returns
        // before setText, so Edit23 keeps its previous text.
        if (!item || !item->isSelected())
            return; // a byte without a choice: the field keeps its text
        frame += item->text();
    }
    Edit23->setText(frame);
}

void SpecialPage::Label94Click()
{
    Edit23->setText(Label94->text());
}

void SpecialPage::Button83Click()
{
    // The field is editable: only one whole frame goes to the adapter, never
    // its commands ("C" closes the channel) nor a frame short of its length.
    const QString text = Edit23->text();
    // The text is checked as typed, without the carriage return, which is added only on the send
    // below.
    if (!canframe::isFrameText(text)) {
        if (showMessage)
            showMessage(QStringLiteral("Not a CAN frame: ") + text);
        return;
    }
    m_bus.SendCANFrame(text + QLatin1Char('\r'));
}

// Only a left-button release on Label94 is consumed; every other event goes to QWidget's own
// filter.
bool SpecialPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label94 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label94Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo
