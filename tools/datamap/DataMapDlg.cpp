/*
 * Shows the column map of a survey as an editable grid and runs the commands that generate, pack,
 * place, check, list, import and export it; a second dialog edits the settings behind it. The map
 * object holds the real state: clicks, edits and commands change it first, then the row is redrawn
 * from it. Grid row r always stands for map column r. Changes stay in memory until OK, which
 * checks the map before storing it as the survey's definition. The options are read from the
 * settings when a command needs them, so a change there affects the next command, not columns
 * already laid out.
 */
#include "tools/datamap/DataMapDlg.h"

#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/menu.h>

#include <algorithm>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/datastore/ToolsData.h"
#include "tools/spss/SPSSTools.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

constexpr const char* kAsciiFilter = "Fichier Ascii (*.txt)|*.txt|Tous les fichiers (*.*)|*.*|";
constexpr const char* kXmlFilter = "Fichiers XML(*.xml)|*.xml|Tous les fichiers (*.*)|*.*||";

// Lets the map ask its questions through message boxes without depending on the user interface
// itself.
class CMessageBoxPrompter : public IDataMapPrompter {
 public:
  void Show(const std::string& m) override { AfxMessageBox(m, MB_OK); }
  Answer AskYesNoCancel(const std::string& m) override {
    switch (AfxMessageBox(m, MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES: return kYes;
      case IDNO: return kNo;
      // Closing the box without choosing counts as Cancel, so it is never taken for a Yes or a No.
      default: return kCancel;
    }
  }
};

CDialogTemplate MapTemplate() {
  CDialogTemplate t;
  t.id = 130;
  t.caption = "Colonnage simplifié";
  t.cx = 470;
  t.cy = 260;
  // The grid is a Custom control: the template only reserves its place, and CreateCustomControl
  // builds the widget.
  t.controls = {{CDataMapDlg::kGrid, CtrlKind::Custom, "", 5, 5, 460, 228, 0},
                {CDataMapDlg::kGenerateButton, CtrlKind::Button, "Générer", 5, 240, 60, 14, 0},
                {IDOK, CtrlKind::Button, "OK", 355, 240, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 412, 240, 50, 14, 0}};
  return t;
}

// Asks for one path, for saving or, with open set, for reading. False when the user cancels or
// nothing is chosen; path is then left untouched, and callers stop without a message.
bool SaveAs(const std::string& extension, const char* filter, std::string& path, bool open = false) {
  ui::FileDialogRequest r;
  r.open = open;
  r.defaultExtension = extension;
  r.filter = filter;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}

}  // namespace

std::unique_ptr<IDataMapPrompter> MakeMessageBoxPrompter() { return std::make_unique<CMessageBoxPrompter>(); }

CDataMapDlg::CDataMapDlg(CToolsData& data, wxWindow* parent)
    : CDialog(MapTemplate(), parent),
      m_data(data),
      m_map(std::make_unique<CDataMap>(data.GetQuestionnaire(), data.GetSurveyPath(), data.GetExchangeFile())),
      m_prompter(MakeMessageBoxPrompter()) {
  // The map keeps a plain pointer, so the dialog must own the prompter for as long as the map may
  // ask something.
  m_map->SetPrompter(m_prompter.get());
  MapCommand(kGenerateButton, [this] { Generate(); });
}

CDataMapDlg::~CDataMapDlg() = default;

// Builds the grid widget for its own control id and leaves other custom controls to the base
// class. The grid has no rows or columns yet; OnInitDialog gives it its size once the map is
// loaded.
wxWindow* CDataMapDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != kGrid) return CDialog::CreateCustomControl(control, parent);
  m_grid = new wxGrid(parent, WxIdOf(kGrid));
  return m_grid;
}

