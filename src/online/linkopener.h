#pragma once

#include <QString>

namespace velmo {

// Where "Follow link" sends an article's address: the online module opens it
// in the browser; alone, the news reader shows it.
class LinkOpener
{
public:
    virtual ~LinkOpener() = default;
    virtual void OpenLinkInBrowser(const QString &url, const QString &caption) = 0;
};

} // namespace velmo
