/*
 * Shows the questions of a campaign, a wave or a volume as a tree, and for the whole campaign lets
 * the user reorder, indent and add to them. Fill builds the tree from each question's Order and
 * Indent. A move works the other way round: the tree is changed first, then ApplyTreeToCampaign
 * reads positions and depths back and sends the differences to the core as one command. Undo and
 * redo come back through delegates that bring the tree in line with the model. Items carry only a
 * question id, since moves destroy and re-create them, and m_refilling silences selection events
 * meanwhile.
 */
#include "campaign/shell/RightTreePage.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

#include "campaign/commands/MetaCommands.h"
#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignTypes.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/shell/AutoRepeatButton.h"
#include "campaign/shell/PngImages.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace {

// Top-level questions are at depth 1. Moving right stops at this depth, and PlaceSubtree flattens
// whatever would end up below it.
constexpr int kMaxDepth = 99;
constexpr int kButtonColumn = 30;

// The tree control owns this data and deletes it together with its item.
class CQuestionItem : public wxTreeItemData {
 public:
  explicit CQuestionItem(std::int32_t id) : questionID(id) {}
  std::int32_t questionID;
};

struct SButtonSpec {
  int id;
  unsigned icon, tip;
  const char* art;  // the desktop's own arrow when the icon resource is absent
};
// The buttons are stacked from top to bottom in this order.
const SButtonSpec kButtons[] = {{ID_TREE_MOVE_UP, 286, 63518, wxART_GO_UP},
                                {ID_TREE_MOVE_DOWN, 288, 63519, wxART_GO_DOWN},
                                {ID_TREE_MOVE_LEFT, 289, 63520, wxART_GO_BACK},
                                {ID_TREE_MOVE_RIGHT, 290, 63521, wxART_GO_FORWARD},
                                {ID_TREE_NEW_CHAPTER, 287, 63522, wxART_NEW}};

}  // namespace

CRightTreePage::CRightTreePage(wxWindow* parent, CWaveAppCore& core)
    : wxPanel(parent, wxID_ANY), m_core(core) {
  m_tree = new wxTreeCtrl(this, 1117, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_MULTIPLE |
                              wxTR_EDIT_LABELS);
  m_tree->AddRoot(wxString());
  // SetImageList does not take ownership, so the page has to keep the list alive as long as the
  // tree uses it.
  m_images = std::make_unique<wxImageList>(16, 16, true, 27);
  BuildQuestionImageList(*m_images);
  m_tree->SetImageList(m_images.get());
  int y = 0;
  for (const SButtonSpec& spec : kButtons) {
    auto* button = new CAutoRepeatButton(this, spec.id, 300, 150);
    wxBitmap icon = LoadPngBitmap(spec.icon, false, 16, 16);
    if (!icon.IsOk()) icon = wxArtProvider::GetBitmap(spec.art, wxART_BUTTON, wxSize(16, 16));
    if (icon.IsOk()) button->SetBitmap(icon);
    button->SetToolTip(wxString::FromUTF8(platform::strings::LoadString(spec.tip)));
    button->SetSize(0, y, 26, 26);
    // Buttons are 26 pixels high with a gap of 2, so they start at 0, 28, 56, 84 and 112.
    y += 28;
    button->Bind(wxEVT_BUTTON, [this, id = spec.id](wxCommandEvent&) { RunButton(id); });
    m_buttons.push_back(button);
  }
  // During a refill or a move the selection changes many times; the buttons are then updated once
  // at the end instead.
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
    if (!m_refilling) UpdateButtons();
    event.Skip();
  });
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& event) {
    OnLabelEdited(event.GetItem(), event.GetLabel(), event.IsEditCancelled());
    // The tree keeps showing the model's shortcut.
    event.Veto();
  });
  // Keys other than F2 are skipped on so that the tree's own keyboard navigation keeps working.
  m_tree->Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& event) {
    if (event.GetKeyCode() == WXK_F2) StartLabelEdit();
    else event.Skip();
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayOut();
    event.Skip();
  });
  LayOut();
  UpdateButtons();
}

// m_images is destroyed with the page's members, before the base window destroys its child
// windows, so the tree has to let go of the list here.
CRightTreePage::~CRightTreePage() {
  // The tree goes before the image list it draws from.
  if (m_tree) m_tree->SetImageList(nullptr);
}