bool CDataMapDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Must come before the row count is taken, since loading is what fills the column list.
  m_map->LoadDefinition();
  const int rows = m_map->GetColumnCount();
  m_grid->CreateGrid(rows, 9);
  m_grid->HideRowLabels();
  static const char* headers[] = {"", "Exporté", "Démarrer", "Longueur", "Binaire",
                                  "Espacement", "Réponses", "Nombre de réponses maximum", "Occurrences"};
  static const int widths[] = {170, 55, 65, 65, 50, 65, 65, 65, 65};
  // Each header is read whole: a column is at least as wide as its label.
  wxClientDC dc(m_grid->GetGridColLabelWindow());
  dc.SetFont(m_grid->GetLabelFont());
  for (int c = 0; c < 9; ++c) {
    const wxString label = wxString::FromUTF8(headers[c]);
    m_grid->SetColLabelValue(c, label);
    // The 16 extra pixels leave a margin around the label text.
    m_grid->SetColSize(c, std::max(widths[c], dc.GetTextExtent(label).GetWidth() + 16));
  }
  for (int r = 0; r < rows; ++r) {
    // Exported (1) and binary (4) are read-only for the cell editor because a click toggles them.
    // Only start, length and spacing (2, 3, 5) are typed. The grid takes ownership of the
    // renderers and editors created here.
    for (int c : {0, 1, 4, 6, 7, 8}) m_grid->SetReadOnly(r, c);
    for (int c : {1, 4}) m_grid->SetCellRenderer(r, c, new wxGridCellBoolRenderer);
    for (int c : {2, 3, 5}) m_grid->SetCellEditor(r, c, new wxGridCellNumberEditor);
    RefreshRow(r, true);
  }
  m_grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& e) {
    if (e.GetCol() == 1 || e.GetCol() == 4) OnCellClick(e.GetRow(), e.GetCol());
    // Skip lets the grid go on with its own handling of the click, such as moving the cursor.
    e.Skip();
  });
  // Runs before the grid stores the typed text: the map takes the value or refuses it, and a veto
  // puts the old text back.
  m_grid->Bind(wxEVT_GRID_CELL_CHANGING, [this](wxGridEvent& e) {
    if (!OnCellEdited(e.GetRow(), e.GetCol(), e.GetString().utf8_string())) e.Veto();
  });
  // Runs once the grid has stored the typed text. The full redraw replaces it with what the map
  // holds: after typing -1 over a start of 12, the cell shows 12 again.
  m_grid->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) { RefreshRow(e.GetRow(), true); });
  m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
    // Pack starts from this row, so it must be recorded before the menu opens.
    m_currentRow = e.GetRow();
    wxMenu menu;
    BuildPopup(menu);
    // PopupMenu returns only after the menu is dismissed, so a menu on the stack lives long
    // enough.
    m_grid->PopupMenu(&menu);
  });
  return true;
}

std::string CDataMapDlg::CellText(int row, int col) const {
  return m_grid ? m_grid->GetCellValue(row, col).utf8_string() : std::string();
}

// Redraws a row from the map. With all false, used during a cell edit, columns 2 to 5 of an
// exported row are left alone, because the grid is about to write the edited one itself. A column
// that is not exported shows blanks, but its values stay in the map and reappear when it is
// exported again.
void CDataMapDlg::RefreshRow(int row, bool all) {
  if (!m_grid || row < 0 || row >= m_map->GetColumnCount()) return;
  const CDataMapCol& c = m_map->GetColumn(row);
  const CQuestion& q = *c.question;
  auto put = [&](int col, const std::string& text) { m_grid->SetCellValue(row, col, wxString::FromUTF8(text)); };
  // A negative value means nothing to show and gives an empty cell.
  auto number = [](std::int64_t v) { return v < 0 ? std::string() : std::to_string(v); };
  put(0, q.GetShortcut());
  put(1, c.exported ? "1" : "");
  if (c.exported) {
    if (all) {
      put(2, number(c.start));
      put(3, number(c.length));
      put(4, c.binary ? "1" : "");
      // Spacing only has a meaning for closed questions written as codes, and 0 is shown as blank.
      put(5, q.EstAModalite() && !c.binary && c.spacing > 0 ? number(c.spacing) : "");
    }
    put(6, q.EstAModalite() ? number(c.responseCount) : "");
    put(7, number(c.maxResponses));
    put(8, number(c.occurrences));
  } else {
    for (int col : {2, 3, 5, 6, 7, 8}) put(col, "");
    if (all) put(4, "");
  }
  m_grid->RefreshBlock(row, 0, row, 8);
}

// Selects a whole row and scrolls to it. An index outside the grid, such as the initial -1 of
// Check, leaves the selection as it was.
void CDataMapDlg::SelectRow(int row) {
  if (!m_grid || row < 0 || row >= m_grid->GetNumberRows()) return;
  m_grid->ClearSelection();
  m_grid->SelectBlock(row, 0, row, 8);
  m_grid->MakeCellVisible(row, 0);
  m_grid->ForceRefresh();
}

