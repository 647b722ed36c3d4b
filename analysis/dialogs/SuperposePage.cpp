/*
 * Edits a variable made by laying several closed questions on one list of items. The vectors
 * m_items and m_questions hold the definition, and the two trees are only views of them: a change
 * to a vector is followed by Fill, which rebuilds both trees, except a rename, which the tree
 * already shows. The rows carry their vector index, and SelectedIndex turns the selection back
 * into one. LoadDefinition and GetDefinition convert the vectors from and to text, while
 * ComputeData reads the answers of the questions and merges them into the data block.
 */
#include "analysis/dialogs/SuperposePage.h"

#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

enum : unsigned {
  kStrNoItemDefined = 63544,
  kStrNoQuestion = 63548,
  kStrQuestionExists = 63549,
  kStrNotSameCount = 63550,
  kStrCumulate = 63551,
  kStrItemsLabel = 63552,
  kStrQuestionsLabel = 63553,
};

// A tree row's index in its list.
class CIndexData : public wxTreeItemData {
 public:
  // The index holds only until the next Fill, which deletes the rows and numbers new ones. The
  // tree owns this object and deletes it with its row.
  explicit CIndexData(int index) : m_index(index) {}
  int m_index;
};

// The two lists are Custom controls, so the template gives only their place and
// CreateCustomControl builds the trees.
platform::ui::CDialogTemplate SuperposeTemplate() {
  using P = CCalSuperposePage;
  return {P::IDD, "", 261, 180, false, true,
          {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrItemsLabel), 0, 2, 100, 9},
           {P::IDC_ITEMS, CtrlKind::Custom, "", 0, 13, 100, 150},
           {P::IDC_UP, CtrlKind::Button, "\xE2\x86\x91", 104, 13, 22, 14},
           {P::IDC_DOWN, CtrlKind::Button, "\xE2\x86\x93", 104, 31, 22, 14},
           {P::IDC_DELETE_ITEM, CtrlKind::Button, "X", 104, 49, 22, 14},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrQuestionsLabel), 132, 2, 100, 9},
           {P::IDC_QUESTIONS, CtrlKind::Custom, "", 132, 13, 100, 150},
           {P::IDC_ADD, CtrlKind::Button, "...", 236, 13, 22, 14},
           {P::IDC_DELETE_QUESTION, CtrlKind::Button, "X", 236, 31, 22, 14},
           {P::IDC_CUMULATE, CtrlKind::CheckBox, DlgStr(kStrCumulate), 0, 168, 200, 10}}};
}

}  // namespace

CCalSuperposePage::CCalSuperposePage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal)
    : CDialog(SuperposeTemplate()), m_study(study), m_runModal(std::move(runModal)) {}

wxWindow* CCalSuperposePage::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_ITEMS) {
    auto* tree = new wxTreeCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                                wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_EDIT_LABELS | wxTR_SINGLE);
    tree->Bind(wxEVT_KEY_DOWN, &CCalSuperposePage::OnItemKey, this);
    tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& e) {
      // While a caption is being edited, OnItemKey must leave Delete and the arrows to the edit
      // field, otherwise Delete would remove the whole item instead of a character.
      m_editing = true;
      e.Skip();
    });
    tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this, tree](wxTreeEvent& e) {
      // Cleared before the cancel test, so that a cancelled edit also gives the keys back to the
      // list.
      m_editing = false;
      if (e.IsEditCancelled()) return;
      auto* data = static_cast<CIndexData*>(tree->GetItemData(e.GetItem()));
      const std::string text = e.GetLabel().utf8_string();
      // An empty caption is refused: the veto makes the tree put the old label back, and m_items
      // keeps the old caption.
      if (text.empty() || !data) {
        wxBell();
        e.Veto();
        return;
      }
      // Only the vector needs the new text, as the tree shows the accepted label itself. Without
      // this line the next Fill would bring the old caption back.
      m_items[static_cast<std::size_t>(data->m_index)].caption = text;
    });
    return tree;
  }
  if (control.id == IDC_QUESTIONS) {
    auto* tree = new wxTreeCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                                wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_SINGLE);
    tree->Bind(wxEVT_KEY_DOWN, &CCalSuperposePage::OnQuestionKey, this);
    return tree;
  }
  return CDialog::CreateCustomControl(control, parent);
}

