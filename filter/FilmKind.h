#pragma once

#include <span>

// The filter type numbers of the films, as filter runs, the main window and the dialog factory
// pass them.
enum class FilmType
{
    BlackAndWhite = 0,
    ColorFilm = 1,
};

// One film the product offers: its filter type, the class name of its filter (which also names
// its settings groups and setting files), its title in window titles and run names, the label of
// the main window's button that runs it (translated by the window), and whether its images are
// grey, so that its curve editor edits the grey curve only.
struct FilmKind
{
    FilmType type;
    const char* className;
    const char* title;
    const char* buttonLabel;
    bool monochrome;

    int TypeNumber() const { return static_cast<int>(type); }
};

// Every film the product offers, in the order of their type numbers.
std::span<const FilmKind> FilmKinds();
// The film of a filter type number, or null for a number that names no film.
const FilmKind* FindFilmKind(int filterType);
// The film of a type.
const FilmKind& FilmKindOf(FilmType type);
