#pragma once

#include <QIcon>

// The product's window icon: the 128-pixel picture with the 48, 24 and 16-pixel ones added, from
// the product's compiled-in resources (registered by the caller).
QIcon ProductWindowIcon();
