// CExecuteQueryDlg (349 "Execute query"): one SQL statement run on an
// outside database (a connection text) once per selected interview, the
// interview's answers filled into it by the data engine as values that
// cannot change the statement; all in one transaction where the driver
// has them.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"
#include "tools/edits/SelectionCriteria.h"

namespace nuvratools {

class CToolsData;

class CExecuteQueryDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 349, IDC_CONNECTION = 1015, IDC_STATEMENT = 1019 };
  CExecuteQueryDlg(CToolsData& data, wxWindow* parent = nullptr);

  std::string m_statement;
  std::string m_connection;
  CSelectionCriteria m_criteria;
  // The records the last run's statements changed.
  long Affected() const { return m_affected; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  CToolsData& m_data;
  long m_affected = 0;
};

}  // namespace nuvratools
