/*
 * Shows a survey's detailed column map for editing and starts the exports and imports that run on
 * it. The tree sets the current question, m_current; Refresh rebuilds the grid from the map and
 * notes which response code a row stands for and which occurrence a column stands for.
 * OnCellEdited needs those two lists to write an edit back to the right entry. Changes stay in the
 * dialog's own map until OnOK saves them. A second dialog collects the card layout and leaves it
 * in m_type for its caller. RunDetailedMapCommand either opens the map dialog or loads a separate
 * map from the survey file and runs one export or import with it.
 */
#include "tools/datamap/DetailedDataMapDlg.h"

#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/checkbox.h>
#include <wx/treectrl.h>

#include <algorithm>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/datamap/DataMapDlg.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/IniFile.h"
#include "tools/shell/ToolsStrings.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

// Captions and patterns alternate between the bars, and a bar closes the list.
constexpr const char* kAsciiFilter = "Fichier Ascii (*.txt)|*.txt|Tous les fichiers (*.*)|*.*|";
constexpr const char* kCardFilter = "Colonne binaire IBM (*.ibm)|*.ibm|";

// The tree and the grid are Custom entries, built by CreateCustomControl. The ids of the three
// radio buttons must stay consecutive in this order, because SetDisplayMode adds the mode to
// kAscii and the command handler subtracts kAscii to get it back.
CDialogTemplate DetailTemplate() {
  CDialogTemplate t;
  t.id = 133;
  t.caption = "Colonnage détaillé";
  t.cx = 423;
  t.cy = 204;
  t.controls = {{CDetailedDataMapDlg::kTree, CtrlKind::Custom, "", 7, 7, 154, 158, 0},
                {CDetailedDataMapDlg::kGrid, CtrlKind::Custom, "", 178, 7, 238, 150, 0},
                {CDetailedDataMapDlg::kAscii, CtrlKind::RadioButton, "Positions ASCII", 7, 173, 80, 12, ui::kCtrlGroup},
                {CDetailedDataMapDlg::kCcp, CtrlKind::RadioButton, "CCPs", 96, 173, 80, 12, 0},
                {CDetailedDataMapDlg::kKeywords, CtrlKind::RadioButton, "Mots-clés", 185, 173, 80, 12, 0},
                {IDOK, CtrlKind::Button, "OK", 366, 166, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 366, 183, 50, 14, 0}};
  return t;
}

// The order of the four format buttons here is only visual; the stored format number comes from
// the radios tables in OnInitDialog and OnOK.
CDialogTemplate BinaryTemplate() {
  using D = CColBinaryTypeDlg;
  CDialogTemplate t;
  t.id = 135;
  t.caption = "Colonne binaire";
  t.cx = 250;
  t.cy = 150;
  t.controls = {{D::kIbm360, CtrlKind::RadioButton, "IBM 360", 10, 10, 60, 12, ui::kCtrlGroup},
                {D::kIbm1130, CtrlKind::RadioButton, "IBM 1130", 10, 24, 60, 12, 0},
                {D::kPdp11, CtrlKind::RadioButton, "PDP 11", 10, 38, 60, 12, 0},
                {D::kText, CtrlKind::RadioButton, "Texte", 10, 52, 60, 12, 0},
                {D::kSwapped, CtrlKind::CheckBox, "Bytes ignorés", 10, 70, 80, 12, 0},
                {IDC_STATIC, CtrlKind::Static, "Colonne de début de carte:", 95, 10, 100, 10, 0},
                {D::kColStart, CtrlKind::Edit, "", 200, 8, 30, 12, ui::kCtrlNumber},
                {IDC_STATIC, CtrlKind::Static, "Colonne de fin de carte:", 95, 26, 100, 10, 0},
                {D::kColEnd, CtrlKind::Edit, "", 200, 24, 30, 12, ui::kCtrlNumber},
                {D::kIsId, CtrlKind::CheckBox, "ID présentes", 95, 44, 100, 12, 0},
                {IDC_STATIC, CtrlKind::Static, "ID de la colonne de départ:", 95, 60, 100, 10, 0},
                {D::kIdStart, CtrlKind::Edit, "", 200, 58, 30, 12, ui::kCtrlNumber},
                {IDC_STATIC, CtrlKind::Static, "ID de la colonne de d'arrivée:", 95, 76, 100, 10, 0},
                {D::kIdEnd, CtrlKind::Edit, "", 200, 74, 30, 12, ui::kCtrlNumber},
                {IDOK, CtrlKind::Button, "OK", 130, 128, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 190, 128, 50, 14, 0}};
  return t;
}

