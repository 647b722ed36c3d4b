// The questionnaire's questions as trees: CSelQuestionDlg (162) picks one
// question under a filter kind, CSelQuestionsDlg (229) an ordered list of
// questions, and CQuestionInfoDlg (209), modeless, shows one question's
// texts, type and responses. A question the filter does not allow shows
// image 14 and cannot be chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/shell/AlignControls.h"

class CQuestion;
class CQuestionnaire;
class wxListCtrl;
class wxTreeCtrl;
class wxTreeItemId;

namespace duvodi {
class CUtilArbre;
}

namespace platform::ui {
class CMultiTree;
}

namespace nuvratools {

class CToolsData;

inline constexpr int kNotAllowedImage = 14;

// The parent of each question in a picker's tree: for a level L > 1 the
// last question of level L - 1 before it, else the root (-1).
std::vector<int> PickerParents(const CQuestionnaire& q);

// Whether `question` passes the single picker's filter `kind` (0 to 7).
bool PassesQuestionFilter(const CQuestion& question, int kind);

class CSelQuestionDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 162, IDC_TREE = 1015 };
  CSelQuestionDlg(const CQuestionnaire& questionnaire, int filterKind, int preselected = -1,
                  wxWindow* parent = nullptr);
  ~CSelQuestionDlg() override;
  // After OK: the chosen question's index.
  int GetSelectedQuestion() const { return m_chosen; }
  wxTreeCtrl* Tree() const { return m_tree; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  const CQuestionnaire& m_questionnaire;
  int m_filter;
  int m_preselected;
  int m_chosen = -1;
  std::unique_ptr<duvodi::CUtilArbre> m_icons;
  wxTreeCtrl* m_tree = nullptr;
};

class CSelQuestionsDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 229,
    IDC_QUESTIONS = 1015,
    IDC_CHOSEN = 1016,
    IDC_ADD = 1036,
    IDC_REMOVE = 1035,
    IDC_ADD_ALL = 1038,
    IDC_REMOVE_ALL = 1037,
    IDC_LAYOUT = 1044,
  };
  // `title`: a text, or empty for the resource's.
  CSelQuestionsDlg(CToolsData& data, wxWindow* parent = nullptr, std::string title = {});
  ~CSelQuestionsDlg() override;

  // Given in as the first choice, given back after OK.
  std::vector<int> m_chosen;
  // 0 every question, 1 open questions only.
  std::int16_t m_filter = 0;
  // Start from the questions of the column layout.
  bool m_fromLayout = false;

  bool IsAllowed(int index) const;
  bool IsChosen(int index) const;
  platform::ui::CMultiTree* QuestionTree() const { return m_tree; }
  platform::ui::CMultiTree* ChosenTree() const { return m_list; }
  // The question indexes the chosen list shows, top to bottom.
  std::vector<int> ChosenShown() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Append(int index);
  void OnAdd();
  void OnAddAll();
  void OnRemove();
  void OnLayout();
  // The exported columns' questions of the survey's data map, in column
  // order; false when the map does not load (or is not valid when checked).
  bool LayoutQuestions(bool check, std::vector<int>& indexes);

  CToolsData& m_data;
  const CQuestionnaire& m_questionnaire;
  std::string m_title;
  std::unique_ptr<duvodi::CUtilArbre> m_treeIcons, m_listIcons;
  platform::ui::CMultiTree* m_tree = nullptr;
  platform::ui::CMultiTree* m_list = nullptr;
};

class CQuestionInfoDlg : public platform::ui::CDialog, public CAlignControls {
 public:
  enum { IDD = 209, IDC_SHORTCUT = 1005, IDC_LONG = 1002, IDC_SHORT = 1003, IDC_TYPE = 1004, IDC_LIST = 1142 };
  // Creates the window at once; it deletes itself once destroyed, after
  // telling `closed` (the owner's list of open windows).
  CQuestionInfoDlg(const CQuestion& question, std::uint32_t language, wxWindow* owner,
                   std::function<void(CQuestionInfoDlg*)> closed = {});
  ~CQuestionInfoDlg() override;
  const CQuestion& Question() const { return m_question; }
  // The type text of a question (64277 to 64282, empty for other kinds).
  static std::string TypeText(const CQuestion& question);
  // Where the next window goes: from (10, 10), 40 pixels right and down
  // each time, a coordinate that would leave the screen starting again at 40.
  static wxPoint NextCascade(const wxSize& window, const wxSize& screen);
  static void ResetCascade();

  wxWindow* GetAlignWindow() override { return GetSafeHwnd(); }

 protected:
  bool OnInitDialog() override;
  void OnSize(int width, int height) override;
  void OnCancel() override;
  void PostNcDestroy() override;

 private:
  void ResizeControls();

  const CQuestion& m_question;
  std::uint32_t m_language;
  wxWindow* m_owner;
  std::function<void(CQuestionInfoDlg*)> m_closed;
  wxListCtrl* m_list = nullptr;
  std::string m_long, m_short, m_shortcut, m_type;
};

}  // namespace nuvratools
