/*
 * Stores the control's one key, which GetKeys returns as a one-element list.
 */
#include "controls/ParameterControl.h"

ParameterControl::ParameterControl(int key)
    : key(key)
{
}

QVector<int> ParameterControl::GetKeys() const
{
    return {key};
}
