// CStackedExportDlg (160 "Stacked export"): the target file, the level loop,
// the default alignment and the questions of a stacked export, each loop's
// stacking and alignment chosen under the list for its row; the definition
// saved to and read from its XML file. OK runs the export.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/datamap/StackedExport.h"

class wxBitmapComboBox;
class wxChoice;
class wxListCtrl;

namespace duvodi {
class CUtilArbre;
}

namespace nuvratools {

class CToolsData;

class CStackedExportDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 160 };
  enum : int { kTarget = 1030, kBrowse = 1029, kLevel = 1089, kByEntryCodes = 1045, kList = 1088, kOpen = 1024,
               kSave = 1026, kStacking = 1090, kAlignment = 1091 };
  CStackedExportDlg(CToolsData& data, wxWindow* parent = nullptr);
  ~CStackedExportDlg() override;

  std::string m_target;
  SStackedDefinition m_definition;
  wxListCtrl* List() const { return m_list; }
  wxBitmapComboBox* Level() const { return m_level; }
  // The list's rows: question index of each.
  const std::vector<int>& Rows() const { return m_rows; }
  // The checked questions, checked as OK and the save button check them;
  // false after the message.
  bool CollectSelectedQuestions(std::vector<int>& selected);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void OnLevelChanged();
  void OnRowChosen();
  void OnStackingChosen();
  void OnAlignmentChosen();
  void OnOpen();
  void OnSave();
  void Redraw();
  std::string TypeText(int question) const;
  std::string AlignmentText(int question) const;
  int CurrentRow() const;
  CToolsData& m_data;
  std::vector<int> m_chain, m_rows;
  std::unique_ptr<duvodi::CUtilArbre> m_icons;
  wxBitmapComboBox* m_level = nullptr;
  wxListCtrl* m_list = nullptr;
};

}  // namespace nuvratools
