#pragma once

#include "filter/Filter.h"
#include "filter/IGeneralFilter.h"

#include <memory>

class IHostAdapter;

// A new film filter with its parameters registered: Color Film for 1, Black and White for 0;
// empty for any other type.
std::shared_ptr<Filter> CreateFilter(int filterType);

// Starts the filter run of a film for the host (see the factory form in filter/GeneralFilter.h).
IGeneralFilter* CreateGeneralFilter(IHostAdapter* host, int filterType);
