// Duplicate interviews: the best copy of each group survives, the others
// are deleted, all in one transaction on a survey file.
#include <cmath>
#include <cstdio>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/shell/Progress.h"

namespace nuvratools {
namespace {

std::string Summary(int before, int merged) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Nombre d'interviews avant: %d\nNombre d'interviews consolidés: %d\nNombre "
                "d'interviews après:%d\n",
                before, merged, before - merged);
  return text;
}

// The key question's answer as one comparable value: its kind and its
// codes or text; an unanswered question gives the empty value.
std::string KeyValue(const CMasqueSaisie& interview, const CQuestion& question) {
  const int slot = interview.TrouverCodeQuestion(question.GetCodeQuestion(), 2, 0);
  if (slot < 0) return {};
  const CReponse& r = interview.GetReponse(slot);
  if (!r.EstTypeReponseLisible()) return {};
  if (!r.GetCodes().empty()) {
    std::string key = "c";
    for (const std::int32_t code : r.GetCodes()) key += ":" + std::to_string(code);
    return key;
  }
  return r.GetReponse().empty() ? std::string() : "t:" + r.GetReponse();
}

// Groups by `same` (compared with the group's first interview) in store
// order; `handle` gets each group of two or more positions.
template <class Same, class Handle>
bool Group(int count, IProgress* progress, int& merged, Same same, Handle handle) {
  std::vector<std::uint8_t> marked(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    if (marked[static_cast<std::size_t>(i)]) continue;
    std::vector<int> group{i};
    for (int j = i + 1; j < count; ++j) {
      if (marked[static_cast<std::size_t>(j)] || !same(i, j)) continue;
      marked[static_cast<std::size_t>(j)] = 1;
      group.push_back(j);
      ++merged;
    }
    if (group.size() > 1 && !handle(group)) return false;
    if (progress) {
      progress->SetPos(i + 1);
      if (progress->IsCancelRequested()) return false;
    }
    if (i % 20 == 0) CMergeSurvey::PumpMessages();
  }
  return true;
}

constexpr double kHalfSecond = 5.787037037037037e-6;  // of a day

bool SameStart(const CInterviewTime& a, const CInterviewTime& b) {
  if (a.m_status == CInterviewTime::null && b.m_status == CInterviewTime::null) return true;
  return a.m_status == CInterviewTime::valid && b.m_status == CInterviewTime::valid &&
         std::fabs(a.m_date - b.m_date) < kHalfSecond;
}

}  // namespace

double CMergeSurvey::GetTotalDuration(const CMasqueSaisie& interview) {
  double total = 0;
  for (int s = 0; s < interview.GetNbreReponse(); ++s)
    total += interview.GetReponse(s).GetDuration();
  return total;
}

bool CMergeSurvey::DeleteDuplicatesByQuestion(const CToolsData& source, int keyQuestion,
                                              std::string& summary) {
  std::string error;
  auto store = dataops::OpenForImport(source, error);
  if (!store) return Fail(error);
  CQuestionnaire& q = *source.GetQuestionnaire();
  if (keyQuestion < 0 || keyQuestion >= q.GetNbreQuestion())
    return Fail("The key question does not exist.");
  const CQuestion& key = q.GetQuestion(keyQuestion);
  if (m_progress) m_progress->SetText("Lectures des identifiants du fichier cible");
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  std::vector<CInterviewTime> starts, ends;
  if (!store->GetInterviewDetails(ids, seeds, agents, completed, starts, ends))
    return Fail(store->GetLastError());
  const int n = static_cast<int>(ids.size());
  std::vector<std::string> keys(ids.size());
  for (int i = 0; i < n; ++i) {
    CMasqueSaisie m(&q);
    if (!store->ReadMasque(m, ids[static_cast<std::size_t>(i)], false))
      return Fail("Interview " + std::to_string(ids[static_cast<std::size_t>(i)]) +
                  " cannot be read: " + store->GetLastError());
    keys[static_cast<std::size_t>(i)] = KeyValue(m, key);
  }
  dataops::COuterTransaction transaction(*store);
  if (m_progress) {
    m_progress->SetText("Suppression des doublons");
    m_progress->SetRange(1, n);
  }
  const int finished = q.GetNbreQuestion() + 1;
  int merged = 0;
  const bool walked = Group(
      n, m_progress, merged,
      [&](int a, int b) {
        return keys[static_cast<std::size_t>(a)] == keys[static_cast<std::size_t>(b)];
      },
      [&](const std::vector<int>& group) {
        int survivor = group.front();
        int progress = 0;
        double score = 0;
        for (std::size_t g = 0; g < group.size(); ++g) {
          const auto at = static_cast<std::size_t>(group[g]);
          CMasqueSaisie m(&q);
          store->ReadMasque(m, ids[at], false);  // a failed read leaves what the store gave
          const bool done = completed[at] != 0;
          const double duration = done ? GetTotalDuration(m) : 0;
          const int reached = done ? finished : FindDropOutQuestion(m);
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
        for (const int member : group)
          if (member != survivor) store->DeleteInterview(ids[static_cast<std::size_t>(member)], q);
        return true;
      });
  if (!walked) return Fail("Suppression des doublons annulée.");
  if (!transaction.Commit(error)) return Fail(error);
  summary = Summary(n, merged);
  return true;
}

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
  const bool walked = Group(
      n, m_progress, merged,
      [&](int a, int b) {
        const auto x = static_cast<std::size_t>(a), y = static_cast<std::size_t>(b);
        return seeds[x] == seeds[y] && agents[x] == agents[y] && SameStart(starts[x], starts[y]);
      },
      [&](const std::vector<int>& group) {
        std::size_t survivor = static_cast<std::size_t>(group.front());
        std::vector<std::size_t> gone;
        for (std::size_t g = 1; g < group.size(); ++g) {
          const auto at = static_cast<std::size_t>(group[g]);
          if (IsLater(ends[at], ends[survivor])) {
            gone.push_back(survivor);
            survivor = at;
          } else {
            gone.push_back(at);
          }
        }
        for (const std::size_t at : gone) store->DeleteInterview(ids[at], q);
        return true;
      });
  if (!walked) return Fail("Suppression des doublons annulée.");
  if (!transaction.Commit(error)) return Fail(error);
  summary = Summary(n, merged);
  return true;
}

}  // namespace nuvratools
