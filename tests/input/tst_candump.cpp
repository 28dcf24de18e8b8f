// The adapter's frame text and candump's log line, both ways.
#include "input/candump.h"

#include <QTest>

using namespace velmo;
using candump::LogLine;

// Registers the enum with Qt's meta-type system so it can serve as a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(LogLine::Kind)

class TestCandump : public QObject
{
    Q_OBJECT
private slots:
    void frameText_data();
    void frameText();
    void logLine_data();
    void logLine();
    void formatReadsBack();
};

void TestCandump::frameText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written"); // empty: not a frame
    // An empty "written" value means parsing must fail. Otherwise the frame is written back out:
    // "t1D62E000" carries id 1D6, length 2 and data E000, and lower-case hex comes back in upper
    // case.
    QTest::newRow("standard") << QByteArray("t1D62E000") << QByteArray("t1D62E000");
    QTest::newRow("lower case") << QByteArray("t1aa8f27f10040000207f")
                                << QByteArray("t1AA8F27F10040000207F");
    QTest::newRow("zero length") << QByteArray("t1230") << QByteArray("t1230");
    QTest::newRow("extended") << QByteArray("T1234ABCD2FF00") << QByteArray("T1234ABCD2FF00");
    QTest::newRow("remote") << QByteArray("r1D62") << QByteArray("r1D62");
    QTest::newRow("extended remote") << QByteArray("R000000010") << QByteArray("R000000010");
    // Rejected rows: a remote frame carrying data, a standard id above 7FF, an extended id above
    // 29 bits, a length over 8, fewer data digits than the length needs, an odd digit count,
    // non-hex digits, adapter commands and answers, empty input and a trailing blank.
    QTest::newRow("remote with data") << QByteArray("r1D622E00") << QByteArray();
    QTest::newRow("standard id 800") << QByteArray("t8001AA") << QByteArray();
    QTest::newRow("extended id over 29 bits") << QByteArray("T200000000") << QByteArray();
    QTest::newRow("length 9") << QByteArray("t1D69") << QByteArray();
    QTest::newRow("one byte short") << QByteArray("t1AA8F27F100400207F") << QByteArray();
    QTest::newRow("odd digits") << QByteArray("t1D62E00") << QByteArray();
    QTest::newRow("not hex") << QByteArray("t1D62G000") << QByteArray();
    QTest::newRow("close command") << QByteArray("C") << QByteArray();
    QTest::newRow("bit rate") << QByteArray("S3") << QByteArray();
    QTest::newRow("sent answer") << QByteArray("z") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("trailing blank") << QByteArray("t1D62E000 ") << QByteArray();
}

void TestCandump::frameText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const auto frame = candump::parseFrameText(text);
    // Parsing must succeed exactly when a written form is given, and the frame must then
    // round-trip to that text.
    QCOMPARE(frame.has_value(), !written.isEmpty());
    if (frame)
        QCOMPARE(candump::frameText(*frame), written);
}

