/*
 * Runs the drivers log screen. It has a sliding log panel with the current place, the last records
 * and the satellite state, a column of option labels walked as a focus ring, and a top-bar symbol
 * shown while business logging is on. On the first visit the map is created and shown and the
 * places file starts loading. After that a timer looks up the car's position and shows the place
 * name; when the name is new, it writes a record if business logging is on and speaks the street.
 * Records go to the log folder under the program folder and, when a second folder is set, to a
 * copy there.
 */
#include "positioning/driverslogscreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/dateformat.h"
#include "core/diagnostics.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "core/skinloader.h"
#include "core/timers.h"
#include "platform/filelookup.h"
#include "platform/systemclock.h"
#include "positioning/driverslog.h"
#include "positioning/positioningkeys.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace velmo {

namespace {
const QString kFocusedLook = QStringLiteral("color: white; font-size: 32px; font-weight: bold;");
const QString kUnfocusedLook = QStringLiteral("color: #9fb3c2; font-size: 26px;");
const QString kPrivate = QStringLiteral("now PRIVATE");
const QString kBusiness = QStringLiteral("now BUSINESS");

// The main menu's sign of business logging: an open log book.
QPixmap logSymbol()
{
    QPixmap pixmap(32, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xff, 0xcc, 0x33), 1.5));
    p.setBrush(QColor(0x2e, 0x22, 0x12));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13.5, 17), 2, 2);
    p.drawRoundedRect(QRectF(17, 1.5, 13.5, 17), 2, 2);
    for (int y = 6; y <= 14; y += 4) {
        p.drawLine(QPointF(4, y), QPointF(12.5, y));
        p.drawLine(QPointF(19.5, y), QPointF(28, y));
    }
    return pixmap;
}

// The receiver's state beside the satellite count: a dish, red without
// satellites and green with them.
QPixmap satelliteSign(const QColor &colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4, 4, 24, 24), 200 * 16, 140 * 16);
    p.drawArc(QRectF(10, 10, 12, 12), 200 * 16, 140 * 16);
    p.setBrush(colour);
    p.drawEllipse(QRectF(13, 19, 6, 6));
    return pixmap;
}

// canonicalFilePath is empty for a path that does not exist, so the fallback compares cleaned
// absolute paths instead.
QString canonicalFolder(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : c;
}
} // namespace

// Panel92's text until the first place answer replaces it; placeStep compares each answer with
// whatever Panel92 shows.
const QString DriversLogScreen::kStartPlaceText =
    QStringLiteral("  No data on City or Street available - check places file and GPS ") +
    QString(40, QLatin1Char('.'));

// Labels go into the column in the order they are created, which differs from the focus ring order
// in entry().
LogOptions::LogOptions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LogOptions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 16, 12, 16);
    layout->setSpacing(0);
    const auto label = [this, layout](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        l->setStyleSheet(kUnfocusedLook);
        l->installEventFilter(this);
        layout->addWidget(l);
        return l;
    };
    Panel97 = label("Panel97", QStringLiteral("0"));
    panel95 = label("panel95", QStringLiteral("00:00"));
    // The two readouts get their own look; focusEntry restyles only ring labels, so this look
    // stays.
    for (QLabel *readOut : {Panel97, panel95})
        readOut->setStyleSheet(QStringLiteral("color: white; font-size: 24px;"));
    forcepanel = label("forcepanel", QStringLiteral("Force Entry"));
    talkpanel = label("talkpanel", QStringLiteral("Talk"));
    panel94 = label("panel94", kPrivate);
    Panel89 = label("Panel89", QStringLiteral("Set Time"));
    Panel88 = label("Panel88", QStringLiteral("Show Map"));
    Panel91 = label("Panel91", QStringLiteral("Set km"));
    ReturnfromLog = label("ReturnfromLog", QStringLiteral("Return"));
    layout->addStretch();
    focusEntry(ReturnEntry);
}

