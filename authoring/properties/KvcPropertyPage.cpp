/*
 * Shows the properties of one extension control as grid rows and writes each edit back into
 * property text, either one text or the text of every element the page was given. Binding a
 * control builds a manager, which makes the rows and fills them before the grid gets it. An edit
 * then runs from the grid through the manager to the page, which rewrites the text and tells its
 * owner. Row identifiers are property indexes, and they link rows, values and choice lists. The
 * grid keeps a plain pointer to the manager, so it is detached before a manager goes. A modal
 * dialog wraps the page to edit a single text.
 */
#include "authoring/properties/KvcPropertyPage.h"

#include <algorithm>
#include <utility>

#include <wx/window.h>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/settings/IniFile.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/InternetTheme.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace ui = platform::ui;
using Property = CKvxObject::CKvxProperty;

namespace {

// The fallback is used only when the string table has no text to load for the id.
std::string Text(unsigned id, const char* fallback) {
  std::string text;
  return platform::strings::LoadString(id, text) ? text : std::string(fallback);
}

// A range test, so it relies on the order of the type enum: a type outside kText to kResource gets
// no row, even when everything is shown.
bool Shown(const Property& p) { return p.m_type >= Property::kText && p.m_type <= Property::kResource; }

std::map<std::string, std::string> ValuesOf(const std::string& text) {
  std::map<std::string, std::string> values;
  // A text that does not read holds no value the page could keep.
  if (!CKvcControl::PropertiesToMap(text, values)) values.clear();
  return values;
}

// The one control carries IDC_GRID, the id CreateCustomControl answers to. The size given here is
// only a start, since MoveWindow and OnSize fit the grid to the page.
ui::CDialogTemplate PageTemplate() {
  ui::CDialogTemplate t;
  t.id = CKvcPropertyPage::IDD;
  t.child = true;
  t.cx = 300;
  t.cy = 340;
  t.controls = {{CKvcPropertyPage::IDC_GRID, ui::CtrlKind::Custom, "", 0, 0, 300, 340, 0}};
  return t;
}

// Holds only the buttons. OnInitDialog makes the page and fits it above them.
ui::CDialogTemplate DialogTemplate() {
  ui::CDialogTemplate t;
  t.id = CKvcControlPropertyDlg::IDD;
  t.caption = "KVC properties";
  t.cx = 316;
  t.cy = 383;
  t.controls = {{IDOK, ui::CtrlKind::Button, "OK", 205, 362, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, ui::CtrlKind::Button, "Annuler", 259, 362, 50, 14, 0}};
  return t;
}

}  // namespace

// ---- manager ----

CKvcPropertyPage::CKcvPropertyManager::CKcvPropertyManager(const CKvxObject& control, CKvcPropertyPage& page)
    : m_control(control), m_page(page) {
  const bool showAll = CIniFile().GetKvxShowAll();
  // The list rows get the page's window as the source of their choices, so that window must exist
  // before a manager is built; the page's constructor creates it.
  wxWindow* source = page.GetSafeHwnd();
  for (int c = 0; c < control.GetPropCategoryCount(); ++c) {
    // Stays null until a property of this category passes the filter, so a category without rows
    // gets no heading.
    CPropertyItemCategory* category = nullptr;
    for (int p = 0; p < control.GetPropertyCount(); ++p) {
      const Property& property = control.GetProperty(p);
      if (property.m_category != c || (!showAll && !property.m_visible) || !Shown(property)) continue;
      std::unique_ptr<CPropertyItem> item;
      switch (property.m_type) {
        case Property::kColour: item = std::make_unique<CPropertyItemThemeColor>(property.m_caption); break;
        case Property::kYesNo: item = std::make_unique<CPropertyItemListYesNoKvc>(property.m_caption); break;
        case Property::kResource: item = std::make_unique<CPropertyItemDynamicList>(property.m_caption, source); break;
        default:
          // A property with options becomes a list whatever its remaining type. SetData and
          // ValueOf repeat this test and count on the item class chosen here, so the three must
          // change together.
          if (property.GetOptionCount() > 0)
            item = std::make_unique<CPropertyItemDynamicList>(property.m_caption, source);
          else
            item = std::make_unique<CPropertyItemString>(property.m_caption);
          break;
      }
      if (!category) {
        const std::string& caption = control.GetPropCategory(c).m_caption;
        category = AddCategory(caption.empty() ? Text(63994, "Divers") : caption);
        category->SetVisible(true);
      }
      item->SetVisible(true);
      // The property's index in the control, not its position in the grid: filtering and grouping
      // make the two differ. The 16-bit identifier holds indexes up to 32767.
      item->SetIdentifier(static_cast<std::int16_t>(p));
      category->AddItem(std::move(item));
    }
  }
}

