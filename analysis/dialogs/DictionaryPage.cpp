/*
 * Codes an open question into categories by matching word lists against the question's corpus, and
 * runs the page where those categories are edited. Each tree row carries an index into
 * m_wordLists, so rows can be moved or deleted while the lists stay where they are. The edit box
 * writes into the selected row's list as the user types. GetDefinition turns rows and lists into
 * bar-separated texts, LoadDefinition reads them back, and both ComputeData and
 * RecomputeDictionary end in DictionaryVariableData.
 */
#include "analysis/dialogs/DictionaryPage.h"

#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <cstdio>
#include <utility>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/openended/Corpus.h"
#include "analysis/openended/TextUnits.h"
#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/variables/Dictionary.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

// kStrQuestionLabel is also declared in DialogStrings.h with the same value. Inside this unnamed
// namespace the local one hides it; code further down that used the bare name would be ambiguous.
enum : unsigned {
  kStrOpenQuestion = 63114,
  kStrTotal = 63148,
  kStrNoCategory = 63444,
  kStrNoWordList = 63445,
  kStrWordsLabel = 64006,
  kStrQuestionLabel = 63915,
};

constexpr int kSelectQuestionDialog = 166;

// Ties a tree row to its word list. The tree owns the object and frees it with the row; m_index is
// a position in m_wordLists, not the row's rank.
class CListData : public wxTreeItemData {
 public:
  explicit CListData(int index) : m_index(index) {}
  int m_index;
};

platform::ui::CDialogTemplate DictionaryTemplate() {
  using P = CCalDictionaryPage;
  return {P::IDD, "", 261, 180, false, true,
          {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrQuestionLabel), 0, 2, 40, 9},
           {P::IDC_QUESTION, CtrlKind::Static, "", 42, 2, 180, 9},
           {P::IDC_CHOOSE, CtrlKind::Button, "...", 236, 0, 22, 12},
           {P::IDC_TREE, CtrlKind::Custom, "", 0, 16, 100, 160},
           {P::IDC_ADD, CtrlKind::Button, "+", 104, 16, 22, 14},
           {P::IDC_DELETE, CtrlKind::Button, "X", 104, 34, 22, 14},
           {P::IDC_UP, CtrlKind::Button, "\xE2\x86\x91", 104, 52, 22, 14},
           {P::IDC_DOWN, CtrlKind::Button, "\xE2\x86\x93", 104, 70, 22, 14},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrWordsLabel), 132, 16, 126, 18},
           {P::IDC_WORDS, CtrlKind::Edit, "", 132, 36, 126, 140, platform::ui::kCtrlMultiLine}}};
}

// Accepts null, so callers can test a question that was never chosen or no longer exists.
bool IsOpenQuestion(const CQuestionAna* q) { return q && q->m_typeQuestion == nuv::kTypeOpen; }

// Puts one space between words and none at the ends: {"very", "good"} gives "very good", and no
// words give an empty text.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

}  // namespace

bool DictionaryVariableData(CEtude& study, const CQuestionAna& question, const std::vector<std::string>& wordLists,
                            std::vector<std::int16_t>& block, int& width, std::string& error) {
  COuvSource source;
  if (!MakeOuvSource(study, question, source, error)) return false;
  COuvCorpus corpus(std::move(source));
  if (!corpus.Open(&error)) return false;
  // Segments come with the corpus' files; without them only words match.
  std::string ignored;
  corpus.OpenSegments(&ignored);
  // A word goes through its form's entry number; a text that is no form of the corpus returns
  // false and leaves `answers` as it was.
  auto word = [&corpus](const std::string& text, std::vector<std::int32_t>& answers) {
    int entry = -1;
    if (!corpus.FindFormByText(text, entry)) return false;
    corpus.GetAnswersOfEntry(entry, answers);
    return true;
  };
  // The wanted text is cut into tokens and joined again, so it is compared in the corpus' own
  // spelling of a segment. The scan is linear and stops at the first segment that compares equal.
  auto segment = [&corpus](const std::string& text, std::vector<std::int32_t>& answers) {
    // A segment's text is its words as the corpus writes them.
    const std::string wanted = Joined(TokenizeAnswer(text));
    if (wanted.empty()) return false;
    for (int s = 0; s < corpus.GetSegmentCount(); ++s)
      if (CompareForms(corpus.GetSegment(s)->text, wanted) == 0) {
        corpus.GetAnswersOfSegment(s, answers);
        return true;
      }
    return false;
  };
  // Both lambdas hold the corpus by reference, so they are only good while this function runs.
  block = DictionaryData(wordLists, study.GetInterviewCount(), word, segment, width);
  return true;
}

// Also false when the corpus cannot be opened; the reason is dropped here, so the caller only
// learns that there is no result.
bool RecomputeDictionary(CEtude& study, const CQuestionCalculee& definition, std::vector<std::int16_t>& block,
                         int& width) {
  if (!IsOpenQuestion(definition.m_question1)) return false;
  std::string error;
  return DictionaryVariableData(study, *definition.m_question1, SplitBarTexts(definition.m_expression), block, width,
                                error);
}

