// CCapturePropertyPage "Media capture": where the file a respondent captures
// is stored and how that store is reached. The page is the only element page
// that can refuse to apply (a missing address, login or port). The password
// edit is masked and never shows the stored password: it stays as it is
// unless the user types a new one.
#pragma once

#include <memory>

#include "authoring/properties/elements/CaptureSettings.h"
#include "authoring/properties/elements/ElementPropertyPage.h"

namespace duvodi {

class CCapturePropertyPage : public CElementPropertyPage {
 public:
  enum : int {
    IDD = 365,
    IDC_TYPE = 1002,
    IDC_URL = 1103,
    IDC_USER = 1104,
    IDC_PASSWORD = 1105,
    IDC_PORT = 1106
  };

  explicit CCapturePropertyPage(std::shared_ptr<CElementEditSet> set);

  const SCaptureEdit& Edit() const { return m_edit; }

 protected:
  bool OnInitDialog() override;
  bool OnApply() override;

 private:
  static int IdOf(ECaptureText text);
  void EnableForType();
  void TypeChosen();
  // `typed`: a change of the edit's text, not Enter.
  void TextChanged(ECaptureText text, bool typed);
  void Focus(ECaptureText text, bool gained);
  // What the edit of `text` shows while its value is not to be written.
  std::string Shown(ECaptureText text) const;

  SCaptureEdit m_edit;
  bool m_loading = false;
  bool m_passwordTyped = false;
};

}  // namespace duvodi
