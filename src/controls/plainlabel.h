#pragma once

#include <QRect>
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

namespace velmo {

// A label that shows its text as written: names, titles and tags come from
// outside and must never be read as rich text.
QLabel *plainLabel(const QString &name, QWidget *parent);
// The same with its text, place and a white face of `pixelSize` pixels.
QLabel *plainLabel(const QString &name, const QString &text, QWidget *parent, const QRect &at,
                   int pixelSize = 20);
// A plain-text label at its place with a face of `pixelSize` pixels and no
// colour of its own: the colour scheme gives it.
QLabel *sizedLabel(QWidget *parent, const QString &name, const QRect &at, int pixelSize,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace velmo
