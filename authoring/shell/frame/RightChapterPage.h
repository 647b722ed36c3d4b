// CRightChapterPage: the right-pane page of a chapter: its captions and
// versions, how the chapter and its questions show at data entry, its
// visibility in the analysis program, the rotation of its questions and its
// voice-server number. Each change is one undo step.
#pragma once

#include <cstdint>
#include <functional>

#include "authoring/shell/frame/RightPage.h"

class wxButton;
class wxCheckBox;
class wxRadioButton;

namespace duvodi {

class CRightChapterPage : public CRightPage {
 public:
  enum : int {
    IDC_SHOW_ALL = 1353, IDC_HIDE_CHAPTER = 1354, IDC_HIDE_ALL = 1355, IDC_VISIBLE_ANALYSIS = 1045,
    IDC_ROTATION = 1095, IDC_IVR = 1096
  };
  CRightChapterPage(wxWindow* parent, CQuestionnaireDocument& document);
  // The radio of the display mode: 0 show all, 1 hide the chapter only, 2 hide all.
  int GetDisplayRadio() const;
  static int DisplayRadio(bool visible, bool stops) { return !visible ? 2 : stops ? 0 : 1; }

  // Called after edits the tree shows.
  std::function<void()> m_repaintTree;

 protected:
  void LoadDetails(const CQuestion& question) override;

 private:
  void Edit(const std::function<void(CQuestion&)>& change) { EditShown(0, change); }
  void OnDisplay(int radio);
  void OnRotation();
  void OnIVR();
  void UpdateButtons(const CQuestion& question);
  wxRadioButton* m_display[3] = {};
  wxCheckBox* m_visibleAnalysis = nullptr;
  wxButton* m_rotation = nullptr;
  wxButton* m_ivr = nullptr;
  bool m_loading = false;
};

}  // namespace duvodi
