#pragma once

class ParameterMap;

// Maps the film format (CGff) and colour system (CGcs) values of the previous version's settings
// to this version's codes; keys the map does not hold are not added.
void UpgradePreviousVersionFilmValues(ParameterMap* map);
