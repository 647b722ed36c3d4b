// CAnalyseFactorielleView: the factorial analysis window (form 244) of kind
// 4 (principal components of numeric questions) or 5 (correspondence
// analysis of the disjunctive table): questions and interviews through their
// dialogs, the missing-value or caption mode (dialog 230), "&Recalculate" with the number of axes of dialog 207 into a tree
// of tables and maps, and "&Generate..." of one axis as a new variable.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <memory>

#include "analysis/mvresults/FactorialRun.h"
#include "analysis/mvwindows/ViewServices.h"

class wxTreeCtrl;

namespace zizuzoz {

class CQuestionAna;

class CAnalyseFactorielleView : public wxPanel {
 public:
  enum : int { kSelection = 1006, kInterviews = 1118, kOptions = 1136, kRecalculate = 1084, kGenerate = 1159,
               kTree = 1036 };
  enum : int { kClosedProfiles = 217, kNumericProfiles = 229, kInterviewDialog = 218, kAxisDialog = 207,
               kGenerateDialog = 254, kOptionsDialog = 230 };
  using AddQuestion = std::function<void(std::unique_ptr<CQuestionAna>)>;
  using ShowMap = std::function<void(CMapping*)>;

  CAnalyseFactorielleView(wxWindow* parent, CEtude& study, int kind, const void* owner, SViewServices services,
                          AddQuestion addQuestion, ShowMap showMap);
  ~CAnalyseFactorielleView() override;

  void Recalculate();
  void Generate();
  // Opens the tree's entry: tables first, then maps.
  void OpenResult(int index);
  CFactorialRun& Run() { return m_run; }
  wxTreeCtrl& Tree() { return *m_tree; }

 private:
  void OnSelection();
  void OnInterviews();
  void OnOptions();
  void Reset();

  CEtude& m_study;
  const void* m_owner;
  SViewServices m_services;
  AddQuestion m_addQuestion;
  ShowMap m_showMap;
  CFactorialRun m_run;
  wxTreeCtrl* m_tree = nullptr;
};

}  // namespace zizuzoz
