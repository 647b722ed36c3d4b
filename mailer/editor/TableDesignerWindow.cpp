#include "mailer/editor/TableDesignerWindow.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <fstream>

#include "mailer/editor/MailWindow.h"
#include "mailer/editor/MainWindow.h"
#include "mailer/editor/Preview.h"
#include "mailer/editor/TableLibrary.h"
#include "mailer/sending/Helpers.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/forms/CommonDialog.h"
#include "platform/ui/forms/FormToolBar.h"

namespace postrel {

namespace {
wxString W(const std::string& s) { return wxString::FromUTF8(s); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }
std::string T(int id) {
  std::string text = LoadResString(static_cast<unsigned>(id));
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}
const char* const kCrlbFilter = "Postrel Library (*.crlb)|*.crlb";
}  // namespace

CTableDesignerWindow::CTableDesignerWindow(CMdiMenu* main, CMailWindow* mail,
                                           const std::string& bgColor)
    : wxFrame(main, wxID_ANY, W(LoadResString(446)), wxDefaultPosition, wxSize(1000, 760)),
      m_fMail(mail),
      m_bgColor(bgColor),
      m_main(main),
      m_firstId(15000) {
  SetName("frmCreateHtmlTable");
  BuildMenus();
  wxWindow* panel = BuildControls();
  // never below 10125 x 4965 twips, nor below what the frames need
  const wxSize need = panel->GetBestSize();
  SetMinClientSize(wxSize(std::max(675, need.x), std::max(331, need.y)));
  SetClientSize(wxSize(std::max(1000, need.x), std::max(700, need.y + 200)));
  SettingsToBoxes();
  LoadLibraryList();
  m_loading = false;
  RefreshPreview();
  // The main window's table bar stands for the Layout menu while this window is in front.
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
    e.Skip();
    if (e.GetActive() && m_main) m_main->ShowTableBar(this);
  });
}

CTableDesignerWindow::~CTableDesignerWindow() {
  if (m_main) m_main->ShowTableBar(nullptr);
}

void CTableDesignerWindow::BuildMenus() {
  auto* bar = new wxMenuBar;
  auto* file = new wxMenu;
  file->Append(MenuId(ID_INSERT), W(LoadResString(352)));
  file->Append(MenuId(ID_COPY), W(LoadResString(351)));
  file->AppendSeparator();
  auto* lib = new wxMenu;
  lib->Append(MenuId(ID_IMPORT), W(LoadResString(378)));
  lib->Append(MenuId(ID_EXPORT), W(LoadResString(379)));
  file->AppendSubMenu(lib, W(LoadResString(380)));
  bar->Append(file, W(LoadResString(101)));
  auto* layout = new wxMenu;
  for (int pair = 0; pair < 2; ++pair) {
    auto* sub = new wxMenu;
    for (int g = 0; g < 2; ++g) {
      if (g) sub->AppendSeparator();
      const int group = pair * 2 + g;  // 0 table H, 1 table V, 2 text H, 3 text V
      for (int i = 0; i < 3; ++i) {
        sub->AppendRadioItem(MenuId(ID_ALIGN_FIRST + group * 3 + i),
                             W(LoadResString(static_cast<unsigned>((g ? 328 : 325) + i))));
        Bind(
            wxEVT_MENU,
            [this, group, i](wxCommandEvent&) {
              CheckAlign(group, i);
              RefreshPreview();
            },
            MenuId(ID_ALIGN_FIRST + group * 3 + i));
      }
    }
    layout->AppendSubMenu(sub, W(LoadResString(pair ? 349 : 345)));
  }
  bar->Append(layout, W(LoadResString(119)));
  SetMenuBar(bar);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { InsertTable(); }, MenuId(ID_INSERT));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { CopyTable(); }, MenuId(ID_COPY));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { ImportSetUp(); }, MenuId(ID_IMPORT));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { ExportSetUp(); }, MenuId(ID_EXPORT));
  mnuRightClickInLst = new wxMenu;
  mnuRightClickInLst->Append(MenuId(ID_MERGE), W(LoadResString(353)));
  mnuRightClickInLst->Append(MenuId(ID_RESTORE), W(LoadResString(354)));
  mnuRightClickInLst->AppendSeparator();
  mnuRightClickInLst->Append(MenuId(ID_SELALL), W(LoadResString(355)));
  mnuRightClickInLst->Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { MergeSelected(); }, MenuId(ID_MERGE));
  mnuRightClickInLst->Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { DissociateSelected(); }, MenuId(ID_RESTORE));
  mnuRightClickInLst->Bind(
      wxEVT_MENU,
      [this](wxCommandEvent&) {
        std::vector<int> all;
        for (int i = 1; i <= lstSelDetails->GetItemCount(); ++i) all.push_back(i);
        SelectCells(all);
      },
      MenuId(ID_SELALL));
}

