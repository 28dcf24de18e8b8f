// The real serial port on a pseudo-terminal: the test holds the master side
// as the device would.
#include "platform/serialport.h"
#include "support/pty.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace velmo;

class TestSerialPort : public QObject
{
    Q_OBJECT
private slots:
    void hangUpClosesThePort();
    void flushSendsWithoutTheEventLoop();
};

void TestSerialPort::hangUpClosesThePort()
{
    PseudoTerminal pty;
    QVERIFY(!pty.slavePath().isEmpty());
    QtSerialPort port;
    QSignalSpy lost(&port, &SerialPort::lost);
    QSignalSpy received(&port, &SerialPort::received);
    QVERIFY(port.open(pty.slavePath(), SerialSettings{}));
    QVERIFY(::write(pty.fd(), "t1D62E000\r", 10) == 10);
    QTRY_COMPARE(received.count(), 1);

    // A pulled USB device: the line hangs up and reads end for ever.
    NotifierCounter wakeUps;
    pty.hangUp();
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(!port.isOpen());
    // Let the loop run a while: nothing more may come of the dead line.
    QTest::qWait(200);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(received.count(), 1);
    QVERIFY2(wakeUps.count < 100, qPrintable(QString::number(wakeUps.count)));

    // The owner reopens it when the device is back.
    PseudoTerminal back;
    QVERIFY(port.open(back.slavePath(), SerialSettings{}));
    QVERIFY(port.isOpen());
}

void TestSerialPort::flushSendsWithoutTheEventLoop()
{
    PseudoTerminal pty;
    QtSerialPort port;
    QVERIFY(port.open(pty.slavePath(), SerialSettings{}));
    QCOMPARE(port.write("\rC\rS3\r"), qint64(6));
    QVERIFY(port.flush());
    // No event processed since the write: the bytes are on the line already.
    QCOMPARE(pty.readNow(), QByteArray("\rC\rS3\r"));
    port.close();
    QVERIFY(!port.flush());
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
