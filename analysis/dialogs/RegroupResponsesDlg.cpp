/*
 * Edits a regrouping in two trees: its totals and members on the left, the source question's
 * responses on the right. The state is m_items, m_order (the item indexes in row order) and each
 * item's m_level; commands change these and then call Rebuild, which draws the left tree again and
 * marks the responses in use. A deleted row leaves m_order but its item stays in m_items, so the
 * other indexes remain valid. OnOK checks the rows, copies them into the dialog's own m_recode and
 * passes that to m_store, while ToLibrary and FromLibrary exchange a regrouping with the library.
 */
#include "analysis/dialogs/RegroupResponsesDlg.h"

#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "analysis/data/Bibliotheque.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/dialogs/RegroupListCtrl.h"
#include "analysis/dialogs/RegroupRules.h"
#include "analysis/study/Etude.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

// String numbers for this dialog, passed to DlgStr, LoadString or AfxMessageBox.
enum : unsigned {
  kStrTotalN = 63148,
  kStrAlreadyUsed = 63149,
  kStrInputCaption = 63153,
  kStrCaptionUsed = 63157,
  kStrCaptionLabel = 63772,
  kStrDelete = 63786,
  kStrAdd = 63785,
  kStrRegroupingCaption = 63768,
  kStrCumulative = 63769,
  kStrNewTotal = 63755,
  kStrOut = 63756,
  kStrIn = 63757,
};

platform::ui::CDialogTemplate RegroupTemplate() {
  using D = CRegroupResponsesDlg;
  platform::ui::CDialogTemplate t{D::IDD, DlgStr(kStrRegroupingCaption), 340, 222, false, false,
                                  {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrCaptionLabel), 7, 9, 38, 9},
                                   {D::IDC_CAPTION, CtrlKind::Edit, "", 46, 7, 180, 12},
                                   {D::IDC_CUMULATIVE, CtrlKind::CheckBox, DlgStr(kStrCumulative), 7, 24, 250, 10},
                                   {D::IDC_GROUPS, CtrlKind::Custom, "", 7, 40, 140, 152},
                                   {D::IDC_SOURCES, CtrlKind::Custom, "", 193, 40, 140, 152}}};
  const std::vector<std::pair<int, unsigned>> buttons = {
      {D::IDC_NEW_TOTAL, kStrNewTotal}, {D::IDC_ADD, kStrAdd},        {D::IDC_DELETE, kStrDelete},
      {D::IDC_UP, kStrUp},              {D::IDC_DOWN, kStrDown},      {D::IDC_OUT, kStrOut},
      {D::IDC_IN, kStrIn},              {D::IDC_TO_LIBRARY, kStrToLibrary}, {D::IDC_FROM_LIBRARY, kStrFromLibrary}};
  // The nine buttons fill the gap between the trees (x 147 to 193). With a step of 17 the last
  // starts at 40 + 8 * 17 = 176 and ends at 190, above OK and Cancel at 201.
  int y = 40;
  for (const auto& [id, text] : buttons) {
    t.controls.push_back({id, CtrlKind::Button, DlgStr(text), 151, y, 38, 14});
    y += 17;
  }
  t.controls.push_back({IDOK, CtrlKind::Button, DlgStr(kStrOk), 219, 201, 54, 14, platform::ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 279, 201, 54, 14});
  return t;
}

// Ties a tree node to a row: on the left an index into m_order, on the right an index into
// m_responses. The tree deletes the data with its node, so it is created with new and not kept
// elsewhere.
class CRowData : public wxTreeItemData {
 public:
  explicit CRowData(int row) : m_row(row) {}
  int m_row;
};

