/*
 * Shows the campaign, its waves and their volumes as a tree and runs the commands offered on each
 * item. The tree is a picture of the model: items carry an index into m_records, whose entries
 * hold a kind and a model ID, and names and colours are read from the model again. Menu and Delete
 * key both go through RunCommand, which checks the command's row in one table and runs it. Changes
 * to the model are made as command objects given to the core, whose callbacks rebuild the tree and
 * select again, so record and model pointers must not be kept across a command.
 */
#include "campaign/shell/LeftView.h"

#include <wx/evtloop.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "campaign/dialogs/CaptionLibraryDlg.h"
#include "campaign/dialogs/NewVolumeSheet.h"
#include "campaign/dialogs/ReReconciliationOptionsDlg.h"
#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/dialogs/NewWaveDlg.h"
#include "campaign/dialogs/RemoveWaveDlg.h"
#include "campaign/commands/CommandStrings.h"
#include "campaign/commands/MetaCommands.h"
#include "campaign/reconcile/CampaignChecks.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/OrderingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/model/CampaignPaths.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/dialogs/SummaryReport.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/shell/RightView.h"
#include "campaign/shell/StatusImages.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/files/Files.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace {

// The item data of a tree item: its record's index.
class CRecordIndex : public wxTreeItemData {
 public:
  // An index rather than a pointer, because m_records grows while the tree is being filled.
  explicit CRecordIndex(std::size_t index) : index(index) {}
  std::size_t index;
};

const wxColour kOrange(255, 142, 22);

// Property codes of the name in the change commands.
constexpr int kCampaignNameCode = 2, kWaveNameCode = 0, kVolumeNameCode = 0;
constexpr unsigned IDS_CHANGE_WAVE_NAME = 63625;
constexpr unsigned IDS_UNRECONCILE_VOLUME_QUESTION = 63312;
constexpr unsigned IDS_REMOVE_VOLUME_QUESTION = 65247;
constexpr unsigned IDS_NO_ANALYSIS_PROGRAM = 63612;
constexpr unsigned IDS_NO_DESIGNER_PROGRAM = 63720;
constexpr unsigned IDS_DESIGNER_NOT_STARTED = 63721;
constexpr unsigned IDS_ANALYSIS_NOT_STARTED = 63722;

}  // namespace

CLeftView::CLeftView(wxWindow* parent, CWaveAppCore& core)
    : CPaneView(parent, "LeftView"), m_core(core) {
  m_tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE);
  m_images = std::make_unique<wxImageList>(16, 16, true, 0);
  AddTreeImages(*m_images);
  // SetImageList leaves ownership with m_images; the tree only borrows the list.
  m_tree->SetImageList(m_images.get());
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_tree, 1, wxEXPAND);
  SetSizer(sizer);
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CLeftView::OnSelectionChanged, this);
  m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CLeftView::OnRightClick, this);
  m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& event) {
    // No edit starts on an item without a record, without a campaign or while the core is busy.
    if (!RecordOf(event.GetItem()) || !m_core.GetCampaign() || m_core.IsBusy()) event.Veto();
  });
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, &CLeftView::OnEndLabelEdit, this);
  m_tree->Bind(wxEVT_CONTEXT_MENU, &CLeftView::OnContextMenu, this);
  // Delete on a wave or on the last volume of its wave removes it; F2
  // renames the selected item in place (Enter keeps, Escape drops).
  m_tree->Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& event) {
    if (event.GetKeyCode() == WXK_F2) {
      if (const wxTreeItemId item = m_tree->GetSelection(); item.IsOk()) m_tree->EditLabel(item);
      return;
    }
    if (event.GetKeyCode() != WXK_DELETE) {
      event.Skip();
      return;
    }
    // RunCommand applies the same test as the menu, so Delete on a volume that is not the last of
    // its wave does nothing.
    const STreeItemRecord* record = RecordOf(m_tree->GetSelection());
    if (record && record->kind == 1) RunCommand(ID_REMOVE_WAVE);
    if (record && record->kind == 2) RunCommand(ID_REMOVE_VOLUME);
  });
}

// m_images is destroyed before the base class deletes the child tree, so the tree must let go of
// the list first.
CLeftView::~CLeftView() { m_tree->SetImageList(nullptr); }

// Gives null for an invalid item, one without data or an index out of range. The pointer leads
// into m_records and is dead once RebuildTree clears them, so callers that go on to run a command
// copy what they need.
const CLeftView::STreeItemRecord* CLeftView::RecordOf(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  auto* data = dynamic_cast<CRecordIndex*>(m_tree->GetItemData(item));
  return data && data->index < m_records.size() ? &m_records[data->index] : nullptr;
}

// Adds one item and its record; an invalid parent makes the root. The kind (0 campaign, 1 wave, 2
// volume) doubles as the image index, so AddTreeImages must keep that order.
wxTreeItemId CLeftView::AddItem(const wxTreeItemId& parent, std::int32_t id, int kind) {
  const std::size_t index = m_records.size();
  // The record comes first because the item's data needs its index; the item is filled in once the
  // tree has made it.
  m_records.push_back({wxTreeItemId(), id, kind});
  wxTreeItemId item = parent.IsOk()
                          ? m_tree->AppendItem(parent, "", kind, kind, new CRecordIndex(index))
                          : m_tree->AddRoot("", kind, kind, new CRecordIndex(index));
  m_records[index].item = item;
  SetItemLook(m_records[index]);
  return item;
}

// Reads name and colour from the model by the record's ID. RebuildTree reaches it through AddItem
// and RepaintTree calls it for the items already there, so both give the same look.
void CLeftView::SetItemLook(const STreeItemRecord& record) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  std::string text;
  wxColour colour = *wxBLACK;
  if (record.kind == 0) {
    text = campaign && !campaign->Name.empty()
               ? campaign->Name
               : platform::strings::LoadString(IDS_UNNAMED_CAMPAIGN);
  } else if (record.kind == 1) {
    const nuvra_wave::CWave* wave = campaign ? campaign->FindWave(record.id) : nullptr;
    text =
        wave && !wave->Name.empty() ? wave->Name : platform::strings::LoadString(IDS_UNNAMED_WAVE);
    if (wave) {
      // Volumes with status 2 and 2 give black, 2 and 1 give orange. A wave without volumes starts
      // as false and is orange too.
      bool reconciled = !wave->Volumes.empty();
      for (const auto& volume : wave->Volumes) reconciled = reconciled && volume->Status == 2;
      colour = reconciled ? *wxBLACK : kOrange;
    } else {
      // A wave the model no longer holds keeps the colour it has.
      colour = m_tree->GetItemTextColour(record.item);
    }
  } else if (record.kind == 2) {
    const nuvra_wave::CVolume* volume = campaign ? campaign->FindVolume(record.id) : nullptr;
    text = volume && !volume->Name.empty() ? volume->Name
                                           : platform::strings::LoadString(IDS_UNNAMED_VOLUME);
  }
  m_tree->SetItemText(record.item, wxString::FromUTF8(text));
  if (colour.IsOk()) m_tree->SetItemTextColour(record.item, colour);
}

