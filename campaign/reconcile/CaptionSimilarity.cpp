/*
 * Scores how alike two texts are by the short character sequences, or grams, they share, and uses
 * the scores to pair up texts. Text is decoded to code points, optionally trimmed and upper-cased,
 * padded, and cut into a counted gram table; the score is twice the shared count over the sum of
 * both counts. The trimming, case and length settings act while a table is built, so they must be
 * set before the texts and agree between the sides compared. CPairIndex and MayScoreAbove rule out
 * hopeless pairs without scoring them, and SelectBestPairs assigns each text at most one partner,
 * taking perfect scores first.
 */
#include "campaign/reconcile/CaptionSimilarity.h"

#include <algorithm>

namespace tide {
namespace {

// Reads UTF-8 without ever failing. Bytes C3 A9 give 3 from the lead byte, then (3 << 6) | 0x29 =
// 0xE9. A sequence that is cut short or broken yields its first byte alone, and reading resumes at
// the very next byte.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = c;
    bool ok = extra > 0;
    if (ok) {
      // Keeps the payload bits of the lead byte: five, four or three of them for one, two or three
      // following bytes.
      cp = c & (0x3F >> extra);
      for (int k = 1; k <= extra && ok; ++k) {
        if (i + k >= s.size()) {
          ok = false;
          break;
        }
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (cc & 0x3F);
      }
    }
    if (ok) {
      out.push_back(cp);
      i += extra + 1;
    } else {
      out.push_back(c);  // a stray byte stands for itself
      ++i;
    }
  }
  return out;
}

// Maps one character to one character, so folding never changes a text's length. Only ASCII,
// Latin-1 and Latin Extended-A letters are folded; others come back unchanged.
char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // In these two ranges capitals have odd codes and the small letter follows, so 0x13A becomes
    // 0x139; elsewhere in the block capitals are even, so 0x101 becomes 0x100.
    bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddCapitals) return (c % 2 == 0) ? c - 1 : c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  return c;
}

bool IsSpace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x3000 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029;
}

// A text of nothing but spaces leaves b equal to e and gives an empty string.
std::u32string Trim(const std::u32string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::u32string UpperAll(std::u32string s) {
  for (char32_t& c : s) c = Upper(c);
  return s;
}

}  // namespace

// Derives everything in the side from side.text, so it can run again after the gram length
// changes. With n = 3, "ab" is padded to "##ab##" and gives the three grams "##a", "#ab" and
// "ab#".
void NGramComparer::Build(SSide& side) const {
  std::u32string text = trimWhitespace ? Trim(side.text) : side.text;
  side.compared = caseInsensitive ? UpperAll(text) : text;
  const int n = gramLength;
  std::u32string pad(static_cast<std::size_t>(std::max(1, n - 1)), U'#');
  std::u32string padded = pad + text + pad;
  if (caseInsensitive) padded = UpperAll(std::move(padded));
  side.packed.clear();
  side.grams.clear();
  side.count = 0;
  side.bucketed = false;
  const std::size_t length = padded.size();
  // Leaves a side with no grams and count 0, as for an empty text with n = 2, where the padded
  // text "##" is no longer than one gram.
  if (n <= 0 || static_cast<std::size_t>(n) >= length) return;
  // Grams start at 0 .. L - n - 1: the last possible gram is never taken.
  const std::size_t grams = length - static_cast<std::size_t>(n);
  side.count = static_cast<unsigned>(grams);
  if (n <= 3) {
    std::vector<std::uint64_t> keys;
    keys.reserve(grams);
    for (std::size_t p = 0; p < grams; ++p) {
      std::uint64_t key = 0;
      // A code point fits in 21 bits, so three of them take 63 and fit one 64-bit key; this is why
      // only lengths up to 3 are packed.
      for (int k = 0; k < n; ++k) key = (key << 21) | (padded[p + k] & 0x1FFFFF);
      keys.push_back(key);
    }
    // Sorting puts equal keys side by side for counting, and leaves packed in the ascending order
    // that Score's merge and the binary search in GramOccurrences depend on.
    std::sort(keys.begin(), keys.end());
    side.buckets.fill(0);
    // The limit keeps every bucket below 0xFFFF; a longer text simply goes without the bucket
    // shortcut. The top five bits of the product choose one of 32 buckets.
    side.bucketed = grams < 0xFFFF;
    if (side.bucketed)
      for (std::uint64_t key : keys) ++side.buckets[(key * 0x9E3779B97F4A7C15ull) >> 59];
    for (std::uint64_t key : keys) {
      if (!side.packed.empty() && side.packed.back().first == key)
        ++side.packed.back().second;
      else
        side.packed.emplace_back(key, 1u);
    }
  } else {
    for (std::size_t p = 0; p < grams; ++p) ++side.grams[padded.substr(p, n)];
  }
}

