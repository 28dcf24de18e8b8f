/*
 * Checks the NMEA helpers. Tgps_gga and Tgps_rmc decode the line put in GPSDataLine into their
 * fields, nmeaChecksum grades the checksum after the star, parseDecimal and formatFixed read and
 * write numbers with an explicit separator, and SentenceAssembler cuts a byte stream into
 * sentences. Most decoder tests decode a known sentence and then a second one into the same
 * object, so the fields the second leaves alone show what a bad, empty or missing value keeps.
 * init sets a German default locale, whose decimal separator is a comma, so any number handling
 * that followed the default locale would fail here.
 */
#include "positioning/nmea.h"

#include <QLocale>
#include <QTest>

using namespace velmo;

class TestNmea : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test; cleanup puts the C locale back so the change does not leak into later
    // tests.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void ggaSample();
    void ggaNoFixKeepsFieldsInPlace();
    void ggaPartialUpdate_data();
    void ggaPartialUpdate();
    void ggaTalkers_data();
    void ggaTalkers();
    void ggaFullMinutePrecision();
    void rmcSample();
    void rmcBadSpeedKeepsOld();
    void checksum_data();
    void checksum();
    void numbers_data();
    void numbers();
    void formatting();

    void assemblerCarriesTail_data();
    void assemblerCarriesTail();
    void assemblerTailCap();
    void assemblerNulDropsRestOfLine();
    void assemblerGluedFragment();
};

// The reference sentence whose fields ggaSample checks one by one; the later tests decode it first
// to have a known state.
static const QString SampleGga =
    QStringLiteral("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");

void TestNmea::ggaSample()
{
    Tgps_gga g;
    g.GPSDataLine = SampleGga;
    QVERIFY(g.Decode());
    QCOMPARE(g.UTCTime, QStringLiteral("123519"));
    // "4807.038" is read as two whole degrees and the rest as minutes: 48 and 7.038.
    QCOMPARE(g.dLatDegree, 48);
    QCOMPARE(g.dLatMin, 7.038);
    QCOMPARE(g.dLatNS, QStringLiteral("N"));
    // Longitude carries three degree digits: "01131.000" gives 11 and 31.0 minutes.
    QCOMPARE(g.dLonDegree, 11);
    QCOMPARE(g.dLonMin, 31.0);
    QCOMPARE(g.dLonEW, QStringLiteral("E"));
    // SatNum stays text, so the leading zero of "08" is kept.
    QCOMPARE(g.SatNum, QStringLiteral("08"));
    // dunn holds the altitude field, the one after the 0.9 field.
    QCOMPARE(g.dunn, 545.4);
    // The two flags record that this sentence itself carried a position and an altitude, apart
    // from what the fields still hold.
    QVERIFY(g.PositionInSentence);
    QVERIFY(g.AltitudeInSentence);
}

void TestNmea::ggaNoFixKeepsFieldsInPlace()
{
    Tgps_gga g;
    g.GPSDataLine = SampleGga;
    g.Decode();
    // Fix quality 0 with empty position and altitude fields, as a receiver sends it without a fix.
    g.GPSDataLine = QStringLiteral("$GPGGA,123520,,,,,0,00,,,M,,M,,*61");
    QVERIFY(g.Decode());
    QCOMPARE(g.UTCTime, QStringLiteral("123520"));
    QCOMPARE(g.SatNum, QStringLiteral("00"));
    // Empty fields leave the old values; nothing else moves into them.
    QCOMPARE(g.dLatDegree, 48);
    QCOMPARE(g.dLonMin, 31.0);
    QCOMPARE(g.dunn, 545.4);
    // The flags drop although the old numbers stay, so a user of the fields can tell a kept value
    // from a fresh one.
    QVERIFY(!g.PositionInSentence);
    QVERIFY(!g.AltitudeInSentence);
}