void TestCandump::logLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<LogLine::Kind>("kind");
    QTest::addColumn<QByteArray>("frame"); // the adapter's text
    QTest::addColumn<qint64>("timeUs");
    QTest::addColumn<QByteArray>("interface");

    const qint64 t = 1700000000250000;
    // The lambda's defaults supply an empty frame, the shared timestamp and can0, so rejected or
    // ignored lines need only a name, the line and the kind.
    const auto row = [&](const char *name, const char *line, LogLine::Kind kind,
                         const char *frame = "", qint64 time = 1700000000250000,
                         const char *iface = "can0") {
        QTest::newRow(name) << QByteArray(line) << kind << QByteArray(frame) << time
                            << QByteArray(iface);
    };
    row("standard", "(1700000000.250000) can0 1D6#E000", LogLine::Frame, "t1D62E000");
    row("extended", "(1700000000.250000) can0 12345678#11", LogLine::Frame, "T12345678111");
    row("zero length", "(1700000000.250000) can0 123#", LogLine::Frame, "t1230");
    row("remote", "(1700000000.250000) can0 123#R", LogLine::Frame, "r1230");
    row("remote with length", "(1700000000.250000) can0 123#R5", LogLine::Frame, "r1235");
    row("lower-case hex", "(1700000000.250000) vcan0 1aa#f07f", LogLine::Frame, "t1AA2F07F", t,
        "vcan0");
    row("dots between bytes", "(1700000000.250000) can0 1D6#E0.00", LogLine::Frame, "t1D62E000");
    row("several blanks", "(1700000000.250000)    can0 1D6#E000", LogLine::Frame, "t1D62E000");
    row("CR LF", "(1700000000.250000) can0 1D6#E000\r\n", LogLine::Frame, "t1D62E000");
    // Seven or three decimals give the same microsecond value as six: ".2500000" and ".250" both
    // become 250000 µs after the whole seconds.
    row("seven decimals", "(1700000000.2500000) can0 1D6#E000", LogLine::Frame, "t1D62E000");
    row("three decimals", "(1700000000.250) can0 1D6#E000", LogLine::Frame, "t1D62E000");
    // The "_9" suffix on an 8-byte frame parses to the same frame as length 8, but the same suffix
    // on a 1-byte frame is rejected.
    row("raw length code", "(1700000000.250000) can0 123#1122334455667788_9", LogLine::Frame,
        "t12381122334455667788");
    row("received mark", "(1700000000.250000) can0 1D6#E000 R", LogLine::Frame, "t1D62E000");
    // A trailing R marks a received frame and a trailing T an own frame; any other trailing word
    // makes the line Bad.
    row("own frame", "(1700000000.250000) can0 1AA#F17F0AFF0000207F T", LogLine::Own,
        "t1AA8F17F0AFF0000207F");
    row("CAN FD", "(1700000000.250000) can0 123##1112233", LogLine::Bad);
    row("error frame", "(1700000000.250000) can0 20000080#0000000000000000", LogLine::Bad);
    row("odd digits", "(1700000000.250000) can0 1D6#2E0", LogLine::Bad);
    row("nine bytes", "(1700000000.250000) can0 123#112233445566778899", LogLine::Bad);
    row("raw length code on a short frame", "(1700000000.250000) can0 123#11_9", LogLine::Bad);
    // A 4-digit id is neither the 3-digit standard nor the 8-digit extended form. The id 20000080
    // needs more than 29 bits.
    row("four-digit id", "(1700000000.250000) can0 01D6#E000", LogLine::Bad);
    row("standard id 800", "(1700000000.250000) can0 800#2E00", LogLine::Bad);
    row("no closing bracket", "(1700000000.250000 can0 1D6#E000", LogLine::Bad);
    row("sixteen-character interface", "(1700000000.250000) abcdefghijklmnop 1D6#E000",
        LogLine::Bad);
    row("something after the frame", "(1700000000.250000) can0 1D6#E000 X", LogLine::Bad);
    row("truncated last line", "(1700000000.25", LogLine::Bad);
    row("comment", "# recorded in the garage", LogLine::Ignored);
    row("drop count", "DROPCOUNT: can0 3", LogLine::Ignored);
    row("blank", "", LogLine::Ignored);
    const QByteArray longLine = "(1700000000.250000) can0 1D6#E000" + QByteArray(500, '.');
    // The line starts as a valid frame but is 533 characters long, over the 512-character limit,
    // so it is rejected.
    QTest::newRow("over 512 characters")
        << longLine << LogLine::Bad << QByteArray() << t << QByteArray("can0");
}

void TestCandump::logLine()
{
    QFETCH(QByteArray, line);
    QFETCH(LogLine::Kind, kind);
    QFETCH(QByteArray, frame);
    QFETCH(qint64, timeUs);
    QFETCH(QByteArray, interface);
    const LogLine parsed = candump::parseLine(line);
    QCOMPARE(parsed.kind, kind);
    // Bad and Ignored lines carry no frame, so only their kind is checked.
    if (kind != LogLine::Frame && kind != LogLine::Own)
        return;
    QCOMPARE(candump::frameText(parsed.frame), frame);
    QCOMPARE(parsed.timeUs, timeUs);
    QCOMPARE(parsed.interface, interface);
}

void TestCandump::formatReadsBack()
{
    const auto frame = candump::parseFrameText("t1D62E000");
    QVERIFY(frame);
    // A timestamp of 1700000000000007 µs is written with six zero-padded decimals, and each line
    // ends in "\n".
    QCOMPARE(candump::formatLine(1700000000000007, "can0", *frame, false),
             QByteArray("(1700000000.000007) can0 1D6#E000\n"));
    const QByteArray own = candump::formatLine(1700000000250000, "canusb",
                                               *candump::parseFrameText("R000000015"), true);
    // An extended remote frame with length 5 is written as an 8-digit id followed by "#R5", and an
    // own frame gets " T". Parsing that line back must recover Own and the original adapter text.
    QCOMPARE(own, QByteArray("(1700000000.250000) canusb 00000001#R5 T\n"));
    const LogLine back = candump::parseLine(own);
    QCOMPARE(back.kind, LogLine::Own);
    QCOMPARE(candump::frameText(back.frame), QByteArray("R000000015"));
}

// The frame and log helpers need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCandump)
#include "tst_candump.moc"