// Throws away all items and records and builds them from the model. The selection is lost on the
// way, so callers that want one select again afterwards.
void CLeftView::RebuildTree() {
  m_tree->Freeze();
  // Expanded states of the waves shown from the window's top down.
  std::map<std::int32_t, bool> expanded;
  for (wxTreeItemId item = m_tree->GetFirstVisibleItem(); item.IsOk();
       item = m_tree->GetNextVisible(item)) {
    const STreeItemRecord* record = RecordOf(item);
    // Keyed by wave ID, since the items themselves do not survive the rebuild.
    if (record && record->kind == 1) expanded[record->id] = m_tree->IsExpanded(item);
  }
  // Deleting and adding items can raise selection events; while the counter is not 0,
  // FollowSelection leaves the right pane alone.
  ++m_programmaticSelection;
  m_tree->DeleteAllItems();
  m_records.clear();
  const wxTreeItemId root = AddItem(wxTreeItemId(), 0, 0);
  if (const nuvra_wave::CCampaign* campaign = m_core.GetCampaign()) {
    for (const auto& wave : campaign->Waves) {
      const wxTreeItemId waveItem = AddItem(root, wave->WaveID, 1);
      for (const auto& volume : wave->Volumes) AddItem(waveItem, volume->VolumeID, 2);
      // A wave not in the map, such as a new one, stays collapsed.
      auto it = expanded.find(wave->WaveID);
      if (it != expanded.end() && it->second) m_tree->Expand(waveItem);
    }
  }
  m_tree->Expand(root);
  --m_programmaticSelection;
  m_tree->Thaw();
  m_tree->Refresh();
  // Told once at the end, whether or not the rebuild raised a selection event.
  if (m_selectionListener) m_selectionListener();
}

// Keeps items, selection and expanded states. It suits changes of names or states; added or
// removed waves and volumes need RebuildTree.
void CLeftView::RepaintTree() {
  for (const STreeItemRecord& record : m_records) SetItemLook(record);
  m_tree->Refresh();
}

// Leaves the right pane on the campaign's tree page and the tree without its old selection. The
// command callbacks therefore call this first and select their item after it.
int CLeftView::RefreshAllViews() {
  wxBusyCursor wait;
  RebuildTree();
  if (m_right) m_right->ShowTreePage();
  return 1;
}

void CLeftView::FollowSelection() {
  // This test is what makes a quiet selection quiet: the item is selected, but the right pane
  // keeps its page.
  if (m_programmaticSelection != 0 || !m_right) return;
  const STreeItemRecord* record = RecordOf(m_tree->GetSelection());
  if (!record) return;
  if (record->kind == 0)
    m_right->ShowTreePage();
  else if (record->kind == 1)
    m_right->ShowTreePageForWave(record->id);
  else if (record->kind == 2)
    m_right->ShowTreePageForVolume(record->id);
}

void CLeftView::OnSelectionChanged(wxTreeEvent& event) {
  event.Skip();
  // The listener hears of quiet selections as well; only the right pane is spared.
  if (m_selectionListener) m_selectionListener();
  FollowSelection();
}

void CLeftView::SelectCampaign(bool quiet) {
  // The counter is set here and put back to 0, not raised and lowered, so the Select methods must
  // not be called while RebuildTree is holding it.
  m_programmaticSelection = quiet ? 1 : 0;
  if (!m_records.empty()) m_tree->SelectItem(m_records[0].item);
  m_programmaticSelection = 0;
}

// An ID that is not in the tree leaves the selection as it was.
void CLeftView::SelectWave(std::int32_t waveID, bool quiet) {
  m_programmaticSelection = quiet ? 1 : 0;
  for (const STreeItemRecord& record : m_records) {
    if (record.kind == 2) continue;
    if (record.kind == 1 && record.id == waveID) {
      m_tree->SelectItem(record.item);
      break;
    }
  }
  m_programmaticSelection = 0;
}

void CLeftView::SelectVolume(std::int32_t volumeID, bool quiet) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  // A volume the campaign no longer has changes nothing, even if an item for it is still shown.
  if (!campaign || !campaign->FindWaveOfVolume(volumeID)) return;
  m_programmaticSelection = quiet ? 1 : 0;
  for (const STreeItemRecord& record : m_records)
    if (record.kind == 2 && record.id == volumeID) {
      // Already selected: the panes load again all the same (unless quiet).
      if (m_tree->GetSelection() == record.item)
        FollowSelection();
      else
        m_tree->SelectItem(record.item);
      break;
    }
  m_programmaticSelection = 0;
}

// A selected volume answers with the ID of its wave, taken from the parent item. The campaign or
// no selection gives -1.
std::int32_t CLeftView::GetSelectedWaveID() const {
  const STreeItemRecord* record = RecordOf(m_tree->GetSelection());
  if (!record) return -1;
  if (record->kind == 1) return record->id;
  if (record->kind == 2) {
    const STreeItemRecord* parent = RecordOf(m_tree->GetItemParent(record->item));
    return parent ? parent->id : -1;
  }
  return -1;
}

std::int32_t CLeftView::GetSelectedVolumeID() const {
  const STreeItemRecord* record = RecordOf(m_tree->GetSelection());
  // Unlike GetSelectedWaveID, this looks at the selected item alone: a selected wave gives -1, not
  // one of its volumes.
  return record && record->kind == 2 ? record->id : -1;
}

// Last means last in the wave's list, compared by address, so the volume must be the campaign's
// own object and not a copy. Both the menu state and RunVolumeCommand rely on it.
bool CLeftView::IsLastVolumeOfWave(const nuvra_wave::CVolume* volume) const {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!volume || !campaign) return false;
  const nuvra_wave::CWave* wave = campaign->FindWave(volume->WaveID);
  return wave && !wave->Volumes.empty() && wave->Volumes.back().get() == volume;
}