void CDataMapDlg::OnCellClick(int row, int col) {
  if (row < 0 || row >= m_map->GetColumnCount()) return;
  CDataMapCol& c = m_map->GetColumn(row);
  // Binary layout exists only for closed questions; a click on another kind of question keeps it
  // off. The length is not recomputed when the layout changes.
  if (col == 1) c.exported = !c.exported;
  else if (col == 4) c.binary = c.question->EstAModalite() ? !c.binary : false;
  else return;
  RefreshRow(row, true);
}

// Applies a typed value to the map; false makes the grid refuse it. Accepted numbers run from -1
// to 2^30, which fits the 32-bit fields. -1 is accepted but leaves start, length or spacing
// unchanged.
bool CDataMapDlg::OnCellEdited(int row, int col, const std::string& text) {
  if (row < 0 || row >= m_map->GetColumnCount()) return false;
  long v = 0;
  // Blank is how a spacing of 0 is displayed, so emptying that cell must be read back as 0. An
  // empty start or length is refused.
  if (text.empty() && col == 5) v = 0;
  else if (!CStaticTools::EstLong(text, v) || v < -1 || v > (1L << 30)) return false;
  CDataMapCol& c = m_map->GetColumn(row);
  switch (col) {
    case 1: c.exported = v != 0; break;
    case 2: if (v != -1) c.start = static_cast<std::int32_t>(v); break;
    case 3: if (v != -1) c.length = static_cast<std::int32_t>(v); break;
    case 4: c.binary = v != 0; break;
    case 5: if (v != -1) c.spacing = static_cast<std::int32_t>(v); break;
    default: return false;
  }
  RefreshRow(row, false);
  return true;
}

void CDataMapDlg::BuildPopup(wxMenu& menu) {
  auto add = [&](wxMenu& m, int id, const char* text) { m.Append(ui::WxId(static_cast<unsigned>(id)), wxString::FromUTF8(text)); };
  add(menu, ID_GENERATE, "&Générer");
  add(menu, ID_PACK, "&Ajuster à partir d'ici");
  add(menu, ID_CHECK, "&Vérifier");
  add(menu, ID_FREE_POSITION, "Trouver position libre");
  add(menu, ID_OPTIONS, "&Options...");
  auto* listing = new wxMenu;
  add(*listing, ID_LIST_SIMPLE, "&Simple");
  add(*listing, ID_LIST_DETAILED, "&Détaillé");
  add(*listing, ID_WRITE_XML, "XML");
  menu.AppendSubMenu(listing, wxString::FromUTF8("E&xporter colonnage"));
  add(menu, ID_IMPORT_XML, "Importer map XML...");
  add(menu, ID_EXPORT_DATA, "Exporter les données...");
  // The ids were converted by WxId when the items were added, so they are converted back before
  // the switch compares them.
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnMenuCommand(static_cast<int>(ui::CommandId(e.GetId()))); });
}

void CDataMapDlg::OnMenuCommand(int id) {
  switch (id) {
    case ID_GENERATE: Generate(); break;
    case ID_PACK: Pack(); break;
    case ID_CHECK:
      // Success alone is announced here; a failed check has already shown its own message.
      if (Check()) AfxMessageBox("Pas de problème", MB_OK);
      break;
    case ID_FREE_POSITION: FindFreePositions(); break;
    case ID_OPTIONS: {
      CDataMapOptionDlg dialog(GetSafeHwnd());
      // The result is not needed: on OK the dialog saves the settings itself.
      dialog.DoModal();
      break;
    }
    case ID_LIST_SIMPLE: ExportListing(false); break;
    case ID_LIST_DETAILED: ExportListing(true); break;
    case ID_WRITE_XML: WriteXml(); break;
    case ID_IMPORT_XML: ImportXml(); break;
    case ID_EXPORT_DATA: ExportData(); break;
    default: break;
  }
}

// Validates the map with messages on and, on failure, selects the offending row. OK and the data
// export go no further when it returns false.
bool CDataMapDlg::Check() {
  int index = -1;
  if (m_map->Validate(index, false)) return true;
  SelectRow(index);
  return false;
}