// The position in the list carries meaning: Rebuild uses 0 for a total and 1 for a member,
// MarkSources 0 for an unused response and 1 for a used one. Black is the transparent colour.
std::unique_ptr<wxImageList> TwoImages(bool groups) {
  auto list = std::make_unique<wxImageList>(16, 16, true, 2);
  if (groups) {
    list->Add(RegroupImage(true), *wxBLACK);
    list->Add(RegroupImage(false), *wxBLACK);
  } else {
    // Not used yet, then used (ticked).
    for (bool used : {false, true}) {
      wxBitmap bitmap(16, 16);
      {
        // The inner block ends the device context before the bitmap is added; a bitmap still
        // selected into one must not be used elsewhere.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetPen(*wxGREY_PEN);
        // Dark blue and not black, since black would be masked out and leave a hole in the box.
        dc.SetBrush(used ? wxBrush(wxColour(0, 0, 127)) : *wxWHITE_BRUSH);
        dc.DrawRectangle(3, 3, 10, 10);
      }
      list->Add(bitmap, *wxBLACK);
    }
  }
  return list;
}

}  // namespace

// An existing regrouping is copied, so the caller's object stays untouched whatever is edited
// here. A new one starts without rows, tied to the source by its code and regrouping code.
// m_responses points into the source question, which therefore has to outlive the dialog and keep
// its responses in place.
CRegroupResponsesDlg::CRegroupResponsesDlg(CEtude& study, CQuestionAna& source, const CRecodageModalite* recode,
                                           RecodeStore store, wxWindow* parent)
    : CDialog(RegroupTemplate(), parent), m_study(study), m_source(source), m_store(std::move(store)) {
  if (recode) {
    m_recode = std::make_unique<CRecodageModalite>(*recode);
    m_caption = m_recode->m_label;
    m_cumulative = m_recode->m_cumulative ? 1 : 0;
    CopyGroupItems(m_items, m_recode->m_items);
    for (std::size_t i = 0; i < m_items.size(); ++i) m_order.push_back(static_cast<int>(i));
  } else {
    m_recode = std::make_unique<CRecodageModalite>(&study);
    m_recode->m_questionCode = source.GetCodeQuestion();
    m_recode->m_sourceId = source.m_regroupingCode;
  }
  // Set for both cases, since a copied regrouping brings the study pointer of its original.
  m_recode->m_etude = &study;
  // Responses with the code -2 are not offered for regrouping.
  for (int k = 0; k < source.GetNbreModalite(); ++k)
    if (source.ResponseAt(k).GetCode() != -2) m_responses.push_back(&source.ResponseAt(k));
}

CRegroupResponsesDlg::~CRegroupResponsesDlg() = default;

// The left tree allows one selected row, the caret the commands work from; the right one allows
// several, to add them in one go.
wxWindow* CRegroupResponsesDlg::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_GROUPS) {
    auto* tree = new wxTreeCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                                wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE);
    tree->Bind(wxEVT_KEY_DOWN, &CRegroupResponsesDlg::OnGroupKey, this);
    // The flag tells OnOK and OnCancel that Enter or Esc belongs to the label being edited and not
    // to the dialog.
    tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& e) {
      m_editing = true;
      e.Skip();
    });
    tree->Bind(wxEVT_TREE_END_LABEL_EDIT, &CRegroupResponsesDlg::OnEndEdit, this);
    return tree;
  }
  if (control.id == IDC_SOURCES) {
    auto* tree = new wxTreeCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                                wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_MULTIPLE);
    tree->Bind(wxEVT_KEY_DOWN, &CRegroupResponsesDlg::OnSourceKey, this);
    tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { AddSelectedResponses(); });
    return tree;
  }
  return CDialog::CreateCustomControl(control, parent);
}

wxTreeCtrl* CRegroupResponsesDlg::Groups() const { return Item<wxTreeCtrl>(IDC_GROUPS); }
wxTreeCtrl* CRegroupResponsesDlg::Sources() const { return Item<wxTreeCtrl>(IDC_SOURCES); }

