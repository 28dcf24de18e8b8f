#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/textlistbox.h"
#include "input/canbus.h"
#include "input/dispatcher.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/menuscreen.h"
#include "shell/navigator.h"
#include "shell/settingsnotebook.h"
#include "shell/settingsscreen.h"
#include "shell/startup.h"
#include "support/fakeplatform.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace velmo;

namespace {
struct RecordingHaptics : HapticsControl
{
    void SetHaptics(int mode, int position, int detents) override
    {
        calls << (mode == 3 ? QStringLiteral("3:%1:%2").arg(position).arg(detents)
                            : QString::number(mode));
    }
    QStringList calls;
};

// Steps a slide to its end, as the panel's timer would.
void finishSlide(TBMW7erMovePanel *panel)
{
    for (int i = 0; i < 2000 && (panel->isMovingIn() || panel->isMovingOut()); ++i) {
        if (panel->isMovingIn())
            panel->moveInTick();
        else
            panel->moveOutTick();
    }
}
} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

    struct Shell
    {
        QTemporaryDir home;
        FakePlatform fake;
        RecordingHaptics haptics;
        std::unique_ptr<Application> form;
        quint16 back = 0;
        QList<int> brightness;
        QList<int> waits;

        Shell()
        {
            seedProgramFolder(home.path(), QStringLiteral(VELMO_DEFAULT_DATA_DIR));
            form =
                std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
            form->setHaptics(&haptics);
            form->navigator().SetBrightness = [this](int level) { brightness << level; };
            form->navigator().blockFor = [this](int ms) { waits << ms; };
            form->FormCreate();
            haptics.calls.clear();
        }
    };