void CDataMapDlg::Generate() {
  if (m_map->HasFlaggedColumn() &&
      AfxMessageBox("Etes-vous sûr de vouloir écraser le colonnage existant ?", MB_YESNO | MB_ICONQUESTION) !=
          IDYES)
    return;
  m_map->Generate(m_data);
  // Generation may change any column, so each row is redrawn.
  for (int r = 0; r < m_map->GetColumnCount(); ++r) RefreshRow(r, true);
}

// Closes the gaps from the clicked row downwards: each exported column starts right after the
// previous one, counting all its occurrences. With a first start of 10, length 2 and 3
// occurrences, the next exported column starts at 16. Rows above are not consulted, so an overlap
// with them is left for the check to find.
void CDataMapDlg::Pack() {
  if (m_currentRow < 0 || m_currentRow >= m_map->GetColumnCount()) return;
  if (!m_map->GetColumn(m_currentRow).exported) {
    AfxMessageBox("Vous devez démarrer d'une position exportée", MB_OK);
    return;
  }
  std::int64_t p = m_map->GetColumn(m_currentRow).start;
  for (int r = m_currentRow; r < m_map->GetColumnCount(); ++r) {
    CDataMapCol& c = m_map->GetColumn(r);
    if (c.exported) {
      // The sum is kept in 64 bits and capped at 2^30, so the conversion to a 32-bit start cannot
      // overflow.
      c.start = static_cast<std::int32_t>(std::min<std::int64_t>(p, 1 << 30));
      p += c.Span();
    }
    RefreshRow(r, true);
  }
}

// Exports a column at position next and moves next past its span. A column already exported keeps
// its layout and only changes place; otherwise its length is first set from the question type and
// the options. A question of no handled type is left unexported and next does not move.
void CDataMapDlg::PlaceAtEnd(int column, std::int32_t& next, const CDataMapOption& o) {
  CDataMapCol& c = m_map->GetColumn(column);
  const CQuestion& q = *c.question;
  if (!c.exported) {
    if (q.EstAModalite()) {
      c.binary = q.EstCommeUneMultiple() ? o.isBinaryForMultiple : o.isBinary;
      c.spacing = 0;
      if (c.binary) {
        // Binary layout takes one position per response.
        c.length = c.responseCount;
      } else {
        std::vector<std::string> texts;
        int width = 0;
        GetExportCodes(q, texts, o.closedDKAsZero, o.closedNoReplyText, o.useEntryCode, width);
        int w = texts.empty() ? 1 : 0;
        for (const std::string& t : texts) w = std::max(w, static_cast<int>(t.size()));
        // Room for the maximum number of answers, each as wide as the longest code: codes "1" to
        // "12" with at most 3 answers give 3 x 2 = 6 positions. A question without codes counts as
        // width 1.
        c.length = c.maxResponses * w;
      }
    } else if (q.EstNumeriqueLibre() || (q.EstBoucle() && q.GetTypeQuestion() == nuv::kLoopCounter)) {
      c.binary = false, c.spacing = 0, c.length = o.numericSize;
    } else if (q.EstOuverte()) {
      c.binary = false, c.spacing = 0, c.length = q.m_length >= 1 ? q.m_length : o.openSize;
    } else if (q.EstDate()) {
      c.binary = false, c.spacing = 0;
      c.length = q.m_dateKind == 0 ? 16 : q.m_dateKind == 1 ? 10 : q.m_dateKind == 2 ? 5 : 0;
    } else {
      return;
    }
  }
  c.exported = true;
  c.start = next;
  next = static_cast<std::int32_t>(std::min<std::int64_t>(next + c.Span(), 1 << 30));
}

