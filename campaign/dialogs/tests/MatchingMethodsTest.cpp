// The matching-method table and the new-wave date bounds, without windows.
#include <gtest/gtest.h>

#include "campaign/dialogs/MatchingMethods.h"
#include "campaign/dialogs/WaveDates.h"
#include "campaign/shell/TideStrings.h"

namespace {

using tide::MatchingKind;

// Writes each row as its name, with " [x]" when enabled, so the order and the ticks are compared
// together.
std::vector<std::string> Names(const std::vector<tide::SMatchingMethodRow>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.name + (row.enabled ? " [x]" : ""));
  return names;
}

TEST(MatchingMethodTable, ListedCodesFirstThenTheOthersUnticked) {
  tide::RegisterTideStrings();
  // `emptyDefault` is the code ticked when `current` is empty; the rows with a filled list show
  // that it then adds no tick.
  struct SCase {
    const char* what;
    MatchingKind kind;
    nuvra_wave::IdArray current;
    std::uint32_t emptyDefault;
    std::vector<std::string> rows;
  };
  // The default only ticks its row and does not move it: on the wizard page "Shortcut" is ticked
  // but stays second. Listed codes do move to the top. In {3, 3, 42} the repeated 3 gives one row
  // and the unknown 42 none.
  const SCase cases[] = {
      {"questions [2, 0]",
       MatchingKind::Questions,
       {2, 0},
       tide::kDialogEmptyDefault,
       {"Short caption [x]", "Internal code [x]", "Shortcut", "Long caption", "Manual", "User data",
        "Order"}},
      {"empty, in the dialog",
       MatchingKind::Questions,
       {},
       tide::kDialogEmptyDefault,
       {"Internal code [x]", "Shortcut", "Short caption", "Long caption", "Manual", "User data",
        "Order"}},
      {"empty, on the wizard page",
       MatchingKind::Questions,
       {},
       tide::kPageQuestionEmptyDefault,
       {"Internal code", "Shortcut [x]", "Short caption", "Long caption", "Manual", "User data",
        "Order"}},
      {"the literal code 7 is never a row",
       MatchingKind::Questions,
       {7, 1},
       tide::kDialogEmptyDefault,
       {"Shortcut [x]", "Internal code", "Short caption", "Long caption", "Manual", "User data",
        "Order"}},
      {"repeated and unknown codes",
       MatchingKind::Questions,
       {3, 3, 42},
       tide::kDialogEmptyDefault,
       {"Long caption [x]", "Internal code", "Shortcut", "Short caption", "Manual", "User data",
        "Order"}},
      {"responses [1]: 6 is their literal code",
       MatchingKind::Responses,
       {1, 6},
       tide::kDialogEmptyDefault,
       {"Entry code [x]", "Internal code", "Short caption", "Order", "Manual", "User data"}},
      {"responses empty, on the wizard page",
       MatchingKind::Responses,
       {},
       tide::kPageResponseEmptyDefault,
       {"Internal code", "Entry code", "Short caption [x]", "Order", "Manual", "User data"}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.what);
    const auto rows = tide::BuildMatchingMethodTable(test.kind, test.current, test.emptyDefault);
    EXPECT_EQ(Names(rows), test.rows);
    for (const auto& row : rows) {
      // The literal code depends on the kind, since 6 is an ordinary method for questions but the
      // literal code for responses.
      EXPECT_NE(row.code, test.kind == MatchingKind::Questions ? tide::kQuestionLiteralCode
                                                               : tide::kResponseLiteralCode);
      EXPECT_FALSE(row.tooltip.empty()) << row.name;
    }
  }
}

TEST(MatchingMethodTable, TheTickedCodesComeBackInRowOrder) {
  tide::RegisterTideStrings();
  // Code 7 gets no row, so the table starts with 5 and 1, followed by the unticked 0, 2, 3, 4 and
  // 6. That puts code 6 at index 6.
  auto rows = tide::BuildMatchingMethodTable(MatchingKind::Questions, {7, 5, 1}, 0);
  EXPECT_EQ(tide::TickedMethods(rows), (nuvra_wave::IdArray{5, 1}));
  EXPECT_EQ(rows[0].tooltip, "Match questions by the user data associated with each question");
  // Clearing code 5 and ticking code 6 must give {1, 6}: the codes are collected from the rows as
  // they are now, not from the list the table was built from.
  rows[0].enabled = false;
  rows[6].enabled = true;  // "Order", code 6, an ordinary method for questions
  EXPECT_EQ(tide::TickedMethods(rows), (nuvra_wave::IdArray{1, 6}));
}

TEST(WaveDateBounds, StartAndEndBoundTheOthers) {
  using nuvra_wave::SOleDate;
  // A date with the null status sets no bound, so all three ranges stay open on both sides.
  const SOleDate null{0.0, tide::kDateStatusNull};
  tide::CWaveDateBounds none;
  none.Preset(null, null);
  EXPECT_EQ(none.Start(), tide::SDateRange{});
  EXPECT_EQ(none.Mid(), tide::SDateRange{});
  EXPECT_EQ(none.End(), tide::SDateRange{});

  tide::CWaveDateBounds both;
  both.Preset({45000, 0}, {45100, 0});
  // An empty optional is an open side. The start is limited only by the end, the end only by the
  // start, and the mid-point by both.
  EXPECT_EQ(both.Start(), (tide::SDateRange{std::nullopt, 45100.0}));
  EXPECT_EQ(both.Mid(), (tide::SDateRange{45000.0, 45100.0}));
  EXPECT_EQ(both.End(), (tide::SDateRange{45000.0, std::nullopt}));

  // A later start keeps the mid-point's upper bound; an invalid preset is no bound.
  both.StartChanged(45050);
  EXPECT_EQ(both.Mid(), (tide::SDateRange{45050.0, 45100.0}));
  tide::CWaveDateBounds invalid;
  // Status 1 marks the date as not valid, so its value 45000 must not become a lower bound for the
  // end.
  invalid.Preset({45000, 1}, null);
  EXPECT_EQ(invalid.End(), tide::SDateRange{});

  // The start was moved to 45050, so 44000 is raised to that and not to 45000. A value above the
  // range drops to 45100, and one inside it is returned unchanged.
  EXPECT_EQ(tide::ClampToRange(44000, both.Mid()), 45050);
  EXPECT_EQ(tide::ClampToRange(46000, both.Mid()), 45100);
  EXPECT_EQ(tide::ClampToRange(45070, both.Mid()), 45070);
}

}  // namespace
