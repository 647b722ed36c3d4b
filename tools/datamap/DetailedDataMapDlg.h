// The detailed data map dialog (133 "Colonnage détaillé"): the questionnaire
// as a tree, the positions of the selected question in a grid (one column
// per occurrence), shown and typed as positions, card positions or
// keywords; a popup of placement, checking and exports; OK saves. And the
// column-binary layout dialog (135 "Colonne binaire"), kept in the settings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/datamap/DetailedDataMap.h"

class wxGrid;
class wxMenu;
class wxTreeCtrl;

namespace nuvratools {

class CToolsData;

class CDetailedDataMapDlg : public platform::ui::CDialog {
 public:
  enum : int {
    kAscii = 1011,
    kCcp = 1012,
    kKeywords = 1013,
    kTree = 1015,
    kGrid = 1293,
    ID_BINARY = 32796,
    ID_VALUES = 32797,
    ID_GENERATE = 32780,
    ID_GENERATE_CCP = 32798,
    ID_ADJUST = 32781,
    ID_ADJUST_CCP = 32841,
    ID_VERIFY = 32786,
    ID_OPTIONS = 32782,
    ID_LISTING = 32793,
    ID_EXPORT_ASCII = 32792,
    ID_EXPORT_CCP = 32794,
  };
  CDetailedDataMapDlg(CToolsData& data, wxWindow* parent = nullptr);
  ~CDetailedDataMapDlg() override;

  CDetailedDataMap& Map() { return *m_map; }
  wxGrid* Grid() const { return m_grid; }
  wxTreeCtrl* Tree() const { return m_tree; }
  int CurrentQuestion() const { return m_current; }
  int DisplayMode() const { return m_mode; }
  void SetDisplayMode(int mode);
  // Selects the tree item of a question (-1: none) and refreshes the grid.
  void SelectQuestion(int index);
  void Refresh();
  void BuildPopup(wxMenu& menu);
  void OnMenuCommand(int id);
  // The end of an in-place edit of a cell, as the grid delivers it.
  void OnCellEdited(int row, int col, const std::string& text);
  std::string CellText(int row, int col) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSize(int width, int height) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  std::string StartText(std::int32_t code, int occurrence) const;
  void Generate(bool ccp);
  void ExportAscii();
  void ExportCcp();
  void Listing();

  CToolsData& m_data;
  std::unique_ptr<CDetailedDataMap> m_map;
  std::unique_ptr<IDataMapPrompter> m_prompter;
  wxGrid* m_grid = nullptr;
  wxTreeCtrl* m_tree = nullptr;
  int m_current = -1;
  int m_mode = 0;
  std::vector<std::string> m_occurrences;
  std::vector<std::int32_t> m_rowCodes;
};

class CColBinaryTypeDlg : public platform::ui::CDialog {
 public:
  enum : int {
    kSwapped = 1007,
    kIbm360 = 1008,
    kIbm1130 = 1009,
    kPdp11 = 1010,
    kColStart = 1011,
    kColEnd = 1013,
    kIsId = 1015,
    kIdStart = 1016,
    kIdEnd = 1018,
    kText = 1020,
  };
  explicit CColBinaryTypeDlg(const CColBinaryType& type, wxWindow* parent = nullptr);
  CColBinaryType m_type;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

// The four document commands of the detailed map: 32790 the dialog, 32808
// the fixed-length export, 32800 its import, 32848 the card import. False
// for any other id.
bool RunDetailedMapCommand(unsigned id, CToolsData* data, wxWindow* parent = nullptr);

}  // namespace nuvratools