wxWindow* CTableDesignerWindow::BuildControls() {
  auto* panel = new wxPanel(this);
  auto* top = new wxBoxSizer(wxVERTICAL);
  // the library row
  auto* libBox = new wxStaticBoxSizer(wxHORIZONTAL, panel, W(LoadResString(380)));
  cmbTableLib =
      new wxComboBox(libBox->GetStaticBox(), wxID_ANY, "", wxDefaultPosition, wxSize(260, -1));
  cmbTableLib->SetName("cmbTableLib");
  cmbTableLib->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { LoadSetUp(); });
  tbLib = new wxToolBar(libBox->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxTB_HORIZONTAL | wxTB_FLAT);
  tbLib->AddTool(MenuId(ID_LIB_NEW), "",
                 wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR, wxSize(16, 16)), W(T(180)));
  tbLib->AddTool(MenuId(ID_LIB_SAVE), "",
                 wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR, wxSize(16, 16)),
                 W(T(104)));
  tbLib->AddTool(MenuId(ID_LIB_DELETE), "",
                 wxArtProvider::GetBitmap(wxART_DELETE, wxART_TOOLBAR, wxSize(16, 16)), W(T(238)));
  tbLib->AddSeparator();
  tbLib->AddTool(MenuId(ID_IMPORT), "",
                 wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR, wxSize(16, 16)),
                 W(T(376)));
  tbLib->AddTool(MenuId(ID_EXPORT), "",
                 wxArtProvider::GetBitmap(wxART_FILE_SAVE_AS, wxART_TOOLBAR, wxSize(16, 16)),
                 W(T(377)));
  tbLib->Realize();
  tbLib->Bind(
      wxEVT_TOOL, [this](wxCommandEvent&) { cmbTableLib->SetValue(W(T(180))); },
      MenuId(ID_LIB_NEW));
  tbLib->Bind(
      wxEVT_TOOL, [this](wxCommandEvent&) { SaveSetUp(); }, MenuId(ID_LIB_SAVE));
  tbLib->Bind(
      wxEVT_TOOL, [this](wxCommandEvent&) { DeleteSetUp(); }, MenuId(ID_LIB_DELETE));
  tbLib->Bind(
      wxEVT_TOOL, [this](wxCommandEvent&) { ImportSetUp(); }, MenuId(ID_IMPORT));
  tbLib->Bind(
      wxEVT_TOOL, [this](wxCommandEvent&) { ExportSetUp(); }, MenuId(ID_EXPORT));
  libBox->Add(cmbTableLib, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  libBox->Add(tbLib, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(libBox, 0, wxEXPAND | wxALL, 4);
  if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    wbViewTable = wxWebView::New(panel, wxID_ANY);
    wbViewTable->SetMinSize(wxSize(-1, 120));
    top->Add(wbViewTable, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
  } else {
    top->AddStretchSpacer(1);
  }
  // the three frames under the preview
  auto* frames = new wxBoxSizer(wxHORIZONTAL);
  auto* props = new wxStaticBoxSizer(wxVERTICAL, panel, W(LoadResString(331)));
  auto* grid = new wxFlexGridSizer(2, 4, 4);
  auto addBox = [&](wxSizer* sizer, wxWindow* parent, int caption, wxTextCtrl*& box,
                    const char* name, bool percent, wxButton** picker = nullptr) {
    sizer->Add(new wxStaticText(parent, wxID_ANY, W(LoadResString(static_cast<unsigned>(caption)))),
               0, wxALIGN_CENTER_VERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    box = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(percent ? 60 : 120, -1),
                         wxTE_PROCESS_ENTER);
    box->SetName(name);
    row->Add(box);
    if (picker) {
      *picker = new wxButton(parent, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize,
                             wxBU_EXACTFIT);
      row->Add(*picker, 0, wxLEFT, 4);
    }
    if (percent)
      row->Add(new wxStaticText(parent, wxID_ANY, "%"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    sizer->Add(row);
  };
  wxWindow* p = props->GetStaticBox();
  addBox(grid, p, 347, txtTableWidth, "txtTableWidth", true);
  addBox(grid, p, 348, txtTableHeight, "txtTableHeight", true);
  addBox(grid, p, 336, txtCellPadding, "txtCellPadding", false);
  addBox(grid, p, 337, txtCellSpacing, "txtCellSpacing", false);
  addBox(grid, p, 335, txtSizeBorder, "txtSizeBorder", false);
  addBox(grid, p, 334, txtBgColor, "txtBgColor", false, &cmdSelColor);
  addBox(grid, p, 341, txtPropertiesTable, "txtPropertiesTable", false);
  addBox(grid, p, 342, txtPropertiesTR, "txtPropertiesTR", false);
  addBox(grid, p, 343, txtPropertiesTD, "txtPropertiesTD", false);
  props->Add(grid, 0, wxALL, 4);
  auto* element = new wxStaticBoxSizer(wxVERTICAL, panel, W(LoadResString(332)));
  auto* grid2 = new wxFlexGridSizer(2, 4, 4);
  addBox(grid2, element->GetStaticBox(), 339, txtNRows, "txtNRows", false);
  addBox(grid2, element->GetStaticBox(), 340, txtNCols, "txtNCols", false);
  element->Add(grid2, 0, wxALL, 4);
  auto* details = new wxStaticBoxSizer(wxVERTICAL, panel, W(LoadResString(333)));
  wxWindow* d = details->GetStaticBox();
  auto* modes = new wxBoxSizer(wxHORIZONTAL);
  optSelDetails[0] = new wxRadioButton(d, wxID_ANY, W(LoadResString(356)), wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP);
  optSelDetails[1] = new wxRadioButton(d, wxID_ANY, W(LoadResString(357)));
  cmbSel = new wxChoice(d, wxID_ANY, wxDefaultPosition, wxSize(70, -1));
  modes->Add(optSelDetails[0], 0, wxALIGN_CENTER_VERTICAL);
  modes->Add(optSelDetails[1], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  modes->Add(cmbSel, 0, wxLEFT, 6);
  details->Add(modes, 0, wxALL, 4);
  lstSelDetails = new wxListCtrl(d, wxID_ANY, wxDefaultPosition, wxSize(300, 110), wxLC_REPORT);
  lstSelDetails->AppendColumn("", wxLIST_FORMAT_LEFT, 50);
  for (const char* h : {"nState", "bgColor", "Properties"})
    lstSelDetails->AppendColumn(h, wxLIST_FORMAT_LEFT, 80);
  details->Add(lstSelDetails, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
  auto* cellGrid = new wxFlexGridSizer(2, 4, 4);
  addBox(cellGrid, d, 334, txtDetailsColor, "txtDetailsColor", false, &cmdSelDetailsColor);
  addBox(cellGrid, d, 338, txtDetailsProperties, "txtDetailsProperties", false);
  details->Add(cellGrid, 0, wxALL, 4);
  frames->Add(props, 0, wxEXPAND | wxRIGHT, 4);
  frames->Add(element, 0, wxEXPAND | wxRIGHT, 4);
  frames->Add(details, 1, wxEXPAND);
  top->Add(frames, 0, wxEXPAND | wxALL, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  cmdInsertTable = new wxButton(panel, wxID_ANY, W(LoadResString(352)));
  cmdCopy = new wxButton(panel, wxID_ANY, W(LoadResString(351)));
  cmdClose = new wxButton(panel, wxID_ANY, W(LoadResString(103)));
  buttons->Add(cmdInsertTable);
  buttons->Add(cmdCopy, 0, wxLEFT, 12);
  buttons->Add(cmdClose, 0, wxLEFT, 12);
  top->Add(buttons, 0, wxALL, 4);
  panel->SetSizer(top);

  for (wxTextCtrl* box : {txtTableWidth, txtTableHeight, txtCellPadding, txtCellSpacing,
                          txtSizeBorder, txtBgColor, txtNRows, txtNCols})
    box->Bind(wxEVT_TEXT, [this, box](wxCommandEvent&) { OnSettingChanged(box); });
  // the free texts rebuild the preview on Enter and when left
  for (wxTextCtrl* box : {txtPropertiesTable, txtPropertiesTR, txtPropertiesTD}) {
    box->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { RefreshPreview(); });
    box->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      RefreshPreview();
    });
  }
  for (wxTextCtrl* box : {txtDetailsColor, txtDetailsProperties}) {
    box->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ApplyCellSetUp(); });
    box->Bind(wxEVT_KILL_FOCUS, [this, box](wxFocusEvent& e) {
      e.Skip();
      if (!box->IsEmpty()) ApplyCellSetUp();
    });
  }
  for (wxRadioButton* option : optSelDetails)
    option->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { FillSelectionCombo(); });
  cmbSel->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillCellList(); });
  lstSelDetails->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) {
    if (lstSelDetails->GetItemCount() > 0) PopupMenu(mnuRightClickInLst);
  });
  cmdInsertTable->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { InsertTable(); });
  cmdSelColor->SetName("cmdSelColor");
  cmdSelDetailsColor->SetName("cmdSelDetailsColor");
  cmdSelColor->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseColor(false); });
  cmdSelDetailsColor->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseColor(true); });
  cmdCopy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyTable(); });
  cmdClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
  return panel;
}