namespace {

using nuvra_wave::CVolume;

// True for a wave without volumes. Table rows that need at least one volume therefore test for
// that themselves.
bool EveryVolume(const nuvra_wave::CWave& wave, const std::function<bool(const CVolume&)>& fits) {
  for (const auto& volume : wave.Volumes)
    if (!fits(*volume)) return false;
  return true;
}

// False for a wave without volumes, so rows built on it need no extra test.
bool AnyVolume(const nuvra_wave::CWave& wave, const std::function<bool(const CVolume&)>& fits) {
  for (const auto& volume : wave.Volumes)
    if (fits(*volume)) return true;
  return false;
}

bool Reconciled(const CVolume& volume) { return volume.Status == CVolume::kStatusReconciled; }

// Redo Reconciliation's one progress window, open from the click: the
// removals move the first part of its bar, the reconciliation the rest. The
// windows are painted as the bar moves; what the user types or clicks waits
// for the end.
class CRedoProgress {
 public:
  static constexpr int kRemovalShare = kProgressUpper / 5;

  // At least 1, because Removed divides by it.
  CRedoProgress(std::unique_ptr<CProgressSink> window, int removals)
      : m_window(std::move(window)), m_removals(std::max(removals, 1)) {}

  // Volume `index` (of the removals, from 0) has walked `done` of `total` items.
  void Removed(int index, std::size_t done, std::size_t total) {
    // Nothing to walk counts as finished, which also avoids dividing by zero. If kProgressUpper
    // were 1000, the removals' share would be 200, and volume 1 of 4 half done would stand at (1 +
    // 0.5) * 200 / 4 = 75.
    const double part = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    Move(static_cast<int>((index + part) * kRemovalShare / m_removals), true);
  }

  // The reconciliation's view of the window: its own range, after the removals'.
  std::unique_ptr<CProgressSink> ReconcilePart(const std::shared_ptr<CRedoProgress>& self) {
    // A sink that passes everything on to the shared window. It holds its owner by shared pointer,
    // so the owner lives as long as a command keeps the part.
    class CPart : public CProgressSink {
     public:
      explicit CPart(std::shared_ptr<CRedoProgress> owner) : m_owner(std::move(owner)) {}
      void SetText(const std::string& text) override {
        if (m_owner->m_window) m_owner->m_window->SetText(text);
      }
      void SetPos(int pos) override {
        // Kept unscaled, so GetPos gives back the caller's own position and not the place on the
        // shared bar.
        m_pos = pos;
        // Multiplied in 64 bits, as the product may not fit an int. With an upper end of 1000,
        // position 500 becomes 200 + 500 * 800 / 1000 = 600.
        const long long scaled =
            kRemovalShare + static_cast<long long>(pos) * (kProgressUpper - kRemovalShare) / kProgressUpper;
        // Painted about every hundredth of the bar: the reconciliation moves it once a matching.
        const bool paint = scaled - m_owner->m_paintedAt >= kProgressUpper / 100;
        // The bar's value is set on every call; only the costly painting is skipped.
        m_owner->Move(static_cast<int>(scaled), paint);
      }
      int GetPos() const override { return m_pos; }

     private:
      std::shared_ptr<CRedoProgress> m_owner;
      int m_pos = 0;
    };
    return std::make_unique<CPart>(self);
  }

  // Afterwards texts and moves are ignored, so commands that still hold this object can go on
  // reporting to it. A second call does nothing.
  void Close() {
    if (m_window) m_window->Close();
    m_window.reset();
  }

 private:
  // Sets the bar and, when asked, lets the windows draw. The position is held one below the upper
  // end, so even finished work does not fill the bar; Close is what ends the window.
  void Move(int pos, bool paint) {
    if (!m_window) return;
    m_window->SetPos(std::min(pos, kProgressUpper - 1));
    if (!paint) return;
    // Only painted moves are noted, so small steps add up. With an upper end of 1000 and a paint
    // at 200, steps of 4 paint next at 212, the first at least 10 further on.
    m_paintedAt = pos;
    // The display's events first, then what they or the work left to draw,
    // drawn now rather than at the toolkit's next frame.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
    // All shown top-level windows are drawn, not just the progress window, since the others may
    // have been uncovered too.
    for (wxWindow* window : wxTopLevelWindows)
      if (window->IsShown()) window->Update();
  }

  std::unique_ptr<CProgressSink> m_window;
  int m_removals;
  int m_paintedAt = 0;
};

}  // namespace

// The item a command of the tree's menu acts on, looked up once.
struct CLeftView::STreeTarget {
  // Beyond the campaign, only the pointer for the record's kind is filled in; the other stays
  // null.
  const nuvra_wave::CCampaign* campaign = nullptr;
  const nuvra_wave::CWave* wave = nullptr;      // the wave item's
  const nuvra_wave::CVolume* volume = nullptr;  // the volume item's
  bool busy = false;
};

// Every command of the tree's menu (menu 182): the kind of item it acts on,
// when it is enabled there, and what it does. The menu's states and the
// commands run from the menu or a key come from these rows alone.
struct CLeftView::STreeCommand {
  // The ID and the kind together find a row: adding a wave has one row for the campaign and
  // another for a wave, with different conditions.
  unsigned id;
  int kind;  // 0 campaign, 1 wave, 2 volume
  // Plain function pointers, so a row's lambdas cannot capture; what they need comes in through
  // the view and the target.
  bool (*enabled)(const CLeftView& view, const STreeTarget& target);
  // The record passed in must outlive a rebuild of the tree, which is why RunCommand hands over a
  // copy.
  void (*run)(CLeftView& view, const STreeItemRecord& record);
};

