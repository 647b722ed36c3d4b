/*
 * Lets the user pick one media resource for the edited copies and shows, under the list, the
 * sub-page that suits the entry picked. OnInitDialog builds m_entries once; from then on the
 * selected position in it decides both the visible sub-page and the value written to the copies. A
 * choice is written at once, and OnApply writes it again after turning an installed control into a
 * resource of the questionnaire. Two process-wide holders, filled through the Set functions,
 * supply the control sub-page and the installed controls; either may stay empty, so their
 * functions are tested before use.
 */
#include "authoring/properties/elements/MultimediaPropertyPage.h"

#include <wx/bitmap.h>
#include <wx/bmpcbox.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <map>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/elements/BitmapPropertyPage.h"
#include "authoring/properties/elements/OtherMMPropertyPage.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr unsigned kIdsNone = 63456;  // "Aucun"

// The static is built at the first call, so a setter can fill it before a page exists and whatever
// the order in which static objects are initialised. The same holds for Installed.
KvcSubPageFactory& KvcFactory() {
  static KvcSubPageFactory factory;
  return factory;
}

SInstalledControls& Installed() {
  static SInstalledControls controls;
  return controls;
}

CDialogTemplate MediaTemplate() {
  using P = CMultimediaPropertyPage;
  return {P::IDD,
          "Multim\xC3\xA9"
          "dia",
          260,
          206,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, "Ressource :", 7, 9, 50, 8},
           {P::IDC_RESOURCE, CtrlKind::Custom, "", 60, 7, 193, 14},
           {P::IDC_SUBPAGE_FRAME, CtrlKind::GroupBox, "", 3, 26, 254, 150, kCtrlHidden}}};
}

// The icon of an entry: a swatch per kind of resource, drawn here.
wxBitmap EntryIcon(int icon) {
  // Each swatch is drawn once and kept. Returning a wxBitmap by value is cheap, as copies share
  // the pixels by reference count.
  static std::map<int, wxBitmap> icons;
  auto found = icons.find(icon);
  if (found != icons.end()) return found->second;
  static const std::map<int, wxColour> colours = {
      {0, wxColour(40, 150, 60)},  {1, wxColour(40, 90, 200)},   {2, wxColour(200, 120, 30)},
      {3, wxColour(120, 60, 160)}, {4, wxColour(120, 120, 120)}, {5, wxColour(190, 40, 40)},
      {6, wxColour(190, 40, 120)}, {7, wxColour(60, 160, 160)},  {12, wxColour(230, 80, 80)},
      {13, wxColour(150, 30, 90)}, {16, wxColour(230, 110, 170)}};
  wxBitmap bitmap(16, 16, 24);
  {
    // The inner block ends the device context before the mask is built: a bitmap must not be used
    // elsewhere while it is still selected into a wxMemoryDC.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    // An icon number without a colour draws nothing, so the bitmap stays black and the mask makes
    // it wholly transparent.
    auto colour = colours.find(icon);
    if (colour != colours.end()) {
      dc.SetBrush(wxBrush(colour->second));
      dc.SetPen(wxPen(colour->second.ChangeLightness(60)));
      if (icon >= 12)
        dc.DrawEllipse(2, 2, 12, 12);  // installed controls and pages
      else
        dc.DrawRectangle(2, 2, 12, 12);
    }
  }
  // Black is the background and becomes the transparent part, so no swatch colour may be pure
  // black. The bitmap takes ownership of the mask.
  bitmap.SetMask(new wxMask(bitmap, *wxBLACK));
  icons[icon] = bitmap;
  return bitmap;
}

}  // namespace

void SetKvcSubPageFactory(KvcSubPageFactory factory) { KvcFactory() = std::move(factory); }
void SetInstalledControls(SInstalledControls controls) { Installed() = std::move(controls); }

CMultimediaPropertyPage::CMultimediaPropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(MediaTemplate(), std::move(set)) {}

CMultimediaPropertyPage::~CMultimediaPropertyPage() {
  // The sub-pages go before the page window they live in.
  m_control.page.reset();
  m_other.reset();
  m_picture.reset();
}

wxWindow* CMultimediaPropertyPage::CreateCustomControl(const CDialogControl& control,
                                                       wxWindow* parent) {
  if (control.id != IDC_RESOURCE) return CElementPropertyPage::CreateCustomControl(control, parent);
  return new wxBitmapComboBox(parent, WxIdOf(control.id), wxString(), wxDefaultPosition,
                              wxDefaultSize, 0, nullptr, wxCB_READONLY);
}