// Moves the selected rows into the first gaps wide enough. All of them are first placed after the
// end of the record, so each has a place of its own and the positions they held before become
// free; each is then moved to the earliest fit. With an id of 5 and other columns on 6-9 and
// 12-20, a column of span 2 goes to 21-22, then to 10-11.
void CDataMapDlg::FindFreePositions() {
  std::vector<int> rows;
  for (int r = 0; r < m_map->GetColumnCount(); ++r)
    for (int c = 0; c < 9; ++c)
      if (m_grid->IsInSelection(r, c)) {
        rows.push_back(r);
        break;
      }
  if (rows.empty()) return;
  const CDataMapOption o = CDataMapOption::FromSettings();
  // The id takes the first positions, so the search starts just after it: an id of size 5 makes 6
  // the first candidate.
  const std::int32_t p0 = o.isId ? o.idSize + 1 : 1;
  std::int32_t next = static_cast<std::int32_t>(std::max<std::int64_t>(m_map->GetRecordLength() + 1, p0));
  for (int r : rows) PlaceAtEnd(r, next, o);
  std::int64_t length = 0;
  std::vector<int> owners;
  // Taken after the rows are placed at the end, so the table shows their temporary places and no
  // longer their old ones.
  m_map->GetPositionOwners(length, owners);
  for (int r : rows) {
    CDataMapCol& c = m_map->GetColumn(r);
    if (!c.exported) continue;
    // Owners are 1-based, with 0 meaning free, hence row + 1.
    const int number = r + 1;
    const std::int64_t span = c.Span();
    // A column's own positions count as free, so it can slide left onto part of the place it
    // already holds.
    auto free = [&](std::int64_t p) {
      return p >= static_cast<std::int64_t>(owners.size()) || owners[static_cast<std::size_t>(p)] == 0 ||
             owners[static_cast<std::size_t>(p)] == number;
    };
    for (std::int64_t j = p0; j <= length;) {
      std::int64_t t = 0;
      while (t < span && j + t <= length && free(j + t)) ++t;
      if (t == span || j + t > length) {
        if (j != c.start) {
          // Gives up the old positions before claiming the new ones, so that the rows still to
          // come see an up-to-date table.
          for (std::int64_t p = c.start; p < c.start + span && p <= length; ++p)
            if (p >= 0 && owners[static_cast<std::size_t>(p)] == number) owners[static_cast<std::size_t>(p)] = 0;
          c.start = static_cast<std::int32_t>(j);
          for (std::int64_t p = j; p < j + span && p <= length; ++p) owners[static_cast<std::size_t>(p)] = number;
        }
        break;
      }
      // Position j + t is taken, so no start up to it can fit; the search resumes just after it.
      j += t + 1;
    }
    RefreshRow(r, true);
  }
}

void CDataMapDlg::ExportListing(bool detailed) {
  std::string path;
  if (!SaveAs("txt", kAsciiFilter, path)) return;
  // ExportListing has no silent flag, so its error text is shown here.
  if (!m_map->ExportListing(detailed, path, m_data.GetCurrentLanguage(), CDataMapOption::FromSettings()))
    AfxMessageBox(m_map->GetLastError(), MB_OK);
}

void CDataMapDlg::WriteXml() {
  std::string path;
  if (!SaveAs("xml", kXmlFilter, path)) return;
  m_map->WriteXmlDefinition(path, false);
}

void CDataMapDlg::ImportXml() {
  if (m_map->HasFlaggedColumn() &&
      AfxMessageBox("Etes-vous sûr de vouloir écraser le colonnage existant ?", MB_YESNO | MB_ICONQUESTION) !=
          IDYES)
    return;
  std::string path;
  if (!SaveAs("xml", kXmlFilter, path, true)) return;
  if (!m_map->ImportXmlDefinition(path, false)) return;
  // An import replaces the definition, so each row is redrawn; a cancelled or failed one returns
  // before this.
  for (int r = 0; r < m_map->GetColumnCount(); ++r) RefreshRow(r, true);
}

// Exports all interviews with the map as it stands in the dialog, including edits not yet saved.
// It needs at least one exported column and a map that passes the check.
void CDataMapDlg::ExportData() {
  if (!m_map->HasFlaggedColumn()) {
    AfxMessageBox("Aucun colonnage n'a été défini. Voulez-vous le faire maintenant ?", MB_OK);
    return;
  }
  if (!Check()) return;
  std::string path;
  if (!SaveAs("txt", kAsciiFilter, path)) return;
  m_map->ExportAllFixedLength(m_data, path, false, CDataMapOption::FromSettings());
}

void CDataMapDlg::OnOK() {
  if (!Check()) return;
  // The dialog stays open when the check or the save fails, so the edits are not lost.
  if (m_map->SaveDefinition(false)) CDialog::OnOK();
}

// ---- Options ----

