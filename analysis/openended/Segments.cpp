// Repeated segment detection and the segments file.
#include <algorithm>
#include <unordered_map>

#include "analysis/openended/Corpus.h"
#include "analysis/study/StudyStrings.h"
#include "nuvcmn/ArchiveVersion.h"
#include "platform/files/Files.h"

namespace zizuzoz {

using namespace platform::files;

// Compares each pair of occurrences of the form and lengthens the common run word by word. best[k]
// is the longest run already recorded for occurrence k, and slot[k][j] points to the candidate of
// length j it created. With three occurrences followed by the same word, pair (0, 1) creates the
// candidate, pair (0, 2) raises it to 3 and pair (1, 2) changes nothing.
void COuvCorpus::FindSegmentsFrom(int form,
                                  std::vector<std::unique_ptr<COuvSegment>>& candidates) const {
  std::vector<std::int32_t> P, R;
  GetOccurrences(form, P, R);
  std::size_t n = P.size();
  std::vector<std::int32_t> best(n, 0);
  std::vector<std::vector<COuvSegment*>> slot(n);
  auto put = [&](std::size_t k, std::size_t j, COuvSegment* s) {
    if (slot[k].size() <= j) slot[k].resize(j + 1, nullptr);
    slot[k][j] = s;
  };
  const std::size_t size = m_sequence.size();
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t m = k + 1; m < n; ++m) {
      std::vector<std::int32_t> run{form};
      for (std::size_t j = 2;; ++j) {
        std::size_t a = P[k] + j - 1, b = P[m] + j - 1;
        if (a >= size || b >= size) break;
        std::int32_t wa = m_sequence[a], wb = m_sequence[b];
        // A -1 on either side ends the run, so a segment stays within one answer.
        if (wa == -1 || wb == -1 || wa != wb) break;
        run.push_back(wa);
        auto J = static_cast<std::int32_t>(j);
        if (best[k] < J) {
          auto c = std::make_unique<COuvSegment>(run);
          c->frequency = 2;
          c->occurrences = {R[k], R[m]};
          put(k, j, c.get());
          put(m, j, c.get());
          best[k] = best[m] = J;
          candidates.push_back(std::move(c));
        } else if (best[m] < J) {
          // k is the first occurrence with this run, since an earlier one would already have met
          // m; its slot is therefore set.
          COuvSegment* c = slot[k][j];
          ++c->frequency;
          c->occurrences.push_back(R[m]);
          best[m] = J;
        }
      }
    }
  }
}

// The candidates of the pairwise steps, found by grouping the occurrences by
// the words that follow: a group of two or more occurrences sharing j words
// is the candidate of length j, listed in the order the pairwise steps make
// them (first, then second occurrence of the group, then length). A
// candidate with a longer one of the same frequency below it is a prefix of
// it and is left out, as pruning would.
void COuvCorpus::GroupSegmentsFrom(const std::vector<std::int32_t>& P,
                                   const std::vector<std::int32_t>& R,
                                   std::vector<std::unique_ptr<COuvSegment>>& candidates) const {
  struct Found {
    std::int32_t first, second;
    std::size_t length;
    std::unique_ptr<COuvSegment> segment;
  };
  std::vector<Found> found;
  struct Node {
    std::vector<std::int32_t> members;  // occurrence indexes, ascending
    std::vector<std::int32_t> words;
    std::ptrdiff_t found = -1;          // its candidate, -1 for the root
  };
  // Starts with one group of all occurrences, which share the form's own word. P must not be
  // empty, since P[0] supplies that word; BuildSegments calls with two or more.
  std::vector<Node> stack(1);
  stack[0].members.resize(P.size());
  for (std::size_t k = 0; k < P.size(); ++k) stack[0].members[k] = static_cast<std::int32_t>(k);
  stack[0].words = {m_sequence[P[0]]};
  const std::size_t size = m_sequence.size();
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> groups;
  std::vector<std::int32_t> order;
  while (!stack.empty()) {
    Node node = std::move(stack.back());
    stack.pop_back();
    const std::size_t j = node.words.size() + 1;
    groups.clear();
    order.clear();
    for (std::int32_t k : node.members) {
      std::size_t at = static_cast<std::size_t>(P[k]) + j - 1;
      if (at >= size || m_sequence[at] == -1) continue;
      auto& g = groups[m_sequence[at]];
      if (g.empty()) order.push_back(m_sequence[at]);
      g.push_back(k);
    }
    for (std::int32_t w : order) {
      auto& g = groups[w];
      if (g.size() < 2) continue;
      // A prefix of the same frequency is pruned.
      if (g.size() == node.members.size() && node.found >= 0) found[node.found].segment.reset();
      // The child's index is the place that the push into found below will fill. Pruned candidates
      // are reset and not erased, so that the indexes held by nodes on the stack stay right. If a
      // run has 3 occurrences and all go on with the same word, the shorter one goes; if just 2
      // do, both stay, with 3 and 2.
      Node child{std::move(g), node.words, static_cast<std::ptrdiff_t>(found.size())};
      child.words.push_back(w);
      auto seg = std::make_unique<COuvSegment>(child.words);
      seg->frequency = static_cast<std::int32_t>(child.members.size());
      for (std::int32_t k : child.members) seg->occurrences.push_back(R[k]);
      // Members ascend, so the first two are the pair at which the pairwise detection would create
      // this candidate.
      found.push_back({child.members[0], child.members[1], j, std::move(seg)});
      stack.push_back(std::move(child));
    }
  }
  // The stack yields groups depth first, so sorting is needed to restore the pairwise order, on
  // which the merge in BuildSegments depends.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    return a.length < b.length;
  });
  for (Found& f : found)
    if (f.segment) candidates.push_back(std::move(f.segment));
}