unsigned NGramComparer::SetFirstText(std::string_view text) {
  m_first.text = Decode(text);
  Build(m_first);
  return firstGramCount = m_first.count;
}

unsigned NGramComparer::SetSecondText(std::string_view text) {
  m_second.text = Decode(text);
  Build(m_second);
  m_secondSide = &m_second;
  return secondGramCount = m_second.count;
}

NGramComparer::SPrepared NGramComparer::Prepare(std::string_view text) const {
  SPrepared prepared;
  prepared.side.text = Decode(text);
  Build(prepared.side);
  return prepared;
}

void NGramComparer::SetSecondPrepared(const SPrepared& prepared) {
  // Only the address is kept, so the prepared text must stay alive and in place until another
  // second text is set.
  m_secondSide = &prepared.side;
  secondGramCount = prepared.side.count;
}

void NGramComparer::SetFirstPrepared(const SPrepared& prepared) {
  // Unlike the second side, this one is copied, so the prepared text may go away afterwards.
  m_first = prepared.side;
  firstGramCount = m_first.count;
}

// Writes every gram and its count as fixed eight-byte values, so two sides built with one gram
// length get equal keys exactly when their tables are equal. Two distinct packed grams give 32
// bytes.
std::string NGramComparer::SPrepared::GramKey() const {
  std::string key;
  if (side.count == 0) return key;
  auto put = [&](std::uint64_t value) {
    for (int k = 0; k < 8; ++k) key.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
  };
  if (!side.packed.empty()) {
    for (const auto& [gram, count] : side.packed) put(gram), put(count);
  } else {
    for (const auto& [gram, count] : side.grams) {
      for (char32_t c : gram) put(c);
      put(count);
    }
  }
  return key;
}

CPairIndex::CPairIndex(float threshold) : m_threshold(threshold) {}

// The score's own arithmetic, so that a pair left out could not have passed.
bool CPairIndex::Above(unsigned shared, unsigned total) const {
  float numerator = static_cast<float>(static_cast<double>(2u * shared));
  float denominator = static_cast<float>(static_cast<double>(total));
  return numerator / denominator > m_threshold;
}

// Items are numbered in the order they are added. The keys do not record the gram length or
// folding, so the sides added and looked up must be prepared with the same settings.
void CPairIndex::Add(const NGramComparer::SPrepared& side) {
  const int item = static_cast<int>(m_counts.size());
  m_counts.push_back(side.Count());
  m_stamp.push_back(0);
  if (side.Count() >= kMaxCount) m_usable = false;
  // An item without grams keeps its number and count but is entered in neither lookup table.
  if (side.Count() == 0) return;
  m_same[side.GramKey()].push_back(item);
  // Packed lists each distinct gram once, so an item appears once per posting list. Longer grams
  // are not packed and leave no postings.
  for (const auto& [gram, count] : side.Packed()) m_postings[gram].push_back(item);
}

const std::vector<int>* CPairIndex::SameGrams(const NGramComparer::SPrepared& first) const {
  if (first.Count() == 0) return nullptr;
  auto it = m_same.find(first.GramKey());
  return it == m_same.end() ? nullptr : &it->second;
}