// The ring order fixes which index stands for which label; any index outside 0 to EntryCount - 1
// gives null.
QLabel *LogOptions::entry(int index) const
{
    const std::array<QLabel *, EntryCount> ring = {ReturnfromLog, Panel88, talkpanel, Panel89,
                                                   Panel91,       panel94, forcepanel};
    return index >= 0 && index < EntryCount ? ring[std::size_t(index)] : nullptr;
}

// A hidden or disabled label is refused and the previous focus kept; otherwise every ring label is
// restyled, so exactly one shows the focused look.
bool LogOptions::focusEntry(int index)
{
    QLabel *target = entry(index);
    if (!target || target->isHidden() || !target->isEnabled())
        return false;
    m_focused = index;
    for (int i = 0; i < EntryCount; ++i)
        entry(i)->setStyleSheet(i == m_focused ? kFocusedLook : kUnfocusedLook);
    return true;
}

// Only a left-button release on a ring label counts; it is consumed and reported by its ring
// index, while clicks on the readouts pass on.
bool LogOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < EntryCount; ++i)
            if (watched == entry(i)) {
                emit clicked(i);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

DriversLogScreen::DriversLogScreen(QObject *parent)
    : SimpleScreen(
          ScreenId::Fahrtenbuch, {"Log_mover", "Log_Mover_panel"},
          {{"MinMaxLOGImage1", "Log_mover"}}, "Label57",
          [this](SimpleScreen &, Navigation &nav) { activateRow(nav); }, parent)
{}

DriversLogScreen::~DriversLogScreen() = default;

TBMW7erMovePanel *DriversLogScreen::logMover() const
{
    return mover(QStringLiteral("Log_mover"));
}

TBMW7erMovePanel *DriversLogScreen::optionColumn() const
{
    return mover(QStringLiteral("Log_Mover_panel"));
}

void DriversLogScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    // Kept for the later handlers, which reach the core, navigation and timers through it.
    m_shell = &shell;
    TBMW7erMovePanel *logPanel = logMover();
    DriversLogPanel = new QWidget(logPanel);
    DriversLogPanel->setObjectName(QStringLiteral("DriversLogPanel"));
    DriversLogPanel->setGeometry(78, 52, 540, 410);
    // Panel92 starts with the placeholder text; a click on it opens the map through eventFilter.
    Panel92 = new QLabel(kStartPlaceText, DriversLogPanel);
    Panel92->setObjectName(QStringLiteral("Panel92"));
    Panel92->setTextFormat(Qt::PlainText);
    Panel92->setWordWrap(true);
    Panel92->setGeometry(0, 0, 540, 52);
    Panel92->setStyleSheet(QStringLiteral("color: yellow; font-size: 16px;"));
    Panel92->installEventFilter(this);
    loglist = new QListWidget(DriversLogPanel);
    loglist->setObjectName(QStringLiteral("loglist"));
    loglist->setGeometry(0, 58, 540, 310);
    loglist->setFocusPolicy(Qt::NoFocus);
    loglist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    loglist->setStyleSheet(QStringLiteral("QListWidget { background: transparent; color: white;"
                                          " border: none; font-size: 14px; }"));
    // The red and green signs share one spot; showSatellites shows exactly one of them, and until
    // then the red one shows.
    satnull = new QLabel(DriversLogPanel);
    satnull->setObjectName(QStringLiteral("satnull"));
    satnull->setPixmap(satelliteSign(QColor(0xe0, 0x40, 0x30)));
    satnull->setGeometry(0, 376, 32, 32);
    satmorethanzero = new QLabel(DriversLogPanel);
    satmorethanzero->setObjectName(QStringLiteral("satmorethanzero"));
    satmorethanzero->setPixmap(satelliteSign(QColor(0x40, 0xd0, 0x60)));
    satmorethanzero->setGeometry(0, 376, 32, 32);
    satmorethanzero->hide();
    secondsatnum = new QLabel(DriversLogPanel);
    secondsatnum->setObjectName(QStringLiteral("secondsatnum"));
    secondsatnum->setTextFormat(Qt::PlainText);
    secondsatnum->setGeometry(40, 376, 120, 32);
    secondsatnum->installEventFilter(this);

    options = new LogOptions(optionColumn());
    options->setGeometry(0, 0, 329, 480);
    connect(options, &LogOptions::clicked, this, &DriversLogScreen::clickEntry);

    // The symbol lives in the shell's top bar, outside this screen's panels, and stays hidden
    // until business logging is switched on in panel94Click.
    log = new QLabel(shell.topBar);
    log->setObjectName(QStringLiteral("log"));
    log->setPixmap(logSymbol());
    log->setGeometry(160, 40, 32, 20);
    log->hide();
    log->installEventFilter(this);

    Core &core = shell.core;
    connect(&m_places, &PlaceIndexLoader::systemLog, &core, &Core::LogSystemLine);
    connect(this, &DriversLogScreen::systemLog, &core, &Core::LogSystemLine);

    // Without a "LogTimer" the place look-up never runs.
    NamedTimer *logTimer = shell.timers.get(QStringLiteral("LogTimer"));
    if (logTimer)
        connect(logTimer, &NamedTimer::timeout, this, [this] { LogTimerTimer(); });
    // Fetched or made here, so firstVisit can always set its interval.
    m_logControlCreate = shell.timers.get(QStringLiteral("LogControlCreateTimer"));
    if (!m_logControlCreate)
        m_logControlCreate = shell.timers.add(QStringLiteral("LogControlCreateTimer"),
                                              QStringLiteral("LogControlCreateTimerTimer"));
    connect(m_logControlCreate, &NamedTimer::timeout, this, [this] {
        // Stopped at once, so it fires a single time per start.
        m_logControlCreate->stop();
        // The user may have left the map in the meantime: stay where they went.
        Navigation &nav = m_shell->navigation;
        if (nav.currentScreen() == ScreenId::MapPointMap)
            nav.SetScreen(ScreenId::Fahrtenbuch);
    });
    // Whenever the option column has slid in, focus goes back to Return.
    connect(optionColumn(), &TBMW7erMovePanel::OnMoveInComplete, this, [this] {
        guarded(m_shell->core, QStringLiteral("x1"),
                [this] { return options->focusEntry(LogOptions::ReturnEntry); });
    });
    // When the log panel slides out, navigation goes back through Button5Click and the wheel's Q
    // is released.
    onMoveOut(QStringLiteral("Log_mover"), [this](Navigation &nav) {
        nav.Button5Click();
        if (MinMaxWheel *w = wheel(QStringLiteral("MinMaxLOGImage1")))
            w->Release(vk::Q);
    });
    connect(wheel(QStringLiteral("MinMaxLOGImage1")), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxLOGImage1ButtonBack(meaning); });

    // The key controller gets the panels, the ring and callbacks into this screen; setKeys takes
    // ownership, and m_keys keeps a plain pointer to it.
    DriversLogKeys::Parts parts;
    parts.log = logMover();
    parts.options = optionColumn();
    parts.wheel = wheel(QStringLiteral("MinMaxLOGImage1"));
    parts.ring = options;
    parts.diagnostics = &core;
    parts.clickFocused = [this] { clickEntry(options->focusedEntry()); };
    parts.adjustKilometres = [this](int delta) { return adjustKilometres(delta); };
    parts.stepClock = [this](int direction) { return stepClock(direction); };
    auto keys = std::make_unique<DriversLogKeys>(parts);
    m_keys = keys.get();
    setKeys(std::move(keys));
}

