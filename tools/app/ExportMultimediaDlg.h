// The media answers of chosen questions written out as files: the folder,
// the file-name pattern, the questions (chosen through the multi-question
// picker, shown in a tree) and the interviews.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"

class wxTreeCtrl;

namespace duvodi {
class CUtilArbre;
}

namespace nuvratools {

class CToolsData;

class CExportMultimediaDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 248 };
  CExportMultimediaDlg(CToolsData& data, wxWindow* parent = nullptr);

  std::string m_folder, m_pattern = "??shortcut????id??";
  CInterviewSelectionGroup m_selection;
  // The questions chosen through the picker, by index, in order.
  std::vector<int> m_chosen;
  wxTreeCtrl* Tree() const { return m_tree; }
  ~CExportMultimediaDlg() override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void OnBrowse();
  void OnChooseQuestions();
  CToolsData& m_data;
  std::unique_ptr<duvodi::CUtilArbre> m_icons;
  wxTreeCtrl* m_tree = nullptr;
};

}  // namespace nuvratools
