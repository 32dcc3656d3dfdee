// Controls built for a run that is handed to them work with that run, whichever run is current:
// the pages hand the dialog's run, so a control never picks up another run's film, seed or host.
#include "controls/ColorControl.h"
#include "controls/ColorControlSwatch.h"
#include "controls/RandomSeedControl.h"
#include "controls/ToneCurveControl.h"
#include "core/parameters/FourCharCode.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/controls/ControlsFixture.h"

#include <QComboBox>

namespace {

// The fixture's Color Film run stays current; a second run on its own host is handed to controls.
class HandedRun : public ControlsTest
{
protected:
    explicit HandedRun(int filmType = 1)
        : handed(CreateGeneralFilter(&handedHost, filmType, CreateFilter), DeleteGeneralFilter)
    {
        static_cast<GeneralFilter*>(run.get())->MakeCurrent();
    }

    GeneralFilter* Handed() const { return static_cast<GeneralFilter*>(handed.get()); }

    ColorPickingHost handedHost;
    std::shared_ptr<IGeneralFilter> handed;
};

class HandedBlackAndWhiteRun : public HandedRun
{
protected:
    HandedBlackAndWhiteRun()
        : HandedRun(0)
    {
    }
};

TEST_F(HandedBlackAndWhiteRun, ToneCurvesFollowTheHandedFilmNotTheCurrentOne)
{
    ASSERT_EQ(CurrentGeneralFilter, run.get());
    auto* handedCurves = Add(new ToneCurveControl(Handed(), nullptr));
    EXPECT_EQ(handedCurves->findChild<QComboBox*>(QStringLiteral("channelChoice"))->count(), 1);
    auto* noRunCurves = Add(new ToneCurveControl(nullptr, nullptr));
    EXPECT_EQ(noRunCurves->findChild<QComboBox*>(QStringLiteral("channelChoice"))->count(), 4);
}

TEST_F(HandedRun, TheSeedIsComparedWithTheHandedRunsSeed)
{
    static_cast<GeneralFilter*>(run.get())->GetParameterMap().insert(KeyRndS, 42);
    Handed()->GetParameterMap().insert(KeyRndS, 5);
    auto* control = Add(new RandomSeedControl(Handed(), KeyRndS));
    auto* field = control->findChild<QLineEdit*>();
    const std::pair<const char*, Log> typed[] = {
        {"5", Log {}},
        {"42", Log {"RndS=int:42", "undo"}},
    };
    for (const auto& [text, expected] : typed) {
        field->setFocus();
        field->setText(QString::fromLatin1(text));
        LeaveField();
        EXPECT_EQ(dialog.TakeLog(), expected) << text;
    }
}

TEST_F(HandedRun, ColoursComeFromTheHandedHostAndItsPicker)
{
    handedHost.pickAnswer = HostColor {};
    handedHost.pickAnswer->components[0] = 255;
    auto* control = Add(new ColorControl(&handedHost, FourCharCode("TSco"), QStringLiteral("Tint"), QString(), false));
    EXPECT_EQ(handedHost.CallCount("GetForegroundColor"), 1);
    EXPECT_EQ(handedHost.CallCount("GetBackgroundColor"), 1);
    EXPECT_EQ(host.CallCount("GetForegroundColor"), 0);

    auto* swatch = control->findChild<ColorControlSwatch*>();
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(swatch, QPoint(10, 10)));
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSco=QString:RGB: 255 0 0 ", "undo"}));
}

} // namespace
