/*
 * Tests a filter run as the host sees it, through TestHostAdapter. CreateGeneralFilter starts a
 * run that is CurrentGeneralFilter and sends colour conversion through the host until
 * DeleteGeneralFilter ends it and gives back the converter found before. The tests cover how
 * SetParameters merges maps, decodes language maps sent as text and loads named settings, how
 * ShowDialog maps the dialog's ending to a code, how Render picks a pipeline by depth, and where
 * settings folders are found.
 */
#include "filter/GeneralFilter.h"
#include "core/host/HostColor.h"
#include "core/parameters/MetaKeys.h"
#include "core/support/QMColor.h"
#include "filter/FilmKind.h"
#include "filter/FilterDialogFactory.h"
#include "filter/ProductIdentity.h"
#include "tests/filter/ScopedEnvironment.h"
#include "tests/filter/TestFilter.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace {

using RunHandle = std::shared_ptr<IGeneralFilter>;

// DeleteGeneralFilter is the deleter, so resetting the last handle ends the run; a failed creation
// gives an empty handle, and the deleter then gets null, which the failed-creation test shows is
// accepted.
RunHandle StartRun(IHostAdapter* host, int filterType = 1)
{
    return RunHandle(CreateGeneralFilter(host, filterType, MakeTestFilter), DeleteGeneralFilter);
}

// The product neutral form of a fresh TestFilter, which a new run's parameters must equal.
ParameterMap NeutralTestMap()
{
    ParameterMap map;
    TestFilter().FillNeutralSettings(&map);
    return map;
}

TEST(GeneralFilter, RunIsCurrentWhileItLivesAndStartsNeutral)
{
    TestHostAdapter host(4, 4, 1, 3);
    RunHandle run = StartRun(&host);
    ASSERT_TRUE(run);
    EXPECT_EQ(static_cast<IGeneralFilter*>(CurrentGeneralFilter), run.get());
    EXPECT_EQ(&RequireCurrentGeneralFilter(), CurrentGeneralFilter);
    EXPECT_EQ(CurrentGeneralFilter->GetHostAdapter(), &host);
    EXPECT_EQ(CurrentGeneralFilter->GetFilter()->GetFilterType(), 1);
    // While a run lives, the process-wide converter is the one that goes through the host.
    EXPECT_EQ(ColorModelConverter.load(), &ConvertColorThroughHost);
    ParameterMap parameters;
    EXPECT_EQ(run->GetParameters(&parameters), 0);
    EXPECT_EQ(parameters, NeutralTestMap());
    // Resetting the only handle ends the run: afterwards there is no current run and
    // RequireCurrentGeneralFilter throws.
    run.reset();
    EXPECT_EQ(CurrentGeneralFilter, nullptr);
    EXPECT_THROW(RequireCurrentGeneralFilter(), std::logic_error);
}

TEST(GeneralFilter, FailedCreationLeavesNoRun)
{
    TestHostAdapter host(4, 4, 1, 3);
    FilterFactory throwing = [](int) -> std::shared_ptr<Filter> { throw std::bad_alloc(); };
    // A filter type equal to the number of film kinds is refused with null, as is a factory that
    // throws bad_alloc; neither leaves a current run behind.
    EXPECT_EQ(CreateGeneralFilter(&host, FilmKinds().size(), MakeTestFilter), nullptr);
    EXPECT_EQ(CurrentGeneralFilter, nullptr);
    EXPECT_EQ(CreateGeneralFilter(&host, 1, throwing), nullptr);
    EXPECT_EQ(CurrentGeneralFilter, nullptr);
    DeleteGeneralFilter(nullptr);
}

// A converter set before any run: adds one to each component.
void AddOne(int, const std::int16_t source[4], int, std::int16_t target[4])
{
    for (int i = 0; i < 4; ++i)
        target[i] = std::int16_t(source[i] + 1);
}

// Reads the colour as 8-bit RGB; during a run this reaches the host's ConvertColor, as the call
// counts below show.
std::array<int, 3> Rgb8(const QMColor& colour)
{
    unsigned char r = 0, g = 0, b = 0;
    colour.ToRgb8(r, g, b);
    return {r, g, b};
}

