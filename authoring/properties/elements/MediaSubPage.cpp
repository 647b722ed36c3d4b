/*
 * Holds what the media sub-pages share: a group of three HTML texts, their enlarge buttons and the
 * reporting of changes. A page works in one of two modes fixed by its constructor, either on
 * copies of elements or on a set of defaults. In element mode LoadTexts shows what the copies have
 * in common, and an edit goes through TextChanged and EditCopies into each copy, after which the
 * parent is told. In defaults mode the three texts are neither loaded nor stored, and
 * DefaultChanged reports changes through a callback.
 */
#include "authoring/properties/elements/MediaSubPage.h"

#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/properties/elements/CaptureSettings.h"
#include "authoring/screens/images/ProgramIcons.h"
#include "nuvcmn/Element.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

using namespace platform::ui;

// The copies are held as plain pointers and not deleted here, so their owner must keep them alive
// as long as the page.
CMediaSubPage::CMediaSubPage(CDialogTemplate pageTemplate, std::vector<CElement*> copies,
                             wxWindow* parent)
    : CDialog(std::move(pageTemplate), parent), m_elementMode(true), m_copies(std::move(copies)) {}

CMediaSubPage::CMediaSubPage(CDialogTemplate pageTemplate, SMediaDefaults defaults,
                             wxWindow* parent)
    : CDialog(std::move(pageTemplate), parent),
      m_elementMode(false),
      m_defaults(std::move(defaults)) {}

// Lays the group out from its top edge and the page width. For a width of 270, right is 263: the
// edits run from 82 to 245, the buttons from 247 to 261, and the box ends at 266. The last row
// ends at top + 86, inside the box's height of 94.
std::vector<CDialogControl> CMediaSubPage::HtmlGroup(int top, int width) {
  const int right = width - 7;
  return {
      {IDC_STATIC, CtrlKind::GroupBox,
       "HTML Settings (laisser vider pour utiliser celles de la ressource)", 4, top, width - 8, 94},
      {IDC_STATIC, CtrlKind::Static, "In ctrle:", 10, top + 14, 70, 8},
      {IDC_IN_CONTROL, CtrlKind::Edit, "", 82, top + 12, right - 82 - 18, 12},
      {IDC_ENLARGE_IN_CONTROL, CtrlKind::Custom, "", right - 16, top + 12, 14, 12},
      {IDC_STATIC, CtrlKind::Static, "Code apr\xC3\xA8s / params:", 10, top + 30, 70, 8},
      {IDC_AFTER, CtrlKind::Edit, "", 82, top + 28, right - 82 - 18, 30, kCtrlMultiLine},
      {IDC_ENLARGE_AFTER, CtrlKind::Custom, "", right - 16, top + 28, 14, 12},
      {IDC_STATIC, CtrlKind::Static, "Code pour selection dynamique du contr\xC3\xB4le par id", 10,
       top + 62, right - 16, 8},
      {IDC_DYNAMIC, CtrlKind::Edit, "", 10, top + 74, right - 10 - 2, 12}};
}

wxWindow* CMediaSubPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_ENLARGE_IN_CONTROL && control.id != IDC_ENLARGE_AFTER)
    return CDialog::CreateCustomControl(control, parent);
  wxBitmap icon = LoadPngBitmap(kIconEnlarge);
  return new wxBitmapButton(parent, WxIdOf(control.id), icon.IsOk() ? icon : wxBitmap(9, 9));
}

bool CMediaSubPage::OnInitDialog() {
  // Raised before the base class runs, so that a text change during the set-up is not taken for
  // the user's and written to the copies.
  m_initialising = true;
  CDialog::OnInitDialog();
  LoadTexts();
  for (int id : {int(IDC_IN_CONTROL), int(IDC_AFTER), int(IDC_DYNAMIC)})
    MapChange(id, [this, id] { TextChanged(id); });
  MapCommand(IDC_ENLARGE_IN_CONTROL, [this] { Enlarge(IDC_IN_CONTROL, false); });
  MapCommand(IDC_ENLARGE_AFTER, [this] { Enlarge(IDC_AFTER, true); });
  m_initialising = false;
  return false;
}

void CMediaSubPage::LoadTexts() {
  if (!m_elementMode || m_copies.empty()) return;
  // Gives the text the copies share, or an empty one when they differ. An empty edit can therefore
  // mean either that they differ or that the text is empty in each.
  auto common = [this](const std::function<std::string(const CElement&)>& get) {
    for (const CElement* e : m_copies)
      if (get(*e) != get(*m_copies.front())) return std::string();
    return get(*m_copies.front());
  };
  auto set = [this](int id, const std::string& text) {
    if (auto* edit = Item<wxTextCtrl>(id)) edit->ChangeValue(wxString::FromUTF8(text));
  };
  set(IDC_IN_CONTROL, common([](const CElement& e) { return MaskedInControl(e.m_mmInControl); }));
  set(IDC_AFTER, common([](const CElement& e) { return e.m_mmAfter; }));
  set(IDC_DYNAMIC, common([](const CElement& e) { return e.m_dynamicResource; }));
}

void CMediaSubPage::TextChanged(int id) {
  // In defaults mode the texts are not shown.
  if (m_initialising || !m_elementMode) return;
  // Read once before the loop, so each copy gets the same typed text.
  const std::string text = GetDlgItemText(id);
  EditCopies([&](CElement& e) {
    // The edit shows the result of MaskedInControl, not the stored text. UnmaskedInControl is
    // therefore given each copy's own current value along with the typed text, and the stored
    // result may differ from one copy to the next.
    if (id == IDC_IN_CONTROL)
      e.SetMMInControl(UnmaskedInControl(text, e.m_mmInControl));
    else if (id == IDC_AFTER)
      e.SetMMAfter(text);
    else
      e.SetDynamicResource(text);
  });
}

void CMediaSubPage::Enlarge(int id, bool multiLine) {
  auto* edit = Item<wxTextCtrl>(id);
  if (!edit) return;
  CMaximizedEditDlg dialog(edit, multiLine, GetSafeHwnd(), false, WxIdOf(id));
  dialog.DoModal();
}

// The parent hears once, after the last copy is changed, so it does not see a half-edited
// selection.
void CMediaSubPage::EditCopies(const std::function<void(CElement&)>& change) {
  for (CElement* e : m_copies) change(*e);
  NotifyParent();
}

void CMediaSubPage::DefaultChanged() {
  // The callback is optional; calling an empty std::function would throw.
  if (m_defaults.setModified) m_defaults.setModified();
}

void CMediaSubPage::NotifyParent() {
  if (wxWindow* parent = GetParentWindow()) SendMessage(parent, WM_PROPERTY_ITEM_CHANGED, 0, 0);
}

// Sums up a flag over the copies as a three-state value: 0 for off, 1 for on, 2 when they
// disagree. With on, on, off the first gives true, the third differs, and the result is 2. No
// copies count as off.
int CMediaSubPage::FlagState(const std::function<bool(const CElement&)>& get) const {
  if (m_copies.empty()) return 0;
  const bool first = get(*m_copies.front());
  for (const CElement* e : m_copies)
    if (get(*e) != first) return 2;
  return first ? 1 : 0;
}

}  // namespace duvodi
