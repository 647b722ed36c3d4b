// Update (dialog 140), the reconciliation page's Fix All: every matched
// campaign question and response of a wave that differs from its source
// item takes the source's value in the parts ticked, each change an
// ordinary command of the opener's group, and what changed is reported as
// an HTML page in the dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "campaign/model/Guid.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/shell/ReconciliationDialogs.h"
#include "platform/ui/Dialog.h"

class wxWebView;

namespace platform::ui {
class CCheckListCtrl;
}

namespace tide {

class CWaveAppCore;

class CFixAllDlg : public platform::ui::CDialog, public IFixAllDialog {
 public:
  enum {
    IDD = 140,
    IDC_QUESTION_PARTS = 1173,
    IDC_RESPONSE_PARTS = 1167,
    IDC_UPDATE = 1176,
    IDC_RESULTS = 1175,
    IDC_SAVE = 1157,
    IDC_OPEN_IN_BROWSER = 1277,
    IDC_CLOSE = 1058,
  };

  CFixAllDlg(wxWindow* parent, CWaveAppCore& core, const SDiffsContext& context);

  // IFixAllDialog
  void SetWaveDiffs(std::int32_t waveID, const CampaignDiffsWaveEntry& diffs) override;
  int DoModal(const nuvra_wave::SGuid& group) override;

  // The parts offered, in their rows' first order.
  static const std::vector<int>& QuestionParts();
  static const std::vector<int>& ResponseParts();

  // Runs "Update" as its button does.
  void OnUpdate();
  void OnSave();
  void OnOpenInBrowser();

  const std::string& GetReportPage() const { return m_page; }
  const CampaignDiffsWaveEntry& GetDiffs() const { return m_diffs; }
  platform::ui::CCheckListCtrl* QuestionList() const { return m_questionList; }
  platform::ui::CCheckListCtrl* ResponseList() const { return m_responseList; }
  // The part of a list's row (its item data).
  static int PartOfRow(const platform::ui::CCheckListCtrl& list, long row);
  // Opens a written report file: the user's browser unless replaced.
  std::function<bool(std::string& error, const std::string& path)> openFile;
  // The report file Open in Browser wrote last.
  const std::string& GetLastWrittenPath() const { return m_lastPath; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  struct SQuestionRow {
    std::string campaignShortcut, campaignID, sourceShortcut, sourceID, part, oldValue, newValue;
  };
  struct SResponseRow {
    std::string question, caption, campaignID, sourceQuestion, sourceCaption, sourceID, part,
        oldValue, newValue;
  };

  void FillList(platform::ui::CCheckListCtrl& list, const std::vector<int>& parts, bool questions);
  void ShowCounts();
  int CountOfPart(int part, bool questions) const;
  void ComputeSelections();
  std::string BuildSection(const std::vector<std::pair<std::int32_t, SQuestionRow>>& questionRows,
                           const std::vector<std::pair<std::int32_t, SResponseRow>>& responseRows,
                           const std::set<int>& questionParts,
                           const std::set<int>& responseParts) const;
  std::string BuildPage() const;
  void Run(std::unique_ptr<class CCmdVirtual> command);

  CWaveAppCore& m_core;
  const SDiffsContext m_context;
  nuvra_wave::SGuid m_group{};
  std::int32_t m_waveID = -1;
  CampaignDiffsWaveEntry m_diffs;
  std::set<int> m_questionParts;  // ticked with at least one difference
  std::set<int> m_responseParts;
  std::vector<std::string> m_sections;
  std::string m_page;
  std::string m_lastPath;
  platform::ui::CCheckListCtrl* m_questionList = nullptr;
  platform::ui::CCheckListCtrl* m_responseList = nullptr;
  wxWebView* m_browser = nullptr;
};

}  // namespace tide