namespace {

enum : int {
  kUnicode = 1040, kIsId = 1000, kIdSize = 1001, kIsBinary = 1010, kIsBinaryMultiple = 1014, kUseEntryCode = 1013,
  kDkAsZero = 1022, kIsNumeric = 1003, kNumericSize = 1004, kNumericDk = 1006, kPoint = 1023, kRight = 1024,
  kIsOpen = 1007, kOpenSize = 1008, kEmptyColumn = 1011,
};

CDialogTemplate OptionTemplate() {
  CDialogTemplate t;
  t.id = 132;
  t.caption = "Options de colonnage";
  t.cx = 260;
  t.cy = 250;
  auto check = [](int id, const char* text, int y) { return CDialogControl{id, CtrlKind::CheckBox, text, 7, y, 246, 10, 0}; };
  auto label = [](const char* text, int y) { return CDialogControl{IDC_STATIC, CtrlKind::Static, text, 20, y + 2, 110, 10, 0}; };
  auto edit = [](int id, int y) { return CDialogControl{id, CtrlKind::Edit, "", 135, y, 50, 12, 0}; };
  t.controls = {check(kUnicode, "Export en Unicode", 7),
                check(kIsId, "Export de l'ID", 21),
                label("Taille:", 33), edit(kIdSize, 33),
                check(kIsBinary, "Export en binaire pour les simples par défaut", 49),
                check(kIsBinaryMultiple, "Export en binaire pour les multiples par défaut", 63),
                check(kUseEntryCode, "Utiliser les codes de saisie des réponses", 77),
                check(kDkAsZero, "Coder NR avec zero", 91),
                check(kIsNumeric, "Export numerique", 105),
                label("Taille par défaut:", 117), edit(kNumericSize, 117),
                label("Code NR:", 133), edit(kNumericDk, 133),
                check(kPoint, "Toujours utiliser le '.' comme marqueur de décimales", 149),
                check(kRight, "Justifier à droite", 163),
                check(kIsOpen, "Exporter les ouvertes", 177),
                label("Taille par défaut:", 189), edit(kOpenSize, 189),
                label("Colonnes/Cartes vides:", 205), edit(kEmptyColumn, 205),
                {IDOK, CtrlKind::Button, "OK", 145, 229, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 203, 229, 50, 14, 0}};
  return t;
}

// Carries a bool through the integer a check box exchanges. It works in both directions: when the
// dialog is being filled, the value comes back unchanged.
void Check(ui::CDataExchange& dx, int id, bool& value) {
  int v = value ? 1 : 0;
  ui::DDX_Check(dx, id, v);
  value = v == 1;
}

// Exchanges a number, then checks its range; the check must follow the exchange to test what was
// just typed.
void Number(ui::CDataExchange& dx, int id, int& value, int lo, int hi) {
  ui::DDX_Text(dx, id, value);
  ui::DDV_MinMaxInt(dx, value, lo, hi);
}

}  // namespace

CDataMapOptionDlg::CDataMapOptionDlg(wxWindow* parent)
    : CDialog(OptionTemplate(), parent), m_options(CIniFile().GetDataMapOption()) {}

bool CDataMapOptionDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

// Serves both ways, filling the controls from m_options and reading them back, so an option needs
// one line here for both. The bounds given are what the user may enter, for example 1 to 20
// positions for the id.
void CDataMapOptionDlg::DoDataExchange(ui::CDataExchange& dx) {
  SDataMapOption& o = m_options;
  Check(dx, kUnicode, o.unicode);
  Check(dx, kIsId, o.isId);
  Number(dx, kIdSize, o.idSize, 1, 20);
  Check(dx, kIsBinary, o.isBinary);
  Check(dx, kIsBinaryMultiple, o.isBinaryForMultiple);
  Check(dx, kUseEntryCode, o.useEntryCode);
  Check(dx, kDkAsZero, o.closedDKAsZero);
  Check(dx, kIsNumeric, o.isNumeric);
  Number(dx, kNumericSize, o.numericSize, 1, 20);
  ui::DDX_Text(dx, kNumericDk, o.numericDK);
  Check(dx, kPoint, o.numericInEnglish);
  Check(dx, kRight, o.numericRightJustify);
  Check(dx, kIsOpen, o.isOpen);
  Number(dx, kOpenSize, o.openSize, 1, 32768);
  Number(dx, kEmptyColumn, o.emptyColumn, 0, 30);
}

void CDataMapOptionDlg::OnOK() {
  // A refused entry keeps the dialog open and leaves the stored settings untouched.
  if (!UpdateData(true)) return;
  CIniFile().SetDataMapOption(m_options);
  EndDialog(IDOK);
}

}  // namespace nuvratools
