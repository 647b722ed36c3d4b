// CScreenPage: the "Général" page of the screen properties. It edits copies
// of one screen or of several at once: a value that differs between them
// shows nothing until the user sets it, and setting it sets it on all. The
// owner turns the applied copies into one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/PropertySheet.h"

class CEcran;
class CQuestionnaire;
class wxComboBox;
class wxChoice;

namespace duvodi {

class CScreenPage : public platform::ui::CPropertyPage {
 public:
  enum : int {
    IDD = 106,
    IDC_CAPTION = 1001,
    IDC_BACK = 1000,
    IDC_FORE = 1002,
    IDC_TOOLBAR_COLOUR = 1003,
    IDC_BACK_SWATCH = 1004,
    IDC_FORE_SWATCH = 1005,
    IDC_TOOLBAR_SWATCH = 1006,
    IDC_SHIFT_UP = 1047,
    IDC_TOOLBAR_POSITION = 1048,
    IDC_SHOW_DISABLED = 1049,
    IDC_PICTURE = 1062,
    IDC_PICTURE_POSITION = 1063,
    IDC_TOOLBAR_PICTURE = 1064,
    IDC_TOOLBAR_PICTURE_POSITION = 1065,
    IDC_SUBFORM = 1084,
    IDC_TAB_COLUMNS = 1085,
    IDC_TAB_ROWS = 1086,
    IDC_MAX_SUBFORMS = 1087,
  };
  using Apply = std::function<void(const std::vector<CEcran*>& copies)>;
  // `copies` are the owner's; `apply` gets them when the sheet is applied
  // with a change.
  CScreenPage(CQuestionnaire& questionnaire, std::vector<CEcran*> copies, Apply apply);

  bool IsKnown(int control) const;

 protected:
  bool OnInitDialog() override;
  bool OnApply() override;
  bool OnSetActive() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Fill();
  void Changed(const std::function<void(CEcran&)>& change);
  void PickColour(int swatch);
  void ComboChanged(int id);
  void CheckClicked(int id);
  void MixedFocus(int id, bool gained);
  wxChoice* Combo(int id) const;

  CQuestionnaire& m_questionnaire;
  std::vector<CEcran*> m_copies;
  Apply m_apply;
  bool m_modified = false;
  // Per control: the value is the same on every screen, or was set here.
  std::vector<int> m_known;
  std::uint32_t m_back = 0, m_fore = 0, m_toolbar = 0;
  std::vector<int> m_pictures;  // the resource of each picture item, -1 first
};

}  // namespace duvodi
