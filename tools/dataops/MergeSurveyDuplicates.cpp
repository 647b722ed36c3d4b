// Duplicate interviews: the best copy of each group survives, the others
// are deleted, all in one transaction on a survey file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {
namespace {

// merged counts the interviews that go, not the groups: 10 before and 3 merged leave 7. snprintf
// cuts the text at the buffer's end rather than run over it.
std::string Summary(int before, int merged) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Nombre d'interviews avant: %d\nNombre d'interviews consolidés: %d\nNombre "
                "d'interviews après:%d\n",
                before, merged, before - merged);
  return text;
}

// The key question's answer as one comparable value: its kind and its
// codes or text; an unanswered question gives the empty value, which never
// pairs.
std::string KeyValue(const CMasqueSaisie& interview, const CQuestion& question) {
  const int slot = interview.TrouverCodeQuestion(question.GetCodeQuestion(), 2, 0);
  if (slot < 0) return {};
  const CReponse& r = interview.GetReponse(slot);
  if (!r.EstTypeReponseLisible()) return {};
  if (!r.GetCodes().empty()) {
    // The prefixes keep codes and texts apart: code 12 gives "c:12" and the typed text 12 gives
    // "t:12". Several codes follow each other, as in "c:3:7".
    std::string key = "c";
    for (const std::int32_t code : r.GetCodes()) key += ":" + std::to_string(code);
    return key;
  }
  return r.GetReponse().empty() ? std::string() : "t:" + r.GetReponse();
}

// The groups of two or more positions, each in store order, listed by its
// first position; `bucket` gives the hash key (empty: pairs with nothing)
// and `same`, when given, splits a bucket further by pairwise comparison
// with each group's first member.
template <class Bucket, class Same>
std::vector<std::vector<int>> GroupPositions(int count, Bucket bucket, Same same, int& merged) {
  // Keys a, b, a, empty, b, a give the groups {0, 2, 5} and {1, 4}, and add 3 to merged. merged is
  // added to and not reset, so callers start it at 0.
  std::unordered_map<std::string, std::vector<int>> buckets;
  std::vector<std::string> order;
  for (int i = 0; i < count; ++i) {
    std::string key = bucket(i);
    if (key.empty()) continue;
    // The key may have been moved into the map here, which is why its text is taken from the map
    // entry afterwards.
    auto [it, added] = buckets.try_emplace(std::move(key));
    // An unordered_map has no dependable order of its own, so the keys are also listed as they
    // first appear.
    if (added) order.push_back(it->first);
    it->second.push_back(i);
  }
  std::vector<std::vector<int>> groups;
  for (const std::string& key : order) {
    const std::vector<int>& members = buckets[key];
    // A marked member already belongs to an earlier group of this bucket, so no position ends up
    // in two groups and is deleted twice.
    std::vector<std::uint8_t> marked(members.size(), 0);
    for (std::size_t a = 0; a < members.size(); ++a) {
      if (marked[a]) continue;
      std::vector<int> group{members[a]};
      for (std::size_t b = a + 1; b < members.size(); ++b) {
        // The comparison is with the first member only and does not chain. For starts at 0, 0.4
        // and 0.8 seconds, SameStart joins the first two; the third is too far from the first and
        // remains alone.
        if (marked[b] || !same(members[a], members[b])) continue;
        marked[b] = 1;
        group.push_back(members[b]);
      }
      // A position that found no partner is no group, so the handlers can rely on at least two
      // members.
      if (group.size() > 1) {
        merged += static_cast<int>(group.size()) - 1;
        groups.push_back(std::move(group));
      }
    }
  }
  // A bucket that is split lists its groups together, so their first positions can come as 0, 4,
  // 1. WalkGroups looks only at the next group while it counts up, and would pass by position 1
  // and never handle that group or those after it.
  std::sort(groups.begin(), groups.end(), [](const std::vector<int>& x, const std::vector<int>& y) {
    return x.front() < y.front();
  });
  return groups;
}

// Handles the groups in the order of their first position, moving the bar;
// false when `handle` fails or the user stops.
template <class Handle>
bool WalkGroups(int count, const std::vector<std::vector<int>>& groups, IProgress* progress,
                Handle handle) {
  // Walks over all positions and not just the groups, so that the bar moves evenly. The stop
  // request is looked at between positions, so a group that has been started is always finished or
  // fails.
  std::size_t next = 0;
  for (int i = 0; i < count; ++i) {
    // next moves on before the group is handled, and since first positions are distinct, one group
    // at most starts at each i.
    if (next < groups.size() && groups[next].front() == i && !handle(groups[next++])) return false;
    if (progress) {
      progress->SetPos(i + 1);
      if (progress->IsCancelRequested()) return false;
    }
    if (i % 20 == 0) CMergeSurvey::PumpMessages();
  }
  return true;
}

