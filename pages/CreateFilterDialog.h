#pragma once

#include <memory>

class FilterDialog;
class QWidget;

// The dialog of a filter type number (filter/FilmKind.h) with the parent: the film's page, a
// dialog without filter pages for a number that names no film. Deleting the last owner deletes it.
std::shared_ptr<FilterDialog> CreateFilterDialog(QWidget* parent, int filterType);