// Collects candidates form by form, merges them with the segments of earlier forms, builds the
// texts and writes the file. When the write fails it returns false, with the new segments left in
// m_segments.
bool COuvCorpus::BuildSegments(std::string* error) {
  m_segments.clear();
  // Every form's occurrences in one pass.
  std::vector<std::vector<std::int32_t>> positions(m_plainCount), answers(m_plainCount);
  if (!m_pairwise) {
    std::int32_t answer = 0;
    for (std::size_t i = 0; i < m_sequence.size(); ++i) {
      std::int32_t v = m_sequence[i];
      if (v == -1) {
        ++answer;
      } else if (m_entries[v]->frequency >= 2) {
        positions[v].push_back(static_cast<std::int32_t>(i));
        answers[v].push_back(answer);
      }
    }
  }
  // Earlier segments for the merge, by a hash of (frequency, run of words):
  // `whole` holds each segment's own run, `inside` its shorter runs; each
  // hash leads a chain of links, so that no key holds a list of its own.
  struct RunIndex {
    std::unordered_map<std::uint64_t, std::int32_t> head;
    std::vector<std::pair<std::int32_t, std::int32_t>> links;  // segment, previous link
    // Puts the new link at the head of the chain, with the older one behind it and -1 at the end.
    // Adding segments 3 and 7 under one hash makes Collect return 7, then 3.
    void Add(std::uint64_t h, std::int32_t segment) {
      auto it = head.try_emplace(h, -1).first;
      links.emplace_back(segment, it->second);
      it->second = static_cast<std::int32_t>(links.size() - 1);
    }
    void Collect(std::uint64_t h, std::vector<std::int32_t>& out) const {
      auto it = head.find(h);
      if (it == head.end()) return;
      for (std::int32_t l = it->second; l >= 0; l = links[static_cast<std::size_t>(l)].second)
        out.push_back(links[static_cast<std::size_t>(l)].first);
    }
  } whole, inside;
  // Equal runs with equal frequency give equal hashes. Different ones may collide, which costs an
  // extra comparison, because the merge checks frequency and words again.
  auto hash = [](std::int32_t freq, const std::int32_t* w, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint32_t>(freq);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<std::uint32_t>(w[i])) * 1099511628211ull;
    return (h ^ n) * 1099511628211ull;
  };
  // A segment of 4 words adds one entry to whole and five to inside: three runs of 2 words and two
  // of 3. The runs take the frequency of the whole segment, as the merge compares segments of
  // equal frequency.
  auto index = [&](std::size_t at) {
    const COuvSegment* s = m_segments[at].get();
    auto pos = static_cast<std::int32_t>(at);
    const std::size_t n = s->words.size();
    whole.Add(hash(s->frequency, s->words.data(), n), pos);
    for (std::size_t len = 2; len < n; ++len)
      for (std::size_t from = 0; from + len <= n; ++from)
        inside.Add(hash(s->frequency, s->words.data() + from, len), pos);
  };
  for (int f = 0; f < m_plainCount; ++f) {
    if (m_entries[f]->frequency < 2) continue;
    std::vector<std::unique_ptr<COuvSegment>> cand;
    if (m_pairwise) {
      FindSegmentsFrom(f, cand);
    } else {
      if (positions[f].size() < 2) continue;
      GroupSegmentsFrom(positions[f], answers[f], cand);
      std::vector<std::int32_t>().swap(positions[f]);
      std::vector<std::int32_t>().swap(answers[f]);
    }
    // A shorter candidate that only ever starts the longer one goes. Grouping
    // has already left such prefixes out; comparing every pair of a frequent
    // form's candidates would cost their square.
    for (std::size_t i = 0; m_pairwise && i < cand.size(); ++i) {
      for (std::size_t j = i + 1; j < cand.size();) {
        COuvSegment* a = cand[i].get();
        COuvSegment* b = cand[j].get();
        if (a->frequency == b->frequency && a->words.size() != b->words.size()) {
          bool aShorter = a->words.size() < b->words.size();
          if (aShorter && a->IsPrefixOf(*b)) {
            cand.erase(cand.begin() + static_cast<std::ptrdiff_t>(i));
            j = i + 1;
            continue;
          }
          if (!aShorter && b->IsPrefixOf(*a)) {
            cand.erase(cand.begin() + static_cast<std::ptrdiff_t>(j));
            continue;
          }
        }
        ++j;
      }
    }
    // Candidates of one form are not merged with each other here: this marks where the segments of
    // earlier forms end.
    std::size_t before = m_segments.size();
    std::vector<std::int32_t> look;
    for (auto& p : cand) {
      bool taken = true;
      look.clear();
      if (m_pairwise) {
        for (std::size_t q = 0; q < before; ++q) look.push_back(static_cast<std::int32_t>(q));
      } else {
        // A longer q holding p has p's run inside; a shorter q inside p is one of p's runs.
        const std::size_t n = p->words.size();
        inside.Collect(hash(p->frequency, p->words.data(), n), look);
        for (std::size_t len = 2; len < n; ++len)
          for (std::size_t from = 0; from + len <= n; ++from)
            whole.Collect(hash(p->frequency, p->words.data() + from, len), look);
        // Ascending order without duplicates makes the loop below meet the same first match as the
        // pairwise scan over all earlier segments; it stops at that match, so the order decides
        // the result.
        std::sort(look.begin(), look.end());
        look.erase(std::unique(look.begin(), look.end()), look.end());
        look.erase(std::lower_bound(look.begin(), look.end(), static_cast<std::int32_t>(before)),
                   look.end());
      }
      for (std::int32_t qi : look) {
        std::size_t q = static_cast<std::size_t>(qi);
        COuvSegment* s = m_segments[q].get();
        if (s->frequency != p->frequency || s->words.size() == p->words.size()) continue;
        // Of two segments with the same frequency, the shorter goes when the longer contains it.
        // If "a b c" and "b c" both occur 4 times, a later "b c" is dropped, while a later "a b c"
        // takes the place of "b c" in the list.
        if (s->words.size() > p->words.size() && p->IsContainedIn(*s)) {
          taken = false;
          break;
        }
        if (s->words.size() < p->words.size() && s->IsContainedIn(*p)) {
          m_segments[q] = std::move(p);
          // Links of the replaced segment stay in the index; they lead to the new one, which the
          // checks above test by its own words. p has been moved from, so the loop must end here.
          if (!m_pairwise) index(q);
          taken = false;
          break;
        }
      }
      if (taken) {
        m_segments.push_back(std::move(p));
        if (!m_pairwise) index(m_segments.size() - 1);
      }
    }
  }
  auto entries = EntryPointers();
  for (auto& s : m_segments) s->BuildText(entries);
  std::string why;
  if (!WriteFileAtomic(SegmentsPath(), WriteSegments(m_segments), &why)) {
    if (error) *error = why;
    return false;
  }
  return true;
}

