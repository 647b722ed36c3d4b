/*
 * Runs the panel that lists the forms and lemmas of one question's corpus and lets the user group,
 * hide, find and export them. Rows carry the form's corpus index as item data, and the handlers go
 * from a row to its form through that index, since row numbers change with every sort. Fill
 * rebuilds the list from the corpus under the current filters, then sorts it and refreshes the
 * count and the buttons. Associate, Dissociate and MarkToolWords change the corpus first and then
 * patch the rows, so they must keep m_listed in step themselves.
 */
#include "analysis/ouvwindows/DictionnaireView.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "analysis/data/Bibliotheque.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "platform/ui/Commands.h"
#include "analysis/tables/Traitement.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

// The child windows are created before the handlers are bound and before the first Fill, because
// Fill ends in UpdateButtons, which looks buttons up by identifier and uses them unchecked.
COuvDictionnaireView::COuvDictionnaireView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc,
                                           SOuvServices services)
    : wxPanel(parent, wxID_ANY), m_doc(std::move(doc)), m_services(std::move(services)) {
  SetName("COuvDictionnaireView");
  m_list = new wxListCtrl(this, kList, wxPoint(7, 7), wxSize(250, 300), wxLC_REPORT | wxLC_EDIT_LABELS);
  m_list->InsertColumn(0, wxString::FromUTF8(Tx(64224)), wxLIST_FORMAT_LEFT, 150);
  m_list->InsertColumn(1, wxString::FromUTF8(Tx(64249)), wxLIST_FORMAT_RIGHT, 60);
  SetFormImages(*m_list);
  const int x = 270;
  m_toolCheck = new wxCheckBox(this, kShowToolWords, WindowText(63714), wxPoint(x, 10));
  new wxStaticText(this, wxID_ANY, WindowText(63708), wxPoint(x, 42));
  new wxTextCtrl(this, kMinimum, "1", wxPoint(x + 150, 38), wxSize(60, -1), wxTE_PROCESS_ENTER);
  new wxStaticText(this, wxID_ANY, WindowText(63703), wxPoint(x, 74));
  m_subName = new wxStaticText(this, kSubPopulationName, WindowText(63111), wxPoint(x + 120, 74),
                               wxSize(150, -1));
  new wxButton(this, kSubPopulation, "...", wxPoint(x + 274, 68), wxSize(44, -1));
  new wxButton(this, kAssociate, WindowText(63737), wxPoint(x, 106), wxSize(110, -1));
  new wxButton(this, kDissociate, WindowText(63735), wxPoint(x + 120, 106), wxSize(110, -1));
  new wxButton(this, kToolWords, WindowText(63731), wxPoint(x, 140), wxSize(110, -1));
  new wxButton(this, kConcordance, WindowText(63713), wxPoint(x + 120, 140), wxSize(110, -1));
  new wxButton(this, kRead, WindowText(63710), wxPoint(x, 174), wxSize(110, -1));
  new wxButton(this, kFind, WindowText(63712), wxPoint(x, 208), wxSize(110, -1));
  m_findText = new wxTextCtrl(this, kFindText, "", wxPoint(x + 120, 208), wxSize(140, -1), wxTE_PROCESS_ENTER);
  new wxStaticText(this, wxID_ANY, WindowText(63706), wxPoint(x, 246));
  m_countText = new wxStaticText(this, kCount, "0", wxPoint(x + 70, 246), wxSize(60, -1));

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Associate(); }, kAssociate);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Dissociate(); }, kDissociate);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MarkToolWords(); }, kToolWords);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenConcordance(); }, kConcordance);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Read(); }, kRead);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Find(); }, kFind);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseSubPopulation(); }, kSubPopulation);
  GreyUnbuiltButtons(*this, m_services, {{kSubPopulation, kSubPopulationDialog}});
  Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Find(); }, kFindText);
  Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    if (ReadControls()) Fill();
  }, kMinimum);
  FindWindow(kMinimum)->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kMinimum));
    // Leaving the field refills only if its text differs from the minimum in force: with a minimum
    // of 1, "1" does nothing and "3" rebuilds the list. A refused value keeps the old list.
    if (edit && edit->GetValue() != wxString::Format("%d", m_minimum) && ReadControls()) Fill();
  });
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    if (ReadControls()) Fill();
  }, kShowToolWords);
  platform::ui::BindCommand(*this, kExportWord, [this] {
    const std::string path = AskWordPath();
    if (!path.empty()) ExportWord(path);
  });
  platform::ui::BindCommand(*this, kSendToPortfolio, [this] { SendToPortfolio(); });
  // Off while nothing takes tables to the portfolio.
  platform::ui::BindUpdate(*this, kSendToPortfolio,
                           [this](platform::ui::CCmdUI& ui) { ui.Enable(static_cast<bool>(m_services.sendToPortfolio)); });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
    // A click outside the two columns reports a negative column and must not reach m_sortColumn.
    if (e.GetColumn() < 0 || e.GetColumn() > 1) return;
    m_sortColumn = e.GetColumn();
    Sort();
  });
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
  m_list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &COuvDictionnaireView::OnBeginEdit, this);
  m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, &COuvDictionnaireView::OnEndEdit, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // The width is fixed and the height follows the panel: a client height of 400 gives 386, one
    // of 30 gives the floor of 40.
    m_list->SetSize(7, 7, 250, std::max(GetClientSize().y - 14, 40));
    e.Skip();
  });
  // The members' initial values match the controls as created (minimum 1, box unchecked), so no
  // ReadControls is needed here.
  Fill();
}

