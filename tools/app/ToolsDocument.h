// The survey NuvraTools has open, without its windows: the questionnaire
// read from a .qes or .qex, its data source, and the document's own
// operations (deleting interviews, compaction, the questionnaire as XML,
// the comparison with another file). The window's document calls these and
// shows their texts; tests call them directly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/jet/Database.h"
#include "tools/app/MacroActions.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

class CQuestionnaire;

namespace nuvratools {

class CToolsData;

inline constexpr std::uint32_t kToolsLanguage = 1036;

// Whether a repair lost or refused rows (rather than only moving them to
// new numbers or reading texts in the Windows code page).
bool RepairLostRows(const std::vector<platform::jet::Database::RepairedTable>& tables);
// What a repair lost, table by table, for message 61903 (61904 to 61906);
// `labels` names a table by its questions where known (61908, 61909).
std::string RepairLossText(const std::vector<platform::jet::Database::RepairedTable>& lost,
                           const std::map<std::string, std::string>& labels = {});
// Per table that lost rows, the table named with the questions whose answers
// it holds (the loop's question for a loop table), read from the survey file.
std::map<std::string, std::string> RepairLossLabels(
    const CQuestionnaire& q, const std::string& path,
    const std::vector<platform::jet::Database::RepairedTable>& lost);
// Where a repair keeps the damaged survey: "<name>.endommage.qes" beside it
// (a number after "endommage" when that name is taken).
std::string DamagedCopyName(const std::string& path);
// A finding of the survey file's check in the user's words (66704, 66705):
// SQLite's lines stay out of the sentence.
std::string DamageWords(const std::string& finding);
// The repair of a survey that does not open (its table list damaged): as
// the menu's compaction, the damaged file kept beside; `report` is its
// closing text.
// `progress`, when given, follows every step of the work, and its Annuler
// stops it until the repaired file goes in place (the survey as it was).
bool RepairUnopenedSurvey(const std::string& path, std::string& report, std::string& error,
                          nuvratools::IProgress* progress = nullptr);
// A repair's or compaction's progress told to `progress`: the table read and
// the pages read (66706, 66707, 66708); its Annuler stops the work.
platform::jet::Database::RepairProgressHook RepairProgressOn(nuvratools::IProgress* progress);
// The closing text of a compaction: 61506, 61910, 66702 or 61903.
std::string CompactionReport(const std::vector<platform::jet::Database::RepairedTable>& lost,
                             const std::map<std::string, std::string>& labels, const std::string& keptAs);

// True for .qes and .qex whatever their case.
bool IsSurveyFileName(const std::string& path);
// Whether two spellings name the same file (case aside, `..`, links):
// a merge or overwrite with the document's own file is refused on this.
bool IsSameSurveyFile(const std::string& a, const std::string& b);

// Reads a questionnaire as the tools do (a read whose last-error code is
// above 8 is accepted); false with the error text.
bool ReadToolsQuestionnaire(CQuestionnaire& q, const std::string& path, std::string& error);

// The parent of each question in the tree: the last question seen one
// level up, or -1 (the root) when there is none.
std::vector<int> TreeParents(const CQuestionnaire& q);

// The comparison report of `first` (another file) with `second` (the
// document): empty when the two can be superposed.
std::vector<std::string> CompareQuestionnaires(const CQuestionnaire& first, const CQuestionnaire& second);
// The report's lines, each ending in CR LF, as UTF-16 little-endian without
// the leading FF FE; written whole or not at all.
bool WriteComparisonReport(const std::string& path, const std::vector<std::string>& lines,
                           std::string& error);

// A questionnaire XML file as the import reads it: after FF FE UTF-16LE,
// otherwise UTF-8 when the bytes are valid UTF-8, else Windows-1252; a
// text that comes out too short for its bytes (UTF-16 without its mark)
// or that is no questionnaire is refused with 61551.
bool ReadQuestionnaireXmlFile(const std::string& path, CQuestionnaire& q, std::string& error);
// A new survey database at `path` holding the questionnaire.
bool CreateSurveyFile(const std::string& path, CQuestionnaire& q, std::string& error);

class CToolsDocument {
 public:
  CToolsDocument();
  ~CToolsDocument();

  // False with an empty error for a file that is no survey by its name
  // (the open fails without a message), else with the reason.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return m_questionnaire != nullptr; }
  const std::string& GetPath() const { return m_path; }
  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire.get(); }
  CToolsData* GetData() const { return m_data.get(); }
  // The data source's kind (0 file, 2 inverted, ...); -1 when nothing is open.
  int GetSourceType() const;

  // Every interview removed; the inverted copy is reset after. A source kind
  // this has no store for gives 61860.
  bool DeleteAllInterviews(std::string& error);
  // The incomplete interviews removed; `deleted` and `left` for the summary.
  bool DeleteIncompleteInterviews(int& deleted, int& left, std::string& error);
  // The survey file compacted beside itself and replaced only when whole.
  // Repairs a damaged file (lost: per table that lost rows, the rows kept
  // and lost and the interviews they belonged to), compacts it.
  // A damaged file is kept beside as DamagedCopyName says (keptAs: its
  // name, or "" when the file was whole).
  // `progress` as RepairUnopenedSurvey's.
  // `askRepair`, when given, is asked whether to repair once the check
  // finds damage (its finding, or what failed the check): false ends the
  // command with nothing written and `error` empty. A check another
  // program's lock kept from running is reported without asking.
  bool Compact(std::string& error,
               std::vector<platform::jet::Database::RepairedTable>* lost = nullptr,
               std::string* keptAs = nullptr, nuvratools::IProgress* progress = nullptr,
               const std::function<bool(const std::string& finding)>& askRepair = {});
  // The integrity check of the survey file (SQLite's quicker one when
  // `quick`): true with the finding when it is damaged.
  // `refused`, when given, takes the message of a check another program's
  // lock kept from running (or the user left waiting for): no damage found,
  // and the command that asked goes no further.
  bool FindDamage(std::string& finding, bool quick = false, std::string* refused = nullptr) const;
  // The questions as XML in UTF-16 with its byte-order mark; a file that
  // cannot be written is reported.
  bool ExportQuestionnaireXml(const std::string& path, std::string& error) const;
  // A completed interview recovered from its data file: read, moved back to
  // its stored position (its number of answers when that is 0 or beyond),
  // and saved as the data file 0 beside the file read.
  bool RecoverInterview(const std::string& path, std::string& error) const;
  // Refuses the document's own file (61446) before anything is read.
  bool CheckOtherSurvey(const std::string& other, std::string& error) const;

  // The macro recorder's state.
  bool IsRecording() const { return m_recording; }
  void SetRecording(bool recording) { m_recording = recording; }
  void AddMacroAction(std::unique_ptr<CToolsMacroAction> action);
  const std::vector<std::unique_ptr<CToolsMacroAction>>& GetMacroActions() const { return m_actions; }
  void ClearMacroActions() { m_actions.clear(); }

 private:
  std::string m_path;
  // Another import or replacement of the open survey is refused while the
  // tab holds it; let go only for the document's own compaction.
  std::unique_ptr<platform::jet::OpenFileHold> m_hold;
  std::unique_ptr<CQuestionnaire> m_questionnaire;
  std::unique_ptr<CToolsData> m_data;
  bool m_recording = false;
  std::vector<std::unique_ptr<CToolsMacroAction>> m_actions;
};

}  // namespace nuvratools
