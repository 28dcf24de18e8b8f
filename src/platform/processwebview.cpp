/*
 * Runs a web page in a separate velmo-web child and talks to it over a local socket in CBOR
 * messages decoded by webwire::Reader. start() creates the shared frame memory, a local server
 * under a random name and the child, and passes the server name, view size and frame descriptor on
 * the command line and a random token in the environment. The first message must be a hello with
 * that token; until then commands wait in m_waiting, and afterwards they are written directly.
 * Later messages become load, link, frame and refusal signals, and end() tears down socket,
 * server, process and frame memory and emits ended with a reason.
 */
#include "platform/processwebview.h"

#include <QCborArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTimer>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace velmo {

namespace {
// Only bytes / 4 whole 32-bit words are filled, so a count that is a multiple of four fills the
// buffer; the result is hex, so 32 bytes give 64 characters.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return raw.toHex();
}

// Every message names its kind under "t"; handle() dispatches on the same key.
QCborMap message(const QString &type)
{
    QCborMap m;
    m.insert(QStringLiteral("t"), type);
    return m;
}
} // namespace

ProcessWebView::ProcessWebView(QString program, QObject *parent)
    : WebView(parent), m_program(std::move(program))
{}

// Signals are cut before aborting so the disconnected and finished handlers cannot call end() on
// an object being destroyed; the child gets one second to leave by itself, then is killed and
// waited for once more.
ProcessWebView::~ProcessWebView()
{
    // Closing the connection ends the child by itself; it is made sure of.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    if (m_process) {
        m_process->disconnect(this);
        if (!m_process->waitForFinished(1000)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

// Returns 0 before the first start and after end(), which clears m_process.
qint64 ProcessWebView::processId() const
{
    return m_process ? m_process->processId() : 0;
}

// Each start makes a new token and clears the proof and the reader's buffered bytes, so nothing
// from an earlier child carries over. Failures before the child exists emit ended directly,
// because end() returns early while neither process nor server is set.
void ProcessWebView::start()
{
    m_token = randomHex(32);
    m_proven = false;
    m_reader = webwire::Reader(webwire::kMaxFromWeb);
    QString why;
    m_frames = webwire::FrameMemory::create(&why);
    if (!m_frames) {
        emit ended(QStringLiteral("no frame memory (") + why + u')');
        return;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QStringLiteral("velmo-web-") + QString::fromLatin1(randomHex(16));
    if (!m_server->listen(name)) {
        const QString reason = QStringLiteral("no local socket (") + m_server->errorString() + u')';
        // Deleting clears m_server through QPointer, leaving the same state as before start(), so
        // a later navigate tries again.
        delete m_server;
        m_frames.reset();
        emit ended(reason);
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &ProcessWebView::accept);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(webwire::kTokenVariable), QString::fromLatin1(m_token));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (::geteuid() == 0) {
        // The engine refuses to run as root with its sandbox.
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        emit logLine(QStringLiteral("Web pages run without the engine sandbox (running as root)"));
    }
    m_process = new QProcess(this);
    m_process->setProcessEnvironment(env);
    // The child's error output goes to this process's error output; its standard output is
    // discarded.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // The handlers capture this particular child and return once m_process points elsewhere or is
    // null, so a late signal from a child end() already dropped cannot end a newer one.
    QProcess *process = m_process;
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (process != m_process)
            return;
        // Other process errors are not acted on here; an exit reaches the finished handler.
        if (e == QProcess::FailedToStart)
            end(QStringLiteral("velmo-web could not be started (") + process->errorString() + u')');
    });
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus status) {
                if (process != m_process)
                    return;
                if (status == QProcess::CrashExit)
                    end(QStringLiteral("velmo-web stopped unexpectedly"));
                else if (code == webwire::kExitNoSandbox)
                    end(QStringLiteral("the web engine's sandbox cannot run for this user"));
                else
                    end(QStringLiteral("velmo-web exited with code ") + QString::number(code));
            });
    // The frame memory is closed on exec for every other child; only this
    // one keeps it.
    const int frames = m_frames->descriptor();
    // The modifier runs in the child between fork and exec; clearing FD_CLOEXEC keeps this one
    // descriptor open across exec, and its number is what --frames passes.
    m_process->setChildProcessModifier([frames] { ::fcntl(frames, F_SETFD, 0); });
    // With the default size this passes "--size 590x450".
    m_process->start(m_program, {QStringLiteral("--server"), m_server->fullServerName(),
                                 QStringLiteral("--size"),
                                 QStringLiteral("%1x%2").arg(m_size.width()).arg(m_size.height()),
                                 QStringLiteral("--frames"), QString::number(frames)});
    // Checking m_proven, not the socket, also ends a child that connects but never sends a valid
    // hello within the timeout.
    QTimer::singleShot(kConnectTimeoutMs, this, [this, process] {
        if (process == m_process && !m_proven)
            end(QStringLiteral("velmo-web did not answer"));
    });
}