void TestNmea::ggaPartialUpdate_data()
{
    // Each row decodes SampleGga and then its own line into the same object. Decoding stops at the
    // first bad field: in the first row the latitude "48x7.0" fails, so the degrees stay 48 and
    // the satellites stay "08" although the line carries "05", while the time before it is taken.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("latDeg");
    QTest::addColumn<QString>("sats");
    QTest::addColumn<double>("alt");

    // Start state: the sample sentence (48, "08", 545.4).
    QTest::newRow("bad latitude stops") << "$GPGGA,130000,48x7.0,N,01131.000,E,1,05,0.9,10.0,M"
                                        << "130000" << 48 << "08" << 545.4;
    // The degrees 51 are stored before the minutes "07.0x" fail, so the stop happens within the
    // field.
    QTest::newRow("bad minutes keep new degrees")
        << "$GPGGA,130000,5107.0x,N,01131.000,E,1,05,0.9,10.0,M"
        << "130000" << 51 << "08" << 545.4;
    // A line cut after the satellite count updates everything up to it and keeps the altitude.
    QTest::newRow("cut after satellites") << "$GPGGA,130000,5107.0,N,01131.000,E,1,05"
                                          << "130000" << 51 << "05" << 545.4;
    // An exponent is not accepted as a number, so 1e3 leaves 545.4.
    QTest::newRow("bad altitude") << "$GPGGA,130000,5107.0,N,01131.000,E,1,05,0.9,1e3,M"
                                  << "130000" << 51 << "05" << 545.4;
    QTest::newRow("empty altitude") << "$GPGGA,130000,5107.0,N,01131.000,E,1,05,0.9,,M,,M,,*7D"
                                    << "130000" << 51 << "05" << 545.4;
    // A bare tag changes nothing, not even the time.
    QTest::newRow("tag only") << "$GPGGA"
                              << "123519" << 48 << "08" << 545.4;
    // A sentence of another type is ignored as a whole.
    QTest::newRow("other sentence") << "$GPGSA,A,3,17,28,06,01"
                                    << "123519" << 48 << "08" << 545.4;
    // The checksum glued to the last field is stripped before the number is read: "12.5*49" gives
    // 12.5.
    QTest::newRow("checksum on altitude") << "$GPGGA,130000,5107.0,N,01131.000,E,1,05,0.9,12.5*49"
                                          << "130000" << 51 << "05" << 12.5;
}

void TestNmea::ggaPartialUpdate()
{
    QFETCH(QString, line);
    Tgps_gga g;
    g.GPSDataLine = SampleGga;
    g.Decode();
    g.GPSDataLine = line;
    g.Decode();
    QTEST(g.UTCTime, "time");
    QTEST(g.dLatDegree, "latDeg");
    QTEST(g.SatNum, "sats");
    QTEST(g.dunn, "alt");
}

void TestNmea::ggaTalkers_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("accepted");
    // Every listed talker prefix must be accepted for both sentence types.
    for (const char *t : {"$GPGGA", "$GNGGA", "$GLGGA", "$GAGGA", "$GBGGA"})
        QTest::newRow(t) << QString::fromLatin1(t) << true;
    // An unknown talker, a missing dollar and a longer tag are all rejected.
    QTest::newRow("$GQGGA") << QStringLiteral("$GQGGA") << false;
    QTest::newRow("no dollar") << QStringLiteral("GPGGA") << false;
    QTest::newRow("longer tag") << QStringLiteral("$GPGGAX") << false;
}

void TestNmea::ggaTalkers()
{
    QFETCH(QString, tag);
    QFETCH(bool, accepted);
    Tgps_gga g;
    g.GPSDataLine = tag + QStringLiteral(",123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,");
    QCOMPARE(g.Decode(), accepted);
    // A rejected line sets nothing, so dLatDegree keeps its starting 0.
    QCOMPARE(g.dLatDegree, accepted ? 48 : 0);

    Tgps_rmc r;
    // The same tag turned into an RMC one, "$GPGGAX" into "$GPRMCX" and so on.
    r.GPSDataLine = QString(tag).replace(QStringLiteral("GGA"), QStringLiteral("RMC")) +
                    QStringLiteral(",211819,A,4916.45,N,12311.12,W,090.0,054.7,191194,,");
    QCOMPARE(r.Decode(), accepted);
    // The speed field "090.0" is read as the number 90.0; a rejected line leaves sog at 0.
    QCOMPARE(r.sog, accepted ? 90.0 : 0.0);
}

void TestNmea::ggaFullMinutePrecision()
{
    // Receivers with five decimals of minutes must not lose the last ones.
    Tgps_gga g;
    g.GPSDataLine = QStringLiteral("$GNGGA,120000.00,4717.11399,N,00833.91590,E,1,08,1.0,499.6,M");
    QVERIFY(g.Decode());
    // All five decimals of the minutes survive: 17.11399, not a value rounded to three places.
    QCOMPARE(g.dLatMin, 17.11399);
    QCOMPARE(g.dLonMin, 33.9159);
    QCOMPARE(g.dLonDegree, 8);
}

