/*
 * Checks the on-screen keyboard panel TAudiPanel2 and the screenkeys::type editor it feeds. Each
 * test builds a fresh panel whose keys are addressed by cursor position 1 to 54. NextKey and
 * PreviousKey move the cursor, the key under it is painted white and the others in the accent
 * colour, and toggleShift or the SHIFT key switches the captions. screenkeys::type is tested on
 * its own, as a function from a text, a caret and a key caption to a new text and caret.
 */
#include "controls/audipanel2.h"

#include <QLabel>
#include <QTest>

using namespace velmo;

class TestAudiPanel2 : public QObject
{
    Q_OBJECT

private slots:
    // Positions run row by row but the names do not. Row 1 is 1 to 12 (Btn11 to Btn112), row 2
    // starts at 13, row 3 at 25 and row 4 at 37. Then 48 to 51 are row 6 (Btn61 to Btn64) and 52
    // to 54 are row 5 (Btn51 to Btn53), so the cursor reaches Copy and Ren before the arrows and
    // SPACE.
    void path_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("shifted");
        QTest::newRow("first") << 1 << "Btn11"
                               << "1"
                               << "!";
        QTest::newRow("backslash") << 2 << "Btn12"
                                   << "2"
                                   << "\\";
        QTest::newRow("ampersand once") << 6 << "Btn16"
                                        << "6"
                                        << "&";
        // Non-letter keys carry their own shifted caption, here ß over ?, while DEL, SHIFT, Copy,
        // Ren, the arrows and SPACE read the same in both states.
        QTest::newRow("sharp s") << 11 << "Btn111" << QString::fromUtf8("ß") << "?";
        QTest::newRow("DEL stays") << 12 << "Btn112"
                                   << "DEL"
                                   << "DEL";
        QTest::newRow("row 2 start") << 13 << "Btn21"
                                     << "q"
                                     << "Q";
        QTest::newRow("umlaut u") << 23 << "Btn211" << QString::fromUtf8("ü")
                                  << QString::fromUtf8("Ü");
        QTest::newRow("a umlaut") << 35 << "Btn311" << QString::fromUtf8("ä")
                                  << QString::fromUtf8("Ä");
        QTest::newRow("hash") << 36 << "Btn312"
                              << "#"
                              << "'";
        QTest::newRow("row 4 start") << 37 << "Btn41"
                                     << "y"
                                     << "Y";
        QTest::newRow("minus") << 46 << "Btn410"
                               << "-"
                               << "_";
        QTest::newRow("SHIFT") << 47 << "Btn411"
                               << "SHIFT"
                               << "SHIFT";
        QTest::newRow("Copy") << 48 << "Btn61"
                              << "Copy"
                              << "Copy";
        QTest::newRow("Ren") << 51 << "Btn64"
                             << "Ren"
                             << "Ren";
        QTest::newRow("left") << 52 << "Btn51"
                              << "<"
                              << "<";
        QTest::newRow("SPACE") << 53 << "Btn52"
                               << "SPACE"
                               << "SPACE";
        QTest::newRow("right") << 54 << "Btn53"
                               << ">"
                               << ">";
    }
    // Walking the cursor from the first key reaches each position with its
    // name and both captions; "SHIFT" swaps every letter key's caption.
    void path()
    {
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, plain);
        QFETCH(QString, shifted);
        TAudiPanel2 keys;
        for (int i = 1; i < position; ++i)
            keys.NextKey();
        QCOMPARE(keys.cursor(), position);
        QCOMPARE(keys.key(position)->objectName(), name);
        QCOMPARE(keys.key(position)->text(), plain);
        QCOMPARE(keys.key(position)->palette().color(QPalette::Window), QColor(Qt::white));
        const QString taken = keys.CurrentKeyText();
        QCOMPARE(taken, plain);
        // On the SHIFT key CurrentKeyText itself switches shift on, as the next check shows, so
        // only the other keys are toggled by hand.
        if (position != screenkeys::kShift)
            keys.toggleShift();
        QVERIFY(keys.shifted());
        QCOMPARE(keys.key(position)->text(), shifted);
        QCOMPARE(keys.CurrentKeyText(), shifted);
    }

    void wrapsAndArrange()
    {
        TAudiPanel2 keys;
        // The cursor wraps both ways: back from 1 to 54, then forward from 54 to 1.
        keys.PreviousKey();
        QCOMPARE(keys.cursor(), 54);
        keys.NextKey();
        QCOMPARE(keys.cursor(), 1);
        for (int i = 0; i < 10; ++i)
            keys.NextKey();
        const QColor accent(10, 120, 200);
        // setAudiColor puts the cursor back on key 1. Ten steps had moved it to 11, yet afterwards
        // key 1 is white and key 11 shows the accent.
        keys.setAudiColor(accent);
        QCOMPARE(keys.cursor(), 1);
        QCOMPARE(keys.key(1)->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(keys.key(11)->palette().color(QPalette::Window), accent);
        // Rows under each other, row 6 under row 5.
        QCOMPARE(keys.key(13)->y(), keys.key(1)->y() + keys.key(1)->height());
        // Row 5 sits at y = 4 × 35 = 140, and SPACE is 400 wide from x 40, so the right arrow
        // starts at 40 + 400 = 440. Copy in row 6 is one 35-pixel row lower.
        QCOMPARE(keys.key(53)->geometry(), QRect(40, 4 * 35, 400, 35));
        QCOMPARE(keys.key(54)->x(), 440);
        QCOMPARE(keys.key(48)->y(), keys.key(53)->y() + 35);
        QCOMPARE(keys.key(47)->width(), 80);
        QCOMPARE(keys.key(5)->size(), QSize(40, 35));
        keys.NextKey();
        // Once the cursor leaves key 1, that key takes the accent colour like the rest.
        QCOMPARE(keys.key(1)->palette().color(QPalette::Window), accent);
    }

    void onlyShiftAnswersTheMouse()
    {
        TAudiPanel2 keys;
        // A click on an ordinary key changes neither the cursor nor shift. Only the SHIFT key
        // answers, and it switches the captions at once.
        QTest::mouseClick(keys.key(20), Qt::LeftButton);
        QVERIFY(!keys.shifted());
        QCOMPARE(keys.cursor(), 1);
        QTest::mouseClick(keys.key(screenkeys::kShift), Qt::LeftButton);
        QVERIFY(keys.shifted());
        QCOMPARE(keys.key(13)->text(), QStringLiteral("Q"));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("resultCaret");
        // The arrows clamp: < at 0 and > at the end leave the caret where it is.
        QTest::newRow("< at 0") << "ab" << 0 << "<"
                                << "ab" << 0;
        QTest::newRow("<") << "ab" << 2 << "<"
                           << "ab" << 1;
        QTest::newRow("> at end") << "ab" << 2 << ">"
                                  << "ab" << 2;
        QTest::newRow(">") << "ab" << 0 << ">"
                           << "ab" << 1;
        QTest::newRow("SPACE") << "ab" << 1 << "SPACE"
                               << "a b" << 2;
        // DEL removes the character before the caret, so "abc" at 2 gives "ac" at 1, and it does
        // nothing at 0.
        QTest::newRow("DEL at 0") << "ab" << 0 << "DEL"
                                  << "ab" << 0;
        QTest::newRow("DEL mid") << "abc" << 2 << "DEL"
                                 << "ac" << 1;
        QTest::newRow("SHIFT") << "ab" << 1 << "SHIFT"
                               << "ab" << 1;
        // Any other caption is inserted at the caret, which moves past it. SPACE inserts a blank,
        // and SHIFT leaves the field untouched.
        QTest::newRow("umlaut") << "ab" << 1 << QString::fromUtf8("ä") << QString::fromUtf8("aäb")
                                << 2;
        QTest::newRow("ampersand") << "" << 0 << "&"
                                   << "&" << 1;
        // A caret past the end is clamped first: 9 on "ab" becomes 2, so x is appended and the
        // caret ends at 3.
        QTest::newRow("caret past end") << "ab" << 9 << "x"
                                        << "abx" << 3;
    }
    void typing()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, key);
        const screenkeys::Field f = screenkeys::type({text, caret}, key);
        QTEST(f.text, "result");
        QTEST(f.caret, "resultCaret");
    }
};

QTEST_MAIN(TestAudiPanel2)
#include "tst_audipanel2.moc"