void CRightTreePage::LayOut() {
  const wxSize size = GetClientSize();
  // The clamp to zero keeps a page narrower than the button column from giving the tree a negative
  // width.
  m_tree->SetSize(kButtonColumn, 0, std::max(0, size.x - kButtonColumn), std::max(0, size.y));
}

void CRightTreePage::ShowCampaignQuestions() {
  m_shownWaveId = m_shownVolumeId = -1;
  Fill(0, -1);
}

void CRightTreePage::ShowWaveQuestions(std::int32_t waveID) {
  m_shownWaveId = waveID;
  Fill(1, waveID);
}

void CRightTreePage::ShowVolumeQuestions(std::int32_t volumeID) {
  m_shownVolumeId = volumeID;
  Fill(2, volumeID);
}

// An unknown question still gets an item, with an empty text and no image.
wxTreeItemId CRightTreePage::AddItem(const wxTreeItemId& parent, std::int32_t questionID) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CQuestion* question = campaign ? campaign->FindQuestion(questionID) : nullptr;
  // wx trees do not ask for texts and images: they are set here and again
  // after every command.
  const int image = question ? GetQuestionImage(*question) : -1;
  return m_tree->AppendItem(parent, question ? wxString::FromUTF8(question->Shortcut) : wxString(), image,
                            image, new CQuestionItem(questionID));
}

// Mode 0 shows the campaign and ignores id, mode 1 takes a wave id and mode 2 a volume id. The ids
// to show are collected first, then sorted by Order, then hung into the tree by Indent.
void CRightTreePage::Fill(int mode, std::int32_t id) {
  // Set before the old items go, because deleting and selecting items can raise selection events.
  m_refilling = true;
  m_mode = mode;
  wxBusyCursor busy;
  m_tree->Freeze();
  m_tree->DeleteChildren(m_tree->GetRootItem());
  std::set<std::int32_t> ids;
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (campaign && mode == 0) {
    for (const auto& question : campaign->Questions)
      if (question->QuestionID != 1 && question->DeletionWaveID == nuvra_wave::kOpenEnd)
        ids.insert(question->QuestionID);
  } else if (campaign) {
    std::set<std::int32_t> matched;
    // A wave contributes only its volumes with status 2, while a single volume is shown at any
    // status but 0. The set merges questions matched in several volumes into one entry.
    if (mode == 1) {
      if (const nuvra_wave::CWave* wave = campaign->FindWave(id))
        for (const auto& volume : wave->Volumes)
          if (volume->Status == 2) volume->GetMatchedQuestionIDsAt(volume->VolumeID, matched);
    } else if (const nuvra_wave::CVolume* volume = campaign->FindVolume(id); volume && volume->Status != 0) {
      volume->GetMatchedQuestionIDsAt(volume->VolumeID, matched);
    }
    for (std::int32_t questionID : matched) {
      // A matched id the campaign lacks is reported in a box of its own and left out. The lookups
      // below dereference their result unchecked and rely on this.
      if (!campaign->FindQuestion(questionID)) {
        std::string text = platform::strings::LoadString(IDS_MISSING_MATCHED_QUESTION);
        if (const auto at = text.find("%d"); at != std::string::npos)
          text.replace(at, 2, std::to_string(questionID));
        AfxMessageBox(text, MB_ICONWARNING);
        continue;
      }
      if (questionID != 1) ids.insert(questionID);
    }
  }
  // Questions with equal Order all stay and appear by ascending id, since ids come out of the set
  // sorted and the multimap keeps insertion order among equal keys.
  std::multimap<std::int32_t, std::int32_t> byOrder;
  for (std::int32_t questionID : ids) byOrder.emplace(campaign->FindQuestion(questionID)->Order, questionID);
  // The last item seen at each level; never cut back.
  std::vector<wxTreeItemId> lastAt;
  for (const auto& [order, questionID] : byOrder) {
    // An indent below 1 is placed as a top-level question.
    const int indent = std::max(1, campaign->FindQuestion(questionID)->Indent);
    wxTreeItemId parent = m_tree->GetRootItem();
    // A question whose parent level has not been seen goes to the top level. With indents 1 and 3,
    // lastAt has one entry when the second question arrives, so it is placed under the root. The
    // resize below then leaves an invalid entry for level 2, which is what IsOk guards against.
    if (indent > 1 && static_cast<int>(lastAt.size()) >= indent - 1 && lastAt[indent - 2].IsOk())
      parent = lastAt[indent - 2];
    const wxTreeItemId item = AddItem(parent, questionID);
    if (static_cast<int>(lastAt.size()) < indent) lastAt.resize(indent);
    lastAt[indent - 1] = item;
  }
  m_tree->Thaw();
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
  if (first.IsOk()) {
    // Only the campaign view starts with a selection, as the buttons work in no other mode.
    if (mode == 0) m_tree->SelectItem(first);
    m_tree->SetFocusedItem(first);
  }
  LayOut();
  m_refilling = false;
  // The selection made above was silenced, so the buttons have to be brought up to date here.
  UpdateButtons();
}