// Returns at once when nothing is left, so a second call from a late signal emits ended only once.
// Socket and server are deleted later rather than at once because end() can run inside their own
// signal handlers.
void ProcessWebView::end(const QString &reason)
{
    if (!m_process && !m_server)
        return;
    // Commands queued for this child are dropped and never reach a later one.
    m_waiting.clear();
    m_proven = false;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
    }
    if (m_process) {
        QProcess *process = m_process;
        // Cleared before killing so running() reports false and the finished handler sees a
        // different m_process.
        m_process = nullptr;
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
        process->deleteLater();
    }
    // The frame memory belongs to one child; the next start() creates a new one.
    m_frames.reset();
    emit ended(reason);
}

void ProcessWebView::accept()
{
    // Only the first connection is kept; any further one while m_socket is set is aborted and
    // deleted.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_socket) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_socket = socket;
        connect(socket, &QLocalSocket::readyRead, this, &ProcessWebView::readMessages);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (socket == m_socket)
                end(QStringLiteral("velmo-web closed its connection"));
        });
    }
}

void ProcessWebView::readMessages()
{
    // Decodes as many complete messages as are buffered; NeedMore leaves a partial one for the
    // next readyRead.
    m_reader.append(m_socket->readAll());
    for (;;) {
        QCborMap m;
        const auto result = m_reader.next(&m);
        if (result == webwire::Reader::Result::NeedMore)
            return;
        if (result == webwire::Reader::Result::Malformed) {
            end(QStringLiteral("malformed message from velmo-web"));
            return;
        }
        handle(m);
        // handle() may have called end(), which clears m_socket; decoding stops then.
        if (!m_socket)
            return;
    }
}

void ProcessWebView::handle(const QCborMap &m)
{
    const QString type = m.value(QStringLiteral("t")).toString();
    // Anything but a hello with the matching token, as the first message, ends the child.
    // std::exchange empties m_waiting before the queued commands are written in their original
    // order.
    if (!m_proven) {
        if (type != QLatin1String("hello") ||
            m.value(QStringLiteral("token")).toString().toLatin1() != m_token) {
            end(QStringLiteral("velmo-web did not prove itself"));
            return;
        }
        m_proven = true;
        const auto waiting = std::exchange(m_waiting, {});
        for (const QByteArray &bytes : waiting)
            m_socket->write(bytes);
        return;
    }
    const QUrl url(m.value(QStringLiteral("url")).toString());
    if (type == QLatin1String("started")) {
        emit loadStarted(url);
    } else if (type == QLatin1String("finished")) {
        // The error text is capped at 512 characters.
        emit loadFinished(url, m.value(QStringLiteral("ok")).toBool(),
                          m.value(QStringLiteral("error")).toString().left(512));
    } else if (type == QLatin1String("links")) {
        // Only the reply to the latest readLinks() passes: after two requests m_linkSerial is 2
        // and a late reply with serial 1 is ignored.
        if (m.value(QStringLiteral("serial")).toInteger() != m_linkSerial)
            return;
        QStringList links;
        const QCborArray list = m.value(QStringLiteral("links")).toArray();
        for (const QCborValue &v : list) {
            // At most kMaxLinks entries are kept; non-strings and over-long links are skipped
            // without counting.
            if (links.size() >= webwire::kMaxLinks)
                break;
            const QString link = v.toString();
            if (v.isString() && link.size() <= webwire::kMaxLinkLength)
                links << link;
        }
        emit linksRead(links);
    } else if (type == QLatin1String("frame")) {
        const qint64 w = m.value(QStringLiteral("w")).toInteger();
        const qint64 h = m.value(QStringLiteral("h")).toInteger();
        // The size is checked with FrameMemory::fits before takeFrame reads any pixels from the
        // shared memory.
        if (!m_frames || !webwire::FrameMemory::fits(w, h)) {
            end(QStringLiteral("malformed message from velmo-web"));
            return;
        }
        emit frameReady(takeFrame(int(w), int(h)));
    } else if (type == QLatin1String("refused")) {
        emit refused(m.value(QStringLiteral("text")).toString().left(4096));
    }
}