bool CRegroupResponsesDlg::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  // SetImageList leaves ownership with the caller, so the lists are held in members and not in
  // locals.
  m_groupImages = TwoImages(true);
  m_sourceImages = TwoImages(false);
  Groups()->SetImageList(m_groupImages.get());
  Sources()->SetImageList(m_sourceImages.get());
  // The right tree is filled before Rebuild below, which goes through its nodes to mark them.
  const wxTreeItemId root = Sources()->AddRoot("");
  for (std::size_t i = 0; i < m_responses.size(); ++i)
    Sources()->AppendItem(root, wxString::FromUTF8(m_responses[i]->GetCaption()), 0, -1,
                          new CRowData(static_cast<int>(i)));
  wxTreeItemIdValue cookie;
  if (const wxTreeItemId first = Sources()->GetFirstChild(root, cookie); first.IsOk()) Sources()->SelectItem(first);
  MapCommand(IDC_NEW_TOTAL, [this] { NewTotal(); });
  MapCommand(IDC_ADD, [this] { AddSelectedResponses(); });
  MapCommand(IDC_DELETE, [this] { DeleteCaret(); });
  MapCommand(IDC_UP, [this] { Move(kRegroupUp); });
  MapCommand(IDC_DOWN, [this] { Move(kRegroupDown); });
  MapCommand(IDC_OUT, [this] { Move(kRegroupOut); });
  MapCommand(IDC_IN, [this] { Move(kRegroupIn); });
  MapCommand(IDC_TO_LIBRARY, [this] { ToLibrary(); });
  MapCommand(IDC_FROM_LIBRARY, [this] { FromLibrary(); });
  Rebuild(m_order.empty() ? -1 : m_order.front());
  return true;
}

// UpdateData(true) brings the fields into m_caption and m_cumulative, UpdateData(false) writes
// them back. A caption over 50 characters fails the reading.
void CRegroupResponsesDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_CAPTION, m_caption);
  platform::ui::DDV_MaxChars(dx, m_caption, 50);
  platform::ui::DDX_Check(dx, IDC_CUMULATIVE, m_cumulative);
}

// Indexed by item, not by row, and deleted items are still included: with m_order {2, 0}, the
// depth of the first row is Depths()[2].
std::vector<std::int16_t> CRegroupResponsesDlg::Depths() const {
  std::vector<std::int16_t> depths;
  for (const auto& item : m_items) depths.push_back(item->m_level);
  return depths;
}

// Code 0 marks a total. Like Depths, the result is indexed by item.
std::vector<bool> CRegroupResponsesDlg::Totals() const {
  std::vector<bool> totals;
  for (const auto& item : m_items) totals.push_back(item->GetCode() == 0);
  return totals;
}

// The left tree again from the rows; `caretItem` (an item index) keeps the caret.
void CRegroupResponsesDlg::Rebuild(int caretItem) {
  wxTreeCtrl* tree = Groups();
  tree->DeleteAllItems();
  const wxTreeItemId root = tree->AddRoot("");
  // parents[d] is the node that receives a row of depth d; parents[0] is the hidden root.
  std::vector<wxTreeItemId> parents{root};
  wxTreeItemId caret;
  for (std::size_t r = 0; r < m_order.size(); ++r) {
    const CModaliteGroupe& item = *m_items[static_cast<std::size_t>(m_order[r])];
    // A row can be at most one step deeper than the row before it. With levels 0, 1, 3 the third
    // row finds parents {root, first, second}, so its depth is min(3, 2) = 2 and it hangs under
    // the second. A negative level counts as 0. This affects only the display; m_level is not
    // changed.
    const std::size_t depth = std::min<std::size_t>(static_cast<std::size_t>(std::max<int>(item.m_level, 0)), parents.size() - 1);
    parents.resize(depth + 1);
    const int image = item.GetCode() == 0 ? 0 : 1;
    const wxTreeItemId id = tree->AppendItem(parents[depth], wxString::FromUTF8(item.GetCaption()), image, -1,
                                             new CRowData(static_cast<int>(r)));
    // Done after the child is appended, because a node without children has nothing to expand.
    if (depth > 0) tree->Expand(parents[depth]);
    parents.push_back(id);
    if (m_order[r] == caretItem) caret = id;
  }
  for (std::size_t d = 1; d < parents.size(); ++d) tree->Expand(parents[d]);
  if (caret.IsOk()) {
    tree->SelectItem(caret);
    tree->EnsureVisible(caret);
  }
  MarkSources();
}

