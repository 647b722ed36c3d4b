/*
 * Checks that settings read from the profile respect a type and a range and fall back to a default
 * otherwise. The tests plant raw entries through platform::profile, including wrong types and
 * values out of range, and read them through the accessors; they also call the writers and inspect
 * what was stored. Reals are kept as text with a decimal point whatever the locale. Defaults are
 * expected before the first write, so the profile must start without these entries.
 */
#include "analysis/study/Settings.h"
#include "analysis/study/tests/StudyFixture.h"
#include "platform/profile/AppProfile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <optional>

using namespace zizuzoz;
namespace pp = platform::profile;

namespace {

class SettingsTest : public zizuzoz::test::StudyTest {};

struct IntCase {
  const char* section;
  const char* key;
  std::function<int()> read;
  int defaultValue;
  std::optional<int> outside;  // a stored value outside the range
  // Differs from the default in each row, so reading it back proves that the stored value was
  // used.
  int inside;
};

}  // namespace

TEST_F(SettingsTest, EveryIntegerAndBooleanAccessorFallsBackToItsDefault) {
  // Lets boolean accessors share the table as 0 or 1. A stored 2 does not count as true for them:
  // it is out of range, so GroupSemiOpens still gives its default 0.
  auto b = [](bool (*f)()) { return std::function<int()>([f] { return f() ? 1 : 0; }); };
  // Some rows sit right at a limit: for LinesPerTableInWord 9 is refused and 10 accepted, and for
  // MinWeight 91 is refused and 90 accepted. Changing a range means changing its row here.
  const IntCase cases[] = {
      {"Options", "CaptionType", GetCaptionType, 2, 3, 0},
      {"Options", "EffectifSignificativite", GetEffectifSignificativite, 5, 51, 0},
      {"Options", "SignificanceType", GetSignificanceType, 0, -1, 2},
      {"Options", "TotalType", GetTotalType, 0, 2, 1},
      {"Options", "UseCompletedOnly", GetUseCompletedOnly, 0, 2, 1},
      {"Options", "CheckInversion", b(GetCheckInversion), 1, 2, 0},
      {"Options", "GroupSemiOpens", b(GetGroupSemiOpens), 0, 2, 1},
      {"Tableau", "MarqueurSurLigne", b(GetMarqueurSurLigne), 0, -1, 1},
      {"Tableau", "NombreLigneApresTableau", GetNombreLigneApresTableau, 1, 11, 0},
      {"Tableau", "NombreLigneApresTitre", GetNombreLigneApresTitre, 1, 11, 10},
      {"Tableau", "LinesPerTableInWord", [] { return GetLinesPerTableInWord(false); }, 32768, 9, 10},
      {"Tableau", "LinesPerTableInWordLandscape", [] { return GetLinesPerTableInWord(true); }, 32768, 32769, 40},
      {"Tableau", "ColumnsPerTableInWord", [] { return GetColumnsPerTableInWord(false); }, 11, 3, 4},
      {"Tableau", "ColumnsPerTableInWordLandscape", [] { return GetColumnsPerTableInWord(true); }, 14, 3, 8},
      {"Tableau", "IsBreakColumnsFirst", b(GetIsBreakColumnsFirst), 1, 2, 0},
      {"Tableau", "IsTotalBefore", b(GetIsTotalBefore), 0, 2, 1},
      {"Libelle", "Langue", GetLangue, 1036, 20001, 1033},
      {"Weighting", "IterationPerQuestion", GetIterationPerQuestion, 30, 0, 1000},
      {"Weighting", "Accuracy", GetAccuracy, 10, 26, 1},
      {"Weighting", "MinWeight", GetMinWeight, 0, 91, 90},
      {"Weighting", "MaxWeight", GetMaxWeight, 500, 100, 9000000},
      {"Excel", "IsOneSheetPerTable", b(GetIsOneSheetPerTable), 0, 2, 1},
      {"Excel", "IsFastExport", b(GetIsFastExport), 0, 2, 1},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.read(), c.defaultValue);
    // The number itself would be valid, but it is stored as text, and an integer setting must not
    // convert it.
    pp::WriteProfileString(c.section, c.key, std::to_string(c.inside));  // wrongly typed
    EXPECT_EQ(c.read(), c.defaultValue);
    // Dereferenced without a check, so each row of the table has to give an outside value.
    pp::WriteProfileInt(c.section, c.key, *c.outside);
    EXPECT_EQ(c.read(), c.defaultValue);
    pp::WriteProfileInt(c.section, c.key, c.inside);
    EXPECT_EQ(c.read(), c.inside);
  }
}

TEST_F(SettingsTest, WritersStoreWhatTheReadersRead) {
  SetSignificanceType(1);
  SetTotalType(1);
  SetUseCompletedOnly(1);
  SetCheckInversion(false);
  // True selects the landscape key and false the portrait one.
  SetLinesPerTableInWord(true, 50);
  SetColumnsPerTableInWord(false, 6);
  SetIsBreakColumnsFirst(false);
  SetIsTotalBefore(true);
  SetIsOneSheetPerTable(true);
  SetIsFastExport(true);
  EXPECT_EQ(GetSignificanceType(), 1);
  EXPECT_EQ(GetTotalType(), 1);
  EXPECT_EQ(GetUseCompletedOnly(), 1);
  EXPECT_FALSE(GetCheckInversion());
  // Reads the raw entry with 7 as fallback, so a 0 can only come from the writer: false is stored
  // as the integer 0, not by removing the entry.
  EXPECT_EQ(pp::GetProfileInt("Options", "CheckInversion", 7), 0);
  EXPECT_EQ(GetLinesPerTableInWord(true), 50);
  // The portrait key is no fallback for the landscape one, nor the reverse.
  EXPECT_EQ(GetLinesPerTableInWord(false), 32768);
  EXPECT_EQ(GetColumnsPerTableInWord(false), 6);
  EXPECT_EQ(GetColumnsPerTableInWord(true), 14);
  // Tells a stored value from a default, which the getter alone cannot do: only the portrait
  // number of columns was written above.
  EXPECT_TRUE(IsColumnsPerTableInWordSaved(false));
  EXPECT_FALSE(IsColumnsPerTableInWordSaved(true));
  EXPECT_FALSE(GetIsBreakColumnsFirst());
  EXPECT_TRUE(GetIsTotalBefore());
  EXPECT_TRUE(GetIsOneSheetPerTable());
  EXPECT_TRUE(GetIsFastExport());
}

