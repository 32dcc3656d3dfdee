// Paths as bytes: carried as text only where the text gives the same bytes back, shown escaped
// otherwise, and read from a dropped list as the bytes the file system holds.
#include "app/PathBytes.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs raw bytes with two expectations: whether PathFromBytes returns a value, and the
// text EscapedBytes gives. A carried row shows its characters unchanged. An uncarried row shows
// each byte that breaks UTF-8 as a backslash, an x and two hex digits, and keeps the other bytes
// as they are.
TEST(PathBytes, OnlyUtf8IsCarriedAndEveryOtherByteIsShownEscaped)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool carried;
        QString shown;
    } rows[] = {
        {"ASCII", "/photos/a b.tif", true, "/photos/a b.tif"},
        {"UTF-8", "/caf\xC3\xA9/\xE4\xB8\xAD.jpg", true, "/caf\u00E9/\u4E2D.jpg"},
        {"the replacement character itself", "caf\xEF\xBF\xBD.jpg", true, "caf\uFFFD.jpg"},
        {"Latin-1", "caf\xE9.jpg", false, "caf\\xE9.jpg"},
        {"a character cut short", "a\xE4\xB8.jpg", false, "a\\xE4\\xB8.jpg"},
        {"a character written too long", "a\xC0\xAF.jpg", false, "a\\xC0\\xAF.jpg"},
        {"a surrogate", "a\xED\xA0\x80.jpg", false, "a\\xED\\xA0\\x80.jpg"},
        {"a stray continuation byte", "\x80.jpg", false, "\\x80.jpg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Only has_value is compared, so the text of a carried path is not checked here.
        EXPECT_EQ(PathFromBytes(row.bytes).has_value(), row.carried);
        EXPECT_EQ(EscapedBytes(row.bytes).toStdString(), row.shown.toStdString());
    }
}

// The comment line, the other host and the https entry give nothing. Percent escapes become raw
// bytes, so %E9 stays one byte and is not turned into UTF-8. A fragment is cut off the path.
TEST(PathBytes, ADroppedListGivesTheLocalPathsAsBytes)
{
    const QByteArray list = "# a comment\r\n"
                            "file:///photos/caf%E9.jpg\r\n"
                            "file://localhost/photos/a%20b.tif\r\n"
                            "file://another-host/photos/c.tif\r\n"
                            "https://example.com/d.tif\r\n"
                            "file:///photos/e.tif#fragment\r\n";
    EXPECT_EQ(LocalPathsOfUriList(list),
              (QList<QByteArray> {"/photos/caf\xE9.jpg", "/photos/a b.tif", "/photos/e.tif"}));
}

} // namespace