void DriversLogScreen::activateRow(Navigation &nav)
{
    // The first visit goes to the map instead; later ones slide the log in.
    if (m_firstVisit) {
        firstVisit(nav);
        return;
    }
    nav.showTitle(nav.mainCaption(2));
    setTitle(nav.mainCaption(2));
    nav.showPage(ScreenId::Fahrtenbuch);
    m_shell->haptics.SetHaptics(1);
    // Focus is set to Return before the log slides in, so each visit starts on Return.
    guarded(m_shell->core, QStringLiteral("x1"),
            [this] { return options->focusEntry(LogOptions::ReturnEntry); });
    logMover()->MoveIn();
}

void DriversLogScreen::firstVisit(Navigation &nav)
{
    // The map is made on the first visit and shown while it builds; the log
    // follows when the timer runs out.
    m_firstVisit = false;
    Core &core = m_shell->core;
    nav.SetScreen(ScreenId::MapPointMap);
    // With no placesFile hook the name is empty; a relative name is joined to ProgramFolder by
    // plain concatenation.
    const QString places = placesFile ? placesFile() : QString();
    m_places.startLoading(QDir::isAbsolutePath(places) ? places
                                                       : m_shell->core.ProgramFolder + places);
    core.debugOut(QStringLiteral("PlacesFile load started OK"));
    // MapCreated gates LogTimerTimer, so without a created map the look-up never runs; the
    // 4-second interval is set only when the map was made.
    MapCreated = hooks.createMap && hooks.createMap();
    if (MapCreated)
        m_logControlCreate->setInterval(4000);
}

