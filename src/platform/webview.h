#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QUrl>

namespace velmo {

// The browser screen's web page: what it asks of the engine and what the
// engine reports. The real one runs the engine in velmo-web; tests use a fake.
class WebView : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~WebView() override = default;

    virtual void navigate(const QUrl &url) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    // The page body's zoom (a text of the zoom ladder) and hidden scroll bars.
    virtual void applyStyle(const QString &zoom) = 0;
    virtual void scrollBy(int dx, int dy) = 0;
    // Asks for the document's links; linksRead answers.
    virtual void readLinks() = 0;
    // A left click and a key at the view's own coordinates.
    virtual void click(QPoint at) = 0;
    virtual void key(int key, Qt::KeyboardModifiers modifiers, const QString &text) = 0;
    // The size frames are drawn at.
    virtual void resize(QSize size) = 0;
    // The last frame has been taken; the next may come.
    virtual void frameTaken() = 0;
    // Whether the engine is up now.
    virtual bool running() const = 0;

signals:
    // A download begins (a page starts loading).
    void loadStarted(const QUrl &url);
    // The download and the document are complete; ok false with the engine's
    // error ("stopped" when loading was stopped).
    void loadFinished(const QUrl &url, bool ok, const QString &error);
    void linksRead(const QStringList &links);
    void frameReady(const QImage &frame);
    // A line for the system log: a pop-up, a download or a dialog refused.
    void refused(const QString &line);
    // The engine is gone; the next navigation starts it again.
    void ended(const QString &reason);
    // A line for the system log about the engine itself.
    void logLine(const QString &line);
};

} // namespace velmo
