// The windows that bring a second survey's interviews into the open one:
// CImportInterviewsDlg (244 "Importer interviews") copies a selection of
// them, CImportLevelDlg (247) pairs both surveys' interviews through an id
// question on each side and merges the second's answers in (mode 0) or adds
// its interviews as a new loop level (mode 1). Every check runs before any
// data moves; the engines of tools/dataops do the work.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"

class CQuestionnaire;
class wxBitmapComboBox;

namespace duvodi {
class CUtilArbre;
}

namespace nuvratools {

class CToolsData;

// Controls both windows share.
enum : int {
  kImportSourcePath = 1014,
  kImportBrowse = 1016,
  kImportFieldSurvey = 1017,
  kImportSourceKind = 1077,
  kImportConnection = 1001,
  kImportConnectionLabel = 1098,
  kImportSurveyId = 1188,
  kImportSurveyIdLabel = 1099,
};

// The source a window describes: its questionnaire read from the survey
// file, and the data source of the chosen kind (0 the file, 1 and 2 the SQL
// Server stores, 3 the column-wise store, 4 a web table).
struct SImportSource {
  std::string path, connection, idOrTable;
  int kind = 0;
  std::unique_ptr<CQuestionnaire> questionnaire;
  // Reads the questionnaire again; false after its message.
  bool ReadQuestionnaire();
  // The data source over `questionnaire`; null after a message.
  std::unique_ptr<CToolsData> MakeData() const;
  SImportSource();
  ~SImportSource();
};

class CImportInterviewsDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 244 };
  enum : int { kMergeByPosition = 1025, kDeleteAfterCopy = 1059, kNewIds = 1045 };
  CImportInterviewsDlg(CToolsData& target, wxWindow* parent = nullptr);
  ~CImportInterviewsDlg() override;

  SImportSource m_source;
  int m_mergeType = 0, m_deleteAfterCopy = 0, m_idMode = 0;
  CInterviewSelectionGroup m_selection;
  // What the merge said once it succeeded.
  std::string m_summary;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void OnKindChanged();
  CToolsData& m_target;
};

class CImportLevelDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 247 };
  enum : int { kTargetKey = 1079, kSourceKey = 1134 };
  CImportLevelDlg(CToolsData& target, int mode, wxWindow* parent = nullptr);
  ~CImportLevelDlg() override;

  SImportSource m_source;
  wxBitmapComboBox* TargetKey() const { return m_targetKey; }
  wxBitmapComboBox* SourceKey() const { return m_sourceKey; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void FillSourceKeys();
  CToolsData& m_target;
  int m_mode;
  std::unique_ptr<duvodi::CUtilArbre> m_targetIcons, m_sourceIcons;
  wxBitmapComboBox* m_targetKey = nullptr;
  wxBitmapComboBox* m_sourceKey = nullptr;
  std::string m_typedPath;  // the path the id list was last filled for
};

}  // namespace nuvratools
