#include "controls/plainlabel.h"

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
    label->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(pixelSize));
    return label;
}

} // namespace velmo
