/*
 * Runs the whole shell against a loopback HTTP stub to check the weather screen: how a reply fills
 * its labels, pictures and the ListBox2 dump, how failures leave the reset texts, which request a
 * shown result comes from, how keys walk the place list, and that the screen opens only while
 * online. Shell seeds a temporary home with an ini that points the weather URL at the stub and a
 * file of places, then builds the Application on a fake platform; enter() slides the weather
 * screen in. StubServer records each request target and answers at once, holds, closes or stays
 * silent as the test sets, with bodies built by xmlReply.
 */
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/inifile.h"
#include "core/keycodes.h"
#include "input/dispatcher.h"
#include "online/onlineip.h"
#include "online/onlinemodule.h"
#include "online/weatherscreen.h"
#include "online/weatherservice.h"
#include "shell/application.h"
#include "shell/colorscheme.h"
#include "shell/lookmodule.h"
#include "shell/navigator.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace velmo;

namespace {

// The XML reply for a place, its forecast pictures given.
QByteArray xmlReply(const QString &city, const QStringList &icons)
{
    // icons[0] is the current picture and icons[1] to icons[4] those of the four forecast days; a
    // missing entry gives an empty name. Day i gets low i-2, high i+3 and "Cond i+1": the first
    // day, Sun, reads -2, 3, Cond 1 and the last, Wed, reads 1, 6, Cond 4.
    QString days;
    static const char *const names[] = {"Sun", "Mon", "Tue", "Wed"};
    for (int i = 0; i < 4; ++i)
        days += QStringLiteral("<forecast_conditions><day_of_week data=\"%1\"/><low data=\"%2\"/>"
                               "<high data=\"%3\"/><icon data=\"/ig/images/weather/%4\"/>"
                               "<condition data=\"Cond %5\"/></forecast_conditions>")
                    .arg(QLatin1String(names[i]))
                    .arg(i - 2)
                    .arg(i + 3)
                    .arg(icons.value(i + 1), QString::number(i + 1));
    // The current block carries temp_c 1, which the screen test reads back as the first maximum
    // label.
    return QStringLiteral(
               "<?xml version=\"1.0\"?><xml_api_reply version=\"1\"><weather>"
               "<forecast_information><city data=\"%1\"/><a data=\"\"/><b data=\"\"/><c data=\"\"/>"
               "<d data=\"\"/><current_date_time data=\"2026-12-13 09:50:00 +0000\"/>"
               "</forecast_information><current_conditions><condition data=\"Clear\"/>"
               "<temp_f data=\"34\"/><temp_c data=\"1\"/><humidity data=\"Humidity: 80%\"/>"
               "<icon data=\"/ig/images/weather/%2\"/><wind_condition data=\"Wind: W at 8 km/h\"/>"
               "</current_conditions>%3</weather></xml_api_reply>")
        .arg(city, icons.value(0), days)
        .toUtf8();
}

// A loopback HTTP server: records each request's target and answers as the
// test says, at once or when told.
class StubServer : public QObject
{
public:
    // Answer replies at once, Hold keeps the socket for release(), Close drops the connection, and
    // Silent keeps it open without a reply.
    enum class Mode { Answer, Hold, Close, Silent };
    QTcpServer server;
    QStringList targets;
    Mode mode = Mode::Answer;
    // Builds the body from the request target; with none set, the body is empty.
    std::function<QByteArray(const QString &target)> reply;
    int status = 200;
    // Sockets and their targets in arrival order; release() indexes into this list and never
    // removes entries, so indices stay stable.
    QList<std::pair<QTcpSocket *, QString>> held;

