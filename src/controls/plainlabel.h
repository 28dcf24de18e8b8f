#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace velmo {

// A label that shows its text as written: names, titles and tags come from
// outside and must never be read as rich text.
QLabel *plainLabel(const QString &name, QWidget *parent);
// The same with its text, place and a white face of `pixelSize` pixels.
QLabel *plainLabel(const QString &name, const QString &text, QWidget *parent, const QRect &at,
                   int pixelSize = 20);

} // namespace velmo
