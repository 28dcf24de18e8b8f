/*
 * Tests the free functions behind the drivers' log: the record line, ASCII-only upper casing,
 * month file names, appending to the month file, the street part of a place, minute steps of the
 * clock, and the decision whether a place answer is shown or logged. Appending runs in real
 * temporary folders. Those tests cover creating the file, finding an existing folder and file
 * whose names differ only in case, keeping a file in code page 1252 when it was written that way,
 * and the error text when no folder can be made. placeSequences calls placeStep the way a caller
 * would, feeding back the shown text and the last logged place after every answer.
 */
#include "platform/textfile.h"
#include "positioning/driverslog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {
// An unopenable file gives an empty array, which differs from any non-empty expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestDriversLog : public QObject
{
    Q_OBJECT

private slots:
    void recordLine_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("expected");
        // 31 December 2009 was a Thursday.
        QTest::newRow("sharp s and umlaut stay")
            << QStringLiteral("Hauptstraße München")
            << QStringLiteral("Thursday,31.12.2009,14:05:33,12345,HAUPTSTRAßE MüNCHEN,");
        // A comma inside the place is not escaped, so the record gains a field.
        QTest::newRow("a comma adds a field")
            << QStringLiteral("Schloßallee 1, Berlin")
            << QStringLiteral("Thursday,31.12.2009,14:05:33,12345,SCHLOßALLEE 1, BERLIN,");
        QTest::newRow("accents stay")
            << QStringLiteral("Rue de l'église")
            << QStringLiteral("Thursday,31.12.2009,14:05:33,12345,RUE DE L'éGLISE,");
        // CR, LF and tab each become one blank: "Weg\r\n1\t2" gives "WEG  1 2".
        QTest::newRow("control characters become blanks")
            << QStringLiteral("Weg\r\n1\t2")
            << QStringLiteral("Thursday,31.12.2009,14:05:33,12345,WEG  1 2,");
    }
    void recordLine()
    {
        QFETCH(QString, place);
        QFETCH(QString, expected);
        // Fields are the English weekday of the date, the given date text, the time as hh:mm:ss,
        // the kilometres and the upper-cased place, with a trailing comma; the last argument is
        // empty here.
        QCOMPARE(logRecordLine(QDate(2009, 12, 31), QStringLiteral("31.12.2009"), QTime(14, 5, 33),
                               QStringLiteral("12345"), place, QString()),
                 expected);
    }

    void upperCasingTouchesOnlyAsciiLetters()
    {
        // Unicode's rules would make "SS" of "ß" and change the length.
        QCOMPARE(upperAsciiOnly(QStringLiteral("aßüéz-09AZ")), QStringLiteral("AßüéZ-09AZ"));
    }

    void monthFiles_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // The month is not zero-padded and comes before the four-digit year.
        QTest::newRow("first of March") << QDate(2010, 3, 1) << QStringLiteral("3-2010.LOG");
        QTest::newRow("December") << QDate(2009, 12, 31) << QStringLiteral("12-2009.LOG");
        QTest::newRow("next month") << QDate(2010, 4, 1) << QStringLiteral("4-2010.LOG");
    }
    void monthFiles()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(monthFileName(date), name);
    }

    void appendingCreatesThenFindsTheMonthFile()
    {
        QTemporaryDir dir;
        // The folder need not exist yet; the path it gives ends in a slash.
        const QString folder = logFolderUnder(dir.path());
        const QDate day(2010, 3, 1);
        const LogAppend first = appendLogRecord(folder, day, QStringLiteral("Monday,A,ß"));
        // Created means the append made the month file itself.
        QCOMPARE(first.opened, LogAppend::Opened::Created);
        QVERIFY(first.written);
        QCOMPARE(first.path, dir.path() + QStringLiteral("/driverslog/3-2010.LOG"));
        const LogAppend second = appendLogRecord(folder, day, QStringLiteral("Monday,B,"));
        QCOMPARE(second.opened, LogAppend::Opened::Found);
        // Each record ends in CR LF, and a newly created file is UTF-8, so ß is stored as its two
        // UTF-8 bytes.
        QCOMPARE(readAll(first.path), QStringLiteral("Monday,A,ß\r\nMonday,B,\r\n").toUtf8());
    }

    void foldersAndFilesAreMatchedWithoutCase()
    {
        QTemporaryDir dir;
        // The folder and file differ in case from "driverslog" and "3-2010.LOG"; they must be
        // found and appended to rather than duplicated.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("DriversLog")));
        QFile old(dir.path() + QStringLiteral("/DriversLog/3-2010.log"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
        old.close();
        const QString folder = logFolderUnder(dir.path());
        // The returned folder keeps the case of the existing folder.
        QCOMPARE(folder, dir.path() + QStringLiteral("/DriversLog/"));
        const LogAppend a = appendLogRecord(folder, QDate(2010, 3, 9), QStringLiteral("new"));
        QCOMPARE(a.opened, LogAppend::Opened::Found);
        QCOMPARE(readAll(old.fileName()), QByteArray("old\r\nnew\r\n"));
    }

    void aWindowsWrittenFileStaysInCodePage1252()
    {
        QTemporaryDir dir;
        const QString folder = logFolderUnder(dir.path());
        QVERIFY(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("3-2010.LOG"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Monday,01.03.2010,08:00:00,1,M\xdcHLENWEG,\r\n"); // "Ü" in code page 1252
        f.close();
        // A lone 0xDC byte followed by 'H' is not valid UTF-8, so the file counts as code page
        // 1252.
        QVERIFY(!fileIsUtf8(f.fileName()));
        QVERIFY(
            appendLogRecord(folder, QDate(2010, 3, 1), QStringLiteral("HAUPTSTRAßE €")).written);
        // The new record follows the file's encoding: ß is written as 0xDF and € as 0x80; the 'E'
        // is spelled \x45 because "\xdfE" would be read as a single hex escape.
        QCOMPARE(
            readAll(f.fileName()),
            QByteArray("Monday,01.03.2010,08:00:00,1,M\xdcHLENWEG,\r\nHAUPTSTRA\xdf\x45 \x80\r\n"));
    }

    void aFolderThatCannotBeOpenedGivesTheErrorTrace()
    {
        // A file where the folder should be: no folder can be made there,
        // whoever runs the test.
        QTemporaryDir dir;
        QFile blocker(dir.path() + QStringLiteral("/driverslog"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString folder = dir.path() + QStringLiteral("/driverslog/");
        const LogAppend a = appendLogRecord(folder, QDate(2010, 3, 1), QStringLiteral("x"));
        QCOMPARE(a.opened, LogAppend::Opened::Failed);
        QVERIFY(!a.written);
        // The error starts with the system error number and its text and ends with the file path.
        QVERIFY2(a.error.startsWith(QStringLiteral("20 Not a directory ")), qPrintable(a.error));
        QVERIFY(a.error.endsWith(QStringLiteral(" ") + a.path));
    }

    void streetPart_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("street");
        // In these rows the street ends before a blank followed by a digit, or at a comma; an
        // empty place gives an empty street.
        QTest::newRow("house number and postcode")
            << QStringLiteral("Hauptstraße 12 80331 München") << QStringLiteral("Hauptstraße");
        QTest::newRow("comma") << QStringLiteral("Schloßallee, Berlin")
                               << QStringLiteral("Schloßallee");
        QTest::newRow("blank before a letter stays")
            << QStringLiteral("Am Anger") << QStringLiteral("Am Anger");
        QTest::newRow("empty") << QString() << QString();
    }
    void streetPart()
    {
        QFETCH(QString, place);
        QFETCH(QString, street);
        QCOMPARE(velmo::streetPart(place), street);
    }

    void clockSteps_data()
    {
        QTest::addColumn<QTime>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QTime>("to"); // invalid: refused
        // A step moves one minute and keeps the seconds; a step that would leave the day is
        // refused.
        QTest::newRow("into the next hour") << QTime(10, 59, 30) << 1 << QTime(11, 0, 30);
        QTest::newRow("into the previous hour") << QTime(11, 0, 5) << -1 << QTime(10, 59, 5);
        QTest::newRow("23:59 + 1 is refused") << QTime(23, 59, 0) << 1 << QTime();
        QTest::newRow("00:00 - 1 is refused") << QTime(0, 0, 59) << -1 << QTime();
        // 23:58:59 plus one minute is 23:59:59, which is still the same day, so it is allowed.
        QTest::newRow("23:58 + 1") << QTime(23, 58, 59) << 1 << QTime(23, 59, 59);
    }
    void clockSteps()
    {
        QFETCH(QTime, from);
        QFETCH(int, direction);
        QFETCH(QTime, to);
        const std::optional<QTime> got = stepClockMinute(from, direction);
        QCOMPARE(got.has_value(), to.isValid());
        if (got)
            QCOMPARE(*got, to);
    }

    void placeSequences_data()
    {
        QTest::addColumn<QStringList>("answers"); // "-": no answer
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("shownAtEnd");
        const QString start = QStringLiteral("start");
        // A repeated place is logged once, and "n/a" counts as an answer that is shown but never
        // logged.
        QTest::newRow("A, A") << QStringList{"A", "A"} << 1 << "A";
        QTest::newRow("A, n/a, A") << QStringList{"A", "n/a", "A"} << 1 << "A";
        // A, B, A gives three records, because only the place last logged is suppressed.
        QTest::newRow("A, B, A") << QStringList{"A", "B", "A"} << 3 << "A";
        QTest::newRow("no answer, A") << QStringList{"-", "A"} << 1 << "A";
        QTest::newRow("A, no answer, A") << QStringList{"A", "-", "A"} << 1 << "A";
        QTest::newRow("only n/a") << QStringList{"n/a", "n/a"} << 0 << "n/a";
        QTest::newRow("no answer leaves the start text") << QStringList{"-"} << 0 << start;
    }
    void placeSequences()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, records);
        QFETCH(QString, shownAtEnd);
        QString shown = QStringLiteral("start");
        QString last;
        int written = 0;
        for (const QString &a : answers) {
            const std::optional<QString> answer =
                a == QLatin1String("-") ? std::nullopt : std::optional<QString>(a);
            // placeStep decides from the answer, the shown text and the last logged place; the
            // caller then applies the result, as done here.
            const PlaceStep step = placeStep(answer, shown, last);
            // showPlace dereferences the answer, so it must only be set when there is an answer.
            if (step.showPlace)
                shown = *answer;
            // Updating last is what keeps a repeat of the same place from being logged again.
            if (step.newPlace) {
                last = *answer;
                ++written;
            }
        }
        QCOMPARE(written, records);
        QCOMPARE(shown, shownAtEnd);
    }
};

QTEST_GUILESS_MAIN(TestDriversLog)
#include "tst_driverslog.moc"
