#pragma once

#include "core/parameters/ParameterMap.h"

#include <QString>

// One listed file of the batch and the parameters stored for it.
struct ImageRecord
{
    QString path;            // exactly as listed
    ParameterMap parameters; // a fresh map until the dialog stores the image's parameters
};
