/*
 * Brings one section of a questionnaire up to date from another in two steps, first a plan and
 * then its application. PlanImportChanges pairs questions by shortcut and responses by entry code,
 * hands out ids, and lists what is added, changed or deleted without touching the edited
 * questionnaire. ApplyImportChanges takes the same arguments with that plan, recomputes the
 * section's bounds, and writes questions first, then routings, then screens, because the later
 * steps look up ids and indexes that the earlier ones set. Before overwriting a record it stores a
 * copy in ImportApplied. Sections are index ranges, a root followed by its sub-questions.
 */
#include "authoring/document/ImportChanges.h"

#include <algorithm>
#include <charconv>

#include "authoring/document/MergeQuestionnaire.h"
#include "authoring/document/RoutingActions.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/strings/StringTable.h"

namespace nuv::library {
namespace {

// Message ids for the two refusals of PlanImportChanges that carry a text: the root's shortcut is
// missing from the source, or a shortcut of the source section belongs to a tree question outside
// the section.
constexpr unsigned kIdsNotInSource = 64115;
constexpr unsigned kIdsDefinedElsewhere = 64116;

// The table's text with its %s replaced by `value`.
std::string WithValue(unsigned id, const std::string& value) {
  // Just the first %s is replaced, and a table text without one comes back unchanged, so a missing
  // placeholder loses the value but does no harm.
  std::string text = platform::strings::LoadString(id);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Reads a whole number with spaces around it and one leading plus sign. " +07 " gives 7, so codes
// written differently still compare equal; "3a" and an empty text are refused.
bool ToNumber(std::string_view text, long long& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // std::from_chars does not accept a leading plus sign, so it is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // from_chars stops at the first character it can't use and still reports success, so the end
  // pointer has to be checked too: "12x" would otherwise read as 12.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Collects the entry codes of a question's responses as numbers, in response order. One code that
// is no number makes the whole question unusable for matching, since a partial list would no
// longer line up with the response indexes.
bool ResponseCodes(const CQuestion& question, std::vector<long long>& codes) {
  std::vector<std::string> texts;
  if (question.GetNbreModalite() == 0 || !question.GetStandardEntryCodes(texts, {}, {}))
    return false;
  // The list of texts can hold entries ahead of the responses' own codes. With 5 texts and 3
  // responses the offset is 2, so codes[0] belongs to response 0.
  const std::size_t offset = texts.size() - static_cast<std::size_t>(question.GetNbreModalite());
  codes.clear();
  for (std::size_t i = offset; i < texts.size(); ++i) {
    long long value = 0;
    if (!ToNumber(texts[i], value)) return false;
    codes.push_back(value);
  }
  return true;
}

}  // namespace

bool MatchResponsesByEntryCode(const CQuestion& incoming, const CQuestion& existing,
                               std::map<int, int>& matched, std::vector<bool>& used) {
  matched.clear();
  // Sized and cleared before the first possible return, so the caller can index `used` by existing
  // response even when nothing was matched.
  used.assign(static_cast<std::size_t>(existing.GetNbreModalite()), false);
  std::vector<long long> in, ex;
  if (!ResponseCodes(incoming, in) || !ResponseCodes(existing, ex)) return false;
  // The first free response of the same code wins. Incoming codes 2, 2, 1 against existing 1, 2
  // give 0 to 1 and 2 to 0; the second 2 finds its partner taken and stays unmatched.
  for (std::size_t k = 0; k < in.size(); ++k)
    for (std::size_t m = 0; m < ex.size(); ++m)
      if (!used[m] && ex[m] == in[k]) {
        matched[static_cast<int>(k)] = static_cast<int>(m);
        used[m] = true;
        break;
      }
  return true;
}

// With 3 to 13 and 5 to 15 in the map, "3;8;5" becomes "13;15": order is kept, and no empty place
// is left for the 8. Pieces that are not numbers are dropped in the same way.
std::string RemapResponseIds(std::string_view list,
                             const std::map<std::int32_t, std::int32_t>& map) {
  std::string out;
  while (!list.empty()) {
    const std::size_t semi = list.find(';');
    long long id = 0;
    // The comparison with the 32-bit cast keeps an oversized number from being cut down to an id
    // that happens to be in the map.
    if (ToNumber(list.substr(0, semi), id))
      if (auto it = map.find(static_cast<std::int32_t>(id));
          id == static_cast<std::int32_t>(id) && it != map.end())
        out += (out.empty() ? "" : ";") + std::to_string(it->second);
    if (semi == std::string_view::npos) break;
    list.remove_prefix(semi + 1);
  }
  return out;
}

namespace {

// A routing as the validation names it, and what else it holds (its
// responses by their place in the start question, as ids differ between
// files).
struct SRoutingSide {
  std::string start, action;
  std::vector<std::string> details;
};

// Builds the texts by which PlanRoutingChanges compares routings across two questionnaires. It
// uses shortcuts and response places, since question and response ids are numbered separately in
// each. A start that is not found reads as {Début}.
SRoutingSide DescribeRouting(const CQuestionnaire& q, const CFiltre& f) {
  SRoutingSide side;
  const CQuestion* start = nullptr;
  const CQuestion* target = nullptr;
  side.start = q.FindQuestionById(f.GetCodeQuestionDepart(), start) ? start->GetShortcut() : std::string("{Début}");
  const std::string action = duvodi::routing::ActionText(f.GetTypeFiltre());
  // An arrival of -1 reads as {Fin}; an id the questionnaire does not hold gives an empty text,
  // and the action then stands alone.
  const std::string arrival = f.GetCodeQuestionArrivee() == -1 ? std::string("{Fin}")
                              : q.FindQuestionById(f.GetCodeQuestionArrivee(), target) ? target->GetShortcut()
                                                                                       : std::string();
  side.action = arrival.empty() ? action : action.empty() ? arrival : action + " " + arrival;
  std::vector<std::int32_t> responses;
  for (long code : CStaticTools::FindTokensLong(f.GetModalites(), ';')) responses.push_back(static_cast<std::int32_t>(code));
  // Replaces the response ids by their places in the start question. Without a start question
  // there is nothing to place them in, and the ids go into the text as they are.
  if (start) start->TransformCodeIntoOrder(responses);
  std::string places;
  for (std::int32_t r : responses) places += std::to_string(r) + ";";
  // A difference in any one of these strings turns a matched routing into a changed one. The last
  // string packs the four flags as characters, for example "1010"; a new routing property that
  // should count as a change has to be added here.
  side.details = {std::to_string(f.m_conditionKind), f.GetCondition(), places, f.GetValueIfTrue(), f.GetValueIfFalse(),
                  f.GetDescription(), std::string{f.m_avant ? '1' : '0', f.m_pendant ? '1' : '0',
                                                  f.m_apres ? '1' : '0', f.m_edits ? '1' : '0'}};
  return side;
}

// The live routings of `q` that start in [first, last] of `order` (the
// questionnaire whose indexes those are).
std::vector<SRoutingSide> SectionRoutings(const CQuestionnaire& q, const CQuestionnaire& order, int first, int last) {
  // The index range is tested in `order`, while the description comes from `q`, because the edited
  // questionnaire may number its questions differently from the tree. Ids link the two.
  std::vector<SRoutingSide> out;
  for (int r = 0; r < q.GetNbreFiltre(); ++r) {
    const CFiltre& routing = q.GetFiltre(r);
    int start = -1;
    if (!routing.IsDeleted() && order.FindQuestionById(routing.GetCodeQuestionDepart(), start) && start >= first &&
        start <= last)
      out.push_back(DescribeRouting(q, routing));
  }
  return out;
}

// Compares the section's routings in both questionnaires and writes the summary shown in the plan.
// The pairing made here is not used when the plan is applied: ApplyImportChanges pairs routing
// records by their order alone.
void PlanRoutingChanges(const CQuestionnaire& tree, const CQuestionnaire& edited, int selected, int treeEnd,
                        const CQuestionnaire& source, int s, int sourceEnd, ImportPlan& plan) {
  std::vector<SRoutingSide> before = SectionRoutings(edited, tree, selected, treeEnd);
  const std::vector<SRoutingSide> after = SectionRoutings(source, source, s, sourceEnd);
  std::vector<bool> matched(before.size(), false);
  std::vector<ImportRoutingChange> changed, added;
  for (const SRoutingSide& incoming : after) {
    // The same routing as it is, else the first of the same start and action.
    std::size_t found = before.size();
    // An exact match is tried before a looser one. If two existing routings share start and action
    // but differ in condition, an incoming routing equal to the second takes the second and leaves
    // the first for another.
    for (std::size_t i = 0; i < before.size() && found == before.size(); ++i)
      if (!matched[i] && before[i].start == incoming.start && before[i].action == incoming.action &&
          before[i].details == incoming.details)
        found = i;
    for (std::size_t i = 0; i < before.size() && found == before.size(); ++i)
      if (!matched[i] && before[i].start == incoming.start && before[i].action == incoming.action) found = i;
    if (found == before.size()) {
      added.push_back({2, incoming.start, incoming.action});
      continue;
    }
    matched[found] = true;
    if (before[found].details != incoming.details) changed.push_back({1, incoming.start, incoming.action});
  }
  // Existing routings that no incoming one claimed are deletions. They go into the plan first,
  // then the changes, then the additions, which is why the latter two were gathered in lists of
  // their own.
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!matched[i]) plan.routingChanges.push_back({0, before[i].start, before[i].action});
  plan.routingChanges.insert(plan.routingChanges.end(), changed.begin(), changed.end());
  plan.routingChanges.insert(plan.routingChanges.end(), added.begin(), added.end());
}

}  // namespace

// Walks the source section in order and makes one question copy for each of its questions, ready
// to be written by ApplyImportChanges. An index outside the tree returns false with `error` left
// as it was; the other refusals set it.
bool PlanImportChanges(const CQuestionnaire& tree, const CQuestionnaire& edited, int selected,
                       const CQuestionnaire& source, ImportPlan& plan, std::string& error) {
  plan = ImportPlan();
  if (selected < 0 || selected >= tree.GetNbreQuestion()) return false;
  const CQuestion& root = tree.GetQuestion(selected);
  const int s = source.FindQuestionByShortcut(root.GetShortcut());
  if (s < 0) {
    error = WithValue(kIdsNotInSource, root.GetShortcut());
    return false;
  }
  // Both ends are inclusive. A root at index 4 with 3 sub-questions covers 4 to 7.
  const int treeEnd = selected + tree.DonnerNbreSousQuestion(selected);
  const int sourceEnd = s + source.DonnerNbreSousQuestion(s);
  // Moves the source's levels to the depth of the tree's root. With the root at level 2 in the
  // tree and 1 in the source the shift is 1, and a child at source level 2 becomes level 3.
  const int levelShift = root.GetLevel() - source.GetQuestion(s).GetLevel();
  std::int32_t lastQuestion = edited.m_lastQuestionId, lastResponse = edited.m_lastResponseId;
  // The counter may lag behind the ids in use, so the larger value counts: counter 40 and highest
  // id 43 make 44 the first new id. ApplyImportChanges tells additions from updates by this
  // boundary.
  for (const auto& q : edited.GetQuestions())
    lastQuestion = std::max(lastQuestion, q->GetCodeQuestion());
  plan.firstNewQuestionId = lastQuestion + 1;

  for (int j = s; j <= sourceEnd; ++j) {
    const CQuestion& incoming = source.GetQuestion(j);
    const int t = tree.FindQuestionByShortcut(incoming.GetShortcut());
    // Taking such a question in would give one shortcut to two questions of the tree. The plan may
    // be partly filled by now, so it is emptied before returning.
    if (t >= 0 && (t < selected || t > treeEnd)) {
      error = WithValue(kIdsDefinedElsewhere, incoming.GetShortcut());
      plan = ImportPlan();
      return false;
    }
    // The copy starts with the source's content. What must survive from the existing question is
    // put back below, so a new property that belongs to the edited side has to be added to that
    // list.
    auto copy = incoming.Clone();
    copy->SetLevel(static_cast<std::int16_t>(incoming.GetLevel() + levelShift));
    if (t >= 0) {
      // An update: the existing question's identity and storage stay.
      const CQuestion& existing = tree.GetQuestion(t);
      copy->SetCodeQuestion(existing.GetCodeQuestion());
      copy->m_linkSource = existing.m_linkSource;
      copy->m_responseTable = existing.m_responseTable;
      copy->m_responseField = existing.m_responseField;
      copy->m_levelTable = existing.m_levelTable;
      copy->SetAdditionalTables(existing.m_additionalTables);
      copy->m_tablePerResponse = existing.m_tablePerResponse;
      copy->m_tablePerPosition = existing.m_tablePerPosition;
      std::map<int, int> matched;
      std::vector<bool> used(static_cast<std::size_t>(existing.GetNbreModalite()), false);
      // Without responses on both sides there is nothing to match, and `used` stays all false. The
      // loops below then treat the incoming responses as new and the existing ones as deleted.
      if (copy->GetNbreModalite() > 0 && existing.GetNbreModalite() > 0)
        MatchResponsesByEntryCode(*copy, existing, matched, used);
      // With existing codes 1, 2, 3 under ids 11, 12, 13 and incoming codes 2 and 4, the first
      // incoming response takes id 12, the second takes a fresh id, and 11 and 13 end up in
      // responsesToDelete.
      for (int k = 0; k < copy->GetNbreModalite(); ++k) {
        CModalite* response = copy->GetAdrModalite(k);
        const std::int32_t sourceId = response->GetCode();
        if (auto it = matched.find(k); it != matched.end()) {
          response->SetCode(existing.GetModalite(it->second).GetCode());
        } else {
          response->SetCode(++lastResponse);
          plan.responsesToAdd.emplace_back(incoming.GetCodeQuestion(), sourceId);
        }
        // Routings and screens of the source still name the source's response ids, so each new id
        // is recorded under the old one for ApplyImportChanges.
        plan.responseIds[sourceId] = response->GetCode();
      }
      for (int m = 0; m < existing.GetNbreModalite(); ++m)
        if (!used[static_cast<std::size_t>(m)])
          plan.responsesToDelete.emplace_back(existing.GetCodeQuestion(),
                                              existing.GetModalite(m).GetCode());
    } else {
      copy->SetCodeQuestion(++lastQuestion);
      for (int k = 0; k < copy->GetNbreModalite(); ++k) {
        CModalite* response = copy->GetAdrModalite(k);
        const std::int32_t sourceId = response->GetCode();
        response->SetCode(++lastResponse);
        plan.responseIds[sourceId] = response->GetCode();
      }
      plan.questionsToAdd.push_back(incoming.GetCodeQuestion());
    }
    plan.questions.push_back(std::move(copy));
  }
  // Tree questions whose shortcut the source lacks, or has outside its section, are listed for
  // deletion. A missing shortcut gives a negative index, which is below `s`.
  for (int t = selected; t <= treeEnd; ++t) {
    const int in = source.FindQuestionByShortcut(tree.GetQuestion(t).GetShortcut());
    if (in < s || in > sourceEnd)
      plan.questionsToDelete.push_back(tree.GetQuestion(t).GetCodeQuestion());
  }
  plan.lastQuestionId = lastQuestion;
  plan.lastResponseId = lastResponse;
  PlanRoutingChanges(tree, edited, selected, treeEnd, source, s, sourceEnd, plan);
  return true;
}

namespace {

constexpr std::int16_t kRoutingSetValue = 5;
constexpr std::int16_t kRoutingSetValueAndHide = 18;

// A resource that is not in the map becomes -1, no resource, since the source's index would name
// something unrelated in the edited questionnaire.
int MappedResource(const CMergeQuestionnaire::ResourceMap& resources, int index) {
  const auto it = resources.find(index);
  return it == resources.end() ? -1 : it->second;
}

void RemapPictures(CQuestion& question, const CMergeQuestionnaire::ResourceMap& resources) {
  for (int k = 0; k < question.GetNbreModalite(); ++k)
    if (CModalite* response = question.GetAdrModalite(k); response->m_picture >= 0)
      response->m_picture = MappedResource(resources, response->m_picture);
}

// Whether a screen uses a question whose index in `q` lies in first..last.
bool UsesSection(const CEcran& screen, const CQuestionnaire& q, int first, int last) {
  // The ids are looked up in `q`, whose indexes the bounds belong to. For the edited
  // questionnaire's screens the caller therefore passes the tree.
  for (const std::int32_t id : screen.GetUsedQuestionIDs()) {
    int index = -1;
    if (q.FindQuestionById(id, index) && index >= first && index <= last) return true;
  }
  return false;
}

// The two screens show the same: what the edited questionnaire numbers on
// its own (codes, database ids) is left out.
bool SameScreen(const CEcran& incoming, const CEcran& existing) {
  // Works on copies, so neither screen is altered. The owning questionnaires are cleared so that
  // they can't make a difference. Only the existing screen's element codes are zeroed here,
  // because ApplyImportChanges has already zeroed those of the incoming copy.
  CEcran a(incoming), b(existing);
  a.SetQuestionnaire(nullptr);
  b.SetQuestionnaire(nullptr);
  b.SetCodeEcran(a.GetCodeEcran());
  b.m_databaseId = a.m_databaseId;
  for (int e = 0; e < b.GetNbreElement(); ++e) b.GetAdrElement(e)->SetCodeElement(0);
  return a == b;
}

}  // namespace

// Uses up the plan: its questions are moved out or assigned and the list is then emptied, so a
// plan can be applied once. The source must still hold the root's shortcut, which
// PlanImportChanges checked.
void ApplyImportChanges(CQuestionnaire& edited, const CQuestionnaire& tree, int selected,
                        const CQuestionnaire& source, ImportPlan& plan, ImportApplied& applied) {
  applied = ImportApplied();
  const int treeEnd = selected + tree.DonnerNbreSousQuestion(selected);
  const int rootLevel = tree.GetQuestion(selected).GetLevel();
  const int s = source.FindQuestionByShortcut(tree.GetQuestion(selected).GetShortcut());
  const int sourceEnd = s + source.DonnerNbreSousQuestion(s);
  // These three negative ids stand for themselves. Without the entries RemapResponseIds would drop
  // them from the routings' lists, as it does with ids it does not know.
  plan.responseIds[-1] = -1;
  plan.responseIds[-2] = -2;
  plan.responseIds[-3] = -3;
  CMergeQuestionnaire merge;
  CMergeQuestionnaire::ResourceMap resources;
  // Comes first because the pictures of questions and screens are both translated through this
  // map.
  merge.MergeResources(edited, source, resources);

  // Questions: additions appended, updates assigned in place.
  for (auto& question : plan.questions) {
    const int level = question->GetLevel() - rootLevel;
    int index = -1;
    // The plan gave new questions ids from firstNewQuestionId on, so a lower id means the question
    // exists already.
    if (question->GetCodeQuestion() >= plan.firstNewQuestionId) {
      RemapPictures(*question, resources);
      index = edited.AddQuestion(std::move(question));
      if (index < 0) continue;
      applied.addedQuestions.push_back(index);
    } else {
      if (!edited.FindQuestionById(question->GetCodeQuestion(), index)) continue;
      CQuestion& live = *edited.GetAdrQuestion(index);
      // The copy is taken before the assignment on the next line; afterwards the former state
      // would be gone.
      applied.questions.emplace_back(index, live.Clone());
      live = *question;
      RemapPictures(live, resources);
    }
    applied.sectionIndexes.push_back(index);
    applied.sectionLevels.push_back(level);
  }
  plan.questions.clear();
  // The larger value is kept so that a counter does not move backwards and give out an id again.
  edited.m_lastQuestionId = std::max(edited.m_lastQuestionId, plan.lastQuestionId);
  edited.m_lastResponseId = std::max(edited.m_lastResponseId, plan.lastResponseId);
  // Questions were assigned in place and may have new shortcuts, and the shortcut lookups that
  // follow have to see them.
  edited.InvalidateLookups();

  // Source question index to the edited questionnaire's of its shortcut.
  CMergeQuestionnaire::QuestionMap questions(static_cast<std::size_t>(source.GetNbreQuestion()),
                                             -1);
  // All of the source's questions are mapped, not just the section's, since a routing can lead out
  // of the section and a script can name a question elsewhere. Those the edited questionnaire
  // lacks get a negative index.
  for (int j = 0; j < source.GetNbreQuestion(); ++j)
    questions[static_cast<std::size_t>(j)] =
        edited.FindQuestionByShortcut(source.GetQuestion(j).GetShortcut());

  // Routings: the section's records are reused in order.
  std::vector<int> existing;
  for (int r = 0; r < edited.GetNbreFiltre(); ++r) {
    const CFiltre& routing = edited.GetFiltre(r);
    int t = -1;
    if (!routing.IsDeleted() && tree.FindQuestionById(routing.GetCodeQuestionDepart(), t) &&
        t >= selected && t <= treeEnd)
      existing.push_back(r);
  }
  const auto renamed = CMergeQuestionnaire::RenamedShortcuts(edited, source, questions);
  auto script = [&](const std::string& text) {
    return CMergeQuestionnaire::RemapScript(text, edited, source, questions, nullptr, renamed);
  };
  // With records 2, 5 and 9 and two copies to place, 2 and 5 are overwritten and 9 is flagged
  // deleted below. A fourth copy would be appended.
  std::size_t reused = 0;
  for (const auto& routing : source.GetFiltres()) {
    int start = -1;
    if (!source.FindQuestionById(routing->GetCodeQuestionDepart(), start) || start < s ||
        start > sourceEnd || questions[static_cast<std::size_t>(start)] < 0)
      continue;
    auto copy = std::make_unique<CFiltre>(*routing);
    copy->SetCodeQuestionDepart(
        edited.GetQuestion(questions[static_cast<std::size_t>(start)]).GetCodeQuestion());
    if (source.GetQuestion(start).GetNbreModalite() > 0)
      copy->SetModalites(RemapResponseIds(routing->GetModalites(), plan.responseIds));
    int arrival = -1;
    // An arrival that the edited questionnaire does not have can't be kept, and the copy gets -1
    // instead, which DescribeRouting shows as {Fin}.
    if (source.FindQuestionById(routing->GetCodeQuestionArrivee(), arrival) &&
        questions[static_cast<std::size_t>(arrival)] >= 0) {
      copy->SetCodeQuestionArrivee(
          edited.GetQuestion(questions[static_cast<std::size_t>(arrival)]).GetCodeQuestion());
      if (source.GetQuestion(arrival).GetNbreModalite() > 0)
        copy->SetIgnoredReponses(RemapResponseIds(routing->GetIgnoredReponses(), plan.responseIds));
    } else {
      copy->SetCodeQuestionArrivee(-1);
    }
    copy->SetCondition(script(routing->GetCondition()));
    if (routing->GetTypeFiltre() == kRoutingSetValue) {
      copy->SetValueIfTrue(script(routing->GetValueIfTrue()));
      copy->SetValueIfFalse(script(routing->GetValueIfFalse()));
    } else if (routing->GetTypeFiltre() == kRoutingSetValueAndHide) {
      copy->SetValueIfTrue(script(routing->GetValueIfTrue()));
    }
    if (reused < existing.size()) {
      const int r = existing[reused++];
      CFiltre& live = *edited.GetAdrFiltre(r);
      applied.routings.emplace_back(r, std::make_unique<CFiltre>(live));
      // The record keeps its own code and database id: both are read before the assignment
      // overwrites them and put back after it.
      const std::int32_t code = live.GetCodeFiltre();
      const std::int32_t databaseId = live.m_databaseId;
      live = *copy;
      live.SetCodeFiltre(code);
      live.m_databaseId = databaseId;
    } else {
      copy->SetCodeFiltre(0);
      copy->m_databaseId = -1;
      const int r = edited.AddFiltre(std::move(copy));
      if (r < 0) continue;
      auto empty = std::make_unique<CFiltre>();
      empty->SetDeleted(true);
      applied.routings.emplace_back(r, std::move(empty));
    }
  }
  for (std::size_t i = reused; i < existing.size(); ++i) {
    CFiltre& live = *edited.GetAdrFiltre(existing[i]);
    applied.routings.emplace_back(existing[i], std::make_unique<CFiltre>(live));
    live.SetDeleted(true);
  }

  // Screens: one the source has unchanged stays, the others are replaced.
  std::vector<int> screens;
  // The candidates are gathered before any screen is added, so the last loop can't flag a newly
  // added screen as deleted.
  for (int e = 0; e < edited.GetNbreEcran(); ++e)
    if (!edited.GetEcran(e).IsDeleted() && UsesSection(edited.GetEcran(e), tree, selected, treeEnd))
      screens.push_back(e);
  for (int e = 0; e < source.GetNbreEcran(); ++e) {
    const CEcran& incoming = source.GetEcran(e);
    if (incoming.IsDeleted() || !UsesSection(incoming, source, s, sourceEnd)) continue;
    auto copy = std::make_unique<CEcran>(incoming);
    copy->SetQuestionnaire(&edited);
    int group = 0;
    const int sourceGroup = incoming.GetGroup();
    // Groups are paired by name. A group number outside the source's range, or a name the edited
    // questionnaire lacks, puts the screen in group 0.
    if (sourceGroup < 0 || sourceGroup >= source.GetScreenGroupCount() ||
        !edited.FindScreenGroupByName(source.GetScreenGroup(sourceGroup).GetName(), group))
      group = 0;
    copy->SetGroup(group);
    // Runs from the end so that removing an element does not shift the indexes still to be
    // visited.
    for (int k = copy->GetNbreElement() - 1; k >= 0; --k)
      if (copy->GetAdrElement(k)->EstSupprime()) copy->RemoveElement(k);
    copy->m_media1 = copy->m_media1 == -1 ? -1 : MappedResource(resources, copy->m_media1);
    copy->m_media2 = copy->m_media2 == -1 ? -1 : MappedResource(resources, copy->m_media2);
    copy->m_backgroundPicture =
        copy->m_backgroundPicture == -1 ? -1 : MappedResource(resources, copy->m_backgroundPicture);
    copy->m_toolbarPicture =
        copy->m_toolbarPicture == -1 ? -1 : MappedResource(resources, copy->m_toolbarPicture);
    for (int k = 0; k < copy->GetNbreElement(); ++k) {
      CElement& element = *copy->GetAdrElement(k);
      // Has to be done before SameScreen, which compares with element codes of 0 on the existing
      // side.
      element.SetCodeElement(0);
      // Only references to a question are remapped (-1 and 0 name none).
      if (element.GetCodeQuestion() > 0) {
        int from = -1;
        const int to = source.FindQuestionById(element.GetCodeQuestion(), from)
                           ? questions[static_cast<std::size_t>(from)]
                           : -1;
        if (to >= 0) {
          element.SetCodeQuestion(edited.GetQuestion(to).GetCodeQuestion());
          // A response that the plan does not know becomes 0, while the element keeps its
          // question.
          if (element.GetCodeModalite() > 0) {
            const auto it = plan.responseIds.find(element.GetCodeModalite());
            element.SetCodeModalite(it == plan.responseIds.end() ? 0 : it->second);
          }
        } else {
          element.SetCodeQuestion(0);
          element.SetCodeModalite(0);
        }
      }
      if (element.GetResource() != -1)
        element.SetResource(MappedResource(resources, element.GetResource()));
    }
    if (incoming.GetCodeEcran() > 0) {
      // Runs after the copy has the edited questionnaire's ids for questions, responses and
      // resources; compared earlier, equal screens would look different. Both the screen code and
      // the content must agree.
      const auto same = std::find_if(screens.begin(), screens.end(), [&](int index) {
        const CEcran& kept = edited.GetEcran(index);
        if (kept.GetCodeEcran() != incoming.GetCodeEcran()) return false;
        copy->SetCodeEcran(kept.GetCodeEcran());
        return SameScreen(*copy, kept);
      });
      if (same != screens.end()) {
        // Taken off the list, the screen escapes the deletion below and can't be matched by a
        // second source screen.
        screens.erase(same);
        continue;
      }
    }
    copy->SetCodeEcran(0);
    copy->m_databaseId = 0;
    const int index = edited.AddEcran(std::move(copy));
    if (index < 0) continue;
    // Group 0 is also the fallback when the edited questionnaire has no groups at all, hence the
    // check.
    if (group < edited.GetScreenGroupCount()) edited.GetAdrScreenGroup(group)->AddScreen(index);
    auto empty = std::make_unique<CEcran>(&edited);
    empty->SetDeleted(true);
    applied.screens.emplace_back(index, std::move(empty));
  }
  // What is left was neither found unchanged nor claimed, so it goes. The records are flagged
  // rather than removed, which keeps the screen indexes stored in `applied` valid.
  for (const int index : screens) {
    CEcran& live = *edited.GetAdrEcran(index);
    applied.screens.emplace_back(index, std::make_unique<CEcran>(live));
    live.SetDeleted(true);
  }
}

}  // namespace nuv::library
