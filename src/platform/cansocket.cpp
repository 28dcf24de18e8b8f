/*
 * Opens a raw Linux CAN socket on a named interface and turns its traffic into lists of
 * CanRawFrame. open() goes through a replaceable opener, openRawSocket by default, then adopt()
 * watches the descriptor with a QSocketNotifier whose signal runs drain(). drain() reads frames in
 * batches and emits them; write() sends one frame without blocking. An error meaning the interface
 * is gone ends in lose(), which closes the socket and emits lost().
 */
#include "platform/cansocket.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmo {

namespace {

bool lostInterface(int error)
{
    // Errors that mean the interface or descriptor is gone; any other read or write error leaves
    // the socket open.
    return error == ENETDOWN || error == ENODEV || error == ENXIO || error == EBADF;
}

} // namespace

LinuxCanSocket::LinuxCanSocket(QObject *parent) : CanSocket(parent), m_opener(&openRawSocket) {}

LinuxCanSocket::~LinuxCanSocket()
{
    close();
}

void LinuxCanSocket::setOpener(Opener opener)
{
    // A null opener puts the default back, so m_opener is always callable.
    m_opener = opener ? std::move(opener) : Opener(&openRawSocket);
}

int LinuxCanSocket::openRawSocket(const QString &interface, OpenResult *result, int *error)
{
    // Reads errno before close() can change it, and closes a socket already made so no failed path
    // leaves it open.
    const auto fail = [&](OpenResult r, int fd) {
        *error = errno;
        *result = r;
        if (fd >= 0)
            ::close(fd);
        return -1;
    };
    const QByteArray name = interface.toLocal8Bit();
    // ifr_name holds IFNAMSIZ bytes including the terminating null, so a longer name cannot be
    // asked for; ENODEV is set so the error text matches the result.
    if (name.isEmpty() || name.size() >= IFNAMSIZ) {
        errno = ENODEV;
        return fail(OpenResult::NoSuchInterface, -1);
    }
    const int fd = ::socket(PF_CAN, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, CAN_RAW);
    if (fd < 0)
        return fail(errno == EAFNOSUPPORT || errno == EPROTONOSUPPORT ? OpenResult::NoCanSupport
                                                                      : OpenResult::Failed,
                    -1);
    const unsigned index = ::if_nametoindex(name.constData());
    if (index == 0)
        return fail(OpenResult::NoSuchInterface, fd);
    ifreq ifr{};
    std::memcpy(ifr.ifr_name, name.constData(), size_t(name.size()));
    // ifr is zeroed, so the copied name stays null-terminated; its flags show whether the
    // interface is up before binding.
    if (::ioctl(fd, SIOCGIFFLAGS, &ifr) < 0)
        return fail(OpenResult::NoSuchInterface, fd);
    if (!(ifr.ifr_flags & IFF_UP)) {
        errno = ENETDOWN;
        return fail(OpenResult::InterfaceDown, fd);
    }
    sockaddr_can addr{};
    addr.can_family = AF_CAN;
    addr.can_ifindex = int(index);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0)
        return fail(errno == ENODEV     ? OpenResult::NoSuchInterface
                    : errno == ENETDOWN ? OpenResult::InterfaceDown
                                        : OpenResult::Failed,
                    fd);
    *result = OpenResult::Open;
    return fd;
}

CanSocket::OpenResult LinuxCanSocket::open(const QString &interface)
{
    close();
    OpenResult result = OpenResult::Failed;
    int error = 0;
    const int fd = m_opener(interface, &result, &error);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(error));
        // An opener that reports Open without a descriptor is turned into Failed, so the caller
        // never sees Open without a socket.
        return result == OpenResult::Open ? OpenResult::Failed : result;
    }
    m_error.clear();
    adopt(fd);
    return OpenResult::Open;
}

void LinuxCanSocket::adopt(int fd)
{
    // Closes any earlier socket first; a descriptor from a substituted opener may lack O_NONBLOCK,
    // which is why the flag is set here whatever the opener did.
    close();
    // Writes must never block the user-interface thread.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_fd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LinuxCanSocket::drain);
}