// Lists, in ascending order, the items whose score against the first text might pass the
// threshold; it may list too many, and the caller still has to score them. With threshold 0.5 and
// c1 = 10, counts 4 to 29 are in reach, since 8/14 and 20/39 exceed 0.5 while 6/13 and 20/40 do
// not.
void CPairIndex::Reachable(const NGramComparer::SPrepared& first, std::vector<int>& out) {
  out.clear();
  const unsigned c1 = first.Count();
  const int n = static_cast<int>(m_counts.size());
  // When the threshold or the counts rule out the reasoning below, every item is listed. Written
  // as a negation, the test also catches a threshold that is not a number.
  if (!(m_threshold > 0) || !m_usable || c1 >= kMaxCount) {
    for (int i = 0; i < n; ++i) out.push_back(i);
    return;
  }
  // A pair's score is at most 2 min(c1, c2) / (c1 + c2), rising in c2 up to
  // c1 and falling after it, so the counts in reach are one interval.
  auto reachable = [&](unsigned c2) { return Above(std::min(c1, c2), c1 + c2); };
  // An equal count gives the best possible score, 1, so if even that does not pass, no item can.
  if (c1 == 0 || !reachable(c1)) return;
  unsigned low = 1, high = c1;  // the smallest count in reach
  while (low < high) {
    unsigned mid = low + (high - low) / 2;
    if (reachable(mid))
      high = mid;
    else
      low = mid + 1;
  }
  unsigned top = c1, ceiling = kMaxCount;  // the largest count in reach
  while (top < ceiling) {
    unsigned mid = top + (ceiling - top + 1) / 2;
    if (reachable(mid))
      top = mid;
    else
      ceiling = mid - 1;
  }
  auto inReach = [low, top](unsigned c2) { return c2 >= low && c2 <= top; };
  // The fewest shared grams any pair in reach needs.
  unsigned needed = 0;
  while (needed < c1 && !Above(needed, c1 + low)) ++needed;
  // The smallest total, c1 + low, asks for the fewest shared grams, so that number holds for
  // larger partners too. In the example 2 * 4 / 14 passes and 2 * 3 / 14 does not, so needed is 4.
  const auto& grams = first.Packed();
  if (grams.empty() || needed == 0) {
    for (int i = 0; i < n; ++i)
      if (inReach(m_counts[static_cast<std::size_t>(i)])) out.push_back(i);
    return;
  }
  // Any c1 - needed + 1 of the first text's grams hold one the partner has.
  struct SGram {
    std::size_t size;
    std::uint64_t gram;
    unsigned count;
  };
  std::vector<SGram> order;
  order.reserve(grams.size());
  for (const auto& [gram, count] : grams) {
    auto it = m_postings.find(gram);
    order.push_back({it == m_postings.end() ? 0 : it->second.size(), gram, count});
  }
  // Rarest grams first keeps the posting lists to be walked short; ties go by gram value so the
  // order is fixed.
  std::sort(order.begin(), order.end(), [](const SGram& a, const SGram& b) {
    return a.size != b.size ? a.size < b.size : a.gram < b.gram;
  });
  // Repeats count towards the probe. In the example at most 10 - 4 = 6 grams of the first text can
  // be unshared, so any 7 include a shared one.
  unsigned probe = c1 - needed + 1, taken = 0;
  // When the probed postings hold about every item, walking them costs more
  // than taking every item in reach; the caller scores either list alike.
  std::size_t walk = 0;
  for (const SGram& g : order) {
    if (taken >= probe) break;
    taken += g.count;
    walk += g.size;
  }
  if (walk >= static_cast<std::size_t>(n) / 2) {
    for (int i = 0; i < n; ++i)
      if (inReach(m_counts[static_cast<std::size_t>(i)])) out.push_back(i);
    return;
  }
  taken = 0;
  // An item stamped with the current round has been met already. When the counter wraps to 0, old
  // stamps could match again, so they are cleared and the round restarts at 1, as 0 marks items
  // never met.
  if (++m_round == 0) {
    std::fill(m_stamp.begin(), m_stamp.end(), 0u);
    m_round = 1;
  }
  for (const SGram& g : order) {
    if (taken >= probe) break;
    taken += g.count;
    // A gram without postings must be skipped here, because the find below is dereferenced
    // unchecked.
    if (g.size == 0) continue;
    for (int item : m_postings.find(g.gram)->second) {
      unsigned& stamp = m_stamp[static_cast<std::size_t>(item)];
      if (stamp == m_round) continue;
      stamp = m_round;
      if (inReach(m_counts[static_cast<std::size_t>(item)])) out.push_back(item);
    }
  }
  // Posting lists were visited by rarity, so sorting restores the item order that the other paths
  // produce.
  std::sort(out.begin(), out.end());
}

// Both own texts are rebuilt, and the second side returns to the comparer's own text because a
// prepared one was cut with the former length.
void NGramComparer::SetGramLength(int n) {
  if (n == gramLength) return;
  gramLength = n;
  Build(m_first);
  Build(m_second);
  m_secondSide = &m_second;
  firstGramCount = m_first.count;
  secondGramCount = m_second.count;
}

unsigned NGramComparer::GramOccurrences(bool first, const std::u32string& gram) const {
  const SSide& side = first ? m_first : *m_secondSide;
  if (static_cast<int>(gram.size()) != gramLength) return 0;
  if (gramLength <= 3) {
    std::uint64_t key = 0;
    for (char32_t c : gram) key = (key << 21) | (c & 0x1FFFFF);
    // Stored counts are at least 1, so searching for the key with count 0 lands on the key's own
    // entry if there is one.
    auto it = std::lower_bound(side.packed.begin(), side.packed.end(), std::make_pair(key, 0u));
    return it != side.packed.end() && it->first == key ? it->second : 0;
  }
  auto it = side.grams.find(gram);
  return it == side.grams.end() ? 0 : it->second;
}

