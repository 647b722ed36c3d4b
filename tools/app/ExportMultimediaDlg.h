// The media answers of chosen open questions written out as files: the
// folder, the file-name pattern, the questions (ticked in a list of the
// survey's open questions) and the interviews.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"

class wxCheckListBox;

namespace nuvratools {

class CToolsData;

class CExportMultimediaDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 248 };
  CExportMultimediaDlg(CToolsData& data, wxWindow* parent = nullptr);

  std::string m_folder, m_pattern = "??shortcut????id??";
  CInterviewSelectionGroup m_selection;
  // The open questions the list offers, by position in the questionnaire.
  const std::vector<int>& Offered() const { return m_offered; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void OnBrowse();
  CToolsData& m_data;
  std::vector<int> m_offered;
  wxCheckListBox* m_list = nullptr;
};

}  // namespace nuvratools