TEST(GeneralFilter, RunEndGivesBackTheConverterItFound)
{
    const QMColor colour(10, 20, 30);
    struct Case
    {
        ColorModelConversion before;
        std::array<int, 3> withoutRun;
    };
    // With no converter the colour reads back as 10, 20, 30, and with AddOne as 11, 21, 31; during
    // the run both read 10, 20, 30 through the host.
    for (const Case& c : {Case {nullptr, {10, 20, 30}}, Case {&AddOne, {11, 21, 31}}}) {
        ColorModelConverter = c.before;
        TestHostAdapter host(4, 4, 1, 3);
        RunHandle run = StartRun(&host);
        EXPECT_EQ(Rgb8(colour), (std::array<int, 3> {10, 20, 30}));
        EXPECT_EQ(host.CallCount("ConvertColor"), 1);

        run.reset();
        EXPECT_EQ(ColorModelConverter.load(), c.before);
        EXPECT_EQ(Rgb8(colour), c.withoutRun);
        // The count staying at 1 shows that the restored converter no longer goes to the ended
        // run's host.
        EXPECT_EQ(host.CallCount("ConvertColor"), 1) << "the ended run's host was reached";

        EXPECT_EQ(CreateGeneralFilter(&host, FilmKinds().size(), MakeTestFilter), nullptr);
        EXPECT_EQ(ColorModelConverter.load(), c.before) << "a failed start keeps the converter";

        RunHandle first = StartRun(&host);
        RunHandle second = StartRun(&host);
        // The later run ends first; after both, the converter is still the one found before the
        // first.
        second.reset();
        first.reset();
        EXPECT_EQ(ColorModelConverter.load(), c.before) << "after two overlapping runs";
    }
    ColorModelConverter = nullptr;
}

// Net registrations: each register function adds one and each cleanup function takes one away.
int guiRegistered = 0;
int productRegistered = 0;

TEST(GeneralFilter, RunKeepsTheStartUpResourceRegistration)
{
    GuiResources().SetFunctions([] { return ++guiRegistered; }, [] { return --guiRegistered; });
    ProductResources().SetFunctions([] { return ++productRegistered; }, [] { return --productRegistered; });
    InitGuiResources(); // start-up
    InitProductResources();
    TestHostAdapter host(4, 4, 1, 3);
    // A run that starts and ends, and a creation refused for type 5, leave the start-up
    // registration at exactly one: neither registers again nor cleans up.
    StartRun(&host).reset();
    EXPECT_EQ(CreateGeneralFilter(&host, 5, MakeTestFilter), nullptr);
    EXPECT_EQ(guiRegistered, 1);
    EXPECT_EQ(productRegistered, 1);
    CleanupGuiResources();
    CleanupProductResources();
    EXPECT_EQ(guiRegistered, 0);
    EXPECT_EQ(productRegistered, 0);
    GuiResources().SetFunctions(nullptr, nullptr);
    ProductResources().SetFunctions(nullptr, nullptr);
}

TEST(GeneralFilter, AnswersForwardTheFilter)
{
    TestHostAdapter host(4, 4, 1, 3);
    // With type 0, the filter's answers 11 to 18 and its id come back unchanged, and the type name
    // is the one for type 0.
    RunHandle run = StartRun(&host, 0);
    EXPECT_EQ(run->Capability1(), 11);
    EXPECT_EQ(run->Capability2(), 12);
    EXPECT_EQ(run->Capability3(), 13);
    EXPECT_EQ(run->Capability4(), 14);
    EXPECT_EQ(run->Capability5(), 15);
    EXPECT_EQ(run->Capability6(), 16);
    EXPECT_EQ(run->CapabilityPair(), std::make_pair(17, 18));
    EXPECT_EQ(run->GetFilterId(), QString::fromUtf8("Test Filter \u00E9"));
    EXPECT_EQ(run->GetFilterTypeName(), "Black and White Film");
}

// Starts a run whose map holds a stale language map under KeySEls and 42 under KeyTestAlpha, and
// keeps a copy in before to compare against.
class SetParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run = StartRun(&host);
        CurrentGeneralFilter->GetParameterMap()[KeySEls] = QVariantMap {{"en_US", "Old"}};
        CurrentGeneralFilter->GetParameterMap()[KeyTestAlpha] = 42;
        before = Current();
    }
    const ParameterMap& Current() { return CurrentGeneralFilter->GetParameterMap(); }

    // Declared before run, so the run is destroyed first and never outlives the host it was given.
    TestHostAdapter host {4, 4, 1, 3};
    RunHandle run;
    ParameterMap before;
};

