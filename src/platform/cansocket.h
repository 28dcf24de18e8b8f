#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QSocketNotifier;

namespace velmo {

// One classic CAN frame as the bus carries it.
struct CanRawFrame
{
    quint32 id = 0;
    bool extended = false;
    bool remote = false;
    quint8 length = 0; // 0 ... 8
    std::array<quint8, 8> data{};

    bool operator==(const CanRawFrame &o) const
    {
        return id == o.id && extended == o.extended && remote == o.remote && length == o.length &&
               (remote || data == o.data);
    }
};

// A CAN interface of the system (SocketCAN on Linux). Frames arrive in the
// receive event on the user-interface thread, several per event.
class CanSocket : public QObject
{
    Q_OBJECT
public:
    enum class OpenResult { Open, NoCanSupport, NoSuchInterface, InterfaceDown, Failed };
    enum class WriteResult { Sent, Dropped, Lost };

    using QObject::QObject;
    ~CanSocket() override = default;

    virtual OpenResult open(const QString &interface) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Never blocks: a frame the interface cannot take now is dropped.
    virtual WriteResult write(const CanRawFrame &frame) = 0;
    // The system's words for a failure that has no reason of its own.
    virtual QString errorText() const { return {}; }

signals:
    void framesReceived(const QList<velmo::CanRawFrame> &frames);
    // The interface went away or down: the socket is already closed.
    void lost();
};

// A raw PF_CAN socket bound to one interface; classic frames only, neither
// error frames nor its own (the socket's defaults).
class LinuxCanSocket final : public CanSocket
{
    Q_OBJECT
public:
    static constexpr int MaxFramesPerEvent = 256;

    explicit LinuxCanSocket(QObject *parent = nullptr);
    ~LinuxCanSocket() override;

    OpenResult open(const QString &interface) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    WriteResult write(const CanRawFrame &frame) override;
    QString errorText() const override { return m_error; }

    // Takes over an open descriptor that carries 16-byte can_frame records
    // (a test's socketpair); the socket owns and closes it.
    void adopt(int fd);
    // Where open() gets its descriptor; tests hand out socketpairs. It sets
    // the result and returns -1 on failure.
    using Opener = std::function<int(const QString &interface, OpenResult *result, int *error)>;
    void setOpener(Opener opener);
    static int openRawSocket(const QString &interface, OpenResult *result, int *error);

private:
    void drain();
    void lose();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    Opener m_opener;
    QString m_error;
};

} // namespace velmo

Q_DECLARE_METATYPE(velmo::CanRawFrame)
