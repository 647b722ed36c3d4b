// CHTMLPropertyPage: the "HTML" page of the element property sheet: the
// HTML the web page puts in the element's row and cell, before and after it
// and inside its control tag, the control's input type, and whether the
// element acts as the error control and has its font written as HTML.
#pragma once

#include <cstddef>
#include <memory>

#include "authoring/properties/elements/ElementPropertyPage.h"

namespace duvodi {

class CHTMLPropertyPage : public CElementPropertyPage {
 public:
  enum : int {
    IDD = 255,
    IDC_ERROR_CONTROL = 1043,
    IDC_FONT_CODE = 1044,
    IDC_CELL = 1074,
    IDC_BEFORE = 1075,
    IDC_AFTER = 1076,
    IDC_LINE = 1077,
    IDC_ENLARGE_CELL = 1094,
    IDC_ENLARGE_BEFORE = 1095,
    IDC_ENLARGE_AFTER = 1096,
    IDC_ENLARGE_CONTROL = 1097,
    IDC_ENLARGE_INPUT_TYPE = 1098,
    IDC_CONTROL = 1173,
    IDC_INPUT_TYPE = 1174,
    IDC_ENLARGE_LINE = 1322,
  };
  // A field shows at most this many bytes of text (a one-line field, a
  // multi-line one). A longer text is shown cut and read-only, so that no
  // edit of the cut text replaces the whole one.
  static constexpr std::size_t kMaxLineText = 32767;
  static constexpr std::size_t kMaxMultiLineText = 1 << 20;

  explicit CHTMLPropertyPage(std::shared_ptr<CElementEditSet> set);

  // Whether the field `id` shows its text whole and can be edited.
  bool IsFieldEditable(int id) const;

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void Enlarge(int edit, bool multiLine);
  void NotifyChange(int id);
};

}  // namespace duvodi
