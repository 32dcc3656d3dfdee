/*
 * Tests of StandaloneHostAdapter, the host that opens image files for the filter. The fixture
 * writes three images into the test's home (an 8-bit 64 x 80 RGB TIFF, a 16-bit 2 x 1 RGB TIFF and
 * a 16 x 8 JPEG) and names a missing and an unsupported file. Each test gives the adapter a file
 * list, loads by index or steps with NextImage, and checks the records, the working source, the
 * pyramid, how failures reach the log or the recorded prompts, and the host's fixed answers.
 */
#include "app/StandaloneHostAdapter.h"
#include "app/ApplicationMain.h"
#include "app/Velarix3MainWindow.h"
#include "core/host/HostColor.h"
#include "platform/ImageIOException.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Receives the pyramid's completion as the filter dialog does.
class PyramidReceiver : public QObject
{
    Q_OBJECT

public slots:
    // Counts each completion the adapter reports; the pyramid test waits until this reaches
    // exactly 1.
    void ForceReloadOfImages() { ++reloads; }

public:
    int reloads = 0;
};

using velarix::test::HomeFile;

// 16-bit file samples and the 8-bit working-source values they become: the file's 0 to 65535
// is held as 0 to 32768, which is reduced by (v * 255 + 16384) >> 15.
constexpr uint16_t FileSamples16[] = {0, 1000, 32768, 65535, 12345, 40000};
// Worked example: the file's 65535 is held as 32768, and (32768 * 255 + 16384) >> 15 = 255; the
// file's 32768 gives 128 the same way.
constexpr int WorkingValues8[] = {0, 4, 128, 255, 48, 156};

class StandaloneHostAdapterTest : public ::testing::Test
{
protected:
    StandaloneHostAdapterTest()
    {
        // Each sample is (x * 3 + y * 2 + c) % 256, so a test can recompute any byte; pixel (5,
        // 7), channel 2, is 31.
        WriteRgbTiff(eightBit, 64, 80, 8, [](int x, int y, int c) { return uint16_t((x * 3 + y * 2 + c) % 256); });
        // Pixel x, channel c takes FileSamples16[x * 3 + c], so the six samples fill both pixels
        // in order.
        WriteRgbTiff(sixteenBit, 2, 1, 16, [](int x, int, int c) { return FileSamples16[x * 3 + c]; });
        WriteRgbJpeg(jpeg, 16, 8);
    }

    // Declared before adapter, so it is constructed first and destroyed last, outliving the
    // adapter.
    RecordingPrompts prompts;
    StandaloneHostAdapter adapter;
    const QString eightBit = HomeFile("eight.tif");
    const QString sixteenBit = HomeFile("sixteen.tiff");
    const QString jpeg = HomeFile("DSC_0001.JPG");
    const QString missing = HomeFile("missing.tif");
    const QString unsupported = HomeFile("notes.txt");
};

TEST_F(StandaloneHostAdapterTest, RecordsFollowTheListWithFreshMaps)
{
    adapter.SetFiles({});
    EXPECT_EQ(adapter.GetImageCount(), 0);
    EXPECT_FALSE(adapter.IsBatch());
    adapter.SetFiles({"/a.tif"});
    EXPECT_FALSE(adapter.IsBatch());
    adapter.SetFiles({"/b.tif", "/a.tif"});
    EXPECT_TRUE(adapter.IsBatch());
    // The count is one more than the files: the file records start at index 1, after a record 0
    // whose parameters are empty. IsBatch turns true only once the list holds two files.
    ASSERT_EQ(adapter.GetImageCount(), 3);
    EXPECT_EQ(adapter.Records()[1].path, "/b.tif");
    EXPECT_EQ(adapter.Records()[2].path, "/a.tif");
    EXPECT_EQ(adapter.Records()[0].parameters, ParameterMap());
}

