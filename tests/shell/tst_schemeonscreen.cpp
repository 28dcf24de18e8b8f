// The colour scheme and the settings notebook as the shell draws them: the
// colours are read from rendered pixels, after every style sheet had its say.

#include "controls/movepanel.h"
#include "input/dispatcher.h"
#include "input/keys.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/navigator.h"
#include "shell/settingsnotebook.h"
#include "shell/virtualcontroller.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace velmo;

namespace {

// The shell as the program builds it, on a settings file that holds
// `settingsText`, its window shown.
struct Shell
{
    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> app;

    explicit Shell(const QByteArray &settingsText = {})
    {
        seedTestFolder(home.path());
        if (!settingsText.isEmpty()) {
            QFile ini(home.filePath(QStringLiteral("VelmoA.ini")));
            if (ini.open(QIODevice::WriteOnly))
                ini.write(settingsText);
        }
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        app->navigator().SetBrightness = [](int) {};
        app->navigator().blockFor = [](int) {};
        app->FormCreate();
        app->window()->show();
        // Neither the cover over an inactive shell nor the virtual
        // controller stands in front of what is looked at.
        app->window()->Disable_ImageClick();
        app->window()->Panel18->hide();
    }

    template <typename T = QWidget> T *find(const QString &name) const
    {
        return app->window()->findChild<T *>(name);
    }

    // Screen `id` with its panel `mover` slid in, stepped as its timer would.
    void show(ScreenId id, const QString &mover)
    {
        app->SetScreen(pageOf(id));
        TBMW7erMovePanel *panel = app->mover(mover);
        panel->MoveInIfOut();
        finishSlide(panel);
    }
    void showSettings(int page)
    {
        show(ScreenId::Settings, QStringLiteral("Settings_Mover_Panel"));
        app->settingsNotebook()->showPage(page);
    }

    // What the window shows where `widget` stands.
    QImage onScreen(const QWidget *widget) const
    {
        TForm1 *window = app->window();
        const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
        return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

int pixelsNear(const QImage &image, QRgb colour, int tolerance = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                ++count;
        }
    return count;
}

// Pixels of a text in a pure colour (each channel full or empty), also
// where the font's smoothing blends it into the ground.
int pixelsTinted(const QImage &image, QRgb pure)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int channels[] = {qRed(p), qGreen(p), qBlue(p)};
            const int wanted[] = {qRed(pure), qGreen(pure), qBlue(pure)};
            int on = 255, off = 0;
            for (int i = 0; i < 3; ++i) {
                if (wanted[i])
                    on = std::min(on, channels[i]);
                else
                    off = std::max(off, channels[i]);
            }
            if (on - off >= 90)
                ++count;
        }
    return count;
}

// The most common colour: the ground a text stands on.
QRgb groundOf(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    return ground;
}

// The greatest difference in lightness between the ground and any pixel
// inside the border: how well the text stands out.
int textContrast(const QImage &image)
{
    const int ground = qGray(groundOf(image));
    int best = 0;
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            best = std::max(best, std::abs(qGray(image.pixel(x, y)) - ground));
    return best;
}

const QByteArray redScheme = "[Colors]\r\nAudicolor=clRed\r\n";
constexpr QRgb Red = 0xFF0000;
constexpr QRgb Orange = 0xFF8000;

} // namespace

class TestSchemeOnScreen : public QObject
{
    Q_OBJECT
private slots:
    void menuColourAsDrawn_data();
    void menuColourAsDrawn();
    void newColourReplacesTheOld();
    void kilometresReadable();
    void notebookReadable_data();
    void notebookReadable();
    void chosenItemsStandOut();
    void everyTabCaptionShows();
};

// Controls the colour lists give the menu colour, each where it is shown.
void TestSchemeOnScreen::menuColourAsDrawn_data()
{
    QTest::addColumn<int>("screen"); // page, or -1 for the settings screen
    QTest::addColumn<int>("notebookPage");
    QTest::addColumn<QString>("control");
    QTest::newRow("main menu title") << pageOf(ScreenId::Start) << 0 << "MP3AudiPanelTopMidLabel";
    QTest::newRow("settings title") << -1 << 0 << "Label49";
    QTest::newRow("version under the system log")
        << -1 << int(SettingsNotebook::SystemInformation) << "Label16";
    QTest::newRow("exit options") << -1 << int(SettingsNotebook::ExitPage) << "RadioGroup1";
    QTest::newRow("colour slot numbers") << -1 << int(notebook::ColorPage) << "RadioGroup2";
}

void TestSchemeOnScreen::menuColourAsDrawn()
{
    QFETCH(int, screen);
    QFETCH(int, notebookPage);
    QFETCH(QString, control);
    Shell s(redScheme);
    QCOMPARE(s.app->settings().MenuTextColor, ColorRef(0x0000FF));
    if (screen < 0)
        s.showSettings(notebookPage);
    else
        s.app->SetScreen(screen);
    QWidget *widget = s.find(control);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    // Every radio item of a group, each on its own; a label as a whole.
    QList<QWidget *> parts;
    for (QRadioButton *item : widget->findChildren<QRadioButton *>())
        parts << item;
    if (parts.isEmpty())
        parts << widget;
    for (QWidget *part : parts)
        QVERIFY2(pixelsTinted(s.onScreen(part), Red) >= 6, qPrintable(control));
}