// The rows are built once, at the first call. Being inside a member function lets their lambdas
// use the view's private members.
const std::vector<CLeftView::STreeCommand>& CLeftView::TreeCommands() {
  using T = const STreeTarget&;
  using V = const CLeftView&;
  using R = const STreeItemRecord&;
  static const std::vector<STreeCommand> rows = {
      // The campaign.
      {ID_ADD_NEW_WAVE, 0, [](V v, T t) { return !t.busy && v.m_core.AreAllVolumesReconciled(); },
       [](CLeftView& v, R r) { v.AddNewWave(r); }},
      {ID_OPEN_CONTAINING_FOLDER, 0, [](V v, T) { return !v.m_core.GetCampaignPath().empty(); },
       [](CLeftView& v, R) {
         // The desktop's file manager on the campaign's folder; its answer is not used.
         const std::string path = v.m_core.GetCampaignPath();
         if (!path.empty()) platform::files::OpenWithAssociatedProgram(platform::files::FolderOf(path));
       }},
      {ID_TREE_MAXIMISE_RESPONSE_COUNT, 0,
       [](V v, T) {
         // A hook that has not been set greys the entry, so the command is not offered where
         // nothing could carry it out.
         return v.m_core.CanMaximise() && v.m_core.Hooks().makeMaximiseResponseCountCommand &&
                v.m_core.Hooks().chooseMaximiseResponseCount;
       },
       [](CLeftView& v, R) { v.m_core.OnMaximiseResponseCounts(); }},
      {ID_TREE_MAXIMISE_DECIMALS, 0,
       [](V v, T) { return v.m_core.CanMaximise() && v.m_core.Hooks().makeMaximiseDecimalsCommand != nullptr; },
       [](CLeftView& v, R) { v.m_core.OnMaximiseNumericDecimals(); }},
      // A wave.
      {ID_ADD_NEW_VOLUME, 1, [](V, T t) { return !t.busy; },
       [](CLeftView& v, R r) {
         // Done, undone or redone, the group shows itself once it is whole.
         RunAddNewVolume(v.m_core, r.id, wxGetTopLevelParent(&v), [&v](std::int32_t volumeID) {
           // The callback also serves undo and redo and holds the view by reference, so the view
           // must outlive the command. A negative ID selects nothing.
           v.RefreshAllViews();
           if (volumeID >= 0) v.SelectVolume(volumeID, true);
         });
       }},
      {ID_ADD_NEW_WAVE, 1, [](V, T t) { return !t.busy; }, [](CLeftView& v, R r) { v.AddNewWave(r); }},
      {ID_APPLY_WAVE_QUESTION_ORDER, 1,
       [](V, T t) { return !t.busy && !t.wave->Volumes.empty() && EveryVolume(*t.wave, Reconciled); },
       [](CLeftView& v, R r) { v.RunWaveCommand(ID_APPLY_WAVE_QUESTION_ORDER, r); }},
      {ID_FREEZE_ENTRY_CODES, 1, [](V, T t) { return !t.busy && !t.wave->Volumes.empty(); },
       [](CLeftView& v, R r) { v.RunWaveCommand(ID_FREEZE_ENTRY_CODES, r); }},
      {ID_RECONCILE_QUESTIONS, 1,
       [](V, T t) { return !t.busy && AnyVolume(*t.wave, [](const CVolume& c) { return c.Status == 0; }); },
       [](CLeftView& v, R r) { v.ReconcileWave(r.id, false); }},
      {ID_SHOW_RECONCILIATION, 1,
       [](V, T t) { return !t.wave->Volumes.empty() && EveryVolume(*t.wave, [](const CVolume& c) { return c.Status != 0; }); },
       [](CLeftView& v, R r) {
         // The right pane may not be attached, and there is no page to show then.
         if (!v.m_right) return;
         wxBusyCursor wait;
         v.m_right->ShowReconciliationPage(r.id);
       }},
      {ID_SHOW_RECONCILIATION_SUMMARY, 1,
       [](V, T t) { return !t.wave->Volumes.empty() && EveryVolume(*t.wave, [](const CVolume& c) { return c.Status != 0; }); },
       [](CLeftView& v, R r) { ShowReconciliationSummary(v.m_core, r.id, &v); }},
      {ID_REDO_RECONCILIATION, 1,
       [](V, T t) { return !t.busy && AnyVolume(*t.wave, [](const CVolume& c) { return c.Status != 0; }); },
       [](CLeftView& v, R r) { v.RedoReconciliation(r.id); }},
      // Every volume reconciled; a wave without volumes leaves it enabled.
      {ID_RECONCILE_UNMATCHED_ONLY, 1, [](V, T t) { return !t.busy && EveryVolume(*t.wave, Reconciled); },
       [](CLeftView& v, R r) { v.ReconcileWave(r.id, true); }},
      {ID_REMOVE_WAVE, 1, [](V, T t) { return !t.busy; },
       [](CLeftView& v, R r) { v.RunWaveCommand(ID_REMOVE_WAVE, r); }},
      // A volume.
      {ID_OPEN_VOLUME_IN_DESIGNER, 2, [](V v, T t) { return v.CanOpenVolumeIn(kDesignerProgram, *t.volume); },
       [](CLeftView& v, R r) { v.OpenVolumeIn(kDesignerProgram, r.id); }},
      {ID_OPEN_VOLUME_IN_ANALYSIS, 2, [](V v, T t) { return v.CanOpenVolumeIn(kAnalysisProgram, *t.volume); },
       [](CLeftView& v, R r) { v.OpenVolumeIn(kAnalysisProgram, r.id); }},
      {ID_REMOVE_VOLUME, 2, [](V v, T t) { return !t.busy && v.IsLastVolumeOfWave(t.volume); },
       [](CLeftView& v, R r) { v.RunVolumeCommand(ID_REMOVE_VOLUME, r); }},
      {ID_UNRECONCILE_VOLUME, 2, [](V, T t) { return !t.busy && Reconciled(*t.volume); },
       [](CLeftView& v, R r) { v.RunVolumeCommand(ID_UNRECONCILE_VOLUME, r); }},
  };
  return rows;
}

// Fills the target once and asks the row for this ID and kind. Without a campaign, a model object
// or a row the answer is false, so a row may use the pointer of its own kind without testing it.
bool CLeftView::IsCommandEnabled(unsigned id, const STreeItemRecord& record) const {
  STreeTarget target;
  target.campaign = m_core.GetCampaign();
  target.busy = m_core.IsBusy();
  if (!target.campaign) return false;
  // The assignment inside the condition is intended: it fills the target and tests the result in
  // one go.
  if (record.kind == 1 && !(target.wave = target.campaign->FindWave(record.id))) return false;
  if (record.kind == 2 && !(target.volume = target.campaign->FindVolume(record.id))) return false;
  for (const STreeCommand& row : TreeCommands())
    if (row.id == id && row.kind == record.kind) return row.enabled(*this, target);
  return false;
}

