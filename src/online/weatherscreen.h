#pragma once

#include "core/simplescreen.h"
#include "online/forecast.h"

#include <QImage>
#include <QStringList>

#include <array>
#include <functional>

class QLabel;

namespace velmo {

class WeatherService;

// The weather screen: the current conditions and four days for one place of
// the place list, fetched without waiting; the wheel and the turns step
// through the places.
class WeatherScreen : public SimpleScreen
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<QStringList()> places;   // weatherlistbox
        std::function<QString()> language;     // WeatherLanguage
        std::function<bool()> creditOpenMeteo; // the source asks for its credit
    };
    WeatherScreen(WeatherService *service, Hooks hooks, QObject *parent = nullptr);

    // Fetches the weather for Edit22 and fills the screen once it answers.
    void Button40Click();
    void MinMaxWeatherImage1ButtonBack(quint16 meaning);
    bool hasKeys() const override { return true; }
    KeyFlow handleKey(quint16 key) override;

    // The network type and the connection light in the title bar.
    void setNetworkType(const QString &type);
    void showSignalPicture(const QImage &picture);

    // The hidden state of the screen.
    QString Edit22;
    QString ISO_639_1_langauge;
    QString Location;
    int selectedPlace = -1; // weatherlistbox's ItemIndex
    QStringList ListBox2;
    static constexpr int kListBox2Lines = 10000;

    QLabel *weathercity = nullptr;
    QLabel *weatherdatetime = nullptr;
    QLabel *Label92 = nullptr;
    QLabel *level4 = nullptr;
    QLabel *waitbar = nullptr;
    QLabel *credit = nullptr;
    std::array<QLabel *, 5> wimage{};
    std::array<QLabel *, 5> wlabel{};
    std::array<QLabel *, 5> daymax{}; // day0max ... day4max
    std::array<QLabel *, 5> daymin{}; // [0] unused; day1min ... day4min
    std::array<QLabel *, 5> dayday{}; // [0] unused; day1day ... day4day
    // The file name each weather picture shows ("na.gif" when none).
    std::array<QString, 5> shownPicture;

signals:
    // A click on the title: the park-distance bars' display test.
    void parkDistanceDemo();

protected:
    void build(ShellContext &shell) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showReply(const ForecastResult &result);
    void showPicture(int index, const QString &icon);
    void addLine(const QString &line);
    bool stepPlace(int direction);
    void selectFirstPlace();

    WeatherService *m_service;
    Hooks m_hooks;
    bool m_waiting = false;
};

} // namespace velmo
