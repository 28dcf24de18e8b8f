/*
 * Runs a single web page off-screen on behalf of the shell and talks to the shell over a local
 * socket in CBOR messages. start() connects and sends the token, builds an in-memory profile and a
 * GuardedPage that refuses dialogs, downloads, permissions, logins, bad certificates and pop-ups,
 * then shows the view and starts the frame timer. The shell's commands pass through readCommands()
 * into handle(), which drives navigation, scripts, clicks, keys and resizing. sendFrame() composes
 * the view and any popups into an image, copies it into the shared frame memory, and sends a
 * "frame" note. No further frame goes out until the shell answers with "frameDone".
 */
#include "web/webhost.h"

#include <QApplication>
#include <QAuthenticator>
#include <QCborArray>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstring>

namespace velmo {

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A window a page opens shows nothing of its own: its first address either
// opens in the one view (a user's click asked for it) or is refused.
class WindowCatcher : public QWebEnginePage
{
public:
    // take is called at most once, with the first main-frame address the new window tries to load.
    WindowCatcher(QWebEngineProfile *profile, std::function<void(const QUrl &)> take,
                  QObject *parent)
        : QWebEnginePage(profile, parent), m_take(std::move(take))
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // The callback is moved out before it is called, so a navigation request that arrives
        // during the call finds m_take empty and does nothing.
        if (isMainFrame && m_take) {
            auto take = std::move(m_take);
            m_take = nullptr;
            take(url);
            deleteLater();
        }
        // Every navigation is refused, so the catcher page itself never loads anything.
        return false;
    }

private:
    std::function<void(const QUrl &)> m_take;
};

} // namespace

// The one page: dialogs answered as cancelled without being shown, file
// pickers given nothing, new windows caught.
class GuardedPage : public QWebEnginePage
{
public:
    GuardedPage(QWebEngineProfile *profile, WebHost *host)
        : QWebEnginePage(profile, host), m_host(host)
    {}

protected:
    // Returning without showing anything, and answering false with no text, amount to a cancelled
    // dialog for the page's script.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        return {};
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        // The engine blocks a window a page opens by itself without a word;
        // the watch on window.open names it for the log.
        if (message.startsWith(m_host->m_popupTag))
            m_host->refused(QStringLiteral("Browser pop-up refused: ") +
                            message.mid(m_host->m_popupTag.size()));
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        // Only a click or key the shell sent just now counts as the user's.
        const bool byUser = now() - m_host->m_lastUserInput < 1500;
        return new WindowCatcher(
            profile(),
            [this, byUser](const QUrl &url) {
                if (byUser)
                    load(url);
                else
                    m_host->refused(QStringLiteral("Browser pop-up refused: ") +
                                    url.toDisplayString());
            },
            this);
    }

private:
    WebHost *m_host;
};

// Only stores its arguments; nothing is connected or created until start() is called.
WebHost::WebHost(const QString &serverName, const QByteArray &token, QSize size,
                 std::unique_ptr<webwire::FrameMemory> frames, QObject *parent)
    : QObject(parent), m_serverName(serverName), m_token(token), m_size(size),
      m_frames(std::move(frames))
{}

WebHost::~WebHost()
{
    // The view has no parent and must be deleted by hand. The page is deleted before QObject
    // cleanup removes its profile, because a page must not outlive its profile.
    delete m_view;
    delete m_page;
}

