/*
 * Tests the parsing of the cpu0 line from /proc/stat-style text into busy and total times, the
 * percent load between two such samples, and CpuLoadMeter. The meter reads a stat file and reports
 * the load since its previous reading, or nothing when the file cannot be read or parsed.
 */
#include "platform/cpuload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {
// Wraps the given cpu0 line between an aggregate "cpu" line and a cpu1 line, so the parser has to
// pick out cpu0 among its neighbours.
QByteArray statText(const char *cpu0)
{
    return QByteArrayLiteral("cpu  9000 0 900 90000 100 0 10 0 0 0\n") + cpu0 +
           QByteArrayLiteral("\ncpu1 4000 0 400 40000 0 0 0 0 0 0\nintr 123\nctxt 456\n");
}

// Truncate makes shorter content replace longer content. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}
} // namespace

class TestCpuLoad : public QObject
{
    Q_OBJECT
private slots:
    void parsesFirstProcessor_data();
    void parsesFirstProcessor();
    void loadBetweenSamples_data();
    void loadBetweenSamples();
    void meterReadsSinceLastSample();
};

void TestCpuLoad::parsesFirstProcessor_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qulonglong>("busy");
    QTest::addColumn<qulonglong>("total");
    // user nice system idle iowait irq softirq steal guest guest_nice
    QTest::newRow("modern kernel") << statText("cpu0 100 20 30 800 50 5 5 0 0 0") << true
                                   << qulonglong(160) << qulonglong(1010);
    // In the first row, busy is user+nice+system+irq+softirq+steal, 100+20+30+5+5 = 160, and total
    // adds idle and iowait, 160+800+50 = 1010. In this row the guest fields 70 and 30 count in
    // neither, which gives 200 of 1000.
    QTest::newRow("guest time is in user time already")
        << statText("cpu0 100 0 100 800 0 0 0 0 70 30") << true << qulonglong(200)
        << qulonglong(1000);
    // Four fields are enough, while fewer are rejected, as the truncated row shows.
    QTest::newRow("old kernel, four fields")
        << statText("cpu0 10 0 10 80") << true << qulonglong(20) << qulonglong(100);
    QTest::newRow("no cpu0 line") << QByteArray("cpu  1 2 3 4 5\nintr 1\n") << false
                                  << qulonglong(0) << qulonglong(0);
    QTest::newRow("cpu0 not a number")
        << statText("cpu0 10 x 10 80 0") << false << qulonglong(0) << qulonglong(0);
    QTest::newRow("cpu0 truncated")
        << statText("cpu0 10 0") << false << qulonglong(0) << qulonglong(0);
    // The name must match the whole token, so cpu00 is not taken for cpu0.
    QTest::newRow("cpu00 is not cpu0")
        << QByteArray("cpu00 1 1 1 1 1\n") << false << qulonglong(0) << qulonglong(0);
}

void TestCpuLoad::parsesFirstProcessor()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, found);
    QFETCH(qulonglong, busy);
    QFETCH(qulonglong, total);
    const std::optional<CpuTimes> t = parseCpu0(text);
    QCOMPARE(t.has_value(), found);
    if (found) {
        QCOMPARE(qulonglong(t->busy), busy);
        QCOMPARE(qulonglong(t->total), total);
    }
}

void TestCpuLoad::loadBetweenSamples_data()
{
    QTest::addColumn<qulonglong>("busy0");
    QTest::addColumn<qulonglong>("total0");
    QTest::addColumn<qulonglong>("busy1");
    QTest::addColumn<qulonglong>("total1");
    QTest::addColumn<int>("percent");
    // For example, (150−100)/(1100−1000) gives 50 %.
    QTest::newRow("half busy") << qulonglong(100) << qulonglong(1000) << qulonglong(150)
                               << qulonglong(1100) << 50;
    // 2/3 is 66.7 %, rounded to the nearest whole number, 67.
    QTest::newRow("two thirds rounds up")
        << qulonglong(0) << qulonglong(0) << qulonglong(2) << qulonglong(3) << 67;
    QTest::newRow("one third rounds down")
        << qulonglong(0) << qulonglong(0) << qulonglong(1) << qulonglong(3) << 33;
    QTest::newRow("idle") << qulonglong(10) << qulonglong(100) << qulonglong(10) << qulonglong(200)
                          << 0;
    QTest::newRow("fully busy") << qulonglong(10) << qulonglong(100) << qulonglong(110)
                                << qulonglong(200) << 100;
    // A zero total delta gives 0 rather than a division by zero.
    QTest::newRow("no time passed")
        << qulonglong(10) << qulonglong(100) << qulonglong(10) << qulonglong(100) << 0;
    // Counters lower than the earlier sample give 0.
    QTest::newRow("counters went back")
        << qulonglong(500) << qulonglong(1000) << qulonglong(5) << qulonglong(10) << 0;
}

void TestCpuLoad::loadBetweenSamples()
{
    QFETCH(qulonglong, busy0);
    QFETCH(qulonglong, total0);
    QFETCH(qulonglong, busy1);
    QFETCH(qulonglong, total1);
    QFETCH(int, percent);
    QCOMPARE(cpuLoadPercent({busy0, total0}, {busy1, total1}), percent);
}

// The constructor takes the first sample. The rewrite adds 50 busy over 200 total, which gives 25.
// Garbage or a missing file gives nullopt.
void TestCpuLoad::meterReadsSinceLastSample()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat"));
    QVERIFY(writeFile(path, statText("cpu0 100 0 100 800 0 0 0 0 0 0")));
    CpuLoadMeter meter(path);
    // A quarter busy since construction.
    QVERIFY(writeFile(path, statText("cpu0 125 0 125 950 0 0 0 0 0 0")));
    QCOMPARE(meter.sample(), std::optional<int>(25));
    // Nothing moved since the previous sample.
    QCOMPARE(meter.sample(), std::optional<int>(0));
    QVERIFY(writeFile(path, QByteArray("garbage")));
    QCOMPARE(meter.sample(), std::nullopt);

    CpuLoadMeter missing(dir.filePath(QStringLiteral("absent")));
    QCOMPARE(missing.sample(), std::nullopt);

    // The default meter reads the running system's stat file, so its value is only checked to lie
    // within 0–100.
    CpuLoadMeter real;
    const std::optional<int> load = real.sample();
    QVERIFY(load.has_value());
    QVERIFY(*load >= 0 && *load <= 100);
}

QTEST_GUILESS_MAIN(TestCpuLoad)
#include "tst_cpuload.moc"
