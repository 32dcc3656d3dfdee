// Each film page against its film's parameter table and the parameters every filter adds: every
// control edits keys of those rows, every slider and the seed field offer the range of their key's
// row, and each row's neutral value lies in its range.
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/parameters/FilmParameterTable.h"
#include "filter/VelarixFilter.h"
#include "tests/pages/PageFixture.h"

#include <QDoubleSpinBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

using Range = std::pair<double, double>;

// Rows whose neutral value the film's table fixes outside the range its control offers: the
// random seed is 0 until the user draws one, and the seed field takes 1 to 9999.
const std::set<int> NeutralOutsideRange = {KeyRndS};

std::string KeyName(int key)
{
    return {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
}

// The range a control offers: its number field's, or its seed field's; none for other controls.
std::optional<Range> OfferedRange(ParameterControl* control)
{
    if (control->inherits("RandomSeedControl")) {
        const auto* seed = qobject_cast<const QIntValidator*>(control->findChild<QLineEdit*>()->validator());
        return Range(seed->bottom(), seed->top());
    }
    if (!control->inherits("IntSliderControl") && !control->inherits("DoubleSliderControl"))
        return std::nullopt;
    if (auto* field = control->findChild<QSpinBox*>())
        return Range(field->minimum(), field->maximum());
    auto* field = control->findChild<QDoubleSpinBox*>();
    return Range(field->minimum(), field->maximum());
}

const FilterParameter* RowOf(const QList<FilterParameter>& table, int key)
{
    for (const FilterParameter& row : table)
        if (row.key == key)
            return &row;
    return nullptr;
}

class PageParameterTable : public PageTest
{
protected:
    void ExpectPageFollowsTable(const QList<FilterParameter>& filmTable)
    {
        const QList<FilterParameter> table = filmTable + CommonParameters();
        for (ParameterControl* control : dialog->findChildren<ParameterControl*>()) {
            for (int key : control->GetKeys()) {
                SCOPED_TRACE(KeyName(key));
                // Controls inside controls edit through their owner.
                if (Control(key) != control)
                    continue;
                const FilterParameter* row = RowOf(table, key);
                ASSERT_NE(row, nullptr) << "a control edits a key outside the tables";
                if (const std::optional<Range> range = OfferedRange(control)) {
                    EXPECT_EQ(*range, Range(row->range.minimum, row->range.maximum));
                }
            }
        }
        for (const FilterParameter& row : table) {
            if (row.range.minimum == row.range.maximum)
                continue;
            SCOPED_TRACE(KeyName(row.key));
            const double neutral = row.neutral.toDouble();
            const bool inside = row.range.minimum <= neutral && neutral <= row.range.maximum;
            EXPECT_EQ(inside, !NeutralOutsideRange.count(row.key)) << neutral;
        }
    }
};

TEST_F(PageParameterTable, ColorFilm)
{
    Open(ColorFilmType, true);
    ExpectPageFollowsTable(ColorFilmParameters());
}

TEST_F(PageParameterTable, BlackAndWhite)
{
    Open(BlackAndWhiteType);
    ExpectPageFollowsTable(BlackAndWhiteParameters());
}

} // namespace
