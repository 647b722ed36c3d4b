/*
 * Edits an ordered list of classes in a flat tree whose hidden root holds one row per class. The
 * caption is the row's text and the code sits in the item data, so the tree itself is the store:
 * LoadDefinition() fills it from two bar-separated texts and GetDefinition() reads both back in
 * row order. Buttons and keys share Move() and Delete(). The window must be created first, since
 * the other methods use the tree without testing it.
 */
#include "analysis/dialogs/MultivariatePage.h"

#include <wx/treectrl.h>
#include <wx/utils.h>

#include <vector>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/variables/Dictionary.h"
#include "nuvcmn/StaticTools.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

enum : unsigned { kStrNoClass = 63544 };  // "No item defined..."

// Keeps the class code with its row; the tree owns the object and frees it with the item.
class CCodeData : public wxTreeItemData {
 public:
  explicit CCodeData(long code) : m_code(code) {}
  long m_code;
};

platform::ui::CDialogTemplate MultivariateTemplate() {
  using P = CCalMultivariatePage;
  return {P::IDD, "", 261, 180, false, true,
          {{P::IDC_TREE, CtrlKind::Custom, "", 0, 0, 150, 176},
           {P::IDC_UP, CtrlKind::Button, "\xE2\x86\x91", 154, 0, 22, 14},
           {P::IDC_DOWN, CtrlKind::Button, "\xE2\x86\x93", 154, 18, 22, 14},
           {P::IDC_DELETE, CtrlKind::Button, "X", 154, 36, 22, 14}}};
}

}  // namespace

CCalMultivariatePage::CCalMultivariatePage() : CDialog(MultivariateTemplate()) {}

wxWindow* CCalMultivariatePage::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_TREE) return CDialog::CreateCustomControl(control, parent);
  m_tree = new wxTreeCtrl(parent, WxIdOf(IDC_TREE), wxDefaultPosition, wxDefaultSize,
                          wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_EDIT_LABELS | wxTR_SINGLE);
  m_tree->Bind(wxEVT_KEY_DOWN, &CCalMultivariatePage::OnKey, this);
  m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& e) {
    // While this is set, OnKey() passes keys on, so that Delete typed during a rename does not
    // remove the class.
    m_editing = true;
    e.Skip();
  });
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& e) {
    m_editing = false;
    if (!e.IsEditCancelled() && e.GetLabel().IsEmpty()) {
      wxBell();
      // The veto keeps the old caption, so a rename to an empty text does not go through.
      e.Veto();
    }
  });
  RegisterControl(IDC_TREE, m_tree);
  return m_tree;
}

bool CCalMultivariatePage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  // Rows are appended under this hidden root, so it must exist before LoadDefinition() runs.
  m_tree->AddRoot("");
  MapCommand(IDC_UP, [this] { Move(true); });
  MapCommand(IDC_DOWN, [this] { Move(false); });
  MapCommand(IDC_DELETE, [this] { Delete(); });
  return true;
}

void CCalMultivariatePage::Move(bool up) {
  const wxTreeItemId item = m_tree->GetSelection();
  if (!item.IsOk() || item == m_tree->GetRootItem()) return;
  const wxTreeItemId other = up ? m_tree->GetPrevSibling(item) : m_tree->GetNextSibling(item);
  if (!other.IsOk()) return;
  // The rows swap caption and code; the selection follows the moved class.
  auto* a = static_cast<CCodeData*>(m_tree->GetItemData(item));
  auto* b = static_cast<CCodeData*>(m_tree->GetItemData(other));
  const wxString text = m_tree->GetItemText(item);
  m_tree->SetItemText(item, m_tree->GetItemText(other));
  m_tree->SetItemText(other, text);
  // Only the numbers change places; each item keeps its own data object, so the tree's ownership
  // is undisturbed.
  std::swap(a->m_code, b->m_code);
  m_tree->SelectItem(other);
}

void CCalMultivariatePage::Delete() {
  const wxTreeItemId item = m_tree->GetSelection();
  if (!item.IsOk() || item == m_tree->GetRootItem()) {
    wxBell();
    return;
  }
  m_tree->Delete(item);
}

void CCalMultivariatePage::OnKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (m_editing) return event.Skip();
  if (event.AltDown() && (key == WXK_UP || key == WXK_DOWN)) return Move(key == WXK_UP);
  if (key == WXK_DELETE && !event.HasAnyModifiers()) return Delete();
  const wxTreeItemId item = m_tree->GetSelection();
  // EditLabel() returns a pointer, and the cast lets the call stand in the return of a void
  // method.
  if (key == WXK_F2 && item.IsOk() && item != m_tree->GetRootItem()) return static_cast<void>(m_tree->EditLabel(item));
  event.Skip();
}

// Captions "Low|High|" with codes "3|7|" give two rows, coded 3 and 7. Old rows go before the
// lengths are compared, so mismatched texts leave an empty tree.
void CCalMultivariatePage::LoadDefinition(const std::string& captions, const std::string& codes) {
  m_tree->DeleteChildren(m_tree->GetRootItem());
  const std::vector<std::string> names = SplitBarTexts(captions), numbers = SplitBarTexts(codes);
  if (names.empty() || names.size() != numbers.size()) return;
  for (std::size_t i = 0; i < names.size(); ++i) {
    long code = 0;
    CStaticTools::EstLong(numbers[i], code);
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(names[i]), -1, -1, new CCodeData(code));
  }
}

bool CCalMultivariatePage::CheckDefinition() {
  if (m_tree->GetChildrenCount(m_tree->GetRootItem(), false) > 0) return true;
  AfxMessageBox(kStrNoClass, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CCalMultivariatePage::GetDefinition(std::string& captions, std::string& codes) const {
  captions.clear();
  codes.clear();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); item.IsOk();
       item = m_tree->GetNextChild(m_tree->GetRootItem(), cookie)) {
    // A bar follows the last class too, as in the texts LoadDefinition() takes; an empty tree
    // gives two empty texts.
    captions += m_tree->GetItemText(item).utf8_string() + '|';
    codes += std::to_string(static_cast<CCodeData*>(m_tree->GetItemData(item))->m_code) + '|';
  }
}

}  // namespace zizuzoz
