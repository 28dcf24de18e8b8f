#pragma once

#include "online/rssfeed.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

// The item display of the news reader without its widgets: which item
// shows next, its texts, the pace of the timer and what is said.
class RssReader
{
public:
    TRSSItemList FeedItems;
    int CurrentItem = 1; // 1-based: the item shown next
    bool ReadAloud = false;
    bool Speaking = false;
    QString CurrentLink;
    QString CurrentPhotoURL;
    QString BrowserCaption;

    enum class Pace {
        WaitForSpeech, // restart with 1000 ms, nothing shown
        Steady,        // 20000 ms, a running 20000 ms timer left alone
        AfterSpeech,   // restart with 2000 ms
    };

    struct Shown
    {
        int number = 0;   // the item's number, 1-based
        QString header;   // rssmemoheader
        QString memo;     // RSSMemo
        QString position; // Label60
        QString category; // Label68
        QString photoUrl;
        bool speak = false;
        QStringList speech;
    };

    struct Step
    {
        Pace pace = Pace::Steady;
        int interval = 20000;
        std::optional<Shown> shown;
    };

    // RSSTimerTimer without the widgets: decides the pace and, unless the
    // reader waits for speech, shows item CurrentItem and moves on.
    Step RSSTimerTimer();

    // A new feed: item 1 next.
    void setFeed(TRSSItemList feed);
};

} // namespace velmo
