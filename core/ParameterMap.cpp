/*
 * Starts every map with an empty QVariantMap under each of KeySEls, KeySElc and KeySEld.
 */
#include "core/ParameterMap.h"

#include "core/MetaKeys.h"

ParameterMap::ParameterMap()
{
    insert(KeySEls, QVariantMap());
    insert(KeySElc, QVariantMap());
    insert(KeySEld, QVariantMap());
}