void LinuxCanSocket::close()
{
    if (m_notifier) {
        // close() can run inside drain(), which the notifier's signal called, so the notifier is
        // disabled and deleted later rather than destroyed while it emits.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void LinuxCanSocket::lose()
{
    close();
    emit lost();
}

void LinuxCanSocket::drain()
{
    QList<CanRawFrame> frames;
    frames.reserve(MaxFramesPerEvent);
    const auto hand = [&] {
        if (!frames.isEmpty())
            emit framesReceived(frames);
    };
    // Many frames per system call: a busy bus costs a few calls per event,
    // not one per frame.
    constexpr int Batch = 64;
    can_frame raws[Batch];
    iovec iov[Batch];
    mmsghdr msgs[Batch];
    // A busy bus must not starve the rest of the shell: what is left waits
    // for the next event.
    int total = 0;
    while (total < MaxFramesPerEvent && m_fd >= 0) {
        // Example: with 10 frames left under MaxFramesPerEvent, want is 10 rather than 64.
        const int want = qMin(Batch, MaxFramesPerEvent - total);
        // Zeroing resets each msg_len and leaves msg_name null, as the sender's address is not
        // wanted.
        std::memset(msgs, 0, sizeof msgs);
        for (int i = 0; i < want; ++i) {
            iov[i] = {&raws[i], sizeof(can_frame)};
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        const int got = ::recvmmsg(m_fd, msgs, unsigned(want), MSG_DONTWAIT, nullptr);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Frames already read are handed out before lose(), so a loss never drops them.
            if (errno != EAGAIN && errno != EWOULDBLOCK && lostInterface(errno)) {
                hand();
                lose();
                return;
            }
            break;
        }
        for (int i = 0; i < got; ++i) {
            const can_frame &raw = raws[i];
            const unsigned n = msgs[i].msg_len;
            if (n == 0) { // the end of the stream
                hand();
                lose();
                return;
            }
            // Neither CAN FD records nor error frames reach a default socket;
            // anything of another size or marked so is not the car's.
            if (n != sizeof raw || (raw.can_id & CAN_ERR_FLAG) || raw.len > CAN_MAX_DLEN)
                continue;
            CanRawFrame f;
            f.extended = raw.can_id & CAN_EFF_FLAG;
            f.remote = raw.can_id & CAN_RTR_FLAG;
            // The flag bits are stripped: 29 id bits stay for an extended frame, 11 for a standard
            // one.
            f.id = raw.can_id & (f.extended ? CAN_EFF_MASK : CAN_SFF_MASK);
            f.length = raw.len;
            // A remote frame carries a length but no data bytes.
            if (!f.remote)
                std::memcpy(f.data.data(), raw.data, raw.len);
            frames.append(f);
        }
        if (got == 0) {
            hand();
            lose();
            return;
        }
        total += got;
        // Fewer frames than asked means the socket is empty for now.
        if (got < want)
            break;
    }
    hand();
}

CanSocket::WriteResult LinuxCanSocket::write(const CanRawFrame &frame)
{
    if (m_fd < 0)
        return WriteResult::Dropped;
    can_frame raw{};
    raw.can_id = frame.id | (frame.extended ? CAN_EFF_FLAG : 0) | (frame.remote ? CAN_RTR_FLAG : 0);
    // The length is capped at CAN_MAX_DLEN so the copy never overruns raw.data.
    raw.len = qMin<quint8>(frame.length, CAN_MAX_DLEN);
    if (!frame.remote)
        std::memcpy(raw.data, frame.data.data(), raw.len);
    ssize_t n;
    do
        n = ::write(m_fd, &raw, sizeof raw);
    while (n < 0 && errno == EINTR);
    // A short write falls through to Dropped, like a full queue.
    if (n == ssize_t(sizeof raw))
        return WriteResult::Sent;
    if (n < 0 && lostInterface(errno)) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        lose();
        return WriteResult::Lost;
    }
    // EAGAIN, ENOBUFS: nobody acknowledges (the car asleep); the frame goes.
    return WriteResult::Dropped;
}

} // namespace velmo