void TestNmea::rmcSample()
{
    Tgps_rmc r;
    r.GPSDataLine =
        QStringLiteral("$GPRMC,211819,A,4916.45,N,12311.12,W,090.0,054.7,191194,020.3,E*65");
    QVERIFY(r.Decode());
    QCOMPARE(r.sog, 90.0);
    // The course stays text with its leading zero, while the speed is a number.
    QCOMPARE(r.cog, QStringLiteral("054.7"));
    QCOMPARE(r.GPSDate, QStringLiteral("191194"));
}

void TestNmea::rmcBadSpeedKeepsOld()
{
    Tgps_rmc r;
    r.GPSDataLine = QStringLiteral("$GPRMC,211819,A,4916.45,N,12311.12,W,12.5,054.7,191194,,");
    r.Decode();
    // The speed "1x" fails, so decoding stops there and the valid course "2" after it is not taken
    // either.
    r.GPSDataLine = QStringLiteral("$GPRMC,211820,A,4916.45,N,12311.12,W,1x,2,999.9,191194,,");
    r.Decode();
    QCOMPARE(r.sog, 12.5);
    QCOMPARE(r.cog, QStringLiteral("054.7"));
    // A void fix with empty fields keeps the last speed.
    r.GPSDataLine = QStringLiteral("$GPRMC,211821,V,,,,,,,191194,,,N*5F");
    r.Decode();
    QCOMPARE(r.sog, 12.5);
    QCOMPARE(r.GPSDate, QStringLiteral("191194"));
}

void TestNmea::checksum_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<int>("result");
    // nmeaChecksum returns one of three grades; the rows compare them as ints.
    const int absent = int(NmeaChecksum::Absent), good = int(NmeaChecksum::Good),
              bad = int(NmeaChecksum::Bad);
    const QString gga =
        QStringLiteral("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    QTest::newRow("good") << gga + "*47" << good;
    // Lower-case hex digits are as good as upper-case ones.
    QTest::newRow("lower-case digits") << "$GPGSA,A,3,8,,,,,,,,,,,,1.0,1.0,1.0*0b" << good;
    // Blanks after the two digits are tolerated.
    QTest::newRow("trailing blank") << gga + "*47 " << good;
    // No star at all is Absent, not Bad.
    QTest::newRow("absent") << gga << absent;
    QTest::newRow("wrong sum") << gga + "*48" << bad;
    // The payload differs from the good row in one digit under the same checksum, so the sum must
    // cover the payload.
    QTest::newRow("flipped payload digit")
        << "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.5,M,46.9,M,,*47" << bad;
    // Only exactly two hex digits are a checksum; one, three, a non-hex letter or a sign are Bad.
    QTest::newRow("one digit") << gga + "*4" << bad;
    QTest::newRow("not hexadecimal") << gga + "*4G" << bad;
    QTest::newRow("three digits") << gga + "*470" << bad;
    QTest::newRow("sign") << gga + "*+7" << bad;
}

void TestNmea::checksum()
{
    QFETCH(QString, sentence);
    // The enum is compared as an int so the data rows can hold it.
    QTEST(int(nmeaChecksum(sentence)), "result");
}

void TestNmea::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // parseDecimal accepts a point as the only separator, whatever the default locale, plus an
    // optional leading minus and a missing integer or fraction part.
    QTest::newRow("point") << "545.4" << true << 545.4;
    QTest::newRow("negative") << "-12.25" << true << -12.25;
    QTest::newRow("trailing point") << "7." << true << 7.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    // Under the German default a comma would be the local separator, yet it is rejected.
    QTest::newRow("comma") << "545,4" << false << 0.0;
    // Exponents, inf and nan are refused although a general double parser would take them.
    QTest::newRow("exponent") << "1e3" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestNmea::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = 0.0;
    // The output starts at 0.0 and each failing row expects it still 0.0 afterwards.
    QCOMPARE(parseDecimal(text, &v), ok);
    QCOMPARE(v, value);
}

void TestNmea::formatting()
{
    // formatFixed rounds to the given decimals and writes the given separator: 180.0144 to one
    // decimal gives "180,0" or "180.0".
    QCOMPARE(formatFixed(180.0144, 1, QLatin1Char(',')), QStringLiteral("180,0"));
    QCOMPARE(formatFixed(180.0144, 1, QLatin1Char('.')), QStringLiteral("180.0"));
    // Missing decimals are padded with zeros: 7.038 to four places is "7,0380".
    QCOMPARE(formatFixed(7.038, 4, QLatin1Char(',')), QStringLiteral("7,0380"));
    // -0.04 rounds to zero and is written without a minus sign.
    QCOMPARE(formatFixed(-0.04, 1, QLatin1Char(',')), QStringLiteral("0,0"));
    // -1.25 is exact in binary and rounds away from zero to -1.3.
    QCOMPARE(formatFixed(-1.25, 1, QLatin1Char(',')), QStringLiteral("-1,3"));
}

