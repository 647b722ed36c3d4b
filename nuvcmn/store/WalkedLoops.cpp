/*
 * Decides from an interview's flat slot array which iterations of a loop count as gone through, by
 * searching the slots that follow an iteration for a readable answer. WalkedLoopItems and
 * MarkWalkedIterations both ask IsWalkedLoop first and share that search, so the item list and the
 * per-slot flags agree.
 */
#include "nuvcmn/store/WalkedLoops.h"

#include "nuvcmn/Questionnaire.h"

namespace nuv::qes {

namespace {

// Scans the GetChildCount() slots right after the iteration: at slot 10 with 3 children, slots 11
// to 13. Iteration slots among them never count as answers.
bool HoldsAnswer(const CMasqueSaisie& m, int iteration) {
  const int end = iteration + m.GetReponse(iteration).GetChildCount();
  for (int s = iteration + 1; s <= end; ++s) {
    const CReponse& r = m.GetReponse(s);
    if (!r.IsIteration() && r.EstTypeReponseLisible()) return true;
  }
  return false;
}

}  // namespace

bool IsWalkedLoop(const CMasqueSaisie& m, int loopSlot) {
  const CQuestionnaire* q = m.GetQuestionnaire();
  if (!q || loopSlot < 0 || loopSlot >= m.GetNbreReponse()) return false;
  const CReponse& r = m.GetReponse(loopSlot);
  if (r.IsIteration() || r.GetQuestionIndex() < 0 || r.EstTypeReponseLisible()) return false;
  const CQuestion& loop = q->GetQuestion(r.GetQuestionIndex());
  // A counter loop's answer is a count: its iterations are 1..n, never a choice.
  return loop.EstBoucle() && loop.GetTypeQuestion() >= nuv::kLoopTable &&
         loop.GetTypeQuestion() <= nuv::kLoopPreliminary;
}

void WalkedLoopItems(const CMasqueSaisie& m, int loopSlot, std::vector<std::int32_t>& items) {
  items.clear();
  if (loopSlot < 0 || loopSlot >= m.GetNbreReponse()) return;
  const CReponse& loop = m.GetReponse(loopSlot);
  if (!IsWalkedLoop(m, loopSlot)) {
    // A slot that is not a walked loop gives its stored codes, or an empty list when it has no
    // readable answer.
    if (loop.EstTypeReponseLisible()) items = loop.GetCodes();
    return;
  }
  for (int k = 0;; ++k) {
    const int it = m.DonnerPositionIteration(loopSlot, k);
    if (it < 0) break;
    if (HoldsAnswer(m, it)) items.push_back(m.GetReponse(it).m_iterationCode);
  }
}

void MarkWalkedIterations(const CMasqueSaisie& m, const std::vector<int>& loopSlots,
                          std::vector<std::uint8_t>& walked) {
  walked.assign(static_cast<std::size_t>(m.GetNbreReponse()), 0);
  for (int s : loopSlots) {
    if (!IsWalkedLoop(m, s)) continue;
    for (int k = 0;; ++k) {
      const int it = m.DonnerPositionIteration(s, k);
      if (it < 0) break;
      if (HoldsAnswer(m, it)) walked[static_cast<std::size_t>(it)] = 1;
    }
  }
}

}  // namespace nuv::qes
