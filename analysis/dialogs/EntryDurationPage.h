// CCalEntryDurationPage: page 285 of "Create a variable", "From entry
// duration": questions chosen in the question-profile dialog (286); each
// interview's value is the sum of the entry durations recorded for them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/Profil.h"
#include "platform/ui/Dialog.h"

class wxTreeCtrl;

namespace zizuzoz {

class CEtude;
class CUtilArbre;

// Per interview the sum of the durations stored for the profile's questions;
// a question whose durations cannot be read adds nothing. False when the
// profile holds no question.
bool EntryDurations(CEtude& study, const CProfil& profile, std::vector<double>& totals);

class CCalEntryDurationPage : public platform::ui::CDialog {
 public:
  enum { IDD = 285, IDC_SELECTION = 1006, IDC_TREE = 1067 };
  CCalEntryDurationPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal);
  ~CCalEntryDurationPage() override;

  void LoadDefinition(const CProfil& profile);
  // At least one question, or false after "You have to select at least one question...".
  bool CheckDefinition();
  const CProfil& GetDefinition() const { return m_profile; }
  bool ComputeData(std::vector<double>& totals);
  wxTreeCtrl* Tree() const { return m_tree; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Fill();
  CEtude& m_study;
  std::function<int(int, wxWindow*, void*)> m_runModal;
  CProfil m_profile;
  wxTreeCtrl* m_tree = nullptr;
  std::unique_ptr<CUtilArbre> m_images;
};

}  // namespace zizuzoz
