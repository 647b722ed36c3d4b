// CCalDictionaryPage: page 281 of "Create a variable", "By dictionary": an
// open question coded by categories, each a list of words and quoted
// segments; an interview takes every category its answer matches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class wxKeyEvent;
class wxTreeCtrl;

namespace zizuzoz {

class CEtude;
class CQuestionAna;
class CQuestionCalculee;

// The categories of the open question's interviews over its corpus (built
// when missing). False with the reason when the answers cannot be read.
bool DictionaryVariableData(CEtude& study, const CQuestionAna& question, const std::vector<std::string>& wordLists,
                            std::vector<std::int16_t>& block, int& width, std::string& error);
// The stored dictionary variable computed again; false when its question is gone.
bool RecomputeDictionary(CEtude& study, const CQuestionCalculee& definition, std::vector<std::int16_t>& block,
                         int& width);

class CCalDictionaryPage : public platform::ui::CDialog {
 public:
  enum { IDD = 281, IDC_WORDS = 1005, IDC_TREE = 1069, IDC_QUESTION = 1080, IDC_ADD = 1193, IDC_DELETE = 1124,
         IDC_UP = 1001, IDC_DOWN = 1002, IDC_CHOOSE = 1006 };
  CCalDictionaryPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal);

  void LoadDefinition(CQuestionAna* question, const std::string& names, const std::string& wordLists);
  bool CheckDefinition();
  void GetDefinition(CQuestionAna*& question, std::string& names, std::string& wordLists) const;
  bool ComputeData(std::vector<std::int16_t>& block, int& width, std::string& error);
  wxTreeCtrl* Tree() const { return m_tree; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  int SelectedList() const;
  void Add();
  void Delete();
  void Move(bool up);
  void Choose();
  void ShowWords();
  void OnKey(wxKeyEvent& event);
  CEtude& m_study;
  std::function<int(int, wxWindow*, void*)> m_runModal;
  CQuestionAna* m_questionChosen = nullptr;
  std::vector<std::string> m_wordLists;
  int m_nextNumber = 0;
  bool m_editing = false;
  bool m_showing = false;
  wxTreeCtrl* m_tree = nullptr;
};

}  // namespace zizuzoz
