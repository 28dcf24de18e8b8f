/*
 * Runs the RSS screen: a feed list, an article panel and a menu panel that slide in and out, with
 * their keys, clicks and item timer. Choosing a feed starts an HttpFetch, whose result goes
 * through ParseRSS into ShowFeed. ShowFeed hands the feed to the RssReader member and brings the
 * article panel in; its arrival starts the items. Each timer tick or step key takes the reader's
 * next Step, and show() fills the widgets and asks PictureCache for the item's photo. m_feedSerial
 * and m_itemSerial let late pictures for an older feed or item be dropped. build must run before
 * everything else.
 */
#include "online/rssscreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/plainlabel.h"
#include "controls/textlistbox.h"
#include "core/core.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "core/timers.h"
#include "online/httpfetch.h"
#include "online/picturecache.h"
#include "platform/speech.h"
#include "platform/textfile.h"

#include <QEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QtConcurrent/QtConcurrentRun>

namespace velmo {

namespace {

constexpr int kLogoWidth = 144;
constexpr int kLogoHeight = 100;
constexpr int kPhotoWidth = 226;
constexpr int kPhotoHeight = 150;

// Message boxes show plain text: feed text never becomes markup.
class MessageLinkOpener : public LinkOpener
{
public:
    // Holds a reference to the screen's showMessage, so a link is only shown as text, and
    // showMessage must live as long as the opener does.
    explicit MessageLinkOpener(std::function<void(const QString &)> &show) : m_show(show) {}
    void OpenLinkInBrowser(const QString &url, const QString &) override { m_show(url); }

private:
    std::function<void(const QString &)> &m_show;
};

// A read-only text box on a transparent background that takes no focus and shows no frame and no
// vertical scroll bar.
QPlainTextEdit *memo(const QString &name, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setStyleSheet(
        QStringLiteral("background: transparent; color: #dfe8ef; font-size: 16px;"));
    return edit;
}

// Decoded at the size it is shown at, never past the allocation limit.
QImage readPicture(const QString &path, const QSize &box, Qt::AspectRatioMode mode)
{
    // The allocation limit is given in megabytes. With KeepAspectRatio only larger pictures
    // shrink: a 600x300 logo in the 144x100 box becomes 144x72, while a 100x50 one stays 100x50.
    // With IgnoreAspectRatio every picture is stretched to the box. A picture whose size the
    // reader cannot tell beforehand is read at its own size.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(64);
    const QSize natural = reader.size();
    if (natural.isValid() && !natural.isEmpty()) {
        QSize target = natural;
        if (mode == Qt::KeepAspectRatio) {
            if (natural.width() > box.width() || natural.height() > box.height())
                target = natural.scaled(box, Qt::KeepAspectRatio);
        } else {
            target = box;
        }
        if (target != natural)
            reader.setScaledSize(target);
    }
    return reader.read();
}

// Entry i is rssbutton(i+1), and handleKey and eventFilter pick the click handler by the same
// index, so the order here must match them.
const char *const kMenuEntries[] = {"Return", "Read RSS", "Switch Language", "Follow link"};

} // namespace

// The row callback shows the list when this screen's row is chosen. m_stallMs starts at the fetch
// default, so a setStallMs call made before build is kept.
RssScreen::RssScreen(Speech &speech, QObject *parent)
    : SimpleScreen(
          ScreenId::RSS, {"RSSMover", "RSSbrowserMover", "RSSMenuePanel"},
          {{"MinMaxRSSImage1", "RSSMover"}, {"MinMaxRSSBrowserImage1", "RSSbrowserMover"}},
          "Label58", [this](SimpleScreen &, Navigation &nav) { row(nav); }, parent),
      m_speech(speech), m_stallMs(HttpFetch::kStallMs)
{
    // Parented to the page's window when there is one; exec waits until the box is closed.
    showMessage = [this](const QString &text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Velmo"), text, QMessageBox::Ok,
                        page() ? page()->window() : nullptr);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    // m_linkOpener starts at the default opener, which shows the address in a message box instead
    // of opening it.
    m_defaultOpener = std::make_unique<MessageLinkOpener>(showMessage);
    m_linkOpener = m_defaultOpener.get();
}

RssScreen::~RssScreen()
{
    // Deleting a pending fetch also removes its connections, so its finished handler cannot run on
    // a destroyed screen.
    delete m_fetch;
}

// Before build there is no cache yet; build passes the stored value on to it.
void RssScreen::setStallMs(int ms)
{
    m_stallMs = ms;
    if (m_cache)
        m_cache->setStallMs(ms);
}

// Creates the widgets on the three panels and wires the timer, wheels, panels and speech. It then
// creates the network and picture cache and reads the feed list, last, because that fills
// RSSListbox and needs m_shell.
void RssScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    m_shell = &shell;
    Core &core = shell.core;
    Label58 = title();
    Label58->setText(QStringLiteral("RSS feeds"));

