/*
 * Shows one row per finding, with the row's image as its tick, and writes the user's choices back
 * as flags on the findings. Ticks live only in the list until OnOK copies them, while a click on
 * the regenerate box changes its finding at once. Mouse and keys go through Toggle, which swaps
 * image 0 (ticked) and image 1 (empty).
 */
#include "authoring/screens/generation/dialog/VerifyDlg.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr unsigned IDS_VERIFICATIONS = 63521, IDS_SCREENS = 63447;

CDialogTemplate VerifyTemplate() {
  return {CVerifyDlg::IDD,
          "Vérifier",
          300,
          180,
          false,
          false,
          {{CVerifyDlg::IDC_LIST, CtrlKind::Custom, "List1", 7, 7, 286, 136},
           {CVerifyDlg::IDC_REGENERATE, CtrlKind::CheckBox, "Écran régénéré pour l'article choisi", 7, 148, 200, 10,
            kCtrlHidden},
           {IDOK, CtrlKind::Button, "OK", 186, 160, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 243, 160, 50, 14}}};
}

std::string Text(unsigned id, const char* fallback) {
  std::string t = platform::strings::LoadString(id);
  return t.empty() ? fallback : t;
}

// The two row images, drawn here: a ticked box (applied) and an empty one.
wxBitmap RowImage(bool ticked) {
  wxBitmap bitmap(16, 16, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(wxPen(wxColour(64, 64, 64)));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(2, 2, 12, 12);
  if (ticked) {
    dc.SetPen(wxPen(wxColour(0, 128, 0), 2));
    dc.DrawLine(4, 8, 7, 11);
    dc.DrawLine(7, 11, 12, 4);
  }
  // The bitmap must leave the device context before it is used elsewhere, here in the image list.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// Callers pass the effective kind, which is already 0 once regeneration was asked for; without the
// first test the box would vanish when such a row is selected again. Kind 6 passes before the tick
// and as 0 after it, 8 passes too, while 7 and 9 do not. The ranges must match
// CVerifyAction::SetRegenerate.
bool CanRegenerate(std::int32_t kind) {
  return kind == CVerifyAction::kRegenerate || (kind >= CVerifyAction::kAddExclusive && kind <= CVerifyAction::kDeleteElement) ||
         kind == CVerifyAction::kAddRankEntry;
}

}  // namespace

CVerifyDlg::CVerifyDlg(CVerifyActions& findings, const CQuestionnaire* questionnaire, wxWindow* parent)
    : CDialog(VerifyTemplate(), parent), m_questionnaire(questionnaire) {
  // Only borrowed pointers are kept: the caller's vector owns the findings and must not drop one
  // while the dialog lives.
  for (auto& f : findings) m_findings.push_back(f.get());
}

// SetImageList leaves ownership with the caller, unlike AssignImageList, so the images are freed
// here.
CVerifyDlg::~CVerifyDlg() { delete m_images; }

wxWindow* CVerifyDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  // Several rows may be selected at once: the space bar toggles them all.
  m_list = new wxListCtrl(parent, WxIdOf(IDC_LIST), wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  return m_list;
}

bool CVerifyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_list == nullptr) m_list = Item<wxListCtrl>(IDC_LIST);
  m_images = new wxImageList(16, 16, true, 2);
  m_images->Add(RowImage(true));
  m_images->Add(RowImage(false));
  m_list->SetImageList(m_images, wxIMAGE_LIST_SMALL);
  m_list->InsertColumn(0, wxString::FromUTF8(Text(IDS_VERIFICATIONS, "Vérifications")), wxLIST_FORMAT_LEFT, 300);
  m_list->InsertColumn(1, wxString::FromUTF8(Text(IDS_SCREENS, "Ecrans")), wxLIST_FORMAT_LEFT, 100);
  for (std::size_t i = 0; i < m_findings.size(); ++i) {
    const CVerifyAction& f = *m_findings[i];
    // Image 0 starts each row ticked, in line with the default of m_selected, so OnOK only has to
    // clear flags.
    long row = m_list->InsertItem(static_cast<long>(i), wxString::FromUTF8(f.GetMessage()), 0);
    // The row carries its index in m_findings; FirstSelected and OnOK go by this number, not by
    // the row's position.
    m_list->SetItemData(row, static_cast<long>(i));
    std::string group;
    // Without a questionnaire, or with a group index out of range, the second column stays empty.
    if (m_questionnaire != nullptr && f.GetGroup() >= 0 && f.GetGroup() < m_questionnaire->GetScreenGroupCount())
      group = m_questionnaire->GetScreenGroup(f.GetGroup()).GetName();
    m_list->SetItem(row, 1, wxString::FromUTF8(group));
  }
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnSelectionChanged(); });
  // Clicks reach the rows' inner window in the toolkit's list.
  // The toolkit's list takes mouse and keys in an inner window: bound there, or on the list without one.
  std::vector<wxWindow*> inner(m_list->GetChildren().begin(), m_list->GetChildren().end());
  if (inner.empty()) inner.push_back(m_list);
  for (wxWindow* child : inner) {
    child->Bind(wxEVT_LEFT_DOWN, &CVerifyDlg::OnListClick, this);
    child->Bind(wxEVT_LEFT_DCLICK, &CVerifyDlg::OnListClick, this);  // a second quick click toggles too
    child->Bind(wxEVT_KEY_DOWN, &CVerifyDlg::OnListKey, this);
  }
  MapCommand(IDC_REGENERATE, [this] { OnRegenerateClicked(); });
  m_list->SetFocus();
  return false;
}