TEST_F(SetParameters, MergesEntriesAndAnnounces)
{
    QSignalSpy loaded(CurrentGeneralFilter, &GeneralFilter::newSettingLoaded);
    ParameterMap given;
    given.insert(KeyTestText, QStringLiteral("RGB: 9 9 9 "));
    given.insert(FourCharCode("ZZnw"), 3.5);
    // Entries are merged in, an unknown key included, and newSettingLoaded fires once; KeySEls
    // becomes an empty map though it was not given.
    EXPECT_EQ(run->SetParameters(given), 0);
    EXPECT_EQ(loaded.count(), 1);

    ParameterMap expected = before;
    expected[KeySEls] = QVariantMap();
    expected[KeyTestText] = QStringLiteral("RGB: 9 9 9 ");
    expected[FourCharCode("ZZnw")] = 3.5;
    EXPECT_EQ(Current(), expected);
}

TEST_F(SetParameters, FreshMapOnlyEmptiesTheLanguageMaps)
{
    QSignalSpy loaded(CurrentGeneralFilter, &GeneralFilter::newSettingLoaded);
    // An empty map changes nothing but KeySEls, which is emptied; KeyTestAlpha keeps 42.
    EXPECT_EQ(run->SetParameters(ParameterMap()), 0);
    EXPECT_EQ(loaded.count(), 1);
    ParameterMap expected = before;
    expected[KeySEls] = QVariantMap();
    EXPECT_EQ(Current(), expected);
}