    TBMW7erMovePanel *list = mover(QStringLiteral("RSSMover"));
    TBMW7erMovePanel *article = mover(QStringLiteral("RSSbrowserMover"));
    TBMW7erMovePanel *menu = mover(QStringLiteral("RSSMenuePanel"));

    RSSListbox = new TBMW7erListbox_nofile(list);
    RSSListbox->setObjectName(QStringLiteral("RSSListbox"));
    RSSListbox->setGeometry(90, 66, 480, 330);
    RSSListbox->setFontSize(22);
    RSSListbox->setWholeItemsOnly(true);
    // The web radio's diagnostic lines ("NOT PLAYING") are read here.
    Memo1 = memo(QStringLiteral("Memo1"), list);
    Memo1->setGeometry(90, 404, 480, 60);
    Memo1->setMaximumBlockCount(10000);
    Memo1->setStyleSheet(
        QStringLiteral("background: transparent; color: #8fa6b8; font-size: 12px;"));

    Label68 = plainLabel(QStringLiteral("Label68"), article);
    Label68->setGeometry(60, 50, 330, 28);
    Label60 = plainLabel(QStringLiteral("Label60"), article);
    Label60->setGeometry(400, 50, 150, 28);
    Image19 = plainLabel(QStringLiteral("Image19"), article);
    Image19->setScaledContents(true);
    Image23 = plainLabel(QStringLiteral("Image23"), article);
    Image23->setScaledContents(true);
    rssmemoheader = plainLabel(QStringLiteral("rssmemoheader"), article);
    rssmemoheader->setWordWrap(true);
    rssmemoheader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rssmemoheader->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    RSSMemo = memo(QStringLiteral("RSSMemo"), article);
    // Clicks on the logo, photo and headline reach eventFilter, which shows the link or the photo
    // address, or Panel18.
    for (QWidget *w : {static_cast<QWidget *>(Image19), static_cast<QWidget *>(Image23),
                       static_cast<QWidget *>(rssmemoheader)})
        w->installEventFilter(this);

    // Menu entries are 48 px apart from y 40; each gets the event filter, so a click both focuses
    // and clicks it.
    for (int i = 0; i < 4; ++i) {
        QLabel *entry = plainLabel(QStringLiteral("rssbutton%1").arg(i + 1), menu);
        entry->setText(QString::fromLatin1(kMenuEntries[i]));
        entry->setGeometry(40, 40 + i * 48, 290, 44);
        entry->installEventFilter(this);
        rssbuttons << entry;
    }
    Memo6 = memo(QStringLiteral("Memo6"), menu);
    Memo6->setGeometry(40, 240, 280, 90);
    Label83 = plainLabel(QStringLiteral("Label83"), menu);
    Label83->setGeometry(40, 340, 280, 26);
    // -1 focuses no entry and clears Memo6.
    focusMenuEntry(-1);

    // The shell's colour scheme colours these controls by their names.
    layoutArticle();

