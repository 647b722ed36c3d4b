// The delimited ASCII dialogs: the export (227 "Export ASCII délimité",
// with the interview-selection group the exports share), the import into a
// new survey (222) and into the open survey (226). And the document's
// commands of the data map (menus Colonnage, Exporter, Importer).
#pragma once

#include <string>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"


namespace nuvratools {

class CToolsData;

class CExportDelimitedAsciiDlg : public platform::ui::CDialog {
 public:
  CExportDelimitedAsciiDlg(CToolsData& data, wxWindow* parent = nullptr);
  std::string m_target;
  int m_unicode = 1;
  std::string m_questionSeparator = "{TAB}";
  std::string m_multipleSeparator = ",";
  int m_repeat = 0, m_point = 0, m_semiOpen = 1, m_header = 1, m_importNames = 0;
  int m_questionCaption = 0, m_loopCaption = 0, m_responseCaption = 0;
  std::string m_headerSeparator = "_";
  int m_closedMode = 0, m_binary = 0, m_questions = 0;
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

class CImportDelimitedAsciiDlg : public platform::ui::CDialog {
 public:
  explicit CImportDelimitedAsciiDlg(wxWindow* parent = nullptr);
  std::string m_source, m_target;
  int m_maxResponses = 20, m_maxNumeric = 10;
  std::string m_questionSeparator = "{TAB}";
  std::string m_multipleSeparator;
  int m_captions = 1, m_linesWithErrors = 0, m_point = 0;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  std::string m_browsedTarget;  // the target the file dialog confirmed
};

class CImportAsciiIntoExistingDlg : public platform::ui::CDialog {
 public:
  CImportAsciiIntoExistingDlg(CToolsData& data, wxWindow* parent = nullptr);
  std::string m_source;
  std::string m_questionSeparator = "{TAB}";
  std::string m_multipleSeparator;
  int m_captions = 1, m_linesWithErrors = 0, m_point = 0, m_closedRule = 0;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  CToolsData& m_data;
};

// The commands: 32775 import into a new survey, 32779 the map editor, 32787
// fixed-length export, 32807 fixed-length import, 32830 delimited import
// into the open survey, 32833 delimited export. All but 32775 need the open
// survey's data and do nothing without it. False for another id.
bool RunDataMapCommand(unsigned id, CToolsData* data, wxWindow* parent = nullptr);

}  // namespace nuvratools
