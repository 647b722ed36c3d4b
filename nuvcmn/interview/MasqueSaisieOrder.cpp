// Display orders: response rotations and the orders routings set.
#include <algorithm>
#include <numeric>
#include <string_view>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace {

// Drawn from the interview's seed, the element and the slot, so an order
// does not depend on how the walk got there and each iteration has its own.
CRandomSequence RotationRandom(std::int32_t seed, const CQuestion& q, int slot) {
  return CRandomSequence(static_cast<std::uint32_t>(seed) * 2654435761u +
                         static_cast<std::uint32_t>(q.GetCodeQuestion()) * 40503u +
                         static_cast<std::uint32_t>(q.m_rotationSeed) + static_cast<std::uint32_t>(slot));
}

}  // namespace

std::vector<int> CMasqueSaisie::RotateOrder(int rotationType, const std::vector<int>& behaviours,
                                            const std::vector<std::string>& captions, CRandomSequence& random) {
  const int n = static_cast<int>(behaviours.size());
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  if (rotationType < kRotationShuffle || rotationType > kRotationAlphabetical || n < 2) return order;
  // Blocks: an item that must follow the previous one moves with it; a
  // fixed block keeps its place and the free blocks take the other places.
  // Kept as [start, end) of the items: drawn for every rotated question.
  std::vector<int> starts, ends, freeBlocks;
  std::vector<char> fixed;
  starts.reserve(static_cast<std::size_t>(n));
  ends.reserve(static_cast<std::size_t>(n));
  fixed.reserve(static_cast<std::size_t>(n));
  freeBlocks.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    int b = behaviours[static_cast<std::size_t>(i)];
    if (b == kFollowsPrevious && !starts.empty()) {
      ends.back() = i + 1;
    } else {
      starts.push_back(i);
      ends.push_back(i + 1);
      fixed.push_back(b == kFixed);
    }
  }
  for (std::size_t b = 0; b < starts.size(); ++b)
    if (!fixed[b]) freeBlocks.push_back(static_cast<int>(b));
  std::vector<int>& moved = freeBlocks;
  switch (rotationType) {
    case kRotationShuffle: random.Shuffle(moved); break;
    case kRotationCircular:
      if (!moved.empty())
        std::rotate(moved.begin(), moved.begin() + random.NextBelow(static_cast<int>(moved.size())), moved.end());
      break;
    case kRotationReverse: std::reverse(moved.begin(), moved.end()); break;
    default:
      std::stable_sort(moved.begin(), moved.end(), [&](int a, int b) {
        auto head = [&](int blk) -> std::string_view {
          std::size_t item = static_cast<std::size_t>(starts[static_cast<std::size_t>(blk)]);
          return item < captions.size() ? std::string_view(captions[item]) : std::string_view();
        };
        return head(a) < head(b);
      });
      break;
  }
  order.clear();
  std::size_t next = 0;
  for (std::size_t b = 0; b < starts.size(); ++b) {
    const std::size_t blk = fixed[b] ? b : static_cast<std::size_t>(moved[next++]);
    for (int i = starts[blk]; i < ends[blk]; ++i) order.push_back(i);
  }
  return order;
}

namespace {

const std::vector<std::int32_t> kNoOrder;  // constant-initialised: no guard at each call

}  // namespace