    // Ticks call step directly; calls from keys and from startItems go through RSSTimerTimer.
    RSSTimer = shell.timers.add(QStringLiteral("RSSTimer"), QStringLiteral("RSSTimerTimer"));
    // The timer writes the handler's name itself in debug mode.
    connect(RSSTimer, &NamedTimer::timeout, this, &RssScreen::step);

    connect(wheel(QStringLiteral("MinMaxRSSImage1")), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxRSSImage1ButtonBack(meaning); });
    connect(wheel(QStringLiteral("MinMaxRSSBrowserImage1")), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxRSSBrowserImage1ButtonBack(meaning); });
    // Moving the list out leaves for the media screen. Moving the menu out leaves no entry
    // focused, so F8 and F9 do nothing there until an entry is focused again.
    onMoveOut(QStringLiteral("RSSMover"), [](Navigation &nav) { nav.SetScreen(ScreenId::Media); });
    onMoveOut(QStringLiteral("RSSMenuePanel"), [this](Navigation &) {
        m_shell->haptics.SetHaptics(2);
        focusMenuEntry(-1);
    });
    connect(menu, &TBMW7erMovePanel::OnMoveInComplete, this,
            [this] { m_shell->haptics.SetHaptics(1); });
    // The article's arrival parks the list and shows item 1, so ShowFeed only has to move the
    // article in.
    connect(article, &TBMW7erMovePanel::OnMoveInComplete, this, [this] {
        mover(QStringLiteral("RSSMover"))->Park();
        startItems();
    });
    connect(article, &TBMW7erMovePanel::OnMoveOutComplete, this,
            [this] { m_shell->navigation.repaint(); });
    connect(&m_speech, &Speech::stopped, this, &RssScreen::SpeechStop);

    m_network = newsNetwork(this);
    m_cache = new PictureCache(core.ProgramFolder + QStringLiteral("temporary internet files/"),
                               m_network, &core, this);
    // Applies a stall time set before build.
    m_cache->setStallMs(m_stallMs);
    readFeedList();
}

void RssScreen::readFeedList()
{
    // Read once at start; a missing or unreadable file leaves the list empty.
    QStringList lines;
    readTextLines(m_shell->core.programFile(QStringLiteral("url/rss.ini")), &lines);
    // parseFeedList takes the whole text, so the lines are joined back with newlines.
    m_feeds = parseFeedList(lines.join(u'\n'));
    RSSListbox->clear();
    RSSListbox->addItems(feedNames());
}

QStringList RssScreen::feedNames() const
{
    QStringList names;
    for (const FeedEntry &e : m_feeds)
        names << e.name;
    return names;
}

// Sets the title from mediaCaption(5), selects the first feed and slides the list in. The lambda
// reports false for an empty list, where there is nothing to select.
void RssScreen::row(Navigation &nav)
{
    const QString caption = nav.mediaCaption(5);
    nav.showTitle(caption);
    nav.showPage(ScreenId::RSS);
    Label58->setText(caption);
    m_shell->haptics.SetHaptics(2);
    m_shell->core.ignoringFailures([this] {
        if (RSSListbox->count() == 0)
            return false;
        RSSListbox->setItemIndex(0);
        return true;
    });
    mover(QStringLiteral("RSSMover"))->MoveIn();
    nav.repaint();
}

// Null when build has not run, the shell has no window, or no child has that name.
QWidget *RssScreen::windowChild(const char *name) const
{
    return m_shell && m_shell->window
               ? m_shell->window->findChild<QWidget *>(QString::fromLatin1(name))
               : nullptr;
}

void RssScreen::status(const QString &text)
{
    Label58->setText(text);
    debugLine(m_shell->core, QStringLiteral("Status=") + text);
}

