#include "engine/filters/CreateFilter.h"

#include "engine/filters/BlackAndWhite.h"
#include "engine/filters/ColorFilm.h"

std::shared_ptr<Filter> CreateFilter(int filterType)
{
    std::shared_ptr<Filter> filter;
    if (filterType == 1)
        filter = std::make_shared<ColorFilm>();
    else if (filterType == 0)
        filter = std::make_shared<BlackAndWhite>();
    else
        return filter;
    filter->SetFilterType(filterType);
    filter->RegisterParameters();
    return filter;
}
