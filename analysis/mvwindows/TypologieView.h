// CTypologieView: the typology window (form 216) of kind 0 (closed
// questions) or 1 (numeric): the questions through the profile dialog, the
// number of groups, the options (dialog 230), "&Recalculate" into a result
// tree whose tables open in table windows, and "&Generate.." of the
// partition as a new closed question of the study.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <memory>

#include "analysis/mvresults/TypologyRun.h"
#include "analysis/mvwindows/ViewServices.h"

class wxSpinCtrl;
class wxTextCtrl;
class wxTreeCtrl;

namespace zizuzoz {

class CQuestionAna;

// Dialog 230's record: the three options of the typology. The factorial
// and regression windows open it without the seed controls and read back
// only the mode.
struct STypologyOptions {
  bool stability = false;
  std::int32_t number = 0;
  std::int16_t mode = 0;
  bool closed = true;
  bool seedControls = true;
};

class CTypologieView : public wxPanel {
 public:
  enum : int { kSelection = 1006, kInterviews = 1118, kRecalculate = 1084, kOptions = 1136, kGenerate = 1159,
               kGroups = 1005, kTree = 1036, kActiveCount = 1113, kIllustrativeCount = 1114,
               kActiveInterviews = 1115, kIllustrativeInterviews = 1116 };
  // The profiles of responses (217) or of numeric questions (229), as the factorial analyses.
  enum : int { kClosedProfiles = 217, kNumericProfiles = 229, kInterviewDialog = 218, kOptionsDialog = 230 };
  // Adds a generated question to the study and its tree.
  using AddQuestion = std::function<void(std::unique_ptr<CQuestionAna>)>;

  CTypologieView(wxWindow* parent, CEtude& study, int kind, const void* owner, SViewServices services,
                 AddQuestion addQuestion);

  void Recalculate();
  void Generate();
  void OpenResult(int index);
  CTypologyRun& Run() { return m_run; }
  wxTreeCtrl& Tree() { return *m_tree; }

 private:
  void OnSelection();
  void OnOptions();
  void OnInterviews();
  void ShowCounts();

  CEtude& m_study;
  const void* m_owner;
  SViewServices m_services;
  AddQuestion m_addQuestion;
  CTypologyRun m_run;
  wxSpinCtrl* m_groups = nullptr;
  wxTreeCtrl* m_tree = nullptr;
};

}  // namespace zizuzoz
