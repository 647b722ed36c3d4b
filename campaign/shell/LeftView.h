// The left pane: the open campaign as a tree (campaign, its waves, each
// wave's volumes); the selected item decides what the right pane shows;
// the context menu offers the campaign, wave and volume commands.
#pragma once

#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "campaign/shell/ViewLayout.h"

class wxImageList;
class wxMenu;

namespace nuvra_wave {
class CVolume;
}

namespace tide {

class CRightView;
class CWaveAppCore;

inline constexpr unsigned ID_ADD_NEW_VOLUME = 32786;
inline constexpr unsigned ID_ADD_NEW_WAVE = 32788;  // "Add New Wave Above This..." on a wave
inline constexpr unsigned ID_FREEZE_ENTRY_CODES = 32923;
inline constexpr unsigned ID_REMOVE_VOLUME = 32787;
inline constexpr unsigned ID_REMOVE_WAVE = 32795;
inline constexpr unsigned ID_APPLY_WAVE_QUESTION_ORDER = 32846;
inline constexpr unsigned ID_OPEN_CONTAINING_FOLDER = 32869;
inline constexpr unsigned ID_UNRECONCILE_VOLUME = 32861;
inline constexpr unsigned ID_RECONCILE_QUESTIONS = 32793;
inline constexpr unsigned ID_RECONCILE_UNMATCHED_ONLY = 32886;
inline constexpr unsigned ID_REDO_RECONCILIATION = 32859;
inline constexpr unsigned ID_SHOW_RECONCILIATION = 32794;
inline constexpr unsigned ID_SHOW_RECONCILIATION_SUMMARY = 32819;
inline constexpr unsigned ID_TREE_MAXIMISE_RESPONSE_COUNT = 32870;
inline constexpr unsigned ID_TREE_MAXIMISE_DECIMALS = 32919;
inline constexpr unsigned ID_OPEN_VOLUME_IN_DESIGNER = 32803;
inline constexpr unsigned ID_OPEN_VOLUME_IN_ANALYSIS = 32918;
inline constexpr unsigned kTreeContextMenu = 182;

class CLeftView : public CPaneView {
 public:
  CLeftView(wxWindow* parent, CWaveAppCore& core);
  ~CLeftView() override;

  // The pane the selection drives (none: the selection drives nothing).
  void SetRightView(CRightView* right) { m_right = right; }

  void RebuildTree();
  // Texts and colours again from the model, without rebuilding.
  void RepaintTree();
  // After an open or a new campaign: the tree again, the panes on the campaign.
  int RefreshAllViews();
  void SelectCampaign(bool quiet);
  void SelectWave(std::int32_t waveID, bool quiet);
  void SelectVolume(std::int32_t volumeID, bool quiet);
  std::int32_t GetSelectedWaveID() const;
  std::int32_t GetSelectedVolumeID() const;
  bool IsLastVolumeOfWave(const nuvra_wave::CVolume* volume) const;

  // The context menu of an item, its states set (false for no item).
  bool BuildContextMenu(const wxTreeItemId& item, wxMenu& menu) const;
  // Runs a context-menu command on the selected item, when it is enabled there.
  void RunCommand(unsigned id);
  // Open Volume in Duvodi (kind 0) or Zizuzoz (kind 1): the sibling program
  // started with the volume's question source; possible when it is found.
  bool CanOpenVolumeIn(int program, const nuvra_wave::CVolume& volume) const;
  void OpenVolumeIn(int program, std::int32_t volumeID);

  wxTreeCtrl& Tree() const { return *m_tree; }
  struct STreeItemRecord {
    wxTreeItemId item;
    std::int32_t id;
    int kind;  // 0 campaign, 1 wave, 2 volume
  };
  const STreeItemRecord* RecordOf(const wxTreeItemId& item) const;
  // Whether command `id` of the menu is enabled on the item of `record`.
  bool IsCommandEnabled(unsigned id, const STreeItemRecord& record) const;
  // Add New Wave (on the campaign) and Add New Wave Above This (on a wave).
  void AddNewWave(const STreeItemRecord& record);
  // Reconcile Questions and Reconcile Unmatched Questions Only: one undo step.
  void ReconcileWave(std::int32_t waveID, bool unmatchedOnly);
  // Redo Reconciliation: the options dialog, then every volume unreconciled
  // and the wave reconciled again as one command.
  void RedoReconciliation(std::int32_t waveID);
  // The tree's own commands on a wave or a volume, each one undo step.
  void RunTreeCommand(std::unique_ptr<class CCmdVirtual> command, std::int32_t selectWave,
                      std::int32_t selectVolume);
  // Renames the campaign (kind 0), a wave (with its response of the Wave
  // question) or a volume as one undo step; the same name does nothing.
  void Rename(int kind, std::int32_t id, const std::string& name);
  // Told of every change of the selection, and after each rebuild.
  void SetSelectionListener(std::function<void()> listener) { m_selectionListener = std::move(listener); }

 private:
  struct STreeTarget;
  struct STreeCommand;
  static const std::vector<STreeCommand>& TreeCommands();
  void RunWaveCommand(unsigned id, const STreeItemRecord& record);
  void RunVolumeCommand(unsigned id, const STreeItemRecord& record);
  void SetItemLook(const STreeItemRecord& record);
  void OnSelectionChanged(wxTreeEvent& event);
  void OnRightClick(wxTreeEvent& event);
  // Renaming the campaign, a wave or a volume in place.
  void OnEndLabelEdit(wxTreeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void FollowSelection();
  wxTreeItemId AddItem(const wxTreeItemId& parent, std::int32_t id, int kind);

  CWaveAppCore& m_core;
  CRightView* m_right = nullptr;
  wxTreeCtrl* m_tree = nullptr;
  std::unique_ptr<wxImageList> m_images;
  std::vector<STreeItemRecord> m_records;
  int m_programmaticSelection = 0;
  std::function<void()> m_selectionListener;
};

}  // namespace tide
