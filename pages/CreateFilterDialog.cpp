#include "pages/CreateFilterDialog.h"

#include "pages/BlackAndWhiteDialog.h"
#include "pages/ColorFilmDialog.h"

std::shared_ptr<FilterDialog> CreateFilterDialog(QWidget* parent, int filterType)
{
    switch (filterType) {
    case 1:
        return std::make_shared<ColorFilmDialog>(parent);
    case 0:
        return std::make_shared<BlackAndWhiteDialog>(parent);
    default:
        return std::make_shared<FilterDialog>(parent);
    }
}