// The codes are collected through m_order and not from the whole of m_items, so deleting a row
// frees its response again. Totals are left out because their code 0 stands for no response.
void CRegroupResponsesDlg::MarkSources() {
  std::set<std::int32_t> used;
  for (int index : m_order)
    if (m_items[static_cast<std::size_t>(index)]->GetCode() != 0) used.insert(m_items[static_cast<std::size_t>(index)]->GetCode());
  wxTreeCtrl* tree = Sources();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId id = tree->GetFirstChild(tree->GetRootItem(), cookie); id.IsOk();
       id = tree->GetNextChild(tree->GetRootItem(), cookie)) {
    const int i = static_cast<CRowData*>(tree->GetItemData(id))->m_row;
    const int image = used.count(m_responses[static_cast<std::size_t>(i)]->GetCode()) ? 1 : 0;
    tree->SetItemImage(id, image);
    tree->SetItemImage(id, image, wxTreeItemIcon_Selected);
  }
}

// Read back from the images, so it is as current as the last MarkSources.
std::vector<bool> CRegroupResponsesDlg::UsedSources() const {
  std::vector<bool> out;
  wxTreeCtrl* tree = Sources();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId id = tree->GetFirstChild(tree->GetRootItem(), cookie); id.IsOk();
       id = tree->GetNextChild(tree->GetRootItem(), cookie))
    out.push_back(tree->GetItemImage(id) == 1);
  return out;
}

std::vector<std::pair<std::string, int>> CRegroupResponsesDlg::Rows() const {
  std::vector<std::pair<std::string, int>> rows;
  for (int index : m_order) {
    const CModaliteGroupe& item = *m_items[static_cast<std::size_t>(index)];
    rows.emplace_back(item.GetCaption(), item.m_level);
  }
  return rows;
}

// Gives -1 without a selection and also for the hidden root, which has no row data.
int CRegroupResponsesDlg::CaretRow() const {
  const wxTreeItemId id = Groups()->GetSelection();
  if (!id.IsOk() || id == Groups()->GetRootItem()) return -1;
  auto* data = static_cast<CRowData*>(Groups()->GetItemData(id));
  return data ? data->m_row : -1;
}

// A row out of range is ignored. The whole tree is rebuilt, so node ids held by a caller are no
// longer valid afterwards.
void CRegroupResponsesDlg::SetCaretRow(int row) {
  if (row >= 0 && row < static_cast<int>(m_order.size())) Rebuild(m_order[static_cast<std::size_t>(row)]);
}

// m_totals only counts up here, so deleting a total does not free its number: after 1 and 2 the
// next is 3, even if 1 is gone. The new total goes last at depth 0 and becomes the caret, from
// which AddSelectedResponses works out where to insert.
void CRegroupResponsesDlg::NewTotal() {
  ++m_totals;
  char caption[128];
  // The loaded string serves as the format, so it must take exactly one int. The result is cut at
  // 127 bytes.
  std::snprintf(caption, sizeof caption, platform::strings::LoadString(kStrTotalN).c_str(), m_totals);
  m_items.push_back(std::make_unique<CModaliteGroupe>(&m_study, 0, caption, static_cast<std::int16_t>(0)));
  m_order.push_back(static_cast<int>(m_items.size()) - 1);
  Rebuild(m_order.back());
}

