#pragma once

#include <QString>

// The names of the maker, the product and the setting-file router. Code that builds a name, title, key
// or path from them takes them from here; every folder may include this header (QtCore only).
namespace ProductNames {

// The maker: "Quillmark".
inline QString Maker()
{
    return QStringLiteral("Quillmark");
}

// The product: "Velarix 3".
inline QString Product()
{
    return QStringLiteral("Velarix 3");
}

// The maker's name, a blank and the product's: "Quillmark Velarix 3".
inline QString MakerAndProduct()
{
    return Maker() + QLatin1Char(' ') + Product();
}

// The setting-file router: "Sortwick".
inline QString Router()
{
    return QStringLiteral("Sortwick");
}

} // namespace ProductNames
