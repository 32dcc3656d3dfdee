// The about box on the two screens, opened as the filter dialog's Help menu opens it: where it
// fits (A) its pictures keep their own size; where it does not (B, 800 x 500) they are scaled down
// by one factor, their aspect kept, just enough for the box to fit, and drawn for the screen's
// device pixels.
#include "tests/windows/WindowsOnScreens.h"

#include "filter/ProductIdentity.h"
#include "library/AboutBox.h"
#include "library/AboutBoxLabel.h"
#include "library/VelarixSettingsLibrary.h"

#include <QDir>

int qInitResources_velarix_gui();
int qCleanupResources_velarix_gui();
int qInitResources_velarix_product();
int qCleanupResources_velarix_product();

namespace {

// The pictures' own sizes: the product logo, the maker's logo and the picture of the credits.
const QSize LogoSize(666, 123);
const QSize MakerLogoSize(99, 85);
constexpr int CreditsPictureHeight = 325;

// What the box shows, taken while it is shown: its labels' texts and sizes (product logo,
// version, Qt version, credits, maker logo, legal notice), their pictures, and the box.
struct Shown
{
    QStringList texts;
    QList<QSize> sizes;
    QPixmap logo;
    QPixmap makerLogo;
    QSize box;
    // The size that the available area leaves for the box without its frame.
    QSize space;
    qreal ratio = 0;
};

class AboutBoxOnScreens : public testing::Test
{
protected:
    AboutBoxOnScreens()
    {
        GuiResources().SetFunctions(qInitResources_velarix_gui, qCleanupResources_velarix_gui);
        ProductResources().SetFunctions(qInitResources_velarix_product, qCleanupResources_velarix_product);
        // The built-in credits.
        QDir::setSearchPaths("AppData", {});
    }

    // The box opened over a window in the middle of the screen.
    Shown ShowOn(const char* name)
    {
        QScreen& screen = Screen(name);
        OwnerWindow owner(screen);
        Shown shown;
        InspectModal([&] { library.RunAboutBox(&owner); },
                     [&](QWidget& box) {
                         ExpectWithinWithButtonsReachable(box, screen);
                         EXPECT_EQ(box.minimumSize(), box.maximumSize());
                         for (const AboutBoxLabel* label : box.findChildren<AboutBoxLabel*>()) {
                             shown.texts << label->text();
                             shown.sizes << label->size();
                         }
                         shown.logo = box.findChildren<AboutBoxLabel*>().at(0)->pixmap();
                         shown.makerLogo = box.findChildren<AboutBoxLabel*>().at(4)->pixmap();
                         shown.box = box.size();
                         shown.space = screen.availableGeometry().size() - (box.frameGeometry().size() - box.size());
                         shown.ratio = box.devicePixelRatioF();
                     });
        return shown;
    }

    VelarixSettingsLibrary library {34, "3.0.6.1114", "Copyright notice of the maker."};
};

TEST_F(AboutBoxOnScreens, PicturesKeepTheirSizeWhereTheBoxFits)
{
    const Shown shown = ShowOn("A");
    ASSERT_EQ(shown.sizes.size(), 6);
    EXPECT_EQ(shown.sizes[0], LogoSize);
    EXPECT_EQ(shown.sizes[4], MakerLogoSize);
    EXPECT_EQ(shown.logo.size(), LogoSize);
    EXPECT_EQ(shown.logo.devicePixelRatio(), 1);
    EXPECT_EQ(shown.makerLogo.size(), MakerLogoSize);
    EXPECT_GT(shown.sizes[3].height(), CreditsPictureHeight);
}

TEST_F(AboutBoxOnScreens, PicturesShrinkByOneFactorWithTheirAspectJustEnoughForTheBoxToFit)
{
    const Shown natural = ShowOn("A");
    const Shown shown = ShowOn("B");
    ASSERT_EQ(shown.sizes.size(), 6);
    EXPECT_EQ(shown.texts, natural.texts);

    // One factor for the three pictures, the logos' aspect kept to the pixel.
    const double scale = double(shown.sizes[0].width()) / LogoSize.width();
    EXPECT_LT(scale, 0.9);
    EXPECT_NEAR(shown.sizes[0].height(), LogoSize.height() * scale, 1);
    EXPECT_NEAR(shown.sizes[4].width(), MakerLogoSize.width() * scale, 1);
    EXPECT_NEAR(shown.sizes[4].height(), MakerLogoSize.height() * scale, 1);
    EXPECT_NEAR(natural.sizes[3].height() - shown.sizes[3].height(), CreditsPictureHeight * (1 - scale), 2);

    // Drawn for the screen's device pixels.
    EXPECT_EQ(shown.logo.devicePixelRatio(), shown.ratio);
    EXPECT_EQ(shown.logo.size(), shown.sizes[0] * shown.ratio);
    EXPECT_EQ(shown.makerLogo.devicePixelRatio(), shown.ratio);
    EXPECT_EQ(shown.makerLogo.size(), shown.sizes[4] * shown.ratio);

    // Just enough: the box is at most a few pixels shorter than the space.
    EXPECT_LE(shown.box.height(), shown.space.height());
    EXPECT_GE(shown.box.height(), shown.space.height() - 4);
}

} // namespace