// The key answers of every interview; false with `error` naming the first
// interview that cannot be read.
bool ReadKeys(CDBStructureVirtual& store, CQuestionnaire& q, const CQuestion& key,
              const std::vector<std::int32_t>& ids, std::vector<std::string>& keys,
              std::string& error) {
  // keys runs parallel to ids, so an interview without a usable answer keeps an empty key in its
  // place and does not shift the others.
  keys.assign(ids.size(), {});
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(&q);
    if (!store.ReadMasque(m, ids[i], false)) {
      error = ToolsText(64310, {std::to_string(ids[i]), store.GetLastError()});
      return false;
    }
    keys[i] = KeyValue(m, key);
  }
  return true;
}

// Takes the reason from the store's last error, so it must be called right after the failed
// delete, before the store is used again.
std::string NotDeleted(std::int32_t id, CDBStructureVirtual& store) {
  return ToolsText(64312, {std::to_string(id), store.GetLastError()});
}

// 0.5 seconds divided by 86400 seconds a day; interview times are compared as fractions of a day.
constexpr double kHalfSecond = 5.787037037037037e-6;  // of a day

// Two missing starts count as equal, a missing and a valid one do not. A status that is neither
// null nor valid equals nothing, not even itself.
bool SameStart(const CInterviewTime& a, const CInterviewTime& b) {
  if (a.m_status == CInterviewTime::null && b.m_status == CInterviewTime::null) return true;
  return a.m_status == CInterviewTime::valid && b.m_status == CInterviewTime::valid &&
         std::fabs(a.m_date - b.m_date) < kHalfSecond;
}

}  // namespace

// Adds up every slot, iterations included; an interview without slots gives 0.
double CMergeSurvey::GetTotalDuration(const CMasqueSaisie& interview) {
  double total = 0;
  for (int s = 0; s < interview.GetNbreReponse(); ++s)
    total += interview.GetReponse(s).GetDuration();
  return total;
}

// Groups the interviews by their answer to one question, picks a survivor in each group and
// deletes the rest. All keys are read before the transaction begins, so an unreadable interview
// stops the run before anything is deleted.
bool CMergeSurvey::DeleteDuplicatesByQuestion(const CToolsData& source, int keyQuestion,
                                              std::string& summary) {
  std::string error;
  auto store = dataops::OpenForImport(source, error);
  if (!store) return Fail(error);
  CQuestionnaire& q = *source.GetQuestionnaire();
  if (keyQuestion < 0 || keyQuestion >= q.GetNbreQuestion())
    return Fail(ToolsText(64318));
  const CQuestion& key = q.GetQuestion(keyQuestion);
  if (m_progress) m_progress->SetText("Lectures des identifiants du fichier cible");
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  std::vector<CInterviewTime> starts, ends;
  if (!store->GetInterviewDetails(ids, seeds, agents, completed, starts, ends))
    return Fail(store->GetLastError());
  const int n = static_cast<int>(ids.size());
  std::vector<std::string> keys;
  if (!ReadKeys(*store, q, key, ids, keys, error)) return Fail(error);
  dataops::COuterTransaction transaction(*store);
  if (m_progress) {
    m_progress->SetText("Suppression des doublons");
    m_progress->SetRange(1, n);
  }
  // One more than the number of questions, so that it lies above every question index an
  // incomplete interview can be compared by.
  const int finished = q.GetNbreQuestion() + 1;
  int merged = 0;
  // The key alone decides here, so the second test accepts every pair.
  const auto groups = GroupPositions(
      n, [&](int i) { return keys[static_cast<std::size_t>(i)]; }, [](int, int) { return true; },
      merged);
  const bool walked = WalkGroups(n, groups, m_progress, [&](const std::vector<int>& group) {
    int survivor = group.front();
    int progress = 0;
    double score = 0;
    // Every copy is read before any goes: a copy that cannot be read
    // stops the run with its group whole.
    for (std::size_t g = 0; g < group.size(); ++g) {
      const auto at = static_cast<std::size_t>(group[g]);
      CMasqueSaisie m(&q);
      if (!store->ReadMasque(m, ids[at], false)) {
        error = ToolsText(64310, {std::to_string(ids[at]), store->GetLastError()});
        return false;
      }
      const bool done = completed[at] != 0;
      // Only completed copies have a duration score. An incomplete first copy starts with score 0,
      // so a completed one with any recorded time beats it.
      const double duration = done ? GetTotalDuration(m) : 0;
      const int reached = done ? finished : FindDropOutQuestion(m);
      // The first copy sets the marks to beat. Say it is incomplete and reached 5, and the others
      // are completed with 120, incomplete at 9, and completed with 90: the second takes over with
      // 120, then 9 is below finished and 90 below 120, so it survives. The comparisons are
      // strict, so a tie keeps the earlier copy.
      if (g == 0) {
        progress = reached;
        score = duration;
      } else if (done && duration > score) {
        survivor = group[g];
        progress = finished;
        score = duration;
      } else if (!done && reached > progress) {
        survivor = group[g];
        progress = reached;
      }
    }
    // Deletion comes last because the survivor is known only after the whole group has been
    // compared.
    for (const int member : group) {
      const std::int32_t id = ids[static_cast<std::size_t>(member)];
      if (member != survivor && !store->DeleteInterview(id, q)) {
        error = NotDeleted(id, *store);
        return false;
      }
    }
    return true;
  });
  // WalkGroups returns false for a failure and for a stop by the user alike; the handler sets
  // error only for a failure, so an empty one means the user stopped. Either way Commit is not
  // reached.
  if (!walked) return Fail(error.empty() ? "Suppression des doublons annulée." : error);
  if (!transaction.Commit(error)) return Fail(error);
  summary = Summary(n, merged);
  return true;
}

