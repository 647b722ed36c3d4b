// CCalCrossingPage: page 226 of "Create a variable", "By crossing two
// questions": two closed questions and a tree of groups, each holding cells
// (a response of the first question x a response of the second). Labels are
// edited in place; groups and cells move with the buttons or Alt+Up and
// Alt+Down and go with Delete. The data are each interview's groups.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/variables/Crossing.h"
#include "platform/ui/Dialog.h"

class wxTreeCtrl;
class wxTreeEvent;
class wxKeyEvent;

namespace zizuzoz {

class CEtude;
class CQuestionAna;

class CCalCrossingPage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 226,
    IDC_FIRST = 1122,
    IDC_SECOND = 1123,
    IDC_CHOOSE_FIRST = 1006,
    IDC_CHOOSE_SECOND = 1007,
    IDC_TREE = 1074,
    IDC_UP = 1001,
    IDC_DOWN = 1002,
    IDC_DELETE = 1008,
    IDC_COPY_LOOP = 1009,
  };
  CCalCrossingPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal);

  // A question chosen for the first (0) or second (1) place; with both set
  // the groups are made anew, asking whether don't-knows go together.
  void SetQuestion(int place, CQuestionAna* question);
  void LoadDefinition(CQuestionAna* first, CQuestionAna* second, const std::string& captions,
                      const std::string& cells);
  // Shows why the definition is refused.
  bool CheckDefinition();
  void GetDefinition(CQuestionAna*& first, CQuestionAna*& second, std::string& captions, std::string& cells) const;
  // Each interview's groups, `width` slots each; false when an answer cannot be read.
  bool ComputeData(std::vector<std::int16_t>& block, int& width);

  const std::vector<SCrossingGroup>& Groups() const { return m_groups; }
  wxTreeCtrl* Tree() const;
  void Move(bool up);
  void DeleteSelected();
  // "Copy loop" asks the owner to copy the crossing over the loop's iterations.
  std::function<void()> m_onCopyLoop;

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  SCrossingItem Selected() const;
  // The tree drawn from the groups, `select` selected.
  void Fill(SCrossingItem select);
  void Choose(int place);
  void OnKey(wxKeyEvent& event);
  void OnEndEdit(wxTreeEvent& event);
  CEtude& m_study;
  std::function<int(int, wxWindow*, void*)> m_runModal;
  CQuestionAna* m_first = nullptr;
  CQuestionAna* m_second = nullptr;
  std::vector<SCrossingGroup> m_groups;
  bool m_editing = false;
};

}  // namespace zizuzoz
