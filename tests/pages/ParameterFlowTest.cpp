// Values between the run's parameters and the real controls of both pages: a pushed map shows in
// every control, a user's edit is stored with its registered type and marks the setting modified,
// echoes of a push mark and record nothing, and undo returns the starting map.
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterRegistry.h"
#include "curves/CurveSet.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/VelarixFilter.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/ShownValues.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <functional>
#include <string>
#include <vector>

namespace {

using Values = std::vector<std::pair<int, QVariant>>;

// Builds the key's four bytes, most significant first, into a string for failure messages, so a
// key of 0x41424344 prints as "ABCD".
std::string KeyName(int key)
{
    return {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
}

// Curve texts of the four channels, each with a middle point of its own and a contrast.
Values CurveValues()
{
    // Channel c gets its middle point at 0.55 + 0.05c, giving 0.55, 0.60, 0.65 and 0.70, so no two
    // channel texts are alike and a value shown in the wrong channel fails.
    CurveSet curves;
    for (int c = 0; c < CurveSet::ChannelCount; ++c) {
        curves.SetPoint(c, 0.0f, 0.0f);
        curves.SetPoint(c, 0.5f, 0.55f + 0.05f * c);
        curves.SetPoint(c, 1.0f, 1.0f);
    }
    // The texts come from CurveSetData::ChannelToText, the same route ShownValue takes, so pushed
    // and shown curve texts compare as equal strings.
    CurveSetData data;
    curves.GetData(data);
    Values values;
    for (int key : {KeyCErg, KeyCEre, KeyCEgr, KeyCEbl})
        values.push_back({key, data.ChannelToText(CurveChannel(key))});
    return values;
}

// A value other than the neutral one for every key of the shared tabs.
Values SharedTabValues()
{
    Values values {
        {KeyIntn, 70},    {KeyCFsa, 12.5}, {KeyCFsr, 30.25}, {KeyCFst, 4.5},
        {KeyCFsl, false}, {KeyCFbo, 20},   {KeyCFbr, 8.75},  {KeyCFlb, 33},
        {KeyCGst, 150.5}, {KeyCGsh, 20.5}, {KeyCGmi, 30.0},  {KeyCGhi, 40.0},
        {KeyCGgo, 60},    {KeyBWpu, 1.5},  {KeyCGau, false}, {KeyCGff, FourCharCode("fiF2")},
        {KeyCGsr, 2.5},   {KeyCGsa, 7.25}, {KeyVXva, -30},   {KeyVXvs, 10},
        {KeyVXrn, -20},   {KeyVXvf, 40},   {KeyVXda, 50},    {KeyVXds, 60},
        {KeyDSst, 5},     {KeyDSsi, 12},   {KeyDSss, 7},     {KeyDSsl, 80},
        {KeyRndS, 1234},  {KeyNLnl, true},
    };
    // The curve channels ride along with the shared tabs, so both pages check them.
    const Values curves = CurveValues();
    values.insert(values.end(), curves.begin(), curves.end());
    return values;
}

Values ColorFilmValues()
{
    Values values {
        {KeyCFfd, 40},
        {KeyCFfc, QStringLiteral("RGB: 10 20 30 ")},
        {KeyCFwa, -25},
        {KeyCFpb, false},
        {KeyCFsb, 15},
        {KeyCSbr, -5},
        {KeyCSbg, 7},
        {KeyCSbb, 9},
        {KeyCGgc, 70},
        {KeyCGcs, FourCharCode("CGsu")},
        {KeyCFs1, true},
        {KeyCFs2, true},
        {KeyCFs3, true},
        {KeyCFd1, QStringLiteral("RGB: 1 2 3 ")},
        {KeyCFd2, QStringLiteral("RGB: 4 5 6 ")},
        {KeyCFd3, QStringLiteral("RGB: 7 8 9 ")},
    };
    const int ranges[] = {KeyCFr1, KeyCFr2, KeyCFr3, KeyCFy1, KeyCFy2, KeyCFy3, KeyCFg1, KeyCFg2, KeyCFg3,
                          KeyCFc1, KeyCFc2, KeyCFc3, KeyCFb1, KeyCFb2, KeyCFb3, KeyCFm1, KeyCFm2, KeyCFm3};
    // The += runs before each push, so the eighteen range keys get -153, -136, and so on up to
    // 136, a different number for each key.
    int value = -170;
    for (int key : ranges)
        values.push_back({key, value += 17});
    // Push writes entries in list order, so a key listed twice would end with its later value.
    const Values shared = SharedTabValues();
    values.insert(values.end(), shared.begin(), shared.end());
    return values;
}

Values BlackAndWhiteValues()
{
    Values values {
        {KeyBWcm, QStringLiteral("40 35 25 1")},
        {KeyBW1s, 30},
        {KeyBW1p, 20},
        {KeyBW1c, QStringLiteral("RGB: 90 60 30 ")},
        {KeyBW2s, 45},
        {KeyBW2p, 80},
        {KeyBW2c, QStringLiteral("RGB: 20 40 80 ")},
        {KeyIRco, 25},
        {KeyIRho, 35},
        {KeyIRhg, 45.5},
    };
    const Values shared = SharedTabValues();
    values.insert(values.end(), shared.begin(), shared.end());
    return values;
}

class ParameterFlow : public PageTest
{
protected:
    // Starts from the current map, so keys not listed keep their values and the filter always
    // receives a whole map rather than only the changed keys.
    void Push(const Values& values)
    {
        ParameterMap map = CurrentMap();
        for (const auto& [key, value] : values)
            map[key] = value;
        CurrentGeneralFilter->SetParameters(map);
    }

    void ExpectShown(const Values& values)
    {
        for (const auto& [key, value] : values) {
            // A missing control stops only this helper call, since ASSERT returns from
            // ExpectShown; the values of the remaining keys go unchecked.
            ASSERT_NE(Control(key), nullptr) << KeyName(key);
            EXPECT_EQ(ShownValue(Control(key), key), value) << KeyName(key);
        }
    }

    // A chosen setting, unmodified and selected in both trees.
    void ChooseSetting()
    {
        // A field that loses the focus finishes its edit, which records a step of its own.
        dialog->setFocus();
        // Pushes the unchanged current map; ExpectEditsStoredAsRegistered asserts straight after
        // this call that the title carries no modified mark.
        CurrentGeneralFilter->SetParameters(CurrentMap());
        for (QTreeWidget* tree : {library.factoryTree, library.userTree}) {
            // An empty tree gets a placeholder item so setCurrentItem has something to select and
            // TreesSelect can hold.
            if (!tree->topLevelItemCount())
                new QTreeWidgetItem(tree, {QStringLiteral("Chosen")});
            tree->setCurrentItem(tree->topLevelItem(0));
        }
    }

    // The modified state is read only from the " (modified)" suffix of the dialog's title.
    bool Modified() { return dialog->windowTitle().endsWith(" (modified)"); }
    bool TreesSelect() { return library.factoryTree->currentItem() && library.userTree->currentItem(); }

    static QAction* MenuEntry(ParameterControl* colour, const QString& text)
    {
        // Expects the control to own a tool button with this object name and a menu; the text must
        // match an entry exactly, because callers trigger the returned action without a null
        // check.
        for (QAction* action : colour->findChild<QToolButton*>(QStringLiteral("colorControlButton"))->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // One user edit: the key, a gesture on that key's control widgets, and the value the map must
    // hold afterwards.
    struct Edit
    {
        int key;
        std::function<void(ParameterControl*)> gesture;
        QVariant stored;
    };

    // With the controls enabled by the preset values, each edit through its widgets stores the value
    // with its registered type, marks the setting modified, clears both trees' selection and records
    // one undo step.
    void ExpectEditsStoredAsRegistered(const Values& preset, const std::vector<Edit>& edits)
    {
        // The preset goes in before ShowActive, so the controls are shown with it already applied.
        Push(preset);
        ShowActive();
        for (const Edit& edit : edits) {
            SCOPED_TRACE(KeyName(edit.key));
            // Each edit starts from a fresh unmodified, selected state, so the mark, the cleared
            // selection and the extra step can only come from this edit.
            ChooseSetting();
            ASSERT_FALSE(Modified());
            ASSERT_TRUE(TreesSelect());
            // History size before the gesture; exactly one more entry is expected after it.
            const int steps = int(dialog->History().Entries().size());
            edit.gesture(Control(edit.key));
            EXPECT_EQ(CurrentMap().value(edit.key), edit.stored);
            // The line above compares values; this one also requires the registry's type, so
            // KeyIRhg typed as "30" must be stored with the type registered for it, as the
            // expected 30.0 shows.
            EXPECT_EQ(CurrentMap().value(edit.key).typeId(), ParameterRegistry::GetType(edit.key));
            EXPECT_TRUE(Modified()) << dialog->windowTitle().toStdString();
            EXPECT_FALSE(library.factoryTree->currentItem());
            EXPECT_FALSE(library.userTree->currentItem());
            EXPECT_EQ(int(dialog->History().Entries().size()), steps + 1);
        }
    }
};

TEST_F(ParameterFlow, APushedMapShowsInEveryColorFilmControl)
{
    Open(ColorFilmType, true);
    Push(ColorFilmValues());
    // The same list is pushed and expected, so each value must come back unchanged from its
    // widget, for example 12.5 from a double field.
    ExpectShown(ColorFilmValues());
}

TEST_F(ParameterFlow, APushedMapShowsInEveryBlackAndWhiteControl)
{
    Open(BlackAndWhiteType);
    Push(BlackAndWhiteValues());
    ExpectShown(BlackAndWhiteValues());
}

TEST_F(ParameterFlow, ColorFilmEditsAreStoredWithTheirRegisteredTypes)
{
    Open(ColorFilmType);
    // Clicking KeyCFpb's box must store false, so the box starts checked; one Down key on
    // KeyCGff's list must land on the entry expected here.
    ExpectEditsStoredAsRegistered(
        {{KeyCGst, 10.0}, {KeyCFfd, 20}},
        {
            {KeyCFwa, [](ParameterControl* c) { TypeInto(c->findChild<QSpinBox*>(), "42"); }, 42},
            {KeyCFsa, [](ParameterControl* c) { TypeInto(c->findChild<QDoubleSpinBox*>(), "12.5"); }, 12.5},
            {KeyCFpb, [](ParameterControl* c) { c->findChild<QCheckBox*>()->click(); }, false},
            {KeyCGff, [](ParameterControl* c) { QTest::keyClick(c->findChild<QComboBox*>(), Qt::Key_Down); },
             FourCharCode("fiF2")},
            {KeyCFfc, [](ParameterControl* c) { MenuEntry(c, "White")->trigger(); },
             QStringLiteral("RGB: 255 255 255 ")},
        });
}

TEST_F(ParameterFlow, BlackAndWhiteEditsAreStoredWithTheirRegisteredTypes)
{
    Open(BlackAndWhiteType);
    ExpectEditsStoredAsRegistered(
        {{KeyIRho, 10}},
        {
            {KeyBWcm, [](ParameterControl* c) { c->findChild<QCheckBox*>()->click(); },
             QStringLiteral("33.33 33.33 33.33 0")},
            {KeyIRhg, [](ParameterControl* c) { TypeInto(c->findChild<QDoubleSpinBox*>(), "30"); }, 30.0},
            {KeyBW1s, [](ParameterControl* c) { TypeInto(c->findChild<QSpinBox*>(), "60"); }, 60},
        });
}

TEST_F(ParameterFlow, EchoesOfAPushMarkAndRecordNothing)
{
    Open(ColorFilmType);
    // The baseline is taken after ChooseSetting, so anything the push does to the mark, the trees
    // or the history shows up below.
    ChooseSetting();
    const int steps = int(dialog->History().Entries().size());
    // The check box and the list change their shown values and report them back.
    Push({{KeyCFpb, false}, {KeyCGff, FourCharCode("fiF3")}, {KeyCGau, false}});
    EXPECT_EQ(ShownValue(Control(KeyCFpb), KeyCFpb), false);
    EXPECT_EQ(ShownValue(Control(KeyCGff), KeyCGff), FourCharCode("fiF3"));
    EXPECT_FALSE(Modified());
    // toBool also reads an absent KeySEmo as false, so the echo must neither add that key as true
    // nor set it.
    EXPECT_FALSE(CurrentMap().value(KeySEmo).toBool());
    EXPECT_TRUE(TreesSelect());
    EXPECT_EQ(int(dialog->History().Entries().size()), steps);
}

TEST_F(ParameterFlow, OneEditAndUndoReturnTheStartingMap)
{
    for (int type : {ColorFilmType, BlackAndWhiteType}) {
        SCOPED_TRACE(type);
        // Each film starts from a fresh dialog rather than the one left by the previous loop pass.
        dialog.reset();
        Open(type);
        ShowActive();
        const ParameterMap start = CurrentMap();
        TypeInto(Control(KeyVXva)->findChild<QSpinBox*>(), "25");
        // The undo is checked only once the typed value has reached the map.
        ASSERT_EQ(CurrentMap().value(KeyVXva), 25);
        dialog->Undo();
        // Keys are compared first, so undo can neither add nor drop a key; then each value is
        // checked.
        EXPECT_EQ(CurrentMap().keys(), start.keys());
        for (int key : start.keys())
            EXPECT_EQ(CurrentMap().value(key), start.value(key)) << KeyName(key);
        // Undo must also reach the widget, not only the map.
        EXPECT_EQ(ShownValue(Control(KeyVXva), KeyVXva), start.value(KeyVXva));
    }
}

TEST_F(ParameterFlow, AnEmptyStoreOpensOnTheRunsMapAndHasNothingToUndo)
{
    Open(BlackAndWhiteType);
    EXPECT_EQ(ShownValue(Control(KeyIntn), KeyIntn), 100);
    EXPECT_EQ(ShownValue(Control(KeyBWcm), KeyBWcm), QStringLiteral("33 33 33 1"));
    EXPECT_EQ(ShownValue(Control(KeyCGff), KeyCGff), FourCharCode("fiF1"));
    EXPECT_FALSE(Modified());
    dialog->Undo();
    // With nothing recorded, Undo only beeps; the fixture counts the beeps.
    EXPECT_EQ(beeps, 1);

    dialog.reset();
    Open(ColorFilmType);
    EXPECT_EQ(ShownValue(Control(KeyIntn), KeyIntn), 100);
    EXPECT_EQ(ShownValue(Control(KeyCFfc), KeyCFfc), QStringLiteral("RGB: 255 230 160 "));
    dialog->Undo();
    // The beep count runs on across both dialogs, so the second empty Undo brings it to 2.
    EXPECT_EQ(beeps, 2);
}

} // namespace