// Treats interviews with the same seed, the same agent and the same start as copies and keeps the
// one that ended last. The stored details are enough for this, so no answers are read.
bool CMergeSurvey::DeleteDuplicateInterviews(const CToolsData& source, std::string& summary) {
  std::string error;
  auto store = dataops::OpenForImport(source, error);
  if (!store) return Fail(error);
  CQuestionnaire& q = *source.GetQuestionnaire();
  if (m_progress) m_progress->SetText("Sélection des données");
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  std::vector<CInterviewTime> starts, ends;
  if (!store->GetInterviewDetails(ids, seeds, agents, completed, starts, ends))
    return Fail(store->GetLastError());
  const int n = static_cast<int>(ids.size());
  dataops::COuterTransaction transaction(*store);
  if (m_progress) {
    m_progress->SetText("Suppression des doublons");
    m_progress->SetRange(1, n);
  }
  int merged = 0;
  const auto groups = GroupPositions(
      n,
      [&](int i) {
        const auto at = static_cast<std::size_t>(i);
        // The separator keeps the numbers apart: seed 1 with agent 23 gives "1:23", seed 12 with
        // agent 3 gives "12:3". The key is never empty, so every interview takes part.
        return std::to_string(seeds[at]) + ":" + std::to_string(agents[at]);
      },
      [&](int a, int b) {
        // The start is compared here and not put in the key, because times that differ by a
        // rounding error would give different texts.
        return SameStart(starts[static_cast<std::size_t>(a)], starts[static_cast<std::size_t>(b)]);
      },
      merged);
  const bool walked = WalkGroups(n, groups, m_progress, [&](const std::vector<int>& group) {
    std::size_t survivor = static_cast<std::size_t>(group.front());
    std::vector<std::size_t> gone;
    for (std::size_t g = 1; g < group.size(); ++g) {
      const auto at = static_cast<std::size_t>(group[g]);
      // The loser of each comparison goes on the list, be it the old survivor or the new copy.
      // Ends at 10:00, 10:05 and 10:02 put the first on the list, then the third, and keep the
      // second.
      if (IsLater(ends[at], ends[survivor])) {
        gone.push_back(survivor);
        survivor = at;
      } else {
        gone.push_back(at);
      }
    }
    // Nothing is deleted until the comparisons are done, and the survivor is never on the list.
    for (const std::size_t at : gone) {
      if (!store->DeleteInterview(ids[at], q)) {
        error = NotDeleted(ids[at], *store);
        return false;
      }
    }
    return true;
  });
  if (!walked) return Fail(error.empty() ? "Suppression des doublons annulée." : error);
  if (!transaction.Commit(error)) return Fail(error);
  summary = Summary(n, merged);
  return true;
}

