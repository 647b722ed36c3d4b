/*
 * Builds a list of categories from the study's sub-populations. The left tree offers the
 * sub-populations and marks those in use; the right tree is the definition itself, with no second
 * copy kept. At its top level stand totals, which have code 0 and hold members, and
 * sub-populations, which have their own code. Items reads that tree, GetDefinition turns the
 * result into texts, and ComputeData turns it into a data block; LoadDefinition goes the other
 * way. The left tree must be filled before a definition is loaded, because names and known codes
 * are looked up there.
 */
#include "analysis/dialogs/SubPopulationPage.h"

#include <wx/treectrl.h>
#include <wx/utils.h>

#include <cstdio>
#include <set>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/shell/UtilArbre.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/Vecteur.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

enum : unsigned {
  kStrTotalN = 63148,
  kStrNewTotal = 63755,
  kStrOut = 63756,
  kStrIn = 63757,
  kStrAdd = 63785,
  kStrDelete = 63786,
  kStrNoItemDefined = 63544,
  kStrNoLowerTotals = 63854,
  kStrOneOther = 63855,
  kStrCreateOther = 63856,
  kStrAlreadyUsed = 63857,
  kStrOther = 63858,
};

// The number handed to m_runModal to open the sub-population dialog, equal to
// CSubPopulationDlg::IDD.
constexpr int kSubPopulationDialog = 171;
// Pictures of the tree images: unused, used; a category, a member.
constexpr int kUnused = 10, kUsed = 9, kCategory = 18, kMember = 0;

// Attached to the items of both trees, which own and delete it. In the right tree 0 means a total
// and any other value a sub-population.
struct CCodeData : wxTreeItemData {
  explicit CCodeData(std::int32_t c) : code(c) {}
  std::int32_t code;
};

// Gives 0 for an invalid item or one without data, the same value as for a total, so callers that
// need the difference must check the item first.
std::int32_t CodeOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  auto* data = item.IsOk() ? static_cast<CCodeData*>(tree.GetItemData(item)) : nullptr;
  return data ? data->code : 0;
}

// Collects the direct children before the caller starts work, so a loop over the result may add
// items or change pictures without disturbing the tree's own iteration.
std::vector<wxTreeItemId> Children(const wxTreeCtrl& tree, const wxTreeItemId& parent) {
  std::vector<wxTreeItemId> out;
  wxTreeItemIdValue c;
  for (wxTreeItemId child = tree.GetFirstChild(parent, c); child.IsOk(); child = tree.GetNextChild(parent, c))
    out.push_back(child);
  return out;
}

platform::ui::CDialogTemplate SubPopulationPageTemplate() {
  using P = CCalSubPopulationPage;
  return {P::IDD, "", 261, 180, false, true,
          {{P::IDC_SOURCES, CtrlKind::Custom, "", 0, 0, 96, 160},
           {P::IDC_NEW_SUBPOPULATION, CtrlKind::Button, "...", 0, 164, 22, 13},
           {P::IDC_ADD, CtrlKind::Button, DlgStr(kStrAdd), 100, 20, 46, 14},
           {P::IDC_NEW_TOTAL, CtrlKind::Button, DlgStr(kStrNewTotal), 100, 38, 46, 14},
           {P::IDC_OUT, CtrlKind::Button, DlgStr(kStrOut), 100, 62, 46, 14},
           {P::IDC_IN, CtrlKind::Button, DlgStr(kStrIn), 100, 78, 46, 14},
           {P::IDC_UP, CtrlKind::Button, DlgStr(kStrUp), 100, 102, 46, 14},
           {P::IDC_DOWN, CtrlKind::Button, DlgStr(kStrDown), 100, 118, 46, 14},
           {P::IDC_DELETE, CtrlKind::Button, DlgStr(kStrDelete), 100, 142, 46, 14},
           {P::IDC_CATEGORIES, CtrlKind::Custom, "", 150, 0, 111, 177}}};
}

}  // namespace

// The returned function holds the study by reference and must not outlive it. Membership is
// derived from the weights computed for the sub-population: an interview belongs to it when its
// weight is above 0.
SubPopulationMembers StudySubPopulationMembers(CEtude& study) {
  return [&study](std::int32_t code, std::vector<double>& members) {
    CLecteurDonnees loader(study);
    CVecteurPoids* weights = nullptr;
    SMessage error;
    // On failure the members are left as they came in, and there is nothing to release.
    if (!loader.GetWeights(0, code, -1, weights, error) || !weights) return false;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const auto row = static_cast<std::int32_t>(i);
      // Rows beyond the end of the weights count as outside. Weights {0, 1.5, 0.8} with four
      // members give {0, 1, 1, 0}.
      members[i] = row < weights->GetSize() && weights->GetAt(row) > 0 ? 1.0 : 0.0;
    }
    // Pairs with GetWeights and repeats its arguments; the values have been copied out by then.
    loader.ReleaseWeights(0, code, -1, weights);
    return true;
  };
}

