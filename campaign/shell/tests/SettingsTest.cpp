// Settings: a fresh profile's defaults, the reading rules as one table of
// edge cases, the save order, and the names of the compared properties.
#include <gtest/gtest.h>

#include <algorithm>

#include "campaign/shell/DiffsOptions.h"
#include "campaign/shell/PropertyNames.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/strings/StringTable.h"

namespace {

using platform::profile::WriteProfileInt;
using platform::profile::WriteProfileString;

}  // namespace

TEST(TideSettings, FreshProfileGivesTheDefaults) {
  tidecore::CTideProfile profile;
  tide::CTideSettings s;
  s.Load();
  EXPECT_EQ(s.sourceItems, 1);
  EXPECT_FALSE(s.compareCaptionsInDefaultLangOnly);
  // Flag 1 (the report) is set again for profiles of older programs.
  const std::array<int, 19> view{1, 2, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0};
  EXPECT_EQ(s.viewOptions.flags[0], 1);
  EXPECT_EQ(s.viewOptions.flags[1], 1) << "an empty last version is older than 5.3.4.5";
  // Compared as on or off only, because a loaded flag can hold its bit value, such as 2, in place
  // of 1. Flags 0 and 1 are checked exactly above.
  for (int i = 2; i < 19; ++i) EXPECT_EQ(s.viewOptions.flags[i] != 0, view[i] != 0) << "flag " << i;
  EXPECT_EQ(s.enableNGramAnalysis, 1);
  EXPECT_EQ(s.nGramLength, 2);
  EXPECT_EQ(s.nGramThreshold, 95);
  EXPECT_EQ(s.ignoreWhitespace, 1);
  EXPECT_EQ(s.checkQuesTypeForMatches, 1);
  EXPECT_EQ(s.allowEquivalentLoopTypes, 1);
  EXPECT_EQ(s.environment.mruSize, 10);
  EXPECT_EQ(s.environment.mruFileNameLength, 30);
  EXPECT_EQ(s.environment.findQuestionSearchTarget, 0);
  EXPECT_EQ(s.environment.captionsLibraryPath, "");
  EXPECT_EQ(s.userApps.GetApp1Title(), "Duvodi");
  EXPECT_EQ(s.userApps.GetApp2Title(), "Zizuzoz");
  EXPECT_EQ(s.userApps.GetApp1Path(), "") << "not registered";
  EXPECT_EQ(s.lastUsedOptionsSheetIndex, -1);
  EXPECT_EQ(s.lastUsedMaximiseResponseCountType, 0);
  EXPECT_EQ(s.globalQuestionDiffs.Entries().size(), 22u);
  EXPECT_EQ(s.globalModalityDiffs.Entries().size(), 6u);
  // These are spot checks of properties that start enabled; the two sizes above guard the rest of
  // each list against entries added or lost.
  for (int i : {2, 4, 18, 21, 26}) EXPECT_EQ(s.globalQuestionDiffs.IsPropertyEnabled(i), 1);
  for (int i : {3, 5, 6, 8, 9, 12}) EXPECT_EQ(s.globalModalityDiffs.IsPropertyEnabled(i), 1);
  EXPECT_EQ(s.globalModalityDiffs.IsPropertyEnabled(10), 0)
      << "a response property without an entry is not compared";
  // The local options start as a copy of the global ones, so a new campaign compares what the
  // profile says.
  EXPECT_TRUE(s.localQuestionDiffs == s.globalQuestionDiffs);
  EXPECT_TRUE(s.IsQuestionDiffPropertyExcluded(28));
  EXPECT_FALSE(s.IsQuestionDiffPropertyExcluded(27));
  EXPECT_TRUE(s.IsQuestionDiffDialogFixed(27));
  EXPECT_TRUE(s.IsModalityDiffDialogFixed(10));
}