void TestNmea::assemblerCarriesTail_data()
{
    QTest::addColumn<QList<QByteArray>>("blocks");
    QTest::addColumn<QStringList>("sentences");
    const QString a = QStringLiteral("$GPGGA,1,2");
    const QString b = QStringLiteral("$GPRMC,3,4");
    // feed returns each finished line without its CR or LF and keeps an unfinished tail for the
    // next call.
    QTest::newRow("whole") << QList<QByteArray>{"$GPGGA,1,2\r\n$GPRMC,3,4\r\n"}
                           << QStringList{a, b};
    QTest::newRow("cut in sentence")
        << QList<QByteArray>{"$GPGGA,1", ",2\r\n$GP", "RMC,3,4\r\n"} << QStringList{a, b};
    // A CR at the end of one block and the LF at the start of the next give one sentence, not an
    // extra empty one.
    QTest::newRow("cut between CR and LF")
        << QList<QByteArray>{"$GPGGA,1,2\r", "\n"} << QStringList{a};
    // A bare LF ends a line as well.
    QTest::newRow("LF only") << QList<QByteArray>{"$GPGGA,1,2\n$GPRMC,3,4\n"} << QStringList{a, b};
    // "$GPRMC,3" has no line end yet, so it is held back and not returned.
    QTest::newRow("unfinished waits")
        << QList<QByteArray>{"$GPGGA,1,2\r\n$GPRMC,3"} << QStringList{a};
    // Lines starting with '#' and empty lines produce no sentence.
    QTest::newRow("comments and blanks")
        << QList<QByteArray>{"# device\r\n\r\n$GPGGA,1,2\r\n"} << QStringList{a};
}

void TestNmea::assemblerCarriesTail()
{
    QFETCH(QList<QByteArray>, blocks);
    QFETCH(QStringList, sentences);
    SentenceAssembler s;
    QStringList got;
    // Sentences from all blocks are gathered in arrival order.
    for (const QByteArray &b : blocks)
        got += s.feed(b);
    QCOMPARE(got, sentences);
}

void TestNmea::assemblerTailCap()
{
    SentenceAssembler s;
    // Noise without a line end is dropped once it passes the cap, and so
    // is the rest of its line; the next line comes through.
    QByteArray noise(SentenceAssembler::MaxTail + 1, 'x');
    // MaxTail + 1 bytes with no line end produce nothing, and the held tail is trimmed to at most
    // MaxTail.
    QVERIFY(s.feed(noise).isEmpty());
    QVERIFY(s.pendingSize() <= SentenceAssembler::MaxTail);
    // This block finishes the dropped line, so its ",3,4" is discarded too instead of coming out
    // as a sentence.
    QVERIFY(s.feed(",3,4\r\n").isEmpty());
    // After the line end the assembler is back in step.
    QCOMPARE(s.feed("$GPGGA,1,2\r\n"), QStringList{QStringLiteral("$GPGGA,1,2")});

    // A sentence start near the end of a long run of noise survives.
    QByteArray mixed(600, 'y');
    // The noise before the '$' is thrown away, but the sentence start after it is kept as the
    // tail.
    mixed += "$GPGGA,5";
    QVERIFY(s.feed(mixed).isEmpty());
    // The tail joins the next block into one sentence.
    QCOMPARE(s.feed(",6\r\n"), QStringList{QStringLiteral("$GPGGA,5,6")});
}

void TestNmea::assemblerNulDropsRestOfLine()
{
    SentenceAssembler s;
    QByteArray block("$GPGGA,1,2\r\n$GPGGA,12");
    block += '\0';
    block += "junk";
    // The NUL ends the useful part of the second line: "$GPGGA,12" is dropped together with
    // "junk".
    QCOMPARE(s.feed(block), QStringList{QStringLiteral("$GPGGA,1,2")});
    // The remainder of the cut line must not be glued to "$GPGGA,12".
    QCOMPARE(s.feed("34,5\r\n$GPRMC,3,4\r\n"), QStringList{QStringLiteral("$GPRMC,3,4")});
}

void TestNmea::assemblerGluedFragment()
{
    SentenceAssembler s;
    // A '$' inside a line starts a new sentence, so the unfinished "$GPGGA,12" before it is
    // discarded.
    QCOMPARE(s.feed("$GPGGA,12$GPGGA,1,2\r\n"), QStringList{QStringLiteral("$GPGGA,1,2")});
}

QTEST_GUILESS_MAIN(TestNmea)
#include "tst_nmea.moc"
