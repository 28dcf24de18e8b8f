/*
 * The web radio screen slides a station list panel and a player panel in and out, each with its
 * own wheel. build creates the tuner, WinampTimer and widgets, then reads stations.ini and the two
 * picture folders once. Choosing a station stops other sources, starts the tuner and brings in the
 * player panel. WinampTimerTimer then polls the tuner for phase, title and rate, updates labels
 * and pictures, and logs new titles to url/webradio.log. Keys go to whichever panel is in front.
 */
#include "media/radioscreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/plainlabel.h"
#include "controls/textlistbox.h"
#include "core/colourrule.h"
#include "core/core.h"
#include "core/keycodes.h"
#include "core/timers.h"
#include "media/radiotuner.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace velmo {

namespace {

// mover() and wheel() look panels and wheels up by these names, and the constructor pairs each
// wheel with its panel through them.
const QString kList = QStringLiteral("InternetradioMover");
const QString kPlayer = QStringLiteral("WebradioPlayerMover");
const QString kListWheel = QStringLiteral("MinMaxWebRadioImage1");
const QString kPlayWheel = QStringLiteral("MinMaxWebPlayRadioImage1");
constexpr int kTimerMs = 200;

// Pictures start hidden and are shown only once showPicture has loaded an image.
QLabel *makePicture(QWidget *parent, const QString &name, const QRect &rect)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignCenter);
    label->hide();
    return label;
}

} // namespace

WebRadioScreen::WebRadioScreen(StreamPlayer &player, QObject *parent)
    : SimpleScreen(
          ScreenId::Webradio, {kList, kPlayer}, {{kListWheel, kList}, {kPlayWheel, kPlayer}},
          QStringLiteral("Label105"),
          [](SimpleScreen &s, Navigation &nav) {
              nav.showPage(ScreenId::Webradio);
              s.setTitle(nav.mediaCaption(2));
          },
          parent),
      m_player(player)
{
    // Sliding the list out leaves the web radio for the media screen.
    onMoveOut(kList, [](Navigation &nav) {
        nav.SetScreen(ScreenId::Media);
        nav.repaint();
    });
}

void WebRadioScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    // The tuner only exists after build, which is why radioPlaying and stopRadio check m_tuner for
    // null.
    m_tuner = new RadioTuner(m_player, this);
    // The lambda holds a reference to shell, so the shell has to outlive this connection.
    connect(&m_player, &StreamPlayer::logLine, this,
            [&shell](const QString &line) { shell.core.LogSystemLine(line); });
    WinampTimer =
        shell.timers.add(QStringLiteral("WinampTimer"), QStringLiteral("WinampTimerTimer"));
    connect(WinampTimer, &NamedTimer::timeout, this, &WebRadioScreen::WinampTimerTimer);

    TBMW7erMovePanel *list = mover(kList);
    BMW7erListbox_webradio = new TBMW7erListbox_nofile(list);
    BMW7erListbox_webradio->setObjectName(QStringLiteral("BMW7erListbox_webradio"));
    BMW7erListbox_webradio->setGeometry(90, 40, 500, 330);
    BMW7erListbox_webradio->setFontSize(22);
    BMW7erListbox_webradio->setWholeItemsOnly(true);
    connect(BMW7erListbox_webradio, &TBMW7erListbox_nofile::clicked, this,
            [this] { PlayStation(); });

    TBMW7erMovePanel *player = mover(kPlayer);
    channel = sizedLabel(player, QStringLiteral("channel"), QRect(90, 56, 460, 36), 26);
    Image38 = makePicture(player, QStringLiteral("Image38"), QRect(90, 100, 200, 150));
    Label100 = sizedLabel(player, QStringLiteral("Label100"), QRect(300, 100, 260, 150), 22);
    Label100->setWordWrap(true);
    Label100->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image39 = makePicture(player, QStringLiteral("Image39"), QRect(90, 262, 200, 150));
    Label102 = sizedLabel(player, QStringLiteral("Label102"), QRect(300, 380, 260, 32), 20);
    // These three labels follow the menu text colour of the skin.
    for (const char *name : {"channel", "Label100", "Label102"})
        shell.colours->addColourRule(
            {QString::fromLatin1(name), ColorRole::Font, ColorSource::MenuText});

    connect(wheel(kListWheel), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxWebRadioImage1ButtonBack(meaning); });
    connect(
        wheel(kPlayWheel), &MinMaxWheel::OnButtonBack, this,
        [this](MinMaxWheel *, quint16 meaning) { MinMaxWebPlayRadioImage1ButtonBack(meaning); });
    connect(list, &TBMW7erMovePanel::OnMoveInComplete, this,
            [this] { InternetradioMoverMoveInComplete(); });
    connect(player, &TBMW7erMovePanel::OnMoveInComplete, this,
            [this] { WebradioPlayerMoverMoveInComplete(); });

    // readStations fills the list box, so it has to run after the box exists.
    readStations();
}

