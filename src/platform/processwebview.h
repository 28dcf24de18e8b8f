#pragma once

#include "platform/webview.h"
#include "platform/webwire.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QProcess>

class QLocalServer;
class QLocalSocket;

namespace velmo {

// The web page in velmo-web: started on first need and kept for the run (the
// history lives there), ended when this object goes. The child reaches a
// local socket only this user can open, under a random name, and proves
// itself with a token handed in its environment. Commands wait until it has.
class ProcessWebView final : public WebView
{
    Q_OBJECT
public:
    explicit ProcessWebView(QString program, QObject *parent = nullptr);
    ~ProcessWebView() override;

    void navigate(const QUrl &url) override;
    void back() override;
    void forward() override;
    void stop() override;
    void applyStyle(const QString &zoom) override;
    void scrollBy(int dx, int dy) override;
    void readLinks() override;
    void click(QPoint at) override;
    void key(int key, Qt::KeyboardModifiers modifiers, const QString &text) override;
    void resize(QSize size) override;
    void frameTaken() override;
    bool running() const override { return m_process != nullptr; }

    qint64 processId() const;
    // How long the child may take to connect.
    static constexpr int kConnectTimeoutMs = 20000;

private:
    void start();
    void end(const QString &reason);
    void command(const QCborMap &message);
    void send(const QString &type);
    void accept();
    void readMessages();
    void handle(const QCborMap &message);
    QImage takeFrame(int width, int height);

    QString m_program;
    QSize m_size{590, 450};
    QPointer<QProcess> m_process;
    QPointer<QLocalServer> m_server;
    QPointer<QLocalSocket> m_socket;
    QByteArray m_token;
    bool m_proven = false;
    QList<QByteArray> m_waiting;
    webwire::Reader m_reader{webwire::kMaxFromWeb};
    std::unique_ptr<webwire::FrameMemory> m_frames;
    // Two images taken in turn: the one the screen no longer holds is
    // written again, so a frame costs one copy and no new memory.
    QImage m_shown[2];
    int m_nextShown = 0;
    int m_linkSerial = 0;
};

} // namespace velmo
