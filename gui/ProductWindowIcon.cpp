/*
 * Builds one QIcon from four sizes of the product picture so the window system can choose the size
 * nearest its need.
 */
#include "gui/ProductWindowIcon.h"

#include <QPixmap>

QIcon ProductWindowIcon()
{
    QIcon icon(QPixmap(":/icons/velarix_128.png"));
    for (const char* path : {":/icons/velarix_48.png", ":/icons/velarix_24.png", ":/icons/velarix_16.png"})
        icon.addPixmap(QPixmap(path), QIcon::Normal, QIcon::Off);
    return icon;
}
