// CButtonPropertyPage ("Bouton"): the value an action button gives when it
// is clicked, a script shown read-only in its written form and edited in
// the script editor dialog. The element keeps it in its stored form.
#pragma once

#include <memory>
#include <string>

#include "authoring/properties/elements/ElementPropertyPage.h"

namespace duvodi {

namespace scripts {
class CScriptView;
}

class CButtonPropertyPage : public CElementPropertyPage {
 public:
  enum : int { IDD = 278, IDC_VIEW = 100, IDC_EDIT_SCRIPT = 1191 };

  explicit CButtonPropertyPage(std::shared_ptr<CElementEditSet> set);
  static std::unique_ptr<CElementPropertyPage> Make(std::shared_ptr<CElementEditSet> set);

  scripts::CScriptView* View() const { return m_view; }

 protected:
  bool OnInitDialog() override;
  void OnSize(int width, int height) override;

 private:
  void EditScript();
  // The written form of a stored script (kept as it is when it does not translate).
  std::string Written(const std::string& stored) const;

  scripts::CScriptView* m_view = nullptr;
};

}  // namespace duvodi