// Returns false when the user cancels or no file comes back, and path is then left as it was. Only
// the first chosen file is used.
bool AskPath(bool open, const std::string& extension, const char* filter, std::string& path) {
  ui::FileDialogRequest r;
  r.open = open;
  r.defaultExtension = extension;
  r.filter = filter;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}

// Ties a tree item to its question index. The tree control owns the object and deletes it with the
// item. The hidden root carries none, so lookups have to accept a null result.
struct SQuestionItem : wxTreeItemData {
  explicit SQuestionItem(int i) : index(i) {}
  int index;
};

}  // namespace

CDetailedDataMapDlg::CDetailedDataMapDlg(CToolsData& data, wxWindow* parent)
    : CDialog(DetailTemplate(), parent),
      m_data(data),
      m_map(std::make_unique<CDetailedDataMap>(data.GetQuestionnaire(), data.GetSurveyPath())),
      m_prompter(MakeMessageBoxPrompter()) {
  // The map receives a bare pointer while the dialog keeps ownership, so m_prompter has to live as
  // long as the map may ask something.
  m_map->SetPrompter(m_prompter.get());
  m_map->ReadColumnsDefinition();  // a survey without the table starts empty
}

CDetailedDataMapDlg::~CDetailedDataMapDlg() = default;

// Until this has run, m_grid and m_tree are not set, which is why Refresh and OnSize test them
// first. The grid is created with no rows or columns because Refresh adds what the current
// question needs.
wxWindow* CDetailedDataMapDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == kGrid) {
    m_grid = new wxGrid(parent, WxIdOf(kGrid));
    m_grid->CreateGrid(0, 0);
    return m_grid;
  }
  if (control.id == kTree) {
    m_tree = new wxTreeCtrl(parent, WxIdOf(kTree), wxDefaultPosition, wxDefaultSize,
                            wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    return m_tree;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CDetailedDataMapDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  const wxTreeItemId root = m_tree->AddRoot("");
  // Holds the path from the root to the last item added, so a question of level n goes under
  // parents[n - 1]. With levels 1, 2, 2, 3 the third question cuts the path back to the root and
  // the first question and becomes a sibling of the second; the fourth goes under the third. If a
  // level is skipped, as in 1 then 3, the question hangs under the last item of the path.
  std::vector<wxTreeItemId> parents{root};  // parents[level - 1]
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    // A level below 1 counts as 1; otherwise level - 1 would wrap around as an unsigned index.
    const std::size_t level = static_cast<std::size_t>(std::max<std::int16_t>(1, question.GetLevel()));
    const wxTreeItemId parent = level <= parents.size() ? parents[level - 1] : parents.back();
    const wxTreeItemId item = m_tree->AppendItem(parent, wxString::FromUTF8(question.GetShortcut()), -1, -1,
                                                 new SQuestionItem(i));
    // Drops the previous item of this level and everything beneath it before the new item takes
    // that place.
    parents.resize(std::min(parents.size(), level));
    parents.push_back(item);
  }
  m_tree->ExpandAll();
  // The grid still shows the old question at this point, so it takes no input until Refresh has
  // filled it again and enabled it.
  m_tree->Bind(wxEVT_TREE_SEL_CHANGING, [this](wxTreeEvent& e) {
    m_grid->Enable(false);
    e.Skip();
  });
  // An invalid item or one without data gives -1, for which Refresh hides the grid.
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
    auto* data = e.GetItem().IsOk() ? dynamic_cast<SQuestionItem*>(m_tree->GetItemData(e.GetItem())) : nullptr;
    m_current = data ? data->index : -1;
    Refresh();
  });
  // Captures only the dialog pointer and is copied into both handlers, so it stays usable after
  // OnInitDialog returns.
  auto popup = [this](wxWindow* on) {
    wxMenu menu;
    BuildPopup(menu);
    on->PopupMenu(&menu);
  };
  m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this, popup](wxTreeEvent&) { popup(m_tree); });
  m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this, popup](wxGridEvent&) { popup(m_grid); });
  // The event comes after the grid has stored the new text, so the cell can be read back here.
  // Filling cells with SetCellValue does not raise it, so Refresh does not write into the map.
  m_grid->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
    OnCellEdited(e.GetRow(), e.GetCol(), m_grid->GetCellValue(e.GetRow(), e.GetCol()).utf8_string());
  });
  m_grid->SetRowLabelSize(170);
  for (int id : {kAscii, kCcp, kKeywords})
    MapCommand(id, [this, id] { SetDisplayMode(id - kAscii); });
  if (auto* r = Item<wxRadioButton>(kAscii)) r->SetValue(true);
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = m_tree->GetFirstChild(root, cookie);
  // Selecting the first item raises the change event, which fills the grid. A survey without
  // questions raises none and needs the direct call.
  if (first.IsOk()) m_tree->SelectItem(first);
  else Refresh();
  return true;
}

