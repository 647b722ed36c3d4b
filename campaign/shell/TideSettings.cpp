/*
 * Moves the settings between memory and the profile, one section per group of options. Load
 * replaces out-of-range numbers with defaults, unpacks bit fields into the view flags and
 * unprotects the connection strings; Save packs and protects them again. An entry name or bit
 * position changed on one side must change on the other. The sets of excluded properties are
 * filled before the difference options are read, because both reading and writing skip the
 * properties in them.
 */
#include "campaign/shell/TideSettings.h"

#include "campaign/database/VersionUtils.h"
#include "campaign/shell/Credentials.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/PropertyNames.h"
#include "platform/profile/AppProfile.h"

namespace tide {

using platform::profile::GetProfileInt;
using platform::profile::GetProfileString;

namespace {
constexpr const char* kLanguage = "LanguageOptions";
constexpr const char* kView = "ViewOptions";
constexpr const char* kNGram = "NGram";
constexpr const char* kRecon = "ReconciliationOptions";
constexpr const char* kQuestionDiffs = "QuestionDifferences";
constexpr const char* kModalityDiffs = "ModalityDifferences";
constexpr const char* kEnvironment = "EnvironmentSettings";
constexpr const char* kUserApps = "UserDefinedAppsOptions";
constexpr const char* kDatabase = "DatabaseSettings";
constexpr const char* kBehaviour = "BehaviourSettings";
// The view flags "ReconciliationOptions", "QuestionOptions" and
// "ModalityOptions" pack as bits.
constexpr int kQuestionFlagsFirst = 2, kQuestionFlagsCount = 4;
// Question bits 0 to 3 are flags 2 to 5, and modality bits 0 to 4 are flags 11 to 15.
constexpr int kModalityFlagsFirst = 11, kModalityFlagsCount = 5;
}  // namespace

// By index: flags 7, 8, 10 and 18 start off, the others on.
SViewOptions::SViewOptions() : flags{1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0} {}

// Virtual, so that a derived writer can receive the values in place of the profile.
void CSettingsWriter::WriteInt(const std::string& section, const std::string& entry, int value) {
  platform::profile::WriteProfileInt(section, entry, value);
}

void CSettingsWriter::WriteString(const std::string& section, const std::string& entry,
                                  const std::string& value) {
  platform::profile::WriteProfileString(section, entry, value);
}

CTideSettings::CTideSettings() { FillFixedSets(); }

// The question properties 26 and 27 are fixed in the dialog but not excluded, so they are still
// read and stored. For modalities the two sets are equal. Assignment replaces the old content, so
// calling this again changes nothing.
void CTideSettings::FillFixedSets() {
  m_questionDialogFixed = {19, 0, 1, 20, 26, 27, 29, 28, 3};
  m_modalityDialogFixed = {0, 1, 2, 4, 7, 10, 11};
  m_questionExcluded = {19, 0, 1, 20, 29, 28, 3};
  m_modalityExcluded = {0, 1, 2, 4, 7, 10, 11};
}

void CTideSettings::Load() {
  FillFixedSets();
  sourceItems = GetProfileInt(kLanguage, "SourceItems", 1);
  // A stored 5 becomes 1, while 0 is kept.
  if (sourceItems >= 2) sourceItems = 1;
  compareCaptionsInDefaultLangOnly =
      GetProfileInt(kLanguage, "CompareCaptionsInDefaultLangOnly", 0) != 0;
  LoadViewOptions();

  enableNGramAnalysis = GetProfileInt(kNGram, "EnableNGramAnalysis", 1);
  nGramLength = GetProfileInt(kNGram, "NGramLength", 2);
  // An n-gram has at least two characters: a stored 0 or 1 becomes 2.
  if (nGramLength < 2) nGramLength = 2;
  nGramThreshold = GetProfileInt(kNGram, "NGramThreshold", 95);
  ignoreWhitespace = GetProfileInt(kNGram, "IgnoreWhitespace", 1);
  checkQuesTypeForMatches = GetProfileInt(kRecon, "CheckQuesTypeForMatches", 1);
  allowEquivalentLoopTypes = GetProfileInt(kRecon, "AllowEquivalentLoopTypes", 1);
  LoadDifferences();

  const int mru = GetProfileInt(kEnvironment, "MRUSize", 10);
  // A value outside the range falls back to the default, not to the nearer bound: 20 gives 10, not
  // 16. The length and the search target below follow the same rule.
  environment.mruSize = mru >= 1 && mru <= 16 ? mru : 10;
  const int length = GetProfileInt(kEnvironment, "MRUFileNameLength", 30);
  environment.mruFileNameLength = length >= 20 && length <= 260 ? length : 30;
  const int target = GetProfileInt(kEnvironment, "FindQuestionSearchTarget", 0);
  environment.findQuestionSearchTarget = target >= 0 && target <= 2 ? target : 0;
  environment.findQuestionIsSearchWithinText =
      GetProfileInt(kEnvironment, "FindQuestionIsSearchWithinText", 0) != 0;
  environment.findQuestionIsMatchCase =
      GetProfileInt(kEnvironment, "FindQuestionIsMatchCase", 0) != 0;
  environment.captionsLibraryPath = GetProfileString(kEnvironment, "CaptionsLibraryPath", "");
  LoadUserApps();

  // The profile holds the protected form that Save writes; in memory the string is in clear.
  rwtDBConnectionString =
      UnprotectConnectionString(GetProfileString(kDatabase, "RWTDBConnectionString", ""));
  surveysDBConnectionString =
      UnprotectConnectionString(GetProfileString(kDatabase, "SurveysDBConnectionString", ""));

  lastUsedOptionsSheetIndex = GetProfileInt(kBehaviour, "LastUsedOptionsSheetIndex", -1);
  lastUsedVersion = GetProfileString(kBehaviour, "LastUsedVersion", "");
  const int maximise = GetProfileInt(kBehaviour, "LastUsedMaximiseResponseCountType", 0);
  lastUsedMaximiseResponseCountType = maximise >= 0 && maximise <= 2 ? maximise : 0;

  // Programs before this version kept the report flag off by default.
  if (CompareVersionStrings(lastUsedVersion, "5.3.4.5")) viewOptions.flags[1] = 1;
}

void CTideSettings::LoadViewOptions() {
  auto& f = viewOptions.flags;
  // The default -1 has every bit set, so a missing entry turns both flags on.
  const int recon = GetProfileInt(kView, "ReconciliationOptions", -1);
  f[0] = recon & 1;
  // Holds 0 or 2, not 0 or 1, so this flag has to be tested for non-zero and not compared with 1.
  f[1] = recon & 2;
  const int question = GetProfileInt(kView, "QuestionOptions", 15);
  // Bit i goes to flag 2 + i: a stored 5 (binary 0101) turns flags 2 and 4 on and flags 3 and 5
  // off.
  for (int i = 0; i < kQuestionFlagsCount; ++i) f[kQuestionFlagsFirst + i] = (question >> i) & 1;
  const int shortcut = GetProfileInt(kView, "IsShowingQuestionGridShortcutText", -1);
  const int shortCaption = GetProfileInt(kView, "IsShowingQuestionGridShortCaptionText", -1);
  const int longCaption = GetProfileInt(kView, "IsShowingQuestionGridLongCaptionText", -1);
  // Here -1 stands for an entry that is absent. Only when all three are absent does the single
  // entry QuestionGridViewText decide: 0, 1 or 2 turns on flag 6, 7 or 8, and any other number
  // flag 6.
  if (shortcut == -1 && shortCaption == -1 && longCaption == -1) {
    const int older = GetProfileInt(kView, "QuestionGridViewText", -1);
    f[6 + (older >= 0 && older <= 2 ? older : 0)] = 1;
  } else {
    // As soon as one of the three entries exists, an absent one still reads as -1 and so counts as
    // on.
    f[6] = shortcut != 0;
    f[7] = shortCaption != 0;
    f[8] = longCaption != 0;
  }
  f[9] = GetProfileInt(kView, "QuestionGridIsQuestionIDVisible", 1) != 0;
  f[10] = GetProfileInt(kView, "IsQuestionVolumeVisible", 0) != 0;
  const int modality = GetProfileInt(kView, "ModalityOptions", -1);
  // Shifting -1 to the right keeps the low bit set, so a missing entry turns all five flags on.
  for (int i = 0; i < kModalityFlagsCount; ++i) f[kModalityFlagsFirst + i] = (modality >> i) & 1;
  f[16] = GetProfileInt(kView, "ViewEntryCodes", 1);
  f[17] = GetProfileInt(kView, "ViewResponseCodes", 1);
  f[18] = GetProfileInt(kView, "IsResponseVolumeVisible", 0) != 0;
}

void CTideSettings::LoadDifferences() {
  // Starts from a default object, so excluded properties hold their default and not a value from
  // an earlier load.
  globalQuestionDiffs = {};
  for (int i = 0; i <= 26; ++i)
    if (!IsQuestionDiffPropertyExcluded(i))
      globalQuestionDiffs.SetProperty(
          i, GetProfileInt(kQuestionDiffs, GetQuestionPropertyName(i), 1) != 0);
  // The local options begin as a copy of the global ones, so switching between the two changes
  // nothing until one of them is edited.
  localQuestionDiffs.Assign(globalQuestionDiffs);
  globalModalityDiffs = {};
  for (int i = 0; i <= 12; ++i) {
    const std::string name = GetModalityPropertyName(i);
    // An index without a name has no entry to read and keeps its default.
    if (!IsModalityDiffPropertyExcluded(i) && !name.empty())
      globalModalityDiffs.SetProperty(i, GetProfileInt(kModalityDiffs, name, 1) != 0);
  }
  localModalityDiffs.Assign(globalModalityDiffs);
}

void CTideSettings::LoadUserApps() {
  userApps.app1Title = GetProfileString(kUserApps, "UserDefinedApp1Title", "");
  userApps.app1Path = GetProfileString(kUserApps, "UserDefinedApp1Path", "");
  userApps.app2Title = GetProfileString(kUserApps, "UserDefinedApp2Title", "");
  userApps.app2Path = GetProfileString(kUserApps, "UserDefinedApp2Path", "");
  // The sibling programs are offered only when all four texts are empty. One filled title or path
  // is enough to leave the user's entries alone; clearing all four brings the defaults back at the
  // next load.
  if (userApps.app1Title.empty() && userApps.app1Path.empty() && userApps.app2Title.empty() &&
      userApps.app2Path.empty()) {
    userApps.app1Title = SiblingProgramName(kDesignerProgram);
    FindRegisteredProgramPath(userApps.app1Path, kDesignerProgram);
    userApps.app2Title = SiblingProgramName(kAnalysisProgram);
    FindRegisteredProgramPath(userApps.app2Path, kAnalysisProgram);
  }
}

void CTideSettings::Save() const {
  CSettingsWriter writer;
  Save(writer);
}

void CTideSettings::Save(CSettingsWriter& w) const {
  const auto& f = viewOptions.flags;
  w.WriteInt(kLanguage, "SourceItems", sourceItems);
  w.WriteInt(kLanguage, "CompareCaptionsInDefaultLangOnly",
             compareCaptionsInDefaultLangOnly ? 1 : 0);

  // Tests for non-zero because flag 1 may hold 2: with both flags on the entry is 1 | 2 = 3.
  w.WriteInt(kView, "ReconciliationOptions", (f[0] ? 1 : 0) | (f[1] ? 2 : 0));
  int question = 0;
  // The reverse of LoadViewOptions: flags 2 to 5 holding 1, 0, 1, 0 give 1 + 4 = 5.
  for (int i = 0; i < kQuestionFlagsCount; ++i)
    question |= (f[kQuestionFlagsFirst + i] ? 1 : 0) << i;
  w.WriteInt(kView, "QuestionOptions", question);
  w.WriteInt(kView, "IsShowingQuestionGridShortcutText", f[6]);
  w.WriteInt(kView, "IsShowingQuestionGridShortCaptionText", f[7]);
  w.WriteInt(kView, "IsShowingQuestionGridLongCaptionText", f[8]);
  w.WriteInt(kView, "IsQuestionVolumeVisible", f[10]);
  int modality = 0;
  for (int i = 0; i < kModalityFlagsCount; ++i)
    modality |= (f[kModalityFlagsFirst + i] ? 1 : 0) << i;
  w.WriteInt(kView, "ModalityOptions", modality);
  w.WriteInt(kView, "ViewEntryCodes", f[16] ? 1 : 0);
  w.WriteInt(kView, "ViewResponseCodes", f[17] ? 1 : 0);
  w.WriteInt(kView, "IsResponseVolumeVisible", f[18] ? 1 : 0);

  w.WriteInt(kNGram, "EnableNGramAnalysis", enableNGramAnalysis);
  w.WriteInt(kNGram, "NGramLength", nGramLength);
  w.WriteInt(kNGram, "NGramThreshold", nGramThreshold);
  w.WriteInt(kNGram, "IgnoreWhitespace", ignoreWhitespace);
  w.WriteInt(kRecon, "CheckQuesTypeForMatches", checkQuesTypeForMatches);
  w.WriteInt(kRecon, "AllowEquivalentLoopTypes", allowEquivalentLoopTypes);

  // Skips the same indices as LoadDifferences, so an excluded property is not written. Only the
  // global options go to the profile; the local ones are not stored here.
  for (int i = 0; i <= 26; ++i)
    if (!IsQuestionDiffPropertyExcluded(i))
      w.WriteInt(kQuestionDiffs, GetQuestionPropertyName(i),
                 globalQuestionDiffs.IsPropertyEnabled(i) ? 1 : 0);
  for (int i = 0; i <= 12; ++i) {
    const std::string name = GetModalityPropertyName(i);
    if (!IsModalityDiffPropertyExcluded(i) && !name.empty())
      w.WriteInt(kModalityDiffs, name, globalModalityDiffs.IsPropertyEnabled(i) ? 1 : 0);
  }

  w.WriteInt(kEnvironment, "MRUSize", environment.mruSize);
  w.WriteInt(kEnvironment, "MRUFileNameLength", environment.mruFileNameLength);
  w.WriteInt(kEnvironment, "FindQuestionSearchTarget", environment.findQuestionSearchTarget);
  w.WriteInt(kEnvironment, "FindQuestionIsSearchWithinText",
             environment.findQuestionIsSearchWithinText ? 1 : 0);
  w.WriteInt(kEnvironment, "FindQuestionIsMatchCase", environment.findQuestionIsMatchCase ? 1 : 0);
  w.WriteString(kEnvironment, "CaptionsLibraryPath", environment.captionsLibraryPath);

  w.WriteString(kUserApps, "UserDefinedApp1Title", userApps.app1Title);
  w.WriteString(kUserApps, "UserDefinedApp1Path", userApps.app1Path);
  w.WriteString(kUserApps, "UserDefinedApp2Title", userApps.app2Title);
  w.WriteString(kUserApps, "UserDefinedApp2Path", userApps.app2Path);

  // The clear text must pass through the protection on its way out, since Load unprotects whatever
  // it finds.
  w.WriteString(kDatabase, "RWTDBConnectionString", ProtectConnectionString(rwtDBConnectionString));
  w.WriteString(kDatabase, "SurveysDBConnectionString",
                ProtectConnectionString(surveysDBConnectionString));

  w.WriteInt(kBehaviour, "LastUsedOptionsSheetIndex", lastUsedOptionsSheetIndex);
  w.WriteString(kBehaviour, "LastUsedVersion", lastUsedVersion);
  w.WriteInt(kBehaviour, "LastUsedMaximiseResponseCountType", lastUsedMaximiseResponseCountType);
}

}  // namespace tide
