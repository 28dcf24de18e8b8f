/*
 * Builds labels that show their text as plain text. Both richer factories start from the
 * two-argument one, so each label they return keeps Qt::PlainText. One adds a white stylesheet
 * face, the other a pixel-sized font that leaves the colour to the palette.
 */
#include "controls/plainlabel.h"

#include <QFont>
#include <QLabel>

namespace velmo {

QLabel *plainLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *plainLabel(const QString &name, const QString &text, QWidget *parent, const QRect &at,
                   int pixelSize)
{
    QLabel *label = plainLabel(name, parent);
    label->setText(text);
    label->setGeometry(at);
    // A stylesheet colour overrides the palette, so later palette changes do not recolour this
    // label; pixelSize 20 gives "font-size: 20px".
    label->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(pixelSize));
    return label;
}

QLabel *sizedLabel(QWidget *parent, const QString &name, const QRect &at, int pixelSize,
                   Qt::Alignment align)
{
    QLabel *label = plainLabel(name, parent);
    label->setGeometry(at);
    label->setAlignment(align);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace velmo