bool CMultimediaPropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  CQuestionnaire* questionnaire =
      Edits().Host() ? Edits().Host()->GetEditedQuestionnaire() : nullptr;
  const std::vector<const CElement*> elements(Edits().Copies().begin(), Edits().Copies().end());
  // Kept as a member because the data of an installed entry is a position in this list, which
  // ShowSubPage looks up later.
  m_installed = Installed().list ? Installed().list() : std::vector<const CKvcControl*>{};
  const std::string none = platform::strings::LoadString(kIdsNone);
  if (questionnaire)
    m_entries = MediaEntries(*questionnaire, elements, m_installed, none);
  else
    m_entries = {{none, kMediaIconNone, -1}};
  // Entries are appended in the order of m_entries, so a list position is also an index there.
  // SelectedEntry depends on it: the list must not be sorted.
  if (auto* list = Item<wxBitmapComboBox>(IDC_RESOURCE))
    for (const SMediaEntry& entry : m_entries)
      list->Append(wxString::FromUTF8(entry.text),
                   entry.icon >= 0 ? EntryIcon(entry.icon) : wxNullBitmap);
  std::vector<CElement*> copies = Edits().Copies();
  wxWindow* window = GetSafeHwnd();
  // The sub-pages get the same copy pointers as this page, so they edit the copies directly and
  // only have to report that they did.
  m_picture = std::make_unique<CBitmapPropertyPage>(copies, window);
  m_other = std::make_unique<COtherMMPropertyPage>(copies, window);
  if (KvcFactory()) m_control = KvcFactory()(copies, *this);
  for (CDialog* sub : {static_cast<CDialog*>(m_picture.get()), static_cast<CDialog*>(m_other.get()),
                       m_control.page.get()})
    if (sub && sub->GetSafeHwnd()) sub->GetSafeHwnd()->Hide();
  // Places the sub-pages now that they exist; OnSize passes over those not yet made.
  OnSize(window->GetClientSize().x, window->GetClientSize().y);
  // The sub-page has already written to the shared copies when this message comes, so only the set
  // and the page need marking.
  BindMessage(*window, WM_PROPERTY_ITEM_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
    Edits().SetChanged();
    SetModified(true);
    return 1;
  });
  // Copies with different resources leave the list without a selection, and ShowSubPage then hides
  // the sub-pages. Without a questionnaire the only entry, at position 0, is selected.
  m_sameResource = Edits().AllEqual([](const CElement& e) { return e.m_resource; });
  int selected = wxNOT_FOUND;
  if (m_sameResource && !Edits().IsEmpty())
    selected = questionnaire ? MediaEntryOf(m_entries, *questionnaire, Edits().First().m_resource,
                                            m_installed)
                             : 0;
  if (auto* list = Item<wxBitmapComboBox>(IDC_RESOURCE)) list->SetSelection(selected);
  ShowSubPage();
  MapCommand(IDC_RESOURCE, [this] { ResourceChosen(); });
  return true;
}

// Checks the selection against m_entries, so a caller may index with the result once it has ruled
// out wxNOT_FOUND.
int CMultimediaPropertyPage::SelectedEntry() const {
  auto* list = Item<wxBitmapComboBox>(IDC_RESOURCE);
  const int index = list ? list->GetSelection() : wxNOT_FOUND;
  return index >= 0 && index < static_cast<int>(m_entries.size()) ? index : wxNOT_FOUND;
}

void CMultimediaPropertyPage::Show(ESubPage page) {
  auto show = [](CDialog* sub, bool on) {
    if (sub && sub->GetSafeHwnd()) sub->GetSafeHwnd()->Show(on);
  };
  show(m_picture.get(), page == ESubPage::Picture);
  show(m_other.get(), page == ESubPage::OtherMedia);
  show(m_control.page.get(), page == ESubPage::Control);
}

// Asks the windows instead of keeping a separate state. IsShown tells a window's own setting, so
// the answer also holds while the media page itself is hidden.
CMultimediaPropertyPage::ESubPage CMultimediaPropertyPage::Shown() const {
  auto shown = [](CDialog* sub) {
    return sub && sub->GetSafeHwnd() && sub->GetSafeHwnd()->IsShown();
  };
  if (shown(m_picture.get())) return ESubPage::Picture;
  if (shown(m_other.get())) return ESubPage::OtherMedia;
  if (shown(m_control.page.get())) return ESubPage::Control;
  return ESubPage::None;
}

