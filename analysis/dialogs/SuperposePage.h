// CCalSuperposePage: page 224 of "Create a variable", "By superposing
// questions": closed questions laid on one list of items by response
// position. Items are renamed in place, moved with the buttons or Alt+Up and
// Alt+Down and go with Delete; questions come through the question choice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/variables/Superpose.h"
#include "platform/ui/Dialog.h"

class wxTreeCtrl;
class wxTreeEvent;
class wxKeyEvent;

namespace zizuzoz {

class CEtude;
class CQuestionAna;

class CCalSuperposePage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 224,
    IDC_CUMULATE = 1075,
    IDC_ITEMS = 1069,
    IDC_QUESTIONS = 1058,
    IDC_ADD = 1123,
    IDC_DELETE_ITEM = 1124,
    IDC_DELETE_QUESTION = 1007,
    IDC_UP = 1001,
    IDC_DOWN = 1002,
  };
  CCalSuperposePage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal);

  // The questions as the choice gives them, in order: one already there
  // stops the addition; one of another number of responses asks first.
  void AddQuestions(const std::vector<CQuestionAna*>& questions);
  void LoadDefinition(const std::string& items, const std::string& questions, bool cumulate);
  bool CheckDefinition();
  void GetDefinition(std::string& items, std::string& questions, bool& cumulate);
  bool ComputeData(std::vector<std::int16_t>& block, int& width);

  const std::vector<SSuperposeItem>& Items() const { return m_items; }
  const std::vector<CQuestionAna*>& Questions() const { return m_questions; }
  wxTreeCtrl* ItemTree() const;
  wxTreeCtrl* QuestionTree() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Fill(int selectItem);
  int SelectedIndex(wxTreeCtrl* tree) const;
  void MoveItem(bool up);
  void DeleteItem();
  void DeleteQuestion();
  void Choose();
  void OnItemKey(wxKeyEvent& event);
  void OnQuestionKey(wxKeyEvent& event);
  CEtude& m_study;
  std::function<int(int, wxWindow*, void*)> m_runModal;
  std::vector<SSuperposeItem> m_items;
  std::vector<CQuestionAna*> m_questions;
  int m_cumulate = 0;
  bool m_editing = false;
};

}  // namespace zizuzoz
