/*
 * Derives the product's names and folders from the shared product naming and the film table, and
 * keeps the two resource sets. Film titles come untranslated from the film table; only the
 * "Unknown" fallback is translated. Each resource set is a function-local static, so every init
 * and cleanup call reaches the same counter.
 */
#include "filter/ProductIdentity.h"

#include "filter/FilmKind.h"
#include "identity/ProductNames.h"

#include <QCoreApplication>

QString ProductName()
{
    return ProductNames::Product();
}

QString FilterTypeName(int filterType)
{
    if (const FilmKind* film = FindFilmKind(filterType))
        return QString::fromLatin1(film->title);
    // The "QObject" context must match the one the translation files use for this text.
    return QCoreApplication::translate("QObject", "Unknown");
}

QString ManualFileName()
{
    return ProductNames::Product() + QStringLiteral(" Manual.pdf");
}

QString MakerDomain()
{
    return QStringLiteral("quillmark.example");
}

QString ProductHomePageUrl()
{
    return QStringLiteral("http://www.%1/velarix").arg(MakerDomain());
}

QString NeutralSettingName()
{
    return QStringLiteral("Neutral");
}

QString NeutralSettingCategory()
{
    return QString();
}

QString ProductFolder(const QString& dataFolder)
{
    // Without this guard an empty folder would give a path starting at "/".
    if (dataFolder.isEmpty())
        return {};
    return dataFolder + '/' + ProductNames::Maker() + '/' + ProductName();
}

ResourceSet& ProductResources()
{
    static ResourceSet set;
    return set;
}

ResourceSet& GuiResources()
{
    static ResourceSet set;
    return set;
}

void InitProductResources()
{
    ProductResources().Init();
}

void CleanupProductResources()
{
    ProductResources().Cleanup();
}

void InitGuiResources()
{
    GuiResources().Init();
}

void CleanupGuiResources()
{
    GuiResources().Cleanup();
}