    StubServer()
    {
        // Any free port on loopback; base() reads it back for the URLs.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // Each accepted socket goes to read() whenever new data arrives.
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    void read(QTcpSocket *socket)
    {
        // peek leaves the bytes in the socket, so headers split across several reads pile up until
        // the blank line that ends them is in.
        const QByteArray request = socket->peek(8192);
        if (!request.contains("\r\n\r\n"))
            return;
        // Only a complete request is consumed, so each one is recorded once.
        socket->readAll();
        // The target is the second field of the request line, e.g. "/ig/api?weather=Munich&hl="
        // from "GET /ig/api?weather=Munich&hl= HTTP/1.1".
        const QString target = QString::fromLatin1(request.split(' ').value(1));
        // Recorded before the mode applies, so targets counts requests in every mode, closed and
        // silent ones included.
        targets << target;
        switch (mode) {
        case Mode::Answer:
            answer(socket, target);
            break;
        case Mode::Hold:
            held << std::make_pair(socket, target);
            break;
        case Mode::Close:
            socket->close();
            break;
        case Mode::Silent:
            break;
        }
    }
    void answer(QTcpSocket *socket, const QString &target)
    {
        const QByteArray body = reply ? reply(target) : QByteArray();
        // Content-Length matches the body so the client reads exactly that; Connection: close and
        // the disconnect end each exchange after one answer.
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " X\r\nContent-Type: text/xml\r\n"
                      "Connection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    // Answers the held requests in the given order.
    void release(const QList<int> &order)
    {
        // order lists indices into held, e.g. {1, 0} answers the second request before the first.
        for (int i : order)
            answer(held.at(i).first, held.at(i).second);
    }
};

struct Shell
{
    QTemporaryDir home;
    FakePlatform fake;
    StubServer stub;
    // Declared last, so the application is built after the home and the stub exist and destroyed
    // before them.
    std::unique_ptr<Application> app;

    explicit Shell(const QStringList &places = {QStringLiteral("Bad Tölz"),
                                                QStringLiteral("Munich"), QStringLiteral("Berlin")})
    {
        // The home is seeded before the ini is loaded and changed, so the writes below land on the
        // seeded file.
        seedTestFolder(home.path());
        IniFile ini;
        const QString path = home.filePath(QStringLiteral("VelmoA.ini"));
        ini.load(path);
        // The weather URL points at the stub; the shell fills {place} and {lang}, giving targets
        // such as "/ig/api?weather=Bad%20T%C3%B6lz&hl=de".
        ini.writeString(QStringLiteral("Linux"), QStringLiteral("WeatherFormat"),
                        QStringLiteral("xml_api_reply"));
        ini.writeString(QStringLiteral("Linux"), QStringLiteral("WeatherURL"),
                        stub.base() + QStringLiteral("/ig/api?weather={place}&hl={lang}"));
        ini.save(path);
        QFile list(home.filePath(QStringLiteral("url/weather.ini")));
        list.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // One place per line, in the order F8 and F9 walk through them.
        list.write(places.join(QLatin1Char('\n')).toUtf8());
        list.close();
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        // Both are replaced by no-ops, so neither has any effect during the tests.
        app->navigator().blockFor = [](int) {};
        app->navigator().SetBrightness = [](int) {};
        app->FormCreate();
        // The default reply names the city after the raw weather= value:
        // "/ig/api?weather=Munich&hl=" gives "City of Munich", while an encoded name stays
        // encoded, "City of Bad%20T%C3%B6lz".
        stub.reply = [](const QString &target) {
            return xmlReply(QStringLiteral("City of ") +
                                target.section('=', 1, 1).section('&', 0, 0),
                            {"sunny.gif", "cloudy.gif", "rain.gif", "snow.gif", "fog.gif"});
        };
    }
    WeatherScreen &weather() { return *app->online().weather(); }
    TBMW7erMovePanel *mover() { return weather().mover(QStringLiteral("Weathermover")); }
    void press(quint16 key) { app->dispatcher().PressKey(key); }
    // The media menu's item 6, as the shell's row for it does.
    void enter()
    {
        app->SetScreen(pageOf(ScreenId::Weather));
        mover()->MoveIn();
        // finishSlide completes the slide at once, so the screen is fully in when enter() returns.
        finishSlide(mover());
    }
};

} // namespace

class TestWeatherScreen : public QObject
{
    Q_OBJECT
private slots:
    // Clears VELMO_WEATHER_SERVICE inherited from the outer environment, so it cannot change any
    // run.
    void initTestCase() { qunsetenv("VELMO_WEATHER_SERVICE"); }

