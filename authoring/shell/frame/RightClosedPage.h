// CRightClosedPage: the page of a closed question under the question page:
// its responses in a response list with a caption edit above, the options,
// the maximum and minimum number of responses and the state buttons.
#pragma once

#include "authoring/shell/frame/QuestionSubPage.h"

class wxBitmapButton;
class wxCheckBox;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

namespace duvodi {

class CResponseList;

class CRightClosedPage : public CQuestionSubPage {
 public:
  enum : int {
    IDC_CAPTION = 1069, IDC_LIST = 1102, IDC_SCALED = 1104, IDC_SEMI_OPEN = 1105, IDC_SEMI_MANDATORY = 1109,
    IDC_MULTIPLE = 1045, IDC_RANKED = 1046, IDC_MAX = 1107, IDC_MAX_LABEL = 1106, IDC_MIN = 1111,
    IDC_MIN_LABEL = 1110, IDC_LINKS = 1108, IDC_ROTATION = 1094, IDC_SEMI_OPENS = 1096,
    IDC_UP = 1005, IDC_DOWN = 1006, IDC_INSERT = 1009, IDC_DELETE = 1010, IDC_SORT = 1097
  };
  enum : std::int32_t { kDetailMax = 3, kDetailMin = 21, kDetailResponse = 1000 };
  static constexpr int kComboCap = 240;

  CRightClosedPage(wxWindow* parent, CRightQuestionPage& owner);
  void LoadQuestion() override;
  wxSize GetNeededSize() const override;
  CResponseList* List() const { return m_list; }
  wxTextCtrl* CaptionEdit() const { return m_caption; }
  // Selects a response by its row (the tree's response nodes).
  void SelectResponse(int row);
  // The page's keyboard filter; true when the key was taken.
  bool FilterKey(const wxKeyEvent& event);
  void MoveUp();
  void MoveDown();
  void Sort();

 private:
  void OnCaption();
  void OnSelectionChanged();
  void OnListChanged();
  void OnMultiple();
  void OnFlag(int id);
  void OnMaxMin(bool max);
  void OnRotation();
  void OnLinks();
  void OnSemiOpens();
  void UpdateVisibility();
  void UpdateCombos();
  void UpdateFlags();
  void UpdateRotationButton();
  void LayoutPage();
  int ItemCount() const;
  struct Column {
    int width = 145;      // the options and buttons
    int labelWidth = 84;  // the labels of the max and min combos
  };
  Column MeasureColumn() const;
  static constexpr int kComboWidth = 60, kIconColumn = 35, kListWidth = 200, kListRows = 6;

  wxTextCtrl* m_caption = nullptr;
  CResponseList* m_list = nullptr;
  wxCheckBox* m_scaled = nullptr;
  wxCheckBox* m_semiOpen = nullptr;
  wxCheckBox* m_semiMandatory = nullptr;
  wxCheckBox* m_multiple = nullptr;
  wxCheckBox* m_ranked = nullptr;
  wxStaticText* m_maxLabel = nullptr;
  wxStaticText* m_minLabel = nullptr;
  wxComboBox* m_max = nullptr;
  wxComboBox* m_min = nullptr;
  wxButton* m_links = nullptr;
  wxButton* m_rotation = nullptr;
  wxButton* m_semiOpens = nullptr;
  wxBitmapButton* m_icons[5] = {};
  bool m_maxFollowsCount = false;
  bool m_maxAboveDefault = false;
  bool m_editingCaption = false;
};

}  // namespace duvodi
