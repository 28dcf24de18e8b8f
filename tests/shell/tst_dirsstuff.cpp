/*
 * Drives the folder and file pickers of the settings pages end to end, through a real Application
 * built over a fake platform in a temporary home folder. Each test builds a Shell, which seeds the
 * home folder, writes a settings file that points the music and log paths at a new tunes folder,
 * and starts the program. The test then opens a settings page, clicks a field's button and steers
 * the FolderPickerOverlay with keys sent through the dispatcher. Finally it checks the field, the
 * module's settings and the settings file. The file is read back from disk, so a value appears
 * there only after the program saves it, which in most tests happens on leaving the settings
 * screen.
 */
#include "controls/folderfield.h"
#include "controls/folderpickeroverlay.h"
#include "core/inifile.h"
#include "input/dispatcher.h"
#include "input/keys.h"
#include "media/mediamodule.h"
#include "positioning/gpspanel.h"
#include "positioning/positioning.h"
#include "positioning/positioningmodule.h"
#include "shell/application.h"
#include "shell/lookmodule.h"
#include "shell/mainwindow.h"
#include "shell/settingsnotebook.h"
#include "support/fakeplatform.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>

using namespace velmo;

// The settings pages that choose folders and files, through the shell as
// the program builds it: buttons clicked, the picker driven by the keys the
// dispatcher receives, the settings file read back.
class TestDirsStuff : public QObject
{
    Q_OBJECT

    struct Shell
    {
        // Members are destroyed in reverse order, so form goes before fake and home. The program
        // is therefore torn down while the platform it was built on and its home folder still
        // exist. QTemporaryDir then deletes the folder and everything the tests created in it.
        QTemporaryDir home;
        QString music;
        FakePlatform fake;
        std::unique_ptr<Application> form;

