// CWebKvpWnd: the extension package properties page of the web settings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "authoring/properties/PropertyItems.h"
#include "nuvcmn/InternetOptions.h"
#include "platform/ui/Dialog.h"

class CKvxObject;

namespace duvodi {

class CPropertyListCtrl;

// What the web settings know of the extension packages: the package box's
// entries, the description of a package by name (the questionnaire's
// resource first, then the installed one) and the questionnaire's resources
// a resource property can name.
struct SKvpPackages {
  std::vector<std::string> names;
  std::function<const CKvxObject*(const std::string& name)> find;
  std::vector<std::string> media;
};

// A yes/no property of a package: "Non" then "Oui".
class CPropertyItemListYesNoKvp : public CPropertyItemList {
 public:
  using CPropertyItemList::CPropertyItemList;
  std::string GetChoiceText(int index) const override;
};

// Binds the grid to a package and to the settings, which keep only the
// values that differ from the package's defaults.
class CKvpPropertyManager : public CPropertyItemManager {
 public:
  CKvpPropertyManager(CInternetOptions& target, const CKvxObject& package,
                      const std::vector<std::string>& media, wxWindow* page);
  void SetData(const std::map<std::string, std::string>& values);
  void OnItemChanged(CPropertyItem* item, CPropertyListCtrl& grid, int row) override;
  // The value text an item stands for, as the settings keep it.
  std::string ValueOf(const CPropertyItem& item) const;

 private:
  CInternetOptions& m_target;
  const CKvxObject& m_package;
  const std::vector<std::string>& m_media;
};

class CWebKvpWnd : public platform::ui::CDialog {
 public:
  enum : int { IDD = 368, IDC_GRID = 1002 };
  CWebKvpWnd(CInternetOptions& target, const SKvpPackages& packages);
  ~CWebKvpWnd() override;
  // Rebuilds the grid for the settings' main package; empty when none is found.
  void LoadFromOptions();
  CPropertyListCtrl* GetGrid() const;
  CKvpPropertyManager* GetManager() const { return m_manager.get(); }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  CInternetOptions& m_target;
  const SKvpPackages& m_packages;
  std::unique_ptr<CKvpPropertyManager> m_manager;
};

}  // namespace duvodi
