// Answers carried from an interview of one questionnaire into an interview
// of another whose questions sit at a fixed offset (the appended copies),
// with the other-specify texts paired first.
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "tools/dataops/MergeSurvey.h"

namespace nuvratools {

// Pairs question b of the source with question offset + b of the target and leaves the matching of
// texts to MapSemiOpenResponses. With three source questions and offset 7 the pairs are 0-7, 1-8
// and 2-9; the pairing stops where the target runs out.
bool CMergeSurvey::MapSemiOpenResponsesByOffset(const CQuestionnaire& source,
                                                CQuestionnaire& target, int offset,
                                                CDBStructure& store, SemiOpenMap& map) {
  std::map<int, int> byOffset;
  for (int b = 0; b < source.GetNbreQuestion() && offset + b < target.GetNbreQuestion(); ++b)
    byOffset[b] = offset + b;
  return MapSemiOpenResponses(source, target, byOffset, store, map);
}

namespace {

// Replaces each code by the one at the same place in the target's list. With s = {10, 20, 30} and
// t = {1, 2}, the codes {20, 30, -1} become {2, -1}: 30 has no partner and is dropped.
void TranslateByPosition(std::vector<std::int32_t>& codes, const std::vector<std::int32_t>& s,
                         const std::vector<std::int32_t>& t, CMergeSurvey::SemiOpenMap& map) {
  std::vector<std::int32_t> out;
  out.reserve(codes.size());
  for (const std::int32_t c : codes) {
    // Below -3 a code is the negated id of an other-specify text. If map pairs 12 with 40, -12
    // becomes -40; an id without a partner falls back to plain -3, which keeps the choice but not
    // the text.
    if (c < -3) {
      const std::int32_t mine = map[-c];
      out.push_back(mine != 0 ? -mine : -3);
    } else if (c == -3 || c == -1) {
      out.push_back(c);
    } else {
      // The first match decides, even when t is too short to hold a partner for it.
      for (std::size_t j = 0; j < s.size(); ++j) {
        if (s[j] != c) continue;
        if (j < t.size()) out.push_back(t[j]);
        break;
      }
    }
  }
  codes = std::move(out);
}

}  // namespace

// Fetches both code lists on each call, with the same flag on both sides so that their positions
// correspond. CopyAnswersByPosition avoids the repeated fetch when it is given a cache.
void CMergeSurvey::TranslateResponseCodesByPosition(std::vector<std::int32_t>& codes,
                                                    const CQuestion& source,
                                                    const CQuestion& target, SemiOpenMap& map) {
  std::vector<std::int32_t> s, t;
  source.DonnerCodeModalites(s, true);
  target.DonnerCodeModalites(t, true);
  TranslateByPosition(codes, s, t, map);
}

// Slot b of the source goes to slot offset + b of the target. Slots outside the target, or without
// a valid question on either side, are passed over, so the map must have been filled for this same
// pairing beforehand.
void CMergeSurvey::CopyAnswersByPosition(CMasqueSaisie& target, const CMasqueSaisie& source,
                                         int offset, SemiOpenMap& map, CodePositions* positions) {
  const CQuestionnaire& sq = *source.GetQuestionnaire();
  const CQuestionnaire& tq = *target.GetQuestionnaire();
  for (int b = 0; b < source.GetNbreReponse(); ++b) {
    const int at = offset + b;
    if (at < 0 || at >= target.GetNbreReponse()) continue;
    const CReponse& from = source.GetReponse(b);
    CReponse& to = *target.GetAdrReponse(at);
    if (from.GetQuestionIndex() < 0 || from.GetQuestionIndex() >= sq.GetNbreQuestion() ||
        to.GetQuestionIndex() < 0 || to.GetQuestionIndex() >= tq.GetNbreQuestion())
      continue;
    const CQuestion& question = sq.GetQuestion(from.GetQuestionIndex());
    const CQuestion& partner = tq.GetQuestion(to.GetQuestionIndex());
    // Hidden answers are carried too, although they need not count as modifiable. Slots that fail
    // this test keep the target's content, apart from the case at the end of the loop.
    if (from.EstTypeReponseModifiable() || from.GetState() == CReponse::kHidden) {
      if (question.EstNumeriqueLibre() || question.EstDate() || question.EstOuverte()) {
        to.SetReponse(from.GetReponse());
      } else if (question.EstAModalite()) {
        std::vector<std::int32_t> codes = from.GetCodes();
        // The cache has one entry per source question and lives with the caller, so over many
        // interviews the lists are fetched once per pairing. It is valid only while both
        // questionnaires stay the same.
        if (positions) {
          if (positions->size() < static_cast<std::size_t>(sq.GetNbreQuestion()))
            positions->resize(static_cast<std::size_t>(sq.GetNbreQuestion()));
          SCodePositions& p = (*positions)[static_cast<std::size_t>(from.GetQuestionIndex())];
          // The partner's index tells whether the stored lists belong to this pairing; another
          // partner has them fetched again.
          if (p.partner != to.GetQuestionIndex()) {
            p.partner = to.GetQuestionIndex();
            question.DonnerCodeModalites(p.source, true);
            partner.DonnerCodeModalites(p.target, true);
          }
          TranslateByPosition(codes, p.source, p.target, map);
        } else {
          TranslateResponseCodesByPosition(codes, question, partner, map);
        }
        to.SetReponseAModalite(codes);
      } else if (question.EstBoucle()) {
        // A counter loop's iterations are its numbers 1..n, the same on both sides.
        to.SetReponseAModalite(from.GetCodes());
      } else {
        // Leaves before the state is set, so that a slot whose answer was not copied doesn't claim
        // to be answered.
        continue;
      }
      to.SetState(from.GetState());
      to.SetDuration(from.GetDuration());
    } else if (from.GetState() == CReponse::kNotAsked && question.GetTypeQuestion() == 1) {
      // The children are the n slots right after b: for b = 4 and n = 3, slots 5 to 7. If there
      // are none, or none holds a readable answer, the target slot becomes skipped with no codes;
      // otherwise it is left as it is.
      const int n = from.GetChildCount();
      bool anyAnswered = false;
      for (int k = b + 1; k <= b + n && k < source.GetNbreReponse(); ++k)
        anyAnswered = anyAnswered || source.GetReponse(k).EstTypeReponseLisible();
      if (n < 1 || !anyAnswered) {
        to.SetState(CReponse::kSkipped);
        to.SetReponseAModalite(std::vector<std::int32_t>{});
      }
    }
  }
}

}  // namespace nuvratools
