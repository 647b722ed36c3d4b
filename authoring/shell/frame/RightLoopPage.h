// CRightLoopPage: the right-pane page of a loop: its captions, the kind of
// loop, its display and analysis options, the probability base, the
// rotation of its items and the rows (items) the loop runs over.
#pragma once

#include <cstdint>
#include <functional>

#include "authoring/shell/frame/RightPage.h"

class wxBitmapButton;
class wxButton;
class wxKeyEvent;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace duvodi {

class CResponseList;

class CRightLoopPage : public CRightPage {
 public:
  enum : int {
    IDC_TABLE = 1125, IDC_EACH = 1126, IDC_PRELIMINARY = 1127, IDC_COUNT = 1128, IDC_VISIBLE = 1094,
    IDC_STOPS = 1044, IDC_VISIBLE_ANALYSIS = 1045, IDC_DEVELOP = 1129, IDC_PROBABILITY = 1130,
    IDC_BASE = 1104, IDC_BASE_LABEL = 1109, IDC_ROTATION = 1095, IDC_ITEMS = 1102, IDC_ITERATIONS = 1107,
    IDC_CAPTION = 1069, IDC_LINKS = 1108, IDC_UP = 1005, IDC_DOWN = 1006, IDC_INSERT = 1009, IDC_DELETE = 1010,
    IDC_SORT = 1098
  };
  enum : std::int32_t { kDetailIterations = 3, kDetailBase = 11, kDetailItem = 1000 };
  CRightLoopPage(wxWindow* parent, CQuestionnaireDocument& document);
  // Selects that row of the list and scrolls to it.
  void SelectItem(int item);
  int GetSelectedItem() const;
  CResponseList* GetItemList() const { return m_items; }
  wxTextCtrl* CaptionEdit() const { return m_caption; }
  // The page's keyboard filter; true when the key was taken.
  bool FilterKey(const wxKeyEvent& event);
  void MoveUp();
  void MoveDown();
  // Whether "stops at data entry" can be ticked for a loop type.
  static bool StopsEnabled(int type) { return type == 3 || type == 4; }

  std::function<void()> m_repaintTree;

 protected:
  void LoadDetails(const CQuestion& question) override;

 private:
  void Edit(std::int32_t detail, const std::function<void(CQuestion&)>& change) { EditShown(detail, change); }
  void OnCaption();
  void OnSelectionChanged();
  void OnLinks();
  void UpdateButtons();
  void OnType(int type);
  void OnFlag(int id);
  void OnBase();
  void OnRotation();
  void OnItemsChanged();
  void OnIterations();
  void UpdateIterations();
  wxRadioButton* m_types[4] = {};
  wxRadioButton* m_noType = nullptr;
  wxCheckBox* m_flags[5] = {};
  wxStaticText* m_baseLabel = nullptr;
  wxTextCtrl* m_base = nullptr;
  wxButton* m_rotation = nullptr;
  CResponseList* m_items = nullptr;
  wxComboBox* m_iterations = nullptr;
  wxTextCtrl* m_caption = nullptr;
  wxButton* m_links = nullptr;
  wxBitmapButton* m_icons[5] = {};
  bool m_editingCaption = false;
  bool m_iterationsFollowCount = false;
  bool m_loading = false;
};

}  // namespace duvodi
