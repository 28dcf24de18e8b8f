// The settings page "Special" and the tacho overlay's demo values, through
// the shell as the program builds it, with the adapter on a fake port.
#include "input/canframe.h"
#include "input/canmodule.h"
#include "input/specialpage.h"
#include "platform/platform.h"
#include "positioning/gpsprocessor.h"
#include "positioning/positioning.h"
#include "positioning/positioningmodule.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/settingsnotebook.h"
#include "shell/statusbarwidgets.h"
#include "support/fakeplatform.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmo;

// Drives the Special settings page and the tacho overlay through a fully built Application, with
// the CAN adapter on a fake serial port.
class TestSpecialPage : public QObject
{
    Q_OBJECT

    struct Shell
    {
        QTemporaryDir home;
        FakePlatform fake;
        std::unique_ptr<Application> form;
        QStringList messages;

        Shell()
        {
            seedTestFolder(home.path());
            // The ini is written before the Application exists, so FormCreate reads [CAN2ComPort]
            // Enabled=1.
            QFile ini(home.filePath(QStringLiteral("VelmoA.ini")));
            if (ini.open(QIODevice::WriteOnly))
                ini.write("[CAN2ComPort]\r\nEnabled=1\r\n");
            ini.close();
            form =
                std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
            form->FormCreate();
            // Replaces the page's message hook so that rejections are collected rather than shown.
            page()->showMessage = [this](const QString &text) { messages << text; };
        }
        SpecialPage *page() { return form->can().specialPage(); }
        // The test treats the fake platform's second serial port as the adapter's port.
        FakeSerialPort *port() { return fake.serialPorts.at(1); }
        // The adapter open and started, with the shell's own first frames
        // behind it; from here on `sent` is what the test caused.
        void settle()
        {
            // Waits for these bytes, lets pending events run, then clears the buffer so later
            // comparisons see only what the test caused.
            QTRY_VERIFY(port()->written.contains("\rO\r"));
            QCoreApplication::processEvents();
            port()->written.clear();
        }
        QByteArray sent() { return port()->written; }
    };

    static void select(QListWidget *list, const QString &text)
    {
        // Exact match; the item must exist before it can be clicked.
        const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        // As a touch picks it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.first()).center());
        // Exactly one item is selected after the click, the one clicked.
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{items.first()});
    }