// The selected title is looked up by name in m_feeds. With duplicate names the first entry's value
// is used, and a name that is not found passes an empty value to splitFeedValue.
void RssScreen::loadrssClick()
{
    const int selected = RSSListbox->itemIndex();
    if (selected < 0 || selected >= RSSListbox->count())
        return;
    const QString name = RSSListbox->itemText(selected);
    QString value;
    for (const FeedEntry &e : std::as_const(m_feeds))
        if (e.name == name) {
            value = e.value;
            break;
        }
    const FeedAddress address = splitFeedValue(value);
    Core &core = m_shell->core;
    debugLine(core, QStringLiteral("Downloading ") + address.label);
    debugLine(core, address.label);
    Label58->setText(QStringLiteral("Downloading ") + address.label);
    Label58->repaint();

    // A new choice ends the one still loading.
    delete m_fetch;
    // The cache's waiters are dropped as well, and Label1 loses an earlier failure reason.
    m_cache->dropWaiters();
    if (auto *label1 = qobject_cast<QLabel *>(windowChild("Label1")))
        label1->clear();
    const QUrl url(address.url);
    m_fetch = new HttpFetch(*m_network, url, HttpFetch::kMaxBytes,
                            QStringLiteral("Feed larger than 8 MB"), m_stallMs, this);
    connect(m_fetch, &HttpFetch::started, this,
            [this] { status(QStringLiteral("Downloading...")); });
    connect(m_fetch, &HttpFetch::finished, this,
            [this, url, text = address.url](const HttpFetch::Result &result) {
                // The fetch is deleted later rather than here because this runs inside its own
                // signal. m_fetch is cleared first, so a later delete m_fetch cannot reach it.
                m_fetch->deleteLater();
                m_fetch = nullptr;
                if (!result.ok) {
                    downloadFailed(text, result.error);
                    return;
                }
                status(QStringLiteral("Done"));
                status(QStringLiteral("Processing..."));
                // Relative addresses in the feed resolve against result.finalUrl.
                const TRSSItemList feed = ParseRSS(result.body, result.finalUrl);
                // An HTML page or an empty answer fails here, leaving the shown feed and rss.xml
                // as they were.
                if (!feed.isFeed) {
                    downloadFailed(text, QStringLiteral("Not a news feed"));
                    return;
                }
                // Only a complete download replaces the last one.
                QString error;
                writeFileAtomically(m_shell->core.ProgramFolder + QStringLiteral("rss.xml"),
                                    result.body, &error);
                ShowFeed(feed);
            });
}

// Shows the reason in the title and, when the window has one, in Label1, and logs it with the feed
// address.
void RssScreen::downloadFailed(const QString &url, const QString &reason)
{
    Label58->setText(reason);
    if (auto *label1 = qobject_cast<QLabel *>(windowChild("Label1")))
        label1->setText(reason);
    m_shell->core.LogSystemLine(QStringLiteral("RSS download failed: ") + url +
                                QStringLiteral(": ") + reason);
}

// On a cache hit this returns the cached file's path at once. Otherwise it starts a fetch and
// returns whatever path fetch puts into found; an empty result leaves the picture to the late
// callback, and the callers ignore an empty path there.
QString RssScreen::lookupPicture(const QString &url, std::function<void(const QString &)> late)
{
    Core &core = m_shell->core;
    const QString path = m_cache->folder() + CacheFileName(url);
    QString found;
    if (!m_cache->lookup(url).isEmpty()) {
        debugLine(core, QStringLiteral("checking ") + url + QStringLiteral(" to ") + path);
        debugLine(core, QStringLiteral("found in cache ") + url + QStringLiteral(" as ") + path);
        return path;
    }
    debugLine(core, QStringLiteral("no cache hit, so we are downloading ") + url +
                        QStringLiteral(" to ") + path);
    m_cache->fetch(url, std::move(late), &found);
    return found;
}