    void aReplyFillsTheScreenAndTheDump()
    {
        Shell s;
        // With this locale id the request goes out with hl=de, as the expected target below shows.
        s.app->look().colorScheme().weatherLanguage = weatherLanguageForLocaleId(2055, {});
        s.stub.reply = [](const QString &) {
            // The second day's picture is not in the skin: it alone shows na.gif.
            return xmlReply(
                QStringLiteral("Bad Tölz"),
                {"sunny.gif", "cloudy.gif", "nosuchpicture.gif", "snow.gif", "fog.gif"});
        };
        s.enter();
        WeatherScreen &w = s.weather();
        // Reset at once, while the reply is on its way.
        QCOMPARE(w.weathercity->text(), QStringLiteral("No data available"));
        QCOMPARE(w.weatherdatetime->text(), QStringLiteral("Check your internet connection...!"));
        // Location already holds the first place before any reply.
        QCOMPARE(w.Location, QStringLiteral("Bad Tölz"));
        QTRY_COMPARE(w.weathercity->text(), QStringLiteral("Bad Tölz"));
        // The place is sent percent-encoded as UTF-8, followed by the language.
        QCOMPARE(s.stub.targets, QStringList{"/ig/api?weather=Bad%20T%C3%B6lz&hl=de"});
        QCOMPARE(w.weatherdatetime->text(), QStringLiteral("2026-12-13 09:50:00 +0000"));
        // The first maximum label shows the current temp_c, 1.
        QCOMPARE(w.daymax[0]->text(), QStringLiteral("1"));
        QCOMPARE(w.wlabel[0]->text(), QStringLiteral("Clear"));
        QCOMPARE(w.Label92->text(), QStringLiteral("actual"));
        // Column 1's day label reads "Forecasted...", and column 2 shows Mon, the reply's second
        // forecast day.
        QCOMPARE(w.dayday[1]->text(), QStringLiteral("Forecasted..."));
        QCOMPARE(w.dayday[2]->text(), QStringLiteral("Mon"));
        // Column 4 is Wed (i = 3): low 3-2 = 1, high 3+3 = 6.
        QCOMPARE(w.daymin[4]->text(), QStringLiteral("1"));
        QCOMPARE(w.daymax[4]->text(), QStringLiteral("6"));
        QCOMPARE(w.shownPicture[0], QStringLiteral("sunny.gif"));
        QVERIFY(!w.wimage[0]->pixmap().isNull());
        // nosuchpicture.gif is missing from the skin, so column 2 falls back to na.gif, while the
        // dump below keeps the name from the reply.
        QCOMPARE(w.shownPicture[2], QStringLiteral("na.gif"));
        QCOMPARE(w.shownPicture[3], QStringLiteral("snow.gif"));
        QCOMPARE(w.wlabel[4]->text(), QStringLiteral("Cond 4"));
        const QString d31(31, '-');
        // The dump has 36 lines: a status and a message, 60 dashes, eight current fields, 60
        // dashes, then five fields and a 31-dash line for each of the four days.
        const QStringList expected = {"valid",
                                      "Found valid Google weather API xml file",
                                      QString(60, '-'),
                                      "Bad Tölz",
                                      "2026-12-13 09:50:00 +0000",
                                      "Clear",
                                      "34",
                                      "1",
                                      "Humidity: 80%",
                                      "sunny.gif",
                                      "Wind: W at 8 km/h",
                                      QString(60, '-'),
                                      "Sun",
                                      "-2",
                                      "3",
                                      "cloudy.gif",
                                      "Cond 1",
                                      d31,
                                      "Mon",
                                      "-1",
                                      "4",
                                      "nosuchpicture.gif",
                                      "Cond 2",
                                      d31,
                                      "Tue",
                                      "0",
                                      "5",
                                      "snow.gif",
                                      "Cond 3",
                                      d31,
                                      "Wed",
                                      "1",
                                      "6",
                                      "fog.gif",
                                      "Cond 4",
                                      d31};
        QCOMPARE(w.ListBox2, expected);
    }

    void anUnlistedLocaleSendsNoLanguage()
    {
        Shell s;
        // A locale id with no language entry leaves hl= empty.
        s.app->look().colorScheme().weatherLanguage = weatherLanguageForLocaleId(1047, {});
        s.enter();
        QTRY_COMPARE(s.stub.targets.size(), 1);
        QVERIFY(s.stub.targets.first().endsWith(QLatin1String("&hl=")));
    }

    void failuresLeaveTheResetTexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodySize"); // 0: the usual reply
        QTest::newRow("404") << int(StubServer::Mode::Answer) << 404 << 0;
        QTest::newRow("closed") << int(StubServer::Mode::Close) << 200 << 0;
        QTest::newRow("silent after accept") << int(StubServer::Mode::Silent) << 200 << 0;
        // A 2 MiB body with status 200 must still end as a failure.
        QTest::newRow("2 MiB body") << int(StubServer::Mode::Answer) << 200 << 2 * 1024 * 1024;
    }
    void failuresLeaveTheResetTexts()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(int, bodySize);
        Shell s;
        // The modes travel as int because the data columns are declared int.
        s.stub.mode = StubServer::Mode(mode);
        s.stub.status = status;
        if (bodySize)
            s.stub.reply = [bodySize](const QString &) { return QByteArray(bodySize, 'x'); };
        s.enter();
        // A closed connection is asked once more, as HTTP clients do.
        QTRY_VERIFY(!s.stub.targets.isEmpty());
        // Without this step, the silent row would wait for the service's own time-out.
        if (s.stub.mode == StubServer::Mode::Silent)
            s.app->online().weatherService()->expire(); // the time-out, stepped
        WeatherScreen &w = s.weather();
        // A failure leaves just two lines; hl= is empty because no weather language is set in this
        // test.
        QTRY_COMPARE(w.ListBox2.size(), 2);
        QCOMPARE(w.ListBox2.at(0), QStringLiteral("invalid"));
        QCOMPARE(w.ListBox2.at(1), s.stub.base() +
                                       QStringLiteral("/ig/api?weather=Bad%20T%C3%B6lz&hl=") +
                                       QStringLiteral(" could not be downloaded"));
        // The reset texts and na.gif remain after a failure.
        QCOMPARE(w.weathercity->text(), QStringLiteral("No data available"));
        QCOMPARE(w.shownPicture[0], QStringLiteral("na.gif"));
    }