// Fails when the item has no record or the popup cannot be built; the caller then shows no menu.
// The record's kind is passed on as the index that picks the popup.
bool CLeftView::BuildContextMenu(const wxTreeItemId& item, wxMenu& menu) const {
  const STreeItemRecord* record = RecordOf(item);
  if (!record ||
      !platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(), kTreeContextMenu,
                                    static_cast<std::size_t>(record->kind)))
    return false;
  // A command without a row is greyed, never silently inert.
  for (wxMenuItem* entry : menu.GetMenuItems())
    if (!entry->IsSeparator()) entry->Enable(IsCommandEnabled(platform::ui::CommandId(entry->GetId()), *record));
  return true;
}

// Asks for the new wave's name and dates and adds it through a command. It serves both the
// campaign's row and a wave's row, which differ in position and in the wave the dates are taken
// from.
void CLeftView::AddNewWave(const STreeItemRecord& record) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!campaign || m_core.IsBusy()) return;
  // On a wave the new one takes its place, the wave and those after it
  // moving down one; on the campaign it comes last.
  std::int32_t order = -1;
  // On a wave with order 2 the new wave is given order 2; on the campaign the order stays -1.
  if (record.kind == 1) {
    const nuvra_wave::CWave* wave = campaign->FindWave(record.id);
    if (!wave) return;
    order = wave->WaveOrder;
  }
  // The dates follow on from the reference wave (the selected one, else the
  // campaign's last), shifted one day back, as long as it lasted.
  const nuvra_wave::CWave* reference = nullptr;
  // On the campaign the last wave is the one with the highest WaveOrder, whatever its place in the
  // list. Without waves there is no reference.
  if (record.kind == 1)
    reference = campaign->FindWave(record.id);
  else
    for (const auto& w : campaign->Waves)
      if (!reference || w->WaveOrder > reference->WaveOrder) reference = w.get();
  CNewWaveDlg dialog(wxGetTopLevelParent(this));
  // Without valid dates on both ends the dialog keeps its own starting values.
  if (reference && reference->WaveStart.Status == kDateStatusValid &&
      reference->WaveEnd.Status == kDateStatusValid) {
    // A reference from day 100 to day 107 has a span of 7, so the new wave runs from 106 to 113. A
    // midpoint of 103 becomes 103 + 7 - 1 = 109.
    const double span = reference->WaveEnd.Date - reference->WaveStart.Date;
    constexpr double kMaxSpan = 3615897.0;
    // A span outside the limits proposes no dates at all.
    if (span >= -kMaxSpan && span <= kMaxSpan) {
      dialog.m_start = {reference->WaveEnd.Date - 1.0, kDateStatusValid};
      dialog.m_end = {reference->WaveEnd.Date + span - 1.0, kDateStatusValid};
      if (reference->WaveMidpoint.Status == kDateStatusValid)
        dialog.m_mid = {reference->WaveMidpoint.Date + span - 1.0, kDateStatusValid};
    }
  }
  m_core.EnterModalState();
  const int result = dialog.DoModal();
  // Left before the answer is tested, so Cancel ends the modal state as well.
  m_core.LeaveModalState();
  if (result != IDOK) return;
  auto made = std::make_unique<CCmdNewWave>(campaign, order, dialog.m_name, dialog.m_description,
                                            dialog.m_start, dialog.m_mid, dialog.m_end);
  // Taken before the command is moved away. The callback asks it for the wave only when it runs,
  // and gets none if the command has no wave to show.
  CCmdNewWave* command = made.get();
  // Done or redone, the tree shows the wave selected; undone, without it.
  const auto shown = [this, command](CallBackInfoPtr) {
    RefreshAllViews();
    // Not quiet, so the right pane goes on to the new wave's page.
    if (const nuvra_wave::CWave* wave = command->GetNewWave()) SelectWave(wave->WaveID, false);
  };
  const auto gone = [this](CallBackInfoPtr) { RefreshAllViews(); };
  std::unique_ptr<CCmdVirtual> owned = std::move(made);
  // The three callbacks are for done, undone and redone, in that order.
  std::unique_ptr<CPostExecuteDelegatesBase> delegates =
      std::make_unique<CPostExecuteDelegates>(shown, gone, shown);
  m_core.ExecuteCommand(owned, delegates);
}

// Runs a command with one callback for do, undo and redo. The callback keeps IDs and not pointers,
// because the command may remove the object. Passing -1 for both selects the campaign.
void CLeftView::RunTreeCommand(std::unique_ptr<CCmdVirtual> command, std::int32_t selectWave,
                               std::int32_t selectVolume) {
  // Done, undone or redone, the tree is built again and shows the item the
  // command acted on when it is still there.
  const auto shown = [this, selectWave, selectVolume](CallBackInfoPtr) {
    RefreshAllViews();
    const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
    if (!campaign) return;
    // The volume is tried first and its wave second: once volume 12 of wave 3 is removed, wave 3
    // is selected, and undo selects volume 12 again. If a removed wave was the only target,
    // nothing is selected.
    if (selectVolume >= 0 && campaign->FindVolume(selectVolume))
      SelectVolume(selectVolume, true);
    else if (selectWave >= 0 && campaign->FindWave(selectWave))
      SelectWave(selectWave, true);
    else if (selectVolume < 0 && selectWave < 0)
      SelectCampaign(true);
  };
  wxBusyCursor wait;
  // What the closed question or dialog covered is painted before the work.
  if (wxWindow* top = wxGetTopLevelParent(this)) top->Update();
  std::unique_ptr<CPostExecuteDelegatesBase> delegates =
      std::make_unique<CPostExecuteDelegates>(shown, shown, shown);
  m_core.ExecuteCommand(command, delegates);
}

// Checks the typed name and passes it on to Rename. An edit cancelled with Escape ends here with
// nothing changed.
void CLeftView::OnEndLabelEdit(wxTreeEvent& event) {
  if (event.IsEditCancelled()) return;
  const STreeItemRecord* record = RecordOf(event.GetItem());
  // The label always comes back from the model: the command's delegates
  // rebuild the tree, a refused name leaves the old one.
  event.Veto();
  if (!record) return;
  const std::string name = event.GetLabel().utf8_string();
  std::string message;
  const bool valid = record->kind == 0   ? ValidateCampaignNameLength(name, message)
                     : record->kind == 1 ? ValidateWaveNameLength(name, message)
                                         : ValidateVolumeNameLength(name, message);
  // Copied out because the record may be gone by the time the delayed call runs.
  const int kind = record->kind;
  const std::int32_t id = record->id;
  // The edit control goes first; the message or the command follow it.
  CallAfter([this, valid, message, kind, id, name] {
    if (!valid)
      AfxMessageBox(message, MB_ICONWARNING);
    else
      Rename(kind, id, name);
  });
}

