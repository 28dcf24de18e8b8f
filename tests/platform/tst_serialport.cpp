// The real serial port on a pseudo-terminal: the test holds the master side
// as the device would.
#include "platform/serialport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace velmo;

namespace {

struct Pty
{
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            if (const char *name = ptsname(master))
                slave = QString::fromLocal8Bit(name);
    }
    ~Pty() { hangUp(); }
    void hangUp()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    QByteArray readNow() const
    {
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        return n > 0 ? QByteArray(buf, n) : QByteArray();
    }
    int master = -1;
    QString slave;
};

// Wake-ups of socket notifiers anywhere in the program.
class NotifierCounter : public QObject
{
public:
    NotifierCounter() { qApp->installEventFilter(this); }
    ~NotifierCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::SockAct)
            ++count;
        return false;
    }
};

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT
private slots:
    void hangUpClosesThePort();
    void flushSendsWithoutTheEventLoop();
};

void TestSerialPort::hangUpClosesThePort()
{
    Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    QtSerialPort port;
    QSignalSpy lost(&port, &SerialPort::lost);
    QSignalSpy received(&port, &SerialPort::received);
    QVERIFY(port.open(pty.slave, SerialSettings{}));
    QVERIFY(::write(pty.master, "t1D62E000\r", 10) == 10);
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
    Pty back;
    QVERIFY(port.open(back.slave, SerialSettings{}));
    QVERIFY(port.isOpen());
}

void TestSerialPort::flushSendsWithoutTheEventLoop()
{
    Pty pty;
    QtSerialPort port;
    QVERIFY(port.open(pty.slave, SerialSettings{}));
    QCOMPARE(port.write("\rC\rS3\r"), qint64(6));
    QVERIFY(port.flush());
    // No event processed since the write: the bytes are on the line already.
    QCOMPARE(pty.readNow(), QByteArray("\rC\rS3\r"));
    port.close();
    QVERIFY(!port.flush());
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
