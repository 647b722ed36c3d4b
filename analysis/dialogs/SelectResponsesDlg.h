// CSelectResponsesDlg: dialog 252, "Responses selection": one responses pane
// (144) on a question and the study's Total of one side, ticked as the
// caller's response list is. OK gives the list back in the pane's order,
// every response with its tick and styles; nothing ticked is refused.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CEtude;
class CModaliteAna;
class CQuestionAna;
class CResponseListPane;

class CSelectResponsesDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 252 };
  using Responses = std::vector<std::unique_ptr<CModaliteAna>>;

  // totalChoice: the study's Total of the lines (0) or of the columns (1).
  CSelectResponsesDlg(CEtude& study, CQuestionAna& question, int totalChoice, const Responses& current,
                      wxWindow* parent);
  ~CSelectResponsesDlg() override;
  CResponseListPane* Pane() const { return m_pane.get(); }
  // After OK: the pane's responses, top to bottom.
  Responses TakeResponses() { return std::move(m_result); }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void LoadTicks();
  CEtude& m_study;
  CQuestionAna& m_question;
  int m_totalChoice;
  const Responses& m_current;
  std::unique_ptr<CResponseListPane> m_pane;
  Responses m_result;
};

}  // namespace zizuzoz