// Looks everything up again by ID, since it runs after the edit event. An unchanged name returns
// early and leaves no empty undo step.
void CLeftView::Rename(int kind, std::int32_t id, const std::string& name) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!campaign || m_core.IsBusy()) return;
  if (kind == 0) {
    if (name == campaign->Name) return;
    RunTreeCommand(std::make_unique<CCmdChangeCampaign>(campaign, kCampaignNameCode, CValue(name)), -1, -1);
    return;
  }
  if (kind == 2) {
    nuvra_wave::CVolume* volume = campaign->FindVolume(id);
    if (!volume || name == volume->Name) return;
    // The wave's ID goes along so that the wave can be selected if the volume is not there.
    RunTreeCommand(std::make_unique<CCmdChangeVolume>(campaign, volume, kVolumeNameCode, VolumePropertyValue(name)),
                   volume->WaveID, volume->VolumeID);
    return;
  }
  nuvra_wave::CWave* wave = campaign->FindWave(id);
  if (!wave || name == wave->Name) return;
  // The wave's own response of the Wave question carries its name too.
  auto rename = std::make_unique<CMetaCmd>(IDS_CHANGE_WAVE_NAME);
  // The new name and the captions below go into one composite command, so they are done and undone
  // together.
  rename->AddCommand(std::make_unique<CCmdChangeWave>(campaign, wave, kWaveNameCode, CValue(name)));
  // Only the first volume is searched for the response; a wave without volumes changes its name
  // alone.
  if (!wave->Volumes.empty()) {
    nuvra_wave::CVolume& first = *wave->Volumes.front();
    std::vector<nuvra_wave::CModalityMatching*> matchings;
    first.GetQuestionModalityMatchingsAt(first.VolumeID, nuvra_wave::kWaveQuestionID, matchings, false);
    // Exactly one matching is needed. With none or several it is not clear which response stands
    // for the wave, and the captions are left alone.
    if (matchings.size() == 1)
      if (nuvra_wave::CModality* response = campaign->FindModality(matchings.front()->ModalityID))
        for (const auto& language : campaign->Languages) {
          if (!language) continue;
          // Only languages in which the response already has a caption get the new name; no
          // caption is added for the others.
          const bool captioned =
              std::any_of(response->Captions.begin(), response->Captions.end(),
                          [&](const auto& c) { return c && c->LanguageID == language->LanguageID; });
          if (captioned)
            rename->AddCommand(std::make_unique<CCmdChangeModalityShortCaption>(
                campaign, response, kModalityShortCaptionCode, CCaptionValue(name, language->LanguageID)));
        }
  }
  RunTreeCommand(std::move(rename), wave->WaveID, -1);
}

// Reconciles a wave as one undoable command, either in full or for unmatched items only. Questions
// to the user come first, so a Cancel there leaves the campaign unreconciled as it was.
void CLeftView::ReconcileWave(std::int32_t waveID, bool unmatchedOnly) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(waveID) : nullptr;
  // The unmatched-only run is offered on a wave without volumes too, and
  // runs there as everywhere.
  if (!wave || (wave->Volumes.empty() && !unmatchedOnly) || m_core.IsBusy()) return;
  // A campaign that already holds questions may have its duplicate
  // responses merged by the caption libraries the user ticks.
  bool useLibraries = false;
  // With no question or a single one in the campaign the user is not asked and no library is used.
  if (campaign->Questions.size() > 1) {
    const int answer = AfxMessageBox("Do you want to apply a caption library during reconciliation?",
                                     MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      CCaptionLibraryPrompt prompt(wxGetTopLevelParent(this), m_core);
      // Cancel in the library prompt gives up the whole reconciliation, not just the libraries.
      if (prompt.DoModal(2) != kDialogOk) return;
      useLibraries = true;
    }
  }
  // Looked up again because the message box and the prompt ran their own event loops in between.
  wave = campaign->FindWave(waveID);
  if (!wave) return;
  wxBusyCursor wait;
  const SReconcileContext context = MakeReconcileContext(m_core);
  auto composite = std::make_unique<CMetaReconcileWaveCmd>(IDS_RECONCILE_WAVE_DESCRIPTION, wave);
  auto reconcile = std::make_unique<CCmdReconcileWave>(context, wave, useLibraries, true, nullptr, nullptr, false,
                                                       unmatchedOnly);
  // The composite takes ownership in the next line; this pointer is kept to read the report after
  // the run, and only when the command succeeded.
  CCmdReconcileWave* step = reconcile.get();
  composite->AddCommand(std::move(reconcile));
  composite->AddCommand(std::make_unique<CCmdPrepDefLang>(campaign));
  // Done or redone, the page shows the wave's reconciliation; undone, its
  // question tree.
  const auto shown = [this, waveID](CallBackInfoPtr) {
    RefreshAllViews();
    // Quiet, because the page is chosen explicitly just below; otherwise the wave's tree page
    // would be loaded first for nothing.
    SelectWave(waveID, true);
    if (m_right && m_core.GetCampaign() && m_core.GetCampaign()->FindWave(waveID))
      m_right->ShowReconciliationPage(waveID);
  };
  const auto undone = [this, waveID](CallBackInfoPtr) {
    RefreshAllViews();
    SelectWave(waveID, true);
    if (m_right) m_right->ShowTreePageForWave(waveID);
  };
  std::unique_ptr<CCmdVirtual> owned = std::move(composite);
  std::unique_ptr<CPostExecuteDelegatesBase> delegates =
      std::make_unique<CPostExecuteDelegates>(shown, undone, shown);
  // A command that did not run has no report, and the step must not be read then.
  if (!m_core.ExecuteCommand(owned, delegates)) return;
  // The reports of the first run: the reconciliation's own, then the open
  // and numeric pairs it left.
  campaign = m_core.GetCampaign();
  wave = campaign ? campaign->FindWave(waveID) : nullptr;
  if (!wave) return;
  // Shown from here and not from the callback, so a redo does not bring the report up again.
  if (context.settings.createReport && !step->ReportText().empty() && m_core.Hooks().showReport)
    m_core.Hooks().showReport(wave->Name, step->ReportText());
  OpenNumericPairs pairs;
  FindOpenNumericPairs(*campaign, *wave, pairs);
  if (!pairs.empty()) ShowOpenNumericPairsReport(m_core.Hooks(), *campaign, *wave, pairs);
}