void CRegroupResponsesDlg::AddSelectedResponses() {
  wxTreeCtrl* sources = Sources();
  wxArrayTreeItemIds selected;
  sources->GetSelections(selected);
  if (selected.empty()) return;
  int caret = CaretRow();
  int lastItem = caret >= 0 ? m_order[static_cast<std::size_t>(caret)] : -1;
  wxTreeItemId last;
  for (const wxTreeItemId& id : selected) {
    const int i = static_cast<CRowData*>(sources->GetItemData(id))->m_row;
    const CModaliteAna& response = *m_responses[static_cast<std::size_t>(i)];
    // The question is asked for each response already in use. A refusal ends the whole run: those
    // added before stay, the rest are not tried.
    if (sources->GetItemImage(id) == 1 &&
        AfxMessageBox(kStrAlreadyUsed, MB_YESNO | MB_ICONQUESTION) != IDYES)
      break;
    // Fetched again for each response, because m_items has grown by one since the last round and
    // the depths must cover the new index.
    std::vector<std::int16_t> depths = Depths();
    const auto [at, depth] = RegroupInsertionPoint({m_order, depths}, Totals(), caret);
    m_items.push_back(std::make_unique<CModaliteGroupe>(&m_study, response));
    // The place decides the depth, whatever the response brought along. The count starts at 0, as
    // this dialog does not count interviews.
    m_items.back()->m_level = static_cast<std::int16_t>(depth);
    m_items.back()->m_count = 0;
    const int index = static_cast<int>(m_items.size()) - 1;
    m_order.insert(m_order.begin() + at, index);
    // The next responses follow this one.
    if (caret >= 0) {
      caret = at;
      lastItem = index;
    }
    last = id;
    // Marked inside the loop, so that a later selected response with the same code is already seen
    // as used.
    MarkSources();
  }
  Rebuild(lastItem);
  // The selection moves on, so repeated adding walks through the list: of five responses, adding
  // the second and third selects the fourth, and adding the fifth goes back to the first. If the
  // first was refused, the selection stays.
  if (last.IsOk()) {
    wxTreeItemId next = sources->GetNextSibling(last);
    if (!next.IsOk()) {
      wxTreeItemIdValue cookie;
      next = sources->GetFirstChild(sources->GetRootItem(), cookie);
    }
    sources->UnselectAll();
    if (next.IsOk()) sources->SelectItem(next);
  }
}

// Takes out the whole block, a total with its members. With m_order {0, 1, 2, 3}, the caret on row
// 1 and a block end of 3, {0, 3} remains and the caret goes to item 3, which moved into the gap.
// When the end of the list was deleted, the new last row gets it.
void CRegroupResponsesDlg::DeleteCaret() {
  const int caret = CaretRow();
  if (caret < 0) {
    wxBell();
    return;
  }
  std::vector<std::int16_t> depths = Depths();
  const int end = RegroupBlockEnd({m_order, depths}, caret);
  m_order.erase(m_order.begin() + caret, m_order.begin() + end);
  const int next = caret < static_cast<int>(m_order.size()) ? m_order[static_cast<std::size_t>(caret)]
                   : m_order.empty()                        ? -1
                                                            : m_order.back();
  Rebuild(next);
}

void CRegroupResponsesDlg::Move(int direction) {
  const int caret = CaretRow();
  if (caret < 0) return;
  std::vector<std::int16_t> depths = Depths();
  // The item is noted before the move, since its row number may differ afterwards.
  const int item = m_order[static_cast<std::size_t>(caret)];
  if (RegroupTreeMove(m_order, depths, caret, direction) < 0) {
    wxBell();
    return;
  }
  // RegroupTreeMove works on a copy of the depths, so they are written back to the items;
  // otherwise the next Rebuild would show the new order with the old indents.
  for (std::size_t i = 0; i < m_items.size(); ++i) m_items[i]->m_level = depths[i];
  Rebuild(item);
}

