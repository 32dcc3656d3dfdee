#pragma once

#include "core/support/QMColor.h"

#include <array>

// The six colours last picked with a colour control's swatch or eyedropper, the newest first. Read
// from the settings store (group "ColorHistory", keys "0" to "5", colour text) when made and
// written back when destroyed; entries that are missing or no colour text stay the default grey.
class ColorHistory
{
public:
    static constexpr int Size = 6;

    ColorHistory();
    ~ColorHistory();
    ColorHistory(const ColorHistory&) = delete;
    ColorHistory& operator=(const ColorHistory&) = delete;

    const QMColor& Entry(int index) const { return entries[index]; }
    // Puts the colour first and drops the oldest; the same colour twice takes two entries.
    void Add(const QMColor& colour);

private:
    std::array<QMColor, Size> entries;
};
