#pragma once

#include <memory>

class FilterDialog;
class QWidget;

// The dialog of a filter type with the parent: the Color Film page for 1, the Black and White page
// for 0, a dialog without filter pages for any other type. Deleting the last owner deletes it.
std::shared_ptr<FilterDialog> CreateFilterDialog(QWidget* parent, int filterType);
