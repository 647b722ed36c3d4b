/*
 * Lets the user build the stop list by moving questions between two trees. The template asks for
 * two custom controls, CreateCustomControl makes a tree for each, and OnInitDialog fills them from
 * the questionnaire and the list passed in. Add and Remove change only the right tree, which
 * Insert keeps sorted by question index and without duplicates. OnOK reads that tree back into
 * m_stopList, so until then the caller's list is unchanged.
 */
#include "authoring/fastentry/FastEntrySelQuestionDlg.h"

#include <map>

#include <wx/treectrl.h>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

constexpr unsigned kIdsCaption = 64409;
constexpr unsigned kIdsCancel = 64408;

// The caption and Cancel in the program's language, from its string table.
std::string Text(unsigned id, const char* french) {
  // The French text passed in is used when the string table has no entry for the id.
  std::string text;
  return platform::strings::LoadString(id, text) ? text : std::string(french);
}

ui::CDialogTemplate SelTemplate() {
  ui::CDialogTemplate t;
  t.id = CFastEntrySelQuestionDlg::IDD;
  t.caption = Text(kIdsCaption, "S\xC3\xA9lectionner les questions que vous souhaitez voir");
  t.cx = 300;
  t.cy = 200;
  t.controls = {{CFastEntrySelQuestionDlg::IDC_ALL, ui::CtrlKind::Custom, "", 7, 7, 125, 165, 0},
                {CFastEntrySelQuestionDlg::IDC_ADD, ui::CtrlKind::Button, ">", 139, 60, 22, 14, 0},
                {CFastEntrySelQuestionDlg::IDC_REMOVE, ui::CtrlKind::Button, "<", 139, 80, 22, 14, 0},
                {CFastEntrySelQuestionDlg::IDC_CHOSEN, ui::CtrlKind::Custom, "", 168, 7, 125, 165, 0},
                {IDOK, ui::CtrlKind::Button, "OK", 185, 180, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, ui::CtrlKind::Button, Text(kIdsCancel, "Annuler"), 243, 180, 50, 14, 0}};
  return t;
}

// The question index an item stands for.
class CQuestionItem : public wxTreeItemData {
 public:
  explicit CQuestionItem(int question) : m_question(question) {}
  int m_question;
};

// Returns -1 for an item without question data, such as the hidden root, so callers can tell it
// from question 0.
int Question(wxTreeCtrl& tree, const wxTreeItemId& item) {
  auto* data = dynamic_cast<CQuestionItem*>(tree.GetItemData(item));
  return data ? data->m_question : -1;
}

}  // namespace

// The questionnaire is held by reference and must outlive the dialog; the stop list is the
// dialog's own copy.
CFastEntrySelQuestionDlg::CFastEntrySelQuestionDlg(std::vector<int> stopList, const CQuestionnaire& questionnaire,
                                                   wxWindow* parent)
    : CDialog(SelTemplate(), parent), m_stopList(std::move(stopList)), m_questionnaire(questionnaire) {}

CFastEntrySelQuestionDlg::~CFastEntrySelQuestionDlg() = default;

wxWindow* CFastEntrySelQuestionDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  // Both custom controls come through here, and the id decides which member receives the tree.
  // OnInitDialog dereferences both members, so each must have been created by then.
  auto* tree = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  (control.id == IDC_ALL ? m_all : m_chosen) = tree;
  return tree;
}

bool CFastEntrySelQuestionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_allIcons = std::make_unique<CUtilArbre>();
  m_chosenIcons = std::make_unique<CUtilArbre>();
  m_allIcons->SetTreeImageList(*m_all);
  m_chosenIcons->SetTreeImageList(*m_chosen);
  const wxTreeItemId root = m_all->AddRoot("");
  m_chosen->AddRoot("");
  // Remembers the latest item at each level, so a question hangs under the nearest one before it
  // that is one level up. For levels 1, 2, 2, 3 the last goes under the second level 2 item. A
  // level with no parent recorded goes under the root.
  std::map<int, wxTreeItemId> lastAtDepth;
  for (int i = 0; i < m_questionnaire.GetNbreQuestion(); ++i) {
    const CQuestion& q = m_questionnaire.GetQuestion(i);
    const int d = q.GetLevel();
    wxTreeItemId parent = root;
    if (d > 1 && lastAtDepth.count(d - 1)) parent = lastAtDepth[d - 1];
    const int image = GetQuestionImageIndex(q);
    lastAtDepth[d] = m_all->AppendItem(parent, wxString::FromUTF8(q.GetShortcut()), image, image, new CQuestionItem(i));
  }
  m_all->ExpandAll();
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = m_all->GetFirstChild(root, cookie);
  if (first.IsOk()) m_all->SelectItem(first);
  const std::vector<int> chosen = m_stopList;
  // Indices that no longer fit the questionnaire are passed over, and so disappear from the list
  // when OK is pressed.
  for (int question : chosen)
    if (question >= 0 && question < m_questionnaire.GetNbreQuestion()) Insert(question);
  MapCommand(IDC_ADD, [this] { Add(); });
  MapCommand(IDC_REMOVE, [this] { Remove(); });
  return true;
}

