// CListPropertyPage ("Listes"): the list elements' item sorting, how many
// items they show and how hierarchical items are displayed.
#pragma once

#include <memory>

#include "authoring/properties/elements/ElementPropertyPage.h"

namespace duvodi {

class CListPropertyPage : public CElementPropertyPage {
 public:
  enum : int {
    IDD = 268,
    IDC_HIERARCHY = 1002,
    IDC_VISIBLE = 1103,
    IDC_SORT = 1170,
    IDC_VISIBLE_SPIN = 1331
  };

  explicit CListPropertyPage(std::shared_ptr<CElementEditSet> set);
  static std::unique_ptr<CElementPropertyPage> Make(std::shared_ptr<CElementEditSet> set);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  bool m_ready = false;
};

}  // namespace duvodi
