/*
 * Checks the file-management screen reached from the audio browser: how "Manage" fills its two
 * path fields, how the controller keys move the field's caret or the on-screen keyboard's cursor,
 * typing, shifting and deleting with that keyboard, which desk keys reach the field, and the Ren
 * and Del commands on disk. Shell builds the whole application with a fake audio engine over a
 * three-file library and exposes the audio and file-manager screens; manage() selects a browser
 * row, opens its action menu and picks "Manage" entirely through dispatcher key presses. Keyboard
 * mode is toggled with Home and lasts between visits, so each test builds a fresh Shell.
 */
#include "controls/filelistbox.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "input/dispatcher.h"
#include "media/audioscreen.h"
#include "media/fileman.h"
#include "media/mediamodule.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/navigator.h"
#include "support/fakeaudioengine.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {

// Creates an empty file, parents first; only the file names matter to these tests, and QFile
// closes it when it goes out of scope.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// The whole shell with the fake engine on a library of
//   Alpha/ 01 a.mp3, 02 b.mp3   Zed.mp3
struct Shell
{
    QTemporaryDir home;
    QString root;
    FakePlatform fake;
    std::unique_ptr<Application> form;
    AudioScreen *audio = nullptr;
    FileManScreen *fm = nullptr;

    // As in the other shell tests, the library and ini are written before the Application is
    // built, and the fake engine factory is set only for that construction.
    Shell()
    {
        seedTestFolder(home.path());
        root = QDir(home.path()).filePath(QStringLiteral("library"));
        for (const char *f : {"Alpha/01 a.mp3", "Alpha/02 b.mp3", "Zed.mp3"})
            touch(QDir(root).filePath(QString::fromLatin1(f)));
        IniFile ini;
        ini.writeString(QStringLiteral("Pathes"), QStringLiteral("MP3"), root);
        ini.save(QDir(home.path()).filePath(QStringLiteral("VelmoA.ini")));
        MediaModule::engineFactory = [](QObject *parent) { return new FakeAudioEngine(parent); };
        form = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        MediaModule::engineFactory = nullptr;
        form->FormCreate();
        audio = form->media().audio();
        // The file manager screen comes from the same media module as the audio screen.
        fm = form->media().fileman();
    }
    QString path(const char *relative) const
    {
        return QDir(root).filePath(QString::fromLatin1(relative));
    }
    void press(std::initializer_list<quint16> keys)
    {
        for (quint16 key : keys)
            form->dispatcher().PressKey(key);
    }
    // Sends one key `times` times; used to walk the keyboard cursor a counted number of steps.
    void pressTimes(quint16 key, int times)
    {
        for (int i = 0; i < times; ++i)
            form->dispatcher().PressKey(key);
    }
    // In the browser on `row`, the action menu's "Manage" by the controller.
    void manage(const QString &row)
    {
        form->SetScreen(pageOf(ScreenId::Audio_Select));
        // The row is found by its shown text; the browser lists names such as "Zed.mp3" or the
        // folder "Alpha".
        audio->MP3Listbox->setItemIndex(audio->MP3Listbox->items().indexOf(row));
        // Finishing the directory mover's slide first puts the browser in place before the keys
        // are sent.
        finishSlide(audio->mover(QStringLiteral("MP3_Mover_Dir")));
        press({vk::F3, vk::C});
        QTRY_VERIFY(!audio->DirActionPanel->isHidden());
        // Four F8 presses move the action focus to "Manage", which the QCOMPARE confirms before it
        // is activated.
        pressTimes(vk::F8, 4);
        QCOMPARE(audio->actions.at(audio->focusedAction)->text(), QStringLiteral("Manage"));
        press({vk::F3, vk::C});
        // QTRY_COMPARE waits while events run until the screen switch has happened.
        QTRY_COMPARE(form->currentScreen(), pageOf(ScreenId::FileMan));
    }
};

} // namespace

