// CCalProfilePage: page 278 of "Create a variable", "By profile": questions
// with some of their responses, chosen in the response-profile dialog (180);
// each selected response is a category of the variable.
#pragma once

#include <cstdint>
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

class CCalProfilePage : public platform::ui::CDialog {
 public:
  enum { IDD = 278, IDC_SELECTION = 1006, IDC_TREE = 1067 };
  CCalProfilePage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal);
  ~CCalProfilePage() override;

  void LoadDefinition(const CProfil& profile);
  // A profile holding a question, or false after "You have to select at least one question...".
  bool CheckDefinition();
  void GetDefinition(std::string& captions, CProfil& profile) const;
  // The categories of every interview, or false when an answer cannot be read.
  bool ComputeData(std::vector<std::int16_t>& block, int& width);
  const CProfil& Profile() const { return m_profile; }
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
