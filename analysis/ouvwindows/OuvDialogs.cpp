/*
 * Implements two modal dialogs: one spreads a corpus's forms over an available, an active and an
 * illustrative list, the other edits the tool-word library. Both work on their list controls while
 * open and hand over the result only in OnOK. In the first, rows carry corpus indices and Move
 * shifts them between lists, which are then written to the caller's vectors. In the second,
 * additions and removals are gathered in two vectors and applied to the library together.
 */
#include "analysis/ouvwindows/OuvDialogs.h"

#include <wx/listctrl.h>

#include <algorithm>

#include "analysis/data/Bibliotheque.h"
#include "analysis/ouvwindows/OuvDocument.h"
#include "analysis/shell/InputDlg.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

constexpr unsigned kStrToolWordPrompt = 63960, kStrRemoveToolWords = 63961;

// The three Custom entries become list controls in CreateCustomControl, where their text serves as
// the heading of the first column.
platform::ui::CDialogTemplate FormSelectionTemplate() {
  using D = COuvFormSelectionDlg;
  return {D::IDD,
          Tx(64243),
          430,
          200,
          false,
          false,
          {{D::IDC_FORMS, CtrlKind::Custom, Tx(64244), 7, 7, 120, 160},
           {D::IDC_TO_ACTIVE, CtrlKind::Button, ">", 133, 30, 20, 14},
           {D::IDC_ALL_TO_ACTIVE, CtrlKind::Button, ">>", 133, 50, 20, 14},
           {D::IDC_BACK, CtrlKind::Button, "<", 133, 70, 20, 14},
           {D::IDC_ALL_BACK, CtrlKind::Button, "<<", 133, 90, 20, 14},
           {D::IDC_ACTIVE, CtrlKind::Custom, Tx(64245), 159, 7, 120, 140},
           {D::IDC_ACTIVE_TOOL_WORDS, CtrlKind::Button, Tx(64246), 159, 152, 120, 14},
           {D::IDC_TO_INACTIVE, CtrlKind::Button, ">", 285, 30, 20, 14},
           {D::IDC_ALL_TO_INACTIVE, CtrlKind::Button, ">>", 285, 50, 20, 14},
           {D::IDC_FROM_INACTIVE, CtrlKind::Button, "<", 285, 70, 20, 14},
           {D::IDC_ALL_FROM_INACTIVE, CtrlKind::Button, "<<", 285, 90, 20, 14},
           {D::IDC_INACTIVE, CtrlKind::Custom, Tx(64247), 311, 7, 112, 140},
           {D::IDC_INACTIVE_TOOL_WORDS, CtrlKind::Button, Tx(64246), 311, 152, 112, 14},
           {IDOK, CtrlKind::Button, Tx(63883), 311, 178, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, Tx(63884), 373, 178, 50, 14}}};
}

// The list has no text here because its header is hidden.
platform::ui::CDialogTemplate ToolWordsTemplate() {
  using D = COuvToolWordsDlg;
  return {D::IDD,
          Tx(64248),
          200,
          200,
          false,
          false,
          {{D::IDC_LIST, CtrlKind::Custom, "", 7, 7, 150, 186},
           {D::IDC_ADD, CtrlKind::Button, "+", 163, 7, 30, 14},
           {D::IDC_REMOVE, CtrlKind::Button, "-", 163, 25, 30, 14},
           {IDOK, CtrlKind::Button, Tx(63883), 163, 160, 30, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, Tx(63884), 163, 179, 30, 14}}};
}

}  // namespace

// The corpus and both vectors are held by reference and must outlive the dialog.
COuvFormSelectionDlg::COuvFormSelectionDlg(wxWindow* parent, const COuvCorpus& corpus,
                                           std::vector<std::int32_t>& active, std::vector<std::int32_t>& illustrative)
    : CDialog(FormSelectionTemplate(), parent), m_corpus(corpus), m_active(active), m_illustrative(illustrative) {}

// Turns the template's dialog units into pixels and builds a two-column list, for the form and its
// frequency. It serves all three lists, which differ only in identifier, place and heading.
wxWindow* COuvFormSelectionDlg::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  const wxRect r = MapDialogRect(platform::ui::CDlgRect::FromXYWH(control.x, control.y, control.cx, control.cy));
  auto* list = new wxListCtrl(parent, WxIdOf(control.id), r.GetPosition(), r.GetSize(), wxLC_REPORT);
  list->InsertColumn(0, wxString::FromUTF8(control.text), wxLIST_FORMAT_LEFT, 120);
  list->InsertColumn(1, wxString::FromUTF8(Tx(64249)), wxLIST_FORMAT_RIGHT, 50);
  return list;
}

// The result is dereferenced unchecked, so the identifier must be that of one of the three lists
// and the controls must already exist.
wxListCtrl& COuvFormSelectionDlg::List(int id) const { return *Item<wxListCtrl>(id); }