// Rewrites captions and images in place, so selection, expansion and structure survive, unlike
// with Fill.
void CRightTreePage::RefreshTexts() {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  for (const auto& [item, depth] : Items()) {
    const nuvra_wave::CQuestion* question = campaign ? campaign->FindQuestion(QuestionOf(item)) : nullptr;
    m_tree->SetItemText(item, question ? wxString::FromUTF8(question->Shortcut) : wxString());
    const int image = question ? GetQuestionImage(*question) : -1;
    m_tree->SetItemImage(item, image, wxTreeItemIcon_Normal);
    m_tree->SetItemImage(item, image, wxTreeItemIcon_Selected);
  }
}

// Gives -1 for an invalid item and for one without question data, such as the hidden root.
std::int32_t CRightTreePage::QuestionOf(const wxTreeItemId& item) const {
  const auto* data = item.IsOk() ? dynamic_cast<CQuestionItem*>(m_tree->GetItemData(item)) : nullptr;
  return data ? data->questionID : -1;
}

// Lists the items in pre-order, a parent before its children, with depth 1 for the top level. A
// tree of A with children B and C, followed by D, gives A 1, B 2, C 2, D 1. ApplyTreeToCampaign
// takes its numbering from this order, and collapsed items are included.
std::vector<std::pair<wxTreeItemId, int>> CRightTreePage::Items() const {
  std::vector<std::pair<wxTreeItemId, int>> items;
  std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& parent, int depth) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree->GetFirstChild(parent, cookie); child.IsOk();
         child = m_tree->GetNextChild(parent, cookie)) {
      items.emplace_back(child, depth);
      walk(child, depth + 1);
    }
  };
  walk(m_tree->GetRootItem(), 1);
  return items;
}

// Walks the whole tree and returns an invalid item when the question is not shown.
wxTreeItemId CRightTreePage::FindItem(std::int32_t questionID) const {
  for (const auto& [item, depth] : Items())
    if (QuestionOf(item) == questionID) return item;
  return {};
}

// Counts the item and its ancestors without the hidden root, so the result agrees with the depths
// from Items.
int CRightTreePage::Depth(const wxTreeItemId& item) const {
  int depth = 0;
  for (wxTreeItemId at = item; at.IsOk() && at != m_tree->GetRootItem(); at = m_tree->GetItemParent(at))
    ++depth;
  return depth;
}

// Keyed by question id and not by item, so that the states still apply after items have been
// re-created.
std::map<std::int32_t, int> CRightTreePage::States() const {
  std::map<std::int32_t, int> states;
  for (const auto& [item, depth] : Items())
    states[QuestionOf(item)] =
        (m_tree->IsSelected(item) ? kSelected : 0) | (m_tree->IsExpanded(item) ? kExpanded : 0);
  return states;
}

// Questions missing from the map end up unselected but keep their expansion. Items come parent
// first, so outer levels are expanded before inner ones.
void CRightTreePage::RestoreStates(const std::map<std::int32_t, int>& states) {
  m_tree->UnselectAll();
  for (const auto& [item, depth] : Items()) {
    const auto it = states.find(QuestionOf(item));
    if (it == states.end()) continue;
    if ((it->second & kExpanded) && m_tree->ItemHasChildren(item)) m_tree->Expand(item);
    if (it->second & kSelected) m_tree->SelectItem(item, true);
  }
}

