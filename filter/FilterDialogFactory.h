#pragma once

#include "filter/IFilterDialog.h"

#include <functional>
#include <memory>

class QWidget;

// Makes the dialog of a filter type number (filter/FilmKind.h) with the given parent.
using FilterDialogFactory = std::function<std::shared_ptr<IFilterDialog>(QWidget* parent, int filterType)>;

// The dialog library registers its factory here; an empty factory unregisters it.
void SetFilterDialogFactory(FilterDialogFactory factory);

// The dialog from the registered factory; null when no factory is registered.
std::shared_ptr<IFilterDialog> CreateRegisteredFilterDialog(QWidget* parent, int filterType);
