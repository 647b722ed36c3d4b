/*
 * Swaps the saved copies of a record with their live objects, which makes undo and redo the same
 * call. Apply first runs CanApply over the whole record, sub-records included, and then ApplyOne
 * picks a Swap method by kind. The Swap methods cast and dereference without testing, so they
 * depend on that check having passed. After a swap the copy in m_objects holds the former state,
 * and the deleted flags of the two sides tell whether list rows and windows must appear or go.
 */
#include "authoring/document/ScreenAction.h"

#include <algorithm>

#include "authoring/document/TreePosition.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Revision.h"
#include "nuvcmn/ScreenGroup.h"

namespace duvodi {

namespace {

// Wraps a single object as a list, so that one-object records go through the same code as the
// others. Ownership moves into the list.
template <class T>
ObArray<CObjet> One(std::unique_ptr<T> object) {
  ObArray<CObjet> objects;
  objects.push_back(std::move(object));
  return objects;
}

// T := L; L := S; S := T, by assignment.
template <class T>
void Exchange(T& saved, T& live) {
  // The live state has to be set aside first, because the next line overwrites it and the record
  // needs it for the following redo or undo.
  T kept(live);
  live = saved;
  saved = kept;
}

// The same through CopyProperties, for the objects whose assignment would
// also carry their contents (a screen's elements, a group's screens).
template <class T>
void ExchangeProperties(T& saved, T& live) {
  // Starts from a default object, so T needs a default constructor here, while Exchange needs a
  // copy constructor and assignment.
  T kept;
  kept.CopyProperties(live);
  live.CopyProperties(saved);
  saved.CopyProperties(kept);
}

}  // namespace

// Leaves m_positions empty and m_detail at 0. A record of a kind that pairs objects with positions
// must use the next constructor, or CanApply refuses it for the differing sizes.
CScreenAction::CScreenAction(std::int16_t kind, ObArray<CObjet> objects)
    : m_kind(kind), m_objects(std::move(objects)) {}

// For elements the detail is the index of their screen and the positions are element indices
// within it. For screens the positions find the objects, and the detail names the window to
// refresh.
CScreenAction::CScreenAction(std::int16_t kind, ObArray<CObjet> objects, CDWordArray positions,
                             std::int32_t detail)
    : m_kind(kind), m_objects(std::move(objects)), m_positions(std::move(positions)), m_detail(detail) {}

// The screen's index is stored twice: as the position that finds the live screen, and as the
// detail that finds its window.
CScreenAction::CScreenAction(std::int16_t kind, std::unique_ptr<CEcran> screen, int screenIndex)
    : m_kind(kind), m_objects(One(std::move(screen))),
      m_positions{static_cast<std::uint32_t>(screenIndex)}, m_detail(screenIndex) {}

// The settings are no CObjet, so they have their own member and m_objects stays empty. GetCount is
// therefore 0 for this kind.
CScreenAction::CScreenAction(std::int16_t kind, std::unique_ptr<CInternetOptions> webSettings)
    : m_kind(kind), m_webSettings(std::move(webSettings)) {}

// A resource is found through the detail alone, and the positions stay empty.
CScreenAction::CScreenAction(std::int16_t kind, std::unique_ptr<CMediaResource> resource, int resourceIndex)
    : m_kind(kind), m_objects(One(std::move(resource))), m_detail(resourceIndex) {}

CScreenAction::CScreenAction(std::int16_t kind, std::unique_ptr<CScreenGroup> group, int groupIndex)
    : m_kind(kind), m_objects(One(std::move(group))), m_detail(groupIndex) {}

CScreenAction::CScreenAction(std::int16_t kind, std::unique_ptr<CTreePosition> position)
    : m_kind(kind), m_objects(One(std::move(position))) {}

// Defined here, where the headers of the held classes are included; the class header only declares
// CInternetOptions, which its unique_ptr must be able to delete.
CScreenAction::~CScreenAction() = default;

// Null for an index out of range, and also for an object that is not itself a record, such as a
// question copy in a kQuestions record.
CScreenAction* CScreenAction::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return dynamic_cast<CScreenAction*>(m_objects[static_cast<std::size_t>(index)].get());
}

// The earlier record already holds the state before both edits, so the later one adds nothing to
// an undo. A detail of 0 never merges: two question records with detail 5 and positions {3} do,
// the same two with detail 0 do not.
bool CScreenAction::CanMerge(const CScreenAction& next) const {
  return m_kind == next.m_kind && (m_kind == kQuestions || m_kind == kRoutings) && m_detail != 0 &&
         m_detail == next.m_detail && m_positions == next.m_positions;
}