    void aProblemCauseNamesThePlace()
    {
        Shell s;
        s.stub.reply = [](const QString &) {
            // A reply with an empty problem_cause and no forecast data.
            return QByteArray("<xml_api_reply><weather><problem_cause data=\"\"/></weather>"
                              "</xml_api_reply>");
        };
        s.enter();
        QTRY_COMPARE(s.weather().ListBox2.size(), 2);
        // The place in the message is the one asked for, since the reply names none.
        QCOMPARE(s.weather().ListBox2.at(1),
                 QStringLiteral("Google weather API xml file received with an error message - "
                                "no data for Bad Tölz"));
        // The date line keeps its reset text.
        QCOMPARE(s.weather().weatherdatetime->text(),
                 QStringLiteral("Check your internet connection...!"));
    }

    void onlyTheNewestRequestIsShown()
    {
        // Four places, so three F8 presses from Munich end at Berlin.
        Shell s({"Munich", "Vienna", "Zurich", "Berlin"});
        s.enter();
        // The first fetch is answered at once; only later ones are held.
        QTRY_COMPARE(s.weather().weathercity->text(), QStringLiteral("City of Munich"));
        s.stub.mode = StubServer::Mode::Hold;
        // Cleared so the valid count below sees only answers from here on.
        s.weather().ListBox2.clear();
        // F8 thrice while waiting: the third place, never a late earlier answer.
        s.press(vk::F8);
        s.press(vk::F8);
        s.press(vk::F8);
        // Location moves with each press, before any answer arrives.
        QCOMPARE(s.weather().Location, QStringLiteral("Berlin"));
        // Waits until Berlin's request is held; how many earlier ones are held by then is not
        // fixed, so the release order is built from the current size.
        QTRY_VERIFY(!s.stub.held.isEmpty() && s.stub.held.last().second.contains("Berlin"));
        QList<int> all;
        // Indices from the newest down to 0, e.g. {2, 1, 0} for three held requests.
        for (int i = s.stub.held.size() - 1; i >= 0; --i)
            all << i;
        s.stub.release(all); // the newest first, the older ones after it
        QTRY_COMPARE(s.weather().weathercity->text(), QStringLiteral("City of Berlin"));
        // Gives the older answers time to arrive after Berlin's.
        QTest::qWait(50);
        QCOMPARE(s.weather().weathercity->text(), QStringLiteral("City of Berlin"));
        // The older answers are neither shown nor written to the dump.
        QCOMPARE(s.weather().ListBox2.count(QStringLiteral("valid")), 1);
    }

    void aLateAnswerOfAnEarlierPlaceIsDropped()
    {
        Shell s;
        // Hold is set before enter(), so even the first request waits.
        s.stub.mode = StubServer::Mode::Hold;
        s.enter();
        QTRY_COMPARE(s.stub.held.size(), 1); // A
        s.press(vk::F8);                     // B
        QTRY_COMPARE(s.stub.held.size(), 2);
        // Munich (index 1) is answered first, then Bad Tölz (index 0).
        s.stub.release({1, 0});
        QTRY_COMPARE(s.weather().weathercity->text(), QStringLiteral("City of Munich"));
        QTest::qWait(50);
        // The late Bad Tölz answer does not replace Munich.
        QCOMPARE(s.weather().weathercity->text(), QStringLiteral("City of Munich"));
        QCOMPARE(s.weather().ListBox2.count(QStringLiteral("valid")), 1);
    }

