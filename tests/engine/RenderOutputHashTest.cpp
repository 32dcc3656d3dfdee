// The exact output of whole renders, pinned by the SHA-256 of the result samples: the look of
// every film of the film table stored next to the benchmarks, with one task and with several, and
// every film step alone, through both filters, 8-bit and 16-bit, two seeds, on an image that spans
// several tiles. A change meant to make the render faster must leave every hash as it is.

#include "core/render/RenderWithHost.h"
#include "engine/filters/BlackAndWhite.h"
#include "engine/filters/ColorFilm.h"
#include "engine/filters/CreateFilter.h"
#include "filter/FilmKind.h"
#include "filter/GeneralFilter.h"
#include "filter/SettingReader.h"
#include "tests/engine/StepFixture.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// At a 100-pixel tile edge, the image needs 3 tiles across and 2 down. The last tiles are 50 and
// 70 pixels, so narrower tiles are part of every hash.
constexpr int Width = 250;
constexpr int Height = 170;
constexpr int TileEdge = 100;
// Stored looks are rendered with 1 task and with this count against the same hashes, so how the
// work is split must not change a single sample.
constexpr unsigned SeveralTasks = 3;

// A look: the film and either a setting file next to the benchmarks or parameter values.
struct Look
{
    FilmType film;
    // A null benchFile means no setting file is loaded and the look is defined by its values
    // alone.
    const char* benchFile;
    // These pairs are inserted into the filter's map after any setting file has been applied with
    // SetParameters.
    KeyValues values;
};

// Grain whose hue changes, so that the hues drawn for grey pixels show.
const Look VariedColorGrain = {FilmType::ColorFilm, nullptr, {{KeyCGst, 80.0}, {KeyCGgo, 30}, {KeyCGgc, 70}}};

struct HashCase
{
    // The name becomes the test's name through the generator given to INSTANTIATE_TEST_SUITE_P.
    // Google Test needs each name to be unique and made of letters, digits and underscores only.
    std::string name;
    Look look;
    // This count is passed to SetRenderTaskCountForTesting just for this case's render.
    unsigned taskCount;
    int seed;
    // The two hashes are lowercase hex SHA-256 strings, compared as strings with RenderHash's
    // output.
    const char* sha8Bit;
    const char* sha16Bit;
};

// The look of a film stored next to the benchmarks, with its output at the seed 7, which the
// benchmarks render with, and at another seed.
struct StoredLook
{
    // The name is the base of three test names, suffixed OneTask, none and OtherSeed in
    // StoredLookCases.
    const char* name;
    const char* benchFile;
    const char* sha8Bit;
    const char* sha16Bit;
    // These two hashes belong to seed 523, and the first pair to seed 7.
    const char* otherSeedSha8Bit;
    const char* otherSeedSha16Bit;
};

// Every film has its case, which the compiler checks.
StoredLook StoredLookOf(FilmType film)
{
    // The switch has no default, so a film type added without a case draws the compiler's
    // unhandled-enumerator warning.
    switch (film) {
    case FilmType::BlackAndWhite:
        return {"BlackAndWhiteLook",
                "BlackAndWhiteLook.f1s",
                "1b064bc839a716bfa5476a8a8b4788a6fd35b8f6a76ab62554845586078cdd48",
                "b17ddd2e85e7f87bc9e96288b440924f0c736164a9607745c4430fcbf51957b2",
                "5560e3bd2dc9f034b6867b945868df5fa853a91ab677e846b9b92de4db3beaf3",
                "af9ecde9ad0e71c9682487a2f54d6a2b9620924c30a07b844eee2b5b9a7ced58"};
    case FilmType::ColorFilm:
        return {"EveryColorFilmParameter",
                "ColorFilmEveryParameter.f1s",
                "b97f51d83834fae3185429ec3f67fbb5cc68c0b780498859688018d159764e6d",
                "709d9bcdd74933aae35a3183444bc2da34efd90a898278e7b2d7138471017b00",
                "c3e39a4f8e6245228ba7737a5edfb51f44fafc45dd0b38b9f949a00bed41600a",
                "6b0b7779e014e675ffc98625d739274d3a3bea94454aec4fbde1a0392e4a5bb3"};
    }
    return {};
}