QDateTime DriversLogScreen::now() const
{
    // An injected clock takes precedence, so stepClock and the records see the same time.
    return m_clock ? m_clock->now() : QDateTime::currentDateTime();
}

void DriversLogScreen::LogTimerTimer()
{
    if (!MapCreated)
        return;
    // A failing step ends this run without a word.
    guarded(m_shell->core, QString(), [this] {
        // Without a position hook or a fix, the run ends without touching the panel.
        const std::optional<QPointF> at = hooks.position ? hooks.position() : std::nullopt;
        if (!at)
            return;
        if (hooks.followCar)
            hooks.followCar();
        std::optional<QString> answer = m_places.nameAt(at->x(), at->y());
        // Cleansed before the comparison, so the answer is compared with Panel92 in the same form
        // it would be shown in.
        if (answer)
            answer = withoutControls(*answer);
        const PlaceStep step = placeStep(answer, Panel92->text(), LastPlace);
        if (step.showPlace)
            Panel92->setText(*answer);
        // A name only shown, such as the last place again or "n/a", ends the run here.
        if (!step.newPlace)
            return;
        LastPlace = *answer;
        // A record is written only while business logging is on; the place is spoken either way,
        // subject to SpeakPlace's own checks.
        if (Global_log)
            WriteLogRecord(QString());
        SpeakPlace(LastPlace, false);
    });
}

void DriversLogScreen::traceT(const QString &text)
{
    // Both the core's trace switch and the hook are needed; the dual-logging messages below call
    // hooks.trace directly and skip the switch.
    if (m_shell && m_shell->core.TraceEnabled && hooks.trace)
        hooks.trace(text);
}

