/*
 * Shows a web theme in a property grid and writes edits back into it. A static table lists
 * categories and rows, and the manager turns each row into a grid item whose identifier is the
 * theme property's number, the link used when copying in either direction. LoadFromOptions makes a
 * manager, fills it from the theme and then hands it to the grid. An edit returns through
 * OnItemChanged, which updates the theme before it tells the page. The window owns the manager and
 * the grid has a plain pointer to it, so the grid is detached before a manager is replaced or
 * destroyed.
 */
#include "authoring/websettings/ui/WebThemeWnd.h"

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "nuvcmn/InternetTheme.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

std::string Text(unsigned id) { return platform::strings::LoadString(id); }

// The grid's categories and rows: caption string, then the theme property of each row.
struct SThemeRow {
  unsigned caption;
  int property;
};
struct SThemeCategory {
  unsigned caption;
  std::vector<SThemeRow> rows;
};

const std::vector<SThemeCategory>& ThemeCategories() {
  using T = CInternetTheme;
  // Built at the first call and kept, so the returned reference stays valid. Row order need not
  // follow the property numbers, since items are found again by identifier.
  static const std::vector<SThemeCategory> categories = {
      {64219,
       {{64197, T::FontFamily},
        {64198, T::BaseFontSize},
        {64230, T::LargeFontSize},
        {64199, T::NormalFontSize},
        {64231, T::SmallFontSize},
        {64200, T::LineHeight}}},
      {64220, {{64204, T::BorderWidth}, {64205, T::BorderRadius}}},
      {64221, {{64206, T::HorizontalPadding}, {64207, T::VerticalPadding}}},
      {64222,
       {{64196, T::White},
        {64195, T::Black},
        {64208, T::Primary},
        {64209, T::DarkPrimary},
        {64210, T::LightPrimary},
        {64211, T::Secondary},
        {64212, T::DarkSecondary},
        {64213, T::LightSecondary},
        {64214, T::Neutral},
        {64215, T::DarkNeutral},
        {64216, T::LightNeutral},
        {64218, T::Error}}},
  };
  return categories;
}

ui::CDialogTemplate ThemeTemplate() {
  ui::CDialogTemplate t;
  t.id = CWebThemeWnd::IDD;
  t.child = true;
  t.cx = 380;
  t.cy = 271;
  t.controls = {{CWebThemeWnd::IDC_GRID, ui::CtrlKind::Custom, "", 7, 6, 366, 257, 0}};
  return t;
}

}  // namespace

// ---- CThemePropertyManager -------------------------------------------------------------

CThemePropertyManager::CThemePropertyManager(CInternetTheme& theme, wxWindow* page)
    : m_theme(theme), m_page(page) {
  for (const SThemeCategory& c : ThemeCategories()) {
    CPropertyItemCategory* category = AddCategory(Text(c.caption));
    category->SetVisible(true);
    for (const SThemeRow& row : c.rows) {
      // The item's class chosen here decides how SetData and GetData later treat it: they test for
      // a colour item instead of asking the theme again. The cast gives both branches one pointer
      // type.
      CPropertyItem* item =
          CInternetTheme::IsPropertyColor(row.property)
              ? category->Add<CPropertyItemColor>(Text(row.caption))
              : static_cast<CPropertyItem*>(category->Add<CPropertyItemString>(Text(row.caption)));
      item->SetIdentifier(static_cast<std::int16_t>(row.property));
    }
  }
}

void CThemePropertyManager::SetData() {
  // Walks the property numbers, not the rows; a number without a row in the table is skipped.
  for (int id = 0; id < CInternetTheme::PropCount; ++id) {
    CPropertyItem* item = FindPropertyItem(static_cast<std::int16_t>(id));
    if (!item) continue;
    if (auto* colour = dynamic_cast<CPropertyItemColor*>(item))
      colour->SetColour(m_theme.GetPropertyColor(id));
    else
      item->SetValueText(m_theme.GetPropertyString(id));
    item->SetStyle(kStyleOwn);
  }
}

void CThemePropertyManager::GetData() {
  for (int id = 0; id < CInternetTheme::PropCount; ++id) {
    CPropertyItem* item = FindPropertyItem(static_cast<std::int16_t>(id));
    if (!item) continue;
    if (auto* colour = dynamic_cast<CPropertyItemColor*>(item))
      m_theme.SetPropertyColor(id, colour->GetColour());
    else
      m_theme.SetPropertyString(id, item->GetValueText());
  }
}

// The arguments are ignored because GetData copies the whole set of items. The theme is written
// first, so whoever handles the message already finds the new values there.
void CThemePropertyManager::OnItemChanged(CPropertyItem*, CPropertyListCtrl&, int) {
  GetData();
  if (m_page) ui::SendMessage(m_page, WM_PROPERTY_ITEM_CHANGED, 0, 0);
}

// ---- CWebThemeWnd -----------------------------------------------------------------------

CWebThemeWnd::CWebThemeWnd(CInternetOptions& target) : CDialog(ThemeTemplate()), m_target(target) {}

// Members are destroyed before the base class, so m_manager would go while the base dialog still
// stands. Without a window there is no grid to detach.
CWebThemeWnd::~CWebThemeWnd() {
  // The grid must not keep a manager that goes first.
  if (!GetSafeHwnd()) return;
  if (CPropertyListCtrl* grid = GetGrid()) {
    grid->ResetContent();
    grid->SetPropertyItemManager(nullptr);
  }
}

wxWindow* CWebThemeWnd::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_GRID) return nullptr;
  const wxRect r = MapDialogRect({control.x, control.y, control.cx, control.cy});
  return new CPropertyListCtrl(parent, WxIdOf(control.id), r.GetPosition(), r.GetSize());
}

CPropertyListCtrl* CWebThemeWnd::GetGrid() const { return Item<CPropertyListCtrl>(IDC_GRID); }

bool CWebThemeWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  // The handler only answers 0: the manager has already stored the edit in the theme when it sends
  // this message.
  ui::BindMessage(*GetSafeHwnd(), WM_PROPERTY_ITEM_CHANGED,
                  [](ui::WPARAM, ui::LPARAM) { return ui::LRESULT(0); });
  return true;
}

void CWebThemeWnd::LoadFromOptions() {
  CPropertyListCtrl* grid = GetGrid();
  if (!grid) return;
  grid->ResetContent();
  // Must come before the assignment to m_manager, which destroys the previous manager.
  grid->SetPropertyItemManager(nullptr);
  m_manager = std::make_unique<CThemePropertyManager>(m_target.Theme, GetSafeHwnd());
  // Values go in before the grid receives the manager, so it never starts on unfilled items.
  m_manager->SetData();
  grid->SetPropertyItemManager(m_manager.get());
}

}  // namespace duvodi
