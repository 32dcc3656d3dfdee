/*
 * Returns the default QLocale's name, mapping the language-less C locale to en_US.
 */
#include "filter/LocaleName.h"

#include <QLocale>

QString CurrentLocaleName()
{
    const QLocale locale;
    if (locale.language() == QLocale::C) {
        return QStringLiteral("en_US");
    }
    return locale.name();
}