QImage ProcessWebView::takeFrame(int width, int height)
{
    QImage *image = nullptr;
    for (int i = 0; i < 2 && !image; ++i) {
        // The next buffer in turn is tried first, then the other, but only one whose pixels no
        // other QImage shares and whose size matches, so writing it changes no image still on
        // screen. Example: m_nextShown 0, slot 0 still held by the screen, slot 1 detached and
        // matching: slot 1 is filled and m_nextShown becomes (1 + 1) % 2 = 0.
        QImage &candidate = m_shown[(m_nextShown + i) % 2];
        if (candidate.isDetached() && candidate.width() == width && candidate.height() == height)
            image = &candidate;
    }
    if (!image) {
        image = &m_shown[m_nextShown];
        *image = QImage(width, height, QImage::Format_ARGB32);
    }
    m_nextShown = int(image - m_shown + 1) % 2;
    // The shared rows are packed at width * 4 bytes (590 wide gives 2360); one copy serves when
    // the image has no row padding, otherwise each row is copied separately.
    const qsizetype line = qsizetype(width) * 4;
    const uchar *from = m_frames->bits();
    if (image->bytesPerLine() == line) {
        std::memcpy(image->bits(), from, size_t(line * height));
    } else {
        for (int y = 0; y < height; ++y)
            std::memcpy(image->scanLine(y), from + line * y, size_t(line));
    }
    // The returned copy shares the buffer, so that slot stays undetached until the receiver drops
    // it.
    return *image;
}

void ProcessWebView::command(const QCborMap &message)
{
    // If start() failed, m_process stays null and the message is dropped.
    if (!m_process)
        start();
    if (!m_process)
        return;
    const QByteArray bytes = webwire::encode(message);
    // Before the hello or before the connection, messages wait as encoded bytes.
    if (m_proven && m_socket)
        m_socket->write(bytes);
    else
        m_waiting << bytes;
}

void ProcessWebView::send(const QString &type)
{
    // Only navigation starts the engine; the rest wait for it to be up.
    if (!m_process)
        return;
    command(message(type));
}

void ProcessWebView::navigate(const QUrl &url)
{
    QCborMap m = message(QStringLiteral("navigate"));
    m.insert(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
    if (!m_process) {
        // A fresh engine starts at the view's present size.
        start();
        // resize() now finds a process, so the resize message is queued ahead of the navigation;
        // if start() failed here, command() tries once more.
        resize(m_size);
    }
    command(m);
}

void ProcessWebView::back()
{
    send(QStringLiteral("back"));
}

void ProcessWebView::forward()
{
    send(QStringLiteral("forward"));
}

void ProcessWebView::stop()
{
    send(QStringLiteral("stop"));
}

void ProcessWebView::applyStyle(const QString &zoom)
{
    if (!m_process)
        return;
    QCborMap m = message(QStringLiteral("style"));
    m.insert(QStringLiteral("zoom"), zoom);
    command(m);
}

void ProcessWebView::scrollBy(int dx, int dy)
{
    if (!m_process)
        return;
    QCborMap m = message(QStringLiteral("scroll"));
    m.insert(QStringLiteral("dx"), dx);
    m.insert(QStringLiteral("dy"), dy);
    command(m);
}

void ProcessWebView::readLinks()
{
    if (!m_process)
        return;
    QCborMap m = message(QStringLiteral("links"));
    // The serial is raised before sending; the reply must echo it to pass handle().
    m.insert(QStringLiteral("serial"), ++m_linkSerial);
    command(m);
}

void ProcessWebView::click(QPoint at)
{
    if (!m_process)
        return;
    QCborMap m = message(QStringLiteral("click"));
    m.insert(QStringLiteral("x"), at.x());
    m.insert(QStringLiteral("y"), at.y());
    command(m);
}

void ProcessWebView::key(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (!m_process)
        return;
    QCborMap m = message(QStringLiteral("key"));
    m.insert(QStringLiteral("key"), key);
    m.insert(QStringLiteral("modifiers"), int(modifiers));
    // Key text is capped at 16 characters.
    m.insert(QStringLiteral("text"), text.left(16));
    command(m);
}

void ProcessWebView::resize(QSize size)
{
    // The size is kept even without a child; the next start() passes it as --size.
    m_size = size;
    if (!m_process)
        return;
    QCborMap m = message(QStringLiteral("resize"));
    m.insert(QStringLiteral("w"), size.width());
    m.insert(QStringLiteral("h"), size.height());
    command(m);
}

void ProcessWebView::frameTaken()
{
    send(QStringLiteral("frameDone"));
}

} // namespace velmo
