// CEditPropertyPage ("Edition"): the size of an entry field, its columns and
// its lines, each with an up-down control. A number out of range is not
// stored; Enter on it beeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "authoring/properties/elements/ElementPropertyPage.h"
#include "nuvcmn/Element.h"

namespace duvodi {

class CEditPropertyPage : public CElementPropertyPage {
 public:
  enum : int {
    IDD = 243,
    IDC_COLUMNS = 1071,
    IDC_LINES = 1072,
    IDC_LINES_SPIN = 1073,
    IDC_COLUMNS_SPIN = 1074
  };

  explicit CEditPropertyPage(std::shared_ptr<CElementEditSet> set);
  static std::unique_ptr<CElementPropertyPage> Make(std::shared_ptr<CElementEditSet> set);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  // One number field: its range and the element member it writes.
  struct SField {
    int id = 0, spin = 0;
    int low = 0, high = 0;
    std::int16_t CElement::*member = nullptr;
    bool allEqual = true;
  };
  void Open(SField& field);
  // The field's text written into every copy when it is taken.
  bool Take(SField& field);
  void Focus(SField& field, bool gained);

  SField m_columns, m_lines;
  bool m_ready = false;
};

}  // namespace duvodi