bool CRightTreePage::IsButtonEnabled(int id) const {
  if (m_mode != 0) return false;
  wxArrayTreeItemIds selection;
  m_tree->GetSelections(selection);
  // Gathered through Items so that front is the uppermost selected item and back the lowest.
  std::vector<wxTreeItemId> selected;
  for (const auto& [item, depth] : Items())
    if (m_tree->IsSelected(item)) selected.push_back(item);
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  switch (id) {
    case ID_TREE_MOVE_UP:
    case ID_TREE_MOVE_RIGHT: {
      if (selected.empty() || !campaign) return false;
      const nuvra_wave::CQuestion* first = campaign->FindQuestion(QuestionOf(selected.front()));
      // Orders given by ApplyTreeToCampaign start at 1, and the question there has nothing above
      // it to move past or to go under.
      return first && first->Order > 1;
    }
    case ID_TREE_MOVE_DOWN: {
      if (selected.empty()) return false;
      // The last item a user can see: every ancestor expanded.
      wxTreeItemId lastVisible;
      // Children of a collapsed item do not count: if the last top-level item is collapsed and
      // selected, it is itself the last visible one and the button is disabled.
      for (const auto& [item, depth] : Items()) {
        bool shown = true;
        for (wxTreeItemId p = m_tree->GetItemParent(item); p.IsOk() && p != m_tree->GetRootItem();
             p = m_tree->GetItemParent(p))
          shown = shown && m_tree->IsExpanded(p);
        if (shown) lastVisible = item;
      }
      return selected.back() != lastVisible;
    }
    case ID_TREE_MOVE_LEFT: return !selected.empty();
    // Does not depend on the selection; one volume in any wave is enough.
    case ID_TREE_NEW_CHAPTER: {
      if (!campaign || campaign->Waves.empty()) return false;
      for (const auto& wave : campaign->Waves)
        if (!wave->Volumes.empty()) return true;
      return false;
    }
    default: return false;
  }
}

void CRightTreePage::UpdateButtons() {
  for (CAutoRepeatButton* button : m_buttons) button->Enable(IsButtonEnabled(button->GetId()));
}

// Re-creates a subtree from its pre-order list of question ids and depths below the moved item.
// The list must not be empty, and its front is the moved item, which lands at level depth. The
// first flag wins over after; with neither given the item is appended to parent.
wxTreeItemId CRightTreePage::PlaceSubtree(const std::vector<std::pair<std::int32_t, int>>& subtree,
                                          const wxTreeItemId& parent, const wxTreeItemId& after, bool first,
                                          int depth) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  auto insert = [&](const wxTreeItemId& under, const wxTreeItemId& previous, bool atStart,
                    std::int32_t questionID) {
    const nuvra_wave::CQuestion* question = campaign ? campaign->FindQuestion(questionID) : nullptr;
    const wxString text = question ? wxString::FromUTF8(question->Shortcut) : wxString();
    const int image = question ? GetQuestionImage(*question) : -1;
    // The cast selects the overload that takes an index rather than a previous item.
    if (atStart) return m_tree->InsertItem(under, static_cast<size_t>(0), text, image, image, new CQuestionItem(questionID));
    if (previous.IsOk())
      return m_tree->InsertItem(under, previous, text, image, image, new CQuestionItem(questionID));
    return m_tree->AppendItem(under, text, image, image, new CQuestionItem(questionID));
  };
  const wxTreeItemId moved = insert(parent, after, first, subtree.front().first);
  // The last inserted item at each depth below the moved one.
  std::map<int, wxTreeItemId> lastAt{{depth, moved}};
  wxTreeItemId lastAtOwnLevel = moved;
  for (std::size_t i = 1; i < subtree.size(); ++i) {
    // With the moved item at 98, its child lands at 99 and its grandchild, due at 100, is held at
    // 99 and becomes a sibling of that child.
    const int level = std::min(depth + subtree[i].second, kMaxDepth);
    wxTreeItemId item;
    if (level <= depth) {
      // Pushed up to the moved item's level by the cap: right after it.
      item = insert(parent, lastAtOwnLevel, false, subtree[i].first);
      // Remembered so that several flattened items keep their order instead of each landing
      // directly after the moved one.
      lastAtOwnLevel = item;
    } else {
      // In pre-order a parent is placed before its children, so the entry one level up is already
      // filled.
      item = insert(lastAt[level - 1], {}, false, subtree[i].first);
    }
    lastAt[level] = item;
  }
  return moved;
}

