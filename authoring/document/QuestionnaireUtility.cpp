/*
 * Copies questions between questionnaires with the routings, screens and media that depend on
 * them, and words the French message about routings that a merge changed. In a branch copy the
 * questions must go in first, because routings and screens are then chosen by the question ids the
 * target holds. Media indexes differ between the two questionnaires, so a map or table from source
 * to target index is carried through the copying of screens, and of responses where one is given.
 * Appending a whole questionnaire takes another path, through CMergeQuestionnaire, and is measured
 * by the target's counts before and after.
 */
#include "authoring/document/QuestionnaireUtility.h"

#include <algorithm>
#include <limits>
#include <set>

#include "authoring/document/DocumentMessages.h"
#include "authoring/document/MergeQuestionnaire.h"
#include "authoring/document/RoutingActions.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"

namespace duvodi {

namespace {

constexpr unsigned kAskRoutings = 63684;
constexpr unsigned kAskScreens = 63685;

bool AskYes(unsigned id) { return TellUser(id, DocumentMessageKind::Question) == DocumentAnswer::Yes; }

std::set<std::int32_t> QuestionIds(const CQuestionnaire& q) {
  std::set<std::int32_t> ids;
  for (const auto& question : q.GetQuestions()) ids.insert(question->GetCodeQuestion());
  return ids;
}

// A screen that lists no question ids is for none, so CopyScreensFor leaves it out.
bool ScreenIsForAny(const CEcran& screen, const std::set<std::int32_t>& ids) {
  for (std::int32_t id : screen.GetUsedQuestionIDs())
    if (ids.count(id)) return true;
  return false;
}

// The target group of the source group's name; looked up (or made) once per
// source group.
int TargetGroup(CQuestionnaire& target, const CScreenGroup& sourceGroup, int sourceGroupIndex,
                std::map<int, int>& groups) {
  // The map is keyed by source index, but the lookup behind it goes by name, so two source groups
  // of one name share a target group.
  if (auto it = groups.find(sourceGroupIndex); it != groups.end()) return it->second;
  int index = -1;
  if (!target.FindScreenGroupByName(sourceGroup.GetName(), index)) {
    index = target.AddScreenGroupFromSettings(sourceGroup.GetGenerationSettings(), true);
    target.GetAdrScreenGroup(index)->SetName(sourceGroup.GetName());
  }
  groups[sourceGroupIndex] = index;
  return index;
}

void AddScreenToGroup(CQuestionnaire& target, std::unique_ptr<CEcran> screen, int group) {
  // The group is set while the screen is still held here; its index exists only after the move
  // into the target. A negative index means no screen was added, and the group's list stays as it
  // was.
  screen->SetGroup(group);
  int index = target.AddEcran(std::move(screen));
  if (index >= 0) target.GetAdrScreenGroup(group)->AddScreen(index);
}

// Reaches the screens through the live groups, so a screen that no live group lists is not copied.
// The user is asked at most once, at the first screen that qualifies, and not at all when there is
// none. `mapResource` turns a source media index into a target one.
template <class Map>
void CopyScreensFor(CQuestionnaire& target, const CQuestionnaire& source, bool ask,
                    Map mapResource) {
  // Taken from the target as it stands now, so questions it held before the copy also draw in
  // their screens.
  const std::set<std::int32_t> ids = QuestionIds(target);
  std::map<int, int> groups;
  bool asked = false;
  for (int g = 0; g < source.GetScreenGroupCount(); ++g) {
    const CScreenGroup& group = source.GetScreenGroup(g);
    if (group.IsDeleted()) continue;
    for (int s = 0; s < group.GetScreensCount(); ++s) {
      int screenIndex = group.GetScreenIndex(s);
      if (screenIndex < 0 || screenIndex >= source.GetNbreEcran()) continue;
      const CEcran& screen = source.GetEcran(screenIndex);
      if (screen.IsDeleted() || !ScreenIsForAny(screen, ids)) continue;
      if (ask && !asked) {
        asked = true;
        if (!AskYes(kAskScreens)) return;
      }
      auto copy = std::make_unique<CEcran>(screen);
      // Both ids are cleared so that the copy does not pass for the source's screen.
      copy->SetCodeEcran(0);
      copy->m_databaseId = 0;
      copy->m_media1 = mapResource(copy->m_media1);
      copy->m_media2 = mapResource(copy->m_media2);
      // Runs from the last element down because a removal shifts those after it: removing element
      // 3 of 5 leaves 0 to 2 still to visit at their old indexes. An element with question 0
      // belongs to no question and stays unless it is deleted.
      for (int e = copy->GetNbreElement() - 1; e >= 0; --e) {
        CElement* element = copy->GetAdrElement(e);
        std::int32_t question = element->GetCodeQuestion();
        if (element->EstSupprime() || (question != 0 && !ids.count(question))) {
          copy->RemoveElement(e);
          continue;
        }
        // Done only for elements that stay, so the media of a removed element is not added to the
        // target for nothing.
        element->SetResource(mapResource(element->GetResource()));
      }
      // The group is looked up or made only when a screen goes into it, so a source group with
      // nothing to copy adds no group.
      AddScreenToGroup(target, std::move(copy), TargetGroup(target, group, g, groups));
    }
  }
}

void CopyRoutingsFor(CQuestionnaire& target, const CQuestionnaire& source, bool ask) {
  const std::set<std::int32_t> ids = QuestionIds(target);
  bool asked = false;
  for (const auto& routing : source.GetFiltres()) {
    // Only the start question decides; whether the target holds the question a routing leads to is
    // not looked at here.
    if (routing->IsDeleted() || !ids.count(routing->GetCodeQuestionDepart())) continue;
    if (ask && !asked) {
      asked = true;
      if (!AskYes(kAskRoutings)) return;
    }
    target.AddFiltre(std::make_unique<CFiltre>(*routing));
  }
}

}  // namespace

int CopyResourceOnce(int sourceIndex, CQuestionnaire& target, const CQuestionnaire& source,
                     CResourceMap& map) {
  if (sourceIndex < 0 || sourceIndex >= source.GetResourceCount()) return -1;
  if (auto it = map.find(sourceIndex); it != map.end()) return it->second;
  int index = target.AddResource(std::make_unique<CMediaResource>(source.GetResource(sourceIndex)));
  map[sourceIndex] = index;
  return index;
}

void RemapResponseResources(CQuestion& question, CQuestionnaire& target,
                            const CQuestionnaire& source, CResourceMap& map) {
  for (int i = 0; i < question.GetNbreModalite(); ++i) {
    CModalite* response = question.GetAdrModalite(i);
    // -1 means no picture and is left alone; an index outside the source's resources becomes -1.
    if (response->m_picture != -1)
      response->m_picture = CopyResourceOnce(response->m_picture, target, source, map);
  }
}

void CopyBranchQuestions(CQuestionnaire& target, const CQuestionnaire& source,
                         const CTreeBranch& branch, int level, CResourceMap* resources,
                         std::vector<int>* sourceIndexes, bool skipExisting, bool passLevel) {
  // depthOf[l]: the target level of an item at branch level l.
  std::vector<int> depthOf;
  // Needs pre-order items with one level per key, where an item lies at most one level below the
  // item before it; otherwise its parent's entry in depthOf would be a mere zero.
  for (std::size_t i = 0; i < branch.keys.size(); ++i) {
    const int l = branch.levels[i];
    // Shrinking drops the entries left by a deeper earlier sibling, and growing makes room for
    // this item's own.
    depthOf.resize(static_cast<std::size_t>(l) + 1);
    const int depth = l == 0 ? level : depthOf[static_cast<std::size_t>(l) - 1] + 1;
    const std::int32_t key = branch.keys[i];
    const bool holdsQuestion = key >= 0 && key < source.GetNbreQuestion();
    // Children take this value plus one. With `level` 1, a top item without a question stores 0
    // under passLevel, so its children land at level 1; without passLevel it stores 1 and they
    // land at 2.
    depthOf[static_cast<std::size_t>(l)] = holdsQuestion || !passLevel ? depth : depth - 1;
    if (!holdsQuestion) continue;
    const CQuestion& original = source.GetQuestion(key);
    int existing = -1;
    // The depth is already recorded, so children of a skipped question still go one level below
    // it. Questions added earlier in this call count as held too, so an item found in two
    // overlapping branches is copied once.
    if (skipExisting && target.FindQuestionById(original.GetCodeQuestion(), existing)) continue;
    auto copy = original.Clone();
    copy->SetLevel(static_cast<std::int16_t>(depth));
    copy->m_modified = true;
    // Taken before the move empties `copy`; the remapping below relies on the target keeping this
    // same object.
    CQuestion* added = copy.get();
    target.AddQuestion(std::move(copy));
    if (resources) RemapResponseResources(*added, target, source, *resources);
    // Skipped questions leave no entry, so the list follows the added questions one for one, in
    // order.
    if (sourceIndexes) sourceIndexes->push_back(key);
  }
}

void CopyQuestionsWithRoutingsAndScreens(CQuestionnaire& target, CQuestionnaire& source,
                                         const std::vector<CTreeBranch>& branches, bool ask) {
  target.CopyLanguageInformation(source);
  source.FindResourcesNewIndex();
  // Shared by the responses and the screens, so a picture used by both is copied into the target
  // once.
  CResourceMap resources;
  for (const CTreeBranch& branch : branches)
    CopyBranchQuestions(target, source, branch, 1, &resources, nullptr, true, true);
  // Has to follow the loop above: the routings and screens are picked by the ids the target holds
  // at this point.
  CopyRoutingsFor(target, source, ask);
  CopyScreensFor(target, source, ask,
                 [&](int index) { return CopyResourceOnce(index, target, source, resources); });
  CMergeQuestionnaire::CarryLeftOutNames(target, source);
}

CAppendResult AppendQuestionnaire(CQuestionnaire& target, const CQuestionnaire& source,
                                  const std::map<std::int32_t, std::int32_t>* existingIds) {
  CAppendResult r;
  // The first indexes must be read before the merge, as they are simply the old counts.
  r.firstQuestion = target.GetNbreQuestion();
  r.firstRouting = target.GetNbreFiltre();
  r.firstScreen = target.GetNbreEcran();
  r.firstResource = target.GetResourceCount();
  // Missing groups are made only for a target without a live group.
  bool liveGroup = false;
  for (int g = 0; g < target.GetScreenGroupCount() && !liveGroup; ++g)
    liveGroup = !target.GetScreenGroup(g).IsDeleted();
  CMergeQuestionnaire merge;
  merge.Merge(target, source, !liveGroup, existingIds);
  r.ended = merge.EndedRoutings();
  r.left = merge.LeftReferences();
  // With 10 questions before and 14 after, firstQuestion is 10 and questions is 4, so the new ones
  // are 10 to 13.
  r.questions = target.GetNbreQuestion() - r.firstQuestion;
  r.routings = target.GetNbreFiltre() - r.firstRouting;
  r.screens = target.GetNbreEcran() - r.firstScreen;
  r.resources = target.GetResourceCount() - r.firstResource;
  return r;
}

std::string EndedRoutingsText(const CQuestionnaire& target,
                              const std::vector<CMergeQuestionnaire::SEndedRouting>& ended,
                              const CQuestionnaire* before,
                              const std::vector<CMergeQuestionnaire::SLeftReferences>& left) {
  if (ended.empty() && left.empty()) return {};
  // An id of 0 or less is not looked up and gives an empty name, like an id that is not found; the
  // callers below put their own wording in its place.
  auto shortcutOf = [](const CQuestionnaire& q, std::int32_t id) -> std::string {
    int index = -1;
    if (id > 0 && q.FindQuestionById(id, index)) return q.GetQuestion(index).GetShortcut();
    return {};
  };
  auto startOf = [&](const CFiltre& routing) {
    std::string start = shortcutOf(target, routing.GetCodeQuestionDepart());
    return start.empty() ? std::string("{Début}") : start;
  };
  auto actionOf = [](const CFiltre& routing) {
    std::string action = routing::ActionText(routing.GetTypeFiltre());
    return action.empty() ? std::string("(action non définie) vers") : action;
  };
  std::string text;
  if (!ended.empty()) {
    text = ended.size() == 1 ? "Ce filtre menait à une question qui n'a pas été copiée ; "
                               "il mène maintenant à {Fin} :\n"
                             : "Ces filtres menaient à des questions qui n'ont pas été copiées ; "
                               "ils mènent maintenant à {Fin} :\n";
    for (const CMergeQuestionnaire::SEndedRouting& e : ended) {
      if (e.routing < 0 || e.routing >= target.GetNbreFiltre()) continue;
      // Never the receiving questionnaire's question of that id: it may be another.
      std::string former = e.formerShortcut;
      if (former.empty() && before) former = shortcutOf(*before, e.formerTarget);
      // The last resort when neither the merge nor `before` gives a shortcut: id 12 reads
      // "question d'identifiant 12".
      if (former.empty()) former = "question d'identifiant " + std::to_string(e.formerTarget);
      const CFiltre& routing = target.GetFiltre(e.routing);
      text += "\n" + startOf(routing) + " : " + actionOf(routing) + " " + former;
    }
  }
  if (!left.empty()) {
    if (!text.empty()) text += "\n\n";
    text += left.size() == 1 ? "Ce filtre nomme encore des questions qui n'ont pas été copiées :\n"
                             : "Ces filtres nomment encore des questions qui n'ont pas été copiées :\n";
    for (const CMergeQuestionnaire::SLeftReferences& l : left) {
      if (l.routing < 0 || l.routing >= target.GetNbreFiltre()) continue;
      std::string names;
      for (const std::string& name : l.names) {
        if (!names.empty()) names += ", ";
        // "#12" stands for a question known only by its id and reads "question d'identifiant 12";
        // a lone "#" is kept as it is.
        names += name.size() > 1 && name[0] == '#' ? "question d'identifiant " + name.substr(1) : name;
      }
      const CFiltre& routing = target.GetFiltre(l.routing);
      text += "\n" + startOf(routing) + " (" + actionOf(routing) + ") : " + names;
    }
  }
  return text + "\n\nVérifiez ces filtres.";
}

void CQuestionnaireUtility::CopyBranches(const CQuestionnaire& source, CQuestionnaire& target,
                                         const std::vector<CTreeBranch>& items, bool copyScreens,
                                         bool copyRoutings, bool ask) {
  for (const CTreeBranch& item : items)
    CopyBranch(source, target, item, 1, copyScreens, copyRoutings, ask);
}

void CQuestionnaireUtility::CopyBranch(const CQuestionnaire& source, CQuestionnaire& target,
                                       const CTreeBranch& item, int level, bool copyScreens,
                                       bool copyRoutings, bool ask) {
  target.CopyLanguageInformation(source);
  CopyTreeBranch(target, source, item, level);
  // The question is put here, so CopyScreensFor is told not to ask again. A source without screens
  // raises no question, and a "no" skips the screens but leaves the routings below to their own
  // question.
  if (copyScreens && (!ask || source.GetNbreEcran() == 0 || AskYes(kAskScreens))) {
    std::vector<std::int32_t> table(static_cast<std::size_t>(source.GetResourceCount()), -1);
    CopyScreensFor(target, source, false,
                   [&](int index) { return MapResource(index, target, source, table); });
  }
  if (copyRoutings && (!ask || source.GetNbreFiltre() == 0 || AskYes(kAskRoutings)))
    CopyRoutingsFor(target, source, false);
}

int CQuestionnaireUtility::MapResource(int sourceIndex, CQuestionnaire& target,
                                       const CQuestionnaire& source,
                                       std::vector<std::int32_t>& table) {
  if (sourceIndex < 0 || sourceIndex >= source.GetResourceCount()) return -1;
  // Growing must come before the reference to the slot is taken, since a resize may move the
  // entries. Only new entries get -1, so indexes already mapped survive and a caller may start
  // with an empty table.
  if (table.size() < static_cast<std::size_t>(source.GetResourceCount()))
    table.resize(static_cast<std::size_t>(source.GetResourceCount()), -1);
  std::int32_t& slot = table[static_cast<std::size_t>(sourceIndex)];
  // The result goes straight into the table through the reference, so the next use of this source
  // resource finds it; a slot still at -1 is tried again.
  if (slot == -1)
    slot = target.AddResource(std::make_unique<CMediaResource>(source.GetResource(sourceIndex)));
  return slot;
}

bool CQuestionnaireUtility::MergeAndSave(const CQuestionnaire& source, CQuestionnaire& target,
                                         const std::string& path, bool save) {
  // The append comes first and is not undone: with 5 source questions and 3 appended the result is
  // false, nothing is written, and the target keeps what was added.
  if (AppendQuestionnaire(target, source).questions < source.GetNbreQuestion())
    return false;  // no id left
  if (!save) return true;
  return target.SaveToExchangeFormat(path, CQuestionnaire::GetTempFolderOfFile(path));
}

void CQuestionnaireUtility::CopyTreeBranch(CQuestionnaire& target, const CQuestionnaire& source,
                                           const CTreeBranch& item, int level) {
  // Existing ids are not skipped here, unlike in the clipboard's copy, so a question goes to the
  // target even if its id is already there.
  CopyBranchQuestions(target, source, item, level, nullptr, nullptr, false, true);
}

void CQuestionnaireUtility::CopyTreeBranchMapped(CQuestionnaire& target,
                                                 const CQuestionnaire& source,
                                                 const CTreeBranch& item, int level,
                                                 std::vector<int>& sourceIndexes) {
  // Entries are added after those the vector already has, so one vector can serve several branches
  // in turn.
  CopyBranchQuestions(target, source, item, level, nullptr, &sourceIndexes, false, true);
}

bool CQuestionnaireUtility::ScreensConcernQuestions(const CQuestionnaire& a,
                                                    const CQuestionnaire& b) {
  // The ids come from `a` and the screens from `b`, so swapping the arguments asks a different
  // question. The screens are taken from the list itself, not through their groups.
  const std::set<std::int32_t> ids = QuestionIds(a);
  for (int s = 0; s < b.GetNbreEcran(); ++s)
    if (ScreenIsForAny(b.GetEcran(s), ids)) return true;
  return false;
}

}  // namespace duvodi
