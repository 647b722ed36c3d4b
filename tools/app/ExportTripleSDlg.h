// CExportTripleSDlg (241 "Triple-S export"): the target, form and options
// of the Triple-S export of the open survey, over its column data map.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"

namespace nuvratools {

class CToolsData;

class CExportTripleSDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 241 };
  CExportTripleSDlg(CToolsData& data, wxWindow* parent = nullptr);

  std::string m_target;
  int m_format = 0;  // 0 classic text, 1 XML 2.0
  int m_replaceSpaces = 1, m_unicodeData = 0, m_shortCaptions = 1, m_unicodeXml = 0;
  int m_questions = 0;
  CInterviewSelectionGroup m_selection;
  CQuestionChoice m_choice;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void OnBrowse();
  CToolsData& m_data;
};

// Whether the survey's column data map loads and flags a column to export.
bool HasExportedColumns(CToolsData& data);

}  // namespace nuvratools
