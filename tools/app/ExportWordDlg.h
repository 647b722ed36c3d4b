// CExportWordDlg (245 "Word export"): the RTF target, one file or one per
// interview, text or table layout, the caption template, the questions,
// the interview facts printed first (in the list's order) and the
// interview selection; OK writes the documents.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"

class wxListCtrl;

namespace nuvratools {

class CToolsData;

class CExportWordDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 245 };
  enum : int { kTarget = 1052, kBrowse = 1053, kFilePerInterview = 1064, kAsTable = 1065, kCaption = 1068,
               kResponseMode = 1067, kAll = 1029, kSelection = 1031, kSystem = 1066, kUp = 1069, kDown = 1070 };
  CExportWordDlg(CToolsData& data, wxWindow* parent = nullptr);

  std::string m_target, m_caption = "ShortCaption";
  int m_filePerInterview = 0, m_asTable = 0, m_responseMode = 0, m_questions = 0;
  CInterviewSelectionGroup m_selection;
  wxListCtrl* SystemList() const { return m_system; }
  // Moves the selected facts one place up or down, together.
  void MoveSelected(bool up);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  CToolsData& m_data;
  wxListCtrl* m_system = nullptr;
};

}  // namespace nuvratools