CCalSubPopulationPage::CCalSubPopulationPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal)
    : CDialog(SubPopulationPageTemplate()), m_study(study), m_runModal(std::move(runModal)) {}

CCalSubPopulationPage::~CCalSubPopulationPage() = default;

// Builds the two Custom controls. The sources allow several selected items, as Transfer handles
// them in one go; the categories allow a single one, the target of every command, and let labels
// be edited.
wxWindow* CCalSubPopulationPage::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_SOURCES) {
    m_sources = new platform::ui::CMultiTree(parent, WxIdOf(IDC_SOURCES), wxDefaultPosition, wxDefaultSize,
                                             wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    m_sources->SetMultiSelect(true);
    RegisterControl(IDC_SOURCES, m_sources);
    return m_sources;
  }
  if (control.id == IDC_CATEGORIES) {
    m_categories = new wxTreeCtrl(parent, WxIdOf(IDC_CATEGORIES), wxDefaultPosition, wxDefaultSize,
                                  wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS |
                                      wxTR_SINGLE);
    RegisterControl(IDC_CATEGORIES, m_categories);
    return m_categories;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CCalSubPopulationPage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  m_sourceImages = std::make_unique<CUtilArbre>();
  m_sourceImages->InitTreeImages(*m_sources);
  m_categoryImages = std::make_unique<CUtilArbre>();
  m_categoryImages->InitTreeImages(*m_categories);
  // Both roots stay hidden but must exist before anything is added, since every top-level item
  // hangs under them.
  m_sources->AddRoot("");
  m_categories->AddRoot("");
  FillSources();
  MapCommand(IDC_NEW_TOTAL, [this] { NewTotal(); });
  MapCommand(IDC_ADD, [this] { Transfer(); });
  MapCommand(IDC_DELETE, [this] { Delete(); });
  MapCommand(IDC_OUT, [this] { TreeMoveItemOut(*m_categories); });
  MapCommand(IDC_IN, [this] { MoveIn(); });
  MapCommand(IDC_UP, [this] { TreeMoveItemUp(*m_categories, true); });
  MapCommand(IDC_DOWN, [this] { TreeMoveItemDown(*m_categories, true); });
  MapCommand(IDC_NEW_SUBPOPULATION, [this] {
    SChoiceRequest choice;
    if (m_runModal) m_runModal(kSubPopulationDialog, GetSafeHwnd(), &choice);
    // The dialog may have made or deleted sub-populations.
    FillSources();
    UpdateUsed();
  });
  // Without a function to run the dialog the button is disabled.
  EnableItem(IDC_NEW_SUBPOPULATION, static_cast<bool>(m_runModal));
  m_sources->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { Transfer(); });
  // Space alone transfers; other keys are passed on so that the tree keeps its normal navigation.
  m_sources->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_SPACE && !e.HasAnyModifiers()) Transfer();
    else e.Skip();
  });
  m_categories->Bind(wxEVT_KEY_DOWN, &CCalSubPopulationPage::OnKey, this);
  m_categories->Bind(wxEVT_TREE_END_LABEL_EDIT, [](wxTreeEvent& e) {
    // A label of blanks alone is refused, and the old caption stays. The trimming works on a copy,
    // so an accepted label keeps its spaces.
    if (!e.IsEditCancelled() && wxString(e.GetLabel()).Trim().Trim(false).empty()) {
      wxBell();
      e.Veto();
    }
  });
  return true;
}

void CCalSubPopulationPage::OnKey(wxKeyEvent& e) {
  const int key = e.GetKeyCode();
  // Alt with an arrow does the same as the Out, In, Up and Down buttons. This branch returns
  // early, so Alt with Delete or Space does not fall through to the plain keys below.
  if (e.AltDown()) {
    if (key == WXK_LEFT) TreeMoveItemOut(*m_categories);
    else if (key == WXK_RIGHT) MoveIn();
    else if (key == WXK_UP) TreeMoveItemUp(*m_categories, true);
    else if (key == WXK_DOWN) TreeMoveItemDown(*m_categories, true);
    else e.Skip();
    return;
  }
  if (key == WXK_INSERT) NewTotal();
  else if (key == WXK_DELETE) Delete();
  else if (key == WXK_SPACE) Transfer();
  else if (key == WXK_F2 && m_categories->GetSelection().IsOk()) m_categories->EditLabel(m_categories->GetSelection());
  else e.Skip();
}