// Fills the rows from stored values. A name missing from the map shows its default, as the text
// keeps only what differs from it.
void CKvcPropertyPage::CKcvPropertyManager::SetData(const std::map<std::string, std::string>& values,
                                                     const std::vector<std::string>& differing) {
  const CQuestionnaire* q = m_page.GetQuestionnaire();
  const CInternetTheme defaultTheme;
  // Without a questionnaire, colour values are read against a default theme.
  const CInternetTheme& theme = q ? q->GetInternetOptions().Theme : defaultTheme;
  for (const auto& category : GetCategories())
    for (const auto& item : category->GetItems()) {
      const Property& p = m_control.GetProperty(item->GetIdentifier());
      const auto stored = values.find(p.m_name);
      const std::string& v = stored != values.end() ? stored->second : p.m_defaultValue;
      const bool differs = std::find(differing.begin(), differing.end(), p.m_name) != differing.end();
      auto* list = dynamic_cast<CPropertyItemList*>(item.get());
      switch (p.m_type) {
        case Property::kColour:
          if (auto* colour = dynamic_cast<CPropertyItemThemeColor*>(item.get())) colour->SetValue(v, theme);
          break;
        case Property::kYesNo:
          // Only a value that reads as 1 selects row 1; any other number counts as no.
          list->SetSelectedIndex(CStaticTools::ToLong(v) == 1 ? 1 : 0);
          break;
        case Property::kResource: {
          if (v.empty()) {
            list->SetSelectedIndex(0);
            break;
          }
          // A name no resource has leaves the row at "Aucun".
          const std::vector<std::string> names = m_page.ResourceNames();
          for (std::size_t r = 0; r < names.size(); ++r)
            if (names[r] == v) {
              list->SetValueText(v);
              // Row 0 is "Aucun", so resources start at row 1. With the names {logo, photo}, the
              // value photo is found at r = 1 and selects row 2; ValueOf turns row 2 back into
              // names[1].
              list->SetSelectedIndex(static_cast<int>(r) + 1);
              break;
            }
          break;
        }
        default:
          if (p.GetOptionCount() > 0) list->SetSelectedIndex(p.GetOptionIndex(v));
          else item->SetValueText(v);
          break;
      }
      // The style marks a row whose elements disagree. Its item still holds the value SetData was
      // given, which is the first element's.
      item->SetStyle(differs ? kStyleNoCommonValue : kStyleOwn);
    }
}

// The reverse of SetData: turns a row's state back into the text that is stored. Items that are
// not lists get index 0, which their branches do not use.
std::string CKvcPropertyPage::CKcvPropertyManager::ValueOf(const CPropertyItem& item) const {
  const Property& p = m_control.GetProperty(item.GetIdentifier());
  const auto* list = dynamic_cast<const CPropertyItemList*>(&item);
  const int index = list ? list->GetSelectedIndex() : 0;
  switch (p.m_type) {
    case Property::kColour:
      return static_cast<const CPropertyItemThemeColor&>(item).GetText();
    case Property::kYesNo:
      return index == 1 ? "1" : "0";
    case Property::kResource: {
      // "Aucun" is stored as an empty text, which SetData maps back to row 0.
      if (index <= 0) return {};
      const std::vector<std::string> names = m_page.ResourceNames();
      return index <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index) - 1] : std::string();
    }
    default:
      // A selection outside the options falls back to the default, so the property then drops out
      // of the stored text.
      if (p.GetOptionCount() > 0)
        return index >= 0 && index < p.GetOptionCount() ? p.GetOptionValueFromIndex(index) : p.m_defaultValue;
      return item.GetValueText();
  }
}

// Adds to the map without clearing it: an entry already there for a property now at its default
// stays.
void CKvcPropertyPage::CKcvPropertyManager::GetData(std::map<std::string, std::string>& values) const {
  for (const auto& category : GetCategories())
    for (const auto& item : category->GetItems()) {
      const Property& p = m_control.GetProperty(item->GetIdentifier());
      if (std::string t = ValueOf(*item); t != p.m_defaultValue) values[p.m_name] = std::move(t);
    }
}

void CKvcPropertyPage::CKcvPropertyManager::OnItemChanged(CPropertyItem* item, CPropertyListCtrl&, int) {
  if (item) m_page.OnItemChanged(*item);
}

// ---- page ----

