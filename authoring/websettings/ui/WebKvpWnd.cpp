/*
 * Shows the properties of the chosen extension package in a property grid and writes edits back to
 * the web settings. LoadFromOptions finds the package by the settings' MainKvp, builds a manager
 * with one item per supported visible property, gives the items their values and attaches the
 * manager to the grid. An edit comes back through OnItemChanged, which turns the item into text
 * with ValueOf and stores or removes it. Throughout, an item's identifier is the index of its
 * property in the package, which also serves the grid's requests for list choices.
 */
#include "authoring/websettings/ui/WebKvpWnd.h"

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace ui = platform::ui;
using Property = CKvxObject::CKvxProperty;

namespace {

std::string Text(unsigned id, const std::string& french) {
  std::string text;
  return platform::strings::LoadString(id, text) ? text : french;
}

// A text property with options is edited as a list. The constructor, SetData and ValueOf must all
// decide this the same way, because the last two cast the item to the class the constructor chose.
bool IsList(const Property& p) { return p.GetOptionCount() > 0; }

}  // namespace

// The index is also the meaning of the value: 1 is stored as "1", 0 as "0". Other indexes give an
// empty text.
std::string CPropertyItemListYesNoKvp::GetChoiceText(int index) const {
  if (index == 0) return Text(63539, "Non");
  if (index == 1) return Text(63555, "Oui");
  return {};
}

// ---- CKvpPropertyManager ---------------------------------------------------------------

CKvpPropertyManager::CKvpPropertyManager(CInternetOptions& target, const CKvxObject& package,
                                         const std::vector<std::string>& media, wxWindow* page)
    : m_target(target), m_package(package), m_media(media) {
  // Going through the categories outside and the properties inside groups the items by category
  // while keeping the package's order within each one.
  for (int c = 0; c < package.GetPropCategoryCount(); ++c) {
    CPropertyItemCategory* category = nullptr;
    for (int i = 0; i < package.GetPropertyCount(); ++i) {
      const Property& p = package.GetProperty(i);
      if (p.m_category != c || !p.m_visible) continue;
      // The row is added at the first visible property, so a category without one gets no row.
      if (!category) {
        const std::string& name = package.GetPropCategory(c).m_name;
        category = AddCategory(name.empty() ? Text(63994, "Divers") : name);
        category->SetVisible(true);
      }
      std::unique_ptr<CPropertyItem> item;
      switch (p.m_type) {
        case Property::kText:
        case Property::kText1:
          if (IsList(p))
            item = std::make_unique<CPropertyItemDynamicList>(p.m_caption, page);
          else
            item = std::make_unique<CPropertyItemString>(p.m_caption);
          break;
        case Property::kColour:
          item = std::make_unique<CPropertyItemThemeColor>(p.m_caption);
          break;
        case Property::kYesNo:
          item = std::make_unique<CPropertyItemListYesNoKvp>(p.m_caption);
          break;
        case Property::kResource:
          item = std::make_unique<CPropertyItemDynamicList>(p.m_caption, page);
          break;
        default:
          continue;  // the category keeps its row
      }
      item->SetVisible(true);
      // This index leads back to the property in SetData, ValueOf, OnItemChanged and the choices
      // request. It must fit in 16 bits.
      item->SetIdentifier(static_cast<std::int16_t>(i));
      category->AddItem(std::move(item));
    }
  }
}

void CKvpPropertyManager::SetData(const std::map<std::string, std::string>& values) {
  for (const auto& category : GetCategories()) {
    for (const auto& item : category->GetItems()) {
      const Property& p = m_package.GetProperty(item->GetIdentifier());
      auto stored = values.find(p.m_name);
      // A property without a stored value shows the package's default, which matches OnItemChanged
      // not storing defaults.
      const std::string& value = stored != values.end() ? stored->second : p.m_defaultValue;
      switch (p.m_type) {
        case Property::kColour:
          static_cast<CPropertyItemThemeColor&>(*item).SetValue(value, m_target.Theme);
          break;
        // Only a value that reads as the number 1 selects "Oui"; "0" and "2" both show "Non".
        case Property::kYesNo:
          static_cast<CPropertyItemList&>(*item).SetSelectedIndex(
              CStaticTools::ToLong(value) == 1 ? 1 : 0);
          break;
        case Property::kResource: {
          auto& list = static_cast<CPropertyItemList&>(*item);
          // No resource is entry 0, "Aucun".
          if (value.empty()) {
            list.SetSelectedIndex(0);
            break;
          }
          // A name that no listed resource has keeps the selection.
          for (std::size_t r = 0; r < m_media.size(); ++r)
            if (m_media[r] == value) {
              list.SetValueText(value);
              // One more than the position in m_media because "Aucun" comes first: with "a.png"
              // and "b.png", the value "b.png" selects entry 2.
              list.SetSelectedIndex(static_cast<int>(r) + 1);
              break;
            }
          break;
        }
        default:
          if (IsList(p))
            static_cast<CPropertyItemList&>(*item).SetSelectedIndex(p.GetOptionIndex(value));
          else
            item->SetValueText(value);
          break;
      }
      item->SetStyle(kStyleOwn);
    }
  }
}