bool WebHost::start()
{
    connect(&m_socket, &QLocalSocket::readyRead, this, &WebHost::readCommands);
    // Losing the shell ends the process with code 0, since there is no one left to draw for.
    connect(&m_socket, &QLocalSocket::disconnected, qApp, [] { QCoreApplication::exit(0); });
    m_socket.connectToServer(m_serverName);
    // If no connection is made within 5 s, start() fails and main() exits with code 1.
    if (!m_socket.waitForConnected(5000))
        return false;
    QCborMap hello;
    hello.insert(QStringLiteral("t"), QStringLiteral("hello"));
    hello.insert(QStringLiteral("token"), QString::fromLatin1(m_token));
    // The hello with the token goes out before any other message, so the shell can check this peer
    // before it reads anything else.
    send(hello);

    // A profile without a storage name keeps nothing on disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest *download) {
                const QString url = download->url().toDisplayString();
                download->cancel();
                refused(QStringLiteral("Browser download refused: ") + url);
            });

    m_page = new GuardedPage(m_profile, this);
    // A random base-36 suffix makes the tag differ on each run, so ordinary console lines from a
    // page do not match it.
    m_popupTag = QStringLiteral("velmo-popup-") +
                 QString::number(QRandomGenerator::system()->generate64(), 36) + u':';
    QWebEngineScript watch;
    watch.setName(QStringLiteral("velmo-popup-watch"));
    watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watch.setWorldId(QWebEngineScript::MainWorld);
    watch.setRunsOnSubFrames(true);
    // Wraps window.open so that a call made without active user activation logs the resolved
    // address under the tag. The original open is still called, and the engine then blocks it.
    watch.setSourceCode(
        QStringLiteral("(function(){var open=window.open;var tag='%1';"
                       "window.open=function(u){var a=navigator.userActivation;"
                       "if(!a||!a.isActive){try{console.log(tag+new URL(String(u||'about:blank'),"
                       "document.baseURI).href);}catch(e){}}"
                       "return open.apply(window,arguments);};})();")
            .arg(m_popupTag));
    // Injected at document creation and into subframes, so the wrapper is in place before any page
    // script can call window.open.
    m_page->scripts().insert(watch);
    QWebEngineSettings *s = m_page->settings();
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);

    connect(m_page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                // Every permission request is denied, without a prompt.
                m_page->setFeaturePermission(origin, feature,
                                             QWebEnginePage::PermissionDeniedByUser);
            });
    connect(m_page, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl &, QAuthenticator *auth) { *auth = QAuthenticator(); });
    connect(m_page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl &, QAuthenticator *auth, const QString &) { *auth = QAuthenticator(); });
    connect(m_page, &QWebEnginePage::certificateError, this,
            [](const QWebEngineCertificateError &error) {
                auto copy = error;
                // The error is passed as const, so a copy is made in order to reject the
                // certificate; the load then fails.
                copy.rejectCertificate();
            });
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                QCborMap m;
                m.insert(QStringLiteral("url"), info.url().toString());
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    m.insert(QStringLiteral("t"), QStringLiteral("started"));
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    m.insert(QStringLiteral("t"), QStringLiteral("finished"));
                    m.insert(QStringLiteral("ok"), true);
                    break;
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    m.insert(QStringLiteral("t"), QStringLiteral("finished"));
                    m.insert(QStringLiteral("ok"), false);
                    m.insert(QStringLiteral("error"), QStringLiteral("stopped"));
                    break;
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    m.insert(QStringLiteral("t"), QStringLiteral("finished"));
                    m.insert(QStringLiteral("ok"), false);
                    m.insert(QStringLiteral("error"), info.errorString());
                    break;
                }
                send(m);
                // Each load change also marks the view dirty and keeps frames flowing for 3 s
                // while the page redraws.
                touch();
            });

    m_view = new QWebEngineView;
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->resize(m_size);
    // The offscreen platform set in main() keeps this window off any display, while the view still
    // renders so it can be grabbed.
    m_view->show();

    // Frames go out while something happens and the shell has taken the last one.
    m_frameTimer.setInterval(30);
    connect(&m_frameTimer, &QTimer::timeout, this, &WebHost::sendFrame);
    m_frameTimer.start();
    touch();
    return true;
}

void WebHost::watchPainting()
{
    // The surface is made anew when the page gets a new render process.
    auto *quick = qobject_cast<QQuickWidget *>(m_view->focusProxy());
    QQuickWindow *window = quick ? quick->quickWindow() : nullptr;
    if (!window || window == m_painted)
        return;
    if (m_painted)
        m_painted->disconnect(this);
    m_painted = window;
    connect(
        window, &QQuickWindow::afterRendering, this,
        [this] {
            // The grab for a frame renders too: that is no news.
            if (m_composing)
                return;
            m_dirty = true;
            // Many renders in one event-loop pass are merged into a single queued sendFrame().
            if (m_frameSoon)
                return;
            m_frameSoon = true;
            QTimer::singleShot(0, this, [this] {
                m_frameSoon = false;
                sendFrame();
            });
        },
        Qt::DirectConnection); // a widget's scene renders on this thread
}