// Each call raises m_feedSerial, so a logo from an earlier feed that arrives late is not loaded
// over this one's. The logo shows at once from the cache or later through the callback. The timer
// is set to the steady 20000 ms before the first item.
void RssScreen::ShowFeed(const TRSSItemList &feed)
{
    ++m_feedSerial;
    m_cache->forgetFailures();
    reader.setFeed(feed);
    Image19->clear();
    m_logo = QImage();
    const QString logo = reader.FeedItems.LogoURL;
    if (!logo.isEmpty()) {
        const int serial = m_feedSerial;
        const QString path = lookupPicture(logo, [this, serial](const QString &file) {
            if (serial == m_feedSerial && !file.isEmpty())
                loadLogo(file);
        });
        if (!path.isEmpty())
            loadLogo(path);
    }
    RSSTimer->setInterval(20000);
    TBMW7erMovePanel *article = mover(QStringLiteral("RSSbrowserMover"));
    if (article->isParked())
        article->MoveIn(); // its arrival shows item 1
    else
        startItems();
}

// Restarts at item 1 and shows it at once rather than waiting for a tick.
void RssScreen::startItems()
{
    reader.CurrentItem = 1;
    RSSTimerTimer();
}

// A picture that cannot be read leaves m_logo null, which clears Image19 and collapses its space
// in the layout.
void RssScreen::loadLogo(const QString &path)
{
    if (!m_shell->core.ignoringFailures([&] {
            m_logo = readPicture(path, QSize(kLogoWidth, kLogoHeight), Qt::KeepAspectRatio);
            return !m_logo.isNull();
        }))
        debugLine(m_shell->core, QStringLiteral("Error in load logo procedure "));
    Image19->setPixmap(QPixmap::fromImage(m_logo));
    layoutArticle();
}

// With a 144x72 logo, Image19 is 144x108 at (60,85), the headline sits at y 205, and the text sits
// at y 266 with height 470 - 266 = 204. With no logo the headline sits at y 97 and the text gets
// 312 px. The photo is at x 370 either way.
void RssScreen::layoutArticle()
{
    // The logo at its fitted size, one and a half times as tall, the title
    // beneath it, the text beneath that, the photo to the title's right.
    const QSize logo = m_logo.isNull() ? QSize(0, 0) : m_logo.size();
    Image19->setGeometry(60, 85, logo.width(), logo.height() * 3 / 2);
    rssmemoheader->setGeometry(60, Image19->y() + Image19->height() + 12, 300, 56);
    RSSMemo->setGeometry(60, rssmemoheader->y() + rssmemoheader->height() + 5, 500,
                         qMax(40, 470 - (rssmemoheader->y() + rssmemoheader->height() + 5)));
    Image23->setGeometry(rssmemoheader->x() + rssmemoheader->width() + 10, Image19->y(),
                         kPhotoWidth, kPhotoHeight);
}

// Acts only for the photo of the item still shown and only for a non-empty file.
void RssScreen::loadPhoto(const QString &url, const QString &path)
{
    if (url != reader.CurrentPhotoURL)
        return; // a late picture for an item no longer shown
    if (QFileInfo(path).size() <= 0)
        return;
    // A camera photo takes milliseconds to decode: off the user-interface
    // thread, so keys and timers do not wait for it. The picture is shown
    // only if its item still is.
    const int serial = m_itemSerial;
    // m_itemSerial changes with each shown item, so a decode that ends after the reader moved on
    // is dropped even when two items share one photo address.
    auto *decoded = new QFutureWatcher<QImage>(this);
    connect(decoded, &QFutureWatcher<QImage>::finished, this, [this, decoded, serial, url, path] {
        // The watcher is deleted later whether or not its picture is still wanted.
        decoded->deleteLater();
        if (serial != m_itemSerial || url != reader.CurrentPhotoURL)
            return;
        showPhoto(decoded->result(), path);
    });
    decoded->setFuture(QtConcurrent::run(readPicture, path, QSize(kPhotoWidth, kPhotoHeight),
                                         Qt::IgnoreAspectRatio));
}

