/*
 * Checks QMColor, a model number with four 16-bit components: its defaults, its text form written
 * and parsed, and its conversion to 8-bit RGB and to float pixels. Conversion between models goes
 * through the global ColorModelConverter pointer, which the conversion fixture sets per test and
 * resets afterwards.
 */
#include "core/support/QMColor.h"

#include "core/support/Pixel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using Components = std::array<std::int16_t, 4>;

// Sets the fields directly, so components keep values the three-component constructor would cut to
// a byte.
QMColor MakeColor(int model, Components components)
{
    QMColor color;
    color.model = model;
    color.components = components;
    return color;
}

TEST(QMColorTest, DefaultIsLightGrey)
{
    const QMColor color;
    EXPECT_EQ(color.model, 0);
    EXPECT_EQ(color.components, (Components {192, 192, 192, 0}));
}

TEST(QMColorTest, ComponentConstructorKeepsTheLowByte)
{
    // Only the low byte is kept: 300 & 255 = 44 and -1 & 255 = 255.
    const QMColor color(300, -1, 128);
    EXPECT_EQ(color.model, 0);
    EXPECT_EQ(color.components, (Components {44, 255, 128, 0}));
}

TEST(QMColorTest, TextFormHasThePrefixAndABlankAfterEachUsedComponent)
{
    const struct
    {
        int model;
        Components components;
        const char* text;
    } cases[] = {
        {0, {10, 20, 30, 0}, "RGB: 10 20 30 "},
        {0, {192, 192, 192, 0}, "RGB: 192 192 192 "},
        {1, {200, 100, 50, 0}, "HSB: 200 100 50 "},
        {2, {0, 0, 0, 255}, "CMYK: 0 0 0 255 "},
        {3, {50, -20, 7, 9}, "Lab: 50 -20 7 "},
        {4, {128, 5, 6, 7}, "Gray: 128 "},
        {7, {1, 2, 3, 4}, "1 2 3 "},
        {-1, {1, 2, 3, 4}, "1 2 3 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeColor(c.model, c.components).ToText(), QString::fromLatin1(c.text)) << c.text;
}

TEST(QMColorTest, ParsesTheTextForm)
{
    const QMColor start = MakeColor(0, {1, 2, 3, 4});
    const struct
    {
        const char* text;
        int model;
        Components components;
    } cases[] = {
        {"HSB: 200 100 50", 1, {200, 100, 50, 4}},
        {"CMYK: 0 0 0 255 ", 2, {0, 0, 0, 255}},
        {"  Lab:   9  8   7   ", 3, {9, 8, 7, 4}},
        // Only the model's components are read; the others keep their values.
        {"Gray: 77 88 99", 4, {77, 2, 3, 4}},
        // A component that cannot be read becomes 0.
        {"RGB: 12", 0, {12, 0, 0, 4}},
        {"RGB: 5 x 7", 0, {5, 0, 7, 4}},
        {"RGB: 40000 -7 255", 0, {0, -7, 255, 4}},
        // Unknown, misspelt or empty model words leave the colour unchanged.
        {"", 0, {1, 2, 3, 4}},
        {"   ", 0, {1, 2, 3, 4}},
        {"Lab 10 20 30", 0, {1, 2, 3, 4}},
        {"rgb: 10 20 30", 0, {1, 2, 3, 4}},
        {"HSV: 10 20 30", 0, {1, 2, 3, 4}},
        {"10 20 30", 0, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        QMColor color = start;
        color.FromText(QString::fromLatin1(c.text));
        EXPECT_EQ(color.model, c.model) << '"' << c.text << '"';
        EXPECT_EQ(color.components, c.components) << '"' << c.text << '"';
    }
}

TEST(QMColorTest, TextFormReadsBackForEveryModel)
{
    for (int model = 0; model <= 4; ++model) {
        // Unused components are 0.
        const Components components = model == 2   ? Components {11, 22, 33, 44}
                                      : model == 4 ? Components {11, 0, 0, 0}
                                                   : Components {11, 22, 33, 0};
        const QMColor written = MakeColor(model, components);
        QMColor read = MakeColor(0, {0, 0, 0, 0});
        read.FromText(written.ToText());
        EXPECT_EQ(read.model, model);
        EXPECT_EQ(read.components, written.components) << model;
    }
}

class QMColorConversionTest : public testing::Test
{
protected:
    // The converter is process-wide, so it is cleared after each test.
    void TearDown() override { ColorModelConverter = nullptr; }

    static inline int sourceModel = -1;
    static inline int targetModel = -1;
    static inline Components source {};

    // Gives each component plus 100 in the target model, untouched fourth component.
    static void AddHundred(int fromModel, const std::int16_t from[4], int toModel, std::int16_t to[4])
    {
        // Records what the converter received, so tests can check the source and target models.
        sourceModel = fromModel;
        targetModel = toModel;
        for (int k = 0; k < 4; ++k)
            source[k] = from[k];
        for (int k = 0; k < 3; ++k)
            to[k] = std::int16_t(from[k] + 100);
    }

    static void LeavesOutputUntouched(int, const std::int16_t[4], int, std::int16_t[4]) { }
};

TEST_F(QMColorConversionTest, ToRgb8GoesThroughTheConverterAndKeepsLowBytes)
{
    // Model 1 is not RGB, so ToRgb8 calls the converter with target 0: 200 + 100 = 300, -101 + 100
    // = -1, 10 + 100 = 110, then each keeps its low byte.
    ColorModelConverter = &AddHundred;
    const QMColor color = MakeColor(1, {200, -101, 10, 0});
    unsigned char r = 0, g = 0, b = 0;
    color.ToRgb8(r, g, b);
    EXPECT_EQ(sourceModel, 1);
    EXPECT_EQ(targetModel, 0);
    EXPECT_EQ(source, (Components {200, -101, 10, 0}));
    EXPECT_EQ(r, 44);  // 300 & 255
    EXPECT_EQ(g, 255); // -1 & 255
    EXPECT_EQ(b, 110);
}

TEST_F(QMColorConversionTest, ToFloatsWritesOneSamplePerChannelFromTheFirstSampleOn)
{
    ColorModelConverter = &AddHundred;
    // Alpha first: the colour still goes to samples 0 to 2, and sample 3 keeps its value.
    Pixel<float> pixel(PixelLayout::Make(0, 3, true, 1, 0));
    for (int k = 0; k < 4; ++k)
        pixel[k] = -1.0f;
    // Each float is the byte divided by 255: 44 / 255 gives 0.17254902 and 110 / 255 gives
    // 0.43137255.
    MakeColor(1, {200, -101, 10, 0}).ToFloats(pixel);
    EXPECT_EQ(targetModel, 0);
    EXPECT_EQ(pixel[0], 0.1725490242242813f); // 300 & 255 = 44
    EXPECT_EQ(pixel[1], 1.0f);                // -1 & 255 = 255
    EXPECT_EQ(pixel[2], 0.4313725531101227f); // 110
    EXPECT_EQ(pixel[3], -1.0f);
}

TEST_F(QMColorConversionTest, ToFloatsConvertsToTheLayoutModel)
{
    ColorModelConverter = &AddHundred;
    Pixel<float> gray(PixelLayout::Make(4, 1, false));
    gray[1] = -1.0f;
    // The target model is the layout code, 4 here; -23 + 100 = 77 and 77 / 255 gives 0.30196080.
    // Only one channel is written, so sample 1 keeps -1.
    MakeColor(0, {-23, 5, 6, 0}).ToFloats(gray);
    EXPECT_EQ(targetModel, 4);
    EXPECT_EQ(gray[0], 0.3019607961177826f); // 77
    EXPECT_EQ(gray[1], -1.0f);
}

TEST_F(QMColorConversionTest, WhatTheConverterLeavesIsZero)
{
    ColorModelConverter = &LeavesOutputUntouched;
    unsigned char r = 1, g = 1, b = 1;
    // The output is zeroed before the converter runs, so components it never writes come out 0,
    // overwriting the 1s.
    MakeColor(3, {50, 60, 70, 0}).ToRgb8(r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    Pixel<float> pixel(PixelLayout::Make(0, 3, false));
    pixel[0] = pixel[1] = pixel[2] = -1.0f;
    MakeColor(3, {50, 60, 70, 0}).ToFloats(pixel);
    EXPECT_EQ(pixel[0], 0.0f);
    EXPECT_EQ(pixel[1], 0.0f);
    EXPECT_EQ(pixel[2], 0.0f);
}

TEST_F(QMColorConversionTest, WithoutAConverterOnlyTheOwnModelIsKnown)
{
    unsigned char r = 1, g = 1, b = 1;
    // With no converter, RGB passes through as is and any other model gives zeros.
    QMColor(10, 20, 30).ToRgb8(r, g, b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    MakeColor(1, {10, 20, 30, 0}).ToRgb8(r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    Pixel<float> pixel(PixelLayout::Make(0, 3, false));
    // 10 / 255 gives 0.03921569, and 20 and 30 scale the same way.
    QMColor(10, 20, 30).ToFloats(pixel);
    EXPECT_EQ(pixel[0], 0.03921568766236305f);
    EXPECT_EQ(pixel[1], 0.0784313753247261f);
    EXPECT_EQ(pixel[2], 0.11764705926179886f);
}

} // namespace