TEST_F(StandaloneHostAdapterTest, EightBitFileIsTheWorkingSourceAndFeedsThePyramid)
{
    adapter.SetFiles({eightBit});
    PyramidReceiver receiver;
    ASSERT_TRUE(adapter.ConnectPyramidCompleted(&receiver));
    ASSERT_TRUE(adapter.LoadImageAt(0, false));
    // Loading alone makes no working source; it stays null until PrepareSourceBuffer is called.
    EXPECT_EQ(adapter.WorkingSource(), nullptr);
    adapter.PrepareSourceBuffer();

    EXPECT_EQ(adapter.GetBytesPerChannel(), 1);
    PixelRect bounds;
    EXPECT_EQ(adapter.GetImageBounds(bounds), PixelRect(0, 0, 64, 80));
    EXPECT_EQ(adapter.GetDocumentName(), "eight.tif");
    PixelLayout layout;
    adapter.GetPixelLayout(layout);
    EXPECT_EQ(layout.channels, 3);
    EXPECT_FALSE(layout.hasAlpha);
    EXPECT_EQ(layout.samplesPerPixel, 3);

    const auto& source = adapter.WorkingSource();
    ASSERT_NE(source, nullptr);
    // For an 8-bit file the working source points at the loaded image's own bytes.
    EXPECT_EQ(source->Data(), adapter.LoadedImage()->data);
    EXPECT_EQ(source->Bounds(), PixelRect(0, 0, 64, 80));
    EXPECT_EQ(source->Address(5, 7)[2], (5 * 3 + 7 * 2 + 2) % 256);

    // 64 x 80: max(1, floor(log2 64) - 4) = 2 levels.
    EXPECT_TRUE(velarix::test::WaitUntil([&] { return receiver.reloads == 1; }));
    EXPECT_EQ(adapter.Pyramid().ReadyLevels(), 2);
    adapter.DestroyImagePyramid();
    EXPECT_EQ(adapter.Pyramid().ReadyLevels(), 0);
    // A second destroy on an already empty pyramid is harmless and leaves 0 levels.
    adapter.DestroyImagePyramid();
    EXPECT_EQ(adapter.Pyramid().ReadyLevels(), 0);
}

TEST_F(StandaloneHostAdapterTest, WorkingSourceOfAnEightBitFileOutlivesTheNextLoad)
{
    adapter.SetFiles({eightBit, jpeg});
    ASSERT_TRUE(adapter.LoadImageAt(0, true));
    const auto source = adapter.WorkingSource();
    ASSERT_TRUE(adapter.LoadImageAt(1, false));
    // After index 1 loads with false, the working source still belongs to index 0, while the
    // index, depth and bounds follow the new image.
    EXPECT_EQ(adapter.WorkingSource(), source);
    EXPECT_EQ(source->Address(63, 79)[0], (63 * 3 + 79 * 2) % 256);
    EXPECT_EQ(adapter.GetImageIndex(), 1);
    EXPECT_EQ(adapter.GetBytesPerChannel(), 1);
    PixelRect bounds;
    EXPECT_EQ(adapter.GetImageBounds(bounds), PixelRect(0, 0, 16, 8));
}

TEST_F(StandaloneHostAdapterTest, SixteenBitFileGivesAnEightBitWorkingSource)
{
    adapter.SetFiles({sixteenBit});
    ASSERT_TRUE(adapter.LoadImageAt(0, true));
    // The reported depth is the file's 2 bytes, while the working source below holds 1 byte per
    // channel.
    EXPECT_EQ(adapter.GetBytesPerChannel(), 2);
    const auto& source = adapter.WorkingSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->buffer.bytesPerChannel, 1);
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(source->Address(x, 0)[c], WorkingValues8[x * 3 + c]) << x << " " << c;
}

TEST_F(StandaloneHostAdapterTest, FailedLoadsAreLoggedOrShownAndKeepThePreviousImage)
{
    adapter.SetFiles({eightBit, missing, unsupported});
    ASSERT_TRUE(adapter.LoadImageAt(0, true));
    const auto loaded = adapter.LoadedImage();
    const auto source = adapter.WorkingSource();

    // A missing file loaded with false goes only to the log; the unsupported file loaded with true
    // becomes one warning prompt. Indices -1 and 3, one past the end, fail and add nothing to
    // either.
    EXPECT_FALSE(adapter.LoadImageAt(1, false));
    EXPECT_FALSE(adapter.LoadImageAt(2, true));
    EXPECT_FALSE(adapter.LoadImageAt(-1, false));
    EXPECT_FALSE(adapter.LoadImageAt(3, true));

    EXPECT_EQ(adapter.Log(), "Unable to load '" + missing + "': " + ImageIOException(1).message + "\n");
    EXPECT_EQ(prompts.events,
              QStringList {"warning:  | Unable to load '" + unsupported + "': Unsupported image format."});
    EXPECT_EQ(adapter.GetImageIndex(), 0);
    EXPECT_EQ(adapter.LoadedImage(), loaded);
    EXPECT_EQ(adapter.WorkingSource(), source);
    EXPECT_EQ(adapter.GetDocumentName(), "eight.tif");
}

