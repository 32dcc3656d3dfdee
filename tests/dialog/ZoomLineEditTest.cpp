/*
 * Tests the zoom field: text in it is read as a percentage and sent through NewZoomLevel as a zoom
 * factor clamped to 0.01..32, while zooms given to newZoomValue are shown as percentage text
 * without sending anything back. Requests drives one parse by setting the text and calling
 * textModified, and collects what is emitted. The tests also cover leaving the field, the key
 * filter, and Return being handled by the field so the dialog's default button does not see it.
 */
#include "dialog/ZoomLineEdit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The zoom requests a text gives when the field parses it.
QList<double> Requests(ZoomLineEdit& field, const QString& text)
{
    // The spy sees only emissions after it is made, so each call collects its own parse alone.
    QSignalSpy requests(&field, &ZoomLineEdit::NewZoomLevel);
    field.setText(text);
    field.textModified();
    QList<double> zooms;
    for (const QList<QVariant>& call : requests)
        zooms << call.at(0).toDouble();
    return zooms;
}

} // namespace

TEST(ZoomLineEdit, ParsesPercentagesIntoClampedZooms)
{
    struct Case
    {
        const char* text;
        double zoom;
    };
    // "50", "50%" and "50 %" all give 0.5; "5000" is 50, capped at 32; "0.5" is 0.005, raised to
    // the floor of 0.01.
    for (const Case& c : {Case {"50%", 0.5}, Case {"50", 0.5}, Case {"50 %", 0.5}, Case {"5000", 32.0},
                          Case {"0.5", 0.01}, Case {"1250", 12.5}}) {
        ZoomLineEdit field;
        EXPECT_EQ(Requests(field, QString::fromLatin1(c.text)), QList<double> {c.zoom}) << c.text;
    }
}

TEST(ZoomLineEdit, UnparsableTextRequestsTheCurrentZoomAgain)
{
    ZoomLineEdit field;
    field.newZoomValue(0.25);
    // A text that does not parse sends the zoom last given by newZoomValue.
    EXPECT_EQ(Requests(field, QStringLiteral("1.2.3")), QList<double> {0.25});
    // The preview answers with its zoom, which the field shows again.
    field.newZoomValue(0.25);
    EXPECT_EQ(field.text(), QStringLiteral("25.00 %"));
}

TEST(ZoomLineEdit, UnchangedTextSendsNothing)
{
    ZoomLineEdit field;
    field.newZoomValue(0.5);
    // Once "200" has been sent, setting "200" again counts as unchanged and sends nothing.
    EXPECT_TRUE(Requests(field, field.text()).isEmpty());
    EXPECT_EQ(Requests(field, QStringLiteral("200")), QList<double> {2.0});
    EXPECT_TRUE(Requests(field, QStringLiteral("200")).isEmpty());
}

TEST(ZoomLineEdit, LeavingTheFieldParsesIt)
{
    ZoomLineEdit field;
    field.newZoomValue(1.0);
    QSignalSpy requests(&field, &ZoomLineEdit::NewZoomLevel);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&field, &leave);
    // Leaving with the text unchanged sends nothing; after an edit, leaving parses "300" into 3.0.
    EXPECT_EQ(requests.count(), 0);
    field.setText(QStringLiteral("300"));
    QCoreApplication::sendEvent(&field, &leave);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toDouble(), 3.0);
}

TEST(ZoomLineEdit, ShowsZoomsAsPercentages)
{
    struct Case
    {
        double zoom;
        const char* text;
    };
    ZoomLineEdit field;
    QSignalSpy requests(&field, &ZoomLineEdit::NewZoomLevel);
    QSignalSpy edits(&field, &QLineEdit::textChanged);
    // Zooms below 100 % show two decimals; from 100 % up they show no decimals, so 1.111… shows as
    // "111 %".
    for (const Case& c : {Case {0.6667, "66.67 %"}, Case {0.125, "12.50 %"}, Case {0.01, "1.00 %"}, Case {1.0, "100 %"},
                          Case {12.5, "1250 %"}, Case {1.1111111111111112, "111 %"}, Case {32.0, "3200 %"}}) {
        field.newZoomValue(c.zoom);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.text)) << c.zoom;
    }
    // Showing a zoom emits no textChanged, and a parse right after sends nothing, since the text
    // is what the field itself set.
    EXPECT_EQ(edits.count(), 0);
    field.textModified();
    EXPECT_EQ(requests.count(), 0);
}

TEST(ZoomLineEdit, LetsThroughOnlyNumbersAndEditingKeys)
{
    ZoomLineEdit field;
    // Typed letters, the space, "%" and "-" are dropped, although setText with "50%" still parses.
    QTest::keyClicks(&field, QStringLiteral("a1 %-2x.5"));
    EXPECT_EQ(field.text(), QStringLiteral("12.5"));
    QTest::keyClick(&field, Qt::Key_Left);
    // Left puts the cursor before "5", so Backspace removes the dot; Delete then removes the "5"
    // after the cursor.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("125"));
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(field.text(), QStringLiteral("12"));
    // Other number characters (here an Arabic-Indic digit) pass the filter.
    QKeyEvent arabicThree(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x0663)));
    QCoreApplication::sendEvent(&field, &arabicThree);
    EXPECT_EQ(field.text(), QStringLiteral("12") + QChar(0x0663));
}

TEST(ZoomLineEdit, ReturnAppliesTheZoomAndLeavesTheDialogOpen)
{
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    auto* field = new ZoomLineEdit(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(ok);
    QSignalSpy pressed(ok, &QPushButton::clicked);
    QSignalSpy requests(field, &ZoomLineEdit::NewZoomLevel);
    dialog.show();
    field->setText(QStringLiteral("400"));
    // Neither key reaches the default OK button or closes the dialog; by the second key "400" has
    // already been sent, so only one request is expected.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(field, &press);
        EXPECT_EQ(pressed.count(), 0);
        EXPECT_TRUE(dialog.isVisible());
    }
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toDouble(), 4.0);
}
