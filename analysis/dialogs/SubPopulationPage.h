// CCalSubPopulationPage: page 223 of "Create a variable", "By sub-population":
// the survey's sub-populations on the left, the categories on the right,
// each a sub-population standing alone, a total of several, or "Other" (the
// interviews in no other category).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/variables/SubPopulationVariable.h"
#include "platform/ui/Dialog.h"

class wxKeyEvent;
class wxTreeCtrl;
class wxTreeItemId;

namespace platform::ui {
class CMultiTree;
}

namespace zizuzoz {

class CEtude;
class CUtilArbre;

// The members of the study's sub-populations as the tables apply them.
SubPopulationMembers StudySubPopulationMembers(CEtude& study);

class CCalSubPopulationPage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 223,
    IDC_SOURCES = 1069,
    IDC_CATEGORIES = 1074,
    IDC_NEW_TOTAL = 1072,
    IDC_ADD = 1073,
    IDC_OUT = 1070,
    IDC_IN = 1071,
    IDC_UP = 1001,
    IDC_DOWN = 1002,
    IDC_DELETE = 1008,
    IDC_NEW_SUBPOPULATION = 1055,
  };
  CCalSubPopulationPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal);
  ~CCalSubPopulationPage() override;

  void LoadDefinition(const std::string& captions, const std::string& codes);
  // The tree's shape and the one "Other" category (offered when there is none).
  bool CheckDefinition();
  void GetDefinition(std::string& captions, std::string& codes) const;
  bool ComputeData(std::vector<std::int16_t>& block, int& width);

  std::vector<SSubPopulationItem> Items() const;
  platform::ui::CMultiTree* Sources() const { return m_sources; }
  wxTreeCtrl* Categories() const { return m_categories; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void FillSources();
  void NewTotal();
  void Transfer();
  void Delete();
  void MoveIn();
  void UpdateUsed();
  void OnKey(wxKeyEvent& event);
  wxTreeItemId AddCategory(const SSubPopulationItem& item);
  CEtude& m_study;
  std::function<int(int, wxWindow*, void*)> m_runModal;
  platform::ui::CMultiTree* m_sources = nullptr;
  wxTreeCtrl* m_categories = nullptr;
  std::unique_ptr<CUtilArbre> m_sourceImages, m_categoryImages;
  std::int32_t m_newTotals = 0;
};

}  // namespace zizuzoz