CKvcPropertyPage::CKvcPropertyPage(std::vector<CElement*> elements, wxWindow* owner, CQuestionnaire* questionnaire,
                                   EOwner deletedBy)
    : CDialog(PageTemplate(), owner),
      m_elements(std::move(elements)),
      m_owner(owner),
      m_deletedBy(deletedBy),
      m_questionnaire(questionnaire) {
  // The base and the members are initialised by now, so the grid pointer set by
  // CreateCustomControl while the window is made is not reset afterwards.
  Create(owner);
  if (wxWindow* page = GetSafeHwnd()) {
    // wParam is the property index and lParam points to the caller's vector, which is appended to.
    // The answer is 1 once the vector was served, even if the index gave no choices, and 0 without
    // a vector.
    ui::BindMessage(*page, WM_PROPERTY_REQUEST_CHOICES, [this](ui::WPARAM w, ui::LPARAM l) -> ui::LRESULT {
      auto* choices = ui::FromParam<std::vector<std::string>>(l);
      if (!choices) return 0;
      for (std::string& choice : Choices(static_cast<int>(w))) choices->push_back(std::move(choice));
      return 1;
    });
    ui::BindMessage(*page, WM_PROPERTY_ITEM_CHANGED, [](ui::WPARAM, ui::LPARAM) -> ui::LRESULT { return 0; });
  }
}

CKvcPropertyPage::CKvcPropertyPage(wxWindow* owner, CQuestionnaire* questionnaire)
    : CKvcPropertyPage(std::vector<CElement*>{}, owner, questionnaire) {}

CKvcPropertyPage::~CKvcPropertyPage() {
  // The manager is a member and dies after this body, so the grid must let go of it first. When
  // the window went earlier, PostNcDestroy has already cleared the pointer and nothing is done
  // here.
  if (m_grid) {
    m_grid->ResetContent();
    m_grid->SetPropertyItemManager(nullptr);
  }
}

wxWindow* CKvcPropertyPage::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_GRID) return nullptr;
  m_grid = new CPropertyListCtrl(parent, WxIdOf(control.id), wxPoint(0, 0), parent->GetClientSize());
  return m_grid;
}

void CKvcPropertyPage::OnSize(int width, int height) {
  if (m_grid) m_grid->SetSize(0, 0, width, height);
}

void CKvcPropertyPage::PostNcDestroy() {
  // The grid goes with the window: it must not be reached again.
  if (m_grid) {
    m_grid->ResetContent();
    m_grid->SetPropertyItemManager(nullptr);
    m_grid = nullptr;
  }
  // The owner is gone with the window: nothing is sent to it any more.
  m_owner = nullptr;
  // Must stay the last statement, as no member may be touched after it. A page kept by its maker
  // lives on without window or grid until the maker deletes it.
  if (m_deletedBy == EOwner::Window) delete this;
}

void CKvcPropertyPage::MoveWindow(const wxRect& area) {
  if (wxWindow* page = GetSafeHwnd()) page->SetSize(area);
  if (m_grid && GetSafeHwnd()) m_grid->SetSize(GetSafeHwnd()->GetClientSize());
}

// The order matters: list rows are stored by position, and SetData, ValueOf and Choices all count
// through this same filtered list. With resources A (deleted), B and C it gives {B, C}, so C is
// row 2 after "Aucun".
std::vector<std::string> CKvcPropertyPage::ResourceNames() const {
  std::vector<std::string> names;
  if (!m_questionnaire) return names;
  for (int i = 0; i < m_questionnaire->GetResourceCount(); ++i) {
    const CMediaResource& r = m_questionnaire->GetResource(i);
    // Extension controls and pages are no values of a property.
    if (r.IsDeleted() || r.GetType() == CMediaResource::kKvc || r.GetType() == CMediaResource::kKvp) continue;
    names.push_back(r.GetName());
  }
  return names;
}

std::vector<std::string> CKvcPropertyPage::Choices(int property) const {
  std::vector<std::string> choices;
  // An index outside the control, or a request before a control is bound, gives an empty list.
  if (!m_manager || property < 0 || property >= m_manager->GetControl().GetPropertyCount()) return choices;
  const Property& p = m_manager->GetControl().GetProperty(property);
  if (p.m_type == Property::kResource) {
    choices.push_back(Text(63456, "Aucun"));
    for (std::string& name : ResourceNames()) choices.push_back(std::move(name));
  } else {
    for (int i = 0; i < p.GetOptionCount(); ++i) choices.push_back(p.GetOptionName(i));
  }
  return choices;
}

// Replaces the manager, detaching the grid from the old one before it is destroyed. The new
// manager keeps a reference to the control, which must outlive it. The grid is left empty until
// the caller has set the data.
void CKvcPropertyPage::BindControl(const CKvxObject& control) {
  if (m_grid) {
    m_grid->ResetContent();
    m_grid->SetPropertyItemManager(nullptr);
  }
  m_manager = std::make_unique<CKcvPropertyManager>(control, *this);
}

void CKvcPropertyPage::SetControl(const CKvxObject& control, const std::string& propertyText) {
  BindControl(control);
  // Kept exactly as given until an edit, so an untouched page returns the same text, without
  // reordering or dropped defaults.
  m_propertyText = propertyText;
  m_manager->SetData(ValuesOf(propertyText));
  if (m_grid) m_grid->SetPropertyItemManager(m_manager.get());
}

