#pragma once

#include "filter/ResourceSet.h"
#include "system/Folders.h"

#include <QString>

// The product's names, data folders and compiled-in resource sets.

// "Velarix 3".
QString ProductName();

// The title of the film of the type number (filter/FilmKind.h; not translated), the translated
// "Unknown" for a number that names no film.
QString FilterTypeName(int filterType);

// "Velarix 3 Manual.pdf": the manual's file name in the product folder of the all-users data folder.
QString ManualFileName();

// The maker's web domain, which is also the host of its web site.
QString MakerDomain();

// The product's page on the maker's web site: "http://www." + MakerDomain() + "/velarix".
QString ProductHomePageUrl();

// The name and category of the neutral setting: "Neutral" (not translated) and the empty string.
QString NeutralSettingName();
QString NeutralSettingCategory();

// The product's folder inside a data folder: dataFolder + "/Quillmark/" + ProductName(). An empty
// data folder (there is none) gives none, so that no path begins at the file-system root.
QString ProductFolder(const QString& dataFolder);

// The product's resource set (credits text, product icons and logo) and the shared GUI set (tool
// icons, cursors, the maker's logo, the corner image). Start-up and every filter run register
// them; each cleanup balances one init.
ResourceSet& ProductResources();
ResourceSet& GuiResources();
void InitProductResources();
void CleanupProductResources();
void InitGuiResources();
void CleanupGuiResources();