void DriversLogScreen::WriteLogRecord(const QString &note)
{
    const QDateTime at = now();
    const QDate date = at.date();
    // The date field is the system locale's short date, while the time uses the C locale, so the
    // clock part is always hh:mm:ss.
    const QString line =
        logRecordLine(date, QLocale::system().toString(date, shortDateFormatOf(QLocale::system())),
                      at.time(), options->Panel97->text(), Panel92->text(), note);
    const auto traceAppend = [this](const LogAppend &a, const QString &found,
                                    const QString &created) {
        if (a.opened == LogAppend::Opened::Found)
            traceT(a.path + found);
        else if (a.opened == LogAppend::Opened::Created)
            traceT(a.path + created);
        if (!a.error.isEmpty())
            traceT(a.error);
    };

    const QString primary = logFolderUnder(m_shell->core.ProgramFolder);
    const LogAppend first = appendLogRecord(primary, date, line);
    // The line joins the on-screen list whether or not the write succeeded; failures show only in
    // the trace.
    addListLine(line);
    traceAppend(first, QStringLiteral(" found, appending log records..."),
                QStringLiteral(" newly created"));

    QString second = Edit8.trimmed();
    if (!second.isEmpty() && !QDir::isAbsolutePath(second)) {
        // A drive-letter path from a Windows settings file names nothing here.
        if (m_refusedEdit8 != second)
            emit systemLog(QStringLiteral("Alternative log path ") + second +
                           QStringLiteral(" is not a folder of this system - dual logging off"));
        // Remembered so the same refused value is reported only once, however many records follow.
        m_refusedEdit8 = second;
        second.clear();
    }
    if (second.isEmpty()) {
        if (hooks.trace)
            hooks.trace(QStringLiteral("Dual logging not active !"));
        return;
    }
    const QString dualFolder = logFolderUnder(second);
    // Made before the comparison, because canonicalFolder can resolve only a folder that exists.
    QDir().mkpath(dualFolder);
    // Canonical paths catch the same folder reached by another spelling or a link, which would
    // otherwise get every record twice.
    if (canonicalFolder(dualFolder) == canonicalFolder(primary)) {
        if (hooks.trace)
            hooks.trace(QStringLiteral("Dual log folder is the log folder - no second copy"));
        return;
    }
    traceAppend(appendLogRecord(dualFolder, date, line),
                QStringLiteral(" found as dual log, appending log records..."),
                QStringLiteral(" dual log newly created"));
}

void DriversLogScreen::addListLine(const QString &line)
{
    loglist->addItem(line);
    // Only the newest kMaxListLines lines are kept; the oldest are deleted from the top.
    while (loglist->count() > kMaxListLines)
        delete loglist->takeItem(0);
    loglist->scrollToItem(loglist->item(loglist->count() - 1), QAbstractItemView::PositionAtTop);
}

QStringList DriversLogScreen::entries() const
{
    QStringList out;
    for (int i = 0; i < loglist->count(); ++i)
        out << loglist->item(i)->text();
    return out;
}

void DriversLogScreen::seedList(const QString &lastEntry)
{
    // Replaces the whole list with at most one line, cleansed like every place text.
    loglist->clear();
    if (!lastEntry.isEmpty())
        loglist->addItem(withoutControls(lastEntry));
}

void DriversLogScreen::SpeakPlace(const QString &place, bool force)
{
    // Only the street part is spoken and compared, so moving along one street with changing house
    // numbers stays silent.
    const QString street = streetPart(place);
    // force skips only the repeat check; with Talk off nothing is spoken.
    if (!TalkEnabled || (street == LastSpoken && !force))
        return;
    // The speech steps run inside ignoringFailures, and LastSpoken is set there as the last step,
    // after speak.
    m_shell->core.ignoringFailures([&] {
        if (hooks.stopSpeech)
            hooks.stopSpeech();
        m_shell->core.LogSystemLine(street);
        if (hooks.speak)
            hooks.speak(street);
        LastSpoken = street;
    });
}

void DriversLogScreen::forcepanelClick()
{
    // A forced entry is written only while business logging is on; in private mode it does
    // nothing.
    if (Global_log)
        WriteLogRecord(QString());
}

void DriversLogScreen::panel94Click()
{
    // The mode is read from the label's text, not from Global_log; the flag, the label and the
    // top-bar symbol are switched together so they keep agreeing.
    if (options->panel94->text() != kBusiness) {
        Global_log = true;
        options->panel94->setText(kBusiness);
        log->show();
    } else {
        Global_log = false;
        options->panel94->setText(kPrivate);
        log->hide();
    }
    if (hooks.saveSettings)
        hooks.saveSettings();
}

