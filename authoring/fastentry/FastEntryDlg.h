// CFastEntryDlg: the fast-entry form. It walks a questionnaire one question
// at a time through the interview engine: the question list above, the
// bottom page with the question pages below. In Duvodi it is the
// questionnaire test (command 32847); the data-entry program derives from it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CMasqueSaisie;
class CQuestionnaire;
class IMasqueDebugWindow;
class wxTimer;

namespace duvodi {

class CFastEntryBottomPage;
class CFastEntryList;

class CFastEntryDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 264, IDC_LIST = 1156, kTimerReselect = 101 };
  static constexpr int kStopListSteps = 1000;

  CFastEntryDlg(CQuestionnaire* questionnaire, wxWindow* parent = nullptr);
  ~CFastEntryDlg() override;

  // The overridable operations, with Duvodi's behaviour.
  virtual void StartInterview();
  // The version a new interview is walked in (0: none), asked before its walk starts.
  virtual std::int32_t NewInterviewVersion() { return 0; }
  virtual void FilterByCompletion(bool) {}
  virtual void LoadInterviewAtPosition(bool) { StartInterview(); }
  virtual bool SaveInterview(bool) { return true; }
  virtual bool DeleteInterview() { return true; }
  virtual bool IsInterviewCompleted() { return true; }
  virtual bool SetInterviewCompleted(bool) { return true; }
  virtual bool IsReadOnly() { return false; }
  virtual bool CanDeleteInterviews() { return true; }
  // NuvraEntry's form of stored interviews: its bottom page numbers the
  // browse buttons its own way, deletes, and shows "Completed" and "Filtered".
  virtual bool BrowsesStoredInterviews() const { return false; }
  // Whether the browse buttons may leave the interview shown.
  virtual bool CanLeaveBrowsedInterview();
  // Asked before the delete button deletes the interview.
  virtual bool ConfirmDeleteInterview() { return true; }
  // The bottom page's Cancel button: closes the form, dropping the interview.
  virtual void CancelForm() { CloseForm(false); }
  void SetPosition(int position) { m_position = position; }

  void MoveNext(int depth);
  void MoveBack(int depth);
  void GoToFirstUnanswered();
  void SelectResponseRow(int slot);
  void LoadInterview(std::unique_ptr<CMasqueSaisie> engine);
  void CloseForm(bool ok);
  // The stop list (question indexes) and its mode, as the selection dialog sets them.
  void SetStopList(std::vector<int> questions);
  void ShowAllQuestions();

  CMasqueSaisie* GetEngine() const { return m_engine.get(); }
  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
  CFastEntryList* GetList() const { return m_list; }
  CFastEntryBottomPage* GetBottomPage() const { return m_bottom; }
  bool IsBrowseMode() const { return m_browseMode; }
  int GetPosition() const { return m_position; }
  const std::vector<std::int32_t>& GetInterviewList() const { return m_currentList; }
  bool IsFiltered() const { return m_filtered; }
  bool IsStopListMode() const { return m_stopListMode; }
  // The interview numbers Duvodi's test gives; the debug window of the engine.
  void SetInterviewNumbers(std::function<int()> next) { m_nextNumber = std::move(next); }
  void SetDebugWindow(IMasqueDebugWindow* window) { m_debugWindow = window; }
  // The questionnaire file whose stored interviews a double-click loads.
  void SetStorePath(std::string path) { m_storePath = std::move(path); }
  const std::string& GetStorePath() const { return m_storePath; }
  // Shared by every form of the process: the bookmarked slot, -1 none.
  static int s_bookmark;

 protected:
  bool OnInitDialog() override;
  void OnSize(int width, int height) override;
  void OnOK() override;
  void OnCancel() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

  CQuestionnaire* m_questionnaire;
  std::unique_ptr<CMasqueSaisie> m_engine;
  CFastEntryBottomPage* m_bottom = nullptr;
  CFastEntryList* m_list = nullptr;
  bool m_filling = true;
  bool m_programmatic = false;
  bool m_stopListMode = false;
  bool m_browseMode = false;
  std::vector<std::int32_t> m_currentList, m_fullList;
  int m_position = 0;
  std::int32_t m_agentId = 0;
  bool m_filtered = false;
  std::vector<int> m_stopList;

 private:
  void FillList();
  bool InStopList(int slot) const;
  void SelectProgrammatic(int slot);
  void OnItemSelected(long row);
  void ArmTimer();
  void OnTimer();
  void OnListCommand(unsigned id);
  std::unique_ptr<wxTimer> m_timer;
  std::function<int()> m_nextNumber;
  IMasqueDebugWindow* m_debugWindow = nullptr;
  int m_testNumber = 0;
  std::string m_storePath;
};

}  // namespace duvodi