TEST_F(StandaloneHostAdapterTest, NextImageStopsOnAFailedFileAndAtTheEnd)
{
    adapter.SetFiles({eightBit, unsupported, jpeg});
    ASSERT_TRUE(adapter.LoadImageAt(0, true));

    // Stepping onto the unsupported file fails, yet the index still moves to 1, so the next step
    // goes on to the JPEG.
    EXPECT_FALSE(adapter.NextImage(true));
    EXPECT_EQ(adapter.GetImageIndex(), 1);
    EXPECT_EQ(prompts.events.size(), 1);
    EXPECT_TRUE(adapter.NextImage(true));
    EXPECT_EQ(adapter.GetImageIndex(), 2);
    EXPECT_EQ(adapter.GetDocumentName(), "DSC_0001.JPG");
    EXPECT_EQ(adapter.WorkingSource()->Bounds(), PixelRect(0, 0, 16, 8));
    // At the end NextImage returns false, keeps the index and shows no new prompt.
    EXPECT_FALSE(adapter.NextImage(true));
    EXPECT_EQ(adapter.GetImageIndex(), 2);
    EXPECT_EQ(prompts.events.size(), 1);
}

TEST_F(StandaloneHostAdapterTest, ParametersAreStoredWithTheCurrentImageOnly)
{
    adapter.SetFiles({eightBit, jpeg, eightBit});
    ASSERT_TRUE(adapter.LoadImageAt(1, false));
    ParameterMap parameters;
    parameters.insert(0x47526e61, 42);
    // The map lands only in the record of the loaded index 1; index 2 names the same file and
    // stays empty.
    adapter.SetImageParameters(parameters);
    EXPECT_EQ(adapter.Records()[1].parameters, parameters);
    EXPECT_EQ(adapter.Records()[0].parameters, ParameterMap());
    EXPECT_EQ(adapter.Records()[2].parameters, ParameterMap());
}

TEST_F(StandaloneHostAdapterTest, SimpleAnswers)
{
    EXPECT_EQ(adapter.GetParentWindowHandle(), 0u);
    EXPECT_EQ(adapter.GetParentWidget(), nullptr);
    EXPECT_FALSE(adapter.IsAbortRequested());
    EXPECT_FALSE(adapter.CanOutputToNewLayer());
    EXPECT_FALSE(adapter.HasHostParameters());
    EXPECT_FALSE(adapter.HostAppliesIntensity());
    EXPECT_FALSE(adapter.GetRenderContextFlag());
    EXPECT_EQ(adapter.HostQueryA(), 0);
    EXPECT_EQ(adapter.HostQueryB(), 0);
    EXPECT_EQ(adapter.HostQueryC(), 1);
    int model = 3;
    HostColor colour;
    colour.components[3] = 7;
    // The model becomes 0 and components 0 and 2 become 170, while component 3 keeps its 7.
    adapter.GetForegroundColor(model, colour);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(colour.components[0], 170);
    EXPECT_EQ(colour.components[2], 170);
    EXPECT_EQ(colour.components[3], 7);
    adapter.GetBackgroundColor(model, colour);
    EXPECT_EQ(colour.components[1], 85);

    // Once a main window is connected, the parent widget is that window and the handle is no
    // longer 0.
    Velarix3MainWindow window(&adapter);
    ConnectMainWindow(adapter, window);
    EXPECT_EQ(adapter.GetParentWidget(), &window);
    EXPECT_NE(adapter.GetParentWindowHandle(), 0u);
}

} // namespace

#include "StandaloneHostAdapterTest.moc"
