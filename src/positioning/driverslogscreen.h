#pragma once

#include "core/simplescreen.h"
#include "positioning/placeindex.h"

#include <QDateTime>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;

namespace velmo {

class Diagnostics;
class DriversLogKeys;
class NamedTimer;
class SystemClock;

// The drivers log's option column: the kilometre and clock read-outs over
// the seven entries the controller walks. A focused entry is drawn large and
// white, the others smaller and grey.
class LogOptions : public QWidget
{
    Q_OBJECT
public:
    // The controller's ring, in its order.
    enum Entry { ReturnEntry, ShowMap, Talk, SetTime, SetKm, Business, Force, EntryCount };

    explicit LogOptions(QWidget *parent = nullptr);

    QLabel *Panel97 = nullptr; // kilometres
    QLabel *panel95 = nullptr; // clock, "hh:mm"
    QLabel *forcepanel = nullptr;
    QLabel *talkpanel = nullptr;
    QLabel *panel94 = nullptr;
    QLabel *Panel89 = nullptr;
    QLabel *Panel88 = nullptr;
    QLabel *Panel91 = nullptr;
    QLabel *ReturnfromLog = nullptr;

    int focusedEntry() const { return m_focused; }
    QLabel *entry(int index) const;
    // Gives the focus to an entry; false (nothing moves) when it cannot
    // take it, hidden or disabled.
    bool focusEntry(int index);

signals:
    void clicked(int entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_focused = ReturnEntry;
};

// The drivers log (page 8): the place at the car's position, the record
// list and the option column; records of business trips go to month files
// in the program folder and, when asked, to a second folder. The first
// visit creates the map and shows it while the log builds.
class DriversLogScreen : public SimpleScreen
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Creates the map on its page; true when it is there.
        std::function<bool()> createMap;
        // The car's position; nothing before the first valid fix.
        std::function<std::optional<QPointF>()> position;
        // Moves the map view to the car while the map follows it.
        std::function<void()> followCar;
        std::function<void()> saveSettings;
        // A line for the CAN trace list.
        std::function<void(const QString &)> trace;
        std::function<void(const QString &)> speak;
        std::function<void()> stopSpeech;
        // The main menu's `log` symbol was clicked.
        std::function<void()> buildNearCameraList;
        // The kilometre counter the GPS keeps.
        double *totalKilometres = nullptr;
    };

    static const QString kStartPlaceText;
    static constexpr int kMaxListLines = 10000;

    explicit DriversLogScreen(QObject *parent = nullptr);
    ~DriversLogScreen() override;

    Hooks hooks;
    // Where the place names come from, asked on the first visit; a relative
    // name is taken from the program folder.
    std::function<QString()> placesFile;
    // The second folder as typed on "Dirs stuff"; empty: none.
    QString Edit8;
    void setClock(SystemClock *clock) { m_clock = clock; }

    // Widgets, by their names.
    QWidget *DriversLogPanel = nullptr;
    QLabel *Panel92 = nullptr;
    QListWidget *loglist = nullptr;
    QLabel *satnull = nullptr;
    QLabel *satmorethanzero = nullptr;
    QLabel *secondsatnum = nullptr;
    LogOptions *options = nullptr;
    // The symbol on the main menu while business logging is on.
    QLabel *log = nullptr;

    bool Global_log = false;
    bool TalkEnabled = false;
    QString LastPlace;
    QString LastSpoken;
    bool MapCreated = false;

    void LogTimerTimer();
    void WriteLogRecord(const QString &note);
    void SpeakPlace(const QString &place, bool force);
    void forcepanelClick();
    // One option entry clicked, by mouse or by the controller on the focused one.
    void clickEntry(int entry);
    void panel94Click();
    void TalkpanelClick();
    void Panel88Click();
    void ReturnfromLogClick();
    bool StepClockForward();
    bool StepClockBack();
    // "Set km": Panel97 and the counter one up or down; false when Panel97
    // holds no number.
    bool adjustKilometres(int delta);
    void MinMaxLOGImage1ButtonBack(quint16 meaning);

    // The list's entries, oldest first; the last one is kept in the settings.
    QStringList entries() const;
    void seedList(const QString &lastEntry);
    void showKilometres(const QString &text);
    void showClock(const QString &text);
    void showSatellites(bool none, const QString &count);

    PlaceIndexLoader &places() { return m_places; }
    DriversLogKeys *keys() const { return m_keys; }
    TBMW7erMovePanel *logMover() const;
    TBMW7erMovePanel *optionColumn() const;

signals:
    void systemLog(const QString &line);

protected:
    void build(ShellContext &shell) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activateRow(Navigation &nav);
    void firstVisit(Navigation &nav);
    void addListLine(const QString &line);
    void traceT(const QString &text);
    bool stepClock(int direction);
    QDateTime now() const;

    ShellContext *m_shell = nullptr;
    bool m_firstVisit = true;
    NamedTimer *m_logControlCreate = nullptr;
    SystemClock *m_clock = nullptr;
    PlaceIndexLoader m_places;
    DriversLogKeys *m_keys = nullptr;
    QString m_refusedEdit8;
};

} // namespace velmo
