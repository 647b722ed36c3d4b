// CFastEditsDlg (152 "Fast Edits"): the survey's edit routings, ticked and
// run over every interview with the report "EditReport.txt" beside the
// survey. Kind 0 lists every edit routing and writes back the interviews
// they change; kind 1 lists the message routings only, whose messages are
// the failed checks.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CFiltre;
class CQuestionnaire;
class wxListCtrl;

namespace nuvratools {

class CToolsData;

class CFastEditsDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 152, IDC_LIST = 1294, IDC_SELECT_ALL = 1295 };
  CFastEditsDlg(CToolsData& data, int kind, wxWindow* parent = nullptr);

  // The routing index of each row, top to bottom.
  const std::vector<int>& Rows() const { return m_rows; }
  wxListCtrl* List() const { return m_list; }
  // The texts of a routing's six columns.
  static std::vector<std::string> ColumnTexts(const CQuestionnaire& q, const CFiltre& routing);
  // Whether the run takes a routing of this type.
  static bool IsRunnable(int type);
  // The routings the run takes from the ticked rows (others unticked).
  std::vector<int> ChosenRoutings();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Fill();
  void SortByColumn(int column);

  CToolsData& m_data;
  CQuestionnaire* m_questionnaire;
  int m_kind;
  wxListCtrl* m_list = nullptr;
  std::vector<int> m_rows;
};

}  // namespace nuvratools
