// The campaign manager's settings: read once from the profile at start-up,
// written once at shut-down, changed by the Options sheet in between.
#pragma once

#include <array>
#include <set>
#include <string>

#include "campaign/shell/DiffsOptions.h"

namespace tide {

// The 19 display flags of the views.
struct SViewOptions {
  SViewOptions();
  void Assign(const SViewOptions& other) { flags = other.flags; }
  std::array<int, 19> flags;
};

struct SEnvironmentOptions {
  int mruSize = 10;
  int mruFileNameLength = 30;
  int findQuestionSearchTarget = 0;
  std::string findQuestionSearchText;  // the find dialog's last text; not stored
  std::string captionsLibraryPath;
  bool findQuestionIsSearchWithinText = false;
  bool findQuestionIsMatchCase = false;
};

class SUserDefinedApps {
 public:
  std::string GetApp1Title() const { return app1Title; }
  std::string GetApp1Path() const { return app1Path; }
  std::string GetApp2Title() const { return app2Title; }
  std::string GetApp2Path() const { return app2Path; }
  std::string app1Title, app1Path, app2Title, app2Path;
};

// Where the writers send their values; the profile by default.
class CSettingsWriter {
 public:
  virtual ~CSettingsWriter() = default;
  virtual void WriteInt(const std::string& section, const std::string& entry, int value);
  virtual void WriteString(const std::string& section, const std::string& entry,
                           const std::string& value);
};

class CTideSettings {
 public:
  CTideSettings();

  // Reads every section (the caption library is read by its own file code).
  void Load();
  // Writes every section in the shut-down order.
  void Save(CSettingsWriter& writer) const;
  void Save() const;

  bool IsQuestionDiffPropertyExcluded(int index) const {
    return m_questionExcluded.count(index) != 0;
  }
  bool IsModalityDiffPropertyExcluded(int index) const {
    return m_modalityExcluded.count(index) != 0;
  }
  bool IsQuestionDiffDialogFixed(int index) const {
    return m_questionDialogFixed.count(index) != 0;
  }
  bool IsModalityDiffDialogFixed(int index) const {
    return m_modalityDialogFixed.count(index) != 0;
  }
  const CQuestionDiffsOptions& GetActiveQuestionDiffsOptions() const {
    return useGlobalOptions ? globalQuestionDiffs : localQuestionDiffs;
  }
  const CModalityDiffsOptions& GetActiveModalityDiffsOptions() const {
    return useGlobalOptions ? globalModalityDiffs : localModalityDiffs;
  }

  int sourceItems = 1;
  bool compareCaptionsInDefaultLangOnly = false;
  SViewOptions viewOptions;
  int enableNGramAnalysis = 1;
  int nGramLength = 2;
  int nGramThreshold = 95;
  int ignoreWhitespace = 1;
  int checkQuesTypeForMatches = 1;
  int allowEquivalentLoopTypes = 1;
  CQuestionDiffsOptions globalQuestionDiffs, localQuestionDiffs;
  CModalityDiffsOptions globalModalityDiffs, localModalityDiffs;
  SEnvironmentOptions environment;
  SUserDefinedApps userApps;
  // Held in clear here; a password inside them is stored encrypted.
  std::string rwtDBConnectionString;
  std::string surveysDBConnectionString;
  int lastUsedOptionsSheetIndex = -1;
  std::string lastUsedVersion;
  int lastUsedMaximiseResponseCountType = 0;
  bool localOptionsExist = false;
  bool useGlobalOptions = true;

 private:
  void FillFixedSets();
  void LoadViewOptions();
  void LoadDifferences();
  void LoadUserApps();

  std::set<int> m_questionDialogFixed, m_modalityDialogFixed;
  std::set<int> m_questionExcluded, m_modalityExcluded;
};

}  // namespace tide
