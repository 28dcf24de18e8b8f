#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace velmo {

// The master side of a pseudo-terminal, held as a serial device would hold
// it; the slave's path is what the program opens. Closing the master hangs
// the line up, the way a pulled USB adapter does.
class PseudoTerminal
{
public:
    explicit PseudoTerminal(bool nonBlocking = true)
    {
        m_fd = posix_openpt(O_RDWR | O_NOCTTY | (nonBlocking ? O_NONBLOCK : 0));
        if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0)
            return;
        if (const char *name = ptsname(m_fd))
            m_slave = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() { hangUp(); }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isOpen() const { return m_fd >= 0 && !m_slave.isEmpty(); }
    QString slavePath() const { return m_slave; }
    int fd() const { return m_fd; }

    void hangUp()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // All of it, waiting out a full buffer.
    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
        }
        return true;
    }
    // Each piece its own write, the program running in between.
    void writePieces(const QList<QByteArray> &pieces)
    {
        for (const QByteArray &p : pieces) {
            write(p);
            QTest::qWait(5);
        }
    }
    // The way a USB receiver delivers: a few bytes per read.
    void sendInPieces(const QByteArray &bytes, int piece = 16)
    {
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            pieces << bytes.mid(at, piece);
        writePieces(pieces);
    }

    // What one read gives now.
    QByteArray readNow() const
    {
        char buf[256];
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        return n > 0 ? QByteArray(buf, n) : QByteArray();
    }
    // Everything the program wrote so far.
    const QByteArray &received()
    {
        for (QByteArray piece = readNow(); !piece.isEmpty(); piece = readNow())
            m_received += piece;
        return m_received;
    }
    bool waitFor(const QByteArray &bytes, qsizetype from = 0, int timeoutMs = 4000)
    {
        QElapsedTimer t;
        t.start();
        while (received().indexOf(bytes, from) < 0) {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

private:
    int m_fd = -1;
    QString m_slave;
    QByteArray m_received;
};

// Counts the wake-ups of socket notifiers (a serial port's read notifier
// among them) anywhere in the program: a port that spins on a dead line
// shows up here by the thousand.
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

} // namespace velmo