// The reverse of SetData. Lists give the option's value, not the name shown in the grid, and an
// index out of range gives an empty text.
std::string CKvpPropertyManager::ValueOf(const CPropertyItem& item) const {
  const Property& p = m_package.GetProperty(item.GetIdentifier());
  switch (p.m_type) {
    case Property::kColour:
      return static_cast<const CPropertyItemThemeColor&>(item).GetText();
    case Property::kYesNo:
      return static_cast<const CPropertyItemList&>(item).GetSelectedIndex() == 1 ? "1" : "0";
    case Property::kResource: {
      const int index = static_cast<const CPropertyItemList&>(item).GetSelectedIndex();
      // Entry 2 gives m_media[1]; "Aucun" and no selection both give an empty text.
      return index >= 1 && index <= static_cast<int>(m_media.size())
                 ? m_media[static_cast<std::size_t>(index) - 1]
                 : std::string();
    }
    default:
      if (IsList(p)) {
        const int index = static_cast<const CPropertyItemList&>(item).GetSelectedIndex();
        return index >= 0 && index < p.GetOptionCount() ? p.GetOptionValueFromIndex(index)
                                                        : std::string();
      }
      return item.GetValueText();
  }
}

void CKvpPropertyManager::OnItemChanged(CPropertyItem* item, CPropertyListCtrl& grid, int) {
  if (!item) return;
  if (grid.GetParent()) ui::SendMessage(grid.GetParent(), WM_PROPERTY_ITEM_CHANGED, 0, 0);
  const Property& p = m_package.GetProperty(item->GetIdentifier());
  // With a default of "1", choosing "Non" stores "0"; choosing "Oui" again gives "1", equal to the
  // default, and the stored entry is removed.
  const std::string text = ValueOf(*item);
  // The settings keep only what differs from the package's default.
  if (text == p.m_defaultValue)
    m_target.RemoveKvpProperty(p.m_name);
  else
    m_target.SetKvpProperty(p.m_name, text);
}

// ---- CWebKvpWnd ------------------------------------------------------------------------

namespace {

ui::CDialogTemplate KvpTemplate() {
  ui::CDialogTemplate t;
  t.id = CWebKvpWnd::IDD;
  t.child = true;
  t.cx = 380;
  t.cy = 271;
  t.controls = {{CWebKvpWnd::IDC_GRID, ui::CtrlKind::Custom, "", 7, 6, 366, 257, 0}};
  return t;
}

}  // namespace

// Both arguments are kept by reference and must outlive the page. In return, each load sees the
// current package list and settings.
CWebKvpWnd::CWebKvpWnd(CInternetOptions& target, const SKvpPackages& packages)
    : CDialog(KvpTemplate()), m_target(target), m_packages(packages) {}

CWebKvpWnd::~CWebKvpWnd() {
  // The grid must not keep a manager that goes first.
  if (!GetSafeHwnd()) return;
  // m_manager is destroyed after this body but before the CDialog base, so the grid is emptied and
  // detached here.
  if (CPropertyListCtrl* grid = GetGrid()) {
    grid->ResetContent();
    grid->SetPropertyItemManager(nullptr);
  }
}

wxWindow* CWebKvpWnd::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_GRID) return nullptr;
  const wxRect r = MapDialogRect({control.x, control.y, control.cx, control.cy});
  return new CPropertyListCtrl(parent, WxIdOf(control.id), r.GetPosition(), r.GetSize());
}

CPropertyListCtrl* CWebKvpWnd::GetGrid() const { return Item<CPropertyListCtrl>(IDC_GRID); }

bool CWebKvpWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  wxWindow* page = GetSafeHwnd();
  // Nothing to do on the page: the manager itself writes the change to the settings.
  ui::BindMessage(*page, WM_PROPERTY_ITEM_CHANGED,
                  [](ui::WPARAM, ui::LPARAM) { return ui::LRESULT(0); });
  // The first parameter is the property index and the second the vector to fill; the answer is 1
  // when it was filled and 0 when the request could not be met.
  ui::BindMessage(*page, WM_PROPERTY_REQUEST_CHOICES, [this](ui::WPARAM w, ui::LPARAM l) {
    // Looked up at each request, so the choices follow the settings' current package.
    const CKvxObject* package = m_packages.find ? m_packages.find(m_target.MainKvp) : nullptr;
    auto* choices = ui::FromParam<std::vector<std::string>>(l);
    const int index = static_cast<int>(w);
    if (!package || !choices || index < 0 || index >= package->GetPropertyCount())
      return ui::LRESULT(0);
    const Property& p = package->GetProperty(index);
    if (p.m_type == Property::kResource) {
      // Must stay the first entry, since SetData and ValueOf count the resources from 1.
      choices->push_back(Text(63456, "Aucun"));
      for (const std::string& name : m_packages.media) choices->push_back(name);
    } else {
      for (int o = 0; o < p.GetOptionCount(); ++o) choices->push_back(p.GetOptionName(o));
    }
    return ui::LRESULT(1);
  });
  return true;
}

void CWebKvpWnd::LoadFromOptions() {
  CPropertyListCtrl* grid = GetGrid();
  if (!grid) return;
  // The grid lets go of its items and manager before the manager is deleted, otherwise it would
  // hold pointers to freed items.
  grid->ResetContent();
  grid->SetPropertyItemManager(nullptr);
  m_manager.reset();
  // An unset find counts as no package; calling an empty std::function would throw.
  const CKvxObject* package = m_packages.find ? m_packages.find(m_target.MainKvp) : nullptr;
  if (!package) return;
  m_manager =
      std::make_unique<CKvpPropertyManager>(m_target, *package, m_packages.media, GetSafeHwnd());
  // Values go in before the grid receives the manager, so it starts with filled items.
  m_manager->SetData(m_target.KvpProperties);
  grid->SetPropertyItemManager(m_manager.get());
}

}  // namespace duvodi
