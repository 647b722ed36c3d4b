// CImportDimensionsDlg (154 "Import dimensions", Importer > "SPSS
// (dimensions)..."): a new survey from a Dimensions source, its connection
// string edited in the data-link editor. On success the new survey opens.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace nuvratools {

class CImportDimensionsDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 154 };
  explicit CImportDimensionsDlg(wxWindow* parent = nullptr);

  std::string m_connection, m_respondentId, m_target, m_numericDk, m_systemDk;
  int m_groupDk = 0, m_inverted = 0, m_prefix = 0, m_expandLevel = 0;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void OnConnection();
  std::string m_browsedTarget;  // the target the file dialog confirmed
  void ShowNote();
};

}  // namespace nuvratools