void WebHost::touch()
{
    m_dirty = true;
    // For 3 s after a command or load event, frames are composed even without a new render;
    // sendFrame() still skips those identical to the last one sent.
    m_activeUntil = now() + 3000;
}

void WebHost::readCommands()
{
    m_reader.append(m_socket.readAll());
    // Several commands can arrive in one read, so they are handled until the reader needs more
    // bytes.
    for (;;) {
        QCborMap message;
        const auto result = m_reader.next(&message); // commands carry no raw bytes
        if (result == webwire::Reader::Result::NeedMore)
            return;
        if (result == webwire::Reader::Result::Malformed) {
            // A peer that breaks the format is not the shell we trust.
            m_socket.abort();
            // Exit code 3 tells apart a shell connection that broke the message format.
            QCoreApplication::exit(3);
            return;
        }
        handle(message);
    }
}

void WebHost::handle(const QCborMap &m)
{
    const QString type = m.value(QStringLiteral("t")).toString();
    // Each number is clamped to ±100000 before it reaches the page or an event, so an out-of-range
    // value gives a bounded one, not an overflow.
    const auto integer = [&](const char *key) {
        return int(
            qBound(qint64(-100000), m.value(QLatin1String(key)).toInteger(), qint64(100000)));
    };
    touch();
    if (type == QLatin1String("navigate")) {
        // The address is parsed strictly, and an invalid one is dropped without any reply to the
        // shell.
        const QUrl url(m.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        if (url.isValid())
            m_page->load(url);
    } else if (type == QLatin1String("back")) {
        m_page->triggerAction(QWebEnginePage::Back);
    } else if (type == QLatin1String("forward")) {
        m_page->triggerAction(QWebEnginePage::Forward);
    } else if (type == QLatin1String("stop")) {
        m_page->triggerAction(QWebEnginePage::Stop);
    } else if (type == QLatin1String("style")) {
        if (const auto script = webwire::styleScript(m.value(QStringLiteral("zoom")).toString()))
            m_page->runJavaScript(*script, QWebEngineScript::ApplicationWorld);
    } else if (type == QLatin1String("scroll")) {
        // Scrolling runs in the ApplicationWorld, so page scripts that have replaced globals in
        // the main world don't affect it.
        m_page->runJavaScript(
            QStringLiteral("window.scrollBy(%1,%2);").arg(integer("dx")).arg(integer("dy")),
            QWebEngineScript::ApplicationWorld);
    } else if (type == QLatin1String("links")) {
        // The serial is echoed in the answer so the shell can match a list of links to its request
        // when several are pending.
        const int serial = integer("serial");
        m_page->runJavaScript(webwire::linksScript(), QWebEngineScript::ApplicationWorld,
                              [this, serial](const QVariant &result) {
                                  QCborArray list;
                                  for (const QString &link :
                                       webwire::linksFromJson(result.toString().toUtf8()))
                                      list.append(link);
                                  QCborMap answer;
                                  answer.insert(QStringLiteral("t"), QStringLiteral("links"));
                                  answer.insert(QStringLiteral("serial"), serial);
                                  answer.insert(QStringLiteral("links"), list);
                                  send(answer);
                              });
    } else if (type == QLatin1String("click")) {
        click(QPoint(integer("x"), integer("y")));
    } else if (type == QLatin1String("key")) {
        key(integer("key"), integer("modifiers"),
            m.value(QStringLiteral("text")).toString().left(16));
    } else if (type == QLatin1String("resize")) {
        // Each side is held to 1..4096. An unchanged size leaves the view alone, which avoids a
        // needless relayout.
        const QSize size(qBound(1, integer("w"), 4096), qBound(1, integer("h"), 4096));
        if (size != m_size) {
            m_size = size;
            m_view->resize(size);
        }
    } else if (type == QLatin1String("frameDone")) {
        // This is the shell's answer to the last "frame" note; from here on, sendFrame() may
        // overwrite the shared memory again.
        m_frameInFlight = false;
    }
}

void WebHost::send(const QCborMap &message)
{
    // Messages that arise while the socket is not connected, such as those from late load events,
    // are dropped.
    if (m_socket.state() == QLocalSocket::ConnectedState)
        m_socket.write(webwire::encode(message));
}

void WebHost::refused(const QString &line)
{
    QCborMap m;
    m.insert(QStringLiteral("t"), QStringLiteral("refused"));
    // Text is capped at 4096 characters, since a refused address comes from the page and can be
    // any length.
    m.insert(QStringLiteral("text"), line.left(4096));
    send(m);
}

QWidget *WebHost::popupAt(QPoint at, QPoint *local) const
{
    const QPoint global = m_view->mapToGlobal(at);
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        // Only visible top-level popups count; the first one whose rectangle holds the point
        // receives the click, and local is set to the point in its coordinates.
        if (w == m_view || !w->isVisible() || !(w->windowFlags() & Qt::Popup))
            continue;
        if (w->geometry().contains(global)) {
            *local = w->mapFromGlobal(global);
            return w;
        }
    }
    return nullptr;
}

