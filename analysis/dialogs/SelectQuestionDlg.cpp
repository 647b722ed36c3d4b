/*
 * Shows the study's questions as a tree and returns one question, none, or several in tree order.
 * Initialisation gives each item its question's index and an image, and the image also records
 * whether the caller's mode allows the question. OK reads both back, checks the question's level
 * and fills m_result for a single choice or m_selection for a multiple one. A refused choice shows
 * a message and leaves the dialog open with its results untouched.
 */
#include "analysis/dialogs/SelectQuestionDlg.h"

#include <wx/utils.h>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/shell/UtilArbre.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

// The index is a position in the study's question list, or -1 for the "None" item.
struct CIndexData : wxTreeItemData {
  explicit CIndexData(int i) : index(i) {}
  int index;
};

platform::ui::CDialogTemplate SelectQuestionTemplate() {
  using D = CSelectQuestionDlg;
  return {D::IDD,
          DlgStr(kStrSelectQuestionCaption),
          220,
          250,
          false,
          false,
          {{D::IDC_TREE, CtrlKind::Custom, "", 7, 7, 206, 212},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 107, 228, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 163, 228, 50, 14}}};
}

}  // namespace

CSelectQuestionDlg::CSelectQuestionDlg(CEtude& study, int mode, CQuestionAna* preselected,
                                       wxWindow* parent)
    : CDialog(SelectQuestionTemplate(), parent),
      m_study(study),
      m_mode(mode),
      m_preselected(preselected) {}

CSelectQuestionDlg::~CSelectQuestionDlg() = default;

wxWindow* CSelectQuestionDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                                  wxWindow* parent) {
  if (control.id != IDC_TREE) return CDialog::CreateCustomControl(control, parent);
  m_tree = new platform::ui::CMultiTree(parent, WxIdOf(IDC_TREE), wxDefaultPosition, wxDefaultSize,
                                        wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
  RegisterControl(IDC_TREE, m_tree);
  return m_tree;
}

// Takes the raw item pointer, which keeps the wx tree types out of the header. An item without
// data, such as the hidden root, gives -2 and so stays distinct from "None".
int CSelectQuestionDlg::DataOf(const void* item) const {
  auto* data = static_cast<CIndexData*>(m_tree->GetItemData(wxTreeItemId(const_cast<void*>(item))));
  return data ? data->index : -2;
}

bool CSelectQuestionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_title.empty()) SetWindowText(m_title);
  m_tree->SetMultiSelect(m_multiSelect);
  m_images = std::make_unique<CUtilArbre>();
  m_images->InitTreeImages(*m_tree);
  const wxTreeItemId root = m_tree->AddRoot("");
  // "None" is added before the questions, which also makes it the fallback selection below.
  if (m_allowNone)
    m_tree->AppendItem(root, wxString::FromUTF8(DlgStr(kStrNone)), kNoneImage, kNoneImage,
                       new CIndexData(-1));
  std::vector<int> indents;
  for (int i = 0; i < m_study.GetQuestionCount(); ++i)
    indents.push_back(m_study.GetQuestionAt(i)->m_level);
  const std::vector<int> parents = TreeParents(indents);
  std::vector<wxTreeItemId> items;
  wxTreeItemId chosen;
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
    CQuestionAna* q = m_study.GetQuestionAt(i);
    const int parent = parents[static_cast<std::size_t>(i)];
    const bool atLevel = m_study.GetQuestionLevelIndex(*q) == m_study.m_currentLevel;
    // The grey image is more than a display matter: OnOK looks for it to refuse the question.
    // Another use of image 8 would make a usable question unselectable.
    const int image = SelectableInMode(m_mode, *q) ? QuestionImageIndex(*q, atLevel) : kGreyImage;
    const wxTreeItemId item = m_tree->AppendItem(
        parent < 0 ? root : items[static_cast<std::size_t>(parent)],
        wxString::FromUTF8(q->GetDisplayCaption()), image, image, new CIndexData(i));
    items.push_back(item);
    if (q == m_preselected) chosen = item;
  }
  m_tree->ExpandAll();
  // With no preselected question, or one that isn't in the study, the first top-level item is
  // taken. In an empty study without "None" nothing gets selected.
  if (!chosen.IsOk()) {
    wxTreeItemIdValue cookie;
    chosen = m_tree->GetFirstChild(root, cookie);
  }
  if (chosen.IsOk()) {
    m_tree->SelectItemAlone(chosen);
    m_tree->EnsureVisible(chosen);
  }
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { SendCommand(IDOK); });
  // One item at a time: the arrows move the one selected item.
  m_tree->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    // Multiple selection, modified arrows and other keys are left to the tree. A plain arrow is
    // not skipped, so the tree's own handling doesn't move the selection a second time.
    if (m_multiSelect || e.HasAnyModifiers() || (key != WXK_UP && key != WXK_DOWN)) {
      e.Skip();
      return;
    }
    const wxTreeItemId at = m_tree->GetFirstSelectedItem();
    if (!at.IsOk()) return;
    const wxTreeItemId next =
        key == WXK_DOWN ? m_tree->GetNextVisible(at) : m_tree->GetPrevVisible(at);
    // At either end of the list the selection stays; the hidden root must never become the
    // selected item.
    if (!next.IsOk() || next == m_tree->GetRootItem()) return;
    m_tree->SelectItemAlone(next);
    m_tree->EnsureVisible(next);
  });
  SetInitialFocus(m_tree);
  return false;
}