// The ids are read from the live objects after the action: a saved copy
// of something the action created is a placeholder without an id.
void CScreenAction::MarkRevision(CScreenActionHost& host, CRevision& revision) const {
  // Question, routing and tree records note something here, and a group passes the call on to its
  // sub-records. The other kinds, semi-opens among them, note nothing.
  switch (m_kind) {
    case kGroup:
      for (int i = 0; i < GetCount(); ++i)
        if (const CScreenAction* sub = GetAt(i)) sub->MarkRevision(host, revision);
      break;
    case kQuestions: {
      CQuestionnaire* main = host.GetMainQuestionnaire();
      if (!main) break;
      // Positions that no longer lead to a question are skipped, so a stale record still marks
      // what it can find.
      for (std::uint32_t position : m_positions) {
        CQuestion* question = main->GetAdrQuestion(static_cast<int>(position));
        if (!question) continue;
        // A detail from 1000 up also names a response, by zero-based index: 1003 stands for the
        // response at index 3. The question itself is marked as well, whether or not that response
        // is found.
        if (m_detail >= 1000)
          if (const CModalite* response = question->GetAdrModalite(m_detail - 1000))
            revision.ModifyModality(response->GetCode());
        revision.ModifyQuestion(question->GetCodeQuestion());
      }
      break;
    }
    // A routing whose code is still 0 is not noted, as it has no id to record.
    case kRoutings:
      for (std::uint32_t position : m_positions)
        if (const CFiltre* routing = host.GetLiveRouting(static_cast<int>(position)))
          if (routing->GetCodeFiltre() != 0) revision.ModifyRouting(routing->GetCodeFiltre());
      break;
    case kTree: {
      // Questions inserted, deleted or moved: the item is the question's
      // index in the main questionnaire, which the tree shows.
      CQuestionnaire* main = host.GetMainQuestionnaire();
      if (!main) break;
      for (const auto& object : m_objects)
        if (auto* position = dynamic_cast<const CTreePosition*>(object.get()))
          if (const CQuestion* question = main->GetAdrQuestion(position->m_item))
            revision.ModifyQuestion(question->GetCodeQuestion());
      break;
    }
    default:
      break;
  }
}

// A record whose saved objects no longer match live ones is refused before
// anything is exchanged, so a stale record can never leave half a swap.
bool CScreenAction::CanApply(CScreenActionHost& host) const {
  // Object i belongs to position i, so lists of unequal length cannot be paired.
  auto positionsMatch = [&] { return m_positions.size() == m_objects.size(); };
  // Each case tests the type of the saved object and the presence of its live partner, which are
  // the two things the matching Swap method takes for granted.
  switch (m_kind) {
    case kScreens:
      if (!positionsMatch()) return false;
      for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (!dynamic_cast<CEcran*>(m_objects[i].get()) || !host.GetLiveScreen(static_cast<int>(m_positions[i])))
          return false;
      return true;
    case kElements:
      if (!positionsMatch()) return false;
      for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (!dynamic_cast<CElement*>(m_objects[i].get()) ||
            !host.GetLiveElement(m_detail, static_cast<int>(m_positions[i])))
          return false;
      return true;
    case kMedia:
      return m_objects.size() == 1 && dynamic_cast<CMediaResource*>(m_objects[0].get()) &&
             host.GetLiveResource(m_detail);
    case kQuestions:
    case kSemiOpens: {
      CQuestionnaire* main = host.GetMainQuestionnaire();
      if (!main || !positionsMatch()) return false;
      for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (!dynamic_cast<CQuestion*>(m_objects[i].get()) ||
            !main->GetAdrQuestion(static_cast<int>(m_positions[i])))
          return false;
      return true;
    }
    case kRoutings:
      if (!positionsMatch()) return false;
      for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (!dynamic_cast<CFiltre*>(m_objects[i].get()) || !host.GetLiveRouting(static_cast<int>(m_positions[i])))
          return false;
      return true;
    case kWebSettings:
      return m_webSettings && host.GetLiveWebSettings();
    case kScreenGroup:
      return m_objects.size() == 1 && dynamic_cast<CScreenGroup*>(m_objects[0].get()) &&
             host.GetLiveScreenGroup(m_detail);
    // Checks the types only. The places themselves are left to the host, which applies them in
    // ApplyTreePositions.
    case kTree:
      return std::all_of(m_objects.begin(), m_objects.end(),
                         [](const auto& o) { return dynamic_cast<CTreePosition*>(o.get()) != nullptr; });
    // Recurses before the first swap, so one bad sub-record refuses the whole group, including
    // groups nested in it. The sub-records are all tested against the state before the group
    // starts.
    case kGroup:
      for (int i = 0; i < GetCount(); ++i) {
        const CScreenAction* sub = GetAt(i);
        if (!sub || !sub->CanApply(host)) return false;
      }
      return true;
    default:
      return false;
  }
}