        Shell()
        {
            seedTestFolder(home.path());
            // Not "music": that is the demo library the program folder brings.
            music = QDir(home.path()).filePath(QStringLiteral("tunes"));
            // Beta is made before Alpha, so the expected row order Alpha/, Beta/ shows that the
            // picker sorts by name rather than by creation.
            for (const char *sub : {"Beta", "Alpha"})
                QDir(music).mkpath(QString::fromLatin1(sub));
            // MP3 and LOG both point at the tunes folder before the program starts, so the pickers
            // for those fields open there and tests can compare against music.
            IniFile ini;
            ini.writeString(QStringLiteral("Pathes"), QStringLiteral("MP3"), music);
            ini.writeString(QStringLiteral("Pathes"), QStringLiteral("LOG"), music);
            ini.save(QDir(home.path()).filePath(QStringLiteral("VelmoA.ini")));
            form =
                std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
            // FormCreate runs after construction and before the window is shown; find and click
            // rely on the window's child widgets existing from then on.
            form->FormCreate();
            form->window()->show();
        }
        // The keys go through the dispatcher one by one in order, so each reaches whatever holds
        // the keys at that moment: the picker while it is open, the settings screen otherwise.
        void press(std::initializer_list<quint16> keys)
        {
            for (quint16 key : keys)
                form->dispatcher().PressKey(key);
        }
        void showPage(int page)
        {
            form->SetScreen(pageOf(ScreenId::Settings));
            form->settingsNotebook()->showPage(page);
        }
        // Searches the main window's descendants by object name and returns null when no child has
        // that name.
        template <class T> T *find(const char *name) const
        {
            return form->window()->findChild<T *>(QString::fromLatin1(name));
        }
        FolderPickerOverlay *picker() const { return find<FolderPickerOverlay>("FolderPicker"); }
        void click(const char *button) const
        {
            QPushButton *b = find<QPushButton>(button);
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // Loads the settings file from disk on every call, so it shows only what has been saved,
        // not the in-memory settings. A missing key yields the text (none).
        QString saved(const char *section, const char *key) const
        {
            IniFile ini;
            ini.load(QDir(home.path()).filePath(QStringLiteral("VelmoA.ini")));
            return ini.readString(QString::fromLatin1(section), QString::fromLatin1(key),
                                  QStringLiteral("(none)"));
        }
        // The controller's push and back on the settings wheel: the
        // settings are saved and the main menu returns.
        void leaveSettings()
        {
            // QTRY_COMPARE re-checks until the start screen is current or its default timeout of
            // five seconds runs out, since the screen change need not happen within the key press.
            press({vk::F3, vk::Q});
            QTRY_COMPARE(form->currentScreen(), pageOf(ScreenId::Start));
        }
    };

private slots:
    void aFolderIsPickedWithTheControllersKeys()
    {
        Shell s;
        s.showPage(notebook::DirsStuff);
        QCOMPARE(s.find<QLineEdit>("Edit3")->text(), s.music);
        s.click("Button13");
        FolderPickerOverlay *picker = s.picker();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->folder(), s.music);
        // Row indices run 0 Choose this folder, 1 Cancel, 2 .., 3 New folder..., 4 Alpha/, 5
        // Beta/.
        QCOMPARE(picker->rowTexts(), QStringList({"Choose this folder", "Cancel", "..",
                                                  "New folder...", "Alpha/", "Beta/"}));
        // Turn to "Beta/", push to enter it, push on "Choose this folder".
        s.press({vk::F9, vk::F8, vk::F8, vk::F8, vk::F8, vk::F8, vk::F8, vk::F8});
        // After the key sequence the selection must be index 5, which is Beta/ in the rows above.
        // The first C enters it; the second takes the folder now shown and closes the picker.
        QCOMPARE(picker->selection(), 5);
        s.press({vk::C});
        QCOMPARE(picker->folder(), s.music + QStringLiteral("/Beta"));
        s.press({vk::C});
        QVERIFY(!picker->isVisible());
        const QString beta = s.music + QStringLiteral("/Beta");
        QCOMPARE(s.find<QLineEdit>("Edit3")->text(), beta);
        QCOMPARE(s.form->media().settings.Edit3, beta);
        // The settings screen had none of the picker's keys.
        QCOMPARE(s.form->settingsNotebook()->currentPage(), int(notebook::DirsStuff));
        // Choosing does not write the file: it still holds the tunes folder until leaveSettings
        // saves.
        QCOMPARE(s.saved("Pathes", "MP3"), s.music);
        s.leaveSettings();
        QCOMPARE(s.saved("Pathes", "MP3"), beta);
    }