// Always returns false. The refusals for another level show their message directly, without this
// bell.
bool CSelectQuestionDlg::Refuse(unsigned message) {
  wxBell();
  AfxMessageBox(DlgStr(message), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CSelectQuestionDlg::OnOK() {
  if (m_multiSelect) {
    std::vector<CQuestionAna*> chosen;
    // Tree order: a depth-first walk of the selected items.
    std::vector<wxTreeItemId> pending{m_tree->GetRootItem()};
    std::vector<wxTreeItemId> order;
    while (!pending.empty()) {
      const wxTreeItemId at = pending.back();
      pending.pop_back();
      if (at != m_tree->GetRootItem() && m_tree->IsItemSelected(at)) order.push_back(at);
      std::vector<wxTreeItemId> children;
      wxTreeItemIdValue c;
      for (wxTreeItemId child = m_tree->GetFirstChild(at, c); child.IsOk();
           child = m_tree->GetNextChild(at, c))
        children.push_back(child);
      // The stack gives back the last item pushed, so children go in backwards. For A with child
      // A1, then B, the pushes are B, A; A comes out first, then A1, then B.
      for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
    for (const wxTreeItemId& item : order) {
      const int index = DataOf(item.GetID());
      // "None" is passed over here, so choosing it alone, or choosing nothing, closes with OK and
      // an empty list.
      if (index < 0) continue;
      CQuestionAna* q = m_study.GetQuestionAt(index);
      // One unusable question refuses the whole selection, as chosen replaces m_selection only
      // after the loop has ended.
      if (m_tree->GetItemImage(item) == kGreyImage) {
        Refuse(kStrNotAuthorised);
        return;
      }
      if (!UsableAtCurrentLevel(m_study, *q)) {
        AfxMessageBox(DlgStr(kStrOtherLevel), MB_OK | MB_ICONEXCLAMATION);
        return;
      }
      chosen.push_back(q);
    }
    m_selection = std::move(chosen);
    EndDialog(IDOK);
    return;
  }
  const wxTreeItemId item = m_tree->GetFirstSelectedItem();
  if (item.IsOk() && m_tree->GetItemImage(item) != kGreyImage) {
    const int index = DataOf(item.GetID());
    // "None" has image 9 and so passes the grey test above; it must be caught before -1 is used as
    // a question index.
    if (index == -1) {
      m_result = nullptr;
      EndDialog(IDOK);
      return;
    }
    CQuestionAna* q = m_study.GetQuestionAt(index);
    if (!UsableAtCurrentLevel(m_study, *q)) {
      AfxMessageBox(DlgStr(kStrOtherLevel), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    m_result = q;
    EndDialog(IDOK);
    return;
  }
  // No selection at all counts as "None" where that is allowed. A greyed item doesn't come in here
  // and is refused below.
  if (!item.IsOk() && m_allowNone) {
    m_result = nullptr;
    EndDialog(IDOK);
    return;
  }
  Refuse(kStrNotAuthorised);
}

}  // namespace zizuzoz