// A photo that overlaps the logo narrows the logo so it ends 10 px left of the photo. show()
// restores the logo's full width on the next item.
void RssScreen::showPhoto(const QImage &photo, const QString &path)
{
    if (photo.isNull()) {
        debugLine(m_shell->core, QStringLiteral("Error with rssphoto=") + path);
        return;
    }
    if (Image23->x() < Image19->x() + Image19->width())
        Image19->resize(qMax(0, Image23->x() - 10 - Image19->x()), Image19->height());
    Image23->setPixmap(QPixmap::fromImage(photo));
}

void RssScreen::addDiagnosticLine(const QString &line)
{
    Memo1->appendPlainText(line);
}

void RssScreen::RSSTimerTimer()
{
    debugLine(m_shell->core, QStringLiteral("RSSTimerTimer"));
    step();
}

// Steady leaves a timer already running at 20000 ms as it is; the other paces always set their
// interval. With read-aloud on, a tick during speech shows nothing and checks again after 1000 ms.
// Once SpeechStop clears Speaking, the next tick shows the next item and waits 2000 ms.
void RssScreen::step()
{
    const RssReader::Step next = reader.RSSTimerTimer();
    debugLine(m_shell->core, QString::number(next.interval));
    if (next.pace == RssReader::Pace::Steady) {
        if (!(RSSTimer->isActive() && RSSTimer->interval() == 20000))
            RSSTimer->setInterval(20000);
    } else {
        RSSTimer->setInterval(next.interval);
    }
    if (next.shown)
        show(*next.shown);
}

// The previous texts, and Memo1's diagnostic lines, are cleared before the new item is filled in.
void RssScreen::show(const RssReader::Shown &shown)
{
    RSSMemo->clear();
    rssmemoheader->clear();
    Memo1->clear();
    rssmemoheader->setText(shown.header);
    RSSMemo->setPlainText(shown.memo);
    Label60->setText(shown.position);
    Label68->setText(shown.category);
    if (shown.speak) {
        m_speech.StopSpeech();
        // Set only once speaking has started: a failure must not hold the reader.
        reader.Speaking = m_speech.Speak(shown.speech).isEmpty();
    }
    Image23->clear();
    // Gives the logo back the size that showPhoto may have narrowed, before the new layout.
    if (!m_logo.isNull())
        Image19->resize(m_logo.width(), m_logo.height() * 3 / 2);
    layoutArticle();
    // Raised for every item, even one without a photo, so callbacks and decodes for the item
    // before are ignored.
    ++m_itemSerial;
    const QString url = shown.photoUrl;
    // kNoPhotoUrl means the item has no picture, and Image23 stays empty.
    if (url == kNoPhotoUrl)
        return;
    const int serial = m_itemSerial;
    const QString path = lookupPicture(url, [this, serial, url](const QString &file) {
        if (serial == m_itemSerial && !file.isEmpty())
            loadPhoto(url, file);
    });
    if (!path.isEmpty())
        loadPhoto(url, path);
}

// Reads out the headline and text on screen now, not a new item; Speaking is set only when Speak
// reports no error.
void RssScreen::speakShown()
{
    m_speech.StopSpeech();
    const QString error = m_speech.Speak({rssmemoheader->text() + u'.', RSSMemo->toPlainText()});
    reader.Speaking = error.isEmpty();
}

// The focused entry is white, bold and larger. Index -1 focuses nothing.
void RssScreen::focusMenuEntry(int index)
{
    m_menuFocus = index;
    for (int i = 0; i < rssbuttons.size(); ++i) {
        const bool focused = i == index;
        rssbuttons[i]->setStyleSheet(
            focused ? QStringLiteral("color: white; font-weight: bold; font-size: 32px;")
                    : QStringLiteral("color: grey; font-weight: normal; font-size: 26px;"));
    }
    // The address to be followed, while "Follow link" is chosen.
    if (index == 3)
        Memo6->setPlainText(reader.CurrentLink);
    else
        Memo6->clear();
}