    // Three ways to cancel, each taken after entering Alpha so that the picker's folder differs
    // from the field's; none of them may carry Alpha into the field or the file.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the controller's back") << "Q";
        QTest::newRow("the row Cancel") << "row";
        QTest::newRow("a touch on Cancel") << "touch";
    }
    void cancelChangesNothing()
    {
        QFETCH(QString, how);
        Shell s;
        s.showPage(notebook::DirsStuff);
        s.click("Button13");
        FolderPickerOverlay *picker = s.picker();
        // selectRow returns false when no row has that text, so the QVERIFY also checks that the
        // row is offered.
        QVERIFY(picker->selectRow(QStringLiteral("Alpha/")));
        s.press({vk::C});
        QCOMPARE(picker->folder(), s.music + QStringLiteral("/Alpha"));
        if (how == QLatin1String("Q")) {
            s.press({vk::Q});
        } else if (how == QLatin1String("row")) {
            QVERIFY(picker->selectRow(QStringLiteral("Cancel")));
            s.press({vk::C});
        } else {
            // The touch case looks up the Cancel row's index in the row texts and clicks the
            // centre of that item's rectangle on the list's viewport, the widget where a
            // QListWidget receives its mouse events.
            QListWidget *list = picker->findChild<QListWidget *>(QStringLiteral("pickerList"));
            QListWidgetItem *cancel = list->item(int(picker->rowTexts().indexOf("Cancel")));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(cancel).center());
        }
        QVERIFY(!picker->isVisible());
        QCOMPARE(s.find<QLineEdit>("Edit3")->text(), s.music);
        // Both the line edit and the media module's setting must still hold the tunes folder.
        QCOMPARE(s.form->media().settings.Edit3, s.music);
        // The keys are the settings screen's again.
        s.leaveSettings();
        QCOMPARE(s.saved("Pathes", "MP3"), s.music);
    }

    // A typed folder that does not exist is created after a second push;
    // the keys typed into its line are letters, not the controller's.
    void aTypedFolderIsCreatedAfterAsking()
    {
        Shell s;
        TForm1 *window = s.form->window();
        // The window must be active for keyboard focus to land in the name edit; otherwise
        // focusWidget need not report it below.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        s.showPage(notebook::DirsStuff);
        // Button26 opens the picker for the log path field Edit8, which the Shell pointed at the
        // tunes folder, so the new folder is made inside it.
        s.click("Button26");
        FolderPickerOverlay *picker = s.picker();
        QVERIFY(picker->selectRow(QStringLiteral("New folder...")));
        s.press({vk::C});
        QCOMPARE(picker->stage(), FolderPickerOverlay::Stage::Typing);
        QCOMPARE(QApplication::focusWidget(), picker->nameEdit());
        // The name contains Q and c, which as controller keys would go back or push; getting the
        // whole text in the edit shows that it receives them as letters.
        QTest::keyClicks(picker->nameEdit(), QStringLiteral("Quick car trips"));
        QCOMPARE(picker->nameEdit()->text(), QStringLiteral("Quick car trips"));
        // Return ends typing and moves to the Confirming stage, whose rows are Create followed by
        // the full path, and Back; the folder must not exist until the Create row is pushed.
        QTest::keyClick(picker->nameEdit(), Qt::Key_Return);
        const QString typed = s.music + QStringLiteral("/Quick car trips");
        QCOMPARE(picker->stage(), FolderPickerOverlay::Stage::Confirming);
        QCOMPARE(picker->rowTexts(), QStringList({QStringLiteral("Create ") + typed, "Back"}));
        QVERIFY(!QFileInfo::exists(typed));
        s.press({vk::C});
        QVERIFY(QFileInfo(typed).isDir());
        QCOMPARE(s.find<QLineEdit>("Edit8")->text(), typed);
        QCOMPARE(s.form->positioningModule().settings.Edit8, typed);
        QCOMPARE(s.form->settingsNotebook()->currentPage(), int(notebook::DirsStuff));
        s.leaveSettings();
        // The LOG key reaches the file only once the settings screen is left.
        QCOMPARE(s.saved("Pathes", "LOG"), typed);
    }

    // Each path field of the page takes what its picker chose.
    void eachFieldTakesItsChoice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("row"); // chosen in the music folder
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        // For the connection manager the expected value adds xsmanager to the chosen Alpha folder,
        // so that field stores a path inside the folder rather than the folder itself.
        QTest::newRow("video") << "Button14"
                               << "edit4"
                               << "Alpha/"
                               << "/Alpha"
                               << "MOVIE";
        QTest::newRow("player") << "Button86"
                                << "Edit24"
                                << "Alpha/"
                                << "/Alpha"
                                << "WA";
        QTest::newRow("connection manager") << "Button34"
                                            << "Edit12"
                                            << "Alpha/"
                                            << "/Alpha/xsmanager"
                                            << "XSManager";
        QTest::newRow("picture") << "Button15"
                                 << "Edit2"
                                 << "cover.jpg"
                                 << "/cover.jpg"
                                 << "MP3PlayingBackgroundBitmap";
    }
    void eachFieldTakesItsChoice()
    {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, row);
        QFETCH(QString, value);
        QFETCH(QString, key);
        Shell s;
        // Two empty files: cover.jpg as the only picture to choose, and notes.txt, which the
        // picker must not list.
        QFile picture(QDir(s.music).filePath(QStringLiteral("cover.jpg")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();
        QFile other(QDir(s.music).filePath(QStringLiteral("notes.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // Every picker opens in the music folder.
        MediaSettings &media = s.form->media().settings;
        media.edit4 = media.Edit24 = media.Edit12 = s.music;
        media.Edit2 = s.music + QStringLiteral("/cover.jpg");
        s.showPage(notebook::DirsStuff);
        s.click(button.toLatin1().constData());
        FolderPickerOverlay *picker = s.picker();
        QVERIFY(picker->isVisible());
        QVERIFY(!picker->rowTexts().contains(QStringLiteral("notes.txt")));
        QVERIFY(picker->selectRow(row));
        s.press({vk::C});
        // Choosing a folder row enters it and leaves the picker open, so a second push takes that
        // folder; choosing the picture row closes the picker at once.
        if (picker->isVisible())
            s.press({vk::C}); // a folder was entered: choose it
        QVERIFY(!picker->isVisible());
        QCOMPARE(s.find<QLineEdit>(edit.toLatin1().constData())->text(), s.music + value);
        s.leaveSettings();
        // The picture key is stored in the Bitmaps section, every other key of this table in
        // Pathes.
        QCOMPARE(s.saved(key == QLatin1String("MP3PlayingBackgroundBitmap") ? "Bitmaps" : "Pathes",
                         key.toLatin1().constData()),
                 s.music + value);
    }

    // Clicking the box hides the pointer on the fake platform at once, before any save.
    // SaveSettings then writes Enabled as 0, and a second click shows the pointer again.
    void mouseEnabledShowsAndHidesThePointerAtOnce()
    {
        Shell s;
        s.showPage(notebook::DirsStuff);
        QCheckBox *box = s.find<QCheckBox>("MouseEnabledBox");
        QVERIFY(box->isChecked());
        QVERIFY(s.fake.windows.cursorVisible);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!s.fake.windows.cursorVisible);
        QVERIFY(!s.form->settings().MouseEnabledBox);
        s.form->SaveSettings();
        QCOMPARE(s.saved("MouseOptions", "Enabled"), QStringLiteral("0"));
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(s.fake.windows.cursorVisible);
        QVERIFY(s.form->settings().MouseEnabledBox);
    }

    // The warning sound: a WAV file of the program's own, taken by the
    // camera warning at once and saved at once.
    void theWarningSoundIsChosenAndSaved()
    {
        Shell s;
        // The warning sound's button sits on the main image page, and its picker starts in the
        // home folder, not in the tunes folder.
        s.showPage(notebook::MainImagePage);
        s.click("Button23");
        FolderPickerOverlay *picker = s.picker();
        QVERIFY(picker->isVisible());
        // Compared as QDir objects, so the two paths may be spelled differently, for example with
        // or without a trailing separator.
        QCOMPARE(QDir(picker->folder()), QDir(s.home.path()));
        // The text file in the home folder is not offered among the rows.
        QVERIFY(!picker->rowTexts().contains(QStringLiteral("SpeedCamText.txt")));
        QVERIFY(picker->selectRow(QStringLiteral("camera.wav")));
        // One push on a file row closes the picker and takes the file. The field, the positioning
        // settings, the warner and the settings file all hold it without leaving the settings
        // screen.
        s.press({vk::C});
        const QString sound = QDir(s.home.path()).filePath(QStringLiteral("camera.wav"));
        QCOMPARE(s.find<QLineEdit>("Edit9")->text(), sound);
        QCOMPARE(s.form->positioningModule().settings.Edit9, sound);
        QCOMPARE(s.form->positioning().warner().warningSound(), sound);
        QCOMPARE(s.saved("Sounds", "Warning"), sound);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot in turn, calling
// a test's _data function first and running the test once per row.
QTEST_MAIN(TestDirsStuff)
#include "tst_dirsstuff.moc"