// Appends at the end whatever the order; callers run Sort when they have finished adding.
void COuvFormSelectionDlg::Add(wxListCtrl& list, std::int32_t entry) {
  const COuvForme* f = m_corpus.GetForm(entry);
  const long item = list.InsertItem(list.GetItemCount(), wxString::FromUTF8(f->text));
  list.SetItem(item, 1, wxString::Format("%d", f->frequency));
  list.SetItemData(item, entry);
}

// Highest frequency first, then by text: 9 comes before 4, and two forms at 4 follow CompareForms.
// The rows are rebuilt, so the list loses its selection.
void COuvFormSelectionDlg::Sort(wxListCtrl& list) {
  std::vector<long> order;
  for (long i = 0; i < list.GetItemCount(); ++i) order.push_back(static_cast<long>(list.GetItemData(i)));
  std::stable_sort(order.begin(), order.end(), [this](long a, long b) {
    const COuvForme* x = m_corpus.GetForm(static_cast<int>(a));
    const COuvForme* y = m_corpus.GetForm(static_cast<int>(b));
    if (x->frequency != y->frequency) return x->frequency > y->frequency;
    return CompareForms(x->text, y->text) < 0;
  });
  // The indices were copied out above, so the rows can be deleted and added again from the corpus.
  list.DeleteAllItems();
  for (long e : order) Add(list, static_cast<std::int32_t>(e));
}

bool COuvFormSelectionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < m_corpus.GetFormCount(); ++i) {
    const COuvForme* f = m_corpus.GetForm(i);
    // Forms counted fewer than two times are not offered. An index in the caller's vectors whose
    // form fails this test gets no row, and so is absent from the vectors after OK.
    if (!f->inUse || f->frequency < 2) continue;
    // An index found in both vectors goes to the active list only, which keeps each form in a
    // single list.
    const bool active = std::find(m_active.begin(), m_active.end(), i) != m_active.end();
    const bool illustrative = !active && std::find(m_illustrative.begin(), m_illustrative.end(), i) != m_illustrative.end();
    Add(List(active ? IDC_ACTIVE : illustrative ? IDC_INACTIVE : IDC_FORMS), i);
  }
  for (int id : {IDC_FORMS, IDC_ACTIVE, IDC_INACTIVE}) Sort(List(id));
  // The illustrative list exchanges forms with the active list only, so a form from the left list
  // gets there in two moves.
  const struct {
    int button, from, to;
    bool all;
  } moves[] = {{IDC_TO_ACTIVE, IDC_FORMS, IDC_ACTIVE, false},        {IDC_ALL_TO_ACTIVE, IDC_FORMS, IDC_ACTIVE, true},
               {IDC_BACK, IDC_ACTIVE, IDC_FORMS, false},             {IDC_ALL_BACK, IDC_ACTIVE, IDC_FORMS, true},
               {IDC_TO_INACTIVE, IDC_ACTIVE, IDC_INACTIVE, false},   {IDC_ALL_TO_INACTIVE, IDC_ACTIVE, IDC_INACTIVE, true},
               {IDC_FROM_INACTIVE, IDC_INACTIVE, IDC_ACTIVE, false}, {IDC_ALL_FROM_INACTIVE, IDC_INACTIVE, IDC_ACTIVE, true}};
  // The entry is captured by value, because the table is local and gone by the time a button is
  // pressed.
  for (const auto& m : moves) MapCommand(m.button, [this, m] { Move(m.from, m.to, m.all); });
  MapCommand(IDC_ACTIVE_TOOL_WORDS, [this] { RemoveToolWords(); });
  // The right list's button has no action of its own.
  return true;
}

// Moves the selected rows, or all of them, and sorts the target. The source needs no sorting,
// since deleting rows keeps the order of the rest.
void COuvFormSelectionDlg::Move(int from, int to, bool all) {
  wxListCtrl& source = List(from);
  wxListCtrl& target = List(to);
  std::vector<long> moved;
  for (long i = 0; i < source.GetItemCount(); ++i)
    if (all || source.GetItemState(i, wxLIST_STATE_SELECTED)) moved.push_back(static_cast<long>(source.GetItemData(i)));
  // Works from the saved indices, not row numbers: once row 0 is deleted, the former row 1 is row
  // 0.
  for (long e : moved) {
    Add(target, static_cast<std::int32_t>(e));
    source.DeleteItem(source.FindItem(-1, static_cast<wxUIntPtr>(e)));
  }
  Sort(target);
}