// GetItem fills in only what the mask asks for, here the image. A row that can't be read counts as
// unticked.
bool CVerifyDlg::IsTicked(int row) const {
  wxListItem item;
  item.SetId(row);
  item.SetMask(wxLIST_MASK_IMAGE);
  return m_list->GetItem(item) && item.GetImage() == 0;
}

void CVerifyDlg::Toggle(long row) {
  wxListItem item;
  item.SetId(row);
  item.SetMask(wxLIST_MASK_IMAGE);
  if (!m_list->GetItem(item)) return;
  m_list->SetItemImage(row, item.GetImage() == 0 ? 1 : 0);
}

// With several rows selected, the topmost one alone decides what the check box shows and changes.
CVerifyAction* CVerifyDlg::FirstSelected() const {
  long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0) return nullptr;
  return m_findings[static_cast<std::size_t>(m_list->GetItemData(row))];
}

void CVerifyDlg::OnSelectionChanged() {
  CVerifyAction* f = FirstSelected();
  if (f == nullptr) return;
  auto* box = Item<wxCheckBox>(IDC_REGENERATE);
  if (CanRegenerate(f->GetEffectiveKind())) {
    box->SetValue(f->IsRegenerate());
    box->Show();
  } else {
    box->Hide();
  }
}

void CVerifyDlg::OnRegenerateClicked() {
  // The flag is flipped rather than read from the box; both agree because OnSelectionChanged loads
  // the box from the flag.
  if (CVerifyAction* f = FirstSelected()) f->SetRegenerate(!f->IsRegenerate());
  // With the focus back on the list, the space bar toggles rows again instead of the box.
  m_list->SetFocus();
}

void CVerifyDlg::OnListClick(wxMouseEvent& event) {
  // Skipped first so that the list still handles the click itself and selects the row.
  event.Skip();
  // Only the image column toggles; clicks further right select.
  if (event.GetPosition().x > 15) return;
  int flags = 0;
  long row = m_list->HitTest(event.GetPosition(), flags);
  // HitTest gives -1 for a click below the last row, which toggles nothing.
  if (row >= 0) Toggle(row);
}

void CVerifyDlg::OnListKey(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_SPACE) {
    event.Skip();
    return;
  }
  // Each row is flipped on its own, so a mixed selection swaps its ticks: ticked, empty becomes
  // empty, ticked. The space key is not skipped, which keeps it from the list's own handling.
  for (long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
       row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    Toggle(row);
}

void CVerifyDlg::OnOK() {
  for (int row = 0; row < m_list->GetItemCount(); ++row)
    if (!IsTicked(row)) m_findings[static_cast<std::size_t>(m_list->GetItemData(row))]->SetSelected(false);
  CDialog::OnOK();
}

CVerifyReview MakeVerifyDialogReview(const CQuestionnaire* questionnaire) {
  // The lambda holds the bare pointer, so the questionnaire must outlive the returned function.
  return [questionnaire](CVerifyActions& findings) {
    CVerifyDlg dialog(findings, questionnaire);
    return dialog.DoModal() == IDOK;
  };
}

}  // namespace duvodi