// Refuses a minimum outside 0 to 10000. On refusal neither filter member changes, so callers skip
// Fill and the list still agrees with the members.
bool COuvDictionnaireView::ReadControls() {
  if (!ReadInteger(*this, kMinimum, 0, 10000, m_minimum)) return false;
  m_showToolWords = m_toolCheck->GetValue();
  return true;
}

// Rebuilds the rows from the whole corpus. The selection is lost, because the rows are deleted
// before Sort gets to save it.
void COuvDictionnaireView::Fill() {
  m_list->DeleteAllItems();
  const COuvCorpus& c = m_doc->GetCorpus();
  long row = 0;
  for (int i = 0; i < c.GetFormCount(); ++i) {
    const COuvForme* f = c.GetForm(i);
    // The minimum is inclusive: at 3, a form counted 3 times is listed and one counted twice is
    // not. Tool words need the check box as well.
    if (f->frequency < m_minimum || !f->inUse || (f->toolWord && !m_showToolWords)) continue;
    const long item = m_list->InsertItem(row++, wxString::FromUTF8(f->text), f->GetKind() == COuvForme::lemma ? 0 : 1);
    m_list->SetItem(item, 1, wxString::Format("%d", f->frequency));
    m_list->SetItemData(item, i);
  }
  m_listed = static_cast<int>(row);
  Sort();
  ShowCount();
  UpdateButtons();
}

// Reorders by deleting and reinserting the rows, so row numbers held from before the call are
// stale afterwards. The selection survives, because it is saved as corpus indices.
void COuvDictionnaireView::Sort() {
  const COuvCorpus& c = m_doc->GetCorpus();
  const std::vector<long> selected = SelectedData(*m_list);
  std::vector<long> order;
  for (long i = 0; i < m_list->GetItemCount(); ++i) order.push_back(static_cast<long>(m_list->GetItemData(i)));
  // Column 1 puts the highest frequency first and settles ties by text: b 12, c 7, a 12 becomes a,
  // b, c. Column 0 goes by text alone.
  std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
    const COuvForme* x = c.GetForm(static_cast<int>(a));
    const COuvForme* y = c.GetForm(static_cast<int>(b));
    if (m_sortColumn == 1 && x->frequency != y->frequency) return x->frequency > y->frequency;
    return CompareForms(x->text, y->text) < 0;
  });
  m_list->DeleteAllItems();
  for (std::size_t r = 0; r < order.size(); ++r) {
    const COuvForme* f = c.GetForm(static_cast<int>(order[r]));
    const long item = m_list->InsertItem(static_cast<long>(r), wxString::FromUTF8(f->text),
                                         f->GetKind() == COuvForme::lemma ? 0 : 1);
    m_list->SetItem(item, 1, wxString::Format("%d", f->frequency));
    m_list->SetItemData(item, order[r]);
    if (std::find(selected.begin(), selected.end(), order[r]) != selected.end())
      m_list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
}

void COuvDictionnaireView::ShowCount() { m_countText->SetLabel(wxString::Format("%d", m_listed)); }

// The size test comes first in the Dissociate condition, so selected[0] is not read when nothing
// is selected.
void COuvDictionnaireView::UpdateButtons() {
  const std::vector<long> selected = SelectedData(*m_list);
  FindWindow(kAssociate)->Enable(selected.size() > 1);
  FindWindow(kDissociate)->Enable(selected.size() == 1 &&
                                  m_doc->GetCorpus().GetForm(static_cast<int>(selected[0]))->GetKind() ==
                                      COuvForme::lemma);
}

