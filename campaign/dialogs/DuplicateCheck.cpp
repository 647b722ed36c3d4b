/*
 * Finds groups of duplicate questions and responses, then turns the groups picked by row number
 * into one composite command. The search buckets items by shortcut or caption, and GroupPending
 * splits each bucket into groups around a base item, while CMatchedWaves remembers the waves in
 * which an item is matched. An item matched in the same wave as the base stays out of that base's
 * group. MakeConsolidation counts rows in the order of the result maps, so it needs the same
 * results the rows were numbered from. The groups hold plain pointers into the campaign, whose
 * questions and responses must outlive them.
 */
#include "campaign/dialogs/DuplicateCheck.h"

#include <algorithm>
#include <list>
#include <set>

#include "campaign/commands/MetaCmd.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/MatchingCommands.h"

namespace tide {

namespace {

using nuvra_wave::CCampaign;
using nuvra_wave::CModality;
using nuvra_wave::CQuestion;

constexpr unsigned IDS_REMOVE_DUPLICATES = 63440;  // "remove duplicate questions and reponses"
constexpr std::int32_t kWaveQuestionID = 1;

// The waves in which a question, or a response, has a matching valid at one
// of the wave's volumes (through the volume's ancestors).
class CMatchedWaves {
 public:
  explicit CMatchedWaves(const CCampaign& campaign) : m_campaign(campaign) {}

  // The first call for a question scans the waves and later calls reuse the answer; an empty set
  // is stored too, so an unmatched question is not scanned again. Callers hold two of these
  // references at once, which works because adding to a std::map does not move its existing
  // entries.
  const std::set<std::int32_t>& OfQuestion(const CQuestion& question) {
    auto [it, added] = m_questions.try_emplace(question.QuestionID);
    if (added)
      for (const auto& wave : m_campaign.Waves)
        for (const auto& volume : wave->Volumes)
          if (volume->FindQuestionMatchingAt(question.QuestionID, volume->VolumeID)) {
            // One matching volume settles the wave. The break leaves only the volume loop, so the
            // next wave is still looked at.
            it->second.insert(wave->WaveID);
            break;
          }
    return it->second;
  }

  const std::set<std::int32_t>& OfResponse(const CModality& response) {
    auto [it, added] = m_responses.try_emplace(response.ModalityID);
    if (added)
      for (const auto& wave : m_campaign.Waves)
        for (const auto& volume : wave->Volumes)
          if (volume->FindModalityMatchingAt(response.ModalityID, volume->VolumeID)) {
            it->second.insert(wave->WaveID);
            break;
          }
    return it->second;
  }

