/*
 * Builds and runs the weather page. The constructor hands SimpleScreen the mover, wheel and title
 * names plus a show action, and build lays out today's large column and four forecast columns on
 * the mover panel. Each completed move-in calls Button40Click, which blanks the page and asks the
 * service for Edit22's forecast; the service's replied signal reaches showReply, which fills the
 * labels only while m_waiting is set. Moving out aborts the request and clears m_waiting. The
 * wheel's C key and the F8/F9 keys step selectedPlace through the hooks' place list and fetch
 * again, and every reply line is also appended to ListBox2.
 */
#include "online/weatherscreen.h"

#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "controls/plainlabel.h"
#include "core/colourrule.h"
#include "core/core.h"
#include "core/keycodes.h"
#include "core/services.h"
#include "online/weatherservice.h"
#include "platform/filelookup.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

namespace velmo {

namespace {} // namespace

WeatherScreen::WeatherScreen(WeatherService *service, Hooks hooks, QObject *parent)
    : SimpleScreen(
          ScreenId::Weather, {QStringLiteral("Weathermover")},
          {{QStringLiteral("MinMaxWeatherImage1"), QStringLiteral("Weathermover")}},
          QStringLiteral("Label79"),
          [this](SimpleScreen &s, Navigation &nav) {
              // The show action: a blank title bar, the media caption as the screen's title, the
              // weather page, haptics when a shell is present, then the first place.
              nav.showTitle(QStringLiteral(" "));
              s.setTitle(nav.mediaCaption(6));
              nav.showPage(ScreenId::Weather);
              if (shell())
                  shell()->haptics.SetHaptics(1);
              // Each show starts again at the list's first place, not at the place last stepped
              // to; an empty list leaves both selectedPlace and Edit22 as they were.
              selectFirstPlace();
          },
          parent),
      m_service(service), m_hooks(std::move(hooks))
{
    onMoveOut(QStringLiteral("Weathermover"), [this](Navigation &nav) {
        // Leaving drops the request under way.
        m_service->abort();
        // Clearing m_waiting as well makes showReply ignore any reply that still reaches it after
        // leaving.
        m_waiting = false;
        nav.SetScreen(ScreenId::Media);
    });
    // This is the only path by which replies arrive; showReply decides whether the reply is still
    // wanted.
    connect(m_service, &WeatherService::replied, this, &WeatherScreen::showReply);
}

void WeatherScreen::build(ShellContext &shell)
{
    SimpleScreen::build(shell);
    TBMW7erMovePanel *panel = mover(QStringLiteral("Weathermover"));
    // The fetch starts when the move-in finishes, so each entry to the screen asks for fresh data.
    connect(panel, &TBMW7erMovePanel::OnMoveInComplete, this, [this] { Button40Click(); });
    connect(wheel(QStringLiteral("MinMaxWeatherImage1")), &MinMaxWheel::OnButtonBack, this,
            [this](MinMaxWheel *, quint16 meaning) { MinMaxWeatherImage1ButtonBack(meaning); });

    weathercity = sizedLabel(panel, QStringLiteral("weathercity"), QRect(90, 10, 530, 34), 24);
    weatherdatetime =
        sizedLabel(panel, QStringLiteral("weatherdatetime"), QRect(90, 44, 530, 24), 16);
    // Today on the left, large; the four days in columns beside it.
    wimage[0] = new QLabel(panel);
    wimage[0]->setGeometry(100, 90, 96, 96);
    wlabel[0] =
        sizedLabel(panel, QStringLiteral("wlabel0"), QRect(90, 190, 150, 44), 15, Qt::AlignCenter);
    wlabel[0]->setWordWrap(true);
    daymax[0] =
        sizedLabel(panel, QStringLiteral("day0max"), QRect(90, 236, 150, 50), 40, Qt::AlignCenter);
    Label92 =
        sizedLabel(panel, QStringLiteral("Label92"), QRect(90, 286, 150, 22), 15, Qt::AlignCenter);
    for (int i = 1; i <= 4; ++i) {
        // Columns are 95 px apart from x = 250: i = 1 gives 250 and i = 4 gives 535, so the last
        // 92 px column ends at 627.
        const int x = 250 + (i - 1) * 95;
        dayday[size_t(i)] = sizedLabel(panel, QStringLiteral("day%1day").arg(i),
                                       QRect(x, 80, 92, 22), 15, Qt::AlignCenter);
        wimage[size_t(i)] = new QLabel(panel);
        // The offset of 14 centres the 64 px picture in the 92 px column: (92 - 64) / 2 = 14.
        wimage[size_t(i)]->setGeometry(x + 14, 104, 64, 64);
        wlabel[size_t(i)] = sizedLabel(panel, QStringLiteral("wlabel%1").arg(i),
                                       QRect(x, 170, 92, 44), 12, Qt::AlignCenter);
        wlabel[size_t(i)]->setWordWrap(true);
        daymax[size_t(i)] = sizedLabel(panel, QStringLiteral("day%1max").arg(i),
                                       QRect(x, 216, 92, 28), 22, Qt::AlignCenter);
        daymin[size_t(i)] = sizedLabel(panel, QStringLiteral("day%1min").arg(i),
                                       QRect(x, 246, 92, 24), 16, Qt::AlignCenter);
    }
    // Image 0 was created outside the first loop, so all five images get their object names and
    // scaling here.
    for (int i = 0; i <= 4; ++i) {
        wimage[size_t(i)]->setObjectName(QStringLiteral("wimage%1").arg(i));
        wimage[size_t(i)]->setScaledContents(true);
    }
    credit = sizedLabel(panel, QStringLiteral("WeatherCredit"), QRect(90, 370, 530, 20), 12,
                        Qt::AlignRight | Qt::AlignVCenter);
    credit->setText(QStringLiteral("Weather data by Open-Meteo.com"));

    // The title bar: the network type and the connection light's copy.
    level4 = sizedLabel(page(), QStringLiteral("level4"), QRect(480, 14, 90, 36), 16,
                        Qt::AlignRight | Qt::AlignVCenter);
    waitbar = new QLabel(page());
    waitbar->setObjectName(QStringLiteral("waitbar4"));
    waitbar->setGeometry(580, 18, 40, 28);
    waitbar->setScaledContents(true);
    // The filter lets a click on the title reach eventFilter, which turns it into
    // parkDistanceDemo.
    if (title())
        title()->installEventFilter(this);

    // Each listed label's font colour follows the menu text colour; the pictures and the waitbar
    // are not listed.
    for (const QString &name : {QStringLiteral("weathercity"),   QStringLiteral("weatherdatetime"),
                                QStringLiteral("wlabel0"),       QStringLiteral("day0max"),
                                QStringLiteral("Label92"),       QStringLiteral("level4"),
                                QStringLiteral("WeatherCredit"), QStringLiteral("wlabel1"),
                                QStringLiteral("wlabel2"),       QStringLiteral("wlabel3"),
                                QStringLiteral("wlabel4"),       QStringLiteral("day1max"),
                                QStringLiteral("day2max"),       QStringLiteral("day3max"),
                                QStringLiteral("day4max"),       QStringLiteral("day1min"),
                                QStringLiteral("day2min"),       QStringLiteral("day3min"),
                                QStringLiteral("day4min"),       QStringLiteral("day1day"),
                                QStringLiteral("day2day"),       QStringLiteral("day3day"),
                                QStringLiteral("day4day")})
        shell.colours->addColourRule({name, ColorRole::Font, ColorSource::MenuText});
    // Every slot starts on "na.gif", so shownPicture holds a name before the first reply arrives.
    for (int i = 0; i <= 4; ++i)
        showPicture(i, QStringLiteral("na.gif"));
}

bool WeatherScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release on the title emits the signal; the event is still handed to
    // SimpleScreen, not consumed.
    if (watched == title() && event->type() == QEvent::MouseButtonRelease)
        emit parkDistanceDemo();
    return SimpleScreen::eventFilter(watched, event);
}