TEST_F(SettingsTest, RealsAreCTextsWithinTheirRange) {
  struct Case {
    const char* key;
    double (*read)();
    void (*write)(double);
    double defaultValue;
  } cases[] = {
      {"SignificanceThreshold1", GetSignificanceThreshold1, SetSignificanceThreshold1, 1.645},
      {"SignificanceThreshold2", GetSignificanceThreshold2, SetSignificanceThreshold2, 1.96},
      {"SignificanceThreshold3", GetSignificanceThreshold3, SetSignificanceThreshold3, 2.576},
      {"ConfidenceIntervalThreshold", GetConfidenceIntervalThreshold, SetConfidenceIntervalThreshold, 1.96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.read(), c.defaultValue);
    // Each text is refused as a whole. 25 and -0.5 are numbers outside the range, and the number
    // at the start of "1.5x" is not used.
    for (const char* bad : {"abc", "", "25", "-0.5", "1.5x"}) {
      pp::WriteProfileString("Options", c.key, bad);
      EXPECT_EQ(c.read(), c.defaultValue) << bad;
    }
    pp::WriteProfileInt("Options", c.key, 2);  // an integer is not a real's text
    EXPECT_EQ(c.read(), c.defaultValue);
    // Zero is accepted where -0.5 was refused, and it must come back as 0, not be mistaken for a
    // missing value.
    pp::WriteProfileString("Options", c.key, "0");
    EXPECT_EQ(c.read(), 0.0);
    c.write(1.6449);
    EXPECT_EQ(pp::GetProfileString("Options", c.key), "1.6449");
    EXPECT_EQ(c.read(), 1.6449);
    // Reals are written with six significant digits, so 2.5758293 is stored as 2.57583 and loses
    // its last digits, while 1.6449 fits and comes back unchanged.
    c.write(2.5758293);
    EXPECT_EQ(pp::GetProfileString("Options", c.key), "2.57583");
  }
}

TEST_F(SettingsTest, RealsIgnoreTheUserLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied, because the next setlocale call may overwrite the text the pointer refers
  // to.
  std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) GTEST_SKIP() << "no fr_FR.UTF-8 locale";
  // In this locale the C functions print a decimal comma and stop reading at a point, so both the
  // write and the read would go wrong if they followed it.
  SetSignificanceThreshold2(2.25);
  std::string stored = pp::GetProfileString("Options", "SignificanceThreshold2");
  double read = GetSignificanceThreshold2();
  // The locale belongs to the whole process. It is put back before the checks, so neither their
  // messages nor later tests run with the French one.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(stored, "2.25");
  EXPECT_EQ(read, 2.25);
}

TEST_F(SettingsTest, TextsAndNumberedKeys) {
  EXPECT_EQ(GetMarqueurAvant(), "");
  pp::WriteProfileString("Tableau", "MarqueurAvant", "<<");
  pp::WriteProfileString("Tableau", "MarqueurApres", ">>");
  pp::WriteProfileString("Tableau", "MarqueurRTFAvant", "{\\b");
  pp::WriteProfileString("Tableau", "MarqueurRTFApres", "}");
  pp::WriteProfileString("CACI", "PostcodePath", "/data/pc.txt");
  pp::WriteProfileString("CACI", "LabelPath3", "/data/l3.txt");
  EXPECT_EQ(GetMarqueurAvant(), "<<");
  EXPECT_EQ(GetMarqueurApres(), ">>");
  EXPECT_EQ(GetMarqueurRTFAvant(), "{\\b");
  EXPECT_EQ(GetMarqueurRTFApres(), "}");
  EXPECT_EQ(GetPostcodePath(), "/data/pc.txt");
  // The number becomes part of the key: 3 reads LabelPath3, and 4, which has no entry, gives an
  // empty text.
  EXPECT_EQ(GetLabelPath(3), "/data/l3.txt");
  EXPECT_EQ(GetLabelPath(4), "");
  // An integer stored where a text is expected reads as the empty default, not as "5".
  pp::WriteProfileInt("Tableau", "MarqueurApres", 5);
  EXPECT_EQ(GetMarqueurApres(), "");
  // The typed reads: the default is not checked against the range.
  EXPECT_EQ(GetSettingInt("X", "Y", 99, 0, 10), 99);
  EXPECT_EQ(GetSettingDouble("X", "Y", -1, 0, 10), -1);
  EXPECT_EQ(GetSettingString("X", "Y", "d"), "d");
  // Significant digits rather than fixed decimals keep small values alive: with six decimals 1e-7
  // would be stored as zero.
  WriteSettingDouble("X", "R", 1e-7);
  EXPECT_EQ(GetSettingDouble("X", "R", 5, 0, 1), 1e-7);
}
