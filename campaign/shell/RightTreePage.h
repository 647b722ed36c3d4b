// The question tree page of the right pane: the campaign's questions as a
// tree nested by their indent, in question order. Over the whole campaign
// the user re-orders and re-nests them with five buttons, adds chapters
// and renames questions; over a wave or a volume it only shows them.
#pragma once

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "campaign/commands/CmdVirtual.h"

class wxImageList;

namespace tide {

class CAutoRepeatButton;
class CWaveAppCore;

inline constexpr int ID_TREE_MOVE_UP = 1238;
inline constexpr int ID_TREE_MOVE_DOWN = 1239;
inline constexpr int ID_TREE_MOVE_LEFT = 1240;
inline constexpr int ID_TREE_MOVE_RIGHT = 1241;
inline constexpr int ID_TREE_NEW_CHAPTER = 1242;

class CRightTreePage : public wxPanel {
 public:
  CRightTreePage(wxWindow* parent, CWaveAppCore& core);
  ~CRightTreePage() override;

  // The right pane's fills: the whole campaign (editable), a wave, a volume.
  void ShowCampaignQuestions();
  void ShowWaveQuestions(std::int32_t waveID);
  void ShowVolumeQuestions(std::int32_t volumeID);
  std::int32_t GetShownWaveID() const { return m_shownWaveId; }
  std::int32_t GetShownVolumeID() const { return m_shownVolumeId; }
  int GetMode() const { return m_mode; }

  // The five buttons; a move answers whether the campaign changed.
  bool RunButton(int id);
  bool IsButtonEnabled(int id) const;
  // The end of a label edit: runs the rename, always refuses the label.
  void OnLabelEdited(const wxTreeItemId& item, const wxString& text, bool cancelled);
  void StartLabelEdit();

  wxTreeCtrl& Tree() const { return *m_tree; }
  wxTreeItemId FindItem(std::int32_t questionID) const;
  std::int32_t QuestionOf(const wxTreeItemId& item) const;
  // The items in display order (pre-order), with their depth (1 at the top).
  std::vector<std::pair<wxTreeItemId, int>> Items() const;

 private:
  enum { kSelected = 1, kExpanded = 2 };
  void Fill(int mode, std::int32_t id);
  void UpdateButtons();
  void LayOut();
  void RefreshTexts();
  wxTreeItemId AddItem(const wxTreeItemId& parent, std::int32_t questionID);
  std::map<std::int32_t, int> States() const;
  void RestoreStates(const std::map<std::int32_t, int>& states);
  bool MoveOne(const wxTreeItemId& item, int id);
  wxTreeItemId PlaceSubtree(const std::vector<std::pair<std::int32_t, int>>& subtree,
                            const wxTreeItemId& parent, const wxTreeItemId& after, bool first,
                            int depth);
  int Depth(const wxTreeItemId& item) const;
  bool ApplyTreeToCampaign(const std::set<std::int32_t>& selected);
  void SortCampaignQuestions();
  std::unique_ptr<class CPostExecuteDelegatesBase> Delegates(void (CRightTreePage::*done)(CallBackInfoPtr),
                                                            void (CRightTreePage::*undone)(CallBackInfoPtr),
                                                            void (CRightTreePage::*redone)(CallBackInfoPtr));
  void OnChapterDone(CallBackInfoPtr info);
  void OnChapterUndone(CallBackInfoPtr info);
  void OnChapterRedone(CallBackInfoPtr info);
  void OnRenameAgain(CallBackInfoPtr info);
  void OnMoveAgain(CallBackInfoPtr info);
  void OnNothing(CallBackInfoPtr) {}

  CWaveAppCore& m_core;
  wxTreeCtrl* m_tree = nullptr;
  std::vector<CAutoRepeatButton*> m_buttons;
  std::unique_ptr<wxImageList> m_images;
  int m_mode = 0;
  bool m_refilling = false;
  std::map<std::int32_t, int> m_statesBefore;
  std::int32_t m_shownWaveId = -1, m_shownVolumeId = -1;
};

}  // namespace tide