void WeatherScreen::selectFirstPlace()
{
    // A missing places hook counts as an empty list.
    const QStringList places = m_hooks.places ? m_hooks.places() : QStringList();
    if (places.isEmpty())
        return; // failures ignored: Edit22 keeps its place
    // selectedPlace and Edit22 change together, so later steps start from place 0.
    selectedPlace = 0;
    Edit22 = places.first();
}

void WeatherScreen::Button40Click()
{
    // These placeholder texts stay if no valid reply comes, because an invalid reply is only
    // logged.
    weathercity->setText(QStringLiteral("No data available"));
    weatherdatetime->setText(QStringLiteral("Check your internet connection...!"));
    for (int i = 0; i <= 4; ++i) {
        showPicture(i, QStringLiteral("na.gif"));
        wlabel[size_t(i)]->clear();
        daymax[size_t(i)]->clear();
        // daymin[0] is unused, hence the i > 0 test; the day names in dayday are not cleared and
        // keep their last text.
        if (i > 0)
            daymin[size_t(i)]->clear();
    }
    // The credit shows only when the hook exists and returns true.
    if (credit)
        credit->setVisible(m_hooks.creditOpenMeteo && m_hooks.creditOpenMeteo());
    // Without a language hook the language is empty; the Open-Meteo service then asks in "en".
    ISO_639_1_langauge = m_hooks.language ? m_hooks.language() : QString();
    Location = Edit22;
    // m_waiting is set before fetch, so a reply produced by this fetch is accepted.
    m_waiting = true;
    m_service->fetch(Location, ISO_639_1_langauge);
}