// Rebuilds the list with every item marked as unused, so UpdateUsed has to follow once categories
// exist. The negative code of the fixed "all interviews" entry is left out.
void CCalSubPopulationPage::FillSources() {
  m_sources->DeleteChildren(m_sources->GetRootItem());
  std::vector<std::unique_ptr<CIdName>> names;
  m_study.GetSubPopulationNames(names);
  for (const auto& n : names)
    if (n->m_code >= 0)
      m_sources->AppendItem(m_sources->GetRootItem(), wxString::FromUTF8(n->m_name), kUnused, kUnused,
                            new CCodeData(n->m_code));
}

wxTreeItemId CCalSubPopulationPage::AddCategory(const SSubPopulationItem& item) {
  const wxTreeItemId root = m_categories->GetRootItem();
  const wxTreeItemId at = m_categories->AppendItem(root, wxString::FromUTF8(item.caption), item.code ? kMember : kCategory,
                                                   item.code ? kMember : kCategory, new CCodeData(item.code));
  // Members are given by code alone, and their names come from the source tree. A code that is not
  // found there adds no item.
  for (std::int32_t member : item.members)
    for (const wxTreeItemId& s : Children(*m_sources, m_sources->GetRootItem()))
      if (CodeOf(*m_sources, s) == member)
        m_categories->AppendItem(at, m_sources->GetItemText(s), kMember, kMember, new CCodeData(member));
  m_categories->Expand(at);
  return at;
}

void CCalSubPopulationPage::NewTotal() {
  char caption[80];
  // The number comes from a running counter, not from the totals present, so deleting one does not
  // change the next number. Longer text is cut to fit the buffer.
  std::snprintf(caption, sizeof caption, DlgStr(kStrTotalN).c_str(), ++m_newTotals);
  const wxTreeItemId at = AddCategory({caption, 0, {}});
  m_categories->SelectItem(at);
}

// The selected sub-populations go into the selected category, after the
// selected member, or to the top level.
void CCalSubPopulationPage::Transfer() {
  for (const wxTreeItemId& s : Children(*m_sources, m_sources->GetRootItem())) {
    if (!m_sources->IsItemSelected(s)) continue;
    // Using a sub-population twice is allowed after confirmation. Answering No skips this one and
    // goes on with the next.
    if (m_sources->GetItemImage(s) == kUsed &&
        AfxMessageBox(DlgStr(kStrAlreadyUsed), MB_YESNO | MB_ICONQUESTION) != IDYES)
      continue;
    const std::int32_t code = CodeOf(*m_sources, s);
    const wxTreeItemId root = m_categories->GetRootItem();
    wxTreeItemId selected = m_categories->GetSelection();
    // The hidden root, or an item that is current but not selected, counts as no selection.
    if (selected == root || (selected.IsOk() && !m_categories->IsSelected(selected))) selected = wxTreeItemId();
    // A selected total takes the sub-population as its last member.
    if (selected.IsOk() && m_categories->GetItemParent(selected) == root && CodeOf(*m_categories, selected) == 0) {
      m_categories->AppendItem(selected, m_sources->GetItemText(s), kMember, kMember, new CCodeData(code));
      m_categories->Expand(selected);
    } else if (selected.IsOk() && m_categories->GetItemParent(selected).IsOk() &&
               m_categories->GetItemParent(selected) != root) {
      // A member is selected, so the new one goes into the same total, directly behind it.
      const wxTreeItemId parent = m_categories->GetItemParent(selected);
      m_categories->InsertItem(parent, selected, m_sources->GetItemText(s), kMember, kMember,
                                       new CCodeData(code));
      m_categories->Expand(parent);
    } else {
      // Reached with nothing selected or with a top-level sub-population selected, which may not
      // hold members: the item is added at the end of the top level.
      m_categories->AppendItem(root, m_sources->GetItemText(s), kMember, kMember, new CCodeData(code));
    }
    // The picture for the selected state is stored separately, so both are set to keep the mark
    // visible.
    m_sources->SetItemImage(s, kUsed);
    m_sources->SetItemImage(s, kUsed, wxTreeItemIcon_Selected);
  }
}

void CCalSubPopulationPage::Delete() {
  const wxTreeItemId selected = m_categories->GetSelection();
  if (!selected.IsOk()) {
    wxBell();
    return;
  }
  m_categories->Delete(selected);
  // Deleting a total removes its members too, and each may still be used elsewhere, so the marks
  // are worked out again from the whole tree.
  UpdateUsed();
}

