/*
 * Widens a two-digit year in the locale's short date format to four digits, so "dd.MM.yy" becomes
 * "dd.MM.yyyy".
 */
#include "core/dateformat.h"

namespace velmo {

QString shortDateFormatOf(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace velmo
