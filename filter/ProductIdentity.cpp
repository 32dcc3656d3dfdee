#include "filter/ProductIdentity.h"

#include <QCoreApplication>

QString ProductName()
{
    return QStringLiteral("Velarix 3");
}

QString FilterTypeName(int filterType)
{
    switch (filterType) {
    case 1:
        return QStringLiteral("Color Film");
    case 0:
        return QStringLiteral("Black and White Film");
    default:
        return QCoreApplication::translate("QObject", "Unknown");
    }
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