// The two flags matter inside a group; for a single record they are just the starting values
// ApplyOne expects.
bool CScreenAction::Apply(CScreenActionHost& host, bool bringIntoView) {
  if (!CanApply(host)) return false;
  bool firstQuestions = true;
  bool treeMet = false;
  return ApplyOne(host, bringIntoView, false, firstQuestions, treeMet);
}

bool CScreenAction::ApplyOne(CScreenActionHost& host, bool bringIntoView, bool inGroup, bool& firstQuestions,
                             bool& treeMet) {
  // Sub-records of a group neither open windows nor switch mode through this flag, so a group of
  // many records does not make the display jump.
  const bool switchMode = bringIntoView && !inGroup;
  switch (m_kind) {
    case kScreens:
      if (switchMode) host.SwitchMode(2);
      return SwapScreens(host, switchMode);
    case kElements:
      if (switchMode) host.SwitchMode(2);
      return SwapElements(host, switchMode);
    case kMedia:
      if (switchMode) host.SwitchMode(2);
      return SwapMedia(host, switchMode);
    case kGroup:
      return ApplyGroup(host);
    case kQuestions:
    case kSemiOpens: {
      if (switchMode) host.SwitchMode(0);
      // In a group only the first question record selects its question.
      bool select = !inGroup || firstQuestions;
      // Cleared by reference, so the next question record of the same group sees it and leaves the
      // selection where it is.
      firstQuestions = false;
      return SwapQuestions(host, select);
    }
    case kTree:
      // Question mode is chosen even inside a group, unlike for the other kinds, because the
      // positions are applied to a tree that lives in its window.
      if (bringIntoView || inGroup) host.SwitchMode(0);
      // Tells ApplyGroup that its records must be replayed in reverse next time.
      treeMet = true;
      return ApplyTree(host);
    case kRoutings:
      if (switchMode) host.SwitchMode(1);
      return SwapRoutings(host);
    case kWebSettings:
      return SwapWebSettings(host);
    case kScreenGroup:
      if (switchMode) host.SwitchMode(2);
      return SwapScreenGroup(host);
    default:
      return false;
  }
}

// After an exchange the saved copy holds the state before it: "was
// deleted" is the copy's flag, "now deleted" the live object's.
bool CScreenAction::SwapScreens(CScreenActionHost& host, bool open) {
  // The window asked about is that of m_detail, which may differ from the screens in m_positions.
  bool window = host.FindScreenWindow(m_detail, open);
  // Many screens coming or going (a whole generation) fill the list again
  // once: an item put back one at a time sorts its group each time.
  int flips = 0;
  // Counted before any exchange, while the saved and live flags still show the coming change. One
  // screen that is deleted or restored updates its own row; two or more lead to a single rebuild
  // after the loop.
  for (std::size_t i = 0; i < m_objects.size(); ++i)
    if (const CEcran* live = host.GetLiveScreen(static_cast<int>(m_positions[i])))
      flips += static_cast<const CEcran&>(*m_objects[i]).IsDeleted() != live->IsDeleted() ? 1 : 0;
  const bool rebuild = flips > 1;
  for (std::size_t i = 0; i < m_objects.size(); ++i) {
    const int index = static_cast<int>(m_positions[i]);
    CEcran& saved = static_cast<CEcran&>(*m_objects[i]);
    CEcran& live = *host.GetLiveScreen(index);
    ExchangeProperties(saved, live);
    // The state before was deleted, so the screen has just come back and needs its row again.
    if (saved.IsDeleted()) {
      if (!rebuild) host.AddScreenToScreenList(index);
      if (window) host.RefreshScreenWindow(m_detail);
    } else if (live.IsDeleted()) {
      if (!rebuild) host.RemoveScreenFromScreenList(index);
      host.CloseScreenWindow(index);
      // Its window is gone: nothing more to refresh.
      window = false;
    } else if (window) {
      host.RefreshScreenWindow(m_detail);
    }
  }
  // Comes after the loop because the list is filled from the model, which must already hold all
  // the swapped screens.
  if (rebuild) host.RebuildScreenList();
  host.RefreshScreenList();
  host.SetScreensModified();
  return true;
}

// All elements belong to the one screen in m_detail, so a single refresh after the loop shows them
// together. ApplyGroup refreshes the screen list when such records are part of a group.
bool CScreenAction::SwapElements(CScreenActionHost& host, bool open) {
  const bool window = host.FindScreenWindow(m_detail, open);
  for (std::size_t i = 0; i < m_objects.size(); ++i)
    Exchange(static_cast<CElement&>(*m_objects[i]), *host.GetLiveElement(m_detail, static_cast<int>(m_positions[i])));
  if (window) host.RefreshScreenWindow(m_detail);
  return true;
}

