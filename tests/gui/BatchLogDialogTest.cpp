/*
 * Checks BatchLogDialog's layout and text handling. The first test expects two layout items: a
 * right-aligned OK button above a read-only text edit at least 450 wide. It then expects that
 * clicking OK accepts the dialog and, with delete-on-close set, destroys it. The second test
 * checks that the log is shown as plain or rich text according to the format passed in.
 */
#include "gui/BatchLogDialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(BatchLogDialog, ShowsOkAboveTheReadOnlyLog)
{
    const QString log = "Unable to save '/a.tif': Image IO Error.\nUnable to save '/b.tif': Image IO Error.\n";
    auto* dialog = new BatchLogDialog(nullptr, "Velarix 3", log);
    EXPECT_EQ(dialog->windowTitle(), "Velarix 3");
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->layout());
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->count(), 2);
    auto* ok = qobject_cast<QPushButton*>(layout->itemAt(0)->widget());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(layout->itemAt(0)->alignment(), Qt::AlignRight);
    auto* text = qobject_cast<QTextEdit*>(layout->itemAt(1)->widget());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->minimumWidth(), 450);
    EXPECT_EQ(text->toPlainText(), log);

    // QPointer becomes null once the dialog is destroyed, so deletion can be checked without
    // touching freed memory.
    QPointer<BatchLogDialog> alive(dialog);
    dialog->open();
    ok->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Delete-on-close posts a deferred delete; flushing those events runs it with no event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// The log is plain text, names of files with markup in them included; the import report, which the
// program composes as rich text with every name escaped, is laid out as rich text.
TEST(BatchLogDialog, ShowsTheLogAsPlainTextAndAComposedReportAsRichText)
{
    // In the rich-text row, tags vanish and &lt; becomes '<', so the shown text is "a<b"; the
    // plain row keeps its tags.
    const struct
    {
        QString log;
        Qt::TextFormat format;
        QString shown;
    } rows[] = {
        {"Unable to load '/x/<b>a</b>.tif': Unsupported image format.\n", Qt::PlainText,
         "Unable to load '/x/<b>a</b>.tif': Unsupported image format.\n"},
        {"<b>a&lt;b</b>", Qt::RichText, "a<b"},
    };
    for (const auto& row : rows) {
        BatchLogDialog dialog(nullptr, "Velarix 3", row.log, row.format);
        // This dialog lives on the stack, so it must not delete itself when closed.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        auto* text = dialog.findChild<QTextEdit*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->toPlainText().toStdString(), row.shown.toStdString());
    }
}

} // namespace
