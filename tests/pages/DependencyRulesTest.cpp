// The rules that enable the controls whose effect depends on another parameter, one table of
// cases a page, and the enabled states right after a fresh dialog opens with the neutral values.
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/parameters/FilmParameterTable.h"
#include "filter/VelarixFilter.h"
#include "tests/pages/PageFixture.h"

#include <QApplication>
#include <QTest>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<int, QVariant>>;

// One step of a page's rules. Each before change is sent first, then key is set to value, and
// every listed control must then have its paired enabled state. Cases run one after another on the
// same dialog, so the before list sets the keys a case depends on, whatever earlier cases left.
struct RuleCase
{
    const char* name;
    Values before; // changes made first, through the dialog as a control makes them
    int key;
    QVariant value;
    // Pairs of control key and expected enabled state after the change.
    std::vector<std::pair<int, bool>> enabled;
};

constexpr bool On = true;
constexpr bool Off = false;

// The grain controls that follow the strength, with the states expected of them.
std::vector<std::pair<int, bool>> Grain(bool colorFilm, bool strength, bool sizeByFormat, bool absoluteSize)
{
    // KeyBWpu is expected enabled in every state, and KeyCGgc is checked only on the colour film
    // page.
    std::vector<std::pair<int, bool>> states {
        {KeyCGsh, strength},     {KeyCGmi, strength},     {KeyCGhi, strength},
        {KeyCGgo, strength},     {KeyCGau, strength},     {KeyBWpu, On},
        {KeyCGff, sizeByFormat}, {KeyCGsr, sizeByFormat}, {KeyCGsa, absoluteSize}};
    if (colorFilm)
        states.push_back({KeyCGgc, strength});
    return states;
}

std::vector<RuleCase> SharedCases(bool colorFilm)
{
    const auto vignette = [](bool on) {
        return std::vector<std::pair<int, bool>> {
            {KeyVXvs, on}, {KeyVXrn, on}, {KeyVXvf, on}, {KeyVXda, on}, {KeyVXds, on}};
    };
    // Cases come in pairs around a threshold; for example, sharpen amount 0 disables its three
    // controls and 0.1 enables them. For grain, strength enables the common controls, and KeyCGau
    // chooses between the format-size pair (on) and the absolute size (off). With strength 0, all
    // three stay disabled whichever way KeyCGau goes. KeyDSsl follows KeyDSss alone, and KeyDSsi
    // is enabled when either KeyDSss or KeyDSst is nonzero. A negative vignette amount enables the
    // vignette controls just as a positive one would.
    return {
        {"sharpen amount 0", {{KeyCFsa, 5.0}}, KeyCFsa, 0.0, {{KeyCFsr, Off}, {KeyCFst, Off}, {KeyCFsl, Off}}},
        {"sharpen amount 0.1", {{KeyCFsa, 0.0}}, KeyCFsa, 0.1, {{KeyCFsr, On}, {KeyCFst, On}, {KeyCFsl, On}}},
        {"blur opacity 0", {{KeyCFbo, 5}}, KeyCFbo, 0, {{KeyCFbr, Off}, {KeyCFlb, Off}}},
        {"blur opacity 1", {{KeyCFbo, 0}}, KeyCFbo, 1, {{KeyCFbr, On}, {KeyCFlb, On}}},
        {"no grain, automatic", {{KeyCGau, true}, {KeyCGst, 20.0}}, KeyCGst, 0.0, Grain(colorFilm, Off, Off, Off)},
        {"no grain, absolute", {{KeyCGau, false}, {KeyCGst, 20.0}}, KeyCGst, 0.0, Grain(colorFilm, Off, Off, Off)},
        {"grain, automatic", {{KeyCGau, true}, {KeyCGst, 0.0}}, KeyCGst, 0.5, Grain(colorFilm, On, On, Off)},
        {"grain, absolute", {{KeyCGau, false}, {KeyCGst, 0.0}}, KeyCGst, 150.0, Grain(colorFilm, On, Off, On)},
        {"automatic off with grain", {{KeyCGst, 20.0}, {KeyCGau, true}}, KeyCGau, false, Grain(colorFilm, On, Off, On)},
        {"automatic on with grain", {{KeyCGst, 20.0}, {KeyCGau, false}}, KeyCGau, true, Grain(colorFilm, On, On, Off)},
        {"automatic on without grain",
         {{KeyCGau, false}, {KeyCGst, 0.0}},
         KeyCGau,
         true,
         {{KeyCGff, Off}, {KeyCGsr, Off}, {KeyCGsa, Off}}},
        {"automatic off without grain",
         {{KeyCGau, true}, {KeyCGst, 0.0}},
         KeyCGau,
         false,
         {{KeyCGff, Off}, {KeyCGsr, Off}, {KeyCGsa, Off}}},
        {"white vignette", {{KeyVXva, 0}}, KeyVXva, -30, vignette(On)},
        {"no vignette", {{KeyVXva, 40}}, KeyVXva, 0, vignette(Off)},
        {"no scratches, no dust", {{KeyDSst, 0}, {KeyDSss, 5}}, KeyDSss, 0, {{KeyDSsl, Off}, {KeyDSsi, Off}}},
        {"scratches, no dust", {{KeyDSst, 0}, {KeyDSss, 0}}, KeyDSss, 5, {{KeyDSsl, On}, {KeyDSsi, On}}},
        {"no scratches, dust", {{KeyDSss, 5}, {KeyDSst, 5}}, KeyDSss, 0, {{KeyDSsl, Off}, {KeyDSsi, On}}},
        {"dust, no scratches", {{KeyDSss, 0}, {KeyDSst, 0}}, KeyDSst, 5, {{KeyDSsi, On}, {KeyDSsl, Off}}},
        {"no dust, no scratches", {{KeyDSss, 0}, {KeyDSst, 5}}, KeyDSst, 0, {{KeyDSsi, Off}, {KeyDSsl, Off}}},
        {"no dust, scratches", {{KeyDSst, 5}, {KeyDSss, 3}}, KeyDSst, 0, {{KeyDSsi, On}, {KeyDSsl, On}}},
    };
}

