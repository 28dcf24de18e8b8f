#pragma once

#include <QLocale>
#include <QString>

namespace velmo {

// The system's short date format with a four-digit year: the locale data of
// Linux writes "dd.MM.yy" where the car's own system always shows the
// century ("10.12.2008").
QString shortDateFormatOf(const QLocale &locale);

} // namespace velmo
