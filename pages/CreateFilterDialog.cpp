#include "pages/CreateFilterDialog.h"

#include "dialog/FilterDialog.h"

std::shared_ptr<FilterDialog> CreateFilterDialog(QWidget* parent, int filterType)
{
    return std::make_shared<FilterDialog>(parent);
}
