#pragma once

#include "filter/Filter.h"

#include <memory>

// A new film filter with its parameters registered: the film of the type number
// (filter/FilmKind.h); empty for a number that names no film.
std::shared_ptr<Filter> CreateFilter(int filterType);
