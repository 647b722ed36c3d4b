// CFastEntryEntryDlg: the fast-entry form keying the stored interviews of
// one agent: it loads the interview at its position from the survey's
// store, writes it back when it is left or finished, starts a new one past
// the last, deletes interviews, sets their completed flag and filters them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/fastentry/FastEntryDlg.h"
#include "entry/core/InterviewFilter.h"

class CDBStructureVirtual;
class CQuestion;
class wxButton;
class wxCheckBox;
class wxPanel;
class wxStaticText;

namespace nuvratools {
class CToolsData;
}

namespace nuvraentry {

class CFastEntryEntryDlg : public duvodi::CFastEntryDlg {
 public:
  // The list's shortcut menu.
  enum : int {
    ID_FILTER_RESPONSES = 32771, ID_SHOW_ALL = 32772, ID_COMPLETED_ONLY = 33136, ID_INCOMPLETE_ONLY = 33137,
    ID_REMOVE_LAST = 33138, ID_SELECT_VISIBLE = 32773, ID_ALL_QUESTIONS = 32774
  };
  // The browse controls of the bottom page, as NuvraEntry numbers them.
  enum : int { IDC_FIRST = 1006, IDC_PREVIOUS = 1011, IDC_NEXT = 1012, IDC_LAST = 1013, IDC_DELETE = 1010, IDC_COMPLETED = 1036 };

  CFastEntryEntryDlg(CQuestionnaire* questionnaire, wxWindow* parent);
  ~CFastEntryEntryDlg() override;

  // Browse mode over the agent's interviews; position count + 1 starts a new one.
  void SetUpBrowsing(nuvratools::CToolsData* source, const std::vector<std::int32_t>& ids, int position, std::int32_t agent);
  // Where new interviews take their seeds.
  void SetSeeds(std::function<std::int32_t()> next) { SetInterviewNumbers(std::move(next)); }
  // The survey file, when it cannot keep interviews' versions.
  void SetVersionsLostIn(std::string file) { m_versionsLostIn = std::move(file); }
  // A file opened to look at only: no save, no delete, no Completed.
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool IsReadOnly() override { return m_readOnly; }
  bool CanDeleteInterviews() override { return !m_readOnly; }
  const std::vector<std::int32_t>& GetFullList() const { return m_fullList; }
  std::size_t GetFilterDepth() const { return m_filterStack.size(); }

  void FilterByCompletion(bool completed) override;
  void FilterByClosedResponses(const CQuestion& question, const std::vector<std::int32_t>& loopCodes, int mode,
                               const std::vector<std::int32_t>& codes);
  void FilterByNumericResponse(const CQuestion& question, const std::vector<std::int32_t>& loopCodes, int op, double a, double b);
  void FilterByOpenResponse(const CQuestion& question, const std::vector<std::int32_t>& loopCodes, const std::string& text,
                            bool wholeField, bool caseSensitive);
  void LoadInterviewAtPosition(bool advance) override;
  bool SaveInterview(bool completed) override;
  bool DeleteInterview() override;
  bool IsInterviewCompleted() override;
  bool SetInterviewCompleted(bool completed) override;
  bool BrowsesStoredInterviews() const override { return true; }
  bool CanLeaveBrowsedInterview() override { return CanLeaveInterview(); }
  bool ConfirmDeleteInterview() override;
  // Cancel drops a changed interview only once the clerk says so.
  void CancelForm() override;

  // Asks to save a changed interview (Yes saves it); false keeps it.
  bool CanLeaveInterview();
  // Whether an answer differs from the interview as it was loaded or saved.
  bool IsChanged() const;
  void StartInterview() override;
  std::int32_t NewInterviewVersion() override;
  // The list's shortcut commands, as the menu runs them; `row` the row
  // right-clicked (-1 none).
  void RunListCommand(int id, long row);
  // The bottom page's browse controls, as a click runs them.
  void RunBarCommand(int id);
  std::string GetPositionText() const;
  bool IsFilterRunning() const { return m_filterRunning; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  bool InNewInterview() const { return m_position < 1 || m_position > static_cast<int>(m_currentList.size()); }
  std::unique_ptr<CDBStructureVirtual> OpenStore(bool readOnly);
  void RunFilter(const CQuestion& question, const std::vector<std::int32_t>& loopCodes, const CFilterCondition& condition);
  void ApplyFilterResult(const std::vector<std::int32_t>& matching);
  void FilterResponses(long row);
  void RemoveLastFilter();
  void ShowAllInterviews();
  void UpdateBar();
  void ShowMenu(long row, const wxPoint& at);
  void GoToNumber();

  void TakeSnapshot();

  nuvratools::CToolsData* m_source = nullptr;
  std::vector<std::pair<std::vector<std::int32_t>, std::string>> m_snapshot;
  wxWindow* m_page;
  std::string m_versionsLostIn;
  bool m_readOnly = false;
  bool m_shown = false;  // an interview was shown since the form opened
  std::vector<std::vector<std::int32_t>> m_filterStack;
  bool m_filterRunning = false;
};

}  // namespace nuvraentry