 private:
  const CCampaign& m_campaign;
  std::map<std::int32_t, std::set<std::int32_t>> m_questions, m_responses;
};

// {1, 3} and {2, 3} share wave 3. An empty set shares nothing, so an item matched nowhere is not
// held back by this test.
bool ShareAny(const std::set<std::int32_t>& a, const std::set<std::int32_t>& b) {
  for (std::int32_t wave : a)
    if (b.count(wave)) return true;
  return false;
}

// Every response of the candidate pairs with a response of the base by
// caption (case-blind), never with one matched in a wave beside it.
bool ResponsesPair(const CQuestion& base, const CQuestion& candidate, std::int32_t language,
                   CMatchedWaves& matched) {
  // The test is one-sided: a base with three responses can cover a candidate with two, but not the
  // other way round. Which question comes first in the bucket can therefore decide the grouping.
  if (base.Modalities.size() < candidate.Modalities.size()) return false;
  // A list of its own, so that striking out paired responses leaves the candidate's Modalities
  // alone.
  std::list<const CModality*> left(candidate.Modalities.begin(), candidate.Modalities.end());
  for (const CModality* b : base.Modalities) {
    const std::string caption = b->GetShortCaption(language);
    for (auto it = left.begin(); it != left.end(); ++it) {
      if (!nuvra_wave::EqualsNoCase((*it)->GetShortCaption(language), caption)) continue;
      // A shared wave rules out this pairing only; a later response with the same caption may
      // still pair with `b`.
      if (ShareAny(matched.OfResponse(*b), matched.OfResponse(**it))) continue;
      // Each response is used up by one pairing. The erase makes `it` invalid, so the loop has to
      // be left before its increment.
      left.erase(it);
      break;
    }
  }
  // Two questions without responses end here with an empty list and so count as pairing.
  return left.empty();
}

// Splits `pending` (in order) into groups: each base with the candidates
// `keep` accepts; groups of two or more go to `emit`.
template <typename T, typename Keep, typename Emit>
void GroupPending(std::vector<T*> pending, Keep keep, Emit emit) {
  // Every round removes at least the base, so the loop ends. With A, B, C, D where `keep` accepts
  // only C for A, the first round emits {C, A} and leaves B and D for the next. `keep` is asked
  // about base and candidate, not about two candidates. `pending` is the function's own copy, so
  // the caller's vector keeps its size.
  while (!pending.empty()) {
    T* base = pending.front();
    std::vector<T*> group;
    for (std::size_t i = 1; i < pending.size(); ++i)
      if (keep(*base, *pending[i])) group.push_back(pending[i]);
    group.push_back(base);
    if (group.size() >= 2) emit(group);
    std::erase_if(pending, [&](T* item) {
      return std::find(group.begin(), group.end(), item) != group.end();
    });
  }
}

}  // namespace

// Both pointers are dereferenced, so a null question cannot serve as a key.
bool SQuestionIdOrder::operator()(const CQuestion* a, const CQuestion* b) const {
  return a->QuestionID < b->QuestionID;
}

SDuplicateResults FindDuplicates(const CCampaign& campaign, const SDuplicateProgress& progress) {
  SDuplicateResults results;
  CMatchedWaves matched(campaign);
  const std::int32_t language = campaign.DefaultLanguageID;

  // Candidates by shortcut; equal shortcuts keep campaign order.
  std::multimap<std::string, CQuestion*> byShortcut;
  for (const auto& question : campaign.Questions)
    if (question->QuestionID != kWaveQuestionID)
      byShortcut.emplace(question->Shortcut, question.get());
  if (progress.setRange) progress.setRange(static_cast<int>(2 * byShortcut.size()));

  // Each round handles one run of equal shortcuts: upper_bound gives the first entry past the run,
  // and that is where the next round starts.
  for (auto it = byShortcut.begin(); it != byShortcut.end();) {
    const auto end = byShortcut.upper_bound(it->first);
    std::vector<CQuestion*> pending;
    for (auto q = it; q != end; ++q) pending.push_back(q->second);
    const std::string& shortcut = it->first;
    if (pending.size() >= 2)
      GroupPending(
          pending,
          [&](const CQuestion& base, const CQuestion& c) {
            // The plain comparisons come first, so the response pairing and the wave scans run
            // only for questions that agree on type and deletion wave.
            return c.ElementType == base.ElementType && c.DeletionWaveID == base.DeletionWaveID &&
                   ResponsesPair(base, c, language, matched) &&
                   !ShareAny(matched.OfQuestion(base), matched.OfQuestion(c));
          },
          [&](const std::vector<CQuestion*>& group) {
            results.questions.emplace(shortcut, group);
          });
    if (progress.advance) progress.advance(static_cast<int>(pending.size()) + 1);
    it = end;
  }

  for (const auto& [shortcut, question] : byShortcut) {
    // Captions are bucketed by their exact text in the default language, so "Yes" and "yes" are
    // not compared here, unlike in ResponsesPair.
    std::multimap<std::string, CModality*> byCaption;
    for (CModality* response : question->Modalities)
      byCaption.emplace(response->GetShortCaption(language), response);
    for (auto it = byCaption.begin(); it != byCaption.end();) {
      const auto end = byCaption.upper_bound(it->first);
      std::vector<CModality*> pending;
      for (auto r = it; r != end; ++r) pending.push_back(r->second);
      if (pending.size() >= 2)
        GroupPending(
            pending,
            [&](const CModality& base, const CModality& c) {
              return c.DeletionWaveID == base.DeletionWaveID &&
                     !ShareAny(matched.OfResponse(base), matched.OfResponse(c));
            },
            [&, q = question](const std::vector<CModality*>& group) {
              // A multimap keeps equal keys in insertion order, so the groups of one question
              // follow each other by caption.
              results.responses.emplace(q, group);
            });
      it = end;
    }
    if (progress.advance) progress.advance(1);
  }
  return results;
}

std::unique_ptr<CCmdVirtual> MakeConsolidation(CCampaign& campaign,
                                               const SDuplicateResults& results,
                                               const std::vector<int>& questionRows,
                                               const std::vector<int>& responseRows) {
  if (campaign.Waves.empty()) return nullptr;
  auto composite = std::make_unique<CMetaCmd>(IDS_REMOVE_DUPLICATES);
  // As sets, repeated row numbers count once; a number beyond the last group simply meets no
  // group.
  const std::set<int> questionSet(questionRows.begin(), questionRows.end());
  const std::set<int> responseSet(responseRows.begin(), responseRows.end());

  int row = 0;
  // `row` moves on for every group, chosen or not, since it is incremented inside the test. With
  // rows {1}, group 0 is passed over and group 1 is consolidated.
  for (const auto& [shortcut, group] : results.questions) {
    if (questionSet.count(row++)) {
      // The survivor is picked by identifier, not by its place in the group: {7, 4} keeps 4 and
      // adds one command that removes 7. min_element is dereferenced at once, so a group must not
      // be empty.
      CQuestion* kept = *std::min_element(group.begin(), group.end(), [](auto* a, auto* b) {
        return a->QuestionID < b->QuestionID;
      });
      for (CQuestion* duplicate : group)
        if (duplicate != kept)
          composite->AddCommand(
              std::make_unique<CCmdRemoveDuplicateQuestion>(&campaign, kept, duplicate));
    }
  }
  // Response rows are numbered from zero on their own, not after the question rows.
  row = 0;
  nuvra_wave::CWave* firstWave = campaign.Waves.front().get();
  for (const auto& [question, group] : results.responses) {
    if (responseSet.count(row++)) {
      CModality* kept = *std::min_element(group.begin(), group.end(), [](auto* a, auto* b) {
        return a->ModalityID < b->ModalityID;
      });
      for (CModality* duplicate : group)
        if (duplicate != kept)
          composite->AddCommand(std::make_unique<CCmdRemoveDuplicateModality>(
              &campaign, firstWave, nullptr, question, kept, duplicate));
    }
  }
  if (composite->GetCommandCount() == 0) return nullptr;
  return composite;
}

}  // namespace tide
