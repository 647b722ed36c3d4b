/*
 * Lets the user cross two closed questions into groups of response pairs and hands the groups on
 * as texts or as data. m_groups is the model: SetQuestion builds it from the questions,
 * LoadDefinition reads it from stored texts, and moving, deleting and renaming change it. The tree
 * is a drawing of that model whose rows carry indices into it, so a change of structure has to be
 * followed by Fill. CheckDefinition tells the user what is missing; GetDefinition and ComputeData
 * do not test the groups themselves.
 */
#include "analysis/dialogs/CrossingPage.h"

#include <wx/treectrl.h>
#include <wx/utils.h>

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
  kStrCopyLoop = 63808,
  kStrGroupDontKnow = 63542,
  kStrTwoClosed = 63543,
  kStrNoGroupDefined = 63544,
  kStrNoLinked = 63545,
  kStrFirst = 63546,
  kStrSecond = 63547,
};

// A tree row's place in the groups.
class CItemData : public wxTreeItemData {
 public:
  // The tree control owns this object and deletes it with its row. The indices go out of date once
  // m_groups is reordered or shortened, which is why rows are rebuilt and not patched.
  explicit CItemData(SCrossingItem item) : m_item(item) {}
  SCrossingItem m_item;
};

platform::ui::CDialogTemplate CrossingTemplate() {
  using P = CCalCrossingPage;
  return {P::IDD, "", 261, 180, false, true,
          {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrFirst), 0, 2, 70, 9},
           {P::IDC_FIRST, CtrlKind::Static, "", 72, 2, 150, 9},
           {P::IDC_CHOOSE_FIRST, CtrlKind::Button, "...", 230, 0, 22, 12},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrSecond), 0, 17, 70, 9},
           {P::IDC_SECOND, CtrlKind::Static, "", 72, 17, 150, 9},
           {P::IDC_CHOOSE_SECOND, CtrlKind::Button, "...", 230, 15, 22, 12},
           {P::IDC_TREE, CtrlKind::Custom, "", 0, 32, 222, 128},
           {P::IDC_UP, CtrlKind::Button, "\xE2\x86\x91", 230, 32, 22, 14},
           {P::IDC_DOWN, CtrlKind::Button, "\xE2\x86\x93", 230, 50, 22, 14},
           {P::IDC_DELETE, CtrlKind::Button, "X", 230, 68, 22, 14},
           {P::IDC_COPY_LOOP, CtrlKind::Button, DlgStr(kStrCopyLoop), 200, 164, 52, 14}}};
}

}  // namespace

CCalCrossingPage::CCalCrossingPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal)
    : CDialog(CrossingTemplate()), m_study(study), m_runModal(std::move(runModal)) {}

wxWindow* CCalCrossingPage::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_TREE) return CDialog::CreateCustomControl(control, parent);
  auto* tree = new wxTreeCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                              wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE);
  tree->Bind(wxEVT_KEY_DOWN, &CCalCrossingPage::OnKey, this);
  tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this, tree](wxTreeEvent& e) {
    // A cell's caption comes from the two questions: only groups are named.
    auto* data = static_cast<CItemData*>(tree->GetItemData(e.GetItem()));
    if (!data || data->m_item.cell >= 0) {
      e.Veto();
      return;
    }
    // Set after the veto, so it is true just while a group's name is open for typing. OnKey then
    // leaves the keys to the edit box, and OnEndEdit clears it.
    m_editing = true;
    e.Skip();
  });
  tree->Bind(wxEVT_TREE_END_LABEL_EDIT, &CCalCrossingPage::OnEndEdit, this);
  return tree;
}

wxTreeCtrl* CCalCrossingPage::Tree() const { return Item<wxTreeCtrl>(IDC_TREE); }

bool CCalCrossingPage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  MapCommand(IDC_CHOOSE_FIRST, [this] { Choose(0); });
  MapCommand(IDC_CHOOSE_SECOND, [this] { Choose(1); });
  MapCommand(IDC_UP, [this] { Move(true); });
  MapCommand(IDC_DOWN, [this] { Move(false); });
  MapCommand(IDC_DELETE, [this] { DeleteSelected(); });
  MapCommand(IDC_COPY_LOOP, [this] {
    if (m_onCopyLoop) m_onCopyLoop();
  });
  if (wxTreeCtrl* tree = Tree()) tree->AddRoot("");
  Fill({});
  return true;
}

