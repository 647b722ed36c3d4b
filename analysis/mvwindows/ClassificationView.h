// CClassificationView: the hierarchical classification window (form 219) of
// kind 2 (closed questions) or 3 (numeric): questions, interviews and
// options through their dialogs, "&Recalculate" with the counts of dialog
// 232 into a tree of the dendrogram and one description per class.
#pragma once

#include <wx/panel.h>

#include <functional>

#include "analysis/mvresults/ClassificationRun.h"
#include "analysis/mvwindows/ViewServices.h"

class wxTreeCtrl;

namespace zizuzoz {

class CClassificationView : public wxPanel {
 public:
  enum : int { kSelection = 1006, kInterviews = 1118, kOptions = 1136, kRecalculate = 1120, kTree = 1036 };
  enum : int { kClosedProfiles = 217, kNumericProfiles = 229, kInterviewDialog = 218, kOptionsDialog = 231,
               kGroupCountDialog = 232 };
  using ShowTree = std::function<void(CDendogramme*)>;

  CClassificationView(wxWindow* parent, CEtude& study, int kind, const void* owner, SViewServices services,
                      ShowTree showTree);

  void Recalculate();
  // Entry 0 is the dendrogram, then the class tables.
  void OpenResult(int index);
  CClassificationRun& Run() { return m_run; }
  wxTreeCtrl& Tree() { return *m_tree; }

 private:
  CEtude& m_study;
  const void* m_owner;
  SViewServices m_services;
  ShowTree m_showTree;
  CClassificationRun m_run;
  wxTreeCtrl* m_tree = nullptr;
};

}  // namespace zizuzoz