    // The keys with Weathermover in; each stops.
    void keys_data()
    {
        QTest::addColumn<QList<quint16>>("keys");
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("fetches");
        // Default places are Bad Tölz, Munich, Berlin; F8 steps forward, F9 back, and fetches
        // counts enter()'s own fetch plus one per key that moves or stays at an end.
        QTest::newRow("F8") << QList<quint16>{vk::F8} << "Munich" << 2;
        QTest::newRow("F8 F9") << QList<quint16>{vk::F8, vk::F9} << "Bad Tölz" << 3;
        // F9 on the first place stays there but still fetches again, hence 2.
        QTest::newRow("F9 on the first") << QList<quint16>{vk::F9} << "Bad Tölz" << 2;
        QTest::newRow("F8 on the last fetches it again")
            << QList<quint16>{vk::F8, vk::F8, vk::F8} << "Berlin" << 4;
        // F3 brings no fetch; C after it pushes the wheel and moves to the next place.
        QTest::newRow("wheel push: next place") << QList<quint16>{vk::F3, vk::C} << "Munich" << 2;
    }
    void keys()
    {
        QFETCH(QList<quint16>, keys);
        QFETCH(int, fetches);
        Shell s;
        s.enter();
        // Waits for the answer to enter()'s own fetch before any key.
        QTRY_COMPARE(s.weather().ListBox2.count(QStringLiteral("valid")), 1);
        for (quint16 key : keys) {
            const qsizetype shown = s.weather().ListBox2.count(QStringLiteral("valid"));
            s.press(key);
            // The wheel animation must end before the next key is pressed.
            QTRY_VERIFY(!s.weather().wheel(QStringLiteral("MinMaxWeatherImage1"))->isAnimating());
            // Each fetch is answered before the next key, so none is dropped.
            if (key != vk::F3)
                QTRY_COMPARE(s.weather().ListBox2.count(QStringLiteral("valid")), shown + 1);
        }
        // QTEST compares Edit22 with the place column of the current row.
        QTEST(s.weather().Edit22, "place");
        QTRY_COMPARE(s.stub.targets.size(), fetches);
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Weather));
    }

    void qLeavesForTheMediaMenu()
    {
        Shell s;
        s.enter();
        // F3 then Q leaves the weather screen.
        s.press(vk::F3);
        s.press(vk::Q);
        // The mover may already be parked when polled, so either state passes.
        QTRY_VERIFY(s.mover()->isMovingOut() || s.mover()->isParked());
        finishSlide(s.mover());
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Media));
    }

    void theWeatherItemOpensOnlyOnline()
    {
        Shell s;
        s.fake.connection.network = 20; // NetworkManager: disconnected
        // tick makes the watch read the fake connection at once, without waiting for its own
        // timing.
        s.app->online().onlineWatch().tick();
        QVERIFY(!s.app->online().online());
        QVERIFY(s.fake.sound.played.last().endsWith(QLatin1String("disconnected.wav")));
        s.app->SetScreen(pageOf(ScreenId::Media));
        // Six F8 presses on the media menu reach item 6, the weather item.
        for (int i = 0; i < 6; ++i)
            s.press(vk::F8);
        s.press(vk::F3);
        s.press(vk::C);
        // A fixed wait, since staying on the media screen leaves nothing to poll for.
        QTest::qWait(600);
        QCOMPARE(s.app->currentScreen(), pageOf(ScreenId::Media));
        // A different connection value, after which tick plays connected.wav.
        s.fake.connection.network = 70;
        s.app->online().onlineWatch().tick();
        QVERIFY(s.fake.sound.played.last().endsWith(QLatin1String("/connected.wav")));
        s.press(vk::F3);
        s.press(vk::C);
        // The same F3 C now opens the weather screen at the first place.
        QTRY_COMPARE(s.app->currentScreen(), pageOf(ScreenId::Weather));
        QCOMPARE(s.weather().Edit22, QStringLiteral("Bad Tölz"));
    }

    void theListKeepsTheNewestLines()
    {
        Shell s;
        WeatherScreen &w = s.weather();
        // Fills the list to ten lines short of its cap before the 36-line dump comes.
        for (int i = 0; i < WeatherScreen::kListBox2Lines - 10; ++i)
            w.ListBox2 << QString::number(i);
        s.enter();
        // The dump is complete once its last 31-dash line is in.
        QTRY_COMPARE(w.ListBox2.last(), QString(31, '-'));
        // The list holds at kListBox2Lines by dropping its oldest lines.
        QCOMPARE(w.ListBox2.size(), WeatherScreen::kListBox2Lines);
        QCOMPARE(w.ListBox2.first(), QStringLiteral("26")); // 36 lines came, 26 went
        // The new dump's first line sits 36 lines from the end.
        QCOMPARE(w.ListBox2.at(WeatherScreen::kListBox2Lines - 36), QStringLiteral("valid"));
    }
};

QTEST_MAIN(TestWeatherScreen)
#include "tst_weatherscreen.moc"
