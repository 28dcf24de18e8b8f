/*
 * Stands in for the browser page in tests. Each command is appended to a text log that take()
 * drains, and finishLoad() and die() emit the engine's signals by hand. navigate() is the only
 * call that marks the page running, and die() is the only one that clears it.
 */
#pragma once

#include "platform/webview.h"

#include <QStringList>

namespace velmo {

// The browser's page without an engine: every command is written down as a
// line ("navigate https://x", "style 2.2", "scroll 0 100", "click 10 20"),
// and a test raises the engine's events itself.
class FakeWebView final : public WebView
{
    Q_OBJECT
public:
    using WebView::WebView;

    void navigate(const QUrl &url) override
    {
        // The page counts as running from its first navigation until die(), so running() is false
        // for a view that was never navigated.
        up = true;
        url_ = url;
        log << QStringLiteral("navigate ") + url.toString();
    }
    void back() override { log << QStringLiteral("back"); }
    void forward() override { log << QStringLiteral("forward"); }
    void stop() override { log << QStringLiteral("stop"); }
    void applyStyle(const QString &zoom) override { log << QStringLiteral("style ") + zoom; }
    void scrollBy(int dx, int dy) override
    {
        log << QStringLiteral("scroll %1 %2").arg(dx).arg(dy);
    }
    void readLinks() override { log << QStringLiteral("links"); }
    void click(QPoint at) override { log << QStringLiteral("click %1 %2").arg(at.x()).arg(at.y()); }
    void key(int key, Qt::KeyboardModifiers, const QString &) override
    {
        log << QStringLiteral("key %1").arg(key);
    }
    // The new size is only stored, not logged, so resizes never appear in what take() returns.
    void resize(QSize size) override { this->size = size; }
    void frameTaken() override {}
    bool running() const override { return up; }

    // The engine's answers.
    void finishLoad(const QStringList &links, bool ok = true, const QString &error = {})
    {
        // The three signals go out in this order for the address last given to navigate(); before
        // any navigation that address is an empty QUrl.
        emit loadStarted(url_);
        emit loadFinished(url_, ok, error);
        emit linksRead(links);
    }
    void die(const QString &reason)
    {
        up = false;
        emit ended(reason);
    }
    // Hands back the log and leaves it empty, so each take() sees only the commands issued since
    // the previous one.
    QStringList take() { return std::exchange(log, {}); }

    QStringList log;
    QUrl url_;
    QSize size;
    bool up = false;
};

} // namespace velmo