void CTableDesignerWindow::SettingsToBoxes() {
  const bool loading = m_loading;
  m_loading = true;
  const STableSettings& s = m_table.settings;
  txtTableWidth->ChangeValue(W(s.widthOfTable));
  txtTableHeight->ChangeValue(W(s.heightOfTable));
  txtCellPadding->ChangeValue(W(s.cellpadding));
  txtCellSpacing->ChangeValue(W(s.cellspacing));
  txtSizeBorder->ChangeValue(W(s.border));
  txtBgColor->ChangeValue(W(s.bgColor));
  txtPropertiesTable->ChangeValue(W(s.tableProperties));
  txtPropertiesTR->ChangeValue(W(s.trProperties));
  txtPropertiesTD->ChangeValue(W(s.tdProperties));
  txtNRows->ChangeValue(W(s.nRows));
  txtNCols->ChangeValue(W(s.nCols));
  CheckAlign(0, s.horizontalPosition);
  CheckAlign(1, s.verticalPosition);
  CheckAlign(2, s.horizontalAlign);
  CheckAlign(3, s.verticalAlign);
  m_loading = loading;
}

void CTableDesignerWindow::BoxesToSettings() {
  STableSettings& s = m_table.settings;
  s.widthOfTable = U(txtTableWidth->GetValue());
  s.heightOfTable = U(txtTableHeight->GetValue());
  s.cellpadding = U(txtCellPadding->GetValue());
  s.cellspacing = U(txtCellSpacing->GetValue());
  s.border = U(txtSizeBorder->GetValue());
  s.bgColor = U(txtBgColor->GetValue());
  s.tableProperties = U(txtPropertiesTable->GetValue());
  s.trProperties = U(txtPropertiesTR->GetValue());
  s.tdProperties = U(txtPropertiesTD->GetValue());
  s.nRows = U(txtNRows->GetValue());
  s.nCols = U(txtNCols->GetValue());
  s.horizontalPosition = AlignIndex(0);
  s.verticalPosition = AlignIndex(1);
  s.horizontalAlign = AlignIndex(2);
  s.verticalAlign = AlignIndex(3);
}

