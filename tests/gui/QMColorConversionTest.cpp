/*
 * Checks QMColor conversion: a QColor maps to model 0 with its alpha dropped, and another model
 * goes through the ColorModelConverter hook.
 */
#include "gui/QMColorConversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

void SwapToBgr(int, const std::int16_t from[4], int, std::int16_t to[4])
{
    to[0] = from[2];
    to[1] = from[1];
    // With from[0] = 1 this stores 257; the expected blue of 1 shows that only the low byte
    // reaches the QColor.
    to[2] = std::int16_t(from[0] + 256); // the high byte is dropped
}

TEST(QMColorConversion, TakesRedGreenAndBlueAsRgb)
{
    const QMColor color = ToQMColor(QColor(10, 20, 30, 40));
    EXPECT_EQ(color.model, 0);
    EXPECT_EQ(color.components, (std::array<std::int16_t, 4> {10, 20, 30, 0}));
}

TEST(QMColorConversion, GivesTheOpaqueRgbConversion)
{
    ColorModelConverter = &SwapToBgr;
    QMColor color;
    color.model = 1;
    color.components = {1, 2, 3, 0};
    const QColor converted = ToQColor(color);
    // The hook is global, so it is reset before checking and no later test sees the stub.
    ColorModelConverter = nullptr;
    EXPECT_EQ(converted, QColor(3, 2, 1, 255));
}

} // namespace