// Each film of the table renders its stored look to the same output with one task as with
// several, and to another at another seed.
std::vector<HashCase> StoredLookCases()
{
    // Each film of FilmKinds gives three cases. The first two use seed 7 with 1 and SeveralTasks
    // tasks and share one pair of hashes. The third uses seed 523 with SeveralTasks. For the black
    // and white film this yields BlackAndWhiteLookOneTask, BlackAndWhiteLook and
    // BlackAndWhiteLookOtherSeed.
    std::vector<HashCase> cases;
    for (const FilmKind& film : FilmKinds()) {
        const StoredLook stored = StoredLookOf(film.type);
        // The values list is empty, so the stored file alone decides the look.
        const Look look = {film.type, stored.benchFile, {}};
        const std::string name = stored.name;
        cases.push_back({name + "OneTask", look, 1, 7, stored.sha8Bit, stored.sha16Bit});
        cases.push_back({name, look, SeveralTasks, 7, stored.sha8Bit, stored.sha16Bit});
        cases.push_back(
            {name + "OtherSeed", look, SeveralTasks, 523, stored.otherSeedSha8Bit, stored.otherSeedSha16Bit});
    }
    return cases;
}

using FilterRun = std::unique_ptr<IGeneralFilter, void (*)(IGeneralFilter*)>;

// This is a template because each film's 8-bit and 16-bit pipelines are distinct types, and all it
// needs is their two testing setters.
template <typename Pipeline>
void FixPipeline(Pipeline& pipeline, int seed)
{
    pipeline.SetSeedValueForTesting(seed);
    pipeline.SetTileEdgeForTesting(TileEdge);
}

// Fixes the seed and the tile edge of the 8-bit and 16-bit pipelines of the run's filter.
void FixPipelines(FilmType film, int seed)
{
    // This reads CurrentGeneralFilter, so it must be called after CreateGeneralFilter in
    // RenderHash has made the run's filter current.
    Filter* filter = CurrentGeneralFilter->GetFilter().get();
    switch (film) {
    case FilmType::BlackAndWhite:
        // The static_cast holds because RenderHash creates the filter from FilmKindOf of the same
        // film type that selects this case.
        FixPipeline(static_cast<BlackAndWhite&>(*filter).BlackAndWhitePipeline8Bit(), seed);
        FixPipeline(static_cast<BlackAndWhite&>(*filter).BlackAndWhitePipeline16Bit(), seed);
        return;
    case FilmType::ColorFilm:
        FixPipeline(static_cast<ColorFilm&>(*filter).ColorFilmPipeline8Bit(), seed);
        FixPipeline(static_cast<ColorFilm&>(*filter).ColorFilmPipeline16Bit(), seed);
        return;
    }
}

// Renders the look over a generated RGB image of the depth and returns the SHA-256 of the result
// samples in row-major order (16-bit samples little-endian), in hex.
std::string RenderHash(const HashCase& c, int bytesPerChannel)
{
    // 16-bit samples use 32768 as full scale. For example, the ramp value 131 becomes 131 * 32768
    // / 255 = 16833 in integer arithmetic, and 255 becomes exactly 32768.
    const int fullScale = bytesPerChannel == 1 ? 255 : 32768;
    TestHostAdapter host(Width, Height, bytesPerChannel, 3);
    // A textured ramp with grey squares, whose grain hues come from the task's generator.
    host.FillSource([fullScale](int x, int y, int k) {
        // In 30-pixel squares where (x / 30 + y / 30) % 3 is 0, every channel k uses the formula
        // of channel 0, so R = G = B there. For example, the square holding (0, 0) is grey, but
        // the one holding (30, 0) is not.
        const int channel = (x / 30 + y / 30) % 3 == 0 ? 0 : k;
        // For example, pixel (10, 20) lies in a grey square: 10 x 3 + 20 x 5 + (10 / 7) x (20 /
        // 11) = 30 + 100 + 1 = 131. The result stays under 256 before scaling, so it cannot
        // overflow an int.
        return (x * (3 + channel) + y * (5 - channel) + (x / 7) * (y / 11)) % 256 * fullScale / 255;
    });
    // The unique_ptr's deleter is DeleteGeneralFilter, so the filter is freed when RenderHash
    // returns, even after a failed EXPECT.
    FilterRun run(CreateGeneralFilter(&host, FilmKindOf(c.look.film).TypeNumber(), CreateFilter), DeleteGeneralFilter);
    ParameterMap& map = CurrentGeneralFilter->GetParameterMap();
    if (c.look.benchFile) {
        ParameterMap setting;
        LoadSettingFile(QStringLiteral(VELARIX_BENCH_DATA "/") + c.look.benchFile, &setting);
        // An empty map would leave the look at its defaults, and that would fail only as an
        // unexplained hash mismatch.
        EXPECT_FALSE(setting.isEmpty());
        EXPECT_EQ(run->SetParameters(setting), 0);
    }
    // The case's values are inserted after SetParameters, so they are added on top of what the
    // setting file applied.
    Insert(map, c.look.values);
    // The seed and tile edge are fixed after the parameters and before Render, so both the 8-bit
    // and 16-bit pipelines render deterministically at TileEdge.
    FixPipelines(c.look.film, c.seed);
    SetRenderTaskCountForTesting(c.taskCount);
    const int result = run->Render();
    // The task count is reset right after Render and before any check, so a failing case cannot
    // leave it set for the next render.
    SetRenderTaskCountForTesting(0);
    EXPECT_EQ(result, 0);

    // Samples are appended row by row, then per channel. A 16-bit value is appended low byte
    // first: 16833 (0x41C1) becomes the bytes 0xC1 and 0x41.
    QByteArray samples;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            for (int k = 0; k < 3; ++k) {
                const int v = host.ResultSample(x, y, k);
                samples.append(char(v & 0xff));
                if (bytesPerChannel == 2)
                    samples.append(char(v >> 8));
            }
    return QCryptographicHash::hash(samples, QCryptographicHash::Sha256).toHex().toStdString();
}