namespace {

// Whether the target's slot takes the duplicate's answer: an answer of its
// own is kept, an empty, unreached, skipped or read-only one is replaced.
bool TakesAnswer(const CReponse& slot, const CQuestionnaire& q) {
  // An answered state alone doesn't count as an answer: the content has to be there too. States
  // not named here, such as hidden, are never overwritten.
  switch (slot.GetState()) {
    case CReponse::kAnswered:
    case CReponse::kStored: {
      const int index = slot.GetQuestionIndex();
      // An iteration belongs to the structure of its loop, so one already in an answered state is
      // kept even when it looks empty.
      if (index < 0 || index >= q.GetNbreQuestion() || slot.IsIteration()) return false;
      const CQuestion& question = q.GetQuestion(index);
      if (question.GetTypeElement() != 1) return false;
      // Coded questions are judged by their codes and the others by their text, since the part a
      // question doesn't use may well be empty.
      if (question.EstAModalite()) return slot.GetCodes().empty();
      if (question.EstNumeriqueLibre() || question.EstOuverte() || question.EstDate())
        return slot.GetReponse().empty();
      return false;
    }
    case CReponse::kNotReached:
    case CReponse::kSkipped:
    case CReponse::kReadOnly:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Fills the gaps of target from copy and changes target only in memory. When it is called for
// several copies in turn, an answer taken from an earlier one counts as target's own for the next,
// so the earlier copy has precedence.
void CMergeSurvey::ConsolidateAnswers(CMasqueSaisie& target, const CMasqueSaisie& copy,
                                      const CQuestionnaire& q) {
  const int slots = std::min(target.GetNbreReponse(), copy.GetNbreReponse());
  for (int k = 0; k < slots; ++k) {
    CReponse& to = *target.GetAdrReponse(k);
    const CReponse& from = copy.GetReponse(k);
    // Slots of another question (a different layout) are left alone.
    if (from.GetQuestionIndex() != to.GetQuestionIndex() || from.IsIteration() != to.IsIteration())
      continue;
    // Both sides must agree: the target has room and the copy has something readable, so a gap is
    // never filled with another gap.
    if (!TakesAnswer(to, q) || !from.EstTypeReponseLisible()) continue;
    to.SetState(from.GetState());
    to.SetReponse(from.GetReponse());
    to.SetReponseAModalite(from.GetCodes());
    to.SetDuration(from.GetDuration());
  }
}

// Merges each group into its first interview, which keeps its id, seed and agent, then deletes the
// other members. Groups are formed by the key question as in DeleteDuplicatesByQuestion, but
// answers are combined where that method picks a single copy.
bool CMergeSurvey::ConsolidateInterviews(const CToolsData& source, int keyQuestion,
                                         std::string& summary) {
  if (source.GetSourceType() != CToolsData::questionnaireFile)
    return Fail("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.");
  std::string error;
  auto store = dataops::OpenForImport(source, error);
  if (!store) return Fail(error);
  CQuestionnaire& q = *source.GetQuestionnaire();
  if (keyQuestion < 0 || keyQuestion >= q.GetNbreQuestion())
    return Fail(ToolsText(64318));
  const CQuestion& key = q.GetQuestion(keyQuestion);
  if (m_progress) m_progress->SetText("Lectures des identifiants du fichier cible");
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  std::vector<CInterviewTime> starts, ends;
  if (!store->GetInterviewDetails(ids, seeds, agents, completed, starts, ends))
    return Fail(store->GetLastError());
  const int n = static_cast<int>(ids.size());
  std::vector<std::string> keys;
  if (!ReadKeys(*store, q, key, ids, keys, error)) return Fail(error);
  dataops::COuterTransaction transaction(*store);
  if (m_progress) {
    m_progress->SetText("Consolidation");
    m_progress->SetRange(1, n);
  }
  int merged = 0;
  const auto groups = GroupPositions(
      n, [&](int i) { return keys[static_cast<std::size_t>(i)]; }, [](int, int) { return true; },
      merged);
  // Leaves its message in error, which is also what tells a failed read from a stop by the user
  // after the walk.
  const auto read = [&](CMasqueSaisie& m, std::int32_t id) {
    if (store->ReadMasque(m, id, false)) return true;
    error = ToolsText(64310, {std::to_string(id), store->GetLastError()});
    return false;
  };
  const bool walked = WalkGroups(n, groups, m_progress, [&](const std::vector<int>& group) {
    const auto first = static_cast<std::size_t>(group.front());
    CMasqueSaisie target(&q);
    if (!read(target, ids[first])) return false;
    bool done = completed[first] != 0;
    for (std::size_t g = 1; g < group.size(); ++g) {
      const auto at = static_cast<std::size_t>(group[g]);
      CMasqueSaisie copy(&q);
      if (!read(copy, ids[at])) return false;
      // One completed copy is enough: flags 0, 1, 0 make the merged interview completed.
      done = done || completed[at] != 0;
      ConsolidateAnswers(target, copy, q);
    }
    // The merged interview is written before its copies go.
    std::int32_t id = ids[first];
    if (!store->WriteMasque(q, target, id, seeds[first], agents[first], done, true)) {
      error = ToolsText(64311, {std::to_string(ids[first]), store->GetLastError()});
      return false;
    }
    for (std::size_t g = 1; g < group.size(); ++g) {
      const std::int32_t gone = ids[static_cast<std::size_t>(group[g])];
      if (!store->DeleteInterview(gone, q)) {
        error = NotDeleted(gone, *store);
        return false;
      }
    }
    return true;
  });
  if (!walked) return Fail(error.empty() ? "Consolidation annulée." : error);
  if (!transaction.Commit(error)) return Fail(error);
  summary = Summary(n, merged);
  return true;
}

}  // namespace nuvratools
