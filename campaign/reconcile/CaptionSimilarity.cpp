#include "campaign/reconcile/CaptionSimilarity.h"

#include <algorithm>

namespace tide {
namespace {

std::u32string Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = c;
    bool ok = extra > 0;
    if (ok) {
      cp = c & (0x3F >> extra);
      for (int k = 1; k <= extra && ok; ++k) {
        if (i + k >= s.size()) { ok = false; break; }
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

char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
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

unsigned NGramComparer::Build(const std::u32string& source, GramTable& table) const {
  std::u32string text = trimWhitespace ? Trim(source) : source;
  int n = gramLength;
  std::u32string pad(static_cast<std::size_t>(std::max(1, n - 1)), U'#');
  std::u32string padded = pad + text + pad;
  table.clear();
  unsigned count = 0;
  std::size_t length = padded.size();
  if (n > 0 && static_cast<std::size_t>(n) < length) {
    // Grams start at 0 .. L - n - 1: the last possible gram is never taken.
    for (std::size_t p = 0; p + n < length; ++p) {
      std::u32string gram = padded.substr(p, static_cast<std::size_t>(n));
      if (caseInsensitive) gram = UpperAll(std::move(gram));
      ++table[gram];
      ++count;
    }
  }
  return count;
}

unsigned NGramComparer::SetFirstText(std::string_view text) {
  firstText = Decode(text);
  firstGramCount = Build(firstText, firstGrams);
  return firstGramCount;
}

unsigned NGramComparer::SetSecondText(std::string_view text) {
  secondText = Decode(text);
  secondGramCount = Build(secondText, secondGrams);
  return secondGramCount;
}

void NGramComparer::SetGramLength(int n) {
  if (n == gramLength) return;
  gramLength = n;
  firstGramCount = Build(firstText, firstGrams);
  secondGramCount = Build(secondText, secondGrams);
}

float NGramComparer::Score(bool bothEmptyScore) const {
  std::u32string a = trimWhitespace ? Trim(firstText) : firstText;
  std::u32string b = trimWhitespace ? Trim(secondText) : secondText;
  if (!a.empty() && !b.empty()) {
    bool equal = caseInsensitive ? UpperAll(a) == UpperAll(b) : a == b;
    if (equal) return 1.0f;
  }
  unsigned shared = 0;
  // Walk the smaller table and look up in the other.
  const GramTable& small = firstGrams.size() <= secondGrams.size() ? firstGrams : secondGrams;
  const GramTable& large = &small == &firstGrams ? secondGrams : firstGrams;
  for (const auto& [gram, count] : small) {
    auto it = large.find(gram);
    if (it != large.end()) shared += std::min(count, it->second);
  }
  if (firstGramCount == 0 && secondGramCount == 0) return bothEmptyScore ? 1.0f : 0.0f;
  float numerator = static_cast<float>(static_cast<double>(2u * shared));
  float denominator = static_cast<float>(static_cast<double>(firstGramCount + secondGramCount));
  return numerator / denominator;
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
  for (std::size_t left : in.left) {
    NGramComparer comparer;
    comparer.caseInsensitive = in.caseInsensitive;
    comparer.trimWhitespace = settings.ignoreWhitespace != 0;
    comparer.SetGramLength(std::max(2, settings.nGramLength));
    comparer.SetFirstText(in.leftText(left));
    bool exact = false;
    for (auto it = in.right.begin(); it != in.right.end(); ++it) {
      std::size_t right = *it;
      if (in.filter && !in.filter(left, right)) continue;
      comparer.SetSecondText(in.rightText(right));
      float s = comparer.Score(false);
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
    if (l == in.left.end() || r == in.right.end()) continue;
    in.commit(it->second.left, it->second.right);
    in.left.erase(l);
    in.right.erase(r);
  }
}

}  // namespace tide
