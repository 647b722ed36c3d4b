// The data map editor (dialog 130 "Colonnage simplifié"): one grid row per
// column of the map, a popup of generation, packing, checking, free-position
// search, options, listings and XML; OK checks and saves. And the map
// options dialog (132 "Options de colonnage"), kept in the settings.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "tools/datamap/DataMap.h"

class wxGrid;
class wxMenu;
class wxGridEvent;

namespace nuvratools {

class CToolsData;

class CDataMapDlg : public platform::ui::CDialog {
 public:
  enum : int {
    kGrid = 1000,
    kGenerateButton = 1001,  // "Générer", as the right-click menu's
    ID_GENERATE = 32780,
    ID_PACK = 32781,
    ID_CHECK = 32786,
    ID_FREE_POSITION = 32829,
    ID_OPTIONS = 32782,
    ID_LIST_SIMPLE = 32784,
    ID_LIST_DETAILED = 32785,
    ID_WRITE_XML = 32849,
    ID_IMPORT_XML = 32850,
    ID_EXPORT_DATA = 32792,
  };
  CDataMapDlg(CToolsData& data, wxWindow* parent = nullptr);
  ~CDataMapDlg() override;

  CDataMap& Map() { return *m_map; }
  wxGrid* Grid() const { return m_grid; }
  int CurrentRow() const { return m_currentRow; }
  void SetCurrentRow(int row) { m_currentRow = row; }

  // The popup of a right click, its items bound to the dialog's commands.
  void BuildPopup(wxMenu& menu);
  void OnMenuCommand(int id);
  // A click on a check-box cell, and the end of an in-place edit (false:
  // refused, the old value stays), as the grid's events deliver them.
  void OnCellClick(int row, int col);
  bool OnCellEdited(int row, int col, const std::string& text);
  void RefreshRow(int row, bool all = true);
  void SelectRow(int row);
  // What a cell shows.
  std::string CellText(int row, int col) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Generate();
  void Pack();
  void FindFreePositions();
  void PlaceAtEnd(int column, std::int32_t& next, const CDataMapOption& o);
  void ExportListing(bool detailed);
  void WriteXml();
  void ImportXml();
  void ExportData();
  bool Check();

  CToolsData& m_data;
  std::unique_ptr<CDataMap> m_map;
  std::unique_ptr<IDataMapPrompter> m_prompter;
  wxGrid* m_grid = nullptr;
  int m_currentRow = -1;
};

class CDataMapOptionDlg : public platform::ui::CDialog {
 public:
  explicit CDataMapOptionDlg(wxWindow* parent = nullptr);
  SDataMapOption m_options;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
};

// The prompter of the map's engine over the program's message boxes.
std::unique_ptr<IDataMapPrompter> MakeMessageBoxPrompter();

}  // namespace nuvratools