CCalDictionaryPage::CCalDictionaryPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal)
    : CDialog(DictionaryTemplate()), m_study(study), m_runModal(std::move(runModal)) {}

wxWindow* CCalDictionaryPage::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_TREE) return CDialog::CreateCustomControl(control, parent);
  m_tree = new wxTreeCtrl(parent, WxIdOf(IDC_TREE), wxDefaultPosition, wxDefaultSize,
                          wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_EDIT_LABELS | wxTR_SINGLE);
  m_tree->Bind(wxEVT_KEY_DOWN, &CCalDictionaryPage::OnKey, this);
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
    ShowWords();
    e.Skip();
  });
  // While a label is being edited, OnKey must leave the keys alone, or Delete would remove the
  // category instead of a character.
  m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& e) {
    m_editing = true;
    e.Skip();
  });
  // A cancelled edit keeps the old name. An empty name is vetoed with a beep, so a row cannot lose
  // its name by editing.
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& e) {
    m_editing = false;
    if (e.IsEditCancelled()) return;
    if (e.GetLabel().IsEmpty()) {
      wxBell();
      e.Veto();
    }
  });
  RegisterControl(IDC_TREE, m_tree);
  return m_tree;
}

bool CCalDictionaryPage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  // The hidden root must exist before any category is added or loaded, since every row is appended
  // under it.
  m_tree->AddRoot("");
  MapCommand(IDC_ADD, [this] { Add(); });
  MapCommand(IDC_DELETE, [this] { Delete(); });
  MapCommand(IDC_UP, [this] { Move(true); });
  MapCommand(IDC_DOWN, [this] { Move(false); });
  MapCommand(IDC_CHOOSE, [this] { Choose(); });
  EnableItem(IDC_CHOOSE, static_cast<bool>(m_runModal));
  if (auto* words = Item<wxTextCtrl>(IDC_WORDS))
    words->Bind(wxEVT_TEXT, [this, words](wxCommandEvent&) {
      // Text put in by ShowWords is not typing and must not be written back to a list.
      if (m_showing) return;
      const int list = SelectedList();
      // With no category selected there is no list to hold the text, so whatever is typed is
      // cleared again.
      if (list < 0) {
        if (!words->IsEmpty()) words->ChangeValue("");
        return;
      }
      m_wordLists[static_cast<std::size_t>(list)] = words->GetValue().utf8_string();
    });
  return true;
}

// Gives an index into m_wordLists, or -1 when nothing usable is selected. Callers must test for -1
// before indexing.
int CCalDictionaryPage::SelectedList() const {
  if (!m_tree) return -1;
  const wxTreeItemId item = m_tree->GetSelection();
  if (!item.IsOk() || item == m_tree->GetRootItem()) return -1;
  auto* data = static_cast<CListData*>(m_tree->GetItemData(item));
  return data ? data->m_index : -1;
}

void CCalDictionaryPage::ShowWords() {
  auto* words = Item<wxTextCtrl>(IDC_WORDS);
  if (!words) return;
  const int list = SelectedList();
  m_showing = true;
  words->ChangeValue(list < 0 ? wxString() : wxString::FromUTF8(m_wordLists[static_cast<std::size_t>(list)]));
  m_showing = false;
}

// The number in the name comes from a counter that deleting does not lower: after three additions
// and one deletion the next category is still number 4. Only the first "%d" of the text is
// replaced; a text without one is used as it stands.
void CCalDictionaryPage::Add() {
  std::string name = DlgStr(kStrTotal);
  char number[16];
  std::snprintf(number, sizeof number, "%d", m_nextNumber + 1);
  if (const auto at = name.find("%d"); at != std::string::npos) name.replace(at, 2, number);
  // The list is added before its row, because selecting the row calls ShowWords, which indexes
  // m_wordLists at once.
  m_wordLists.emplace_back();
  const wxTreeItemId item = m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(name), -1, -1,
                                               new CListData(static_cast<int>(m_wordLists.size()) - 1));
  m_tree->SelectItem(item);
  ShowWords();
  ++m_nextNumber;
}

// Only the row goes. Its entry stays in m_wordLists, because erasing it would shift the indexes
// held by the other rows; GetDefinition walks the rows, so the leftover list is not written out.
void CCalDictionaryPage::Delete() {
  const wxTreeItemId item = m_tree->GetSelection();
  if (!item.IsOk() || item == m_tree->GetRootItem()) {
    wxBell();
    return;
  }
  m_tree->Delete(item);
  ShowWords();
}

// Nothing happens at the first or last row. With rows A (list 0) and B (list 1), moving B up
// leaves B (list 1) above A (list 0), and m_wordLists itself is untouched.
void CCalDictionaryPage::Move(bool up) {
  const wxTreeItemId item = m_tree->GetSelection();
  if (!item.IsOk() || item == m_tree->GetRootItem()) return;
  const wxTreeItemId other = up ? m_tree->GetPrevSibling(item) : m_tree->GetNextSibling(item);
  if (!other.IsOk()) return;
  // The two rows swap their names and lists; the selection follows the moved one.
  auto* a = static_cast<CListData*>(m_tree->GetItemData(item));
  auto* b = static_cast<CListData*>(m_tree->GetItemData(other));
  const wxString text = m_tree->GetItemText(item);
  m_tree->SetItemText(item, m_tree->GetItemText(other));
  m_tree->SetItemText(other, text);
  std::swap(a->m_index, b->m_index);
  m_tree->SelectItem(other);
  ShowWords();
}