// Accepts a mode from outside as well as from the buttons, hence the clamp and the button update.
// Setting the button by code sends no command, so this does not call itself again.
void CDetailedDataMapDlg::SetDisplayMode(int mode) {
  m_mode = std::clamp(mode, 0, 2);
  if (auto* r = Item<wxRadioButton>(kAscii + m_mode)) r->SetValue(true);
  Refresh();
}

// Walks the tree with an explicit stack until it meets the item holding this index. An index that
// no item has, such as -1, clears the selection and hides the grid.
void CDetailedDataMapDlg::SelectQuestion(int index) {
  std::vector<wxTreeItemId> stack{m_tree->GetRootItem()};
  while (!stack.empty()) {
    const wxTreeItemId item = stack.back();
    stack.pop_back();
    auto* data = dynamic_cast<SQuestionItem*>(m_tree->GetItemData(item));
    if (data && data->index == index) {
      m_tree->SelectItem(item);
      // Set directly as well, because selecting an item that is already selected need not raise
      // the change event.
      m_current = index;
      Refresh();
      return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = m_tree->GetFirstChild(item, cookie); c.IsOk(); c = m_tree->GetNextChild(item, cookie))
      stack.push_back(c);
  }
  m_tree->UnselectAll();
  m_current = -1;
  Refresh();
}

// Gives the text of one cell in the current mode. Positions are stored from 0 and shown from 1, so
// a stored 11 reads 12, and -1 reads as an empty cell. In CCP mode a negative or invalid index is
// also left empty.
std::string CDetailedDataMapDlg::StartText(std::int32_t code, int k) const {
  const std::int32_t p = m_map->GetPosition(m_current, code, k);
  if (m_mode == 0) return p == -1 ? std::string() : std::to_string(p + 1);
  if (m_mode == 1) {
    aCCP c;
    c.SetIndex(p);
    return p >= 0 && c.IsValid() ? c.Format() : std::string();
  }
  return m_map->GetKeyword(m_current, code, k);
}