void WebRadioScreen::readStations()
{
    // Read once at start: a missing or unreadable file leaves the list empty
    // (the shell's start-up reports it with the other list files).
    Core &core = shell()->core;
    QStringList lines;
    // A missing file leaves lines empty, so the list stays empty with no error at this point.
    readTextLines(core.programFile(QStringLiteral("url/stations.ini")), &lines);
    stationList = radio::parseStations(lines);
    BMW7erListbox_webradio->clear();
    for (const radio::Station &s : std::as_const(stationList))
        BMW7erListbox_webradio->addItem(s.name);
    // Selecting the first row lets C play a station without any prior scrolling.
    if (BMW7erListbox_webradio->count() > 0)
        BMW7erListbox_webradio->setItemIndex(0);
    // Picture names are read only here, so pictures added later go unseen until restart.
    // ProgramFolder is joined without a separator, so it has to end with one.
    stations = radio::pictureNames(core.ProgramFolder + QStringLiteral("stations"));
    stars = radio::pictureNames(core.ProgramFolder + QStringLiteral("stars"));
}

void WebRadioScreen::applySkin(const SkinImages &)
{
    BMW7erListbox_webradio->setSkinDir(shell()->core.SkinFolder);
    BMW7erListbox_webradio->setSkinPath(shell()->core.SkinFolder);
    BMW7erListbox_webradio->LoadSkin();
}

bool WebRadioScreen::showPicture(QLabel *label, const QString &path)
{
    // The image is decoded straight at the label's size, keeping its aspect ratio: 400x300 into a
    // 200x150 label gives 200x150, and 300x300 gives 150x150. If the header gives no size, the
    // image is read at full size.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(label->size(), Qt::KeepAspectRatio));
    const QImage image = reader.read();
    // An unreadable file hides the label and does not raise an error.
    if (image.isNull()) {
        label->hide();
        return false;
    }
    label->setPixmap(QPixmap::fromImage(image));
    label->show();
    return true;
}

void WebRadioScreen::clearShown()
{
    // Clearing LastRadioTitle makes the next title show and log again, even when it repeats the
    // previous one.
    LastRadioTitle.clear();
    Label100->clear();
    Label102->clear();
    Image39->clear();
    Image39->hide();
}

void WebRadioScreen::addMemoLine(const QString &line)
{
    // Only the last kMemo1Lines lines are kept, and the oldest are dropped from the front.
    Memo1 << line;
    if (Memo1.size() > kMemo1Lines)
        Memo1.remove(0, Memo1.size() - kMemo1Lines);
    emit memoLineAdded(line);
}

bool WebRadioScreen::radioPlaying() const
{
    return m_tuner && m_tuner->playing();
}

void WebRadioScreen::stopRadio()
{
    if (WinampTimer)
        WinampTimer->stop();
    if (m_tuner)
        m_tuner->stop();
}

void WebRadioScreen::shutdown()
{
    stopRadio();
}

void WebRadioScreen::PlayStation()
{
    // One source at a time: music and a film end before a station starts.
    if (stopOtherPlayers)
        stopOtherPlayers();
    m_tuner->stop();
    clearShown();
    // Resetting the flag lets a failure of the new station be noted once again.
    m_notPlayingNoted = false;
    // An empty list or out-of-range row gives an empty name, and addressOf then gives an empty
    // address.
    const int row = BMW7erListbox_webradio->itemIndex();
    const QString name = row >= 0 && row < BMW7erListbox_webradio->count()
                             ? BMW7erListbox_webradio->itemText(row)
                             : QString();
    channel->setText(name);
    m_tuner->start(radio::addressOf(stationList, name));
    Label102->setText(QStringLiteral("Connecting..."));
    WinampTimer->setInterval(kTimerMs);
    mover(kPlayer)->MoveIn();

    Image38->clear();
    Image38->hide();
    // The station picture is matched by name, so "Jazz FM.jpg" matches the station "Jazz FM
    // London".
    const int picture = radio::matchPicture(stations, name);
    if (picture >= 0)
        showPicture(Image38, shell()->core.ProgramFolder + QStringLiteral("stations/") +
                                 stations.at(picture));
}