void CMultimediaPropertyPage::ShowSubPage() {
  const int index = SelectedEntry();
  // No selection and an entry with negative data both mean that there is no resource to set up.
  if (index == wxNOT_FOUND || m_entries[index].data < 0) return Show(ESubPage::None);
  const SMediaEntry& entry = m_entries[index];
  CQuestionnaire* questionnaire =
      Edits().Host() ? Edits().Host()->GetEditedQuestionnaire() : nullptr;
  if (entry.IsControl()) {
    const CKvcControl* control = nullptr;
    // The data has two meanings: a position in m_installed for an installed control, otherwise a
    // resource index in the questionnaire. Testing the upper bound is enough, as negative data has
    // returned above.
    if (entry.IsInstalled())
      control =
          entry.data < static_cast<int>(m_installed.size()) ? m_installed[entry.data] : nullptr;
    else if (questionnaire)
      control = ResourceControl(*questionnaire, entry.data);
    if (!control || !m_control.page) return Show(ESubPage::None);
    if (m_control.setControl) m_control.setControl(*control);
    return Show(ESubPage::Control);
  }
  switch (entry.icon) {
    case CMediaResource::kPicture:
    case CMediaResource::kObject:
      return Show(ESubPage::Picture);
    case CMediaResource::kSound:
    case CMediaResource::kVideo:
      return Show(ESubPage::OtherMedia);
    case CMediaResource::kOther:
      return Show(ESubPage::None);
    default:
      return;  // the other kinds leave the sub-pages as they are
  }
}

void CMultimediaPropertyPage::ResourceChosen() {
  const int index = SelectedEntry();
  // For an installed control this is still its position among the installed ones; OnApply replaces
  // it with the index of the resource it adds.
  const std::int32_t data = index == wxNOT_FOUND ? -1 : m_entries[index].data;
  ShowSubPage();
  m_resourceChanged = true;
  Edit([data](CElement& e) { e.m_resource = data; });
  m_sameResource = true;
}

// The copies already hold the resource, so only the flags are raised. OnApply still takes the
// value from the list, where OnInitDialog has selected the entry of that resource.
void CMultimediaPropertyPage::SetResourceChosen() {
  m_resourceChanged = true;
  Edits().SetChanged();
  SetModified(true);
}

bool CMultimediaPropertyPage::OnApply() {
  // m_resourceChanged guards mixed copies: with no selection the value below is -1, and an apply
  // after some other edit would otherwise wipe the differing resources.
  if (IsChanged() && m_resourceChanged) {
    const int index = SelectedEntry();
    std::int32_t value = index == wxNOT_FOUND ? -1 : m_entries[index].data;
    if (index != wxNOT_FOUND && m_entries[index].IsInstalled()) {
      CQuestionnaire* questionnaire =
          Edits().Host() ? Edits().Host()->GetEditedQuestionnaire() : nullptr;
      const int control = value;
      value = questionnaire && Installed().addResource
                  ? Installed().addResource(control, *questionnaire)
                  : -1;
      // A failed addition refuses the apply and leaves m_resourceChanged set, so the next apply
      // tries again.
      if (value < 0) return false;
      // The control is the questionnaire's now: a second apply adds nothing.
      SMediaEntry& entry = m_entries[index];
      const bool page = entry.icon == kMediaIconInstalledPage;
      entry.icon = page ? kMediaIconResourcePage : kMediaIconResourceControl;
      entry.data = value;
    }
    for (CElement* copy : Edits().Copies()) copy->m_resource = value;
    m_resourceChanged = false;
  }
  return CElementPropertyPage::OnApply();
}

void CMultimediaPropertyPage::OnSize(int width, int height) {
  CElementPropertyPage::OnSize(width, height);
  wxWindow* frame = GetDlgItem(IDC_SUBPAGE_FRAME);
  if (!frame) return;
  const wxRect area = frame->GetRect();
  // The hidden group box marks the place of the sub-pages. With its top at 40 and a page height of
  // 300, the bottom is 290 and a sub-page is 250 high; the maximum keeps at least 1 pixel on a
  // very low page.
  const int bottom = std::max(area.y + 1, height - 10);
  for (CDialog* sub : {static_cast<CDialog*>(m_picture.get()), static_cast<CDialog*>(m_other.get()),
                       m_control.page.get()})
    if (sub && sub->GetSafeHwnd())
      sub->GetSafeHwnd()->SetSize(area.x, area.y, area.width, bottom - area.y);
}

}  // namespace duvodi