// Writes a count, then per segment a tag, its occurrences and its words, each list led by its
// count. The first tag is followed by the schema, the name length and the name; later segments
// carry 0x8001. The frequency is not written, as the reader takes it from the number of
// occurrences. ReadSegments expects this exact order.
std::string COuvCorpus::WriteSegments(const std::vector<std::unique_ptr<COuvSegment>>& segments) {
  CMemoryArchiveStream s;
  {
    CArchiveVersion ar(&s, CArchiveVersion::store);
    ar.WriteCount(static_cast<std::uint32_t>(segments.size()));
    bool first = true;
    for (const auto& g : segments) {
      if (first) {
        ar << std::uint16_t{0xFFFF} << std::uint16_t{1} << std::uint16_t{8};
        ar.Write("CSegment", 8);
        first = false;
      } else {
        ar << std::uint16_t{0x8001};
      }
      ar.WriteCount(static_cast<std::uint32_t>(g->occurrences.size()));
      for (std::int32_t r : g->occurrences) ar << r;
      ar.WriteCount(static_cast<std::uint32_t>(g->words.size()));
      for (std::int32_t w : g->words) ar << w;
    }
    ar.Close();
  }
  return s.GetBytes();
}

bool COuvCorpus::ReadSegments(const std::string& bytes, std::int32_t plainCount,
                              std::int32_t answerCount,
                              std::vector<std::unique_ptr<COuvSegment>>& out, std::string& error) {
  out.clear();
  try {
    CMemoryArchiveStream s(bytes);
    CArchiveVersion ar(&s, CArchiveVersion::load);
    std::uint32_t n = ar.ReadCount();
    // Rejects a count too large for the file before any record is read: 600 bytes allow at most
    // 100 segments.
    if (n > bytes.size() / 6) {
      error = Tx(64480);
      return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint16_t tag;
      ar >> tag;
      if (i == 0) {
        std::uint16_t schema, length;
        char name[8];
        ar >> schema >> length;
        if (tag != 0xFFFF || schema != 1 || length != 8) throw CArchiveException(CArchiveException::badSchema, "bad segment class");
        ar.Read(name, 8);
        if (std::string_view(name, 8) != "CSegment")
          throw CArchiveException(CArchiveException::badClass, "bad segment class");
      } else if (tag != 0x8001) {
        throw CArchiveException(CArchiveException::badClass, "bad segment tag");
      }
      auto g = std::make_unique<COuvSegment>();
      std::uint32_t occ = ar.ReadCount();
      // An occurrence takes 4 bytes, so a larger count cannot be true. The check comes before
      // resize, which a damaged count could otherwise make allocate far too much.
      if (occ > bytes.size() / 4) throw CArchiveException(CArchiveException::endOfFile, "occurrences");
      g->occurrences.resize(occ);
      for (auto& r : g->occurrences) {
        ar >> r;
        if (r < 0 || r >= answerCount) {
          error = Tx(64481);
          return false;
        }
      }
      std::uint32_t wc = ar.ReadCount();
      if (wc > bytes.size() / 4) throw CArchiveException(CArchiveException::endOfFile, "words");
      // A segment has two words or more; GetAnswersOfSegment relies on this when it reads w[0].
      if (wc < 2) {
        error = Tx(64482);
        return false;
      }
      g->words.resize(wc);
      for (auto& w : g->words) {
        ar >> w;
        if (w < 0 || w >= plainCount) {
          error = Tx(64483);
          return false;
        }
      }
      g->frequency = static_cast<std::int32_t>(occ);
      out.push_back(std::move(g));
    }
  } catch (const CArchiveException& e) {
    out.clear();
    error = Tx(ArchiveFailure(e));
    return false;
  }
  return true;
}

