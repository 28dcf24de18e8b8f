#pragma once

#include "core/simplescreen.h"
#include "media/radiologic.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

class QLabel;

namespace velmo {

class NamedTimer;
class RadioTuner;
class StreamPlayer;
class TBMW7erListbox_nofile;

// The web radio (page 17): the station list of "url/stations.ini" on
// InternetradioMover and the player panel WebradioPlayerMover with the
// station's name and picture, the title, the artist's picture and the
// rates. WinampTimer pops the player's news every 200 ms, shows what it
// says (connecting, buffering, a failure in words) and logs each new title
// to "url/webradio.log".
class WebRadioScreen : public SimpleScreen
{
    Q_OBJECT
public:
    WebRadioScreen(StreamPlayer &player, QObject *parent = nullptr);

    // --- what the rest of the program lends ---
    std::function<void()> stopOtherPlayers; // music and film: one source at a time
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    void PlayStation();
    void WinampTimerTimer();
    void AppendRadioLog(const QString &text);
    // Stops the station and its timer (the player wheel's Home, music or a
    // film starting, the program ending).
    void stopRadio();
    bool radioPlaying() const;

    void MinMaxWebRadioImage1ButtonBack(quint16 meaning);
    void MinMaxWebPlayRadioImage1ButtonBack(quint16 meaning);
    void InternetradioMoverMoveInComplete();
    void WebradioPlayerMoverMoveInComplete();

    bool hasKeys() const override { return true; }
    KeyFlow handleKey(quint16 key) override;
    void applySkin(const SkinImages &skin) override;
    void shutdown() override;

    RadioTuner &tuner() { return *m_tuner; }

    // --- state ---
    QString LastRadioTitle;
    QList<radio::Station> stationList;
    QStringList stations; // pictures of "stations"
    QStringList stars;    // pictures of "stars"
    // The diagnostic lines (NOT PLAYING), newest last.
    QStringList Memo1;
    static constexpr int kMemo1Lines = 10000;

    // --- controls ---
    TBMW7erListbox_nofile *BMW7erListbox_webradio = nullptr;
    QLabel *channel = nullptr;
    QLabel *Image38 = nullptr;
    QLabel *Label100 = nullptr;
    QLabel *Image39 = nullptr;
    QLabel *Label102 = nullptr;
    NamedTimer *WinampTimer = nullptr;

protected:
    void build(ShellContext &shell) override;

signals:
    // A line for the diagnostic memo on the news page.
    void memoLineAdded(const QString &line);

private:
    void readStations();
    void clearShown();
    void addMemoLine(const QString &line);
    bool showPicture(QLabel *label, const QString &path);

    StreamPlayer &m_player;
    RadioTuner *m_tuner = nullptr;
    bool m_notPlayingNoted = false;
};

} // namespace velmo
