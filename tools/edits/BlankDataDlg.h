// CBlankDataDlg (350 "Filtre supplémentaire"): the answers of chosen
// questions emptied in a selection of interviews (complete ones only,
// started after a day, an additional filter), after a confirmation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"

class wxTreeCtrl;

namespace duvodi {
class CUtilArbre;
}

namespace nuvratools {

class CToolsData;

class CBlankDataDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 350, IDC_TREE = 1016, IDC_CHOOSE = 1082 };
  CBlankDataDlg(CToolsData& data, wxWindow* parent = nullptr);
  ~CBlankDataDlg() override;

  // The chosen question indexes (those of the last pick).
  std::vector<int> m_chosen;
  CInterviewSelectionGroup m_selection;
  // What the last run wrote: the interviews rewritten, or the engine's
  // negative result.
  int Result() const { return m_result; }
  wxTreeCtrl* Tree() const { return m_tree; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void OnChooseQuestions();

  CToolsData& m_data;
  std::unique_ptr<duvodi::CUtilArbre> m_icons;
  wxTreeCtrl* m_tree = nullptr;
  int m_result = 0;
};

}  // namespace nuvratools