bool COuvCorpus::LoadSegments(std::string* error) {
  m_segments.clear();
  std::string bytes, why;
  if (!ReadFile(SegmentsPath(), bytes, &why) ||
      !ReadSegments(bytes, m_plainCount, m_answerCount, m_segments, why)) {
    // A value out of range ends the reading with earlier records still in the list, so a failed
    // load clears it again.
    m_segments.clear();
    if (error) *error = why;
    return false;
  }
  auto entries = EntryPointers();
  for (auto& s : m_segments) s->BuildText(entries);
  return true;
}

// An unreadable file is no error here: its message is dropped and the segments are built anew.
// Loading them back from the file then gives the same state as a normal opening.
bool COuvCorpus::OpenSegments(std::string* error) {
  if (LoadSegments()) return true;
  if (!BuildSegments(error)) return false;
  return LoadSegments(error);
}

bool COuvCorpus::RebuildSegments(std::string* error) {
  m_segments.clear();
  if (!BuildSegments(error)) return false;
  return LoadSegments(error);
}

// Scans the token sequence for the run. An answer is listed once per match, and matches may
// overlap: the words 5 5 are found twice in 5 5 5.
void COuvCorpus::GetAnswersOfSegment(int segment, std::vector<std::int32_t>& answers) const {
  answers.clear();
  if (segment < 0 || segment >= GetSegmentCount()) return;
  const auto& w = m_segments[segment]->words;
  std::int32_t answer = 0;
  for (std::size_t i = 0; i < m_sequence.size(); ++i) {
    if (m_sequence[i] == -1) {
      ++answer;
      continue;
    }
    // The length test keeps std::equal inside the sequence. A -1 matches no word of the segment,
    // so a match cannot cross answers.
    if (m_sequence[i] != w[0] || i + w.size() > m_sequence.size()) continue;
    if (std::equal(w.begin() + 1, w.end(), m_sequence.begin() + static_cast<std::ptrdiff_t>(i) + 1))
      answers.push_back(answer);
  }
}

}  // namespace zizuzoz