const std::vector<std::int32_t>& CMasqueSaisie::GetResponseOrder(int slot) const {
  const std::vector<std::int32_t>& none = kNoOrder;
  if (!m_questionnaire || slot < 0 || slot >= GetNbreReponse()) return none;
  const int qi = m_reponses[static_cast<std::size_t>(slot)].GetQuestionIndex();
  const auto& questions = m_questionnaire->GetQuestions();
  if (qi < 0 || static_cast<std::size_t>(qi) >= questions.size()) return none;
  const CQuestion& q = *questions[static_cast<std::size_t>(qi)];
  // Drawn again at every call into the slot's own buffer, kept from one
  // interview to the next: no allocation once the buffers have their room.
  if (m_orderBuffers.size() < m_reponses.size()) m_orderBuffers.resize(m_reponses.size());
  std::vector<std::int32_t>& codes = m_orderBuffers[static_cast<std::size_t>(slot)];
  const auto& responses = q.GetModalites();
  const int n = static_cast<int>(responses.size());
  codes.resize(static_cast<std::size_t>(n));
  std::int32_t* out = codes.data();
  auto set = m_orders.empty() ? m_orders.end() : m_orders.find(slot);
  const bool rotated = q.m_rotationType >= kRotationShuffle && q.m_rotationType <= kRotationAlphabetical;
  // Most questions keep their order: no draw needed.
  if (!rotated && set == m_orders.end()) {
    for (int k = 0; k < n; ++k) out[k] = responses[static_cast<std::size_t>(k)]->GetCode();
    return codes;
  }
  // A rotation reads the behaviours with the codes: fixed or following keep a response's place.
  unsigned held = 0;
  for (int k = 0; k < n; ++k) {
    const CModalite& r = *responses[static_cast<std::size_t>(k)];
    out[k] = r.GetCode();
    held |= static_cast<unsigned>(r.m_rotation - kFixed) <= static_cast<unsigned>(kFollowsPrevious - kFixed);
  }
  if (set == m_orders.end() && q.m_rotationType != kRotationAlphabetical) {
    // Every response free to move (the usual case): the same draws as
    // RotateOrder, made on the codes themselves.
    if (!held) {
      if (n < 2) return codes;
      CRandomSequence random = RotationRandom(m_seed, q, slot);
      if (q.m_rotationType == kRotationShuffle) {
        // The draws and swaps of CRandomSequence::Shuffle; a swap in place
        // changes nothing, so it needs no (unpredictable) test.
        for (std::size_t i = codes.size(); i > 1; --i)
          std::swap(codes[i - 1], codes[static_cast<std::size_t>(random.NextBelow(static_cast<int>(i)))]);
      } else if (q.m_rotationType == kRotationCircular) std::rotate(codes.begin(), codes.begin() + random.NextBelow(n), codes.end());
      else std::reverse(codes.begin(), codes.end());
      return codes;
    }
  }
  if (set != m_orders.end() && !set->second.elements) {
    codes = ApplyOrder(codes, set->second.codes);
    return codes;
  }
  std::vector<int> behaviours;
  std::vector<std::string> captions;
  behaviours.reserve(static_cast<std::size_t>(n));
  for (const auto& r : responses) {
    behaviours.push_back(r->m_rotation);
    if (q.m_rotationType == kRotationAlphabetical) captions.push_back(r->GetLocalisedShortCaption(m_language));
  }
  CRandomSequence random = RotationRandom(m_seed, q, slot);
  const std::vector<int> order = RotateOrder(q.m_rotationType, behaviours, captions, random);
  const std::vector<std::int32_t> natural = codes;
  codes.clear();
  for (int i : order) codes.push_back(natural[static_cast<std::size_t>(i)]);
  return codes;
}

std::vector<std::int32_t> CMasqueSaisie::ApplyOrder(const std::vector<std::int32_t>& items,
                                                    const std::vector<std::int32_t>& wanted) {
  std::vector<std::int32_t> out;
  for (std::int32_t c : wanted)
    if (std::find(items.begin(), items.end(), c) != items.end() && std::find(out.begin(), out.end(), c) == out.end())
      out.push_back(c);
  for (std::int32_t c : items)
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  return out;
}

std::vector<std::int32_t> CMasqueSaisie::GetRoutingOrder(int slot) const {
  auto it = m_orders.find(slot);
  return it == m_orders.end() ? std::vector<std::int32_t>{} : it->second.codes;
}

// ---- Walk order ----------------------------------------------------------------

std::vector<int> CMasqueSaisie::GetWalkOrder() const {
  std::vector<int> out(static_cast<std::size_t>(GetNbreReponse()));
  for (int k = 0; k < GetNbreReponse(); ++k) out[static_cast<std::size_t>(k)] = GetSlotAtRank(k);
  return out;
}