// A cancelled dialog or an empty choice keeps the question chosen before.
void CCalDictionaryPage::Choose() {
  SQuestionChoice choice;
  choice.mode = kSelectOpen;
  choice.question = m_questionChosen;
  if (!m_runModal || m_runModal(kSelectQuestionDialog, GetSafeHwnd(), &choice) != IDOK || !choice.question) return;
  m_questionChosen = choice.question;
  SetDlgItemText(IDC_QUESTION, m_questionChosen->GetShortcut());
}

// The label edit test comes first so that typing a name never triggers a command. Keys not handled
// here are skipped on to the tree's own navigation.
void CCalDictionaryPage::OnKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (m_editing) return event.Skip();
  if (event.AltDown() && (key == WXK_UP || key == WXK_DOWN)) return Move(key == WXK_UP);
  if (key == WXK_INSERT && !event.HasAnyModifiers()) return Add();
  if (key == WXK_DELETE && !event.HasAnyModifiers()) return Delete();
  if (key == WXK_F2 && SelectedList() >= 0) return static_cast<void>(m_tree->EditLabel(m_tree->GetSelection()));
  event.Skip();
}

// Needs the tree and its root, so it must run after OnInitDialog. A question that is not open is
// still stored, but the rows stay as they were and CheckDefinition will refuse it.
void CCalDictionaryPage::LoadDefinition(CQuestionAna* question, const std::string& names,
                                        const std::string& wordLists) {
  m_questionChosen = question;
  if (!IsOpenQuestion(question)) return;
  SetDlgItemText(IDC_QUESTION, question->GetShortcut());
  const std::vector<std::string> captions = SplitBarTexts(names);
  m_wordLists = SplitBarTexts(wordLists);
  // Pads with empty lists when there are fewer lists than names: three names and one list give
  // three lists, so every row's index is valid.
  m_wordLists.resize(std::max(m_wordLists.size(), captions.size()));
  m_tree->DeleteChildren(m_tree->GetRootItem());
  for (std::size_t i = 0; i < captions.size(); ++i)
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(captions[i]), -1, -1,
                       new CListData(static_cast<int>(i)));
  // Numbering goes on after the loaded categories: with three loaded, the next one added is number
  // 4.
  m_nextNumber = static_cast<int>(captions.size());
  ShowWords();
}

// Stops at the first problem: the question, then the presence of a category, then each list. The
// row with an empty list is selected so the user sees which one to fill.
bool CCalDictionaryPage::CheckDefinition() {
  if (!IsOpenQuestion(m_questionChosen)) {
    AfxMessageBox(kStrOpenQuestion, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  wxTreeItemIdValue cookie;
  wxTreeItemId item = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
  if (!item.IsOk()) {
    AfxMessageBox(kStrNoCategory, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  for (; item.IsOk(); item = m_tree->GetNextChild(m_tree->GetRootItem(), cookie)) {
    auto* data = static_cast<CListData*>(m_tree->GetItemData(item));
    if (data && m_wordLists[static_cast<std::size_t>(data->m_index)].empty()) {
      m_tree->SelectItem(item);
      ShowWords();
      AfxMessageBox(kStrNoWordList, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  }
  return true;
}

// Follows the rows, so the order is the one on screen. Each entry ends with a bar: two categories
// give "A|B|" and their lists "x y|z|", matched by position.
void CCalDictionaryPage::GetDefinition(CQuestionAna*& question, std::string& names, std::string& wordLists) const {
  question = m_questionChosen;
  names.clear();
  wordLists.clear();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); item.IsOk();
       item = m_tree->GetNextChild(m_tree->GetRootItem(), cookie)) {
    auto* data = static_cast<CListData*>(m_tree->GetItemData(item));
    names += m_tree->GetItemText(item).utf8_string() + '|';
    // A bar would split the list when it is read again.
    std::string words = data ? m_wordLists[static_cast<std::size_t>(data->m_index)] : std::string();
    // Works on a copy: "red|blue" is written as "red blue", while the edited list keeps its bar.
    for (char& c : words)
      if (c == '|') c = ' ';
    wordLists += words + '|';
  }
}

// The lists are written to text and split again, the same form RecomputeDictionary splits, so bars
// typed by the user have already become spaces. `error` is left unset when the question is not
// open.
bool CCalDictionaryPage::ComputeData(std::vector<std::int16_t>& block, int& width, std::string& error) {
  CQuestionAna* question = nullptr;
  std::string names, lists;
  GetDefinition(question, names, lists);
  if (!IsOpenQuestion(question)) return false;
  return DictionaryVariableData(m_study, *question, SplitBarTexts(lists), block, width, error);
}

}  // namespace zizuzoz