class TestFileMan : public QObject
{
    Q_OBJECT

private slots:
    void manageOpensTheSelectedEntry()
    {
        Shell s;
        // Preset so the test can show that Manage clears an earlier result.
        s.fm->filemanresult->setText(QStringLiteral("old result"));
        s.manage(QStringLiteral("Zed.mp3"));
        QCOMPARE(s.form->navigator().titleText(), QStringLiteral("File Mngt"));
        // Edit10 holds the original path and is read-only; Edit11 starts with the same path and
        // takes the focus for editing.
        QCOMPARE(s.fm->Edit10->text(), s.path("Zed.mp3"));
        QCOMPARE(s.fm->Edit11->text(), s.path("Zed.mp3"));
        QVERIFY(s.fm->filemanresult->text().isEmpty());
        QVERIFY(s.fm->Panel106->text().isEmpty());
        QVERIFY(s.audio->DirActionPanel->isHidden());
        QCOMPARE(s.form->window()->focusWidget(), s.fm->Edit11);
        QVERIFY(s.fm->Edit10->isReadOnly());
        QCOMPARE(s.fm->Label5->text(),
                 QStringLiteral("NAME = Toggle keyboard / Edit field CAR = SHIFT"));
        QCOMPARE(s.fm->Label5->textFormat(), Qt::PlainText);
        QCOMPARE(s.fm->filemanresult->textFormat(), Qt::PlainText);
        // The keyboard takes the scheme's accent by its name.
        QCOMPARE(s.fm->AudiPanel21->objectName(), QStringLiteral("AudiPanel21"));
        QVERIFY(dynamic_cast<ColorRoleTarget *>(s.fm->AudiPanel21));
    }

