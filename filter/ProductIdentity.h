#pragma once

#include "filter/ResourceSet.h"
#include "system/Folders.h"

#include <QString>

// The product's names, data folders and compiled-in resource sets.

// "Velarix 3".
QString ProductName();

// "Color Film" for 1, "Black and White Film" for 0 (neither translated), the translated
// "Unknown" for any other type.
QString FilterTypeName(int filterType);

// The product's resource set (credits text, product icons and logo) and the shared GUI set (tool
// icons, cursors, the maker's logo, the corner image). Start-up and every filter run register
// them; each cleanup balances one init.
ResourceSet& ProductResources();
ResourceSet& GuiResources();
void InitProductResources();
void CleanupProductResources();
void InitGuiResources();
void CleanupGuiResources();