private slots:
    void sendersSendTheirFrame_data()
    {
        QTest::addColumn<int>("index");
        // One data row per sender, named after the sender.
        for (int i = 0; i < int(SpecialPage::senders().size()); ++i)
            QTest::newRow(SpecialPage::senders()[std::size_t(i)].name) << i;
    }
    void sendersSendTheirFrame()
    {
        QFETCH(int, index);
        const SpecialPage::Sender &sender = SpecialPage::senders()[std::size_t(index)];
        Shell s;
        s.settle();
        // The "kept" marker shows whether the click overwrote the field: only senders with
        // intoEdit23 put their frame there.
        s.page()->Edit23->setText(QStringLiteral("kept"));
        auto *button = s.page()->findChild<QPushButton *>(QLatin1String(sender.name));
        QVERIFY(button);
        QCOMPARE(button->text(), QLatin1String(sender.caption));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(button, Qt::LeftButton);
        // Each sender puts its frame followed by a carriage return on the wire.
        QCOMPARE(s.sent(), QByteArray(sender.frame) + '\r');
        QCOMPARE(s.page()->Edit23->text(),
                 sender.intoEdit23 ? QLatin1String(sender.frame) : QLatin1String("kept"));
    }

    void composeAndSend()
    {
        Shell s;
        s.settle();
        SpecialPage *p = s.page();
        s.form->window()->show();
        s.form->SetScreen(pageOf(ScreenId::Settings));
        s.form->settingsNotebook()->showPage(notebook::SpecialPage);
        QVERIFY(p->Panel47->isHidden());
        QTest::mouseClick(p->Button82, Qt::LeftButton);
        QVERIFY(!p->Panel47->isHidden());
        // Entries may be null, so the loop skips them.
        for (QListWidget *list : p->ta) {
            if (list)
                QVERIFY(list->selectedItems().isEmpty());
        }
        // Checks the item count, which includes a blank last item.
        QCOMPARE(p->ta[4]->count(), 4); // "00", "04", "07" and an empty item
        QCOMPARE(p->ta[4]->item(3)->text(), QString());
        QCOMPARE(p->ta6->text(), QStringLiteral("00"));

        // One byte without a choice: the field keeps its text.
        p->Edit23->setText(QStringLiteral("before"));
        select(p->ta[0], QStringLiteral("F2"));
        // With only the first byte chosen, compose changes nothing.
        p->composeClick();
        QCOMPARE(p->Edit23->text(), QStringLiteral("before"));

        select(p->ta[1], QStringLiteral("7F"));
        select(p->ta[2], QStringLiteral("10"));
        select(p->ta[3], QStringLiteral("04"));
        select(p->ta[4], QStringLiteral("00"));
        select(p->ta[6], QStringLiteral("20"));
        select(p->ta[7], QStringLiteral("7F"));
        p->compose->click();
        // After the prefix t1AA8 come the eight bytes F2 7F 10 04 00 00 20 7F; the sixth byte is
        // the 00 shown by ta6, because ta[5] holds no choice.
        QCOMPARE(p->Edit23->text(), QStringLiteral("t1AA8F27F10040000207F"));
        s.port()->written.clear(); // the settings screen's own haptic feel
        p->Button83->click();
        QCOMPARE(s.sent(), QByteArray("t1AA8F27F10040000207F\r"));

        // The page scrolls in the notebook: the label is brought into view first.
        p->findChild<QScrollArea *>()->ensureWidgetVisible(p->Label94);
        // The label click fills the field with a preset frame.
        QTest::mouseClick(p->Label94, Qt::LeftButton);
        QCOMPARE(p->Edit23->text(), QStringLiteral("t1AA8F37F0A060000357F"));
        // Closing hides the compose panel that Button82 opened.
        p->Button84Click();
        QVERIFY(p->Panel47->isHidden());
    }

    // "send" puts only a whole frame on the wire, never the adapter's own
    // commands nor a frame short of its length.
    void sendChecksTheText_data()
    {
        // A frame is accepted when it is "t" with three hex digits, or "T" with eight, followed by
        // a length digit up to 8 and exactly two hex digits per byte. "T1234567820102" carries two
        // bytes, and "t1AA0" carries none.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::newRow("composed") << "t1AA8F27F10040000207F" << true;
        QTest::newRow("lower case") << "t1aa8f27f10040000207f" << true;
        QTest::newRow("extended") << "T1234567820102" << true;
        QTest::newRow("no data") << "t1AA0" << true;
        QTest::newRow("close the channel") << "C" << false;
        QTest::newRow("bit rate") << "S8" << false;
        QTest::newRow("identifier only") << "t1AA" << false;
        QTest::newRow("length nine") << "t1AA9F27F10040000207F00" << false;
        QTest::newRow("odd digits") << "t1AA8F27F10040000207" << false;
        QTest::newRow("the empty position") << "t1AA8F27F100400207F" << false;
        QTest::newRow("pasted line break") << "t1F62B1F1\rC" << false;
        QTest::newRow("not hexadecimal") << "t1AG2B1F1" << false;
    }
    void sendChecksTheText()
    {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        // The same rows check isFrameText directly, so the page's behaviour and the function must
        // agree.
        QCOMPARE(canframe::isFrameText(text), sent);
        Shell s;
        s.settle();
        s.page()->Edit23->setText(text);
        s.page()->Button83Click();
        if (sent) {
            QCOMPARE(s.sent(), text.toLatin1() + '\r');
            QVERIFY(s.messages.isEmpty());
        } else {
            QCOMPARE(s.sent(), QByteArray());
            // A rejected text writes nothing and produces exactly one message, naming the text.
            QCOMPARE(s.messages, QStringList{QStringLiteral("Not a CAN frame: ") + text});
        }
    }

    // A click on the speed field fills the overlay with its demo values; there is no settle call
    // because no port bytes are compared.
    void tachoDemoValues()
    {
        Shell s;
        TachoPanel *tacho = s.form->window()->tachoPanel();
        QTest::mouseClick(tacho->NAV_SOG_BIG, Qt::LeftButton);
        QCOMPARE(tacho->NAV_SOG_BIG->text(), QStringLiteral("210"));
        QCOMPARE(tacho->NAV_HEIGHT_BIG->text(), QStringLiteral("125 m"));
        QCOMPARE(tacho->NAV_COG_Computed_big->text(), QStringLiteral("359'"));
        QCOMPARE(tacho->GearDisplay->text(), QStringLiteral("D"));
        QCOMPARE(tacho->HeartMachine1->values().back(), 350);
    }
};

QTEST_MAIN(TestSpecialPage)
#include "tst_specialpage.moc"