void CTableDesignerWindow::OnSettingChanged(wxTextCtrl* box) {
  if (m_loading) return;
  const std::string text = U(box->GetValue());
  int value = 0;
  const bool integer = IsInteger(text, &value);
  std::string reset;
  bool plain = false;
  if (box == txtNRows && !integer)
    reset = "2", plain = true;
  else if ((box == txtNRows || box == txtNCols) && (!integer || value == 0 || value > 100))
    reset = "2";
  else if (box == txtTableWidth && (!integer || value > 100))
    reset = "0";
  else if (box == txtTableHeight && (!integer || value > 100))
    reset = "50";
  else if (box == txtSizeBorder && !integer)
    reset = "1";
  else if ((box == txtCellPadding || box == txtCellSpacing) && !integer) {
    if (!text.empty())
      platform::ui::Prompter().MessageBox(LoadResString(375), platform::ui::AppTitle(),
                                          MB_OK | MB_ICONEXCLAMATION);
    box->ChangeValue("0");
  }
  if (!reset.empty()) {
    platform::ui::Prompter().MessageBox(LoadResString(plain ? 1066 : 375),
                                        platform::ui::AppTitle(),
                                        plain ? MB_OK : MB_OK | MB_ICONEXCLAMATION);
    box->ChangeValue(W(reset));
  }
  RefreshPreview();
}

void CTableDesignerWindow::CheckAlign(int group, int index) {
  if (group < 0 || group > 3) return;
  m_align[group] = index >= 0 && index <= 2 ? index : 0;
  if (wxMenuItem* item =
          GetMenuBar()->FindItem(MenuId(ID_ALIGN_FIRST + group * 3 + m_align[group])))
    item->Check(true);
}