bool CScreenAction::SwapMedia(CScreenActionHost& host, bool open) {
  const bool window = host.FindMediaWindow(m_detail, open);
  CMediaResource& saved = static_cast<CMediaResource&>(*m_objects[0]);
  CMediaResource& live = *host.GetLiveResource(m_detail);
  Exchange(saved, live);
  // The same reading as for screens: a deleted copy means the resource has just been restored, and
  // a deleted live object means it has just gone.
  if (saved.IsDeleted()) {
    host.ShowResourceInList(m_detail);
    if (window) host.RepaintMediaWindow(m_detail);
  } else if (live.IsDeleted()) {
    host.HideResourceInList(m_detail);
    host.CloseMediaWindow(m_detail);
  } else if (window) {
    host.RepaintMediaWindow(m_detail);
  }
  host.RepaintResourceView();
  host.SetScreensModified();
  return true;
}

// Questions are always those of the main questionnaire, never the working copy.
bool CScreenAction::SwapQuestions(CScreenActionHost& host, bool selectFirst) {
  CQuestionnaire& main = *host.GetMainQuestionnaire();
  for (std::size_t i = 0; i < m_objects.size(); ++i)
    Exchange(static_cast<CQuestion&>(*m_objects[i]), *main.GetAdrQuestion(static_cast<int>(m_positions[i])));
  // The exchange writes straight into the live questions, so what the questionnaire derived from
  // their old contents is dropped before the question is selected.
  main.InvalidateLookups();
  if (selectFirst && !m_positions.empty()) host.SelectQuestion(static_cast<int>(m_positions[0]));
  return true;
}

bool CScreenAction::SwapRoutings(CScreenActionHost& host) {
  // Swaps the routings one by one and corrects the row of each that was deleted or restored. With
  // more than one routing the list is also filled anew afterwards, since several rows may have
  // changed.
  for (std::size_t i = 0; i < m_objects.size(); ++i) {
    const int index = static_cast<int>(m_positions[i]);
    CFiltre& saved = static_cast<CFiltre&>(*m_objects[i]);
    CFiltre& live = *host.GetLiveRouting(index);
    Exchange(saved, live);
    if (live.IsDeleted())
      host.RemoveRoutingRow(index);
    else if (saved.IsDeleted())
      host.AddRoutingRow(index);
  }
  if (m_objects.size() > 1) host.FillRoutingList();
  // The selection comes last, after rows were added, removed or refilled. A record without
  // positions passes -1, for no routing.
  host.SelectRouting(m_positions.empty() ? -1 : static_cast<int>(m_positions[0]), true);
  return true;
}

bool CScreenAction::SwapWebSettings(CScreenActionHost& host) {
  Exchange(*m_webSettings, *host.GetLiveWebSettings());
  return true;
}

bool CScreenAction::SwapScreenGroup(CScreenActionHost& host) {
  CScreenGroup& saved = static_cast<CScreenGroup&>(*m_objects[0]);
  CScreenGroup& live = *host.GetLiveScreenGroup(m_detail);
  // Copies the properties alone, so the live group keeps its own screens.
  ExchangeProperties(saved, live);
  if (saved.IsDeleted())
    host.AddScreenGroupToScreenList(m_detail, false);
  else if (live.IsDeleted())
    host.RemoveScreenGroupFromScreenList(m_detail);
  host.RefreshScreenList();
  host.SetScreensModified();
  return true;
}

bool CScreenAction::ApplyTree(CScreenActionHost& host) {
  // The pointers are borrowed and m_objects stays the owner. The host writes the present places
  // back through them, which turns the record into its own inverse.
  std::vector<CTreePosition*> positions;
  for (auto& object : m_objects) positions.push_back(static_cast<CTreePosition*>(object.get()));
  return host.ApplyTreePositions(positions);
}

bool CScreenAction::ApplyGroup(CScreenActionHost& host) {
  // Fresh flags for each group: a nested group selects its own first question and reverses its own
  // records without telling the outer one.
  bool firstQuestions = true;
  bool treeMet = false;
  bool elements = false;
  for (int i = 0; i < GetCount(); ++i) {
    // GetAt cannot give null here, because CanApply has already looked at each sub-record. The
    // records run in stored order: with A then B, and a tree move among them, the next Apply runs
    // B then A.
    CScreenAction* sub = GetAt(i);
    if (!sub->ApplyOne(host, false, true, firstQuestions, treeMet)) return false;
    elements = elements || sub->m_kind == kElements;
  }
  // A split or a merge moves elements after the screens' records refreshed
  // the list: a screen's default caption follows its questions.
  if (elements) host.RefreshScreenList();
  // Tree moves replay in the opposite order next time.
  if (treeMet) std::reverse(m_objects.begin(), m_objects.end());
  return true;
}

}  // namespace duvodi
