#pragma once

#include "core/simplescreen.h"
#include "online/httpfetch.h"
#include "online/linkopener.h"
#include "online/rssfeed.h"
#include "online/rssreader.h"

#include <QImage>
#include <QPointer>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QPlainTextEdit;

namespace velmo {

class NamedTimer;
class PictureCache;
class Speech;
class TBMW7erListbox_nofile;

// The news reader (page 13): the feed list, the download of the chosen
// feed, the article panel stepping through the items (read aloud on
// request), its option menu and the pictures through the cache.
class RssScreen : public SimpleScreen
{
    Q_OBJECT
public:
    // isOnline: whether the connection is up (the download needs it).
    RssScreen(Speech &speech, QObject *parent = nullptr);
    ~RssScreen() override;

    bool hasKeys() const override { return true; }
    KeyFlow handleKey(quint16 key) override;
    void shutdown() override;
    void applySkin(const SkinImages &skin) override;

    // The handlers.
    void loadrssClick();
    void RSSTimerTimer();
    void rssbutton1Click();
    void rssbutton2Click();
    void rssbutton3Click();
    void rssbutton4Click();
    void MinMaxRSSImage1ButtonBack(quint16 meaning);
    void MinMaxRSSBrowserImage1ButtonBack(quint16 meaning);
    void SpeechStop();

    // The voice toggle of the speech settings ("Switch Language").
    std::function<void()> toggleVoice;
    // Message boxes (plain text); replaced in tests.
    std::function<void(const QString &)> showMessage;
    void setLinkOpener(LinkOpener *opener) { m_linkOpener = opener; }
    // Seconds without progress before a download gives up (tests shorten it).
    void setStallMs(int ms);

    RssReader reader;
    QStringList feedNames() const;
    PictureCache *cache() const { return m_cache; }
    bool downloading() const { return m_fetch != nullptr; }
    // The menu entry holding the focus, 0..3, or -1.
    int menuFocus() const { return m_menuFocus; }
    void focusMenuEntry(int index);

    TBMW7erListbox_nofile *RSSListbox = nullptr;
    QLabel *Label58 = nullptr;
    // A small diagnostic memo under the feed list; the web radio writes its
    // "NOT PLAYING" lines into it, the news clears it when it starts over.
    QPlainTextEdit *Memo1 = nullptr;
    void addDiagnosticLine(const QString &line);
    QLabel *Label60 = nullptr;
    QLabel *Label68 = nullptr;
    QLabel *Label83 = nullptr;
    QLabel *Image19 = nullptr;
    QLabel *Image23 = nullptr;
    QLabel *rssmemoheader = nullptr;
    QPlainTextEdit *RSSMemo = nullptr;
    QPlainTextEdit *Memo6 = nullptr;
    QList<QLabel *> rssbuttons;
    NamedTimer *RSSTimer = nullptr;

protected:
    void build(ShellContext &shell) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void row(Navigation &nav);
    // The item step without its debug line (a timer tick has written it).
    void step();
    void readFeedList();
    void downloadFailed(const QString &url, const QString &reason);
    void status(const QString &text);
    void ShowFeed(const TRSSItemList &feed);
    void startItems();
    void show(const RssReader::Shown &shown);
    void layoutArticle();
    void loadLogo(const QString &path);
    void loadPhoto(const QString &url, const QString &path);
    void showPhoto(const QImage &photo, const QString &path);
    QString lookupPicture(const QString &url, std::function<void(const QString &)> late);
    void speakShown();
    QWidget *windowChild(const char *name) const;

    Speech &m_speech;
    ShellContext *m_shell = nullptr;
    QList<FeedEntry> m_feeds;
    QNetworkAccessManager *m_network = nullptr;
    PictureCache *m_cache = nullptr;
    QPointer<HttpFetch> m_fetch;
    int m_stallMs;
    LinkOpener *m_linkOpener = nullptr;
    std::unique_ptr<LinkOpener> m_defaultOpener;
    int m_menuFocus = -1;
    QImage m_logo;
    int m_feedSerial = 0; // which feed's pictures are still wanted
    int m_itemSerial = 0;
};

} // namespace velmo
