// CImportationTypeDlg: the import settings of one question ("Importation"):
// where its answer comes from instead of the respondent. Inside a loop the
// field names go per loop item into a two-column grid.
#pragma once

#include <cstdint>
#include <string>

#include "authoring/properties/ImportSettings.h"
#include "platform/ui/Dialog.h"

class CQuestion;
class wxGrid;

namespace duvodi {

class CImportationTypeDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 191, IDC_NONE = 1116, IDC_PANEL = 1119, IDC_WEB = 1126, IDC_ODBC = 1118, IDC_VORCALL = 1124,
    IDC_KELVAR = 1127, IDC_VODEZAVAV = 1122, IDC_LISTER = 1117, IDC_GROUP = 1123, IDC_LABEL1 = 1120,
    IDC_FIELD1 = 1103, IDC_LABEL2 = 1121, IDC_FIELD2 = 1104, IDC_CLOSED_LABEL = 1325, IDC_CLOSED = 1324,
    IDC_HIDE = 1043, IDC_PANEL_LABEL = 1326, IDC_PANEL_ACCESS = 1327, IDC_GRID = 100
  };

  CImportationTypeDlg(const CQuestion& question, const CQuestion* loop, wxWindow* parent = nullptr);

  std::int16_t GetImportType() const { return ImportTypeFromRadio(m_fields.radio); }
  const std::string& GetImportString() const { return m_result.importString; }
  const std::string& GetImportBase() const { return m_result.importBase; }
  std::int16_t GetClosedChoice() const { return static_cast<std::int16_t>(m_fields.closedChoice); }
  bool GetHideWhenImported() const { return m_fields.hide; }
  wxGrid* GetGrid() const { return m_grid; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void UpdateControlsForType();
  void OnImportTypeClicked();

  const CQuestion& m_question;
  const CQuestion* m_loop;
  CImportFields m_fields;
  CImportResult m_result;
  std::string m_label1, m_label2;
  int m_hide = 0;
  wxGrid* m_grid = nullptr;
};

}  // namespace duvodi