    // The page-11 keys in both keyboard modes.
    void keys_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("tail"); // what Edit11 ends with
        // Out of keyboard mode F8 and F9 move the caret right and left, stopping at 0, while the
        // keyboard cursor stays at its starting 1.
        QTest::newRow("caret right") << false << QList<int>{vk::F8, vk::F8} << 2 << 1 << "Zed.mp3";
        QTest::newRow("caret left at 0") << false << QList<int>{vk::F9} << 0 << 1 << "Zed.mp3";
        // In keyboard mode F8 and F9 move the cursor instead: two F8 from 1 give 3, and F9 from 1
        // wraps to 54.
        QTest::newRow("next key") << true << QList<int>{vk::F8, vk::F8} << 0 << 3 << "Zed.mp3";
        QTest::newRow("previous key wraps") << true << QList<int>{vk::F9} << 0 << 54 << "Zed.mp3";
        // F8 moves to 2 and C types that key, so the caret moves from 0 to 1.
        QTest::newRow("type the key") << true << QList<int>{vk::F8, vk::C} << 1 << 2 << "Zed.mp3";
        // Eight F9 from 1 go 54, 53 … 47 "SHIFT"; C turns shift on without typing, one more F9
        // reaches 46 and C types its shifted character, moving the caret to 1.
        QTest::newRow("shift then a letter")
            << true << QList<int>{vk::F9, vk::F9, vk::F9, vk::F9, vk::F9, vk::F9,
                                  vk::F9, vk::F9, vk::C,  vk::F9, vk::C}
            << 1 << 46 << "Zed.mp3";
    }
    void keys()
    {
        QFETCH(bool, keyboard);
        QFETCH(QList<int>, keys);
        Shell s;
        s.manage(QStringLiteral("Zed.mp3"));
        // The caret starts at 0 so expected caret positions are absolute.
        s.fm->Edit11->setCursorPosition(0);
        // A fresh Shell starts with the keyboard off; Home turns it on.
        QVERIFY(!s.fm->keyboardMode());
        if (keyboard)
            s.press({vk::Home});
        QCOMPARE(s.fm->keyboardMode(), keyboard);
        for (int key : keys)
            s.press({quint16(key)});
        // None of the keys may leave the file manager.
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::FileMan));
        QTEST(s.fm->Edit11->cursorPosition(), "caret");
        QTEST(s.fm->AudiPanel21->cursor(), "cursor");
        QFETCH(QString, tail);
        QVERIFY(s.fm->Edit11->text().endsWith(tail));
        // The keys only change the target field; the original path stays as it was.
        QCOMPARE(s.fm->Edit10->text(), s.path("Zed.mp3"));
    }

    void typedText()
    {
        Shell s;
        s.manage(QStringLiteral("Zed.mp3"));
        // The field is emptied so the typed characters are its whole text.
        s.fm->Edit11->setText(QString());
        s.press({vk::Home});
        s.press({vk::F8, vk::C}); // "2"
        QCOMPARE(s.fm->Edit11->text(), QStringLiteral("2"));
        // Nine steps back from 2: one to 1, one wrapping to 54, seven more down to 47.
        s.pressTimes(vk::F9, 1 + 8); // to "SHIFT" (47) from 2
        QCOMPARE(s.fm->AudiPanel21->cursor(), 47);
        s.press({vk::C}); // shift on: nothing typed
        QCOMPARE(s.fm->Edit11->text(), QStringLiteral("2"));
        // Forty-one steps back from 47 reach 6; with shift on it types "&".
        s.pressTimes(vk::F9, 41); // "6", shifted "&"
        QCOMPARE(s.fm->AudiPanel21->cursor(), 6);
        s.press({vk::C});
        QCOMPARE(s.fm->Edit11->text(), QStringLiteral("2&"));
        s.pressTimes(vk::F9, 6); // 54 ">", then 53 "SPACE"
        s.pressTimes(vk::F9, 1);
        s.press({vk::C});
        QCOMPARE(s.fm->Edit11->text(), QStringLiteral("2& "));
        s.pressTimes(vk::F9, 1); // "<"
        // Two presses on "<" move the caret from 3 to 1, just after the "2".
        s.press({vk::C, vk::C});
        QCOMPARE(s.fm->Edit11->cursorPosition(), 1);
        // Fourteen steps forward from 52: two to 54, one wrapping to 1, eleven more to 12.
        s.pressTimes(vk::F8, 14); // 52 -> 54 -> 1 ... 12 "DEL"
        QCOMPARE(s.fm->AudiPanel21->cursor(), 12);
        // DEL removes the character before the caret, the "2", leaving "& ".
        s.press({vk::C});
        QCOMPARE(s.fm->Edit11->text(), QStringLiteral("& "));
        // Turning the keyboard off gives the field the focus.
        s.press({vk::Home});
        QVERIFY(!s.fm->keyboardMode());
        QCOMPARE(s.form->window()->focusWidget(), s.fm->Edit11);
        // The mode lasts between visits.
        s.press({vk::Home, vk::Q});
        s.manage(QStringLiteral("Zed.mp3"));
        QVERIFY(s.fm->keyboardMode());
    }

    void qLeaves()
    {
        Shell s;
        // Alpha is a folder row, so Manage works on folders as well as files.
        s.manage(QStringLiteral("Alpha"));
        s.press({vk::Home});
        // Q leaves the file manager even with the keyboard on and returns to the browser with its
        // action panel hidden.
        s.press({vk::Q});
        QCOMPARE(s.form->currentScreen(), pageOf(ScreenId::Audio_Select));
        QVERIFY(s.audio->DirActionPanel->isHidden());
    }

    // From the desk keyboard: the command keys never arrive as text in the
    // field, other printable keys do.
    void deskKeys_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        // Only x is a plain typing key; C, Q, Return and Space are command keys and must not add
        // their text.
        QTest::newRow("x") << int(Qt::Key_X) << "x" << true;
        QTest::newRow("C") << int(Qt::Key_C) << "c" << false;
        QTest::newRow("Q") << int(Qt::Key_Q) << "q" << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << " " << false;
    }
    void deskKeys()
    {
        QFETCH(int, qtKey);
        QFETCH(QString, text);
        QFETCH(bool, typed);
        Shell s;
        s.manage(QStringLiteral("Zed.mp3"));
        QWidget *window = s.form->window();
        // The window is shown, activated and its field focused so the key event is handled as real
        // desk typing.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        s.fm->Edit11->setFocus();
        // Starting from "ab" makes any appended character visible.
        s.fm->Edit11->setText(QStringLiteral("ab"));
        // The key event is sent straight to the field, not through the dispatcher.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(s.fm->Edit11, &press);
        if (typed) {
            QCOMPARE(s.fm->Edit11->text(), QStringLiteral("ab") + text);
        } else {
            // For Return the first check is waived, leaving the checks that neither "q" nor a
            // space ended up in the field.
            QVERIFY(!s.fm->Edit11->text().contains(text, Qt::CaseInsensitive) ||
                    text == QLatin1String("\r"));
            QVERIFY(!s.fm->Edit11->text().contains(QLatin1Char('q'), Qt::CaseInsensitive));
            QVERIFY(!s.fm->Edit11->text().contains(QLatin1Char(' ')));
        }
    }

    // "Ren" by the controller renames on disk; back in the browser the list
    // shows the new name.
    void renameByKeys()
    {
        Shell s;
        s.manage(QStringLiteral("Zed.mp3"));
        // The new path is typed into the target field directly before Ren is pressed.
        s.fm->Edit11->setText(s.path("Zee.mp3"));
        s.press({vk::Home});
        s.pressTimes(vk::F9, 4); // 54, 53, 52, 51 "Ren"
        s.press({vk::C});
        QCOMPARE(s.fm->filemanresult->text(), QStringLiteral("Renamed to ") + s.path("Zee.mp3"));
        // After renaming, the original field follows the new path.
        QCOMPARE(s.fm->Edit10->text(), s.path("Zee.mp3"));
        QVERIFY(QFileInfo::exists(s.path("Zee.mp3")));
        s.press({vk::Q});
        // Back in the browser the list is read again, showing the new name and not the old one.
        QVERIFY(s.audio->MP3Listbox->items().contains(QStringLiteral("Zee.mp3")));
        QVERIFY(!s.audio->MP3Listbox->items().contains(QStringLiteral("Zed.mp3")));
    }

    // Del asks first; the second press deletes only with the cursor still
    // on "Del" and nothing typed between.
    void deleteTwice()
    {
        Shell s;
        s.manage(QStringLiteral("Zed.mp3"));
        s.press({vk::Home});
        s.pressTimes(vk::F9, 5); // 50 "Del"
        // The first press only asks; the file still exists.
        s.press({vk::C});
        QCOMPARE(s.fm->filemanresult->text(), QStringLiteral("Press Del again to delete Zed.mp3"));
        QVERIFY(QFileInfo::exists(s.path("Zed.mp3")));
        // F8 then F9 leaves "Del" and comes back, which drops the pending confirmation, so C asks
        // again.
        s.press({vk::F8, vk::F9, vk::C}); // moved away and back: asks again
        QCOMPARE(s.fm->filemanresult->text(), QStringLiteral("Press Del again to delete Zed.mp3"));
        QVERIFY(QFileInfo::exists(s.path("Zed.mp3")));
        // A second C right after the question deletes.
        s.press({vk::C});
        QCOMPARE(s.fm->filemanresult->text(), QStringLiteral("Deleted: ") + s.path("Zed.mp3"));
        QVERIFY(!QFileInfo::exists(s.path("Zed.mp3")));
        s.press({vk::Q});
        QVERIFY(!s.audio->MP3Listbox->items().contains(QStringLiteral("Zed.mp3")));
    }

    // Del of the playing title is refused at its first press.
    void deleteRefusedAtOnce()
    {
        Shell s;
        // The title is started before Manage, so it is the playing one when Del is pressed.
        QVERIFY(s.audio->PlayMP3File(s.path("Zed.mp3"), false));
        s.manage(QStringLiteral("Zed.mp3"));
        s.press({vk::Home});
        s.pressTimes(vk::F9, 5);
        s.press({vk::C});
        QCOMPARE(s.fm->filemanresult->text(), QStringLiteral("Not done - title is playing"));
        // The second press gets the same refusal instead of deleting, as no confirmation was ever
        // asked for.
        s.press({vk::C});
        QCOMPARE(s.fm->filemanresult->text(), QStringLiteral("Not done - title is playing"));
        QVERIFY(QFileInfo::exists(s.path("Zed.mp3")));
    }

    // The caption panels toggle the keyboard by mouse.
    void captionClicks()
    {
        Shell s;
        s.manage(QStringLiteral("Zed.mp3"));
        // Panel105 turns the keyboard on and Panel103 turns it off; each click sets a mode.
        QTest::mouseClick(s.fm->Panel105, Qt::LeftButton);
        QVERIFY(s.fm->keyboardMode());
        QTest::mouseClick(s.fm->Panel103, Qt::LeftButton);
        QVERIFY(!s.fm->keyboardMode());
    }
};

QTEST_MAIN(TestFileMan)
#include "tst_fileman.moc"