// Rebuilds the grid from nothing, because the number and meaning of rows and columns change with
// the question and its export flag. Call it after any change to m_current, m_mode or the map that
// the grid should show.
void CDetailedDataMapDlg::Refresh() {
  if (!m_grid) return;
  // The grid's table rejects a deletion from an empty range, so rows and columns are deleted only
  // if there are some.
  if (m_grid->GetNumberRows() > 0) m_grid->DeleteRows(0, m_grid->GetNumberRows());
  if (m_grid->GetNumberCols() > 0) m_grid->DeleteCols(0, m_grid->GetNumberCols());
  m_rowCodes.clear();
  m_occurrences.clear();
  if (m_current < 0 || !m_map->IsMappedQuestion(m_current)) {
    m_grid->Show(false);
    return;
  }
  const CQuestionnaire& qn = *m_data.GetQuestionnaire();
  const CQuestion& q = qn.GetQuestion(m_current);
  std::vector<std::string> captions;
  m_map->GetOccurrences(m_current, m_occurrences, captions);
  const bool closed = m_map->IsClosedItem(m_current);
  // Only a closed question with flag 0 gets one row per response. The others have a single row for
  // the question's own entry.
  const bool binary = closed && m_map->GetExportFlag(m_current, 0) == 0;
  // The width column exists only in the single-row layout and comes last. With three occurrences,
  // columns 0 to 2 hold positions and column 3 the width; in the binary layout there are just the
  // three.
  const int columns = static_cast<int>(m_occurrences.size()) + (binary ? 0 : 1);
  m_grid->AppendCols(columns);
  for (std::size_t k = 0; k < captions.size(); ++k)
    m_grid->SetColLabelValue(static_cast<int>(k), wxString::FromUTF8(captions[k]));
  if (!binary) m_grid->SetColLabelValue(columns - 1, "Largeur");
  std::vector<std::string> rowLabels;
  if (binary) {
    m_grid->SetCornerLabelValue("Export binaire");
    for (std::int32_t code : m_map->ResponseCodes(m_current)) {
      // Stays for a code that matches none of the question's responses, such as the -3 that
      // ResponseCodes adds for other-specify.
      std::string caption = "Autre (Spécifier)";
      for (int r = 0; r < q.GetNbreModalite(); ++r)
        if (q.GetModalite(r).GetCode() == code) caption = q.GetModalite(r).GetShortCaption(qn.GetCurrentLanguage());
      m_rowCodes.push_back(code);
      rowLabels.push_back(caption);
    }
  } else {
    m_grid->SetCornerLabelValue(closed ? wxString::FromUTF8("Export en valeur numérique") : wxString());
    // Code 0 is the key of the question's own entry, so edits in this row go there.
    m_rowCodes.push_back(0);
    rowLabels.push_back(q.GetShortcut());
  }
  m_grid->AppendRows(static_cast<int>(m_rowCodes.size()));
  for (std::size_t r = 0; r < m_rowCodes.size(); ++r) {
    const int row = static_cast<int>(r);
    m_grid->SetRowLabelValue(row, wxString::FromUTF8(rowLabels[r]));
    for (std::size_t k = 0; k < m_occurrences.size(); ++k)
      m_grid->SetCellValue(row, static_cast<int>(k), wxString::FromUTF8(StartText(m_rowCodes[r], static_cast<int>(k))));
    if (!binary) m_grid->SetCellValue(row, columns - 1, std::to_string(m_map->GetWidth(m_current, 0)));
  }
  // Undoes the disabling done when the selection began to change.
  m_grid->Enable(true);
  m_grid->Show(true);
}

// A row or column outside the current grid, or a grid not yet created, gives an empty text.
std::string CDetailedDataMapDlg::CellText(int row, int col) const {
  if (!m_grid || row < 0 || col < 0 || row >= m_grid->GetNumberRows() || col >= m_grid->GetNumberCols()) return {};
  return m_grid->GetCellValue(row, col).utf8_string();
}

// Writes one edited cell to the map. The row gives the response code through m_rowCodes and the
// column is the occurrence number, so both must still match the last Refresh.
void CDetailedDataMapDlg::OnCellEdited(int row, int col, const std::string& text) {
  if (m_current < 0 || row < 0 || static_cast<std::size_t>(row) >= m_rowCodes.size() || col < 0) return;
  const std::int32_t code = m_rowCodes[static_cast<std::size_t>(row)];
  // A column past the occurrences is the width column. Text that is not a number from 1 to 2^30 is
  // passed on as width 0.
  if (static_cast<std::size_t>(col) >= m_occurrences.size()) {
    long v = 0;
    if (!CStaticTools::EstLong(text, v) || v < 1 || v > (1L << 30)) v = 0;
    m_map->SetWidth(m_current, code, static_cast<std::int32_t>(v));
    return;
  }
  if (m_mode == 0) {
    long v = 0;
    // The user counts from 1 and the map from 0: typing 12 stores 11. Empty text, zero, a negative
    // number or one above 2^30 stores -1, which means not exported. The upper limit also keeps the
    // value within 32 bits.
    const bool number = CStaticTools::EstLong(text, v) && v > 0 && v <= (1L << 30);
    m_map->SetPosition(m_current, code, col, number ? static_cast<std::int32_t>(v - 1) : -1);
  } else if (m_mode == 1) {
    // Emptying the cell takes the occurrence out of the export, whereas text that is no valid
    // punch leaves the stored position alone.
    if (text.empty()) {
      m_map->SetPosition(m_current, code, col, -1);
      return;
    }
    const aCCP c(text);
    if (c.IsValid()) m_map->SetPosition(m_current, code, col, c.GetIndex());
  } else {
    m_map->SetKeyword(m_current, code, col, text);
  }
}