// Takes a wave's reconciliation apart and does it afresh with the options chosen in the dialog.
// The steps are gathered first and run together by ExecuteCommand, under a single progress window.
void CLeftView::RedoReconciliation(std::int32_t waveID) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(waveID) : nullptr;
  if (!wave || wave->Volumes.empty() || m_core.IsBusy()) return;
  wxWindow* top = wxGetTopLevelParent(this);
  // The dialog can open the library prompt through this callback; the prompt's answer does not
  // affect the dialog.
  CReReconciliationOptionsDlg dialog(top, [this, top] {
    CCaptionLibraryPrompt prompt(top, m_core);
    prompt.DoModal(2);
  });
  m_core.EnterModalState();
  const int answer = dialog.DoModal();
  m_core.LeaveModalState();
  if (answer != IDOK) return;
  wxBusyCursor wait;
  // The closed dialog does not stay drawn over the window while the
  // volumes are unreconciled.
  if (top) top->Update();
  // Not const, unlike in ReconcileWave: the opener is replaced below so that the reconciliation
  // uses the window already open.
  SReconcileContext context = MakeReconcileContext(m_core);
  // The progress shows before any removal.
  const int removals = static_cast<int>(wave->Volumes.size());
  // Shared by the opener, the removal steps and this function. The commands may keep it after the
  // run; by then the window is closed and their reports do nothing.
  auto progress = std::make_shared<CRedoProgress>(OpenReconcileProgress(context), removals);
  context.openProgress = [progress](const std::string&, const std::string&, int) {
    return progress->ReconcilePart(progress);
  };
  // Every volume unreconciled from the last to the first, what earlier
  // volumes passed on to the wave opened again, then the wave reconciled
  // afresh: one undo step.
  auto composite = std::make_unique<CMetaReReconcileWaveCmd>(IDS_RERECONCILE_WAVE, wave);
  // Counts in order of removal: with three volumes the last one is index 0 and the first is index
  // 2, so the bar moves forward.
  int index = 0;
  // Only IDs are taken from the list here; the commands do their work later, when the composite is
  // executed.
  for (auto it = wave->Volumes.rbegin(); it != wave->Volumes.rend(); ++it, ++index) {
    auto unreconcile =
        std::make_unique<CCmdUnreconcileVolume>(campaign, (*it)->VolumeID, dialog.m_keepChapters != 0);
    unreconcile->SetStepSink(
        [progress, index](std::size_t done, std::size_t total) { progress->Removed(index, done, total); });
    composite->AddCommand(std::move(unreconcile));
  }
  // Must stand between the removals and the reconciliation, as the composite's steps build on each
  // other.
  composite->AddCommand(std::make_unique<CCmdReopenWaveInheritance>(campaign, waveID));
  auto reconcile = std::make_unique<CCmdReconcileWave>(context, wave, dialog.m_applyCaptionLibrary != 0, true,
                                                       nullptr, nullptr, false, false);
  CCmdReconcileWave* step = reconcile.get();
  composite->AddCommand(std::move(reconcile));
  const auto shown = [this, waveID](CallBackInfoPtr) {
    // Dropped before the views are refreshed, so the reconciliation page is not built on
    // differences from before the command.
    if (auto* cache = m_core.GetDiffsCache()) cache->InvalidateFromWave(nullptr);
    RefreshAllViews();
    SelectWave(waveID, true);
    if (m_right && m_core.GetCampaign() && m_core.GetCampaign()->FindWave(waveID))
      m_right->ShowReconciliationPage(waveID);
  };
  std::unique_ptr<CCmdVirtual> owned = std::move(composite);
  std::unique_ptr<CPostExecuteDelegatesBase> delegates = std::make_unique<CPostExecuteDelegates>(shown, shown, shown);
  // The view selection is captured as an argument, before the command starts and its callback
  // rebuilds the tree.
  const bool ran = m_core.ExecuteCommand(owned, delegates, nullptr, m_core.CaptureViewSelection());
  // Closed before the result is tested, so the window goes away after a failure too and does not
  // stay open behind the report.
  progress->Close();
  if (!ran) return;
  campaign = m_core.GetCampaign();
  wave = campaign ? campaign->FindWave(waveID) : nullptr;
  if (wave && context.settings.createReport && !step->ReportText().empty() && m_core.Hooks().showReport)
    m_core.Hooks().showReport(wave->Name, step->ReportText());
}

// The way in for the menu and the Delete key. It acts on the selected item and tests the row
// again, so a greyed command cannot be run by key.
void CLeftView::RunCommand(unsigned id) {
  const STreeItemRecord* record = RecordOf(m_tree->GetSelection());
  if (!record || !IsCommandEnabled(id, *record)) return;
  // A copy, because the command rebuilds the tree and clears the records while the row is still
  // using its argument.
  const STreeItemRecord selected = *record;
  for (const STreeCommand& row : TreeCommands())
    if (row.id == id && row.kind == selected.kind) return row.run(*this, selected);
}