int CTableDesignerWindow::AlignIndex(int group) const { return m_align[group]; }

void CTableDesignerWindow::mnuHAlignTable_Click(int index) {
  CheckAlign(0, index);
  RefreshPreview();
}
void CTableDesignerWindow::mnuVAlignTable_Click(int index) {
  CheckAlign(1, index);
  RefreshPreview();
}
void CTableDesignerWindow::mnuHAlignText_Click(int index) {
  CheckAlign(2, index);
  RefreshPreview();
}
void CTableDesignerWindow::mnuVAlignText_Click(int index) {
  CheckAlign(3, index);
  RefreshPreview();
}

void CTableDesignerWindow::RefreshPreview() {
  if (m_loading) return;
  BoxesToSettings();
  const std::string markup = m_table.CreateTable();
  m_previewSource =
      "<html>\r\n<head>\r\n<title>Postrel - Create Table</title>\r\n</head>\r\n<body bgcolor=\"" +
      m_bgColor + "\">\r\n\r\n" + markup + "\r\n</body>\r\n</html>\r\n";
  const std::string folder = ProgramFile("TempHtmFile");
  platform::files::CreateFolders(folder);
  platform::files::WriteFileAtomic(folder + "/Temp~table.htm", m_previewSource);
  if (wbViewTable)
    wbViewTable->SetPage(W(PreviewPage(m_previewSource)),
                         "file://" + W(folder) + "/Temp~table.htm");
  FillSelectionCombo();
}

bool CTableDesignerWindow::ByRow() const { return optSelDetails[0]->GetValue(); }

void CTableDesignerWindow::FillSelectionCombo() {
  cmbSel->Clear();
  const int count = ByRow() ? m_table.Rows() : m_table.Cols();
  for (int i = 1; i <= count; ++i) cmbSel->Append(W(ByRow() ? std::to_string(i) : ColumnLabel(i)));
  FillCellList();
}

void CTableDesignerWindow::FillCellList() {
  lstSelDetails->DeleteAllItems();
  const int k = cmbSel->GetSelection();
  if (k == wxNOT_FOUND) return;
  const int count = ByRow() ? m_table.Cols() : m_table.Rows();
  for (int i = 1; i <= count; ++i) {
    const int row = ByRow() ? k + 1 : i, col = ByRow() ? i : k + 1;
    SCellParts p;
    if (!m_table.GetCellParts(row, col, p)) p = {"0", "0", "0"};
    const long item = lstSelDetails->InsertItem(i - 1, W(ColumnLabel(col) + std::to_string(row)));
    lstSelDetails->SetItem(item, 1, W(p.state));
    lstSelDetails->SetItem(item, 2, W(p.colour));
    lstSelDetails->SetItem(item, 3, W(p.properties));
  }
}

void CTableDesignerWindow::ChooseLine(bool byRow, int line) {
  optSelDetails[byRow ? 0 : 1]->SetValue(true);
  FillSelectionCombo();
  cmbSel->SetSelection(line - 1);
  FillCellList();
}

void CTableDesignerWindow::SelectCells(const std::vector<int>& items) {
  for (int i = 0; i < lstSelDetails->GetItemCount(); ++i)
    lstSelDetails->SetItemState(
        i, std::find(items.begin(), items.end(), i + 1) != items.end() ? wxLIST_STATE_SELECTED : 0,
        wxLIST_STATE_SELECTED);
}