// Builds the menu from m_current, for the tree and the grid alike. The export entry appears only
// for a closed question and offers the form that is not in force.
void CDetailedDataMapDlg::BuildPopup(wxMenu& menu) {
  const bool closed = m_current >= 0 && m_map->IsClosedItem(m_current);
  if (closed) {
    if (m_map->GetExportFlag(m_current, 0) == 1) menu.Append(ui::WxId(ID_BINARY), "Exporter en binaire");
    else menu.Append(ui::WxId(ID_VALUES), "Exporter en valeurs");
    menu.AppendSeparator();
  }
  menu.Append(ui::WxId(ID_GENERATE), wxString::FromUTF8("&Générer"));
  menu.Append(ui::WxId(ID_GENERATE_CCP), wxString::FromUTF8("Générer en CCPs"));
  menu.Append(ui::WxId(ID_ADJUST), wxString::FromUTF8("&Ajuster à partir d'ici"));
  menu.Append(ui::WxId(ID_ADJUST_CCP), wxString::FromUTF8("&Ajuster à partir d'ici en CCPs"));
  menu.Append(ui::WxId(ID_VERIFY), wxString::FromUTF8("Vérifier"));
  menu.AppendSeparator();
  menu.Append(ui::WxId(ID_OPTIONS), "&Options...");
  menu.Append(ui::WxId(ID_LISTING), "E&xporter colonnage");
  menu.Append(ui::WxId(ID_EXPORT_ASCII), "Exporter en Ascii...");
  menu.Append(ui::WxId(ID_EXPORT_CCP), "Exporter en &CCP...");
  // The handler is bound to the menu itself, so it lasts as long as the menu the caller shows.
  // CommandId turns the toolkit's id back into the command id that WxId was given.
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnMenuCommand(static_cast<int>(ui::CommandId(e.GetId()))); });
}