void WeatherScreen::addLine(const QString &line)
{
    ListBox2 << line;
    // Only the newest kListBox2Lines lines are kept: at 10001 lines, remove(0, 1) drops the oldest
    // one.
    if (ListBox2.size() > kListBox2Lines)
        ListBox2.remove(0, ListBox2.size() - kListBox2Lines);
}

void WeatherScreen::showReply(const ForecastResult &result)
{
    // m_waiting is cleared on the first reply, so only one reply per fetch is taken; replies after
    // moving out are dropped.
    if (!m_waiting)
        return;
    m_waiting = false;
    // An invalid reply is logged only; the "No data available" placeholders from Button40Click
    // stay on screen.
    if (!result.valid) {
        addLine(QStringLiteral("invalid"));
        addLine(result.Statusmsg);
        return;
    }
    const WeatherReport &r = result.report;
    const CurrentCondition &c = r.current;
    const QString line60(60, QLatin1Char('-'));
    for (const QString &line :
         {QStringLiteral("valid"), result.Statusmsg, line60, r.City, r.DateTime, c.Condition,
          c.TempF, c.TempC, c.Humidity, c.Icon, c.Wind})
        addLine(line);
    weathercity->setText(r.City);
    weatherdatetime->setText(r.DateTime);
    // Today's column shows the Celsius temperature; TempF only goes into the log.
    daymax[0]->setText(c.TempC);
    wlabel[0]->setText(c.Condition);
    showPicture(0, c.Icon);
    addLine(line60);
    for (int i = 1; i <= 4; ++i) {
        // Forecast days 0 to 3 fill columns 1 to 4.
        const ForecastDay &d = r.days[size_t(i - 1)];
        for (const QString &line : {d.DayOfWeek, d.Low, d.High, d.Icon, d.Condition})
            addLine(line);
        addLine(QString(31, QLatin1Char('-')));
        showPicture(i, d.Icon);
        wlabel[size_t(i)]->setText(d.Condition);
        daymin[size_t(i)]->setText(d.Low);
        daymax[size_t(i)]->setText(d.High);
        dayday[size_t(i)]->setText(d.DayOfWeek);
    }
    // After the loop, column 1's day name is overwritten, and Label92 marks today's column as the
    // actual conditions.
    dayday[1]->setText(QStringLiteral("Forecasted..."));
    Label92->setText(QStringLiteral("actual"));
}