void DriversLogScreen::TalkpanelClick()
{
    if (TalkEnabled) {
        TalkEnabled = false;
        options->talkpanel->setText(QStringLiteral("Talk is OFF"));
        return;
    }
    TalkEnabled = true;
    // Turning Talk on speaks the last place at once, even if it was spoken before.
    SpeakPlace(LastPlace, true);
    options->talkpanel->setText(QStringLiteral("Talk is ON"));
}

void DriversLogScreen::Panel88Click()
{
    m_shell->navigation.SetScreen(ScreenId::MapPointMap);
}

void DriversLogScreen::ReturnfromLogClick()
{
    optionColumn()->MoveOut();
}

bool DriversLogScreen::stepClock(int direction)
{
    // stepClockMinute only decides whether the step stays within the day; the change itself goes
    // through m_clock, and without one nothing changes. Example: at 23:59:10 a forward step is
    // refused without a message.
    const QDateTime before = now();
    // Past midnight the system would change the date as well: refused here.
    if (stepClockMinute(before.time(), direction) && m_clock && !m_clock->stepBy(direction * 60))
        emit systemLog(QStringLiteral("Clock change refused by the system"));
    // The readout is refreshed from now() in every case, and true is returned even when nothing
    // changed.
    showClock(QLocale::c().toString(now().time(), QStringLiteral("hh:mm")));
    return true;
}

bool DriversLogScreen::StepClockForward()
{
    return stepClock(+1);
}

bool DriversLogScreen::StepClockBack()
{
    return stepClock(-1);
}

bool DriversLogScreen::adjustKilometres(int delta)
{
    bool ok = false;
    // Panel97 must hold a whole number, or nothing changes and false is returned. Example: "1234"
    // with +1 becomes "1235", and the total, when hooked, also grows by 1.
    const int km = options->Panel97->text().toInt(&ok);
    if (!ok)
        return false;
    options->Panel97->setText(QString::number(km + delta));
    if (hooks.totalKilometres)
        *hooks.totalKilometres += delta;
    return true;
}

void DriversLogScreen::MinMaxLOGImage1ButtonBack(quint16 meaning)
{
    // Only for the log on show: the wheel's release after the log has slid
    // away must not slide it out a second time.
    TBMW7erMovePanel *logPanel = logMover();
    if (!m_shell || m_shell->navigation.currentScreen() != ScreenId::Fahrtenbuch ||
        logPanel->isParked() || logPanel->isMovingOut())
        return;
    // vk::C opens the option column and vk::Q slides the log out; other meanings do nothing.
    if (meaning == vk::C)
        optionColumn()->MoveIn();
    else if (meaning == vk::Q)
        logPanel->MoveOut();
}

bool DriversLogScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the place text or the satellite count opens the map, and a click on the top-bar
    // symbol asks for the near camera list; each of these is consumed.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Panel92 || watched == secondsatnum) {
            Panel88Click();
            return true;
        }
        if (watched == log) {
            if (hooks.buildNearCameraList)
                hooks.buildNearCameraList();
            return true;
        }
    }
    return SimpleScreen::eventFilter(watched, event);
}

void DriversLogScreen::showKilometres(const QString &text)
{
    options->Panel97->setText(text);
}

void DriversLogScreen::showClock(const QString &text)
{
    options->panel95->setText(text);
}

void DriversLogScreen::showSatellites(bool none, const QString &count)
{
    satnull->setVisible(none);
    satmorethanzero->setVisible(!none);
    secondsatnum->setText(count);
}

void DriversLogScreen::clickEntry(int entry)
{
    // Indices are ring positions, as sent by LogOptions::clicked and taken from the focused entry.
    switch (entry) {
    case LogOptions::ReturnEntry:
        ReturnfromLogClick();
        break;
    case LogOptions::ShowMap:
        Panel88Click();
        break;
    case LogOptions::Talk:
        TalkpanelClick();
        break;
    case LogOptions::Business:
        panel94Click();
        break;
    case LogOptions::Force:
        forcepanelClick();
        break;
    default:
        break; // "Set Time" and "Set km" work through the controller
    }
}

} // namespace velmo