void RssScreen::rssbutton1Click()
{
    mover(QStringLiteral("RSSMenuePanel"))->MoveOut();
}

// Turning read-aloud on speaks the item already on screen and sets 1000 ms, so a tick soon checks
// whether speech has ended. Turning it off returns to the steady 20000 ms. Focus then goes back to
// "Return".
void RssScreen::rssbutton2Click()
{
    if (reader.ReadAloud) {
        reader.ReadAloud = false;
        m_speech.StopSpeech();
        RSSTimer->setInterval(20000);
        reader.Speaking = false;
    } else {
        reader.ReadAloud = true;
        speakShown();
        RSSTimer->setInterval(1000);
    }
    focusMenuEntry(0);
}

// The voice switch is whatever toggleVoice holds; with none set, the click only refocuses.
void RssScreen::rssbutton3Click()
{
    if (toggleVoice)
        toggleVoice();
    focusMenuEntry(0);
}

// Stops speech and the timer before handing the link over, and the timer stays stopped. With no
// link nothing opens and the article panel stays.
void RssScreen::rssbutton4Click()
{
    mover(QStringLiteral("RSSMenuePanel"))->MoveOut();
    m_speech.StopSpeech();
    RSSTimer->stop();
    reader.Speaking = false;
    if (reader.CurrentLink.isEmpty())
        return;
    m_linkOpener->OpenLinkInBrowser(reader.CurrentLink, reader.BrowserCaption);
    mover(QStringLiteral("RSSbrowserMover"))->Park();
}

// Acts only while this screen is current and the list panel is out; C loads the selected feed.
void RssScreen::MinMaxRSSImage1ButtonBack(quint16 meaning)
{
    TBMW7erMovePanel *list = mover(QStringLiteral("RSSMover"));
    if (m_shell->navigation.currentScreen() != ScreenId::RSS || list->isParked())
        return;
    if (meaning == vk::C) {
        loadrssClick();
    } else if (meaning == vk::Q) {
        // Leaving the list ends a download still running.
        delete m_fetch;
        m_cache->dropWaiters();
        list->MoveOut();
    }
}

// C opens the menu with "Return" focused. Q stops the items and speech, puts the list back at its
// MinLeft position at once and slides the article out.
void RssScreen::MinMaxRSSBrowserImage1ButtonBack(quint16 meaning)
{
    if (meaning == vk::C) {
        mover(QStringLiteral("RSSMenuePanel"))->MoveIn();
        focusMenuEntry(0);
    } else if (meaning == vk::Q) {
        RSSTimer->stop();
        m_speech.StopSpeech();
        reader.ReadAloud = false;
        reader.Speaking = false;
        TBMW7erMovePanel *list = mover(QStringLiteral("RSSMover"));
        list->move(list->MinLeft(), list->y());
        mover(QStringLiteral("RSSbrowserMover"))->MoveOut();
    }
}

// Connected to the speech engine's stopped signal; after it, the next tick stops waiting.
void RssScreen::SpeechStop()
{
    reader.Speaking = false;
}