// Works out the destination, then deletes the item and builds it anew there. Every false return
// comes before the deletion, so a refused move leaves the tree untouched.
bool CRightTreePage::MoveOne(const wxTreeItemId& item, int id) {
  const wxTreeItemId root = m_tree->GetRootItem();
  const wxTreeItemId parent = m_tree->GetItemParent(item);
  wxTreeItemId newParent, after;
  bool first = false;
  switch (id) {
    case ID_TREE_MOVE_UP: {
      const wxTreeItemId previous = m_tree->GetPrevSibling(item);
      // Moving C up in A, B, C finds B as previous and A as after, giving A, C, B. Moving B up
      // leaves after invalid, so B is inserted at the start.
      if (previous.IsOk()) {
        newParent = parent;
        after = m_tree->GetPrevSibling(previous);
        first = !after.IsOk();
      } else {
        if (parent == root) return false;
        const wxTreeItemId uncle = m_tree->GetPrevSibling(parent);
        if (uncle.IsOk()) {
          newParent = uncle;  // at the end of its children
        } else {
          // The parent is the first child at its level, so index 0 there puts the item directly
          // before its former parent.
          newParent = m_tree->GetItemParent(parent);
          first = true;
        }
      }
      break;
    }
    case ID_TREE_MOVE_DOWN: {
      // Without a next sibling the search climbs to the nearest ancestor that has one, and the
      // item lands right after that target. In A with child B, followed by C, moving B down gives
      // A, C, B, all at the top level.
      wxTreeItemId target = m_tree->GetNextSibling(item);
      for (wxTreeItemId up = parent; !target.IsOk() && up.IsOk() && up != root; up = m_tree->GetItemParent(up))
        target = m_tree->GetNextSibling(up);
      if (!target.IsOk()) return false;
      newParent = m_tree->GetItemParent(target);
      after = target;
      break;
    }
    // The item follows its former parent, while its later siblings stay behind: P with children X
    // and Y becomes P with child Y, followed by X.
    case ID_TREE_MOVE_LEFT:
      if (parent == root) return false;
      newParent = m_tree->GetItemParent(parent);
      after = parent;
      break;
    case ID_TREE_MOVE_RIGHT: {
      const wxTreeItemId previous = m_tree->GetPrevSibling(item);
      if (!previous.IsOk() || Depth(item) >= kMaxDepth) return false;
      // Neither after nor first is set, so the item becomes the last child of its previous
      // sibling.
      newParent = previous;
      break;
    }
    default: return false;
  }
  // The subtree in pre-order, each with its depth below the item.
  std::vector<std::pair<std::int32_t, int>> subtree{{QuestionOf(item), 0}};
  std::function<void(const wxTreeItemId&, int)> collect = [&](const wxTreeItemId& at, int below) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree->GetFirstChild(at, cookie); child.IsOk();
         child = m_tree->GetNextChild(at, cookie)) {
      subtree.emplace_back(QuestionOf(child), below);
      collect(child, below + 1);
    }
  };
  collect(item, 1);
  const bool expanded = m_tree->IsExpanded(item);
  m_tree->Delete(item);
  // The new parent lies outside the deleted subtree, so its handle and depth are still valid here.
  const int depth = newParent == root ? 1 : Depth(newParent) + 1;
  const wxTreeItemId moved = PlaceSubtree(subtree, newParent, after, first, depth);
  m_tree->SetFocusedItem(moved);
  // Only the moved item's own expansion is carried over; expanded descendants come back collapsed.
  if (expanded && m_tree->ItemHasChildren(moved)) m_tree->Expand(moved);
  return true;
}