void COuvDictionnaireView::Associate() {
  const std::vector<long> selected = SelectedData(*m_list);
  if (selected.size() < 2) return;
  std::vector<int> entries(selected.begin(), selected.end());
  std::string error;
  // A negative result means no lemma was made. The list is then left alone, and a message appears
  // only if the corpus gave one.
  const int lemma = m_doc->GetCorpus().Associate(entries, &error);
  if (lemma < 0) {
    if (!error.empty()) AfxMessageBox(error, MB_OK);
    return;
  }
  // Rows are looked up by corpus index one at a time, as each deletion shifts the rows below it.
  for (long data : selected) m_list->DeleteItem(m_list->FindItem(-1, static_cast<wxUIntPtr>(data)));
  const COuvForme* f = m_doc->GetCorpus().GetForm(lemma);
  const long item = m_list->InsertItem(0, wxString::FromUTF8(f->text), 0);
  m_list->SetItem(item, 1, wxString::Format("%d", f->frequency));
  m_list->SetItemData(item, lemma);
  // The lemma's row replaces those of its members: 40 rows with 3 selected become 40 + 1 - 3 = 38.
  m_listed = m_listed + 1 - static_cast<int>(selected.size());
  Sort();
  SelectByData(*m_list, lemma);
  m_list->SetFocus();
  ShowCount();
  UpdateButtons();
  // Opens the new lemma's label for naming. This has to follow Sort, which destroys the rows, and
  // the row is looked up again because its position has changed.
  m_list->EditLabel(m_list->FindItem(-1, static_cast<wxUIntPtr>(lemma)));
}

// The list style makes all labels editable, so the veto is what keeps plain forms from being
// renamed.
void COuvDictionnaireView::OnBeginEdit(wxListEvent& e) {
  const auto data = static_cast<int>(m_list->GetItemData(e.GetIndex()));
  if (m_doc->GetCorpus().GetForm(data)->GetKind() != COuvForme::lemma) e.Veto();
}

// Renames a lemma in the corpus and stores the lemmas at once. A cancelled or empty edit is vetoed
// and keeps the old name. The row is not moved here; the new name takes its place at the next
// Sort.
void COuvDictionnaireView::OnEndEdit(wxListEvent& e) {
  const std::string text = e.GetLabel().utf8_string();
  if (e.IsEditCancelled() || text.empty()) {
    e.Veto();
    return;
  }
  COuvForme* f = m_doc->GetCorpus().GetForm(static_cast<int>(m_list->GetItemData(e.GetIndex())));
  if (f->GetKind() != COuvForme::lemma) {
    e.Veto();
    return;
  }
  const std::string old = f->text;
  f->text = text;
  std::string error;
  if (!m_doc->GetCorpus().SaveLemmas(&error)) {
    // The name stays as it is stored.
    f->text = old;
    e.Veto();
    AfxMessageBox(error, MB_OK);
  }
}

// Works on a single selected lemma only. The checks repeat those of UpdateButtons because the
// method is public and can be called without the button.
void COuvDictionnaireView::Dissociate() {
  const std::vector<long> selected = SelectedData(*m_list);
  if (selected.size() != 1) return;
  COuvCorpus& c = m_doc->GetCorpus();
  if (c.GetForm(static_cast<int>(selected[0]))->GetKind() != COuvForme::lemma) return;
  std::string error;
  const std::vector<std::int32_t> members = c.Dissociate(static_cast<int>(selected[0]), &error);
  if (!error.empty()) AfxMessageBox(error, MB_OK);
  m_list->DeleteItem(m_list->FindItem(-1, static_cast<wxUIntPtr>(selected[0])));
  // Clears what is still selected, so that the selection ends up being the released members.
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  // Members are inserted without going through Fill's filters: with a minimum of 5, a member
  // counted twice shows until the next Fill.
  for (std::int32_t m : members) {
    const COuvForme* f = c.GetForm(m);
    const long item = m_list->InsertItem(0, wxString::FromUTF8(f->text), 1);
    m_list->SetItem(item, 1, wxString::Format("%d", f->frequency));
    m_list->SetItemData(item, m);
    m_list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  // One row goes and the members come in: a lemma of 3 forms adds 2 to the count.
  m_listed += static_cast<int>(members.size()) - 1;
  Sort();
  // Sort has moved the rows, so the first member is found by its index and scrolled into view.
  if (!members.empty()) SelectByData(*m_list, members.front());
  m_list->SetFocus();
  ShowCount();
  UpdateButtons();
}

// Adds the selected forms to the study's tool-word library and flags them in the corpus. The
// selection is copied beforehand, as rows may be deleted during the loop.
void COuvDictionnaireView::MarkToolWords() {
  const std::vector<long> selected = SelectedData(*m_list);
  const std::string library = m_doc->GetStudy().GetLibraryPath();
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    COuvForme* f = m_doc->GetCorpus().GetForm(static_cast<int>(*it));
    // Only a result of 1 flags the form; with any other result the form and its row stay as they
    // were.
    if (AddToolWord(library, f->text) != 1) continue;
    f->toolWord = true;
    // While tool words are shown the flagged row stays, and the count with it.
    if (!m_showToolWords) {
      m_list->DeleteItem(m_list->FindItem(-1, static_cast<wxUIntPtr>(*it)));
      --m_listed;
    }
  }
  // The count shown follows the list.
  ShowCount();
  UpdateButtons();
}