void WebHost::compose()
{
    // The buffer is reallocated only when the size changes. After the swap in sendFrame(), the
    // previous frame's buffer is reused.
    if (m_next.size() != m_size)
        m_next = QImage(m_size, QImage::Format_ARGB32);
    const QImage page = m_view->grab().toImage();
    QPainter p(&m_next);
    // One pass converts the engine's picture into the frame's format.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (page.size() == m_size)
        p.drawImage(0, 0, page);
    else
        p.drawImage(QRect(QPoint(), m_size), page);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Select lists and pickers are windows of their own: drawn in at their place.
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (w == m_view || !w->isVisible() || !(w->windowFlags() & Qt::Popup))
            continue;
        // Each popup's top-left corner is mapped into view coordinates, so a dropdown list appears
        // in the frame at the place it covers on screen.
        p.drawPixmap(m_view->mapFromGlobal(w->geometry().topLeft()), w->grab());
    }
}

void WebHost::sendFrame()
{
    watchPainting();
    // While the shell still holds the previous frame, the shared memory must not change, so no
    // frame is composed.
    if (m_frameInFlight || m_socket.state() != QLocalSocket::ConnectedState)
        return;
    // A frame is skipped when nothing rendered and the 3 s activity window after the last touch()
    // has passed.
    if (!m_dirty && now() > m_activeUntil)
        return;
    m_dirty = false;
    // The grab triggers afterRendering; this flag keeps that render from marking the view dirty
    // again.
    m_composing = true;
    compose();
    m_composing = false;
    const size_t bytes = size_t(m_next.sizeInBytes());
    // An unchanged picture sends nothing. At first m_last is null and differs in size, so the
    // first frame always goes out.
    if (m_last.size() == m_next.size() &&
        std::memcmp(m_last.constBits(), m_next.constBits(), bytes) == 0)
        return;
    // The shell reads the memory only between this note and its answer.
    std::memcpy(m_frames->bits(), m_next.constBits(), bytes);
    // After the swap, m_last holds the frame just sent for the next comparison, and m_next keeps a
    // buffer of the same size for reuse.
    std::swap(m_last, m_next);
    QCborMap m;
    m.insert(QStringLiteral("t"), QStringLiteral("frame"));
    m.insert(QStringLiteral("w"), m_last.width());
    m.insert(QStringLiteral("h"), m_last.height());
    // The flag is set before the note goes out and cleared only by "frameDone", so a shell that
    // never answers stops all further frames.
    m_frameInFlight = true;
    send(m);
}

void WebHost::click(QPoint at)
{
    // The time is recorded first, so a window the page opens in response to this click falls
    // inside createWindow()'s 1500 ms.
    m_lastUserInput = now();
    QPoint local = at;
    QWidget *target = popupAt(at, &local);
    // When no popup is under the point, the focus proxy, which receives the engine's input, is
    // preferred over the view.
    if (!target)
        target = m_view->focusProxy() ? m_view->focusProxy() : m_view;
    const QPointF pos(local);
    const QPointF global(target->mapToGlobal(local));
    // A move before the press lets hover-dependent page handlers see the pointer where the click
    // lands.
    QMouseEvent move(QEvent::MouseMove, pos, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void WebHost::key(int key, int modifiers, const QString &text)
{
    m_lastUserInput = now();
    QWidget *target = m_view->focusProxy() ? m_view->focusProxy() : m_view;
    // Masking keeps only modifier bits, so other bits in the shell's number are dropped.
    const auto mods = Qt::KeyboardModifiers(modifiers) & Qt::KeyboardModifierMask;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace velmo
