#pragma once

#include <memory>

class FilterDialog;
class QWidget;

// The dialog of a filter type with the parent; deleting the last owner deletes the dialog. Every
// type gets the plain filter dialog for now.
std::shared_ptr<FilterDialog> CreateFilterDialog(QWidget* parent, int filterType);