// Google Test prints a failing parameter with PrintTo when one is found, so failures show the case
// name rather than the struct's raw bytes.
void PrintTo(const HashCase& c, std::ostream* out)
{
    *out << c.name;
}

class RenderOutputHash : public testing::TestWithParam<HashCase>
{
};

TEST_P(RenderOutputHash, MatchesTheRecordedOutput)
{
    const HashCase& c = GetParam();
    // Each case renders twice, once per depth. The streamed label tells which depth's hash
    // differed.
    EXPECT_EQ(RenderHash(c, 1), c.sha8Bit) << "8-bit";
    EXPECT_EQ(RenderHash(c, 2), c.sha16Bit) << "16-bit";
}

// The other looks stored next to the benchmarks, and every step alone.
const HashCase LookCases[] = {
    {"ColorFilmHeavyBlur",
     {FilmType::ColorFilm, "ColorFilmHeavyBlur.f1s", {}},
     3,
     7,
     "fd75db066bb136907e59e9878bfa2f6d72dfdcdcb1171c6097fe1eb8868e7602",
     "a0ef070405f0dea520e32c7701680cf22e7fb1860dac4d908a930f7e03a8108a"},
    {"ColorFilmPerPixelSteps",
     {FilmType::ColorFilm, "ColorFilmPerPixelSteps.f1s", {}},
     3,
     7,
     "e9f21467de6369a39b6385dd7905efd791a62756f06a796a75f2e647a66baf99",
     "a6c58fd7991c217a8f1c4f0b66124afd8e5730fc8eedff9fa895d50e26e66acf"},
    // Every step of Color Film alone.
    {"ColorToneCurves",
     {FilmType::ColorFilm,
      nullptr,
      {{KeyCEre, "RedCurve: 2 0 0.1 0 0 0 0.2  1 0.9 "}, {KeyCErg, "RGBCurve: 3 0 0 0 0 0 0  0.5 0.6  1 1 "}}},
     3,
     7,
     "6e9404aa167ae667295a12d42775633310fdb0c5b52ce700fb148effed68a449",
     "20a07fdcdf62adc65c4845758489be6e5ec8bf5bbcaaf5c7d7e9998a0311c0a6"},
    {"ColorPush",
     {FilmType::ColorFilm, nullptr, {{KeyBWpu, 1.0}}},
     3,
     7,
     "c9fe91f2c8e93d88521dfb49c546ee03c82bd33aa850abce83bad653965069db",
     "cd9119fc5769ade3c74c53543d4b780f9036849ac5af828db4b4bfd5aa4a92af"},
    {"ColorAdjustments",
     {FilmType::ColorFilm, nullptr, {{KeyCFfd, 40}, {KeyCFwa, 30}, {KeyCFsb, 20}, {KeyCSbr, -30}}},
     3,
     7,
     "866776103513426de42c13c2a489384daffa8155a80cba320af6f63ec16c9cad",
     "4d630d10fc303fd969bb57d0a3b3bfdf7290240ad1881b190614d70a30ebd23f"},
    {"ColorDyeStrips",
     {FilmType::ColorFilm, nullptr, {{KeyCFs1, true}, {KeyCFs2, true}}},
     3,
     7,
     "7945d175de29ab20ee9ec3640de8b93d3f7fbaf55a58543bf223064b6554531f",
     "88fae5a031f234a10694a4a615d1e8c416cb65275e3be796d049b70b3e4d41e4"},
    {"ColorVignette",
     {FilmType::ColorFilm, nullptr, {{KeyVXva, 40}, {KeyVXda, 30}, {KeyRndS, 5}}},
     3,
     7,
     "6d9e85b93fbb2a6c79eaebef85321320d6b49079c72f1a98e76bb29f7def9316",
     "a1ee754c6ee141d4f786484d1ee3924a3d66f4592f97d462b194c591a4ab63fc"},
    {"ColorLighteningVignette",
     {FilmType::ColorFilm, nullptr, {{KeyVXva, -60}}},
     3,
     7,
     "30bef8b9a7ecdb450d098f7febe95a2cc463a15348a114d153ce04e6f95baf89",
     "9634859a35e12dc7c380c163a6408843076d3277e992b3471a57de88364cd9ea"},
    {"ColorDustAndScratches",
     {FilmType::ColorFilm, nullptr, {{KeyDSst, 60}, {KeyDSss, 60}, {KeyRndS, 5}}},
     3,
     7,
     "9e17f57ee236db644d05e5370715bf3347cb9e0d7fe70f13e7596b7f8d8382a2",
     "b2b0e0a4ea636296bd4a88a631b76cdd40d3ddb6ed599b8e5c22b538fd2e8525"},
    {"ColorBlur",
     {FilmType::ColorFilm, nullptr, {{KeyCFbo, 30}, {KeyCFbr, 20.0}, {KeyCFlb, 20}}},
     3,
     7,
     "e4a6d88f16e53cf0e84f8d825190ce6e622df4a7fbadb81d7be7de8027f5e42b",
     "1c0acbfa4c712d72fd754ce7dbde8e61c0e518b165e805802c4827e2b2b9b627"},
    {"ColorSharpen",
     {FilmType::ColorFilm, nullptr, {{KeyCFsa, 30.0}, {KeyCFst, 10.0}}},
     3,
     7,
     "d90dbdd16f7b79c29fae18d0005193e7398894a7aae0edb5e2fdf6132156130d",
     "39f024826d6f9b353fa913a7dff355fbe166bc6bbb77c36b1a0bb6dc9c280c8e"},
    {"ColorGrain",
     {FilmType::ColorFilm, nullptr, {{KeyCGst, 60.0}, {KeyCGgo, 60}, {KeyCGgc, 0}}},
     3,
     7,
     "268f532a767f6377838781048dfbd832051cbc61b1ae5e38b4e2ffcbddc932e3",
     "4abd228edc5750e3f13e00a561799ce6375d131bdf8b689e616462e2bed3a48c"},
    {"ColorGrainVaried", VariedColorGrain, 3, 7, "0a6189fd07b4d929a7cae46b6da265ccf771dc3d0bf7a51ab6d0bb9a9d0ae987",
     "4237aa6f8e32adce53af6faca9ea86225a883f05556eae2c9a5de815645d477d"},
    {"ColorGrainVariedOneTask", VariedColorGrain, 1, 7,
     "48b2e7d4933d6c7f5cc6b7a6394dd2a9a774f3345a298b28686bee10bdf199ed",
     "2be8335c39608f71f1ff7e120691bc77e2937f13695e144d461f25c10dfd0346"},
    // Every step of Black and White alone.
    {"GrayConversion",
     {FilmType::BlackAndWhite, nullptr, {{KeyIRco, 40}, {KeyBWcm, "40 35 25 1"}}},
     3,
     7,
     "33c2a7f19b6488191d793471e75caaf857391a5dbd9a8f155973f2e6a0434627",
     "5db6719c5fdb49302c228dc490b25d6ef4e1802dc38176bfd77a088e45d1eff2"},
    {"Toning",
     {FilmType::BlackAndWhite, nullptr, {{KeyBW1s, 60}, {KeyBW1p, 30}, {KeyBW2s, 40}, {KeyBW2p, 80}}},
     3,
     7,
     "b00a7e61eb437123ecdc7a860ace6adaaa13dc6b9ffbca5d95d44b69b0b1aa27",
     "3e932f32710e1078f2236e79a1442416044195fe77e2ad6f75b0425dfdd5b080"},
    {"GrayToneCurves",
     {FilmType::BlackAndWhite, nullptr, {{KeyCErg, "RGBCurve: 3 0 0 0 0 0 0  0.5 0.6  1 1 "}}},
     3,
     7,
     "6391368d149dd6a395f6693403f5d2d381e0836b0a0f19290d42c20f4fda58f0",
     "2cd23f598dbcdf283937993f8964c3241c3602b701f193e541f7f95e6d6c3e42"},
    {"GrayPush",
     {FilmType::BlackAndWhite, nullptr, {{KeyBWpu, 1.0}}},
     3,
     7,
     "e22828c6606465b87d407922d0e087261794ad96354920e8314617e710798b24",
     "6d37dadd25e86bfb2bbeffbd858ac0707928fbed540747f32679859147f7c5f5"},
    {"GrayVignette",
     {FilmType::BlackAndWhite, nullptr, {{KeyVXva, 40}, {KeyVXda, 30}, {KeyRndS, 5}}},
     3,
     7,
     "148c5d767a7ead1ab697bb72b41d05bd54bf4a807fc902ef80584911a2eb8033",
     "22929bfcbecd9f93a4ab52addef703b7bc870bbcbf7f67d05dd9825c14bd500a"},
    {"GrayDustAndScratches",
     {FilmType::BlackAndWhite, nullptr, {{KeyDSst, 40}, {KeyDSss, 40}, {KeyRndS, 5}}},
     3,
     7,
     "fdb6de47dbb2d9f447a8e5cdb60659171d46635d3eb2d9ee0bbc3a0b74ad1c3d",
     "e5e7bcc9d0d0e1307a148f735fecf0a1c83cf6ba4dc1896b6578a61ae743c35c"},
    {"GrayBlur",
     {FilmType::BlackAndWhite, nullptr, {{KeyCFbo, 30}, {KeyCFbr, 20.0}, {KeyCFlb, 20}}},
     3,
     7,
     "cbfcc8d233e8ec79b1c0dea60dbb443158617b122d326d1b78b9449557edb3cb",
     "2c82dce99f3fc844e7c60eba71d2cf6ed71560a80c72c1aad60aacdca86dd012"},
    {"GraySharpen",
     {FilmType::BlackAndWhite, nullptr, {{KeyCFsa, 30.0}, {KeyCFst, 10.0}}},
     3,
     7,
     "b8f200a744c014d137242ba296839772fc4ada74f3a15891de5a2658f59733a6",
     "fece58bb000e7f7a9ab358244af92e4ded694f6e2e93d6145914fa08ad5b57bd"},
    {"GrayHalation",
     {FilmType::BlackAndWhite, nullptr, {{KeyIRho, 50}, {KeyIRhg, 20.0}}},
     3,
     7,
     "93b4174f1876465f6a8bdaccd1aebbf794e8fadd38b884894811dd16700057b0",
     "93e530e5032e615987bac7e9a9b20e2e2a216bda2316a582b77f310da1a2a8ed"},
    {"MonochromeGrain",
     {FilmType::BlackAndWhite, nullptr, {{KeyCGst, 60.0}, {KeyCGgo, 60}}},
     3,
     7,
     "3dfac93b32f43386ca7a658db5d2d661a7722bc1511923212fb4df8648e5f8cf",
     "396fcb0608fd0554400e79f22e2f6ad09bfbf4ed8ae11ff0f928a26c6a00d630"},
    {"MonochromeGrainOtherSeed",
     {FilmType::BlackAndWhite, nullptr, {{KeyCGst, 60.0}, {KeyCGgo, 60}}},
     1,
     523,
     "c492423206cae6140255524f25d8b14bcfa5def15aa320af283ce40981223032",
     "5476f758f13702df329685117b0138ee7cc265b132e2e76110acad39f6f45dfa"},
};

std::vector<HashCase> Cases()
{
    // Stored-look cases come first, then LookCases. The names from both lists share one namespace,
    // so they must not repeat.
    std::vector<HashCase> cases = StoredLookCases();
    cases.insert(cases.end(), std::begin(LookCases), std::end(LookCases));
    return cases;
}

// The generator returns the case's name, so each test is reported as
// Looks/RenderOutputHash.MatchesTheRecordedOutput/ followed by that name.
INSTANTIATE_TEST_SUITE_P(Looks, RenderOutputHash, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<HashCase>& info) { return info.param.name; });

} // namespace
