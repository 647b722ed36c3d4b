// The summary pane below the right pane: the properties of the item
// selected in the campaign tree (the campaign, a wave or a volume) in a
// property grid. Read-only facts sit beside editable values; every edit
// becomes one undoable command, after which the pane shows the item again
// from the model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "campaign/shell/ViewLayout.h"

class wxPropertyGrid;
class wxPropertyGridEvent;
class wxPGProperty;

namespace tide {

class CCmdVirtual;
class CLeftView;
class CWaveAppCore;

class CBottomView : public CPaneView {
 public:
  CBottomView(wxWindow* parent, CWaveAppCore& core);

  // The tree whose selection the pane follows, and which it repaints.
  void SetLeftView(CLeftView* left) { m_left = left; }

  void ShowCampaignProperties();
  void ShowWaveProperties(std::int32_t waveID);
  void ShowVolumeProperties(std::int32_t volumeID);
  // The tree's selected item, shown once the events under way are done.
  void FollowTree();

  wxPropertyGrid& Grid() const { return *m_grid; }
  // 0 campaign, 1 wave, 2 volume, 3 nothing shown.
  int GetKind() const { return m_kind; }
  std::int32_t GetShownID() const { return m_shownID; }

 private:
  void Clear(int kind, std::int32_t id);
  void ShowSelected();
  void OnChanging(wxPropertyGridEvent& event);
  void OnChanged(wxPropertyGridEvent& event);
  // A refusal's message once the grid's event is over.
  void Refuse(const std::string& message, unsigned type);
  void ApplyCampaignEdit(const std::string& name, wxPGProperty& item);
  void ApplyWaveEdit(const std::string& name, wxPGProperty& item);
  void ApplyVolumeEdit(const std::string& name, wxPGProperty& item);
  // Runs a command of the pane; done, undone or redone, the tree is
  // repainted and the item shown again (with the differences cache
  // cleared first when `clearsDifferences`).
  void Run(std::unique_ptr<CCmdVirtual> command, bool clearsDifferences = false);
  // The checks of a new source file for a volume whose reconciliation has
  // begun: readable, and alike enough or accepted by the user.
  bool AcceptSourceFile(std::int32_t volumeID, const std::string& path);

  CWaveAppCore& m_core;
  CLeftView* m_left = nullptr;
  wxPropertyGrid* m_grid = nullptr;
  int m_kind = 3;
  std::int32_t m_shownID = -1;
  bool m_followPending = false;
};

}  // namespace tide