// Handles the wave commands that end in RunTreeCommand. The wave is found again by its ID, and an
// ID not handled here does nothing.
void CLeftView::RunWaveCommand(unsigned id, const STreeItemRecord& record) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign && record.kind == 1 ? campaign->FindWave(record.id) : nullptr;
  if (!wave || m_core.IsBusy()) return;
  if (id == ID_REMOVE_WAVE) {
    CRemoveWaveDlg dialog(wxGetTopLevelParent(this));
    // Keeping chapters is offered only when another wave remains: with one wave the value is 0,
    // with two it is 1.
    dialog.m_keepChaptersAllowed = campaign->Waves.size() > 1 ? 1 : 0;
    m_core.EnterModalState();
    const int result = dialog.DoModal();
    m_core.LeaveModalState();
    if (result != IDOK) return;
    // Its volumes from the last to the first, then the empty wave.
    auto removal = std::make_unique<CMetaRemoveWaveCmd>(IDS_REMOVE_WAVE, wave);
    // The same order the menu enforces for single volumes, where only the last of a wave can be
    // removed.
    for (auto it = wave->Volumes.rbegin(); it != wave->Volumes.rend(); ++it)
      removal->AddCommand(std::make_unique<CCmdRemoveVolume>(campaign, (*it)->VolumeID, dialog.m_keepChapters != 0));
    // Added last, so the wave is already empty when its turn comes.
    removal->AddCommand(std::make_unique<CCmdRemoveWave>(campaign, wave->WaveID));
    // Once the wave is gone its ID is not found and nothing is selected; after an undo it is found
    // and selected again.
    RunTreeCommand(std::move(removal), wave->WaveID, -1);
    return;
  }
  // The commands below work on the wave's volumes and have nothing to do without them.
  if (wave->Volumes.empty()) return;
  if (id == ID_APPLY_WAVE_QUESTION_ORDER) {
    auto order = std::make_unique<CMetaOrderCampaignCmd>(IDS_REORDER_QUESTIONS_DESCRIPTION, wave);
    // Questions are put in order before their modalities, both within one undo step.
    order->AddCommand(std::make_unique<CCmdOrderCampaignQuestions>(campaign, wave));
    order->AddCommand(std::make_unique<CCmdOrderCampaignModalities>(campaign, wave));
    RunTreeCommand(std::move(order), wave->WaveID, -1);
    return;
  }
  if (id == ID_FREEZE_ENTRY_CODES)
    RunTreeCommand(std::make_unique<CCmdWaveFreezeEntryCodes>(campaign, wave), wave->WaveID, -1);
}

// Asks for confirmation and then runs the command on the volume. Any answer but Yes leaves the
// campaign unchanged.
void CLeftView::RunVolumeCommand(unsigned id, const STreeItemRecord& record) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CVolume* volume = campaign && record.kind == 2 ? campaign->FindVolume(record.id) : nullptr;
  if (!volume || m_core.IsBusy()) return;
  // Copied because the callbacks need the IDs after the command, when the volume itself may no
  // longer exist.
  const std::int32_t volumeID = volume->VolumeID, waveID = volume->WaveID;
  if (id == ID_UNRECONCILE_VOLUME) {
    if (AfxMessageBox(platform::strings::LoadString(IDS_UNRECONCILE_VOLUME_QUESTION), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
      return;
    RunTreeCommand(std::make_unique<CCmdUnreconcileVolume>(campaign, volumeID, false), waveID, volumeID);
    return;
  }
  // The menu's condition is tested here as well, before the user is asked anything.
  if (id != ID_REMOVE_VOLUME || !IsLastVolumeOfWave(volume)) return;
  if (AfxMessageBox(platform::strings::LoadString(IDS_REMOVE_VOLUME_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  RunTreeCommand(std::make_unique<CCmdRemoveVolume>(campaign, volumeID, false), waveID, volumeID);
}

// Decides the menu state: the volume must name a source file and the program must be found. The
// path itself is thrown away, and OpenVolumeIn looks it up again.
bool CLeftView::CanOpenVolumeIn(int program, const nuvra_wave::CVolume& volume) const {
  if (volume.MetaData.SourceString.empty()) return false;
  std::string path;
  return FindSiblingProgramPath(path, program, m_core.Settings().userApps) && !path.empty();
}

void CLeftView::OpenVolumeIn(int program, std::int32_t volumeID) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CVolume* volume = campaign ? campaign->FindVolume(volumeID) : nullptr;
  if (!volume) return;
  const bool designer = program == kDesignerProgram;
  std::string path;
  // The program can have disappeared since the menu was built, so a failed search is reported here
  // and not ignored.
  if (!FindSiblingProgramPath(path, program, m_core.Settings().userApps) || path.empty()) {
    AfxMessageBox(platform::strings::LoadString(designer ? IDS_NO_DESIGNER_PROGRAM : IDS_NO_ANALYSIS_PROGRAM),
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The other program starts in its own folder: it is given the full path.
  if (LaunchProgram(path, nuvra_wave::AbsoluteFilePath(volume->MetaData.SourceString))) return;
  // Read before anything else is called, because loading the message text could overwrite errno.
  const std::string error = std::strerror(errno);
  std::string text = platform::strings::LoadString(designer ? IDS_DESIGNER_NOT_STARTED : IDS_ANALYSIS_NOT_STARTED);
  // Only the first placeholder is filled; a text without one is shown unchanged.
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, error);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Selects the item under the pointer and passes a context menu event with screen coordinates to
// OnContextMenu, which expects them that way. A click beside the items is ignored.
void CLeftView::OnRightClick(wxTreeEvent& event) {
  if (!event.GetItem().IsOk()) return;
  m_tree->SelectItem(event.GetItem());
  wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, m_tree->GetId(),
                          m_tree->ClientToScreen(event.GetPoint()));
  menu.SetEventObject(m_tree);
  OnContextMenu(menu);
}

void CLeftView::OnContextMenu(wxContextMenuEvent& event) {
  wxPoint point = event.GetPosition();
  // A menu opened from the keyboard may carry no position; the pointer's place is used then.
  if (point == wxDefaultPosition) point = wxGetMousePosition();
  int flags = 0;
  wxTreeItemId item = m_tree->HitTest(m_tree->ScreenToClient(point), flags);
  // With no item at that point the menu is for the selected one; without a selection there is no
  // menu.
  if (!item.IsOk()) item = m_tree->GetSelection();
  if (!item.IsOk()) return;
  // RunCommand goes by the selection, so the item the menu was built for has to be selected before
  // a command is chosen.
  if (item != m_tree->GetSelection()) m_tree->SelectItem(item);
  wxMenu menu;
  if (!BuildContextMenu(item, menu)) return;
  // The command runs once the popup is down: a dialog it opens from inside
  // the popup's own loop, with the popup's pointer grab still held, never
  // gets the keyboard.
  unsigned chosen = 0;
  // Only the ID is noted here. It stays 0 when the popup is dismissed without a choice, and no
  // command runs then.
  menu.Bind(wxEVT_MENU, [&chosen](wxCommandEvent& command) { chosen = platform::ui::CommandId(command.GetId()); });
  m_tree->PopupMenu(&menu, m_tree->ScreenToClient(point));
  if (chosen) RunCommand(chosen);
}

}  // namespace tide
