#include "app/StandaloneHostAdapter.h"
#include "engine/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "platform/ImageIO.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A loaded 16-bit file rendered through the Color Film filter with its neutral settings comes
// back unchanged in the result buffer the batch saves.
TEST(HostFinalRender, NeutralColorFilmLeavesSixteenBitPixelsAsTheyWere)
{
    const QString path = QDir(velarix::test::TestHome()).filePath("render16.tif");
    WriteRgbTiff(path, 37, 23, 16, [](int x, int y, int c) { return uint16_t((x * 1771 + y * 911 + c * 20011) % 65536); });
    StandaloneHostAdapter adapter;
    adapter.SetFiles({path});
    ASSERT_TRUE(adapter.LoadImageAt(0, false));
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&adapter, 1), DeleteGeneralFilter);
    ASSERT_TRUE(run);

    EXPECT_EQ(run->Render(), 0);

    const auto& loaded = *adapter.LoadedImage();
    const auto& result = adapter.ImageFile()->result;
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->bounds, loaded.bounds);
    ASSERT_EQ(result->bytesPerChannel, 2);
    for (int y = 0; y < 23; ++y)
        ASSERT_EQ(std::memcmp(static_cast<const char*>(result->data) + y * result->rowBytes,
                              static_cast<const char*>(loaded.data) + y * loaded.rowBytes, 37 * 6),
                  0)
            << "row " << y;
}

} // namespace