// Insert, Delete, Space and F2 are used up here. Arrows without Alt go on to the tree, which needs
// them to move the caret and to open or close branches.
void CRegroupResponsesDlg::OnGroupKey(wxKeyEvent& event) {
  const bool alt = event.AltDown();
  switch (event.GetKeyCode()) {
    case WXK_INSERT: NewTotal(); return;
    case WXK_DELETE: DeleteCaret(); return;
    case WXK_SPACE: AddSelectedResponses(); return;
    case WXK_F2:
      if (const wxTreeItemId id = Groups()->GetSelection(); id.IsOk()) Groups()->EditLabel(id);
      return;
    case WXK_UP:
      if (alt) return Move(kRegroupUp);
      break;
    case WXK_DOWN:
      if (alt) return Move(kRegroupDown);
      break;
    case WXK_LEFT:
      if (alt) return Move(kRegroupOut);
      break;
    case WXK_RIGHT:
      if (alt) return Move(kRegroupIn);
      break;
    default: break;
  }
  event.Skip();
}

void CRegroupResponsesDlg::OnSourceKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_SPACE) {
    AddSelectedResponses();
    return;
  }
  event.Skip();
}

void CRegroupResponsesDlg::OnEndEdit(wxTreeEvent& event) {
  // Cleared first, so that the cancelled and refused paths below also leave the editing state.
  m_editing = false;
  if (event.IsEditCancelled()) return;
  const std::string text = event.GetLabel().utf8_string();
  auto* data = static_cast<CRowData*>(Groups()->GetItemData(event.GetItem()));
  // The veto makes the tree keep the old label, in step with the item's unchanged caption.
  if (text.empty() || !data) {
    wxBell();
    event.Veto();
    return;
  }
  // The tree shows the new label by itself. A Rebuild here would delete the node whose event is
  // being handled.
  m_items[static_cast<std::size_t>(m_order[static_cast<std::size_t>(data->m_row)])]->SetCaption(text);
}

void CRegroupResponsesDlg::OnCancel() {
  // Esc during a label edit drops only that edit; a second Esc closes the dialog.
  if (m_editing && Groups()->GetEditControl()) {
    Groups()->EndEditLabel(Groups()->GetSelection(), true);
    m_editing = false;
    return;
  }
  CDialog::OnCancel();
}