std::vector<RuleCase> ColorFilmCases()
{
    // The case without a rule first zeroes density and sharpen amount, then changes KeyCFwa and
    // checks that their dependants stay disabled.
    std::vector<RuleCase> cases {
        {"density 0", {{KeyCFfd, 30}}, KeyCFfd, 0, {{KeyCFfc, Off}}},
        {"density 1", {{KeyCFfd, 0}}, KeyCFfd, 1, {{KeyCFfc, On}}},
        {"a key without a rule", {{KeyCFfd, 0}, {KeyCFsa, 0.0}}, KeyCFwa, 50, {{KeyCFfc, Off}, {KeyCFsr, Off}}},
    };
    const std::vector<RuleCase> shared = SharedCases(true);
    // The shared cases run after the page's own, on the same dialog.
    cases.insert(cases.end(), shared.begin(), shared.end());
    return cases;
}

std::vector<RuleCase> BlackAndWhiteCases()
{
    // The two inks are independent: zeroing one ink's strength disables only its two controls,
    // while the other ink, at 10, stays enabled. Halation opacity governs KeyIRhg but never
    // KeyIRco, and a string value for the mixer leaves ink 1's controls disabled.
    std::vector<RuleCase> cases {
        {"ink 1 strength 0",
         {{KeyBW2s, 10}, {KeyBW1s, 10}},
         KeyBW1s,
         0,
         {{KeyBW1p, Off}, {KeyBW1c, Off}, {KeyBW2p, On}, {KeyBW2c, On}}},
        {"ink 1 strength 1",
         {{KeyBW2s, 0}, {KeyBW1s, 0}},
         KeyBW1s,
         1,
         {{KeyBW1p, On}, {KeyBW1c, On}, {KeyBW2p, Off}, {KeyBW2c, Off}}},
        {"ink 2 strength 0",
         {{KeyBW1s, 10}, {KeyBW2s, 10}},
         KeyBW2s,
         0,
         {{KeyBW2p, Off}, {KeyBW2c, Off}, {KeyBW1p, On}, {KeyBW1c, On}}},
        {"ink 2 strength 100",
         {{KeyBW1s, 0}, {KeyBW2s, 0}},
         KeyBW2s,
         100,
         {{KeyBW2p, On}, {KeyBW2c, On}, {KeyBW1p, Off}, {KeyBW1c, Off}}},
        {"halation opacity 0", {{KeyIRho, 10}}, KeyIRho, 0, {{KeyIRhg, Off}, {KeyIRco, On}}},
        {"halation opacity 1", {{KeyIRho, 0}}, KeyIRho, 1, {{KeyIRhg, On}, {KeyIRco, On}}},
        {"colour contrast has no rule", {{KeyIRho, 0}}, KeyIRco, 0, {{KeyIRhg, Off}, {KeyIRco, On}}},
        {"the mixer has no rule", {{KeyBW1s, 0}}, KeyBWcm, QStringLiteral("50 25 25 1"), {{KeyBW1p, Off}}},
    };
    const std::vector<RuleCase> shared = SharedCases(false);
    cases.insert(cases.end(), shared.begin(), shared.end());
    return cases;
}

