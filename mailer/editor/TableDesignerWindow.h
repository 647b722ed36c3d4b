// frmCreateHtmlTable: the table designer. The table's settings, its cell area
// (a row or column at a time: colour, properties, merge, dissociate), the
// table library with its .crlb files, a live preview, and Insert into the
// mail that opened it.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

#include "mailer/editor/ColorHexaWindow.h"
#include "mailer/editor/HtmlTable.h"

class wxChoice;
class wxComboBox;
class wxListCtrl;
class wxRadioButton;
class wxTextCtrl;
class wxToolBar;
class wxWebView;
class wxButton;
class wxMenu;

namespace postrel {

class CMailWindow;
class CMdiMenu;

class CTableDesignerWindow : public wxFrame {
 public:
  CTableDesignerWindow(CMdiMenu* main, CMailWindow* mail, const std::string& bgColor);
  ~CTableDesignerWindow() override;

  // The alignment groups, 0 to 2 (the Layout menu and the main window's table bar).
  void mnuHAlignTable_Click(int index);
  void mnuVAlignTable_Click(int index);
  void mnuHAlignText_Click(int index);
  void mnuVAlignText_Click(int index);
  void RefreshPreview();
  // The cell area: the line chosen (row or column), its list's selection.
  void ChooseLine(bool byRow, int line);
  void SelectCells(const std::vector<int>& items);
  void MergeSelected();
  void DissociateSelected();
  void ApplyCellSetUp();
  // The library: the set-up of the combo's name shown; Save, Delete, Import, Export.
  void LoadSetUp();
  void SaveSetUp();
  void DeleteSetUp();
  void ImportSetUp();
  void ExportSetUp();
  void InsertTable();
  void CopyTable();
  void LoadLibraryList();

  CHtmlTable m_table;
  wxWeakRef<CMailWindow> m_fMail;
  std::string m_bgColor;
  std::string m_previewSource;  // the page last written for the preview

  wxComboBox* cmbTableLib = nullptr;
  wxToolBar* tbLib = nullptr;
  wxWebView* wbViewTable = nullptr;
  wxTextCtrl *txtTableWidth = nullptr, *txtTableHeight = nullptr, *txtCellPadding = nullptr,
             *txtCellSpacing = nullptr, *txtSizeBorder = nullptr, *txtBgColor = nullptr,
             *txtPropertiesTable = nullptr, *txtPropertiesTR = nullptr, *txtPropertiesTD = nullptr,
             *txtNRows = nullptr, *txtNCols = nullptr, *txtDetailsColor = nullptr,
             *txtDetailsProperties = nullptr;
  wxRadioButton* optSelDetails[2] = {};
  wxChoice* cmbSel = nullptr;
  wxListCtrl* lstSelDetails = nullptr;
  wxButton *cmdInsertTable = nullptr, *cmdCopy = nullptr, *cmdClose = nullptr;
  wxButton *cmdSelColor = nullptr, *cmdSelDetailsColor = nullptr;
  // The table's or the selected cells' background from the picker.
  void ChooseColor(bool cells);
  CHexaColor objHexaColor;
  wxMenu* mnuRightClickInLst = nullptr;
  // The ids of the designer's commands, for the menus and tests.
  enum {
    ID_INSERT = 1,
    ID_COPY,
    ID_IMPORT,
    ID_EXPORT,
    ID_MERGE,
    ID_RESTORE,
    ID_SELALL,
    ID_LIB_NEW,
    ID_LIB_SAVE,
    ID_LIB_DELETE,
    ID_ALIGN_FIRST = 100  // 4 groups of 3
  };
  int MenuId(int id) const { return m_firstId + id; }

 private:
  void BuildMenus();
  wxWindow* BuildControls();
  void OnSettingChanged(wxTextCtrl* box);
  void FillSelectionCombo();
  void FillCellList();
  void CheckAlign(int group, int index);
  int AlignIndex(int group) const;
  void SettingsToBoxes();
  void BoxesToSettings();
  bool ByRow() const;
  std::vector<int> SelectedItems() const;

  CMdiMenu* m_main;
  int m_firstId;
  int m_align[4] = {};
  bool m_loading = true;
};

}  // namespace postrel
