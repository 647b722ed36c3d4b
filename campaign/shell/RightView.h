// The right pane: the question tree page or the reconciliation page, one
// shown at a time, switched by the campaign tree and the commands, kept to
// the pane's size, with the pane's and the questions grid's heights in the
// profile.
#pragma once

#include <cstdint>
#include <vector>

#include "campaign/shell/RightTreePage.h"
#include "campaign/shell/ViewLayout.h"

namespace tide {

class CRightReconciliationPage;
class CWaveAppCore;

class CRightView : public CPaneView {
 public:
  CRightView(wxWindow* parent, CWaveAppCore& core);

  // Creates the pages (the first initial update); until then the refresh
  // entry points do nothing.
  void InitialUpdate();
  void ShowReconciliationPage(std::int32_t waveID);
  void ShowTreePage();
  void ShowTreePageForWave(std::int32_t waveID);
  void ShowTreePageForVolume(std::int32_t volumeID);

  void RefreshDifferences();
  void RefreshResponses();
  void RefreshQuestionColumns();
  void SelectQuestion(std::int32_t questionID);
  long GetCurrentResponseId() const;
  long GetCurrentQuestionId() const;
  // Whether a forwarded reconciliation command is enabled at all.
  bool IsReconciliationPageShown() const;
  // The commands the frame forwards to the pane (the reconciliation
  // commands of the main menu and toolbars); every one is off unless the
  // reconciliation page is shown.
  static const std::vector<unsigned>& ForwardedCommands();
  bool IsForwardedCommandEnabled(unsigned id) const;
  // Runs an enabled forwarded command that has its handler on the page;
  // false when it is off or changed nothing.
  bool RunForwardedCommand(unsigned id);
  // Find Open Numeric Equivalents: the open and numeric question pairs of
  // the shown wave in the report window, or a message that there are none.
  void OnFindOpenNumericEquivalents();

  void SaveLayout() override;
  void GetSavedSize(int& width, int& height) const override;
  void ApplyLayout() override;

  int GetPageShown() const { return m_pageShown; }
  std::int32_t GetShownWaveID() const { return m_shownWaveId; }
  CRightTreePage* GetTreePage() const { return m_treePage; }
  CRightReconciliationPage* GetReconciliationPage() const { return m_reconciliationPage; }

 private:
  void PlacePage(wxWindow* page);
  void OnSize(wxSizeEvent& event);

  CWaveAppCore& m_core;
  CRightTreePage* m_treePage = nullptr;
  CRightReconciliationPage* m_reconciliationPage = nullptr;
  int m_pageShown = 2;
  std::int32_t m_shownWaveId = -1;
  std::int32_t m_shownVolumeId = -1;
};

}  // namespace tide