std::string KeyName(int key)
{
    // Splits the key, highest byte first, into four characters so failure messages name it
    // readably.
    return {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
}

class DependencyRules : public PageTest
{
protected:
    void RunCases(const std::vector<RuleCase>& cases)
    {
        for (const RuleCase& c : cases) {
            SCOPED_TRACE(c.name);
            for (const auto& [key, value] : c.before)
                dialog->OnUIParameterChanged(key, value);
            dialog->OnUIParameterChanged(c.key, c.value);
            for (const auto& [key, enabled] : c.enabled)
                EXPECT_EQ(Control(key)->isEnabled(), enabled) << KeyName(key);
        }
    }

    // The enabled state of every control of the page's keys, against the keys expected disabled.
    void ExpectDisabledExactly(const QList<FilterParameter>& table, const std::set<int>& disabled)
    {
        // KeyNLnl and KeyIntn are added to the table's keys, and keys with no control on the page
        // are skipped. Every other control must be enabled, so one that is unexpectedly disabled
        // fails as surely as one that is unexpectedly enabled.
        std::vector<int> keys {KeyNLnl, KeyIntn};
        for (const FilterParameter& row : table)
            keys.push_back(row.key);
        for (int key : keys)
            if (ParameterControl* control = Control(key)) {
                EXPECT_EQ(control->isEnabled(), !disabled.count(key)) << KeyName(key);
            }
    }
};

TEST_F(DependencyRules, ColorFilm)
{
    Open(ColorFilmType);
    RunCases(ColorFilmCases());
}

TEST_F(DependencyRules, BlackAndWhite)
{
    Open(BlackAndWhiteType);
    RunCases(BlackAndWhiteCases());
}

TEST_F(DependencyRules, ColorFilmOpensWithTheNeutralValuesRulesApplied)
{
    Open(ColorFilmType, true);
    // KeyCGgc appears only in the colour list, and the ink and KeyIRhg keys appear only in the
    // black-and-white list, following each page's table.
    ExpectDisabledExactly(ColorFilmParameters(),
                          {KeyNLnl, KeyCFfc, KeyCFsr, KeyCFst, KeyCFsl, KeyCFbr, KeyCFlb, KeyCGsh,
                           KeyCGmi, KeyCGhi, KeyCGgo, KeyCGgc, KeyCGau, KeyCGff, KeyCGsr, KeyCGsa,
                           KeyVXvs, KeyVXrn, KeyVXvf, KeyVXda, KeyVXds, KeyDSsi, KeyDSsl});
}

TEST_F(DependencyRules, BlackAndWhiteOpensWithTheNeutralValuesRulesApplied)
{
    Open(BlackAndWhiteType);
    ExpectDisabledExactly(BlackAndWhiteParameters(),
                          {KeyNLnl, KeyBW1p, KeyBW1c, KeyBW2p, KeyBW2c, KeyCFsr, KeyCFst, KeyCFsl, KeyCFbr,
                           KeyCFlb, KeyCGsh, KeyCGmi, KeyCGhi, KeyCGgo, KeyCGau, KeyCGff, KeyCGsr, KeyCGsa,
                           KeyVXvs, KeyVXrn, KeyVXvf, KeyVXda, KeyVXds, KeyDSsi, KeyDSsl, KeyIRhg});
}

TEST_F(DependencyRules, TheDialogTakesTheFocusWhenNoWidgetHasIt)
{
    for (int type : {ColorFilmType, BlackAndWhiteType}) {
        SCOPED_TRACE(type);
        // The previous dialog is dropped, so each type is opened fresh.
        dialog.reset();
        Open(type);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // Focus is cleared after activation so that no widget has it; the parameter change must
        // then give the focus to the dialog itself.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        dialog->OnUIParameterChanged(KeyCFbo, 0);
        EXPECT_EQ(QApplication::focusWidget(), dialog.get());
    }
}

} // namespace