// The regrouping as it stands, stored in the library under its caption for
// the source question; a name already there asks before it is replaced.
void CRegroupResponsesDlg::ToLibrary() {
  const SRegroupCheck check = CheckRegrouping({m_order, Depths()}, Totals());
  if (check.message) {
    if (check.row >= 0) SetCaretRow(check.row);
    AfxMessageBox(check.message, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Fails when the caption is too long, and then nothing is stored.
  if (!UpdateData(true)) return;
  if (m_caption.empty()) {
    AfxMessageBox(kStrInputCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Work is done on a copy, so storing in the library does not alter m_recode, which is filled on
  // OK.
  CRecodageModalite copy(*m_recode);
  copy.m_label = m_caption;
  copy.m_cumulative = m_cumulative != 0;
  copy.m_items.clear();
  // Going through m_order leaves deleted items out and stores the rest in row order.
  for (int index : m_order) copy.m_items.push_back(std::make_unique<CModaliteGroupe>(*m_items[static_cast<std::size_t>(index)]));
  // The library asks before replacing a regrouping of the same name.
  CBibliotheque library([](const SMessage& question) {
    return AfxMessageBox(Tx(question), MB_YESNO | MB_ICONQUESTION) == IDYES;
  });
  if (!library.Open(m_study.GetLibraryPath())) {
    AfxMessageBox(kStrCannotOpenLibrary, MB_OK | MB_ICONERROR);
    return;
  }
  // A false result without an error text is passed over silently.
  if (library.SaveRecode(copy, m_source)) {
    AfxMessageBox(kStrAddedToLibrary, MB_OK | MB_ICONINFORMATION);
  } else if (!library.GetError().Empty()) {
    AfxMessageBox(Tx(library.GetError()), MB_OK | MB_ICONERROR);
  }
}

// A regrouping of the library, chosen by name, replaces the items; the caption stays.
void CRegroupResponsesDlg::FromLibrary() {
  CBibliotheque library;
  if (!library.Open(m_study.GetLibraryPath())) {
    AfxMessageBox(kStrCannotOpenLibrary, MB_OK | MB_ICONERROR);
    return;
  }
  std::vector<CIdName> names;
  if (!library.GetRecodeList(m_recode->GetKind(), names)) {
    AfxMessageBox(Tx(library.GetError()), MB_OK | MB_ICONERROR);
    return;
  }
  // These point into names, which must stay unchanged while the choice is open.
  std::vector<const CIdName*> items;
  for (const CIdName& n : names) items.push_back(&n);
  CSelectItemDlg choice(items, GetSafeHwnd());
  if (choice.DoModal() != IDOK || choice.GetSelectedCode() < 0) return;
  std::unique_ptr<CRecodage> read;
  if (!library.ReadRecode(choice.GetSelectedCode(), &m_study, m_source, read)) {
    if (!library.GetError().Empty()) AfxMessageBox(Tx(library.GetError()), MB_OK | MB_ICONERROR);
    return;
  }
  const auto* loaded = dynamic_cast<const CRecodageModalite*>(read.get());
  if (!loaded) return;
  // Reads the typed caption first; otherwise UpdateData(false) below would put the older m_caption
  // back in the field.
  UpdateData(true);
  m_items.clear();
  CopyGroupItems(m_items, loaded->m_items);
  // The old indexes refer to the items just cleared, so the order starts again as 0, 1, 2 and so
  // on.
  m_order.clear();
  for (std::size_t i = 0; i < m_items.size(); ++i) m_order.push_back(static_cast<int>(i));
  m_cumulative = loaded->m_cumulative ? 1 : 0;
  UpdateData(false);
  Rebuild(m_order.empty() ? -1 : m_order.front());
}

void CRegroupResponsesDlg::OnOK() {
  // Enter during a label edit accepts the label and leaves the dialog open; another Enter is
  // needed to confirm the regrouping.
  if (m_editing && Groups()->GetEditControl()) {
    Groups()->EndEditLabel(Groups()->GetSelection(), false);
    m_editing = false;
    return;
  }
  std::vector<std::int16_t> depths = Depths();
  const SRegroupCheck check = CheckRegrouping({m_order, depths}, Totals());
  if (check.message) {
    // The caret goes to the row at fault before the message appears, so the user can see which one
    // is meant. A negative row leaves it where it is.
    if (check.row >= 0) SetCaretRow(check.row);
    AfxMessageBox(check.message, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!UpdateData(true)) return;
  if (m_caption.empty()) {
    AfxMessageBox(kStrInputCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_study.RecodeNameClashes(m_caption, m_recode->m_questionCode, m_recode->m_id)) {
    AfxMessageBox(kStrCaptionUsed, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // m_recode is written only once the checks above have passed.
  m_recode->m_label = m_caption;
  m_recode->m_cumulative = m_cumulative != 0;
  m_recode->m_items.clear();
  for (int index : m_order) m_recode->m_items.push_back(std::make_unique<CModaliteGroupe>(*m_items[static_cast<std::size_t>(index)]));
  // Has to follow the filling of m_items, as it completes the regrouping from what was loaded.
  m_recode->CompleteAfterLoad();
  std::string error;
  // The dialog closes only when the store accepts. Otherwise it stays open with the edits, and the
  // next OK fills m_recode again from the rows.
  if (!m_store || !m_store(*m_recode, m_source, error)) {
    AfxMessageBox(error, MB_OK | MB_ICONERROR);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace zizuzoz
