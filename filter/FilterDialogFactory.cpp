/*
 * Keeps one process-wide dialog factory in a function-local static. SetFilterDialogFactory
 * replaces it, and CreateRegisteredFilterDialog calls it or returns null while it is empty.
 */
#include "filter/FilterDialogFactory.h"

#include <utility>

namespace {

FilterDialogFactory& RegisteredFactory()
{
    static FilterDialogFactory factory;
    return factory;
}

} // namespace

void SetFilterDialogFactory(FilterDialogFactory factory)
{
    RegisteredFactory() = std::move(factory);
}

std::shared_ptr<IFilterDialog> CreateRegisteredFilterDialog(QWidget* parent, int filterType)
{
    const FilterDialogFactory& factory = RegisteredFactory();
    return factory ? factory(parent, filterType) : nullptr;
}
