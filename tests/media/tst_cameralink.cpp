/*
 * Checks snapshotName, which turns a QUuid into a snapshot file name. The name is built from the
 * UUID's first three groups, each read as an unsigned number in decimal and joined by hyphens; the
 * last two groups play no part. A second case checks that two fresh UUIDs give two different
 * names.
 */
#include "media/cameralink.h"

#include <QTest>

using namespace velmo;

class TestCameraLink : public QObject
{
    Q_OBJECT

private slots:
    void snapshotNamesAreThreeDecimalParts_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("name");
        QTest::newRow("sample") << "{deadbeef-beef-dead-0102-030405060708}"
                                << "3735928559-48879-57005";
        // The first part is unsigned: no minus sign at its top bit.
        QTest::newRow("largest") << "{ffffffff-ffff-ffff-ffff-ffffffffffff}"
                                 << "4294967295-65535-65535";
        // Leading zeros vanish because the parts are numbers: 00000001 becomes 1. Names therefore
        // run from 1 to 10, 1 to 5 and 1 to 5 digits.
        QTest::newRow("leading zeros dropped") << "{00000001-0002-0003-0000-000000000000}"
                                               << "1-2-3";
    }
    void snapshotNamesAreThreeDecimalParts()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, name);
        QCOMPARE(snapshotName(QUuid::fromString(uuid)), name);
    }

    void twoSnapshotsInARowGetTwoNames()
    {
        // If two random UUIDs gave the same name, the name would not depend on the parts that
        // vary.
        QVERIFY(snapshotName(QUuid::createUuid()) != snapshotName(QUuid::createUuid()));
    }
};

QTEST_MAIN(TestCameraLink)
#include "tst_cameralink.moc"