bool CRightTreePage::RunButton(int id) {
  if (!IsButtonEnabled(id)) return false;
  if (id == ID_TREE_NEW_CHAPTER) {
    // The tree is not touched here: OnChapterDone adds the item once the command has run.
    std::unique_ptr<CCmdVirtual> command =
        std::make_unique<CCmdCreateChapter>(m_core.GetCampaign(), nullptr, "new chapter", -1);
    auto delegates = Delegates(&CRightTreePage::OnChapterDone, &CRightTreePage::OnChapterUndone,
                               &CRightTreePage::OnChapterRedone);
    return m_core.ExecuteCommand(command, delegates, nullptr, m_core.CaptureViewSelection());
  }
  // Taken before anything moves, because ApplyTreeToCampaign hands these states to the command as
  // the earlier ones.
  m_statesBefore = States();
  std::set<std::int32_t> selectedIDs;
  std::vector<wxTreeItemId> toMove;
  for (const auto& [item, depth] : Items()) {
    if (!m_tree->IsSelected(item)) continue;
    selectedIDs.insert(QuestionOf(item));
    bool ancestorSelected = false;
    for (wxTreeItemId p = m_tree->GetItemParent(item); p.IsOk() && p != m_tree->GetRootItem();
         p = m_tree->GetItemParent(p))
      ancestorSelected = ancestorSelected || m_tree->IsSelected(p);
    // An item below a selected ancestor travels with it and would otherwise be moved twice. Its id
    // stays in selectedIDs so that it is selected again afterwards.
    if (!ancestorSelected) toMove.push_back(item);
  }
  // Items are re-created by a move: they are found again by question.
  std::vector<std::int32_t> ids;
  for (const wxTreeItemId& item : toMove) ids.push_back(QuestionOf(item));
  // Moving down has to start at the bottom. With A and B selected in A, B, C, moving A first gives
  // B, A, C, and moving B then restores A, B, C. From the bottom up the result is C, A, B.
  if (id == ID_TREE_MOVE_DOWN) std::reverse(ids.begin(), ids.end());
  m_refilling = true;
  // An item that cannot move is left in place and the others still move.
  for (std::int32_t questionID : ids) MoveOne(FindItem(questionID), id);
  m_tree->UnselectAll();
  for (const auto& [item, depth] : Items())
    if (selectedIDs.count(QuestionOf(item))) m_tree->SelectItem(item, true);
  m_refilling = false;
  const bool changed = ApplyTreeToCampaign(selectedIDs);
  UpdateButtons();
  return changed;
}

// The tree is the source here: an item's pre-order position becomes its question's Order and its
// depth the Indent. Only values that differ turn into commands, and if none do, nothing is
// executed and the result is false.
bool CRightTreePage::ApplyTreeToCampaign(const std::set<std::int32_t>& selected) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const auto items = Items();
  if (!campaign || items.empty()) return false;
  const std::map<std::int32_t, int> after = States();
  std::set<nuvra_wave::CQuestion*> questions;
  std::map<nuvra_wave::CQuestion*, int> first, second;
  for (std::int32_t id : selected)
    if (nuvra_wave::CQuestion* q = campaign->FindQuestion(id)) questions.insert(q);
  for (const auto& [id, state] : m_statesBefore)
    if (nuvra_wave::CQuestion* q = campaign->FindQuestion(id)) first[q] = state;
  for (const auto& [id, state] : after)
    if (nuvra_wave::CQuestion* q = campaign->FindQuestion(id)) second[q] = state;
  auto command = std::make_unique<CMetaMoveQuestionsCmd>(IDS_REORDER_QUESTIONS, questions, first, second);
  int counter = 0;
  for (const auto& [item, depth] : items) {
    // Counted before the lookup, so Order remains the position in the tree even if an earlier item
    // has no question.
    ++counter;
    nuvra_wave::CQuestion* question = campaign->FindQuestion(QuestionOf(item));
    if (!question) continue;
    if (question->Order != counter)
      command->AddCommand(std::make_unique<CCmdChangeQuestion>(campaign, question, 1, CValue(counter)));
    if (question->Indent != depth)
      command->AddCommand(std::make_unique<CCmdChangeQuestion>(campaign, question, 3, CValue(depth)));
  }
  if (command->GetCommandCount() == 0) return false;
  std::unique_ptr<CCmdVirtual> run = std::move(command);
  // The first run needs no refresh because the tree already shows the result; undo and redo
  // rebuild it from the model.
  auto delegates =
      Delegates(&CRightTreePage::OnNothing, &CRightTreePage::OnMoveAgain, &CRightTreePage::OnMoveAgain);
  if (!m_core.ExecuteCommand(run, delegates, nullptr, m_core.CaptureViewSelection())) return false;
  SortCampaignQuestions();
  return true;
}

// The list follows the Orders without renumbering them, so that undo
// gives back exactly the Orders it took.
void CRightTreePage::SortCampaignQuestions() {
  // The stable sort leaves questions with equal Order in their present sequence.
  if (nuvra_wave::CCampaign* campaign = m_core.GetCampaign())
    std::stable_sort(campaign->Questions.begin(), campaign->Questions.end(),
                     [](const auto& a, const auto& b) { return a->Order < b->Order; });
}

