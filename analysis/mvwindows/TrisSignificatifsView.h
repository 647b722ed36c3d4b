// CTrisSignificatifsView: the significant cross-tabs window (form 277): the
// sub-population, weighting, line and column profiles and the threshold;
// "&Recalculate" screens every pair and lists the kept cross tables with
// their probabilities; a double click opens one in a table window.
#pragma once

#include <wx/panel.h>

#include <vector>

#include "analysis/mvresults/TrisSignificatifs.h"
#include "analysis/mvwindows/ViewServices.h"

class wxListCtrl;
class wxListEvent;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace zizuzoz {

class CEtude;

class CTrisSignificatifsView : public wxPanel {
 public:
  enum : int { kSubPopulationText = 1034, kWeightingText = 1035, kSubPopulation = 1055, kWeighting = 1056,
               kLineCount = 1187, kColumnCount = 1188, kLineProfile = 1184, kColumnProfile = 1185,
               kThreshold = 1005, kRecalculate = 1084, kList = 1186 };
  enum : int { kSubPopulationDialog = 171, kWeightingDialog = 176, kProfileDialog = 180 };

  // `owner` is what the table windows opened from here belong to (the document).
  CTrisSignificatifsView(wxWindow* parent, CEtude& study, const void* owner, SViewServices services);
  ~CTrisSignificatifsView() override;

  void Recalculate();
  const std::vector<SCrossTabResult>& Results() const { return m_results; }
  // The list's order: result indexes from the top.
  std::vector<int> ListOrder() const;
  void OpenResult(int index);
  void SortBy(int column);
  CTrisSignificatifs& Run() { return m_run; }

 private:
  void OnChoice(bool subPopulation);
  void OnProfile(bool lines);
  void ShowCounts();
  void Fill();

  CEtude& m_study;
  const void* m_owner;
  SViewServices m_services;
  CTrisSignificatifs m_run;
  std::vector<SCrossTabResult> m_results;
  std::vector<int> m_order;
  wxStaticText* m_subPopulationText = nullptr;
  wxStaticText* m_weightingText = nullptr;
  wxStaticText* m_lineCount = nullptr;
  wxStaticText* m_columnCount = nullptr;
  wxSpinCtrl* m_threshold = nullptr;
  wxListCtrl* m_list = nullptr;
};

}  // namespace zizuzoz