TEST(TideSettings, ReadingRulesAsOneTable) {
  struct Value {
    const char* section;
    const char* entry;
    int value;
  };
  // One row stores some values, loads the settings and reads back a single number. Giving the
  // reader as a function lets settings of different places and types share one loop.
  struct Case {
    const char* name;
    std::vector<Value> stored;
    std::function<int(const tide::CTideSettings&)> read;
    int expected;
  };
  // Reduces a flag to 1 or 0 so that a stored bit value such as 2 still matches the table. The
  // index is captured by value because the returned function is called long after flag() has
  // returned.
  auto flag = [](int i) {
    return [i](const tide::CTideSettings& s) { return s.viewOptions.flags[i] != 0 ? 1 : 0; };
  };
  // A value outside its range gives the default, not the nearest limit: MRUSize 17 reads as 10
  // while 16 is kept, and a length of 261 reads as 30 while 260 is kept. NGramThreshold 250 is
  // taken as stored. Turning the shortcut text off also turns on flags 7 and 8, which are both off
  // in a fresh profile.
  const Case cases[] = {
      {"MRUSize 0",
       {{"EnvironmentSettings", "MRUSize", 0}},
       [](auto& s) { return s.environment.mruSize; },
       10},
      {"MRUSize 17",
       {{"EnvironmentSettings", "MRUSize", 17}},
       [](auto& s) { return s.environment.mruSize; },
       10},
      {"MRUSize 16",
       {{"EnvironmentSettings", "MRUSize", 16}},
       [](auto& s) { return s.environment.mruSize; },
       16},
      {"length 19",
       {{"EnvironmentSettings", "MRUFileNameLength", 19}},
       [](auto& s) { return s.environment.mruFileNameLength; },
       30},
      {"length 261",
       {{"EnvironmentSettings", "MRUFileNameLength", 261}},
       [](auto& s) { return s.environment.mruFileNameLength; },
       30},
      {"length 260",
       {{"EnvironmentSettings", "MRUFileNameLength", 260}},
       [](auto& s) { return s.environment.mruFileNameLength; },
       260},
      {"SourceItems 5",
       {{"LanguageOptions", "SourceItems", 5}},
       [](auto& s) { return s.sourceItems; },
       1},
      {"SourceItems 0",
       {{"LanguageOptions", "SourceItems", 0}},
       [](auto& s) { return s.sourceItems; },
       0},
      {"NGramLength 1", {{"NGram", "NGramLength", 1}}, [](auto& s) { return s.nGramLength; }, 2},
      {"NGramThreshold 250",
       {{"NGram", "NGramThreshold", 250}},
       [](auto& s) { return s.nGramThreshold; },
       250},
      {"search target 3",
       {{"EnvironmentSettings", "FindQuestionSearchTarget", 3}},
       [](auto& s) { return s.environment.findQuestionSearchTarget; },
       0},
      {"maximise type 3",
       {{"BehaviourSettings", "LastUsedMaximiseResponseCountType", 3}},
       [](auto& s) { return s.lastUsedMaximiseResponseCountType; },
       0},
      {"older grid text 2: flag 8", {{"ViewOptions", "QuestionGridViewText", 2}}, flag(8), 1},
      {"older grid text 2: flag 6 kept", {{"ViewOptions", "QuestionGridViewText", 2}}, flag(6), 1},
      {"older grid text 2: flag 7 kept", {{"ViewOptions", "QuestionGridViewText", 2}}, flag(7), 0},
      {"shortcut 0: flag 6", {{"ViewOptions", "IsShowingQuestionGridShortcutText", 0}}, flag(6), 0},
      {"shortcut 0: flag 7 true",
       {{"ViewOptions", "IsShowingQuestionGridShortcutText", 0}},
       flag(7),
       1},
      {"shortcut 0: flag 8 true",
       {{"ViewOptions", "IsShowingQuestionGridShortcutText", 0}},
       flag(8),
       1},
      {"question options 5", {{"ViewOptions", "QuestionOptions", 5}}, flag(3), 0},
      {"modality options 0", {{"ViewOptions", "ModalityOptions", 0}}, flag(15), 0},
      {"question diff off",
       {{"QuestionDifferences", "Shortcut", 0}},
       [](auto& s) { return s.globalQuestionDiffs.IsPropertyEnabled(2); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new profile for each row keeps the values stored by one case from reaching the next.
    tidecore::CTideProfile profile;
    // The values must be stored before Load, which copies the profile into the object.
    for (const Value& v : c.stored) WriteProfileInt(v.section, v.entry, v.value);
    tide::CTideSettings s;
    s.Load();
    EXPECT_EQ(c.read(s), c.expected);
  }
}

TEST(TideSettings, ALaterVersionKeepsTheReportFlagAsStored) {
  tidecore::CTideProfile profile;
  WriteProfileString("BehaviourSettings", "LastUsedVersion", "5.4.0.0");
  // The entry holds several flags as bits: 1 turns on flag 0 and leaves flag 1, whose bit is 2,
  // off.
  WriteProfileInt("ViewOptions", "ReconciliationOptions", 1);
  tide::CTideSettings s;
  s.Load();
  EXPECT_EQ(s.viewOptions.flags[1], 0);
  EXPECT_EQ(s.viewOptions.flags[0], 1);
}

TEST(TideSettings, UserApplicationsDefaultOnlyWhenAllFourAreEmpty) {
  tidecore::CTideProfile profile;
  platform::profile::ProfileValue command;
  command.type = platform::profile::ValueType::Text;
  // A registered open command is a quoted program path followed by the placeholder for the
  // document. Only the path between the first pair of quotes is expected as the application's
  // path.
  command.text = "\"/opt/nuvra/ZediraV\" \"%1\"";
  ASSERT_TRUE(platform::profile::CProfileStore::Instance().SetValue(
      "Applications\\ZediraV.exe\\shell\\open\\command", "", command));
  tide::CTideSettings s;
  s.Load();
  EXPECT_EQ(s.userApps.GetApp1Path(), "/opt/nuvra/ZediraV");
  EXPECT_EQ(s.userApps.GetApp2Path(), "");

  // One stored value among the four is enough to switch all the defaults off. The first
  // application then loses its default title, and its path too, although its command is still
  // registered.
  WriteProfileString("UserDefinedAppsOptions", "UserDefinedApp2Path", "/usr/bin/other");
  tide::CTideSettings t;
  t.Load();
  EXPECT_EQ(t.userApps.GetApp1Title(), "");
  EXPECT_EQ(t.userApps.GetApp1Path(), "");
  EXPECT_EQ(t.userApps.GetApp2Path(), "/usr/bin/other");
}

TEST(TideSettings, SaveWritesTheSectionsInShutdownOrderAndReadsBack) {
  tidecore::CTideProfile profile;
  tide::CTideSettings s;
  s.Load();
  // Each value set here differs from what Load gave, for example 4 in place of 10 for mruSize, so
  // a setting that was not written would come back as its default and fail below.
  s.viewOptions.flags[0] = 0;
  s.viewOptions.flags[4] = 0;
  s.environment.mruSize = 4;
  s.globalQuestionDiffs.SetProperty(5, 0);
  s.globalModalityDiffs.SetProperty(12, 0);
  s.lastUsedVersion = "5.4.1.0";
  // The recorder keeps the written lines in order, so the sequence of sections can be compared.
  // The plain Save further down writes the profile that the second object loads.
  tidecore::CRecordingWriter recorder;
  s.Save(recorder);
  EXPECT_EQ(recorder.Sections(),
            (std::vector<std::string>{
                "LanguageOptions", "ViewOptions", "NGram", "ReconciliationOptions",
                "QuestionDifferences", "ModalityDifferences", "EnvironmentSettings",
                "UserDefinedAppsOptions", "DatabaseSettings", "BehaviourSettings"}));
  // The older grid entries are not written back. QuestionGridViewText is still honoured when read,
  // as the table of reading rules shows, so writing it would let an outdated value act on the next
  // Load.
  for (const auto& line : recorder.lines) {
    EXPECT_EQ(line.find("QuestionGridIsQuestionIDVisible"), std::string::npos);
    EXPECT_EQ(line.find("QuestionGridViewText"), std::string::npos);
  }
  s.Save();
  tide::CTideSettings t;
  t.Load();
  // Only on or off is compared, since flag 1 is 1 in the saved object and 2 in the loaded one.
  for (int i = 0; i < 19; ++i)
    EXPECT_EQ(t.viewOptions.flags[i] != 0, s.viewOptions.flags[i] != 0) << "flag " << i;
  EXPECT_EQ(t.viewOptions.flags[1], 2) << "flag 1 keeps its bit as read";
  EXPECT_EQ(t.environment.mruSize, 4);
  EXPECT_EQ(t.globalQuestionDiffs.IsPropertyEnabled(5), 0);
  EXPECT_EQ(t.globalModalityDiffs.IsPropertyEnabled(12), 0);
  EXPECT_TRUE(t.globalQuestionDiffs == s.globalQuestionDiffs);
}

TEST(PropertyNames, NamesAndLookupsAsOneTable) {
  tidecore::CTideProfile profile;
  EXPECT_EQ(tide::GetQuestionPropertyName(23), "Visible in Zizuzoz");
  EXPECT_EQ(tide::GetQuestionPropertyName(27), "Responses");
  EXPECT_EQ(tide::GetQuestionPropertyName(28), "");
  // An index outside the list gives an empty name and does not fail, so callers may pass one
  // without checking it first.
  EXPECT_EQ(tide::GetQuestionPropertyName(-1), "");
  EXPECT_EQ(tide::GetModalityPropertyName(12), "Base type");
  EXPECT_EQ(tide::GetModalityPropertyName(10), "");
  // The expected index in the question list and in the response list. The search ignores case, and
  // the same name can sit at different places: "Is deleted" is 0 in one and 1 in the other. A name
  // that is not found gives 30 for questions and 13 for responses, not -1.
  struct Case {
    const char* name;
    int question, modality;
  } cases[] = {
      {"visible in zizuzoz", 23, 13}, {"SHORT CAPTIONS", 24, 9}, {"nothing", 30, 13}, {"", 28, 10},
      {"Is deleted", 0, 1},           {"Base type", 30, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tide::GetQuestionPropertyIndex(c.name), c.question);
    EXPECT_EQ(tide::FindModalityPropertyByName(c.name), c.modality);
  }
}

TEST(DiffsOptions, AssignCompareAndTheMissingEntryRules) {
  tide::CQuestionDiffsOptions q, r;
  // A question property without an entry counts as enabled, while a response property without one
  // counts as disabled, as the check on m below shows. Code that adds a property must keep the two
  // rules apart.
  EXPECT_EQ(q.IsPropertyEnabled(7), 1);
  EXPECT_EQ(q.SetPropertyEnabled(7, 0), 1);
  EXPECT_EQ(q.IsPropertyEnabled(7), 0);
  EXPECT_TRUE(q != r);
  r.Assign(q);
  EXPECT_TRUE(q == r);
  // Assigning an object to itself must keep its entries. If Assign emptied the target before
  // copying, the 0 stored for property 7 would be lost and the two would no longer be equal.
  r.Assign(r);
  EXPECT_TRUE(q == r);
  tide::CModalityDiffsOptions m;
  EXPECT_EQ(m.IsPropertyEnabled(3), 0);
  // Setting a property that has no entry yet must create one; otherwise the 1 would be lost and
  // the property would go on reading as disabled.
  m.SetProperty(3, 1);
  EXPECT_EQ(m.IsPropertyEnabled(3), 1);
}

TEST(TideSettings, TranslatedPropertyNamesNameTheStoredValues) {
  tidecore::CTideProfile profile;
  // The translated name has to be registered before Load, because the property's name in the
  // current language is also the name of its entry in the profile.
  platform::strings::RegisterTable(platform::strings::kLangEnglish, "65102\tRaccourci\n");
  WriteProfileInt("QuestionDifferences", "Raccourci", 0);
  // The English name is stored with the opposite value, so the 0 read below can only have come
  // from the translated entry.
  WriteProfileInt("QuestionDifferences", "Shortcut", 1);
  tide::CTideSettings s;
  s.Load();
  EXPECT_EQ(s.globalQuestionDiffs.IsPropertyEnabled(2), 0);
  tidecore::CRecordingWriter writer;
  s.Save(writer);
  // The whole line is matched, so section, translated name and value must all be right: Save has
  // to use the same name as Load, or the setting would not survive a restart.
  EXPECT_NE(std::find(writer.lines.begin(), writer.lines.end(), "QuestionDifferences/Raccourci=0"),
            writer.lines.end());
}