void CMasqueSaisie::RebuildWalkOrder(bool layoutFromPlan) {
  m_walkOrder.clear();
  m_walkRank.clear();
  if (!m_questionnaire || m_reponses.empty()) return;
  for (std::size_t s = 0; !layoutFromPlan && s < m_reponses.size(); ++s)
    if (m_reponses[s].GetQuestionIndex() >= m_questionnaire->GetNbreQuestion()) return;  // slots of another questionnaire
  bool needed = std::any_of(m_orders.begin(), m_orders.end(), [](const auto& e) { return e.second.elements; });
  // The plan knows whether any element rotates (its fingerprint holds the rotations).
  const SPlan* plan = m_plan.get();
  const bool known = plan && plan->questionnaire == m_questionnaire && plan->questions == m_questionnaire->GetNbreQuestion();
  if (known && !needed) needed = plan->rotatedElements;
  for (int i = 0; !known && !needed && i < m_questionnaire->GetNbreQuestion(); ++i) {
    const CQuestion& q = m_questionnaire->GetQuestion(i);
    needed = !q.EstQuestion() && q.m_rotationType >= kRotationShuffle && q.m_rotationType <= kRotationAlphabetical;
  }
  // The slot order costs nothing to walk; most questionnaires keep it.
  if (!needed) return;
  std::vector<int> order;
  order.reserve(m_reponses.size());
  for (int s = 0; s < GetNbreReponse(); s += m_reponses[static_cast<std::size_t>(s)].GetChildCount() + 1) {
    if (m_reponses[static_cast<std::size_t>(s)].GetParent() >= 0) continue;
    AddWalkOrder(s, order);
  }
  if (static_cast<int>(order.size()) != GetNbreReponse()) return;  // a broken layout keeps the slot order
  m_walkRank.assign(order.size(), 0);
  for (std::size_t k = 0; k < order.size(); ++k) m_walkRank[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
  m_walkOrder = std::move(order);
}

// A slot, then its subtree with the children in their order: every subtree
// stays contiguous, so skipping a chapter still passes its child count.
void CMasqueSaisie::AddWalkOrder(int slot, std::vector<int>& out) const {
  out.push_back(slot);
  const CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  std::vector<int> heads;
  for (int c = slot + 1; c <= slot + r.GetChildCount(); c += m_reponses[static_cast<std::size_t>(c)].GetChildCount() + 1)
    heads.push_back(c);
  if (heads.empty()) return;
  for (int i : ChildOrder(slot, heads)) AddWalkOrder(heads[static_cast<std::size_t>(i)], out);
}

std::vector<int> CMasqueSaisie::ChildOrder(int slot, const std::vector<int>& heads) const {
  std::vector<int> identity(heads.size());
  std::iota(identity.begin(), identity.end(), 0);
  const CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  if (r.GetQuestionIndex() < 0) return identity;
  const CQuestion& q = m_questionnaire->GetQuestion(r.GetQuestionIndex());
  // A type-11 order names the sub-elements by question id: those named lead,
  // the others follow in their own order. On a loop it holds in every iteration.
  int orderSlot = r.IsIteration() ? r.GetParent() : slot;
  auto set = m_orders.find(orderSlot);
  if (set != m_orders.end() && set->second.elements && (r.IsIteration() || q.EstChapitre())) {
    std::vector<std::int32_t> ids;
    for (int h : heads) ids.push_back(m_questionnaire->GetQuestion(m_reponses[static_cast<std::size_t>(h)].GetQuestionIndex()).GetCodeQuestion());
    std::vector<std::int32_t> wanted = ApplyOrder(ids, set->second.codes);
    std::vector<int> out;
    for (std::int32_t id : wanted)
      out.push_back(static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin()));
    return out;
  }
  if (r.IsIteration()) return identity;
  std::vector<int> behaviours(heads.size(), kFree);
  std::vector<std::string> captions;
  if (q.EstBoucle()) {
    // A loop's items keep the behaviours of its responses (fixed, follows).
    for (std::size_t k = 0; k < heads.size(); ++k) {
      const CReponse& it = m_reponses[static_cast<std::size_t>(heads[k])];
      for (int m = 0; m < q.GetNbreModalite(); ++m)
        if (q.GetModalite(m).GetCode() == it.m_iterationCode) {
          behaviours[k] = q.GetModalite(m).m_rotation;
          if (q.m_rotationType == kRotationAlphabetical) captions.resize(heads.size());
          if (!captions.empty()) captions[k] = q.GetModalite(m).GetLocalisedShortCaption(m_language);
        }
    }
  } else if (!q.EstChapitre()) {
    return identity;
  }
  CRandomSequence random = RotationRandom(m_seed, q, slot);
  return RotateOrder(q.m_rotationType, behaviours, captions, random);
}
