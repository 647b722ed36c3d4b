// CElementPage: the general page "Général" of the element property sheet:
// the element's question, its caption and the caption's two flags, colours,
// font, transparency, alignment, border, sub-form position, and its place
// and size in whole pixels.
#pragma once

#include <memory>
#include <string>

#include "authoring/properties/elements/ElementPropertyPage.h"

class CElement;
class CQuestionnaire;

namespace duvodi {

class CElementPage : public CElementPropertyPage {
 public:
  enum : int {
    IDD = 107,
    IDC_BACK = 1000,
    IDC_FORE = 1001,
    IDC_FONT = 1002,
    IDC_BACK_SWATCH = 1004,
    IDC_FORE_SWATCH = 1005,
    IDC_HEIGHT = 1006,
    IDC_CAPTION = 1008,
    IDC_BORDER = 1009,
    IDC_LEFT = 1010,
    IDC_TOP = 1011,
    IDC_WIDTH = 1012,
    IDC_ALIGNMENT = 1013,
    IDC_FONT_NAME = 1014,
    IDC_FROM_QUESTIONNAIRE = 1043,
    IDC_TRANSPARENT = 1044,
    IDC_DYNAMIC_CAPTION = 1045,
    IDC_AUTO = 1046,
    IDC_QUESTION = 1059,
    IDC_SUBFORM = 1086,
    IDC_ENLARGE = 1323,
  };

  explicit CElementPage(std::shared_ptr<CElementEditSet> set);

  // What "Question :" shows for one element: the question's shortcut, then
  // "::" and the response for a response code; empty when the question is
  // not in `questionnaire`.
  static std::string QuestionText(const CQuestionnaire* questionnaire, const CElement& element);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void BindPosition(int id);
  void PickColour(int button);
  void PickFont();
  void ShowColours();
  void EnableCaption(bool fromQuestionnaire);
  void Enlarge();
  // The edit's change notification, as typing would send it.
  void NotifyChange(int id);

  // The position field whose typed digits are refused since a refused
  // character; 0 when none.
  int m_refusingIn = 0;
};

}  // namespace duvodi