wxTreeCtrl* CCalSuperposePage::ItemTree() const { return Item<wxTreeCtrl>(IDC_ITEMS); }
wxTreeCtrl* CCalSuperposePage::QuestionTree() const { return Item<wxTreeCtrl>(IDC_QUESTIONS); }

bool CCalSuperposePage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  MapCommand(IDC_ADD, [this] { Choose(); });
  MapCommand(IDC_UP, [this] { MoveItem(true); });
  MapCommand(IDC_DOWN, [this] { MoveItem(false); });
  MapCommand(IDC_DELETE_ITEM, [this] { DeleteItem(); });
  MapCommand(IDC_DELETE_QUESTION, [this] { DeleteQuestion(); });
  // Both trees need their hidden root before Fill, which hangs every row under GetRootItem.
  if (wxTreeCtrl* tree = ItemTree()) tree->AddRoot("");
  if (wxTreeCtrl* tree = QuestionTree()) tree->AddRoot("");
  Fill(-1);
  return true;
}

void CCalSuperposePage::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Check(dx, IDC_CUMULATE, m_cumulate);
}

// Rebuilds both trees from the vectors. selectItem is the item row to select afterwards, and -1
// leaves the new rows unselected; the question list never gets a selection here. Does nothing
// while either tree is absent.
void CCalSuperposePage::Fill(int selectItem) {
  wxTreeCtrl* items = ItemTree();
  wxTreeCtrl* questions = QuestionTree();
  if (!items || !questions) return;
  items->DeleteChildren(items->GetRootItem());
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const wxTreeItemId id = items->AppendItem(items->GetRootItem(), wxString::FromUTF8(m_items[i].caption), -1, -1,
                                              new CIndexData(static_cast<int>(i)));
    if (static_cast<int>(i) == selectItem) items->SelectItem(id);
  }
  questions->DeleteChildren(questions->GetRootItem());
  for (std::size_t i = 0; i < m_questions.size(); ++i)
    questions->AppendItem(questions->GetRootItem(), wxString::FromUTF8(m_questions[i]->GetShortcut()), -1, -1,
                          new CIndexData(static_cast<int>(i)));
}

// Gives the vector index of the selected row, or -1 when there is no tree, no selection or only
// the hidden root, so callers need just one test.
int CCalSuperposePage::SelectedIndex(wxTreeCtrl* tree) const {
  if (!tree) return -1;
  const wxTreeItemId item = tree->GetSelection();
  if (!item.IsOk() || item == tree->GetRootItem()) return -1;
  auto* data = static_cast<CIndexData*>(tree->GetItemData(item));
  return data ? data->m_index : -1;
}

void CCalSuperposePage::Choose() {
  SQuestionChoice choice;
  choice.mode = 0;
  choice.multiple = true;
  // Dialog 166 writes its answer into choice through the untyped pointer, so the type passed here
  // must be the one that dialog expects.
  if (!m_runModal || m_runModal(166, GetSafeHwnd(), &choice) != IDOK) return;
  // A choice that fills only the single question field is treated as a list of one.
  if (choice.questions.empty() && choice.question) choice.questions.push_back(choice.question);
  AddQuestions(choice.questions);
}

void CCalSuperposePage::AddQuestions(const std::vector<CQuestionAna*>& questions) {
  for (CQuestionAna* q : questions) {
    // Null entries and questions that are not closed are passed over without a message.
    if (!q || !q->IsClosed()) continue;
    if (std::find(m_questions.begin(), m_questions.end(), q) != m_questions.end()) {
      AfxMessageBox(kStrQuestionExists, MB_OK | MB_ICONEXCLAMATION);
      // Ends the whole addition, but the questions added before the duplicate stay. Choosing A, B,
      // C when B is already there adds A, shows the message and never reaches C.
      break;
    }
    const std::size_t n = static_cast<std::size_t>(q->GetNbreModalite()), c = m_items.size();
    // The count is read again for each question because the previous one may have added items.
    // With 5 items, a question of 7 responses asks first, and No skips that question alone; with
    // no items yet, nothing is asked.
    if (c != 0 && c != n && AfxMessageBox(kStrNotSameCount, MB_YESNO | MB_ICONQUESTION) != IDYES) continue;
    AddSuperposedItems(m_items, *q);
    m_questions.push_back(q);
  }
  Fill(-1);
}

