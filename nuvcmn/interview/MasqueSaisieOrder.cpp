// Display orders: response rotations and the orders routings set.
#include <algorithm>
#include <numeric>
#include <string_view>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"

std::vector<int> CMasqueSaisie::RotateOrder(int rotationType, const std::vector<int>& behaviours,
                                            const std::vector<std::string>& captions, CRandomSequence& random) {
  const int n = static_cast<int>(behaviours.size());
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  if (rotationType < kRotationShuffle || rotationType > kRotationAlphabetical || n < 2) return order;
  // Blocks: an item that must follow the previous one moves with it; a
  // fixed block keeps its place and the free blocks take the other places.
  std::vector<std::vector<int>> blocks;
  std::vector<bool> fixed;
  for (int i = 0; i < n; ++i) {
    int b = behaviours[static_cast<std::size_t>(i)];
    if (b == kFollowsPrevious && !blocks.empty()) {
      blocks.back().push_back(i);
    } else {
      blocks.push_back({i});
      fixed.push_back(b == kFixed);
    }
  }
  std::vector<int> freeBlocks;
  for (std::size_t b = 0; b < blocks.size(); ++b)
    if (!fixed[b]) freeBlocks.push_back(static_cast<int>(b));
  std::vector<int> moved = freeBlocks;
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
          std::size_t item = static_cast<std::size_t>(blocks[static_cast<std::size_t>(blk)].front());
          return item < captions.size() ? std::string_view(captions[item]) : std::string_view();
        };
        return head(a) < head(b);
      });
      break;
  }
  order.clear();
  std::size_t next = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::vector<int>& blk = fixed[b] ? blocks[b] : blocks[static_cast<std::size_t>(moved[next++])];
    order.insert(order.end(), blk.begin(), blk.end());
  }
  return order;
}

std::vector<std::int32_t> CMasqueSaisie::GetResponseOrder(int slot) const {
  std::vector<std::int32_t> codes;
  if (!m_questionnaire || slot < 0 || slot >= GetNbreReponse()) return codes;
  int qi = m_reponses[static_cast<std::size_t>(slot)].GetQuestionIndex();
  if (qi < 0) return codes;
  const CQuestion& q = m_questionnaire->GetQuestion(qi);
  std::vector<int> behaviours;
  std::vector<std::string> captions;
  for (int k = 0; k < q.GetNbreModalite(); ++k) {
    const CModalite& r = q.GetModalite(k);
    codes.push_back(r.GetCode());
    behaviours.push_back(r.m_rotation);
    if (q.m_rotationType == kRotationAlphabetical) captions.push_back(r.GetLocalisedShortCaption(m_language));
  }
  auto set = m_orders.find(slot);
  if (set != m_orders.end()) return ApplyOrder(codes, set->second);
  // Drawn from the interview's seed, the question and the slot, so an order
  // does not depend on how the walk got there and each iteration has its own.
  CRandomSequence random(static_cast<std::uint32_t>(m_seed) * 2654435761u +
                         static_cast<std::uint32_t>(q.GetCodeQuestion()) * 40503u +
                         static_cast<std::uint32_t>(q.m_rotationSeed) + static_cast<std::uint32_t>(slot));
  std::vector<int> order = RotateOrder(q.m_rotationType, behaviours, captions, random);
  std::vector<std::int32_t> out;
  for (int i : order) out.push_back(codes[static_cast<std::size_t>(i)]);
  return out;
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
  return it == m_orders.end() ? std::vector<std::int32_t>{} : it->second;
}