// Rows already selected stay selected, and without a match the list does not change.
void SelectRowWithText(wxListCtrl& list, const std::string& text) {
  for (long i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i, 0).utf8_string() == text) {
      list.SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      list.EnsureVisible(i);
      return;
    }
}

// Searches the listed rows only: a form hidden by the minimum or as a tool word is not found until
// the filters let it in.
void COuvDictionnaireView::Find() {
  SelectRowWithText(*m_list, m_findText->GetValue().utf8_string());
}

// The corpus is reread only after the answers were refreshed; otherwise the error is shown
// instead.
void COuvDictionnaireView::Read() {
  wxBusyCursor wait;
  std::string error;
  // The answers as they are now in the database, then the corpus built again.
  if (!RefreshOuvAnswers(m_doc->GetStudy(), m_doc->GetQuestion(), m_doc->GetCorpus(), error))
    AfxMessageBox(error, MB_OK);
  else
    m_doc->GetCorpus().Reread();
  m_subPopulation = -1;
  m_subName->SetLabel(WindowText(63111));
  Fill();
}

// Restricts the corpus to a sub-population picked in a dialog. Without the dialog service the call
// ends just as it does on Cancel.
void COuvDictionnaireView::ChooseSubPopulation() {
  SChoiceRequest request;
  request.id = m_subPopulation;
  if (!m_services.runModal || m_services.runModal(kSubPopulationDialog, this, &request) != IDOK) return;
  // One value per answer of the corpus, all starting at 1.0, for the service to work on.
  std::vector<double> values(static_cast<std::size_t>(m_doc->GetCorpus().GetAnswerCount()), 1.0);
  if (!m_services.subPopulation || !m_services.subPopulation(request.id, values)) {
    AfxMessageBox(platform::strings::LoadString(63745), MB_OK);
    return;
  }
  // The choice, its label and the corpus change only after the service has succeeded, so a failure
  // keeps the previous sub-population.
  m_subPopulation = request.id;
  m_subName->SetLabel(wxString::FromUTF8(request.name));
  m_doc->GetCorpus().RestrictToSubPopulation(values);
  Fill();
}

// With several rows selected, only the topmost one is used. The request carries the form's
// identifier, not the corpus index kept in the row.
void COuvDictionnaireView::OpenConcordance() {
  const std::vector<long> selected = SelectedData(*m_list);
  if (selected.empty() || !m_services.openConcordance) return;
  COuvConcordanceParam request;
  request.question = &m_doc->GetQuestion();
  request.value = m_doc->GetCorpus().GetForm(static_cast<int>(selected.front()))->identifier;
  request.flag = 1;
  m_services.openConcordance(request);
}

// Takes the rows from the list, not from the corpus, so the table has the filters and the order
// seen on screen. Texts and counts are read from the corpus through the row's index.
std::unique_ptr<CTableau> COuvDictionnaireView::BuildTable() const {
  COuvTable t;
  t.title = DictionaryTitle(m_doc->GetQuestion());
  t.columnHeader = Tx(64249);
  t.base = m_doc->GetCorpus().GetAnswerBase();
  for (long i = 0; i < m_list->GetItemCount(); ++i) {
    const COuvForme* f = m_doc->GetCorpus().GetForm(static_cast<int>(m_list->GetItemData(i)));
    t.rows.emplace_back(f->text, f->frequency);
  }
  return MakeOuvTableau(&m_doc->GetStudy(), t);
}

bool COuvDictionnaireView::ExportWord(const std::string& path) {
  wxBusyCursor wait;
  return ExportTable(*BuildTable(), path);
}

void COuvDictionnaireView::SendToPortfolio() {
  std::unique_ptr<CTableau> table = BuildTable();
  // The definition records the settings that shaped the list: minimum, tool words as 1 or 0, and
  // sort column. An untouched window gives 1, 0, 0.
  table->SetDefinition(MakeOuvDefinition(m_doc->GetStudy(), kOuvDictionary, &m_doc->GetQuestion(), nullptr,
                                         table->m_title, {m_minimum, m_showToolWords ? 1 : 0, m_sortColumn}));
  // The table is destroyed when this method returns, so the receiver must not keep a reference to
  // it.
  if (m_services.sendToPortfolio) m_services.sendToPortfolio(*table);
}

}  // namespace zizuzoz
