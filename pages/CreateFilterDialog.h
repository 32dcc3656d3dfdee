#pragma once

#include <memory>

class FilterDialog;
class QWidget;

// The dialog of a filter type with the parent: the film's page (Color Film for 1, Black and White
// for 0), a dialog without filter pages for a number that names no film. Deleting the last owner
// deletes it.
std::shared_ptr<FilterDialog> CreateFilterDialog(QWidget* parent, int filterType);