// Asks first because the whole layout is replaced, including positions typed by hand. Cancelling
// the dialog afterwards still keeps the saved definition.
void CDetailedDataMapDlg::Generate(bool ccp) {
  if (AfxMessageBox("Etes-vous sûr de vouloir écraser le colonnage existant ?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  m_map->Generate(ccp, CDataMapOption::FromSettings());
  Refresh();
}

// m_mode uses the same numbers as the listing's mode, so the file shows positions, card positions
// or keywords according to the button in force.
void CDetailedDataMapDlg::Listing() {
  std::string path;
  if (!AskPath(false, "txt", kAsciiFilter, path)) return;
  m_map->ExportMapListing(m_mode, path, m_data.GetQuestionnaire()->GetCurrentLanguage());
}

// Runs on the dialog's own map, so edits that have not been saved yet already count in the
// exported file.
void CDetailedDataMapDlg::ExportAscii() {
  std::string path;
  if (!AskPath(false, "txt", kAsciiFilter, path)) return;
  SDetailedRun run;
  m_map->ExportFixedLength(m_data, path, CDataMapOption::FromSettings(), run);
}

// The layout is asked before the path, and cancelling either one ends the command before the
// export starts.
void CDetailedDataMapDlg::ExportCcp() {
  CColBinaryTypeDlg dlg(CColBinaryType(), GetSafeHwnd());
  if (dlg.DoModal() != IDOK) return;
  std::string path;
  if (!AskPath(false, "ibm", kCardFilter, path)) return;
  SDetailedRun run;
  m_map->ExportCards(m_data, path, CDataMapOption::FromSettings(), dlg.m_type, run);
}

// Also guards against a missing selection, since the menu offers the adjust commands even when
// m_current is -1.
void CDetailedDataMapDlg::OnMenuCommand(int id) {
  switch (id) {
    case ID_BINARY:
    case ID_VALUES:
      if (m_current >= 0 && m_map->IsClosedItem(m_current)) {
        m_map->SetExportFlag(m_current, 0, id == ID_VALUES ? 1 : 0);
        Refresh();
      }
      break;
    case ID_GENERATE: Generate(false); break;
    case ID_GENERATE_CCP: Generate(true); break;
    case ID_ADJUST:
    case ID_ADJUST_CCP:
      if (m_current >= 0) {
        m_map->AdjustFrom(id == ID_ADJUST_CCP, CDataMapOption::FromSettings(), m_current);
        Refresh();
      }
      break;
    // On failure the map reports the question concerned, and the dialog moves to it so that its
    // columns can be corrected.
    case ID_VERIFY: {
      int at = -1;
      if (m_map->Verify(at)) AfxMessageBox("Pas de problème", MB_OK);
      else SelectQuestion(at);
      break;
    }
    // Nothing is taken from the dialog here: the commands that need options read them with
    // FromSettings when they run.
    case ID_OPTIONS: {
      CDataMapOptionDlg dlg(GetSafeHwnd());
      dlg.DoModal();
      break;
    }
    case ID_LISTING: Listing(); break;
    case ID_EXPORT_ASCII: ExportAscii(); break;
    case ID_EXPORT_CCP: ExportCcp(); break;
    default: break;
  }
}

void CDetailedDataMapDlg::OnOK() {
  if (!m_map->SaveColumnDefinition()) return;  // its message is shown; the dialog stays
  CDialog::OnOK();
}

// Keeps the buttons on the bottom right and gives the remaining space to the grid. For a window of
// 600 by 400, OK goes to 515, 337 and Cancel to 515, 366. A grid starting at y = 10 gets a height
// of 317 and ends at 327, ten above the OK button and the radio buttons. Sizes never go below 10,
// so a very small window cannot give a negative one.
void CDetailedDataMapDlg::OnSize(int w, int h) {
  CDialog::OnSize(w, h);
  if (!m_grid || !m_tree) return;
  auto place = [this](int id, int x, int y, int cx, int cy) {
    if (wxWindow* c = GetDlgItem(id)) c->SetSize(x, y, std::max(cx, 10), std::max(cy, 10));
  };
  place(IDOK, w - 85, h - 63, 75, 24);
  place(IDCANCEL, w - 85, h - 34, 75, 24);
  for (int id : {kAscii, kCcp, kKeywords})
    if (wxWindow* c = GetDlgItem(id)) c->SetSize(c->GetPosition().x, h - 63, c->GetSize().x, 16);
  const wxPoint t = m_tree->GetPosition(), g = m_grid->GetPosition();
  // The tree keeps its width and follows only the height.
  m_tree->SetSize(t.x, t.y, m_tree->GetSize().x, std::max(10, h - 73 - t.y));
  m_grid->SetSize(g.x, g.y, std::max(10, w - 10 - g.x), std::max(10, h - 73 - g.y));
}

// ---- Column-binary layout ----

CColBinaryTypeDlg::CColBinaryTypeDlg(const CColBinaryType& type, wxWindow* parent)
    : CDialog(BinaryTemplate(), parent), m_type(type) {}

// The place of a button in radios is the value of m_format. The clamp keeps a stored format
// outside 0 to 3 from reading past the table.
bool CColBinaryTypeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  static const int radios[] = {kIbm360, kIbm1130, kPdp11, kText};
  if (auto* r = Item<wxRadioButton>(radios[std::clamp<int>(m_type.m_format, 0, 3)])) r->SetValue(true);
  if (auto* c = Item<wxCheckBox>(kSwapped)) c->SetValue(m_type.m_swapped);
  if (auto* c = Item<wxCheckBox>(kIsId)) c->SetValue(m_type.m_isId);
  SetDlgItemText(kColStart, std::to_string(m_type.m_colStart));
  SetDlgItemText(kColEnd, std::to_string(m_type.m_colEnd));
  SetDlgItemText(kIdStart, std::to_string(m_type.m_idStart));
  SetDlgItemText(kIdEnd, std::to_string(m_type.m_idEnd));
  return true;
}

// Copies the controls to m_type, saves them as settings and closes. Since m_type changes only
// here, callers read it after DoModal has returned IDOK.
void CColBinaryTypeDlg::OnOK() {
  // Must list the buttons in the same order as the table in OnInitDialog, or a format would come
  // back as another one.
  static const int radios[] = {kIbm360, kIbm1130, kPdp11, kText};
  for (int f = 0; f < 4; ++f)
    if (auto* r = Item<wxRadioButton>(radios[f]); r && r->GetValue()) m_type.m_format = static_cast<std::int16_t>(f);
  if (auto* c = Item<wxCheckBox>(kSwapped)) m_type.m_swapped = c->GetValue();
  if (auto* c = Item<wxCheckBox>(kIsId)) m_type.m_isId = c->GetValue();
  // The columns of a card: 1 to 80, as the spins allow.
  auto column = [this](int id, std::int16_t& out) {
    long v = 0;
    // Text that is not a number keeps the previous value. The clamp comes before the cast to 16
    // bits, so 70000 becomes 80 instead of wrapping, and 0 becomes 1.
    if (CStaticTools::EstLong(GetDlgItemText(id), v)) out = static_cast<std::int16_t>(std::clamp(v, 1L, 80L));
  };
  column(kColStart, m_type.m_colStart);
  column(kColEnd, m_type.m_colEnd);
  column(kIdStart, m_type.m_idStart);
  column(kIdEnd, m_type.m_idEnd);
  CIniFile().SetColBinaryType(m_type.ToSettings());
  CDialog::OnOK();
}

// ---- Document commands ----

bool RunDetailedMapCommand(unsigned id, CToolsData* survey, wxWindow* parent) {
  // False means that the command belongs to someone else. True means it was dealt with here, even
  // if no survey is open, the user cancelled or the run failed, so the result says nothing about
  // success.
  if (id != 32790 && id != 32800 && id != 32808 && id != 32848) return false;
  if (!survey) return true;
  CToolsData& data = *survey;
  if (id == 32790) {
    CDetailedDataMapDlg dialog(data, parent);
    dialog.DoModal();
    return true;
  }
  auto prompter = MakeMessageBoxPrompter();
  // Loaded from the survey file for this one command, so it contains only what has been saved.
  CDetailedDataMap map(data.GetQuestionnaire(), data.GetSurveyPath());
  map.SetPrompter(prompter.get());
  // A definition that cannot be read and one without rows are treated alike.
  if (!map.ReadColumnsDefinition() || map.Entries().empty()) {
    // No map yet: the exports say so and open the dialog to lay one out; the
    // import asks first and opens it on Yes.
    if (id == 32800 ? AfxMessageBox(ToolsText(61499), MB_YESNO | MB_ICONQUESTION) == IDYES
                    : AfxMessageBox(ToolsText(64053), MB_OK) != 0) {
      // The command ends after this dialog; the user has to start the export or import again once
      // a map is saved.
      CDetailedDataMapDlg dialog(data, parent);
      dialog.DoModal();
    }
    return true;
  }
  const CDataMapOption options = CDataMapOption::FromSettings();
  SDetailedRun run;
  std::string path;
  // The progress window lives for the run alone, after the file is chosen.
  auto withGauge = [&](auto&& work) {
    CGaugeDlg gauge(parent);
    // The map holds only a pointer to the gauge, so it is reset before the gauge goes out of scope
    // at the end of the lambda.
    map.SetProgress(&gauge);
    work();
    map.SetProgress(nullptr);
  };
  if (id == 32808) {
    // The columns are checked before a file is chosen.
    int at = -1;
    if (!map.Verify(at)) return true;
    if (AskPath(false, "txt", kAsciiFilter, path)) withGauge([&] { map.ExportFixedLength(data, path, options, run); });
  } else if (id == 32800) {
    if (AskPath(true, "txt", kAsciiFilter, path)) withGauge([&] { map.ImportFixedLength(data, path, options, run); });
  } else {
    // The order is check, file, then card layout, and stopping at any of these leaves before the
    // import begins.
    int at = -1;
    if (!map.Verify(at)) return true;
    if (!AskPath(true, "ibm", kCardFilter, path)) return true;
    CColBinaryTypeDlg dlg(CColBinaryType(), parent);
    if (dlg.DoModal() != IDOK) return true;
    withGauge([&] { map.ImportCards(data, path, options, dlg.m_type, run); });
  }
  return true;
}

}  // namespace nuvratools