// Replaces the user's selection in the active list with exactly the tool words, then lets Move
// send them back to the left list.
void COuvFormSelectionDlg::RemoveToolWords() {
  wxListCtrl& active = List(IDC_ACTIVE);
  for (long i = 0; i < active.GetItemCount(); ++i)
    active.SetItemState(i, m_corpus.GetForm(static_cast<int>(active.GetItemData(i)))->toolWord ? wxLIST_STATE_SELECTED : 0,
                        wxLIST_STATE_SELECTED);
  Move(IDC_ACTIVE, IDC_FORMS, false);
}

// The vectors receive the indices in list order, so they come out by falling frequency, not in the
// order they had on entry.
void COuvFormSelectionDlg::OnOK() {
  auto take = [this](int id) {
    std::vector<std::int32_t> out;
    wxListCtrl& list = List(id);
    for (long i = 0; i < list.GetItemCount(); ++i) out.push_back(static_cast<std::int32_t>(list.GetItemData(i)));
    return out;
  };
  m_active = take(IDC_ACTIVE);
  m_illustrative = take(IDC_INACTIVE);
  EndDialog(IDOK);
}

// Only stores the path; the library is read when the dialog is initialised.
COuvToolWordsDlg::COuvToolWordsDlg(wxWindow* parent, std::string libraryPath)
    : CDialog(ToolWordsTemplate(), parent), m_library(std::move(libraryPath)) {}

wxWindow* COuvToolWordsDlg::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  const wxRect r = MapDialogRect(platform::ui::CDlgRect::FromXYWH(control.x, control.y, control.cx, control.cy));
  auto* list = new wxListCtrl(parent, WxIdOf(control.id), r.GetPosition(), r.GetSize(), wxLC_REPORT | wxLC_NO_HEADER);
  // Leaves 20 pixels beside the column, but never makes it narrower than 40: a list 200 wide gets
  // a column of 180.
  list->InsertColumn(0, "", wxLIST_FORMAT_LEFT, std::max(r.GetWidth() - 20, 40));
  return list;
}

wxListCtrl& COuvToolWordsDlg::List() const { return *Item<wxListCtrl>(IDC_LIST); }

bool COuvToolWordsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // An unreadable library gives an empty list.
  if (!ReadToolWords(m_library, m_words)) m_words.clear();
  for (std::size_t i = 0; i < m_words.size(); ++i)
    List().SetItemData(List().InsertItem(static_cast<long>(i), wxString::FromUTF8(m_words[i])), static_cast<long>(i));
  MapCommand(IDC_ADD, [this] { Add(); });
  MapCommand(IDC_REMOVE, [this] { Remove(); });
  // Insert and Delete act like the two buttons. Other keys are skipped so that the list still
  // handles them, the arrows for instance.
  List().Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& e) {
    if (e.GetKeyCode() == WXK_INSERT) Add();
    else if (e.GetKeyCode() == WXK_DELETE) Remove();
    else e.Skip();
  });
  return true;
}

// Adds a word to the list and to m_added, without touching the library yet. Cancelling the prompt
// changes nothing.
void COuvToolWordsDlg::Add() {
  std::string word;
  if (!InputText(kStrToolWordPrompt, word, 50, GetSafeHwnd())) return;
  // The corpus' forms are lower-case: so are the library's words.
  const std::string lower = wxString::FromUTF8(word).Lower().utf8_string();
  // A word already listed is not recorded again; its row is just selected and shown. Typing "Le"
  // when "le" is listed therefore adds nothing.
  long item = List().FindItem(-1, wxString::FromUTF8(lower));
  if (item < 0) {
    m_added.push_back(lower);
    m_words.push_back(lower);
    item = List().InsertItem(List().GetItemCount(), wxString::FromUTF8(lower));
    List().SetItemData(item, static_cast<long>(m_words.size() - 1));
  }
  List().SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  List().EnsureVisible(item);
}

// Asks once for the whole selection, and does not ask at all when nothing is selected.
void COuvToolWordsDlg::Remove() {
  if (List().GetSelectedItemCount() == 0 || AfxMessageBox(kStrRemoveToolWords, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Runs from the last row up, so that a deletion does not shift the rows still to be visited.
  for (long i = List().GetItemCount() - 1; i >= 0; --i) {
    if (!List().GetItemState(i, wxLIST_STATE_SELECTED)) continue;
    const std::string text = List().GetItemText(i).utf8_string();
    const auto at = std::find(m_added.begin(), m_added.end(), text);
    // A word added since the dialog opened is taken back out of m_added instead of being noted as
    // a removal: adding "le" and then removing it leaves no trace in m_added.
    if (at != m_added.end()) m_added.erase(at);
    else m_removed.push_back(text);
    List().DeleteItem(i);
  }
}

void COuvToolWordsDlg::OnOK() {
  // A library that cannot be written is not reported.
  UpdateToolWords(m_library, m_added, m_removed);
  // The dialog closes with IDOK whatever the update returned.
  EndDialog(IDOK);
}

}  // namespace zizuzoz