// Compares effective values, not texts: an element that lacks a name counts as having the default.
// With default 0, one element without the name and one storing 0 agree, while a third storing 1
// makes the name differ. Without elements every row shows its default.
void CKvcPropertyPage::SetControlForElements(const CKvxObject& control) {
  BindControl(control);
  // The values the elements share; a name they do not agree on shows no value.
  std::map<std::string, std::string> shown;
  std::vector<std::string> differing;
  for (std::size_t e = 0; e < m_elements.size(); ++e) {
    const std::map<std::string, std::string> own = ValuesOf(m_elements[e]->m_mmInControl);
    for (int p = 0; p < control.GetPropertyCount(); ++p) {
      const Property& property = control.GetProperty(p);
      const auto found = own.find(property.m_name);
      const std::string& value = found != own.end() ? found->second : property.m_defaultValue;
      if (e == 0) shown[property.m_name] = value;
      else if (shown[property.m_name] != value) differing.push_back(property.m_name);
    }
  }
  m_manager->SetData(shown, differing);
  if (m_grid) m_grid->SetPropertyItemManager(m_manager.get());
}

void CKvcPropertyPage::OnItemChanged(const CPropertyItem& item) {
  if (!m_manager) return;
  const Property& p = m_manager->GetControl().GetProperty(item.GetIdentifier());
  const std::string value = m_manager->ValueOf(item);
  // Only the edited property changes: hidden rows, names the package does
  // not describe and the other elements' own values stay as they are.
  auto edit = [&](const std::string& text) {
    std::map<std::string, std::string> values = ValuesOf(text);
    // Going back to the default removes the name instead of storing it. With default 10, editing
    // 12 to 10 erases the entry, which keeps the text down to real differences.
    if (value == p.m_defaultValue) values.erase(p.m_name);
    else values[p.m_name] = value;
    return CKvcControl::PropertiesToString(values);
  };
  if (m_elements.empty()) {
    m_propertyText = edit(m_propertyText);
  } else {
    for (CElement* element : m_elements) element->SetMMInControl(edit(element->m_mmInControl));
    // The elements may still differ in other properties; the page's own text follows the first
    // one.
    m_propertyText = m_elements.front()->m_mmInControl;
  }
  // The edit has just given every element the same value, so a row marked as having no common
  // value loses that mark.
  if (CPropertyItem* shown = m_manager->FindPropertyItem(item.GetIdentifier())) shown->SetStyle(kStyleOwn);
  // Sent last, so an owner reading the elements or the text in its handler finds the new value.
  if (m_owner) ui::SendMessage(m_owner, WM_PROPERTY_ITEM_CHANGED, 0, 0);
}

// ---- dialog ----

CKvcControlPropertyDlg::CKvcControlPropertyDlg(const CKvxObject& control, std::string propertyText,
                                               CQuestionnaire* questionnaire, wxWindow* parent)
    : CDialog(DialogTemplate(), parent),
      m_control(control),
      m_propertyText(std::move(propertyText)),
      m_questionnaire(questionnaire) {}

bool CKvcPropertyPage::OnInitDialog() {
  CDialog::OnInitDialog();
  return false;
}

bool CKvcControlPropertyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  wxWindow* window = GetSafeHwnd();
  wxRect area(wxPoint(0, 0), window->GetClientSize());
  // The page ends 10 pixels above the OK button: with the button at y = 580 it is 570 high.
  if (wxWindow* ok = GetDlgItem(IDOK)) area.height = ok->GetPosition().y - 10;
  // The page deletes itself with the dialog's window.
  m_page = new CKvcPropertyPage(window, m_questionnaire);
  // The page reports each edit to this window. Nothing is done with it, because the text is
  // fetched once, in OnOK.
  ui::BindMessage(*window, WM_PROPERTY_ITEM_CHANGED, [](ui::WPARAM, ui::LPARAM) -> ui::LRESULT { return 0; });
  m_page->MoveWindow(area);
  m_page->SetControl(m_control, m_propertyText);
  if (wxWindow* page = m_page->GetSafeHwnd()) page->Show();
  return true;
}

void CKvcControlPropertyDlg::OnOK() {
  if (m_page) {
    // A row still being edited ends first, as a click on OK ends it.
    if (CPropertyListCtrl* grid = m_page->GetGrid()) grid->CommitEdit();
    m_propertyText = m_page->GetPropertyText();
  }
  // Dropped before the dialog ends, since the page goes with the window and the pointer would
  // dangle.
  m_page = nullptr;
  EndDialog(IDOK);
}

}  // namespace duvodi

namespace duvodi {

// The page's text is not fetched, so the dialog keeps the one it was constructed with and all
// edits are dropped.
void CKvcControlPropertyDlg::OnCancel() {
  m_page = nullptr;
  EndDialog(IDCANCEL);
}

}  // namespace duvodi