// Only a sub-population goes into the category before it, two levels at most.
void CCalSubPopulationPage::MoveIn() {
  const wxTreeItemId selected = m_categories->GetSelection();
  // Code 0 is a total, and moving it in would place a total below another, which CheckDefinition
  // refuses.
  if (!selected.IsOk() || CodeOf(*m_categories, selected) == 0) {
    wxBell();
    return;
  }
  if (TreeMoveItemIn(*m_categories, 2) == 0) wxBell();
}

// Derives the marks from the codes at both levels of the right tree, so it can be called after any
// change without knowing what changed.
void CCalSubPopulationPage::UpdateUsed() {
  std::set<std::int32_t> used;
  for (const wxTreeItemId& top : Children(*m_categories, m_categories->GetRootItem())) {
    used.insert(CodeOf(*m_categories, top));
    for (const wxTreeItemId& member : Children(*m_categories, top)) used.insert(CodeOf(*m_categories, member));
  }
  for (const wxTreeItemId& s : Children(*m_sources, m_sources->GetRootItem())) {
    const int image = used.count(CodeOf(*m_sources, s)) ? kUsed : kUnused;
    m_sources->SetItemImage(s, image);
    m_sources->SetItemImage(s, image, wxTreeItemIcon_Selected);
  }
}

void CCalSubPopulationPage::LoadDefinition(const std::string& captions, const std::string& codes) {
  m_categories->DeleteChildren(m_categories->GetRootItem());
  // Tells the text reader which codes still exist, judged by the source tree.
  auto known = [this](std::int32_t code) {
    for (const wxTreeItemId& s : Children(*m_sources, m_sources->GetRootItem()))
      if (CodeOf(*m_sources, s) == code) return true;
    return false;
  };
  for (const SSubPopulationItem& item : ReadSubPopulationTexts(captions, codes, known)) AddCategory(item);
  UpdateUsed();
}

// Reads the tree in display order. A total "Young" with members 3 and 5, followed by
// sub-population 7, gives {"Young", 0, {3, 5}} and an item with code 7 and no members.
std::vector<SSubPopulationItem> CCalSubPopulationPage::Items() const {
  std::vector<SSubPopulationItem> items;
  for (const wxTreeItemId& top : Children(*m_categories, m_categories->GetRootItem())) {
    SSubPopulationItem item;
    item.caption = m_categories->GetItemText(top).utf8_string();
    item.code = CodeOf(*m_categories, top);
    if (item.code == 0)
      for (const wxTreeItemId& member : Children(*m_categories, top))
        item.members.push_back(CodeOf(*m_categories, member));
    items.push_back(std::move(item));
  }
  return items;
}

// Checks the shape of the tree, and may also add to it, so items read before this call can differ
// from those read after it. Where one item is at fault for its level, it is selected before the
// message.
bool CCalSubPopulationPage::CheckDefinition() {
  const std::vector<wxTreeItemId> tops = Children(*m_categories, m_categories->GetRootItem());
  if (tops.empty()) {
    AfxMessageBox(DlgStr(kStrNoItemDefined), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  int others = 0;
  for (const wxTreeItemId& top : tops) {
    const std::vector<wxTreeItemId> members = Children(*m_categories, top);
    // A sub-population holds no other: only totals have members.
    for (const wxTreeItemId& at : members)
      if (m_categories->ItemHasChildren(at)) {
        m_categories->SelectItem(at);
        AfxMessageBox(DlgStr(kStrNoLowerTotals), MB_OK | MB_ICONEXCLAMATION);
        return false;
      }
    if (CodeOf(*m_categories, top) != 0 && !members.empty()) {
      m_categories->SelectItem(top);
      AfxMessageBox(DlgStr(kStrNoLowerTotals), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // A total without members serves as the "other" category, and there may be one at most; the
    // second one met stops the check.
    if (CodeOf(*m_categories, top) == 0 && members.empty() && ++others > 1) {
      AfxMessageBox(DlgStr(kStrOneOther), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  }
  // The extra category is an offer: answering No still leaves a valid definition.
  if (others == 0 && AfxMessageBox(DlgStr(kStrCreateOther), MB_YESNO | MB_ICONQUESTION) == IDYES)
    AddCategory({DlgStr(kStrOther), 0, {}});
  return true;
}

void CCalSubPopulationPage::GetDefinition(std::string& captions, std::string& codes) const {
  SubPopulationTexts(Items(), captions, codes);
}

// Reads the tree afresh, so the block matches the categories as they stand, and covers the study's
// current number of interviews.
bool CCalSubPopulationPage::ComputeData(std::vector<std::int16_t>& block, int& width) {
  return SubPopulationData(Items(), m_study.GetInterviewCount(), StudySubPopulationMembers(m_study), block, width);
}

}  // namespace zizuzoz