void CCalCrossingPage::Choose(int place) {
  SQuestionChoice choice;
  choice.mode = 0;
  choice.question = place == 0 ? m_first : m_second;
  // The selection dialog receives the choice through a void pointer and writes the picked question
  // back into it. On cancel the place keeps its question and the groups stay as they were.
  if (m_runModal && m_runModal(166, GetSafeHwnd(), &choice) == IDOK) SetQuestion(place, choice.question);
}

void CCalCrossingPage::SetQuestion(int place, CQuestionAna* question) {
  (place == 0 ? m_first : m_second) = question;
  SetDlgItemText(place == 0 ? IDC_FIRST : IDC_SECOND, question ? question->GetShortcut() : std::string());
  // Without two closed questions there is nothing to cross: the old groups stay, and
  // CheckDefinition refuses them. Once both are closed the groups are made anew, so choosing a
  // question discards names, moves and deletions made by hand.
  if (!m_first || !m_second || !m_first->IsClosed() || !m_second->IsClosed()) return;
  const bool together = AfxMessageBox(kStrGroupDontKnow, MB_YESNO | MB_ICONQUESTION) == IDYES;
  m_groups = CrossingGroups(*m_first, *m_second, together);
  Fill({});
}

void CCalCrossingPage::LoadDefinition(CQuestionAna* first, CQuestionAna* second, const std::string& captions,
                                      const std::string& cells) {
  m_first = first;
  m_second = second;
  SetDlgItemText(IDC_FIRST, first ? first->GetShortcut() : std::string());
  SetDlgItemText(IDC_SECOND, second ? second->GetShortcut() : std::string());
  // Cleared first, so that a definition with a missing or non-closed question shows an empty tree
  // instead of the groups of the one before. The user is not asked about don't-knows here.
  m_groups.clear();
  if (first && second && first->IsClosed() && second->IsClosed())
    m_groups = ReadCrossingTexts(captions, cells, first->GetNbreModalite(), second->GetNbreModalite());
  Fill({});
}

void CCalCrossingPage::Fill(SCrossingItem select) {
  wxTreeCtrl* tree = Tree();
  if (!tree) return;
  const wxTreeItemId root = tree->GetRootItem();
  tree->DeleteChildren(root);
  wxTreeItemId selected;
  for (std::size_t g = 0; g < m_groups.size(); ++g) {
    const int group = static_cast<int>(g);
    const wxTreeItemId top =
        tree->AppendItem(root, wxString::FromUTF8(m_groups[g].caption), -1, -1, new CItemData({group, -1}));
    // A negative cell means the group's own row: {2, -1} selects the third group, {2, 0} its first
    // cell. The default item, whose group is negative, selects nothing.
    if (select.group == group && select.cell < 0) selected = top;
    for (std::size_t c = 0; c < m_groups[g].cells.size(); ++c) {
      const auto [i, j] = m_groups[g].cells[c];
      std::string caption;
      // A cell beyond the responses of its question still gets a row, with an empty caption, so
      // that row c keeps matching cells[c].
      if (m_first && m_second && i < m_first->GetNbreModalite() && j < m_second->GetNbreModalite())
        caption = m_first->ResponseAt(i).GetCaption() + " x " + m_second->ResponseAt(j).GetCaption();
      const wxTreeItemId cell = tree->AppendItem(top, wxString::FromUTF8(caption), -1, -1,
                                                 new CItemData({group, static_cast<int>(c)}));
      if (select.group == group && select.cell == static_cast<int>(c)) selected = cell;
    }
    // Groups of several cells show them; a group of one stays closed.
    if (m_groups[g].cells.size() > 1) tree->Expand(top);
  }
  if (selected.IsOk()) {
    tree->EnsureVisible(selected);
    tree->SelectItem(selected);
  }
}

