// CNumberingDlg: the options of the question numbering; OK remembers them
// in the settings and numbers the questionnaire, keeping the saved nodes for
// the caller's single undo step.
#pragma once

#include <string>
#include <vector>

#include "authoring/properties/Numbering.h"
#include "nuvcmn/Question.h"
#include "platform/ui/Dialog.h"

namespace duvodi {

class CNumberingDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 348, IDC_LONG = 1092, IDC_SHORT = 1103, IDC_LOOP_ITEM = 1105, IDC_HIDDEN = 1043, IDC_INDENTED = 1044,
    IDC_CHAPTER = 1047, IDC_HIERARCHY = 1045, IDC_ITEMS = 1046
  };

  // `treeOrder` holds the questions in the order of the tree; `map` gives
  // the main index of each of its positions.
  CNumberingDlg(CQuestionnaire& main, const CQuestionnaire& treeOrder, std::vector<int> map, wxWindow* parent = nullptr);
  const CNumberingOptions& Options() const { return m_options; }
  // What OK changed, in the order of the run.
  std::vector<CNumberingChange> TakeChanges() { return std::move(m_changes); }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  CQuestionnaire& m_main;
  const CQuestionnaire& m_tree;
  std::vector<int> m_map;
  CNumberingOptions m_options;
  std::vector<CNumberingChange> m_changes;
};

}  // namespace duvodi
