#pragma once

#include "platform/webwire.h"

#include <QImage>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QQuickWindow;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace velmo {

class GuardedPage;

// The web engine side of the browser screen: one off-the-record page shown
// on Qt's offscreen platform, driven by the shell's commands over the local
// socket and answering with its load events, link lists, refusals and frames.
// It ends itself when the connection closes or a message is malformed.
class WebHost : public QObject
{
    Q_OBJECT
public:
    WebHost(const QString &serverName, const QByteArray &token, QSize size,
            std::unique_ptr<webwire::FrameMemory> frames, QObject *parent = nullptr);
    ~WebHost() override;
    bool start();

private:
    void readCommands();
    void handle(const QCborMap &message);
    void send(const QCborMap &message);
    void sendFrame();
    void refused(const QString &line);
    void click(QPoint at);
    void key(int key, int modifiers, const QString &text);
    void touch();
    void watchPainting();
    QWidget *popupAt(QPoint at, QPoint *local) const;
    // Draws the page and its pop-ups into m_next at the view's size.
    void compose();

    QString m_serverName;
    QByteArray m_token;
    QSize m_size;
    QLocalSocket m_socket;
    webwire::Reader m_reader{webwire::kMaxToWeb};
    QWebEngineProfile *m_profile = nullptr;
    GuardedPage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    QTimer m_frameTimer;
    // The engine's drawing surface, watched so a frame goes out as soon as
    // something is painted, not at the next tick.
    QPointer<QQuickWindow> m_painted;
    bool m_frameSoon = false;
    bool m_composing = false;
    bool m_frameInFlight = false;
    bool m_dirty = true;
    qint64 m_activeUntil = 0;
    qint64 m_lastUserInput = 0;
    std::unique_ptr<webwire::FrameMemory> m_frames;
    // The frame being drawn and the one sent last, kept to skip repeats.
    QImage m_next;
    QImage m_last;
    QString m_popupTag;
    friend class GuardedPage;
};

} // namespace velmo
