/*
 * Seeds every new map with the three empty per-locale meta maps.
 */
#include "core/parameters/ParameterMap.h"

#include "core/parameters/MetaKeys.h"

ParameterMap::ParameterMap()
{
    insert(KeySEls, QVariantMap());
    insert(KeySElc, QVariantMap());
    insert(KeySEld, QVariantMap());
}