SCrossingItem CCalCrossingPage::Selected() const {
  wxTreeCtrl* tree = Tree();
  if (!tree) return {};
  const wxTreeItemId item = tree->GetSelection();
  if (!item.IsOk() || item == tree->GetRootItem()) return {};
  auto* data = static_cast<CItemData*>(tree->GetItemData(item));
  return data ? data->m_item : SCrossingItem{};
}

void CCalCrossingPage::Move(bool up) {
  const SCrossingItem item = Selected();
  if (item.group < 0) return;
  // MoveCrossingItem changes m_groups and returns the item's new place, so the same row stays
  // selected and can be moved again at once.
  Fill(MoveCrossingItem(m_groups, item, up));
}

// Erasing shifts the indices of the items behind, so the tree is rebuilt. Taking away a group's
// last cell leaves the group in place but empty, and CheckDefinition then refuses it.
void CCalCrossingPage::DeleteSelected() {
  const SCrossingItem item = Selected();
  if (item.group < 0) {
    wxBell();
    return;
  }
  auto& group = m_groups[static_cast<std::size_t>(item.group)];
  if (item.cell < 0)
    m_groups.erase(m_groups.begin() + item.group);
  else
    group.cells.erase(group.cells.begin() + item.cell);
  Fill({});
}

void CCalCrossingPage::OnKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // While a name is being typed, Delete and the arrows belong to the text; without this test
  // Delete could remove the group being renamed.
  if (m_editing) {
    event.Skip();
    return;
  }
  if (event.AltDown() && (key == WXK_UP || key == WXK_DOWN)) {
    Move(key == WXK_UP);
    return;
  }
  if (key == WXK_DELETE && !event.HasAnyModifiers()) {
    DeleteSelected();
    return;
  }
  if (key == WXK_F2) {
    if (wxTreeCtrl* tree = Tree(); tree && Selected().group >= 0) tree->EditLabel(tree->GetSelection());
    return;
  }
  event.Skip();
}

void CCalCrossingPage::OnEndEdit(wxTreeEvent& event) {
  // Cleared before the cancel test, because a cancelled edit ends here too; otherwise the page's
  // keys would stay off until the next edit.
  m_editing = false;
  if (event.IsEditCancelled()) return;
  const std::string text = event.GetLabel().utf8_string();
  auto* data = static_cast<CItemData*>(Tree()->GetItemData(event.GetItem()));
  // Vetoing makes the tree put the old label back, in step with the unchanged group. An accepted
  // label is already shown by the tree, so no Fill is needed.
  if (text.empty() || !data) {
    wxBell();
    event.Veto();
    return;
  }
  m_groups[static_cast<std::size_t>(data->m_item.group)].caption = text;
}

bool CCalCrossingPage::CheckDefinition() {
  if (!m_first || !m_second || !m_first->IsClosed() || !m_second->IsClosed()) {
    AfxMessageBox(kStrTwoClosed, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (m_groups.empty()) {
    AfxMessageBox(kStrNoGroupDefined, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  for (std::size_t g = 0; g < m_groups.size(); ++g)
    if (m_groups[g].cells.empty()) {
      Fill({static_cast<int>(g), -1});
      AfxMessageBox(kStrNoLinked, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  return true;
}

void CCalCrossingPage::GetDefinition(CQuestionAna*& first, CQuestionAna*& second, std::string& captions,
                                     std::string& cells) const {
  first = m_first;
  second = m_second;
  CrossingTexts(m_groups, captions, cells);
}

// Reads the answers to both questions at level 0 and lets CrossingData turn them into groups. On
// false, block and width are left untouched, and no message is shown here.
bool CCalCrossingPage::ComputeData(std::vector<std::int16_t>& block, int& width) {
  if (!m_first || !m_second) return false;
  std::unique_ptr<CSourceReponses> reader = m_study.CreateResponseSource(true);
  CMatriceReponses first, second;
  if (!reader || !reader->ReadClosedAtLevel(*m_first, 0, first) || !reader->ReadClosedAtLevel(*m_second, 0, second))
    return false;
  block = CrossingData(first, second, m_groups, width);
  return true;
}

}  // namespace zizuzoz
