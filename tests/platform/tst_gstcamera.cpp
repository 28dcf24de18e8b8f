/*
 * Exercises the camera sources and their helpers. TestPictureCamera is started, its picture is
 * read, a control is changed and the picture is saved as a bitmap. V4l2Camera must refuse nodes
 * that are no capture device, with a message naming the node. parseCameraSize, cameraSizeText and
 * cameraCandidates are checked on plain values. Pictures are polled with QTRY rather than awaited
 * by signal.
 */
#include "platform/camerasource.h"
#include "platform/gstcamera.h"

#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

class TestGstCamera : public QObject
{
    Q_OBJECT

private slots:
    void theTestPictureBecomesABitmap()
    {
        QTemporaryDir dir;
        TestPictureCamera camera;
        QSignalSpy failures(&camera, &CameraSource::failed);
        QString reason;
        QVERIFY2(camera.start(&reason), qPrintable(reason));
        // Pictures arrive asynchronously, so the test polls for up to 5 s, and failed must not
        // have fired meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!camera.picture().isNull(), 5000);
        QVERIFY(failures.isEmpty());
        QCOMPARE(camera.picture().size(), QSize(640, 480));
        // The colour bars in their colours: the second bar is yellow, so red
        // and blue are not swapped on the way.
        const QColor bar = camera.picture().pixelColor(137, 100);
        QVERIFY2(bar.red() > 180 && bar.green() > 180 && bar.blue() < 60, qPrintable(bar.name()));
        // The delivered text must name the negotiated size.
        QVERIFY(camera.delivered().contains(QStringLiteral("640 x 480")));
        // videobalance's controls, turned live.
        QStringList names;
        for (const CameraControl &c : camera.controls())
            names << c.name;
        QVERIFY2(names.contains(QStringLiteral("BRIGHTNESS")), qPrintable(names.join(',')));
        // The new value must be read back through controls().
        QVERIFY(camera.setControl(QStringLiteral("BRIGHTNESS"), 500));
        for (const CameraControl &c : camera.controls()) {
            if (c.name == QStringLiteral("BRIGHTNESS"))
                QCOMPARE(c.value, 500);
        }

        const QString path = dir.filePath(QStringLiteral("snap.bmp"));
        // The saved file is read back: its content must be detected as BMP at full size.
        QVERIFY(saveBitmap(camera.picture(), path));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("bmp"));
        QCOMPARE(reader.read().size(), QSize(640, 480));
        camera.stop();
        QVERIFY(!camera.isRunning());
    }

    // Nodes that are no capture device are refused before any pipeline.
    void nodesThatAreNoCameraAreRefused_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("/dev/video-none")
                                 << QStringLiteral("/dev/video-none: no such device");
        QTest::newRow("another device")
            << QStringLiteral("/dev/null") << QStringLiteral("/dev/null: not a video device");
        // FILE marks a row whose node is created in the test's temporary folder. Its reason holds
        // only the suffix, because the path is known only then.
        QTest::newRow("a file") << QStringLiteral("FILE") << QStringLiteral(": not a video device");
    }
    void nodesThatAreNoCameraAreRefused()
    {
        QFETCH(QString, node);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        if (node == QStringLiteral("FILE")) {
            node = dir.filePath(QStringLiteral("video0"));
            QFile f(node);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // An empty regular file named video0 must be refused as no video device, with its path
            // in front of the message.
            reason = node + reason;
        }
        V4l2Camera camera(node);
        QString why;
        QVERIFY(!camera.start(&why));
        QCOMPARE(why, reason);
        QVERIFY(!camera.isRunning());
    }

    void cameraSizesAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::newRow("plain") << "640x480" << QSize(640, 480);
        QTest::newRow("blanks, capital X") << " 1280 X 720 " << QSize(1280, 720);
        QTest::newRow("empty: the device's default") << "" << QSize();
        QTest::newRow("no height") << "640x" << QSize();
        QTest::newRow("negative") << "-640x480" << QSize();
        QTest::newRow("absurd") << "99999x480" << QSize();
    }
    void cameraSizesAreRead()
    {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        // Refused text gives no value, which value_or turns into an invalid QSize that equals the
        // empty expectations. Each valid size must also survive a round trip through
        // cameraSizeText.
        QCOMPARE(parseCameraSize(text).value_or(QSize()), size);
        if (size.isValid())
            QCOMPARE(parseCameraSize(cameraSizeText(size)), size);
    }

    void candidatesFollowTheSetting()
    {
        const QStringList nodes{"/dev/video0", "/dev/video2"};
        // An empty setting offers every found node in order. Any other setting, trimmed, is the
        // only candidate, even when it is not among the nodes.
        QCOMPARE(cameraCandidates(QString(), nodes), nodes);
        QCOMPARE(cameraCandidates(QStringLiteral("test"), nodes), QStringList{"test"});
        QCOMPARE(cameraCandidates(QStringLiteral(" /dev/video5 "), nodes),
                 QStringList{"/dev/video5"});
    }
};

QTEST_MAIN(TestGstCamera)
#include "tst_gstcamera.moc"