std::vector<int> CTableDesignerWindow::SelectedItems() const {
  std::vector<int> items;
  for (long i = lstSelDetails->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = lstSelDetails->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    items.push_back(static_cast<int>(i) + 1);
  return items;
}

void CTableDesignerWindow::MergeSelected() {
  const int k = cmbSel->GetSelection();
  if (k == wxNOT_FOUND) return;
  m_table.Merge(ByRow(), k + 1, SelectedItems());
  RefreshPreview();
  cmbSel->SetSelection(k);
  FillCellList();
}

void CTableDesignerWindow::DissociateSelected() {
  const int k = cmbSel->GetSelection();
  if (k == wxNOT_FOUND) return;
  m_table.Dissociate(ByRow(), k + 1, SelectedItems());
  RefreshPreview();
  cmbSel->SetSelection(k);
  FillCellList();
}

void CTableDesignerWindow::ChooseColor(bool cells) {
  try {
    objHexaColor.ShowColor("HexaColor", this);
  } catch (const std::exception& e) {
    platform::ui::Prompter().MessageBox(e.what(), platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (objHexaColor.isCancel()) return;
  // the table's box rebuilds the preview through its change
  (cells ? txtDetailsColor : txtBgColor)->SetValue(W(objHexaColor.GetColorCode()));
  if (cells) ApplyCellSetUp();
  objHexaColor.HexaClose();
}

void CTableDesignerWindow::ApplyCellSetUp() {
  const int k = cmbSel->GetSelection();
  if (k == wxNOT_FOUND) return;
  m_table.ApplyCellSetUp(ByRow(), k + 1, SelectedItems(), U(txtDetailsColor->GetValue()),
                         U(txtDetailsProperties->GetValue()));
  RefreshPreview();
  cmbSel->SetSelection(k);
  FillCellList();
}

void CTableDesignerWindow::LoadLibraryList() {
  const wxString current = cmbTableLib->GetValue();
  cmbTableLib->Clear();
  std::vector<std::string> names;
  TableSetUpNames(names);
  for (const std::string& n : names) cmbTableLib->Append(W(n));
  cmbTableLib->SetValue(current);
}

void CTableDesignerWindow::LoadSetUp() {
  STableSetUp s;
  if (!LoadTableSetUp(U(cmbTableLib->GetValue()), s)) return;
  m_table.settings = s.settings;
  m_table.ApplyDetails(s.details);
  SettingsToBoxes();
  RefreshPreview();
}

void CTableDesignerWindow::SaveSetUp() {
  const std::string name = U(cmbTableLib->GetValue());
  if (name.empty()) return;
  wxBusyCursor busy;
  BoxesToSettings();
  STableSetUp s{name, m_table.settings, m_table.GetDetails()};
  std::string error;
  if (!SaveTableSetUp(s, &error)) {
    platform::ui::Prompter().MessageBox(error, platform::ui::AppTitle(),
                                        MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  LoadLibraryList();
  cmbTableLib->SetValue(W(name));
  LoadSetUp();
}

void CTableDesignerWindow::DeleteSetUp() {
  if (platform::ui::Prompter().MessageBox(LoadResString(374), LoadResString(216),
                                          MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  DeleteTableSetUp(U(cmbTableLib->GetValue()));
  LoadLibraryList();
}

void CTableDesignerWindow::ExportSetUp() {
  const std::string name = U(cmbTableLib->GetValue());
  if (name.empty()) return;
  for (;;) {
    platform::ui::forms::CCommonDialog dlg;
    dlg.Filter = kCrlbFilter;
    dlg.FileName = name + ".crlb";
    if (!dlg.ShowSave() || dlg.FileName.empty()) return;
    if (FileHasData(dlg.FileName)) {
      const int answer = platform::ui::Prompter().MessageBox(
          dlg.FileName + "\r\n" + LoadResString(250), LoadResString(216),
          MB_YESNOCANCEL | MB_ICONEXCLAMATION);
      if (answer == IDNO) continue;
      if (answer != IDYES) return;
    }
    BoxesToSettings();
    std::string error;
    if (!WriteTableLibFile(dlg.FileName, {name, m_table.settings, m_table.GetDetails()}, &error))
      platform::ui::Prompter().MessageBox(LoadResString(391) + "\r\n" + error,
                                          platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
}

void CTableDesignerWindow::ImportSetUp() {
  platform::ui::forms::CCommonDialog dlg;
  dlg.Filter = kCrlbFilter;
  if (!dlg.ShowOpen() || dlg.FileName.empty()) return;
  std::string error;
  const std::string name = ImportTableLibFile(dlg.FileName, &error);
  if (name.empty()) {
    platform::ui::Prompter().MessageBox(error, platform::ui::AppTitle(),
                                        MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  LoadLibraryList();
  cmbTableLib->SetValue(W(name));
  LoadSetUp();
}

void CTableDesignerWindow::CopyTable() {
  wxBusyCursor busy;
  BoxesToSettings();
  const std::string markup = m_table.CreateTable();
  if (wxTheClipboard->Open()) {
    wxTheClipboard->Clear();
    wxTheClipboard->SetData(new wxTextDataObject(W(markup)));
    wxTheClipboard->Close();
  }
}

void CTableDesignerWindow::InsertTable() {
  BoxesToSettings();
  const std::string markup = m_table.CreateTable();
  if (CMailWindow* mail = m_fMail.get()) mail->InsertIntoBody(markup);
  Close();
}

}  // namespace postrel
