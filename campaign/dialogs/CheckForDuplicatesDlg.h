// CCheckForDuplicatesDlg (dialog 151, Edit > Check for Duplicates): searches
// the campaign for duplicated questions and responses on a worker thread,
// lists the groups with a box each, and consolidates the ticked ones as one
// undoable command.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "campaign/dialogs/DuplicateCheck.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PostQueue.h"

namespace nuvra_wave {
class CCampaign;
}
namespace platform::ui {
class CCheckListCtrl;
}

namespace tide {

class CCmdVirtual;
class CProgressDlg;

class CCheckForDuplicatesDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 151,
    IDC_QUESTIONS = 1171,
    IDC_RESPONSES = 1174,
    IDC_CONSOLIDATE = 1205,
    IDC_BEVEL = 1206,
    IDC_QUESTIONS_LABEL = 1172,
    IDC_RESPONSES_LABEL = 1175,
  };
  // The worker's messages to the dialog.
  static constexpr unsigned kMsgDone = 0x0400 + 1000;
  static constexpr unsigned kMsgStep = 0x0400 + 1001;
  static constexpr unsigned kMsgRange = 0x0400 + 1002;

  // Runs the consolidation through the application's command history.
  using Executor = std::function<bool(std::unique_ptr<CCmdVirtual>)>;

  // The campaign must not change while the dialog is open (it is modal).
  CCheckForDuplicatesDlg(wxWindow* parent, nuvra_wave::CCampaign* campaign, Executor execute);
  ~CCheckForDuplicatesDlg() override;

  bool IsSearching() const { return m_searching; }
  platform::ui::CCheckListCtrl* QuestionList() const { return m_questions; }
  platform::ui::CCheckListCtrl* ResponseList() const { return m_responses; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void SetUpColumns();
  void OnSearchDone();
  void FillLists();
  void UpdateConsolidate();
  void OnConsolidate();

  nuvra_wave::CCampaign* m_campaign;
  Executor m_execute;
  // Written by the worker, read here only after its last message.
  SDuplicateResults m_results;
  std::thread m_worker;
  bool m_searching = false;
  CProgressDlg* m_progress = nullptr;
  platform::ui::CCheckListCtrl* m_questions = nullptr;
  platform::ui::CCheckListCtrl* m_responses = nullptr;
};

}  // namespace tide