private slots:
    void setScreenRows_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QStringList>("haptics");
        QTest::addColumn<QString>("title");
        QTest::newRow("audio folders") << 1 << false << QStringList{"2", "2"} << "Audio Library";
        QTest::newRow("main menu") << 2 << false << QStringList{"2"} << "Main";
        QTest::newRow("main menu extended") << 2 << true << QStringList{"3:5:7"} << "Main";
        QTest::newRow("settings") << 3 << false << QStringList{"2"} << "Settings";
        QTest::newRow("media menu") << 7 << false << QStringList{"2"} << "Multimedia Services";
        QTest::newRow("park distance") << 14 << false << QStringList{"1"} << "PDC";
        QTest::newRow("weather") << 16 << false << QStringList{"1"} << " ";
        QTest::newRow("web radio") << 17 << false << QStringList{} << "Main";
    }
    void setScreenRows()
    {
        QFETCH(int, page);
        QFETCH(bool, extended);
        Shell s;
        s.form->canBus().settings.Extendedhaptics = extended;
        s.form->startMenu()->list()->setItemIndex(5);
        s.form->SetScreen(page);
        QCOMPARE(s.form->currentScreen(), page);
        QTEST(s.haptics.calls, "haptics");
        QTEST(s.form->MP3AudiPanelTopMidLabel->text(), "title");
    }

    void fadeSchedule()
    {
        Shell s;
        s.form->navigator().FadeScreenOut();
        QCOMPARE(s.brightness, QList<int>({128, 112, 96, 80, 64, 48, 32, 16, 0}));
        QCOMPARE(s.waits, QList<int>({24, 28, 32, 39, 49, 66, 99, 199}));
        s.brightness.clear();
        s.waits.clear();
        s.form->navigator().FadeScreenIn();
        QCOMPARE(s.brightness, QList<int>({0, 16, 32, 48, 64, 80, 96, 112, 128}));
        QCOMPARE(s.waits, QList<int>({199, 99, 66, 49, 39, 32, 28, 24}));
    }

    void multimediaFadesIntoTheMediaMenu()
    {
        Shell s;
        s.form->startMenu()->list()->setItemIndex(0);
        s.back = 2;
        s.form->startMenu()->MinMaxImage1ButtonBack(s.back);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        QCOMPARE(s.brightness.size(), 18);
        QCOMPARE(s.brightness.last(), 128);
        s.back = 81;
        s.form->mediaMenu()->MinMaxUltraImage1ButtonBack(s.back);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Start));
    }

    void keysWorkTheMenus()
    {
        Shell s;
        KeyDispatcher &keys = s.form->dispatcher();
        const auto press = [&keys](quint16 vk) { keys.PressKey(vk); };
        MenuScreen *menu = s.form->startMenu();
        for (int i = 0; i < 10; ++i)
            press(0x77); // F8
        QCOMPARE(menu->selection(), 6);
        QCOMPARE(menu->wheel()->ImageIndex(), 6);
        for (int i = 0; i < 6; ++i)
            press(0x78); // F9
        QCOMPARE(menu->selection(), 0);
        // Push and select: the wheel's release animation ends in its back
        // event, which fades into the media menu.
        press(0x72); // F3
        press(0x43); // C
        QCOMPARE(keys.LastKey, quint16(2));
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        QCOMPARE(s.brightness.size(), 18);
        press(0x72);
        press(0x51); // Q
        QTRY_COMPARE(s.form->currentScreen(), pageOf(ScreenId::Start));
    }

    void mouseWheelStepsTheMenu()
    {
        Shell s;
        s.form->window()->show();
        QWheelEvent down(QPointF(300, 200), QPointF(300, 200), QPoint(), QPoint(0, -240),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.form->startMenu()->list(), &down);
        QCOMPARE(s.form->startMenu()->selection(), 2);
    }

    void firstDriversLogVisitPassesThroughTheMap()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Fahrtenbuch));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::MapPointMap));
        NamedTimer *timer = s.form->timers().get(QStringLiteral("LogControlCreateTimer"));
        QCOMPARE(timer->interval(), 4000);
        timer->fire();
        QVERIFY(!timer->isActive());
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Fahrtenbuch));
        s.form->SetScreen(pageOf(ScreenId::Start));
        s.form->SetScreen(pageOf(ScreenId::Fahrtenbuch));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Fahrtenbuch));
    }

    void settingsBackSavesThenReturns()
    {
        Shell s;
        s.form->startMenu()->list()->setItemIndex(3);
        s.back = 2;
        s.form->startMenu()->MinMaxImage1ButtonBack(s.back);
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Settings));
        TBMW7erMovePanel *panel = s.form->mover(QStringLiteral("Settings_Mover_Panel"));
        finishSlide(panel);
        QCOMPARE(panel->x(), panel->MinLeft());
        s.back = 81;
        s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        QVERIFY(QFile::exists(s.home.filePath(QStringLiteral("VelmoA.ini"))));
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Settings));
        finishSlide(panel);
        QVERIFY(panel->isParked());
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Start));
    }

    void settingsWheelStepsThroughTheNotebook()
    {
        Shell s;
        SettingsNotebook *notebook = s.form->settingsNotebook();
        QCOMPARE(notebook->TabbedNotebook1->count(), 11);
        QCOMPARE(notebook->TabbedNotebook1->tabText(6),
                 QStringLiteral("Main Image, ports && Sound"));
        QCOMPARE(notebook->currentPage(), 0);
        s.back = 67;
        for (int i = 0; i < 10; ++i)
            s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        QCOMPARE(notebook->currentPage(), 10);
        s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        QCOMPARE(notebook->currentPage(), 0);
        s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        s.back = 81;
        s.form->settingsScreen()->MinMaxSettingsImage1ButtonBack(s.back);
        QCOMPARE(notebook->currentPage(), 0);
    }

    void wheelsAndTheirPictures()
    {
        Shell s;
        // The menu rows wear the skin's row pictures, not bare black.
        TBMW7erListbox_nofile *list = s.form->startMenu()->list();
        const QImage rows = list->grab().toImage();
        QVERIFY(rows.pixelColor(460, 55 + 50) != QColor(Qt::black));
        for (const MenuWheelSetup &setup : kMenuWheels) {
            MinMaxWheel *w = s.form->wheel(QString::fromLatin1(setup.name));
            QVERIFY2(w, setup.name);
            QVERIFY2(!w->shownPicture().isNull(), setup.name);
            QCOMPARE(w->size(), QSize(setup.width, setup.height));
        }
    }

    void infoPanelAndInactiveOverlay()
    {
        Shell s;
        s.form->window()->showInfo(QStringLiteral("<b>copied</b>"), 10000);
        QVERIFY(!s.form->window()->InfoPanel->isHidden());
        QCOMPARE(s.form->window()->InfoMessage->textFormat(), Qt::PlainText);
        NamedTimer *timer = s.form->timers().get(QStringLiteral("InfoPanel_DisappearTimer"));
        QCOMPARE(timer->interval(), 10000);
        timer->fire();
        QVERIFY(s.form->window()->InfoPanel->isHidden());
        QVERIFY(!timer->isActive());

        QVERIFY(s.form->window()->Disable_panel->isVisibleTo(s.form->window()));
        s.form->window()->Disable_ImageClick();
        QVERIFY(!s.form->window()->Disable_panel->isVisibleTo(s.form->window()));
    }

    void offlineMediaItemsDoNothing()
    {
        Shell s;
        s.form->SetScreen(pageOf(ScreenId::Media));
        for (int item = 2; item <= 6; ++item) {
            s.form->mediaMenu()->list()->setItemIndex(item);
            s.back = 67;
            s.form->mediaMenu()->MinMaxUltraImage1ButtonBack(s.back);
            QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Media));
        }
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
