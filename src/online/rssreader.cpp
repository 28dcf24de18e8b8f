/*
 * Turns the feed held in RssReader into one display step per timer tick, without touching widgets.
 * setFeed resets the position to item 1. Each RSSTimerTimer call first chooses the pace from
 * ReadAloud and Speaking. Unless it is waiting for speech, it then fills a Shown from item
 * CurrentItem and advances, wrapping past the last item back to 1.
 */
#include "online/rssreader.h"

namespace velmo {

namespace {
// True only for non-empty text made of digits alone; such a category is replaced by the channel
// title.
bool onlyDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}
} // namespace

void RssReader::setFeed(TRSSItemList feed)
{
    FeedItems = std::move(feed);
    CurrentItem = 1;
}

RssReader::Step RssReader::RSSTimerTimer()
{
    Step step;
    if (ReadAloud && Speaking) {
        step.pace = Pace::WaitForSpeech;
        step.interval = 1000;
        return step;
    }
    if (ReadAloud) {
        step.pace = Pace::AfterSpeech;
        step.interval = 2000;
    }
    // Count is items + 1, so with 3 items a CurrentItem of 4 wraps to 1; a value below 1, left by
    // a step backwards, wraps to 1 too.
    if (CurrentItem >= FeedItems.Count || CurrentItem < 1)
        CurrentItem = 1;

    Shown shown;
    shown.number = CurrentItem;
    // A feed without items shows an empty one.
    const TRSSItem item = CurrentItem - 1 < FeedItems.Items.size()
                              ? FeedItems.Items.at(CurrentItem - 1)
                              : TRSSItem{QString(), QString(), QString(), QString(), kNoPhotoUrl};
    CurrentLink = item.Link;
    BrowserCaption = FeedItems.ChannelTitle + u'-' + item.Category;
    shown.header = item.Title;
    shown.memo = item.Description;
    // Count - 1 is the number of items, so item 2 of 3 reads "  2/3".
    shown.position = QStringLiteral("  %1/%2").arg(CurrentItem).arg(FeedItems.Count - 1);
    shown.category = item.Category.isEmpty() || onlyDigits(item.Category) ? FeedItems.ChannelTitle
                                                                          : item.Category;
    if (ReadAloud) {
        shown.speak = true;
        shown.speech = {item.Title + u'.', item.Description};
    }
    CurrentPhotoURL = item.PhotoURL;
    shown.photoUrl = item.PhotoURL;
    step.shown = shown;
    ++CurrentItem;
    return step;
}

} // namespace velmo
