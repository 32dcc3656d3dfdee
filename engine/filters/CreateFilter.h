#pragma once

#include "filter/Filter.h"

#include <memory>

// A new film filter with its parameters registered: Color Film for 1, Black and White for 0;
// empty for any other type.
std::shared_ptr<Filter> CreateFilter(int filterType);
