/*
 * Checks the disk capacity helpers. diskCapacityView turns a pair of total and free byte counts
 * into a summary line and a used percentage, and diskCapacity measures the filesystem under a
 * path. The data rows pin down rounding and the edge cases of the summary. The last test measures
 * a real temporary folder.
 */
#include "platform/diskspace.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

namespace {
// One binary gibibyte. The expected texts show whole counts of it as "GB", so 20 * GiB reads "20
// GB".
constexpr qint64 GiB = qint64(1) << 30;
}

class TestDiskSpace : public QObject
{
    Q_OBJECT
private slots:
    void capacityText_data();
    void capacityText();
    void missingFolderMeasuresItsParent();
};

void TestDiskSpace::capacityText_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("used");
    // Used is 100 minus the free percentage: 20 of 80 is 25 % free, so 75 used.
    QTest::newRow("80 GB disk, 20 free")
        << 80 * GiB << 20 * GiB << QStringLiteral("80 GB tot., 20 GB free (25 % free)") << 75;
    // 81 GiB minus one byte and 20.5 GiB both round down, to 80 and 20, so the text matches the
    // first row.
    QTest::newRow("remainders dropped")
        << 80 * GiB + GiB - 1 << 20 * GiB + GiB / 2
        << QStringLiteral("80 GB tot., 20 GB free (25 % free)") << 75;
    QTest::newRow("a third free") << 3 * GiB << GiB
                                  << QStringLiteral("3 GB tot., 1 GB free (33 % free)") << 67;
    QTest::newRow("full") << 4 * GiB << qint64(0)
                          << QStringLiteral("4 GB tot., 0 GB free (0 % free)") << 100;
    // A zero total gives 0 % free and 0 used instead of dividing by zero.
    QTest::newRow("nothing measured")
        << qint64(0) << qint64(0) << QStringLiteral("0 GB tot., 0 GB free (0 % free)") << 0;
    // Free above total is shown as the total, so the free share is 100 % and used is 0.
    QTest::newRow("free above total is capped")
        << 2 * GiB << 5 * GiB << QStringLiteral("2 GB tot., 2 GB free (100 % free)") << 0;
    // 4000 GiB is far past 2^32 bytes, yet the percentages must come out as for 80 and 20.
    QTest::newRow("beyond 32 bits")
        << 4000 * GiB << 1000 * GiB << QStringLiteral("4000 GB tot., 1000 GB free (25 % free)")
        << 75;
}

void TestDiskSpace::capacityText()
{
    QFETCH(qint64, total);
    QFETCH(qint64, free);
    QFETCH(QString, text);
    QFETCH(int, used);
    const DiskCapacityView view = diskCapacityView({total, free});
    QCOMPARE(view.text, text);
    QCOMPARE(view.usedPercent, used);
}

void TestDiskSpace::missingFolderMeasuresItsParent()
{
    QTemporaryDir dir;
    const DiskCapacity here = diskCapacity(dir.path());
    QVERIFY(here.totalBytes > 0);
    QVERIFY(here.freeBytes <= here.totalBytes);
    // A path that does not exist yet gets the total of the temporary folder above it, and an empty
    // path still yields a measured disk.
    const DiskCapacity below = diskCapacity(dir.filePath(QStringLiteral("not/plugged/in")));
    QCOMPARE(below.totalBytes, here.totalBytes);
    QVERIFY(diskCapacity(QString()).totalBytes > 0);
}

QTEST_GUILESS_MAIN(TestDiskSpace)
#include "tst_diskspace.moc"