void WeatherScreen::showPicture(int index, const QString &icon)
{
    // Without a shell or skin folder no file is loaded, but the name logic below still runs and
    // the picture is cleared.
    const QString folder = shell() ? shell()->core.SkinFolder : QString();
    QImage picture;
    QString name = weatherPictureName(icon);
    if (!folder.isEmpty())
        picture.load(findFile(folder, QStringLiteral("Googleweather/") + name));
    // A missing picture falls back to "na.gif": if the mapped name does not load, name becomes
    // "na.gif" and that file is tried instead.
    if (picture.isNull() && name != QLatin1String("na.gif")) {
        name = QStringLiteral("na.gif");
        if (!folder.isEmpty())
            picture.load(findFile(folder, QStringLiteral("Googleweather/na.gif")));
    }
    // shownPicture records the chosen name even when neither file loaded and the label is left
    // empty.
    shownPicture[size_t(index)] = name;
    if (picture.isNull())
        wimage[size_t(index)]->clear();
    else
        wimage[size_t(index)]->setPixmap(QPixmap::fromImage(picture));
}

bool WeatherScreen::stepPlace(int direction)
{
    const QStringList places = m_hooks.places ? m_hooks.places() : QStringList();
    if (places.isEmpty())
        return false;
    // The index is clamped to the list: with 3 places, 2 + 1 stays 2, 0 - 1 stays 0, and the start
    // value -1 + 1 gives 0. Only an empty list returns false.
    selectedPlace = qBound(0, selectedPlace + direction, int(places.size()) - 1);
    return true;
}

void WeatherScreen::MinMaxWeatherImage1ButtonBack(quint16 meaning)
{
    Core &core = shell()->core;
    if (meaning == vk::C) {
        core.guarded("0037x", [&] { return stepPlace(+1); });
        core.ignoringFailures([&] {
            // The list is read again, so the index is checked against this copy before Edit22
            // takes the place.
            const QStringList places = m_hooks.places ? m_hooks.places() : QStringList();
            if (selectedPlace >= 0 && selectedPlace < places.size())
                Edit22 = places.at(selectedPlace);
            Button40Click();
        });
    } else if (meaning == vk::Q) {
        // Q moves the panel out, whose move-out handler aborts the request and returns to the
        // media screen.
        mover(QStringLiteral("Weathermover"))->MoveOut();
    }
}

KeyFlow WeatherScreen::handleKey(quint16 key)
{
    TBMW7erMovePanel *panel = mover(QStringLiteral("Weathermover"));
    // While the panel is missing or parked, every key goes on to other handlers.
    if (!panel || panel->isParked())
        return KeyFlow::Continue;
    MinMaxWheel *w = wheel(QStringLiteral("MinMaxWeatherImage1"));
    Core &core = shell()->core;
    switch (key) {
    case vk::F3:
        // F3 presses the wheel; C and Q are not acted on here but handed to the wheel's Release
        // with that key.
        w->Press();
        return KeyFlow::Stop;
    case vk::C:
    case vk::Q:
        w->Release(key);
        return KeyFlow::Stop;
    case vk::F8:
    case vk::F9: {
        // F8 steps forward and F9 back; at either end the clamp keeps the place, so the same place
        // is fetched again.
        core.guarded(key == vk::F8 ? "0038" : "0039a",
                     [&] { return stepPlace(key == vk::F8 ? +1 : -1); });
        core.ignoringFailures([&] {
            const QStringList places = m_hooks.places ? m_hooks.places() : QStringList();
            if (selectedPlace >= 0 && selectedPlace < places.size())
                Edit22 = places.at(selectedPlace);
            Button40Click();
        });
        return KeyFlow::Stop;
    }
    default:
        return KeyFlow::Continue;
    }
}

void WeatherScreen::setNetworkType(const QString &type)
{
    // The text is set only when it changes.
    if (level4 && level4->text() != type)
        level4->setText(type);
}

void WeatherScreen::showSignalPicture(const QImage &picture)
{
    // waitbar is null until build has run.
    if (waitbar)
        waitbar->setPixmap(QPixmap::fromImage(picture));
}

} // namespace velmo