// A key goes to the first panel that is not parked: the list, then the menu, then the article. F8
// steps forward and F9 steps back.
KeyFlow RssScreen::handleKey(quint16 key)
{
    Core &core = m_shell->core;
    TBMW7erMovePanel *list = mover(QStringLiteral("RSSMover"));
    TBMW7erMovePanel *menu = mover(QStringLiteral("RSSMenuePanel"));
    if (!list->isParked()) {
        MinMaxWheel *w = wheel(QStringLiteral("MinMaxRSSImage1"));
        if (key == vk::F3) {
            w->Press();
            return KeyFlow::Stop;
        }
        if (key == vk::C || key == vk::Q) {
            w->Release(key);
            return KeyFlow::Stop;
        }
        // The selection moves by one and stops at either end; the title is then refreshed from
        // mediaCaption(5).
        if (key == vk::F8 || key == vk::F9) {
            const bool forward = key == vk::F8;
            core.guarded(forward ? "0037" : "0039", [&] {
                const int at = RSSListbox->itemIndex();
                const int next = forward ? at + 1 : at - 1;
                if (next >= 0 && next < RSSListbox->count())
                    RSSListbox->setItemIndex(next);
            });
            Label58->setText(m_shell->navigation.mediaCaption(5));
            m_shell->navigation.repaint();
            return KeyFlow::Stop;
        }
        return KeyFlow::Continue;
    }
    if (!menu->isParked()) {
        if (key == vk::C) {
            // The click may move the focus: each entry asks again, in order.
            const std::function<void()> clicks[] = {
                [this] { rssbutton1Click(); }, [this] { rssbutton2Click(); },
                [this] { rssbutton3Click(); }, [this] { rssbutton4Click(); }};
            for (int i = 0; i < 4; ++i)
                if (m_menuFocus == i)
                    clicks[i]();
            return KeyFlow::Stop;
        }
        if (key == vk::F8 || key == vk::F9) {
            // There is no wrap, and nothing moves while no entry is focused (focus -1).
            const int next = m_menuFocus + (key == vk::F8 ? 1 : -1);
            if (m_menuFocus >= 0 && next >= 0 && next < 4)
                focusMenuEntry(next);
            return KeyFlow::Stop;
        }
        return KeyFlow::Continue;
    }
    MinMaxWheel *w = wheel(QStringLiteral("MinMaxRSSBrowserImage1"));
    switch (key) {
    // A press and a Q release pass the key on (Continue), while a C release stops it here.
    case vk::F3:
        w->Press();
        return KeyFlow::Continue;
    case vk::C:
        w->Release(key);
        return KeyFlow::Stop;
    case vk::Q:
        w->Release(key);
        return KeyFlow::Continue;
    case vk::F9:
        // CurrentItem names the next item, so subtracting 2 gives the one before the shown item:
        // showing 3 (CurrentItem 4) goes to 2. Showing 1 (CurrentItem 2) gives 0, which the reader
        // wraps to 1, so item 1 shows again.
        reader.CurrentItem -= 2;
        [[fallthrough]];
    case vk::F8:
        // Clearing Speaking makes the step show an item at once, even while reading aloud.
        reader.Speaking = false;
        RSSTimerTimer();
        return KeyFlow::Continue;
    default:
        return KeyFlow::Continue;
    }
}

// Only mouse releases are taken. A click on the headline shows the link, and a click on the photo
// shows its address. The logo brings the window's Panel18 to the front when it exists. A menu
// label is focused and then clicked, and anything else goes to the base class.
bool RssScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return SimpleScreen::eventFilter(watched, event);
    if (watched == rssmemoheader)
        showMessage(reader.CurrentLink);
    else if (watched == Image23)
        showMessage(reader.CurrentPhotoURL);
    else if (watched == Image19) {
        if (QWidget *panel = windowChild("Panel18")) {
            panel->show();
            panel->raise();
        }
    } else if (const int i = int(rssbuttons.indexOf(static_cast<QLabel *>(watched))); i >= 0) {
        focusMenuEntry(i);
        const std::function<void()> clicks[] = {
            [this] { rssbutton1Click(); }, [this] { rssbutton2Click(); },
            [this] { rssbutton3Click(); }, [this] { rssbutton4Click(); }};
        clicks[i]();
    } else {
        return SimpleScreen::eventFilter(watched, event);
    }
    return true;
}

// Both skin setters get the same folder before LoadSkin.
void RssScreen::applySkin(const SkinImages &)
{
    RSSListbox->setSkinDir(m_shell->core.SkinFolder);
    RSSListbox->setSkinPath(m_shell->core.SkinFolder);
    RSSListbox->LoadSkin();
}

// Ends a download still running and stops the item timer, if one was created.
void RssScreen::shutdown()
{
    delete m_fetch;
    if (RSSTimer)
        RSSTimer->stop();
}

} // namespace velmo
