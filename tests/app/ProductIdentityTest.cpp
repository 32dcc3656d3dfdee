/*
 * Checks the fixed names, numbers and texts that the application class reports. It also checks how
 * the shared and user data folders follow the XDG environment variables, and that every
 * compiled-in picture loads with its expected size and alpha channel. The credits text and the
 * window icon's size list are checked as well.
 */
#include "app/BaseGraphicsApplication.h"
#include "filter/FilmKind.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(ProductIdentity, NamesAndNumbers)
{
    EXPECT_EQ(BaseGraphicsApplication::ProductName(), "Velarix 3");
    EXPECT_EQ(BaseGraphicsApplication::FilterTypeName(1), "Color Film");
    EXPECT_EQ(BaseGraphicsApplication::FilterTypeName(0), "Black and White Film");
    // An index equal to the number of film kinds is one past the last, so it falls back to
    // "Unknown", as -1 does.
    EXPECT_EQ(BaseGraphicsApplication::FilterTypeName(FilmKinds().size()), "Unknown");
    EXPECT_EQ(BaseGraphicsApplication::FilterTypeName(-1), "Unknown");
    EXPECT_EQ(BaseGraphicsApplication::ManualFileName(), "Velarix 3 Manual.pdf");
    // Only the scheme and the last path part of the home page address are fixed, so the host is
    // left open.
    EXPECT_TRUE(BaseGraphicsApplication::ProductHomePageUrl().startsWith("http://"));
    EXPECT_TRUE(BaseGraphicsApplication::ProductHomePageUrl().endsWith("/velarix"));
    EXPECT_EQ(BaseGraphicsApplication::ProductNumber(), 34);
    EXPECT_EQ(BaseGraphicsApplication::NeutralSettingName(), "Neutral");
    EXPECT_EQ(BaseGraphicsApplication::NeutralSettingCategory(), "");
    EXPECT_EQ(BaseGraphicsApplication::ProductVersion(), "3.0.6.1114");
    EXPECT_FALSE(BaseGraphicsApplication::LegalNoticeText().isEmpty());
}

TEST(ProductIdentity, DataFoldersFollowTheEnvironment)
{
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    // With "relative:/opt/shared/:/usr/share", the relative entry is passed over and the next
    // entry comes back without its trailing slash. An empty variable gives "/usr/local/share".
    qputenv("XDG_DATA_DIRS", "relative:/opt/shared/:/usr/share");
    EXPECT_EQ(BaseGraphicsApplication::GetCommonDataFolder(), "/opt/shared");
    qputenv("XDG_DATA_DIRS", "");
    EXPECT_EQ(BaseGraphicsApplication::GetCommonDataFolder(), "/usr/local/share");
    // The earlier value is put back, so the user folder is read, and later tests run, under the
    // environment the test started with.
    qputenv("XDG_DATA_DIRS", dirs);
    EXPECT_EQ(BaseGraphicsApplication::GetUserDataFolder(), qEnvironmentVariable("XDG_DATA_HOME"));
}

struct Picture
{
    const char* path;
    int width;
    int height;
    bool alpha;
};

TEST(CompiledResources, EveryPictureHasItsSizeAndKind)
{
    // Both resource sets are registered before any ":/" path is opened. Without them, every QImage
    // below would be null and the first assertion would stop the test.
    BaseGraphicsApplication::InitProductResources();
    BaseGraphicsApplication::InitGuiResources();
    const Picture pictures[] = {
        {":/icons/velarix_16.png", 16, 16, true},
        {":/icons/velarix_24.png", 24, 24, true},
        {":/icons/velarix_48.png", 48, 48, true},
        {":/icons/velarix_128.png", 128, 128, true},
        {":/product_logo.png", 666, 123, true},
        {":/About.png", 650, 325, false},
        {":/icons/hand_24_normal.png", 24, 24, true},
        {":/icons/hand_24_active.png", 24, 24, true},
        {":/icons/magnifying_glass_24_normal.png", 24, 24, true},
        {":/icons/magnifying_glass_24_active.png", 24, 24, true},
        {":/icons/magnifying_glass_zoom_in_24_normal.png", 24, 24, true},
        {":/icons/magnifying_glass_zoom_in_24_active.png", 24, 24, true},
        {":/icons/magnifying_glass_zoom_out_24_normal.png", 24, 24, true},
        {":/icons/magnifying_glass_zoom_out_24_active.png", 24, 24, true},
        {":/icons/help_24_normal.png", 24, 24, true},
        {":/icons/help_24_active.png", 24, 24, true},
        {":/icons/split_none_48_normal.png", 48, 48, true},
        {":/icons/split_vertical_48_normal.png", 48, 48, true},
        {":/icons/split_horizontal_48_normal.png", 48, 48, true},
        {":/icons/eyedropper_16_normal.png", 16, 16, true},
        {":/icons/color_picker_menu_16_normal.png", 16, 16, false},
        {":/icons/eyedropper_black_16_normal.png", 16, 16, true},
        {":/icons/eyedropper_gray_16_normal.png", 16, 16, true},
        {":/icons/eyedropper_white_16_normal.png", 16, 16, true},
        {":/icons/envelope_24_normal.png", 24, 24, true},
        {":/icons/envelope_24_active.png", 24, 24, true},
        {":/icons/green_check_20_normal.png", 20, 20, true},
        {":/icons/red_x_20_normal.png", 20, 20, true},
        {":/cursors/magnifying_glass_zoom_in_16_cursor.png", 16, 16, true},
        {":/cursors/magnifying_glass_zoom_out_16_cursor.png", 16, 16, true},
        {":/quillmark_logo.png", 99, 85, true},
        {":/corner.png", 30, 30, true},
    };
    for (const Picture& picture : pictures) {
        const QImage image(picture.path);
        // The assertion stops at the first picture that fails to load, so the size and alpha
        // checks never run on a null image.
        ASSERT_FALSE(image.isNull()) << picture.path;
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << picture.path;
        EXPECT_EQ(image.hasAlphaChannel(), picture.alpha) << picture.path;
    }

    QFile credits(":/credits.txt");
    ASSERT_TRUE(credits.open(QIODevice::ReadOnly));
    // The credits text is compared byte for byte, including its CRLF ending. It points at the
    // About picture checked in the table above.
    EXPECT_EQ(credits.readAll(), QByteArray("<br><img src=\":/About.png\"><br>\r\n"));

    const QIcon icon = BaseGraphicsApplication::ProductWindowIcon();
    // The icon must list exactly these four sizes, largest first, matching the four square product
    // icons in the table.
    EXPECT_EQ(icon.availableSizes(), (QList<QSize> {{128, 128}, {48, 48}, {24, 24}, {16, 16}}));
}

} // namespace