// A colour chosen on the page "Color" replaces the one before in what is drawn.
void TestSchemeOnScreen::newColourReplacesTheOld()
{
    Shell s(redScheme + "cpx1.color=clRed\r\ncpx2.color=clLime\r\n");
    s.showSettings(notebook::ColorPage);
    s.app->dispatcher().PressKey(vk::F8); // from slot 1 (red) to slot 2
    QCOMPARE(s.app->settings().MenuTextColor, ColorRef(0x00FF00));
    s.app->settingsNotebook()->showPage(SettingsNotebook::SystemInformation);
    const QImage label = s.onScreen(s.find(QStringLiteral("Label16")));
    QVERIFY(pixelsTinted(label, 0x00FF00) >= 6);
    QCOMPARE(pixelsTinted(label, Red), 0);
}

// The kilometres on the POI screen in the colours of the leg beside them.
void TestSchemeOnScreen::kilometresReadable()
{
    Shell s;
    s.show(ScreenId::POI, QStringLiteral("radar_mover"));
    auto *kilometres = s.find<QLabel>(QStringLiteral("NAV_Kilometres"));
    auto *leg = s.find<QLabel>(QStringLiteral("panel98"));
    QVERIFY(kilometres && leg);
    kilometres->setText(QStringLiteral("12345.6 km"));
    leg->setText(QStringLiteral("12345.6 km"));
    QVERIFY(kilometres->isVisible());
    // Light text on the panel's dark ground, as the leg beside them.
    for (QLabel *label : {kilometres, leg}) {
        const QImage drawn = s.onScreen(label);
        QVERIFY2(textContrast(drawn) > 150, qPrintable(label->objectName()));
        QVERIFY2(qGray(groundOf(drawn)) < 80, qPrintable(label->objectName()));
    }
}

// Buttons and boxes of the notebook read clearly in the skin's colours.
void TestSchemeOnScreen::notebookReadable_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("control");
    QTest::newRow("Select Skin") << int(notebook::ColorPage) << "Skinchoose";
    QTest::newRow("Prev") << int(notebook::MainImagePage) << "Button22";
    QTest::newRow("Next") << int(notebook::MainImagePage) << "Button21";
    QTest::newRow("CANUSB Start") << int(notebook::MainImagePage) << "Button31";
    QTest::newRow("CANUSB enabled") << int(notebook::MainImagePage) << "CAN2COMEnabledBox";
    QTest::newRow("GPS Start") << int(notebook::MainImagePage) << "Button29";
    QTest::newRow("GPS enabled") << int(notebook::MainImagePage) << "GPSMouseEnabledBox";
}

void TestSchemeOnScreen::notebookReadable()
{
    QFETCH(int, page);
    QFETCH(QString, control);
    Shell s;
    s.showSettings(page);
    QWidget *widget = s.find(control);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QVERIFY2(textContrast(s.onScreen(widget)) > 150, qPrintable(control));
}

// A ticked box and the chosen radio item show the skin's orange; the others
// do not.
void TestSchemeOnScreen::chosenItemsStandOut()
{
    Shell s;
    s.showSettings(notebook::MainImagePage);
    const QList<QAbstractButton *> boxes = {
        s.find<QAbstractButton>(QStringLiteral("CAN2COMEnabledBox")),
        s.find<QAbstractButton>(QStringLiteral("RadioGroup4COM1")),
        s.find<QAbstractButton>(QStringLiteral("RadioGroup4COM2"))};
    for (QAbstractButton *box : boxes) {
        QVERIFY(box);
        box->setChecked(true);
        QVERIFY2(pixelsNear(s.onScreen(box), Orange, 30) >= 20, qPrintable(box->objectName()));
        box->setChecked(false);
        if (!box->isChecked())
            QVERIFY2(pixelsNear(s.onScreen(box), Orange, 30) == 0, qPrintable(box->objectName()));
    }
}

// The tab strip shows every caption whole: nothing elided, and the strip
// scrolls so that the page shown has its whole tab in sight, with arrows
// that can be seen.
void TestSchemeOnScreen::everyTabCaptionShows()
{
    Shell s;
    s.showSettings(SettingsNotebook::SystemInformation);
    QTabWidget *tabs = s.app->settingsNotebook()->TabbedNotebook1;
    QTabBar *bar = tabs->tabBar();
    QCOMPARE(bar->count(), SettingsNotebook::PageCount);
    QCOMPARE(bar->elideMode(), Qt::ElideNone);
    QVERIFY(bar->geometry().right() <= tabs->rect().right());
    for (int page = 0; page < bar->count(); ++page) {
        s.app->settingsNotebook()->showPage(page);
        int visibleRight = bar->width() - 1;
        for (QToolButton *arrow : bar->findChildren<QToolButton *>()) {
            if (!arrow->isVisible())
                continue;
            visibleRight = std::min(visibleRight, arrow->x() - 1);
            // A usable arrow stands out; one at its end shows dimmed.
            QVERIFY2(textContrast(s.onScreen(arrow)) > (arrow->isEnabled() ? 100 : 25),
                     qPrintable(bar->tabText(page)));
        }
        const QRect r = bar->tabRect(page);
        QVERIFY2(r.left() >= 0 && r.right() <= visibleRight, qPrintable(bar->tabText(page)));
    }
    QCOMPARE(SettingsNotebook::pageCaptions().at(notebook::MainImagePage),
             QStringLiteral("Main Image, ports && Sound"));
}

QTEST_MAIN(TestSchemeOnScreen)
#include "tst_schemeonscreen.moc"
