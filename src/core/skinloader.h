#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

namespace velmo {

// The pictures of a skin by the name of the element that shows them:
// "EZTexturePanel10", "MP3_Mover_Dir", and for the pictures of the menu
// layer panels and menu wheels "BMW7erSuperPanel1/0" ... "/7",
// "MinMaxImage1/0" ... "/6".
struct SkinImages
{
    QHash<QString, QImage> images;
    // One message per file that failed, in load order; any message means the
    // program must end without showing the shell.
    QStringList messages;

    QImage get(const QString &element) const { return images.value(element); }
};

// Loads every skin file in its fixed order from `skinFolder` (ending in
// "/"), each in its own block, collecting the message of every block that
// fails. Names are matched without regard to case.
SkinImages loadSkin(const QString &skinFolder);

// The single-picture wheels, in load order.
QStringList singlePictureWheels();

} // namespace velmo
