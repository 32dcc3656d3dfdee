/*
 * Tests how bill-of-materials lines are parsed, loaded from a resource registered under
 * "/BOM_FILE_TYPE", and turned into a report. RegisteredBom registers a compiled test resource for
 * its own lifetime, so each load sees only that text, and a load after it goes out of scope finds
 * none.
 */
#include "installer/BillOfMaterials.h"

#include <QResource>

#include <gtest/gtest.h>

namespace {

// Registers a test bill of materials as the resource for the life of the object.
class RegisteredBom
{
public:
    explicit RegisteredBom(const char* name)
        : path(QString(VELARIX_TEST_RCC) + name + ".rcc")
    {
        registered = QResource::registerResource(path, "/BOM_FILE_TYPE");
    }
    ~RegisteredBom() { QResource::unregisterResource(path, "/BOM_FILE_TYPE"); }
    bool registered = false;

private:
    QString path;
};

// Each line is a name, a colon, then two numbers: in "quillmark-velarix3:196608 394330", 196608 =
// 3 << 16 and 394330 = (6 << 16) + 1114, which is the 3.0.6.1114 the report shows. A line with no
// colon keeps the whole line as its name, and an unreadable or absent number gives 0.
TEST(BillOfMaterials, ParsesLines)
{
    const struct
    {
        const char* line;
        BomEntry expected;
    } cases[] = {
        {"quillmark-velarix3:196608 394330", {"quillmark-velarix3", 196608, 394330}},
        {"sortwick:65537 131072", {"sortwick", 65537, 131072}},
        {"a:4294967295\t7", {"a", 4294967295u, 7}},
        {"no colon here", {"no colon here", 0, 0}},
        {"b:x 5", {"b", 0, 0}},
        {"c:12", {"c", 12, 0}},
        {"d:1:2 3", {"d", 1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseBomEntry(c.line), c.expected) << c.line;
}

TEST(BillOfMaterials, ReportsEveryLineOfTheTenLineText)
{
    const RegisteredBom bom("ten-lines");
    ASSERT_TRUE(bom.registered);
    const QList<BomEntry> entries = LoadBillOfMaterials();
    ASSERT_EQ(entries.size(), 10);
    const QStringList report = BillOfMaterialsReport(entries).split(u'\n');
    // Ten entries split into eleven pieces, the last one empty, so every report line ends in a
    // line feed.
    ASSERT_EQ(report.size(), 11);
    EXPECT_EQ(report[0], "Quillmark Velarix 3.exe version 3.0.6.1114");
    EXPECT_EQ(report[4], "Quillmark Plylatch 3.8li version 3.0.0.39");
    EXPECT_EQ(report[6], "Sortwick.exe version 1.1.2.0");
    EXPECT_EQ(report[7], "vcredist_x64.exe version 9.0.30729.4148");
    EXPECT_EQ(report[8], "vcredist_x86.exe version 9.0.30729.4148");
    EXPECT_EQ(report[9], "Quillmark Velarix 3 Uninstaller.exe version 1.0.0.2");
    EXPECT_TRUE(report[10].isEmpty());
}

TEST(BillOfMaterials, SkipsShortAndUnterminatedLines)
{
    {
        const RegisteredBom bom("unterminated");
        ASSERT_TRUE(bom.registered);
        const QList<BomEntry> expected = {{"quillmark-velarix3-uninstaller", 65536, 2}};
        EXPECT_EQ(LoadBillOfMaterials(), expected);
    }
    // The resource was unregistered when bom left its scope above, so this load finds no bill and
    // returns nothing.
    EXPECT_TRUE(LoadBillOfMaterials().isEmpty());
    EXPECT_TRUE(BillOfMaterialsReport({}).isEmpty());
}

} // namespace
