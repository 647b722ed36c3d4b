// CRlmView: the multiple linear regression window (form 256): the target
// question (dialog 166), the explicative questions (dialog 229), the
// interviews (218) and the missing-value mode (230); "&Recalculate" lists
// the coefficients and the results per interview in a tree whose tables open
// in table windows.
#pragma once

#include <wx/panel.h>

#include "analysis/mvresults/RegressionRun.h"
#include "analysis/mvwindows/ViewServices.h"

class wxTreeCtrl;

namespace zizuzoz {

class CRlmView : public wxPanel {
 public:
  enum : int { kTarget = 1006, kTargetCaption = 1080, kExplicative = 1173, kInterviews = 1118, kOptions = 1136,
               kRecalculate = 1084, kTree = 1036, kExplicativeCount = 1113 };
  enum : int { kQuestionDialog = 166, kNumericProfiles = 229, kInterviewDialog = 218, kOptionsDialog = 230 };

  CRlmView(wxWindow* parent, CEtude& study, const void* owner, SViewServices services);

  void Recalculate();
  void OpenResult(int index);
  CRegressionRun& Run() { return m_run; }
  wxTreeCtrl& Tree() { return *m_tree; }

 private:
  CEtude& m_study;
  const void* m_owner;
  SViewServices m_services;
  CRegressionRun m_run;
  wxTreeCtrl* m_tree = nullptr;
};

}  // namespace zizuzoz
