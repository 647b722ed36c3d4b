// CCalWeightingPage: page 255 of "Create a variable", "By weighting": a
// weighting of the survey ("No Weighting" the first) whose weight for each
// interview becomes the variable's value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CEtude;

// The weight of every interview under `weighting`; -1 ("No Weighting") gives
// each the weight 1. False with the computation's message.
bool WeightingValues(CEtude& study, std::int32_t weighting, std::vector<double>& values, std::string& error);

class CCalWeightingPage : public platform::ui::CDialog {
 public:
  enum { IDD = 255, IDC_WEIGHTINGS = 1064, IDC_LABEL = 1164, IDC_CHOOSE = 1172 };
  CCalWeightingPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal);

  // A stored weighting id text; a weighting no longer stored shows "No Weighting".
  void LoadDefinition(const std::string& idText);
  std::string GetDefinition() const { return std::to_string(m_weighting); }
  // The weights, or false after showing why.
  bool ComputeData(std::vector<double>& values);
  std::int32_t Weighting() const { return m_weighting; }

 protected:
  bool OnInitDialog() override;

 private:
  void Fill();
  CEtude& m_study;
  std::function<int(int, wxWindow*, void*)> m_runModal;
  std::int32_t m_weighting = -1;
  std::vector<std::int32_t> m_ids;  // the combo's entries
};

}  // namespace zizuzoz
