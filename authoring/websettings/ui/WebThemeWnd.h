// CWebThemeWnd: the theme page of the web settings.
#pragma once

#include <memory>

#include "authoring/properties/PropertyItems.h"
#include "nuvcmn/InternetOptions.h"
#include "platform/ui/Dialog.h"

namespace duvodi {

class CPropertyListCtrl;

// The theme's 22 properties in the property grid, under their four
// categories; every change writes all of them back into the theme.
class CThemePropertyManager : public CPropertyItemManager {
 public:
  CThemePropertyManager(CInternetTheme& theme, wxWindow* page);
  void SetData();
  void GetData();
  void OnItemChanged(CPropertyItem* item, CPropertyListCtrl& grid, int row) override;

 private:
  CInternetTheme& m_theme;
  wxWindow* m_page;
};

class CWebThemeWnd : public platform::ui::CDialog {
 public:
  enum : int { IDD = 367, IDC_GRID = 1002 };
  explicit CWebThemeWnd(CInternetOptions& target);
  ~CWebThemeWnd() override;
  // Rebuilds the grid on the settings' theme (a new manager).
  void LoadFromOptions();
  CPropertyListCtrl* GetGrid() const;
  CThemePropertyManager* GetManager() const { return m_manager.get(); }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  CInternetOptions& m_target;
  std::unique_ptr<CThemePropertyManager> m_manager;
};

}  // namespace duvodi