// Places a question in index order, or just selects it if it is already there. With 2 and 7
// present, 5 stops the scan at 7 and goes in after 2.
void CFastEntrySelQuestionDlg::Insert(int question) {
  const wxTreeItemId root = m_chosen->GetRootItem();
  wxTreeItemIdValue cookie;
  wxTreeItemId before;
  for (wxTreeItemId item = m_chosen->GetFirstChild(root, cookie); item.IsOk(); item = m_chosen->GetNextChild(root, cookie)) {
    const int v = Question(*m_chosen, item);
    if (v == question) {
      m_chosen->SelectItem(item);
      return;
    }
    if (v > question) {
      before = item;
      break;
    }
  }
  const CQuestion& q = m_questionnaire.GetQuestion(question);
  const int image = GetQuestionImageIndex(q);
  wxTreeItemId added;
  if (before.IsOk()) {
    // InsertItem takes the item to insert after, not before, hence the step back to the previous
    // sibling; with none, the question goes to the front.
    const wxTreeItemId previous = m_chosen->GetPrevSibling(before);
    added = previous.IsOk() ? m_chosen->InsertItem(root, previous, wxString::FromUTF8(q.GetShortcut()), image, image, new CQuestionItem(question))
                            : m_chosen->PrependItem(root, wxString::FromUTF8(q.GetShortcut()), image, image, new CQuestionItem(question));
  } else {
    added = m_chosen->AppendItem(root, wxString::FromUTF8(q.GetShortcut()), image, image, new CQuestionItem(question));
  }
  m_chosen->SelectItem(added);
}

void CFastEntrySelQuestionDlg::Add() {
  const wxTreeItemId selected = m_all->GetSelection();
  if (!selected.IsOk()) return;
  const int v = Question(*m_all, selected);
  if (v < 0) return;
  Insert(v);
  // Moving the selection on lets repeated presses add one question after another; OnInitDialog
  // expanded the tree, so nested questions are included unless the user collapses them.
  const wxTreeItemId next = m_all->GetNextVisible(selected);
  if (next.IsOk()) m_all->SelectItem(next);
}

void CFastEntrySelQuestionDlg::Remove() {
  const wxTreeItemId selected = m_chosen->GetSelection();
  if (!selected.IsOk() || selected == m_chosen->GetRootItem()) return;
  // The neighbour is chosen and selected while the item still exists, since its siblings can't be
  // asked for after Delete. The following question is preferred, then the preceding one; removing
  // the only question leaves nothing selected.
  wxTreeItemId next = m_chosen->GetNextSibling(selected);
  if (!next.IsOk()) next = m_chosen->GetPrevSibling(selected);
  if (next.IsOk()) m_chosen->SelectItem(next);
  m_chosen->Delete(selected);
}

void CFastEntrySelQuestionDlg::OnOK() {
  std::vector<int> chosen;
  const wxTreeItemId root = m_chosen->GetRootItem();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = m_chosen->GetFirstChild(root, cookie); item.IsOk(); item = m_chosen->GetNextChild(root, cookie))
    chosen.push_back(Question(*m_chosen, item));
  // An empty choice shows the message and returns without EndDialog, so the dialog stays open and
  // m_stopList keeps its earlier value.
  if (chosen.empty()) {
    // Each program words it in its own language.
    std::string text;
    if (!platform::strings::LoadString(64407, text)) text = "Veuillez s\xC3\xA9lectionner au moins une question!";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The tree is already sorted and free of duplicates thanks to Insert, so the list can be taken
  // over as it was read.
  m_stopList = std::move(chosen);
  EndDialog(IDOK);
}

}  // namespace duvodi