// Works on the focused item, not on the selection, and in all three modes.
void CRightTreePage::StartLabelEdit() {
  const wxTreeItemId item = m_tree->GetFocusedItem();
  if (item.IsOk()) m_tree->EditLabel(item);
}

// A cancelled edit, an unknown question or an unchanged text issues no command. The edit event is
// vetoed, so after a successful rename the new caption reaches the tree through RefreshTexts.
void CRightTreePage::OnLabelEdited(const wxTreeItemId& item, const wxString& text, bool cancelled) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CQuestion* question = campaign ? campaign->FindQuestion(QuestionOf(item)) : nullptr;
  const std::string shortcut = text.utf8_string();
  if (cancelled || !question || question->Shortcut == shortcut) return;
  std::unique_ptr<CCmdVirtual> command =
      std::make_unique<CCmdChangeQuestion>(campaign, question, 2, CValue(shortcut));
  auto delegates =
      Delegates(&CRightTreePage::OnNothing, &CRightTreePage::OnRenameAgain, &CRightTreePage::OnRenameAgain);
  if (m_core.ExecuteCommand(command, delegates, nullptr, m_core.CaptureViewSelection())) RefreshTexts();
}

std::unique_ptr<CPostExecuteDelegatesBase> CRightTreePage::Delegates(
    void (CRightTreePage::*done)(CallBackInfoPtr), void (CRightTreePage::*undone)(CallBackInfoPtr),
    void (CRightTreePage::*redone)(CallBackInfoPtr)) {
  return std::make_unique<CPostExecuteDelegates>(CPostExecuteDelegates::Member(this, done),
                                                 CPostExecuteDelegates::Member(this, undone),
                                                 CPostExecuteDelegates::Member(this, redone));
}

// Appends the chapter at the top level and opens its label at once. What the user types then goes
// through OnLabelEdited as a separate rename command.
void CRightTreePage::OnChapterDone(CallBackInfoPtr info) {
  const auto* record = dynamic_cast<CCallBackInfoCreateChapter*>(info.get());
  if (!record || !record->chapter) return;
  const wxTreeItemId item = AddItem(m_tree->GetRootItem(), record->chapter->QuestionID);
  m_tree->UnselectAll();
  m_tree->EditLabel(item);
}

// Removes just this one item, so the rest of the tree keeps its expansion.
void CRightTreePage::OnChapterUndone(CallBackInfoPtr info) {
  const auto* record = dynamic_cast<CCallBackInfoCreateChapter*>(info.get());
  if (!record || !record->chapter) return;
  if (const wxTreeItemId item = FindItem(record->chapter->QuestionID); item.IsOk()) m_tree->Delete(item);
  UpdateButtons();
}

// Selects the chapter instead of opening its label for editing as the first run does.
void CRightTreePage::OnChapterRedone(CallBackInfoPtr info) {
  const auto* record = dynamic_cast<CCallBackInfoCreateChapter*>(info.get());
  if (!record || !record->chapter) return;
  const wxTreeItemId item = AddItem(m_tree->GetRootItem(), record->chapter->QuestionID);
  m_tree->UnselectAll();
  m_tree->SelectItem(item);
}

void CRightTreePage::OnRenameAgain(CallBackInfoPtr info) {
  const auto* record = dynamic_cast<CCallBackInfoChangeQuestion*>(info.get());
  // Done before the record is checked, so captions are current even when there is no question to
  // select.
  RefreshTexts();
  if (!record || !record->target) return;
  if (const wxTreeItemId item = FindItem(record->target->QuestionID); item.IsOk()) {
    m_tree->UnselectAll();
    m_tree->SelectItem(item);
  }
  m_tree->Refresh();
}

// The steps depend on their order: rebuilding discards all items and selects the first one, so the
// recorded states can be applied only afterwards. The rebuild also switches the page back to the
// campaign view if a wave or volume was shown.
void CRightTreePage::OnMoveAgain(CallBackInfoPtr info) {
  const auto* record = dynamic_cast<CCallBackInfoMetaMoveQuestionsCmd*>(info.get());
  if (!record) return;
  SortCampaignQuestions();
  ShowCampaignQuestions();
  std::map<std::int32_t, int> states;
  // The record refers to question objects, whereas RestoreStates looks items up by question id.
  for (const auto& [question, state] : record->first) states[question->QuestionID] = state;
  RestoreStates(states);
  UpdateButtons();
}

}  // namespace tide
