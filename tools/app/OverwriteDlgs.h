// The windows that overwrite answers of the open survey's interviews:
// COverwriteDataWithTableDlg (348 "Overwrite data") recodes a question into
// another through an equivalence table from a delimited file or an SQL
// query; COverwriteFromDelimitedAsciiDlg (231) writes the columns of a
// delimited file into the interviews its id column names. The engines of
// tools/dataops do the work.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"

namespace nuvratools {

class CToolsData;

// The separator as the engines take it: the first "{TAB}" becomes a tab.
std::string SeparatorWithTab(const std::string& separator);

class COverwriteDataWithTableDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 348 };
  enum : int { kSourceShortcut = 1043, kTargetShortcut = 1044, kPickSource = 1100, kPickTarget = 1018,
               kUseFile = 1045, kUseQuery = 1046, kFile = 1014, kBrowse = 1016, kSeparator = 1032,
               kConnection = 1015, kQuery = 1019, kCopyUnmatched = 1076 };
  COverwriteDataWithTableDlg(CToolsData& data, wxWindow* parent = nullptr);

  int m_source = -1, m_target = -1;  // question indexes
  int m_tableSource = 0;
  std::string m_file, m_separator = "{TAB}", m_connection, m_query;
  int m_copyUnmatched = 0;
  CInterviewSelectionGroup m_selection;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void Pick(int& question);
  void EnableSource();
  CToolsData& m_data;
};

class COverwriteFromDelimitedAsciiDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 231 };
  enum : int { kFile = 1014, kBrowse = 1016, kIdShortcut = 1043, kPickId = 1017, kQuestionSeparator = 1032,
               kResponseSeparator = 1033, kOneCell = 1041, kColumns = 1042, kLinesWithErrors = 1034,
               kPoint = 1023, kByOrder = 1025, kDuplicates = 1060 };
  COverwriteFromDelimitedAsciiDlg(CToolsData& data, wxWindow* parent = nullptr);

  std::string m_file;
  int m_id = -1;
  std::string m_questionSeparator = "{TAB}", m_responseSeparator = ";";
  int m_multipleForm = 0, m_linesWithErrors = 0, m_point = 0, m_closedMode = 0, m_duplicates = 1;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  CToolsData& m_data;
};

}  // namespace nuvratools
