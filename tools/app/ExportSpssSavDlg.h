// CExportSpssSavDlg (242 "SPSS sav export"): the options, questions and
// interviews of the .sav export of the open survey, handed to CSPSSTools
// with a progress window.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

class CToolsData;

// The SPSS engine's messages and questions as the program's message boxes.
// The multi-question picker of the editing dialogs over `data`, for an
// export dialog's question choice.
CQuestionChoice::Picker QuestionPickerOver(CToolsData& data);

class CSpssBoxPrompter : public ISpssPrompter {
 public:
  void Show(const std::string& message) override;
  Answer AskYesNoCancel(const std::string& message) override;
};

class CExportSpssSavDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 242 };
  CExportSpssSavDlg(CToolsData& data, wxWindow* parent = nullptr);

  std::string m_target;
  int m_prefixLoopItems = 0, m_keepUnderscores = 0, m_preventReindexing = 0, m_preserveCase = 0;
  int m_questions = 0, m_useEntryCodes = 1, m_closedDK = 0;
  std::string m_separator = "_";
  int m_openSize = 1024;
  double m_numericDK = -1;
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

}  // namespace nuvratools