void CCalSuperposePage::MoveItem(bool up) {
  const int at = SelectedIndex(ItemTree());
  const int to = at + (up ? -1 : 1);
  // With nothing selected at is -1 and a move down would give 0, a valid row, so at needs its own
  // test. Moving row 0 up gives -1 and is ignored, as is moving the last row down.
  if (at < 0 || to < 0 || to >= static_cast<int>(m_items.size())) return;
  std::swap(m_items[static_cast<std::size_t>(at)], m_items[static_cast<std::size_t>(to)]);
  // Selecting the moved row lets the same button or key move it again.
  Fill(to);
}

void CCalSuperposePage::DeleteItem() {
  const int at = SelectedIndex(ItemTree());
  if (at < 0) {
    wxBell();
    return;
  }
  m_items.erase(m_items.begin() + at);
  Fill(-1);
}

void CCalSuperposePage::DeleteQuestion() {
  const int at = SelectedIndex(QuestionTree());
  if (at < 0) {
    wxBell();
    return;
  }
  // Only the question goes; the items it brought stay in m_items until they are deleted
  // themselves.
  m_questions.erase(m_questions.begin() + at);
  Fill(-1);
}

void CCalSuperposePage::OnItemKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Must come before the other tests, so that no shortcut acts on the list during a rename.
  if (m_editing) return event.Skip();
  if (event.AltDown() && (key == WXK_UP || key == WXK_DOWN)) return MoveItem(key == WXK_UP);
  if (key == WXK_DELETE && !event.HasAnyModifiers()) return DeleteItem();
  if (key == WXK_F2 && SelectedIndex(ItemTree()) >= 0) return static_cast<void>(ItemTree()->EditLabel(ItemTree()->GetSelection()));
  event.Skip();
}

void CCalSuperposePage::OnQuestionKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_DELETE && !event.HasAnyModifiers()) return DeleteQuestion();
  if (key == WXK_INSERT && !event.HasAnyModifiers()) return Choose();
  event.Skip();
}

void CCalSuperposePage::LoadDefinition(const std::string& items, const std::string& questions, bool cumulate) {
  m_cumulate = cumulate ? 1 : 0;
  m_items = ReadSuperposeItems(items);
  m_questions = ReadSuperposeQuestions(m_study, questions);
  // Puts m_cumulate into the check box; the trees are outside the data exchange and are refreshed
  // by Fill.
  UpdateData(false);
  Fill(-1);
}

bool CCalSuperposePage::CheckDefinition() {
  unsigned message = 0;
  // One message at a time: missing items are reported before missing questions.
  if (m_items.empty()) message = kStrNoItemDefined;
  else if (m_questions.empty()) message = kStrNoQuestion;
  if (message) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  return message == 0;
}

void CCalSuperposePage::GetDefinition(std::string& items, std::string& questions, bool& cumulate) {
  // The state of the check box reaches m_cumulate only through this exchange. The items and
  // questions are already up to date in their vectors.
  UpdateData(true);
  items = SuperposeItemsText(m_items);
  questions = SuperposeQuestionsText(m_questions);
  cumulate = m_cumulate != 0;
}

bool CCalSuperposePage::ComputeData(std::vector<std::int16_t>& block, int& width) {
  UpdateData(true);
  std::unique_ptr<CSourceReponses> reader = m_study.CreateResponseSource(true);
  if (!reader) return false;
  // Sized once before the loop, since answers keeps pointers into this vector and a later growth
  // would leave them dangling.
  std::vector<CMatriceReponses> matrices(m_questions.size());
  std::vector<const CMatriceReponses*> answers;
  for (std::size_t k = 0; k < m_questions.size(); ++k) {
    // A failed read returns before block and width are touched, so the caller keeps its previous
    // values.
    if (!reader->ReadClosedAtLevel(*m_questions[k], 0, matrices[k])) return false;
    answers.push_back(&matrices[k]);
  }
  block = SuperposeData(m_items, answers, m_cumulate != 0, width);
  return true;
}

}  // namespace zizuzoz