// At length 3, "ab" and "ac" share only "##a" out of three grams each, so they score 2 * 1 / 6,
// about 0.33.
float NGramComparer::Score(bool bothEmptyScore) const {
  const SSide& second = *m_secondSide;
  // The exact test compares the trimmed texts, folded when case is ignored.
  if (!m_first.compared.empty() && m_first.compared == second.compared) return 1.0f;
  unsigned shared = 0;
  if (gramLength <= 3) {
    auto a = m_first.packed.begin(), b = second.packed.begin();
    while (a != m_first.packed.end() && b != second.packed.end()) {
      if (a->first < b->first) {
        ++a;
      } else if (b->first < a->first) {
        ++b;
      } else {
        // A repeated gram is shared as often as the side with fewer copies has it.
        shared += std::min(a->second, b->second);
        ++a;
        ++b;
      }
    }
  } else {
    for (const auto& [gram, count] : m_first.grams) {
      auto it = second.grams.find(gram);
      if (it != second.grams.end()) shared += std::min(count, it->second);
    }
  }
  // Handled apart because the division would be 0 / 0; bothEmptyScore matters only when neither
  // side has grams.
  if (m_first.count == 0 && second.count == 0) return bothEmptyScore ? 1.0f : 0.0f;
  float numerator = static_cast<float>(static_cast<double>(2u * shared));
  float denominator = static_cast<float>(static_cast<double>(m_first.count + second.count));
  return numerator / denominator;
}

// A quick upper bound: equal grams always fall in the same bucket, so the summed minimums can
// never be less than the true shared count. It answers true whenever it cannot tell, and a true
// result still needs Score.
bool NGramComparer::MayScoreAbove(float threshold) const {
  const SSide& second = *m_secondSide;
  if (!m_first.bucketed || !second.bucketed || m_first.count == 0 || second.count == 0) return true;
  unsigned bound = 0;
  for (std::size_t k = 0; k < m_first.buckets.size(); ++k)
    bound += std::min(m_first.buckets[k], second.buckets[k]);
  // The score's own arithmetic, so that a pair refused here could not pass.
  float numerator = static_cast<float>(static_cast<double>(2u * bound));
  float denominator = static_cast<float>(static_cast<double>(m_first.count + second.count));
  return numerator / denominator > threshold;
}

float GetNGramThreshold(const SNGramSettings& settings) {
  if (settings.enableNGramAnalysis != 0)
    return static_cast<float>(settings.nGramThreshold) / 100.0f;
  return 0.95f;
}

bool NGramSimilar(std::string_view left, std::string_view right, bool caseInsensitive,
                  bool bothEmptyScore, const SNGramSettings& settings) {
  NGramComparer comparer;
  comparer.caseInsensitive = caseInsensitive;
  comparer.trimWhitespace = settings.ignoreWhitespace != 0;
  comparer.SetGramLength(std::max(2, settings.nGramLength));
  comparer.SetFirstText(left);
  comparer.SetSecondText(right);
  return comparer.Score(bothEmptyScore) > GetNGramThreshold(settings);
}

void SelectBestPairs(SBestPairInput& in, const SNGramSettings& settings) {
  float threshold = GetNGramThreshold(settings);
  struct SCandidate {
    std::size_t left, right;
  };
  std::multimap<float, SCandidate> candidates;  // equal keys keep insertion order
  std::vector<std::size_t> remainingLeft;
  auto configure = [&](NGramComparer& comparer) {
    comparer.caseInsensitive = in.caseInsensitive;
    comparer.trimWhitespace = settings.ignoreWhitespace != 0;
    comparer.SetGramLength(std::max(2, settings.nGramLength));
  };
  // Every right text's table is built once, for all the left items.
  std::map<std::size_t, NGramComparer::SPrepared> prepared;
  {
    NGramComparer preparer;
    configure(preparer);
    for (std::size_t right : in.right)
      prepared.emplace(right, preparer.Prepare(in.rightText(right)));
  }
  for (std::size_t left : in.left) {
    NGramComparer comparer;
    configure(comparer);
    comparer.SetFirstText(in.leftText(left));
    bool exact = false;
    for (auto it = in.right.begin(); it != in.right.end(); ++it) {
      std::size_t right = *it;
      if (in.filter && !in.filter(left, right)) continue;
      comparer.SetSecondPrepared(prepared.at(right));
      float s = comparer.Score(false);
      // Needs no threshold test, so a perfect score pairs even when the threshold is 1. The erase
      // invalidates the iterator, which is why the loop must end right after it.
      if (s == 1.0f) {
        in.commit(left, right);
        in.right.erase(it);
        exact = true;
        break;
      }
      if (s > threshold) candidates.emplace(s, SCandidate{left, right});
    }
    if (!exact) remainingLeft.push_back(left);
  }
  in.left = std::move(remainingLeft);
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (it->first < threshold) break;
    auto l = std::find(in.left.begin(), in.left.end(), it->second.left);
    auto r = std::find(in.right.begin(), in.right.end(), it->second.right);
    // A candidate is stale once either text has been taken, including by a perfect score found
    // after it was stored.
    if (l == in.left.end() || r == in.right.end()) continue;
    in.commit(it->second.left, it->second.right);
    in.left.erase(l);
    in.right.erase(r);
  }
}

}  // namespace tide