TEST_F(SetParameters, DecodesLanguageMapsGivenAsText)
{
    struct Case
    {
        QString text;
        QVariantMap expected;
    };
    // Text is read as locale, type name, value triples joined by " -=- " with its spaces: an
    // incomplete trailing triple is dropped, an unknown type name stores an invalid value, a
    // repeated locale keeps the last value, and separators without spaces or empty text give an
    // empty map.
    const Case cases[] = {
        {"en_US -=- QString -=- Alpha -=- ja_JP -=- QString -=- Beta", {{"en_US", "Alpha"}, {"ja_JP", "Beta"}}},
        {"en_US -=- QString", {}},
        {"en_US -=- QString -=- Alpha -=- ja_JP", {{"en_US", "Alpha"}}},
        {"en_US -=- int -=- 12", {{"en_US", 12}}},
        {"en_US -=- NoSuchType -=- Alpha", {{"en_US", QVariant()}}},
        {"en_US -=- QString -=- A -=- en_US -=- QString -=- B", {{"en_US", "B"}}},
        {"en_US -=- QString -=- ", {{"en_US", ""}}},
        {"en_US-=-QString-=-Alpha", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        ParameterMap given;
        given.insert(KeySElc, c.text);
        ASSERT_EQ(run->SetParameters(given), 0);
        const QVariant decoded = Current().value(KeySElc);
        EXPECT_EQ(decoded.typeId(), QMetaType::QVariantMap) << c.text.toStdString();
        EXPECT_EQ(decoded.toMap(), c.expected) << c.text.toStdString();
        if (c.expected.contains("en_US")) {
            // The type is checked as well, so "int" must give the number 12 and not the text.
            EXPECT_EQ(decoded.toMap().value("en_US").typeId(), c.expected.value("en_US").typeId());
        }
    }
}

TEST_F(SetParameters, TextUnderAKeyOfAnotherTypeIsStoredUnchanged)
{
    ParameterMap given;
    given.insert(KeyTestText, QStringLiteral("en_US -=- QString -=- Alpha"));
    // KeyTestText does not hold a language map, so text shaped like one is kept as it is.
    EXPECT_EQ(run->SetParameters(given), 0);
    EXPECT_EQ(Current().value(KeyTestText), QVariant(QStringLiteral("en_US -=- QString -=- Alpha")));
}

// Exactly four entries, a category, a name, the user flag and one value: the shape SetParameters
// takes as a request to load a named setting, as the next tests show.
ParameterMap NamedSetting(const QString& category, const QString& name, bool user)
{
    ParameterMap map;
    map.clear();
    map.insert(KeySEca, category);
    map.insert(KeySEna, name);
    map.insert(KeySEus, user);
    map.insert(KeyTestAlpha, 1);
    return map;
}

TEST_F(SetParameters, UnreadableNamedSettingChangesNothing)
{
    QSignalSpy loaded(CurrentGeneralFilter, &GeneralFilter::newSettingLoaded);
    // The Travel/Dusk setting under either folder, with no file there in this test, and names or
    // categories holding ".." or "/" that would lead out of the folder.
    const ParameterMap settings[] = {
        NamedSetting("Travel", "Dusk", true), NamedSetting("Travel", "Dusk", false),
        NamedSetting("..", "x", true),        NamedSetting("Travel", "../../../etc/x", true),
        NamedSetting("a/b", "Dusk", false),
    };
    for (const ParameterMap& setting : settings) {
        EXPECT_EQ(run->SetParameters(setting), -1);
        EXPECT_EQ(Current(), before);
    }
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/etc"));
}

TEST_F(SetParameters, NamedSettingIsReadFromTheFolderSEusChooses)
{
    const QString common = velarix::test::TestHome() + "/named-common";
    // XDG_DATA_DIRS sends the shared folder lookup into the test home; the product folder under it
    // must exist before a shared folder is found.
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", common.toLocal8Bit());
    QDir().mkpath(common + "/Quillmark/Velarix 3");
    for (bool user : {true, false}) {
        // The user flag picks the folder, user settings when true and shared when false, each with
        // a subfolder for the filter and a file named category__name.f1s.
        const QString folder = (user ? run->GetUserSettingsFolder() : run->GetSharedSettingsFolder()) + "/TestFilter";
        QDir().mkpath(folder);
        // QFile::copy does not overwrite, so any copy left from before is removed first.
        QFile::remove(folder + "/Travel__Dusk.f1s");
        ASSERT_TRUE(QFile::copy(QString(VELARIX_TEST_DATA) + "/LanguagesAndValues.f1s", folder + "/Travel__Dusk.f1s"));
        QSignalSpy loaded(CurrentGeneralFilter, &GeneralFilter::newSettingLoaded);

        EXPECT_EQ(run->SetParameters(NamedSetting("Travel", "Dusk", user)), 0);
        EXPECT_EQ(loaded.count(), 1);
        EXPECT_EQ(Current().value(KeySEna), QVariant("Dusk"));
        // The category comes from the file, not from the request: it reads B&W Films though Travel
        // was asked for.
        EXPECT_EQ(Current().value(KeySEca), QVariant("B&W Films"));
        EXPECT_EQ(Current().value(KeySEus), QVariant(user));
        EXPECT_EQ(Current().value(KeySEls).toMap().value("en_US"), QVariant("Dusk"));
        QFile::remove(folder + "/Travel__Dusk.f1s");
    }
}

TEST_F(SetParameters, NamingKeysInOtherMapSizesAreOrdinaryEntries)
{
    // Three or five entries are not the named-setting shape, so the naming keys are stored as
    // given and the call succeeds.
    ParameterMap three = NamedSetting("Travel", "Dusk", true);
    three.remove(KeyTestAlpha);
    ParameterMap five = NamedSetting("Travel", "Dusk", true);
    five.insert(KeyTestText, QStringLiteral("t"));
    for (const ParameterMap& given : {three, five}) {
        ASSERT_EQ(run->SetParameters(given), 0);
        EXPECT_EQ(Current().value(KeySEca), QVariant("Travel"));
        EXPECT_EQ(Current().value(KeySEna), QVariant("Dusk"));
        EXPECT_EQ(Current().value(KeySEus), QVariant(true));
    }
}

// A dialog that records the order of the calls and ends its modal run as told.
class StandInDialog : public IFilterDialog
{
public:
    enum class Ending
    {
        Accept,
        Reject,
        OtherResult,
        Failure,
        OutOfMemory
    };

    StandInDialog(Ending ending, TestHostAdapter& host)
        : ending(ending)
        , host(host)
    {
    }

    void SetupDialog() override { setUp = true; }
    QObject* ReceiverObject() override { return &receiver; }
    int Exec() override
    {
        // True only if SetupDialog ran and the host saw exactly one connection before the modal
        // run began.
        connectedBeforeRun = setUp && host.CallCount("ConnectPyramidCompleted") == 1;
        switch (ending) {
        case Ending::Accept:
            return 1;
        case Ending::Reject:
            return 0;
        case Ending::OtherResult:
            return 2;
        case Ending::Failure:
            throw std::runtime_error("dialog failed");
        case Ending::OutOfMemory:
            throw std::bad_alloc();
        }
        return 0;
    }

    Ending ending;
    TestHostAdapter& host;
    QObject receiver;
    bool setUp = false;
    bool connectedBeforeRun = false;
};

TEST(GeneralFilter, ShowDialogMapsTheDialogsEnding)
{
    struct Case
    {
        StandInDialog::Ending ending;
        int expected;
    };
    // Accept's 1 maps to 0 and Reject's 0 to 1; any other result or a thrown error gives -1, and
    // running out of memory gives -108.
    const Case cases[] = {
        {StandInDialog::Ending::Accept, 0},         {StandInDialog::Ending::Reject, 1},
        {StandInDialog::Ending::OtherResult, -1},   {StandInDialog::Ending::Failure, -1},
        {StandInDialog::Ending::OutOfMemory, -108},
    };
    for (const Case& c : cases) {
        TestHostAdapter host(4, 4, 1, 3);
        RunHandle run = StartRun(&host, 0);
        std::weak_ptr<StandInDialog> made;
        int typeAsked = -1;
        // Records the filter type asked for and keeps only a weak pointer, so the expired check
        // shows the run let go of the dialog.
        SetFilterDialogFactory([&](QWidget*, int filterType) {
            typeAsked = filterType;
            auto dialog = std::make_shared<StandInDialog>(c.ending, host);
            made = dialog;
            return dialog;
        });
        EXPECT_EQ(run->ShowDialog(), c.expected);
        EXPECT_EQ(typeAsked, 0);
        EXPECT_EQ(host.CallCount("GetParentWidget"), 1);
        EXPECT_TRUE(made.expired());
    }
    SetFilterDialogFactory(nullptr);
}

TEST(GeneralFilter, ShowDialogSetsUpAndConnectsBeforeTheModalRun)
{
    TestHostAdapter host(4, 4, 1, 3);
    RunHandle run = StartRun(&host);
    auto dialog = std::make_shared<StandInDialog>(StandInDialog::Ending::Accept, host);
    SetFilterDialogFactory([&](QWidget*, int) { return dialog; });
    EXPECT_EQ(run->ShowDialog(), 0);
    EXPECT_TRUE(dialog->connectedBeforeRun);
    SetFilterDialogFactory(nullptr);
}

TEST(GeneralFilter, ShowDialogFailsWithoutADialog)
{
    TestHostAdapter host(4, 4, 1, 3);
    RunHandle run = StartRun(&host);
    SetFilterDialogFactory(nullptr);
    // Without a factory the result is -1; a factory that throws bad_alloc gives -108, as the
    // dialog does.
    EXPECT_EQ(run->ShowDialog(), -1);
    SetFilterDialogFactory([](QWidget*, int) -> std::shared_ptr<IFilterDialog> { throw std::bad_alloc(); });
    EXPECT_EQ(run->ShowDialog(), -108);
    SetFilterDialogFactory(nullptr);
}

TEST(GeneralFilter, RenderTakesThePipelineOfTheHostsDepth)
{
    // At 1 and at 2 bytes per channel, only the pipeline of that depth handles a tile, and the
    // result matches the source sample by sample; the largest sample, 10*4 + 3*2 + 3 = 49, fits in
    // one byte.
    for (int bytes : {1, 2}) {
        TestHostAdapter host(5, 3, bytes, 4);
        host.FillSource([](int x, int y, int k) { return 10 * x + 3 * y + k; });
        RunHandle run = StartRun(&host);
        auto filter = std::static_pointer_cast<TestFilter>(CurrentGeneralFilter->GetFilter());
        // Render must pass this value on: the filter's last render parameters equal the run's map.
        CurrentGeneralFilter->GetParameterMap()[KeyTestAlpha] = 99;

        EXPECT_EQ(run->Render(), 0);
        EXPECT_EQ(filter->pipeline8Bit.stage->tiles, bytes == 1 ? 1 : 0);
        EXPECT_EQ(filter->pipeline16Bit.stage->tiles, bytes == 2 ? 1 : 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(host.ResultSample(x, y, k), 10 * x + 3 * y + k);
        EXPECT_EQ(filter->GetLastRenderParameters(), CurrentGeneralFilter->GetParameterMap());
    }
}

TEST(GeneralFilter, RenderRefusesOtherDepths)
{
    TestHostAdapter host(5, 3, 1, 3);
    // The host answers 4 bytes per channel, so Render returns -1 and neither pipeline handles a
    // tile.
    host.SetBytesPerChannelAnswer(4);
    RunHandle run = StartRun(&host);
    auto filter = std::static_pointer_cast<TestFilter>(CurrentGeneralFilter->GetFilter());
    EXPECT_EQ(run->Render(), -1);
    EXPECT_EQ(filter->pipeline8Bit.stage->tiles + filter->pipeline16Bit.stage->tiles, 0);
}

TEST(GeneralFilter, ColourConversionsReachTheHostOnlyDuringARun)
{
    const std::int16_t rgb[4] = {10, 20, 31, 0};
    std::int16_t target[4] = {7, 7, 7, 7};
    ConvertColorThroughHost(HostColor::ModelRgb, rgb, HostColor::ModelGray, target);
    EXPECT_EQ(std::vector<int>(target, target + 4), std::vector<int>({7, 7, 7, 7}));

    TestHostAdapter host(4, 4, 1, 3);
    RunHandle run = StartRun(&host);
    // During a run, HSB to Lab leaves the target as it was, while RGB to gray fills all four slots
    // with the host's answer.
    ConvertColorThroughHost(HostColor::ModelHsb, rgb, HostColor::ModelLab, target);
    EXPECT_EQ(std::vector<int>(target, target + 4), std::vector<int>({7, 7, 7, 7}));
    ConvertColorThroughHost(HostColor::ModelRgb, rgb, HostColor::ModelGray, target);
    EXPECT_EQ(std::vector<int>(target, target + 4), std::vector<int>({20, 20, 20, 20}));
}

TEST(GeneralFilter, SettingsFoldersUnderTheProductFolder)
{
    TestHostAdapter host(4, 4, 1, 3);
    RunHandle run = StartRun(&host);
    const QString common = velarix::test::TestHome() + "/common-data";
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", common.toLocal8Bit());

    // The shared folder is an empty string while the product folder is missing, and asking does
    // not create it; once it is made, its path is returned.
    EXPECT_EQ(run->GetSharedSettingsFolder(), QString());
    EXPECT_FALSE(QFileInfo::exists(common));
    QDir().mkpath(common + "/Quillmark/Velarix 3");
    EXPECT_EQ(run->GetSharedSettingsFolder(), common + "/Quillmark/Velarix 3");

    const QString user = GetUserDataFolder() + "/Quillmark/Velarix 3";
    EXPECT_EQ(run->GetUserSettingsFolder(), user);
    EXPECT_TRUE(QFileInfo(user).isDir());
}

// A link of another user's on the way to the user's settings folder is not followed: no folder is
// made where it leads, and there is no user settings folder.
TEST(GeneralFilter, UserSettingsFolderIsNotMadeThroughALinkOfAnotherUsers)
{
    // Only root can hand the link to another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    TestHostAdapter host(4, 4, 1, 3);
    RunHandle run = StartRun(&host);
    const QString dataHome = velarix::test::TestHome() + "/linked-data-home";
    const QString bait = velarix::test::TestHome() + "/linked-bait";
    ASSERT_TRUE(QDir().mkpath(dataHome) && QDir().mkpath(bait));
    ASSERT_TRUE(QFile::link(bait, dataHome + "/Quillmark"));
    ASSERT_EQ(::lchown(QFile::encodeName(dataHome + "/Quillmark").constData(), 65534, 65534), 0);
    ScopedEnvironment home("XDG_DATA_HOME", dataHome.toLocal8Bit());

    EXPECT_EQ(run->GetUserSettingsFolder(), QString());
    EXPECT_EQ(QDir(bait).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

TEST(GeneralFilter, UserSettingsFolderIsEmptyWithoutAUserDataFolder)
{
    TestHostAdapter host(4, 4, 1, 3);
    RunHandle run = StartRun(&host);
    // With no XDG_DATA_HOME and a relative HOME, nothing may be made relative to the current
    // folder.
    ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment home("HOME", QByteArray("relative-home"));
    // Root has a home of its own all the same, the one of the password database.
    EXPECT_EQ(run->GetUserSettingsFolder(),
              ::geteuid() == 0 ? velarix::test::RootsHome() + "/.local/share/Quillmark/Velarix 3" : QString());
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/Quillmark"));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/relative-home"));
}

} // namespace