void WebRadioScreen::WinampTimerTimer()
{
    // Tick comes first, so playing, phase and title reflect the tuner's latest state.
    m_tuner->tick();
    if (!m_tuner->playing()) {
        // "NOT PLAYING" is noted once per stop, not on every beat.
        if (!m_notPlayingNoted)
            addMemoLine(QStringLiteral("NOT PLAYING"));
        m_notPlayingNoted = true;
        const QString failure = m_tuner->failureText();
        // An empty failure text, as after a plain stop, leaves the last title on screen, while a
        // failure replaces it.
        if (!failure.isEmpty()) {
            clearShown();
            Label100->setText(failure);
        }
        // Nothing plays any more: nothing left to ask until the next station.
        WinampTimer->stop();
        return;
    }
    m_notPlayingNoted = false;
    // While connecting or buffering, only progress is shown, and title and rate are read once the
    // stream flows.
    switch (m_tuner->phase()) {
    case RadioTuner::Phase::Connecting:
        Label102->setText(QStringLiteral("Connecting..."));
        return;
    case RadioTuner::Phase::Buffering:
        Label102->setText(QStringLiteral("Buffering ") + QString::number(m_tuner->bufferPercent()) +
                          QStringLiteral(" %"));
        return;
    default:
        break;
    }

    const QString t = radio::plainTitle(m_tuner->title());
    // Only a changed title touches the labels, pictures and log, while the rate below refreshes on
    // every beat.
    if (t != LastRadioTitle) {
        Label100->setText(t);
        // The old star picture is hidden even when the new title matches none, so it never stays
        // beside a different title.
        Image39->hide();
        LastRadioTitle = t;
        if (radio::looksUpPicture(t)) {
            QString picture;
            const int star = radio::matchPicture(stars, t);
            if (star >= 0) {
                picture = shell()->core.ProgramFolder + QStringLiteral("stars/") + stars.at(star);
                showPicture(Image39, picture);
            }
            // The station's name or address stands in until its first
            // title: shown and looked up, but no title to log.
            if (m_tuner->hasTitleTag() && radio::logsTitle(t))
                AppendRadioLog(radio::logEntry(t, picture));
        }
    }
    Label102->setText(radio::rateText(m_tuner->kbits(), m_tuner->khz()));
}

void WebRadioScreen::AppendRadioLog(const QString &text)
{
    Core &core = shell()->core;
    const QString folder = core.ProgramFolder + QStringLiteral("url");
    const QString path = folder + QStringLiteral("/webradio.log");
    // Each failing step returns false to ignoringFailures and skips the remaining steps.
    core.ignoringFailures([&] {
        if (!QDir().mkpath(folder))
            return false;
        // Only a regular file is appended to: a FIFO in its place would
        // hold up the one thread.
        const QFileInfo info(path);
        // A missing file is fine because open creates it; an existing path that is not a regular
        // file is refused.
        if (info.exists() && !info.isFile())
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        // Each entry is UTF-8 text ending in CRLF.
        file.write(
            (radio::logLine(now(), QLocale::system(), text) + QStringLiteral("\r\n")).toUtf8());
        return true;
    });
}

void WebRadioScreen::MinMaxWebRadioImage1ButtonBack(quint16 meaning)
{
    // On the list, C plays the selected station and Q slides the list out, which leaves for the
    // media screen.
    if (meaning == vk::C)
        PlayStation();
    else if (meaning == vk::Q)
        mover(kList)->MoveOut();
}

void WebRadioScreen::MinMaxWebPlayRadioImage1ButtonBack(quint16 meaning)
{
    // Q returns to the list with the station still playing, while Home also stops it. The list is
    // shown before the player leaves so that it is already behind it.
    if (meaning != vk::Q && meaning != vk::Home)
        return;
    mover(kList)->show();
    mover(kPlayer)->MoveOut();
    if (meaning == vk::Home)
        stopRadio();
}

void WebRadioScreen::InternetradioMoverMoveInComplete()
{
    shell()->navigation.repaint();
    // Returning to the list while a station plays brings the player panel back in.
    if (radioPlaying())
        mover(kPlayer)->MoveIn();
}

void WebRadioScreen::WebradioPlayerMoverMoveInComplete()
{
    // Once the player covers the list, the list is hidden.
    mover(kList)->hide();
}

KeyFlow WebRadioScreen::handleKey(quint16 key)
{
    TBMW7erMovePanel *player = mover(kPlayer);
    // A resting player panel is in front, so its wheel takes F3 as a press and Q, C and Home as a
    // release carrying the key.
    if (player->isResting()) {
        MinMaxWheel *w = wheel(kPlayWheel);
        if (key == vk::F3) {
            w->Press();
            return KeyFlow::Stop;
        }
        if (key == vk::Q || key == vk::C || key == vk::Home) {
            w->Release(key);
            return KeyFlow::Stop;
        }
        return KeyFlow::Continue;
    }
    // A parked player panel means the list is in front; while the panel is sliding, keys pass on.
    if (!player->isParked())
        return KeyFlow::Continue; // sliding: neither in nor out
    MinMaxWheel *w = wheel(kListWheel);
    if (key == vk::F3) {
        w->Press();
        return KeyFlow::Stop;
    }
    if (key == vk::Q || key == vk::C) {
        w->Release(key);
        return KeyFlow::Stop;
    }
    if (key == vk::F8 || key == vk::F9) {
        const bool forward = key == vk::F8;
        // F8 and F9 move the selection by one row, stopping at either end without wrapping.
        shell()->core.guarded(forward ? "0065" : "0066", [&] {
            const int at = BMW7erListbox_webradio->itemIndex();
            const int next = forward ? at + 1 : at - 1;
            if (next >= 0 && next < BMW7erListbox_webradio->count())
                BMW7erListbox_webradio->setItemIndex(next);
        });
        shell()->navigation.repaint();
    }
    // F8 and F9 still return Continue, so later handlers see them too.
    return KeyFlow::Continue;
}

} // namespace velmo
