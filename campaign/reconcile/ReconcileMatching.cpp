// Question and response matching of one volume, with the checks of the
// matchings it inherits and the single-item rematches.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "campaign/model/Campaign.h"
#include "campaign/model/CaptionLibrary.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CompareLanguages.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/ReconcileInternal.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace tide {

namespace detail {

// The letter after the percent sign isn't checked against a type, because the arguments are texts
// already. Inserted text is never scanned again, so a percent sign inside a caption can't use up a
// later argument. Fill("%d of %d", {"3", "5"}) gives "3 of 5".
std::string Fill(const std::string& pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      char c = pattern[i + 1];
      if (c == '%') {
        out += '%';
        ++i;
        // Both percent signs are consumed here, otherwise the second one could be read as the
        // start of a placeholder.
        continue;
      }
      if (c == 's' || c == 'd' || c == 'f') {
        // A placeholder with no argument left vanishes from the output. Arguments beyond the last
        // placeholder are ignored.
        if (next != args.end()) out += *next++;
        ++i;
        continue;
      }
    }
    // A percent sign at the very end, or before a character that isn't a known placeholder, falls
    // through to here and is copied as it is.
    out += pattern[i];
  }
  return out;
}

std::string Num(long value) { return std::to_string(value); }

// std::to_chars takes no notice of the locale, so the decimal separator is a point wherever the
// report is made: 0.5 gives "0.500000". It writes no terminating zero, which is why the string is
// built from the end pointer.
std::string Real(double value) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, r.ptr);
}

std::string Text(unsigned id) { return platform::strings::LoadString(id); }

// Compares byte by byte after tolower, with no trimming and no Unicode folding. The cast to
// unsigned char is needed because tolower is undefined for negative char values, which bytes above
// 127 can have.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A text made up of blanks alone gives an empty string; without that early return,
// find_last_not_of would have no position to work with. Blanks inside the text stay.
std::string Trim(const std::string& text) {
  std::size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  std::size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

// The text is escaped here, so callers pass plain text. A cell that already holds escaped text
// must not go through here or it would be escaped twice; the "Reason" cells of the inherited
// checks are therefore put together by hand.
std::string Cell(const std::string& text, bool header, int span) {
  const char* tag = header ? "th" : "td";
  std::string cell = std::string("<") + tag;
  if (span > 1) cell += " colspan=\"" + std::to_string(span) + "\"";
  return cell + ">" + XmlEscape(text) + "</" + tag + ">";
}

// The cells are joined unescaped and must be finished markup, normally made by Cell.
std::string Row(std::initializer_list<std::string> cells) {
  std::string row = "<tr>";
  for (const std::string& c : cells) row += c;
  return row + "</tr>\r\n";
}

// Both arguments must be complete rows as Row makes them. Empty rows give a table with a heading
// and an empty body.
std::string FullTable(const std::string& head, const std::string& rows) {
  return "<div class=\"full_container\" style=\"width: 100%\">\r\n"
         "<table class=\"dataTable\" isDataTableEnabled=\"false\">\r\n<thead>\r\n" +
         head + "</thead>\r\n<tbody>\r\n" + rows + "</tbody>\r\n</table>\r\n</div>\r\n";
}

std::string HalfTable(const std::string& first, const std::string& second,
                      const std::string& rows) {
  return "<div class=\"half_container\" style=\"width: 50%\">\r\n"
         "<table class=\"dataTable\" isDataTableEnabled=\"false\">\r\n<thead>\r\n" +
         Row({Cell(first, true), Cell(second, true)}) + "</thead>\r\n<tbody>\r\n" + rows +
         "</tbody>\r\n</table>\r\n</div>\r\n";
}

}  // namespace detail

using namespace detail;
using nuvra_wave::CCampaign;
using nuvra_wave::CModality;
using nuvra_wave::CVolume;
using CampaignQuestion = nuvra_wave::CQuestion;
using SourceQuestion = ::CQuestion;

namespace {

// The question with this id takes no part in matching: CollectCampaignSet leaves it out and
// CollectUnmatchedCampaignResponses gives no positions for it.
constexpr std::int32_t kWaveQuestion = 1;

// Matchings hold source ids as text, and the source indexes are keyed with the text made here. A
// lookup by text therefore needs this plain decimal form: "7" finds the item with id 7, "07"
// doesn't.
std::string IdText(std::int32_t id) { return std::to_string(id); }

// The number must fill the whole text: "12a", " 12", "+12" and an empty text fail, "-1" passes. A
// number too large for 32 bits fails as well. On failure the caller's value must not be used.
bool ToInt(const std::string& text, std::int32_t& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  auto r = std::from_chars(b, e, value);
  return r.ec == std::errc() && r.ptr == e && !text.empty();
}

// Whole base-10 number, blanks and a sign allowed before it.
bool NumericCode(const std::string& text, long& value) {
  // Blanks are allowed before the number but not after it: " 7" gives 7, "7 " fails at the last
  // test because the parse stops short of the end.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const char* b = text.data() + i;
  const char* e = text.data() + text.size();
  // std::from_chars reads a minus sign itself but rejects a plus sign, so the plus is stepped over
  // first.
  if (b < e && *b == '+') ++b;
  if (b == e) return false;
  auto r = std::from_chars(b, e, value);
  return r.ec == std::errc() && r.ptr == e;
}

// An id text that isn't a whole number can't belong to a source question, so it gives null just as
// an unknown id does. Callers test for null and needn't check the text first.
const SourceQuestion* FindSourceQuestion(const CQuestionnaire& questionnaire,
                                         const std::string& idText) {
  std::int32_t id = 0;
  if (!ToInt(idText, id)) return nullptr;
  const SourceQuestion* found = nullptr;
  return questionnaire.FindQuestionById(id, found) ? found : nullptr;
}

const ::CModalite* FindSourceResponse(const SourceQuestion& question, const std::string& idText) {
  std::int32_t id = 0;
  if (!ToInt(idText, id)) return nullptr;
  const ::CModalite* found = nullptr;
  return question.FindModaliteById(id, found) ? found : nullptr;
}

// The languages come from the shared choice that ChooseCompareLanguages makes, so that choice must
// be made before any caption key is read. The fallback language is tried only when the caption in
// the first language is empty. The five caption readers below work the same way.
std::string CampaignShort(const CampaignQuestion& q, bool fallback) {
  const SCompareLanguages& l = CompareLanguages();
  std::string t = q.GetShortCaption(l.campaign);
  if (t.empty() && fallback) t = q.GetShortCaption(l.campaignFallback);
  return t;
}

std::string CampaignLong(const CampaignQuestion& q, bool fallback) {
  const SCompareLanguages& l = CompareLanguages();
  std::string t = q.GetLongCaption(l.campaign);
  if (t.empty() && fallback) t = q.GetLongCaption(l.campaignFallback);
  return t;
}

std::string SourceShort(const SourceQuestion& q, bool fallback) {
  const SCompareLanguages& l = CompareLanguages();
  std::string t = q.GetLocalisedShortCaption(static_cast<std::uint32_t>(l.source));
  if (t.empty() && fallback) t = q.GetLocalisedShortCaption(static_cast<std::uint32_t>(l.sourceFallback));
  return t;
}

std::string SourceLong(const SourceQuestion& q, bool fallback) {
  const SCompareLanguages& l = CompareLanguages();
  std::string t = q.GetLocalisedLongCaption(static_cast<std::uint32_t>(l.source));
  if (t.empty() && fallback) t = q.GetLocalisedLongCaption(static_cast<std::uint32_t>(l.sourceFallback));
  return t;
}

std::string SourceResponseShort(const ::CModalite& r, bool fallback) {
  const SCompareLanguages& l = CompareLanguages();
  std::string t = r.GetLocalisedShortCaption(static_cast<std::uint32_t>(l.source));
  if (t.empty() && fallback) t = r.GetLocalisedShortCaption(static_cast<std::uint32_t>(l.sourceFallback));
  return t;
}

std::string CampaignResponseShort(const CModality& r, bool fallback) {
  const SCompareLanguages& l = CompareLanguages();
  std::string t = r.GetShortCaption(l.campaign);
  if (t.empty() && fallback) t = r.GetShortCaption(l.campaignFallback);
  return t;
}

// An empty entry code is replaced by the one-based position, without leading zeros: position 0
// gives "1". CampaignEntryKey pads its numbers, so "01" may face "1"; ByEntryCode and the
// responses' PairTest compare such codes as numbers for that reason.
std::string SourceEntryKey(const ::CModalite& r, int position) {
  return r.GetEntryCode().empty() ? std::to_string(position + 1) : r.GetEntryCode();
}

// With useLength false the comparer keeps its own default gram length. Otherwise the length comes
// from the settings but is never below 2, so a setting of 0 or 1 acts as 2.
NGramComparer MakeComparer(const SNGramSettings& s, bool caseInsensitive, bool useLength) {
  NGramComparer c;
  c.caseInsensitive = caseInsensitive;
  c.trimWhitespace = s.ignoreWhitespace != 0;
  if (useLength) c.SetGramLength(std::max(2, s.nGramLength));
  return c;
}

// Best pairs over two position lists: exact partners at once, then the
// candidates from the highest score down (later-added first among equals).
// `extra` may add candidates for a left item that found no exact partner.
struct SPairScan {
  // Both lists hold positions and are walked in the order given, which decides who gets an exact
  // partner first. They are copies of the run's open sets, so commit may erase from those sets
  // during the scan. The scan shrinks `right` as partners are taken.
  std::vector<int> left, right;
  std::function<std::string(int)> leftText, rightText;
  // An empty filter allows every pair. It is also applied to exact partners, so two equal texts
  // with a forbidden pairing don't meet.
  std::function<bool(int, int)> filter;
  // Called once per chosen pair. Neither scan gives a left or a right item to it twice, provided
  // the two lists hold no duplicates.
  std::function<void(int, int)> commit;
  bool caseInsensitive = true;
  bool exactTextFirst = false;  // compare the texts themselves before scoring
  std::function<void(int, const std::vector<int>&, std::multimap<float, std::pair<int, int>>&)>
      extra;
};

// Every pair scored: for texts too long for the pair index.
void ScanEveryPair(SPairScan& in, const SNGramSettings& settings) {
  // The right texts are prepared once up front, since each of them may be compared with every left
  // item.
  const float threshold = GetNGramThreshold(settings);
  NGramComparer base = MakeComparer(settings, in.caseInsensitive, true);
  std::map<int, NGramComparer::SPrepared> prepared;
  std::map<int, std::string> rightTexts;
  for (int r : in.right) {
    rightTexts[r] = in.rightText(r);
    prepared.emplace(r, base.Prepare(rightTexts[r]));
  }
  // Follows the same two settings as the comparer, whitespace and case, so that a text match and a
  // score are judged by like rules.
  auto sameText = [&](const std::string& a, const std::string& b) {
    std::string x = a, y = b;
    if (settings.ignoreWhitespace) x = Trim(x), y = Trim(y);
    return in.caseInsensitive ? EqualNoCase(x, y) : x == y;
  };
  // A multimap puts equal scores in the order they were added. Reading it backwards gives the
  // highest score first and, among equals, the pair added last.
  std::multimap<float, std::pair<int, int>> candidates;
  std::vector<int> remaining;
  for (int l : in.left) {
    NGramComparer comparer = base;
    const std::string lt = in.leftText(l);
    comparer.SetFirstText(lt);
    bool exact = false;
    for (auto it = in.right.begin(); it != in.right.end(); ++it) {
      int r = *it;
      if (in.filter && !in.filter(l, r)) continue;
      float s = 0;
      if (in.exactTextFirst && sameText(lt, rightTexts[r])) {
        s = 1.0f;
      } else {
        comparer.SetSecondPrepared(prepared.at(r));
        s = comparer.Score(false);
      }
      // A full score is settled at once, before later left items are looked at. The loop must end
      // right after the erase, because the iterator is no longer valid. Lower candidates already
      // noted for this left item stay in the map and are dropped later, as the item never enters
      // `remaining`.
      if (s == 1.0f) {
        in.commit(l, r);
        in.right.erase(it);
        exact = true;
        break;
      }
      // Strictly above: a pair that scores exactly the threshold is no candidate.
      if (s > threshold) candidates.emplace(s, std::make_pair(l, r));
    }
    if (!exact) {
      remaining.push_back(l);
      // The right list passed here may still hold items that a later left item takes as its exact
      // partner. The openRight test below weeds those candidates out.
      if (in.extra) in.extra(l, in.right, candidates);
    }
  }
  std::set<int> openLeft(remaining.begin(), remaining.end());
  std::set<int> openRight(in.right.begin(), in.right.end());
  // Greedy choice from the best score down. With 0.9 for (1,5), 0.8 for (1,6) and 0.7 for (2,5),
  // the first pair is committed; the second fails because 1 is taken and the third because 5 is
  // taken. Items 2 and 6 stay open although each had a candidate.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    auto [l, r] = it->second;
    if (!openLeft.count(l) || !openRight.count(r)) continue;
    in.commit(l, r);
    openLeft.erase(l);
    openRight.erase(r);
  }
}

// The same pairs as scoring every one: a left item's exact partner is the
// first open right item with its grams (or, when asked, its text); the other
// left items are scored only against the open right items they can reach,
// in the same order, so equal scores keep their precedence.
void ScanBestPairs(SPairScan& in, const SNGramSettings& settings) {
  const float threshold = GetNGramThreshold(settings);
  NGramComparer base = MakeComparer(settings, in.caseInsensitive, true);
  // Turns a text into a key so that two keys are equal exactly when sameText in ScanEveryPair
  // would call the texts equal. The two must be changed together, or the fast and the slow scan
  // would pair differently.
  auto textKey = [&](std::string t) {
    if (settings.ignoreWhitespace) t = Trim(t);
    if (in.caseInsensitive)
      for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  // From here on a right item is known by its index in this copy, not by its position number.
  // `prepared`, `open`, `byText` and the pair index all use that index, so the copy must keep its
  // order while in.right is rebuilt.
  const std::vector<int> rights = in.right;
  std::vector<NGramComparer::SPrepared> prepared;
  prepared.reserve(rights.size());
  CPairIndex index(threshold);
  std::unordered_map<std::string, std::vector<int>> byText;
  for (std::size_t i = 0; i < rights.size(); ++i) {
    const std::string text = in.rightText(rights[i]);
    prepared.push_back(base.Prepare(text));
    // Added in the same order as `prepared`, so that the numbers the index gives back fit `rights`
    // and `prepared` directly.
    index.Add(prepared.back());
    if (in.exactTextFirst) byText[textKey(text)].push_back(static_cast<int>(i));
  }
  struct SLeft {
    int item;
    std::string text;
    NGramComparer::SPrepared side;
  };
  std::vector<SLeft> lefts;
  lefts.reserve(in.left.size());
  // Whether the pair index can be used is decided for all texts on both sides before the first
  // commit. Falling back halfway would start ScanEveryPair on items that are already paired.
  bool usable = index.Usable();
  for (int l : in.left) {
    std::string text = in.leftText(l);
    NGramComparer::SPrepared side = base.Prepare(text);
    usable = usable && side.Count() < CPairIndex::kMaxCount;
    lefts.push_back({l, std::move(text), std::move(side)});
  }
  // Nothing has been committed and both lists are still whole here, so the slow scan can start
  // afresh and do the entire job.
  if (!usable) {
    ScanEveryPair(in, settings);
    return;
  }
  std::vector<char> open(rights.size(), 1);
  std::vector<SLeft> remaining;
  for (SLeft& left : lefts) {
    const int l = left.item;
    const std::string& lt = left.text;
    NGramComparer::SPrepared& side = left.side;
    // The first open, allowed right item of either list.
    int best = -1;
    // Looks for the lowest index that is open and allowed, starting from the best found so far.
    // The lists must rise, because the search stops at the first index that can't beat `best`.
    auto firstOf = [&](const std::vector<int>* list) {
      if (!list) return;
      for (int i : *list) {
        if (best >= 0 && i >= best) return;
        if (open[static_cast<std::size_t>(i)] &&
            (!in.filter || in.filter(l, rights[static_cast<std::size_t>(i)]))) {
          best = i;
          return;
        }
      }
    };
    // Equal grams and equal texts are two ways to an exact partner, and the earlier right item
    // wins whichever way it was found. If the gram list offers 4 and the text list offers 2, the
    // result is 2, the same item that ScanEveryPair would have met first.
    firstOf(index.SameGrams(side));
    if (in.exactTextFirst) {
      auto it = byText.find(textKey(lt));
      firstOf(it == byText.end() ? nullptr : &it->second);
    }
    if (best >= 0) {
      open[static_cast<std::size_t>(best)] = 0;
      in.commit(l, rights[static_cast<std::size_t>(best)]);
    } else {
      // The left item is moved away here; `lt` and `side` refer into it and mustn't be used after
      // this.
      remaining.push_back(std::move(left));
    }
  }
  // Rebuilt once the exact partners are settled, so `extra` is offered just the right items that
  // are still free.
  in.right.clear();
  for (std::size_t i = 0; i < rights.size(); ++i)
    if (open[i]) in.right.push_back(rights[i]);
  std::multimap<float, std::pair<int, int>> candidates;
  std::vector<int> reach;
  for (const SLeft& left : remaining) {
    NGramComparer comparer = base;
    comparer.SetFirstPrepared(left.side);
    // The index narrows the work to right items that could pass the threshold at all. `reach` is
    // one buffer used again for each left item.
    index.Reachable(left.side, reach);
    for (int i : reach) {
      if (!open[static_cast<std::size_t>(i)]) continue;
      comparer.SetSecondPrepared(prepared[static_cast<std::size_t>(i)]);
      // A bound that costs less than the score. Pairs that can't pass are dropped before the
      // filter and the full comparison run.
      if (!comparer.MayScoreAbove(threshold)) continue;
      const int r = rights[static_cast<std::size_t>(i)];
      if (in.filter && !in.filter(left.item, r)) continue;
      const float s = comparer.Score(false);
      if (s > threshold) candidates.emplace(s, std::make_pair(left.item, r));
    }
    // Added after the item's own scores, so at an equal score the backward read below takes the
    // added candidate first.
    if (in.extra) in.extra(left.item, in.right, candidates);
  }
  std::set<int> openLeft;
  for (const SLeft& left : remaining) openLeft.insert(left.item);
  std::set<int> openRight(in.right.begin(), in.right.end());
  // The same choice as at the end of ScanEveryPair. Both loops must keep one rule for ties, or the
  // result would depend on which scan was used.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    auto [l, r] = it->second;
    if (!openLeft.count(l) || !openRight.count(r)) continue;
    in.commit(l, r);
    openLeft.erase(l);
    openRight.erase(r);
  }
}

std::string LowerName(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Gives the reason text for strict matching, where one pair is owed to the whole list of methods:
// the lower-cased names joined with "; ". The flag chooses between question and response names,
// since the two kinds number their methods differently.
std::string JoinLowerNames(const nuvra_wave::IdArray& codes, bool questions) {
  std::string out;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i) out += "; ";
    out += LowerName(questions ? GetQuestionMethodName(static_cast<int>(codes[i]))
                               : GetModalityMethodName(static_cast<int>(codes[i])));
  }
  return out;
}

// ---- Question matching state for one volume ----
struct SQuestionRun {
  // The run holds references, so the context, campaign, volume, source and data must outlive it.
  // `data` is the volume's own ReconcileData, which means results are written there directly.
  const SReconcileContext& context;
  CCampaign& campaign;
  CVolume& volume;
  const CQuestionnaire& source;
  nuvra_wave::SVolumeReconcileData& data;
  // Loop depth by position, for campaign and source questions. The vectors must be made from the
  // same campaign and source that the run refers to.
  std::vector<int> campaignDepth, sourceDepth;
  // Positions still without a partner. Methods take from these sets through Record, and whatever
  // is left at the end is reported as unmatched.
  std::set<int> campaignSet, sourceSet;
  bool ancestorValues = false;
  // Keyed by question id. A failed lookup is kept as null too, so a question without an ancestor
  // match isn't searched for again with each comparison.
  std::map<std::int32_t, const SourceQuestion*> ancestorCache;

  CampaignQuestion& CQ(int p) const { return *campaign.Questions[p]; }
  const SourceQuestion& SQ(int p) const { return source.GetQuestion(p); }
  bool CaseInsensitive() const { return !volume.CaseSensitiveMatching; }

  // Gives the ancestor volume's source question for a campaign question, or null when ancestor
  // values are off or none is found. Callers then use the campaign question's own texts, so null
  // is an ordinary answer here.
  const SourceQuestion* Ancestor(const CampaignQuestion& q) {
    if (!ancestorValues) return nullptr;
    auto it = ancestorCache.find(q.QuestionID);
    if (it != ancestorCache.end()) return it->second;
    const SourceQuestion* a = GetAncestorSourceQuestion(volume, q.QuestionID, context.programLanguage);
    ancestorCache[q.QuestionID] = a;
    return a;
  }

  // The left text for the similarity methods: 1 shortcut, 2 short caption, 3 long caption, 5 user
  // data. An ancestor's source question replaces the campaign question's text completely; an empty
  // ancestor text isn't filled from the campaign. Other method numbers have no text and give an
  // empty string.
  std::string CampaignKey(int method, int p) {
    const CampaignQuestion& q = CQ(p);
    const SourceQuestion* a = Ancestor(q);
    switch (method) {
      case 1: return a ? a->GetShortcut() : q.Shortcut;
      case 2: return a ? SourceShort(*a, true) : CampaignShort(q, true);
      case 3: return a ? SourceLong(*a, true) : CampaignLong(q, true);
      case 5: return a ? a->GetUserData() : q.UserData;
      default: return {};
    }
  }
  // The keys of the candidate lists: no fallback language, and an ancestor's
  // caption in the campaign compare language.
  std::string CandidateKey(int method, int p) {
    const CampaignQuestion& q = CQ(p);
    const SourceQuestion* a = Ancestor(q);
    const auto language = CompareLanguages().campaign;
    switch (method) {
      case 1: return a ? a->GetShortcut() : q.Shortcut;
      case 2: return a ? a->GetLocalisedShortCaption(static_cast<std::uint32_t>(language)) : CampaignShort(q, false);
      case 3: return a ? a->GetLocalisedLongCaption(static_cast<std::uint32_t>(language)) : CampaignLong(q, false);
      case 5: return a ? a->GetUserData() : q.UserData;
      default: return {};
    }
  }
  // Pairs with CandidateKey. Captions are read without the fallback language; shortcut and user
  // data don't depend on a language and come from SourceKey.
  std::string SourceCandidateKey(int method, int p) const {
    const SourceQuestion& s = SQ(p);
    switch (method) {
      case 2: return SourceShort(s, false);
      case 3: return SourceLong(s, false);
      default: return SourceKey(method, p);
    }
  }
  std::string SourceKey(int method, int p) const {
    const SourceQuestion& s = SQ(p);
    switch (method) {
      case 1: return s.GetShortcut();
      case 2: return SourceShort(s, true);
      case 3: return SourceLong(s, true);
      case 5: return s.GetUserData();
      default: return {};
    }
  }

  // Writes the pair in both directions and closes both sides. Strict passes scratch maps and sets
  // here to collect pairs it may still reject. Because this erases from cs and ss, callers loop
  // over a copy of the set.
  void Record(int cp, int sp, std::map<std::int32_t, std::string>& pairs,
              std::map<std::string, std::int32_t>& bySource, std::set<int>& cs,
              std::set<int>& ss) {
    std::string id = IdText(SQ(sp).GetCodeQuestion());
    pairs[CQ(cp).QuestionID] = id;
    bySource[id] = CQ(cp).QuestionID;
    cs.erase(cp);
    ss.erase(sp);
  }
  void Record(int cp, int sp) {
    Record(cp, sp, data.newQuestionMatchings, data.newQuestionMatchingsBySource, campaignSet,
           sourceSet);
  }

  bool TypesOk(int cp, int sp) const {
    return QuestionTypesCompatible(context.settings, CQ(cp), SQ(sp));
  }
  // A question inside a loop is never paired with one at another depth by the methods that ask
  // this. The depths count a loop question itself as one level.
  bool DepthOk(int cp, int sp) const { return campaignDepth[cp] == sourceDepth[sp]; }

  int IndexOf(const std::string& idText) const {
    auto it = data.sourceQuestionIndex.find(idText);
    return it == data.sourceQuestionIndex.end() ? -1 : it->second;
  }

  // Code 0 and 7 share everything but where the source id text comes from.
  void ByCode(bool literal, std::map<std::int32_t, std::string>& pairs,
              std::map<std::string, std::int32_t>& bySource, std::set<int>& cs,
              std::set<int>& ss) {
    // Each question gets at most one possible source id. With `literal` that is its own id;
    // otherwise it is the source id it was matched to in the volume where it first appeared. If
    // that matching says "12", the source question with id 12 is tried here.
    for (int cp : std::vector<int>(cs.begin(), cs.end())) {
      const CampaignQuestion& q = CQ(cp);
      std::string id;
      if (literal) {
        id = IdText(q.QuestionID);
      } else {
        CVolume* appearance = campaign.FindVolume(q.AppearanceVolumeID);
        nuvra_wave::CQuestionMatching* m =
            appearance ? appearance->FindQuestionMatching(q.QuestionID) : nullptr;
        // Without an appearance volume or a matching there, the question has no code to go by and
        // stays open for the next method.
        if (!m) continue;
        id = m->SourceID;
      }
      int sp = IndexOf(id);
      if (sp < 0 || !TypesOk(cp, sp)) continue;
      // The source question must still be open: two campaign questions may lead to the same id,
      // and the one with the lower position gets it.
      if (ss.count(sp) && DepthOk(cp, sp)) Record(cp, sp, pairs, bySource, cs, ss);
    }
  }

  void ByOrder(std::map<std::int32_t, std::string>& pairs,
               std::map<std::string, std::int32_t>& bySource, std::set<int>& cs,
               std::set<int>& ss) {
    for (int cp : std::vector<int>(cs.begin(), cs.end())) {
      // Order counts from one and source positions from zero, so Order 3 means position 2. An
      // Order of 0 gives -1 and is refused. The lookup in ss also keeps an Order beyond the end of
      // the source out of SQ.
      int sp = CQ(cp).Order - 1;
      if (sp >= 0 && ss.count(sp) && TypesOk(cp, sp)) Record(cp, sp, pairs, bySource, cs, ss);
    }
  }

  // Sets up a similarity scan over the open questions. The lambdas hold references to this call's
  // arguments and to the run, which works because the scan is finished before the method returns.
  void ByCaption(int method, bool libraries) {
    if (method != 1 && method != 2 && method != 3 && method != 5) return;
    SPairScan scan;
    scan.left.assign(campaignSet.begin(), campaignSet.end());
    scan.right.assign(sourceSet.begin(), sourceSet.end());
    scan.leftText = [&](int p) { return CampaignKey(method, p); };
    scan.rightText = [&](int p) { return SourceKey(method, p); };
    // Depth and type rule out a pair before its score counts, so even equal shortcuts don't pair
    // across loop depths.
    scan.filter = [&](int cp, int sp) { return DepthOk(cp, sp) && TypesOk(cp, sp); };
    scan.commit = [&](int cp, int sp) { Record(cp, sp); };
    scan.caseInsensitive = CaseInsensitive();
    // Caption libraries help with shortcuts alone here. Their candidates go through the same
    // filter as the direct ones.
    if (libraries && method == 1) scan.extra = LibraryCandidates(1, [&](int p) { return CampaignKey(1, p); },
                                                                 [&](int p) { return SourceKey(1, p); },
                                                                 scan.filter);
    ScanBestPairs(scan, context.settings.ngram);
  }

  using Extra = std::function<void(int, const std::vector<int>&,
                                   std::multimap<float, std::pair<int, int>>&)>;
  Extra LibraryCandidates(int groupType, std::function<std::string(int)> leftKey,
                          std::function<std::string(int)> rightKey,
                          std::function<bool(int, int)> filter) {
    return MakeLibraryCandidates(context, CaseInsensitive(), groupType, std::move(leftKey),
                                 std::move(rightKey), std::move(filter));
  }

 public:
  // Static so that SResponseRun can use it as well. The returned function keeps a reference to the
  // context, which must outlive it, while the key and filter functions are copied into it.
  // Whatever those functions capture by reference must still exist when the scan runs.
  static Extra MakeLibraryCandidates(const SReconcileContext& context, bool caseInsensitive,
                                     int groupType, std::function<std::string(int)> leftKey,
                                     std::function<std::string(int)> rightKey,
                                     std::function<bool(int, int)> filter) {
    return [&context, caseInsensitive, groupType, leftKey, rightKey, filter](
               int l, const std::vector<int>& right,
               std::multimap<float, std::pair<int, int>>& candidates) {
      const SNGramSettings& s = context.settings.ngram;
      const float threshold = GetNGramThreshold(s);
      // Used just for finding the left text in a group; the scoring below gets the texts as they
      // are and leaves case and blanks to the comparer.
      auto norm = [&](std::string t) {
        if (s.ignoreWhitespace) t = Trim(t);
        if (caseInsensitive) t = Upper(t);
        return t;
      };
      const std::string key = norm(leftKey(l));
      // A library group lists captions that may stand for each other. When the left text is one of
      // them, each caption of the group is scored against the right texts. With "Car" and
      // "Automobile" in one group, a left "car" can so reach a right "Automobile", even though the
      // two share few grams.
      for (const nuvra_wave::CCaptionLibrary* library : context.captionLibraries) {
        if (!library) continue;
        for (const nuvra_wave::CCaptionGroup* group : library->Groups) {
          if (!group || group->Type != groupType) continue;
          bool hit = false;
          for (const auto& caption : group->Captions)
            if (library->GetCaptionState(caption.get()) != 0 && norm(caption->Text) == key) {
              hit = true;
              break;
            }
          if (!hit) continue;
          for (const auto& caption : group->Captions) {
            if (library->GetCaptionState(caption.get()) == 0) continue;
            NGramComparer c = MakeComparer(s, caseInsensitive, true);
            c.SetFirstText(caption->Text);
            for (int r : right) {
              if (filter && !filter(l, r)) continue;
              c.SetSecondText(rightKey(r));
              float score = c.Score(false);
              // The same pair may be added several times, through several captions or groups. That
              // does no harm: the final choice takes the best entry, and the others then find both
              // sides closed.
              if (score > threshold) candidates.emplace(score, std::make_pair(l, r));
            }
          }
        }
      }
    };
  }

  // Pair tests of the strict pass.
  bool PairTest(int method, int cp, int sp) {
    // Answers for a single pair whether one method holds, without changing the run. Strict uses it
    // to confirm a pair that another method proposed. Captions are read without the fallback
    // language, so a caption present in the fallback language alone compares as empty.
    const CampaignQuestion& q = CQ(cp);
    const SourceQuestion& s = SQ(sp);
    const SourceQuestion* a = Ancestor(q);
    const SNGramSettings& ng = context.settings.ngram;
    switch (method) {
      case 0: {
        CVolume* appearance = campaign.FindVolume(q.AppearanceVolumeID);
        nuvra_wave::CQuestionMatching* m =
            appearance ? appearance->FindQuestionMatching(q.QuestionID) : nullptr;
        // The same source of the id as in ByCode, asked from the other side: does the matching in
        // the appearance volume name this source question?
        return m && EqualNoCase(m->SourceID, IdText(s.GetCodeQuestion()));
      }
      case 1:
        return NGramSimilar(a ? a->GetShortcut() : q.Shortcut, s.GetShortcut(), CaseInsensitive(),
                            false, ng);
      case 2:
        return NGramSimilar(a ? SourceShort(*a, false) : CampaignShort(q, false),
                            SourceShort(s, false), CaseInsensitive(), true, ng);
      case 3:
        return NGramSimilar(a ? SourceLong(*a, false) : CampaignLong(q, false),
                            SourceLong(s, false), CaseInsensitive(), false, ng);
      // Method 4 never speaks against a pair, so listing it beside other methods doesn't change
      // the outcome of a strict run.
      case 4: return true;
      case 5:
        return NGramSimilar(a ? a->GetUserData() : q.UserData, s.GetUserData(), CaseInsensitive(),
                            false, ng);
      case 6: return q.Order == sp + 1;
      case 7: return q.QuestionID == s.GetCodeQuestion();
      default: return false;
    }
  }

  // A pair must satisfy all listed methods. One method proposes pairs and the others confirm them;
  // which one proposes depends on the list. The three ways below exclude each other and each
  // returns when it is done.
  void Strict(const nuvra_wave::IdArray& methods, bool libraries) {
    auto has = [&](int m) { return std::find(methods.begin(), methods.end(), m) != methods.end(); };
    // Order and code name at most one source question for a campaign question, so they make the
    // best proposals. If several are listed, order comes before the appearance code and that
    // before the literal id; those not chosen are still checked by PairTest.
    if (has(6) || has(0) || has(7)) {
      int anchor = has(6) ? 6 : has(0) ? 0 : 7;
      std::map<std::int32_t, std::string> pairs;
      std::map<std::string, std::int32_t> bySource;
      // Proposals are collected on copies. A pair that fails a later test leaves both questions
      // open in the real sets.
      std::set<int> cs = campaignSet, ss = sourceSet;
      if (anchor == 6) ByOrder(pairs, bySource, cs, ss);
      else ByCode(anchor == 7, pairs, bySource, cs, ss);
      std::map<std::int32_t, int> campaignPosition;
      for (int cp : campaignSet) campaignPosition[CQ(cp).QuestionID] = cp;
      for (const auto& [questionID, id] : pairs) {
        int cp = campaignPosition.count(questionID) ? campaignPosition[questionID] : -1;
        int sp = IndexOf(id);
        if (cp < 0 || sp < 0) continue;
        bool ok = true;
        for (auto m : methods)
          if (static_cast<int>(m) != anchor && !PairTest(static_cast<int>(m), cp, sp)) {
            ok = false;
            break;
          }
        // The overload without maps is meant here: it writes to the volume's data and closes both
        // sides in the run's own sets.
        if (ok) Record(cp, sp);
      }
      return;
    }
    // Counts the methods that actually test something, as 4 holds for any pair.
    int notManual = 0;
    for (auto m : methods) notManual += m != 4;
    // A single real method, alone or beside one 4, needs no confirmation and gets the full
    // best-pair scan: {1} and {1, 4} behave alike. ByCaption ignores the 4. Of the strict ways,
    // this is the one that uses the caption libraries.
    if ((methods.size() == 1 && notManual == 1) || (methods.size() == 2 && notManual == 1)) {
      for (auto m : methods) ByCaption(static_cast<int>(m), libraries);
      return;
    }
    std::vector<int> abcd;
    for (auto m : methods)
      if ((m == 1 || m == 2 || m == 3 || m == 5) && abcd.size() < 4) abcd.push_back(static_cast<int>(m));
    // A list with no text method at all, for instance two entries of 4, proposes nothing and
    // leaves the questions open.
    if (abcd.empty()) return;
    // The first text method in the list proposes candidates by score, and the rest only confirm.
    // The order of the methods in the volume therefore matters: {1, 3} ranks by shortcut, {3, 1}
    // by long caption.
    const int a = abcd[0];
    // The source side of method A is prepared once for every campaign question.
    // Only the source questions that can score above the threshold are
    // scored, in source order as before; the list never gives the others.
    NGramComparer base = MakeComparer(context.settings.ngram, CaseInsensitive(), false);
    const float threshold = GetNGramThreshold(context.settings.ngram);
    // The index returns places in this vector, so it must stay as it is while sourceSet shrinks.
    std::vector<int> sources(sourceSet.begin(), sourceSet.end());
    std::vector<NGramComparer::SPrepared> prepared;
    prepared.reserve(sources.size());
    CPairIndex index(threshold);
    for (int sp : sources) {
      prepared.push_back(base.Prepare(SourceCandidateKey(a, sp)));
      index.Add(prepared.back());
    }
    std::vector<int> reach;
    // Campaign questions are served in order, and each takes its best confirmed partner at once.
    // An earlier question can so take a source question that a later one would have matched
    // better, unlike in ScanBestPairs.
    for (int cp : std::vector<int>(campaignSet.begin(), campaignSet.end())) {
      NGramComparer c = base;
      const NGramComparer::SPrepared first = base.Prepare(CandidateKey(a, cp));
      c.SetFirstPrepared(first);
      CandidateList list(threshold);
      index.Reachable(first, reach);
      for (int i : reach) {
        c.SetSecondPrepared(prepared[static_cast<std::size_t>(i)]);
        // The list never gives a score at or below the threshold.
        if (!c.MayScoreAbove(threshold)) continue;
        const int sp = sources[static_cast<std::size_t>(i)];
        // The index still contains source questions taken by earlier campaign questions, hence the
        // test against the current set.
        if (!sourceSet.count(sp) || !DepthOk(cp, sp)) continue;
        list.Add(c.Score(false), sp);
      }
      int sp = -1;
      float score = 0;
      // Walks from the best score down and stops at the first candidate that passes the other
      // methods. If 0.9 fails the second method and 0.8 passes it, the 0.8 pair is recorded.
      for (bool more = list.First(sp, score); more; more = list.Next(sp, score)) {
        bool all = true;
        // Starts at 1 because the first method has already been used for the score.
        for (std::size_t k = 1; k < abcd.size() && all; ++k) all = PairTest(abcd[k], cp, sp);
        if (all) {
          Record(cp, sp);
          break;
        }
      }
    }
  }
};

}  // namespace

// With the check switched off any two questions fit. Otherwise question type and element type must
// both agree, apart from the loop rule below.
bool QuestionTypesCompatible(const SReconcileSettings& settings, const CampaignQuestion& c,
                             const SourceQuestion& s) {
  if (!settings.checkQuesTypeForMatches) return true;
  if (s.GetTypeQuestion() == c.QuestionType && s.GetTypeElement() == c.ElementType) return true;
  // Two questions of element type 2 may differ in question type, as long as both or neither have
  // type 4. Types 3 and 5 fit each other; 4 and 3 don't.
  if (settings.allowEquivalentLoopTypes && s.GetTypeElement() == 2 && c.ElementType == 2)
    return (s.GetTypeQuestion() == 4) == (c.QuestionType == 4);
  return false;
}

// Gives the loop depth by position. A question takes its parent's depth and adds one if it is a
// loop itself. A loop at indent 1 has depth 1, a plain question at indent 2 below it also 1, a
// loop at indent 2 has 2.
std::vector<int> CampaignLoopDepths(const CCampaign& campaign) {
  std::vector<int> depth(campaign.Questions.size(), 0);
  // The last question at each indent still open, indents rising.
  std::vector<std::pair<std::int32_t, int>> lastAtIndent;
  for (std::size_t i = 0; i < campaign.Questions.size(); ++i) {
    const CampaignQuestion& q = *campaign.Questions[i];
    int d = 0;
    if (q.Indent >= 2) {
      // The smallest possible second value makes the search land on the entry with exactly the
      // parent's indent, if there is one. The binary search needs the indents in the list to rise.
      auto it = std::lower_bound(lastAtIndent.begin(), lastAtIndent.end(),
                                 std::make_pair(q.Indent - 1, INT_MIN));
      // When no open question has the indent directly above, the question counts as having no
      // parent, and its depth starts from 0.
      if (it != lastAtIndent.end() && it->first == q.Indent - 1)
        d = depth[static_cast<std::size_t>(it->second)];
    }
    depth[i] = d + (q.ElementType == 2 ? 1 : 0);
    while (!lastAtIndent.empty() && lastAtIndent.back().first >= q.Indent) lastAtIndent.pop_back();
    // Entries at this indent or deeper have just been removed, so each indent occurs once and the
    // list keeps rising. The question itself is added after its own depth is known and can't
    // become its own parent.
    lastAtIndent.emplace_back(q.Indent, static_cast<int>(i));
  }
  return depth;
}

// The source counterpart of CampaignLoopDepths; the results are compared one to one in DepthOk.
// Here a parent may be more than one level up: after levels 1 and 3, the question on level 3 still
// takes its depth from the one on level 1.
std::vector<int> SourceLoopDepths(const CQuestionnaire& questionnaire) {
  const int n = questionnaire.GetNbreQuestion();
  std::vector<int> depth(n, 0);
  // A question's parent is the nearest one before it on a lower level.
  std::vector<int> open;
  for (int i = 0; i < n; ++i) {
    const int level = questionnaire.GetQuestion(i).GetLevel();
    // Whatever is on the same or a deeper level can't be the parent of this question or of a later
    // one, so it leaves the stack for good.
    while (!open.empty() && questionnaire.GetQuestion(open.back()).GetLevel() >= level)
      open.pop_back();
    int parent = i > 0 && !open.empty() ? open.back() : -1;
    open.push_back(i);
    int d = parent >= 0 && parent < i ? depth[parent] : 0;
    depth[i] = d + (questionnaire.GetQuestion(i).GetTypeElement() == 2 ? 1 : 0);
  }
  return depth;
}

// When this holds, volume.Ancestor isn't null. SResponseRun::AncestorResponse relies on that and
// uses the pointer without a test of its own.
bool UsesAncestorValues(const CVolume& volume) {
  return volume.MatchUsingAncestorValues && volume.Ancestor && !volume.IsRoot();
}

namespace {

// Unlike ToInt this has no failure result: a text that isn't a whole 32-bit number gives 0, and
// that value is then looked up like any other id.
std::int32_t ParsedId(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && at == end ? value : 0;
}

// The merged ancestor whose ids a matching starting at `start` is read through.
const nuvra_wave::SMergedSourceIds* MergedAt(const CVolume& volume, std::int32_t start) {
  const auto& merged = volume.ReconcileData.mergedSources;
  const auto it = merged.find(start);
  // An entry whose last questionnaire couldn't be read is treated as if there were none, because
  // its ids would lead nowhere. The caller then reads through the ancestor's own source.
  return it != merged.end() && it->second.lastQuestionnaire ? &it->second : nullptr;
}

// `merged` set when the question is the last merged wave's.
const SourceQuestion* AncestorSourceQuestion(CVolume& volume, std::int32_t questionID,
                                             std::int32_t language,
                                             const nuvra_wave::SMergedSourceIds*& merged) {
  merged = nullptr;
  CVolume* a = volume.Ancestor;
  if (!a) return nullptr;
  // The ancestor's source is read on demand, so the first call for a volume may load a file and
  // fill the ancestor's SourceQuestionnaire. If that fails there are no ancestor values.
  if (!ReadVolumeSourceIfEmpty(*a, 1, static_cast<std::uint16_t>(language)) || !a->SourceQuestionnaire)
    return nullptr;
  // Asks for the matching that holds at the ancestor itself, which may have begun in a volume
  // further up. Its StartVolumeID is what decides below whether merged ids apply.
  nuvra_wave::CQuestionMatching* m = a->FindQuestionMatchingAt(questionID, a->VolumeID);
  if (!m) return nullptr;
  // A merged wave's values are the last merged wave's, read through its ids.
  if (const auto* ids = MergedAt(volume, m->StartVolumeID)) {
    // Two steps: the matching's id is turned into the id used in the last merged wave, and the
    // question is then sought in that wave's questionnaire.
    const auto last = ids->questions.find(ParsedId(m->SourceID));
    if (last != ids->questions.end())
      if (const SourceQuestion* q = FindSourceQuestion(*ids->lastQuestionnaire, last->second))
        return merged = ids, q;
  }
  // Reached when no merged ids apply, and also when they don't lead to a question. `merged` is
  // still null then, which tells GetAncestorSourceResponse to use the response ids untranslated.
  return FindSourceQuestion(*a->SourceQuestionnaire, m->SourceID);
}

}  // namespace

const SourceQuestion* GetAncestorSourceQuestion(CVolume& volume, std::int32_t questionID,
                                                std::int32_t language) {
  const nuvra_wave::SMergedSourceIds* merged = nullptr;
  return AncestorSourceQuestion(volume, questionID, language, merged);
}

// The response is sought inside the ancestor's source question, so that question must be found
// first. Null means the caller has to use the campaign response's own texts.
const ::CModalite* GetAncestorSourceResponse(CVolume& volume, std::int32_t questionID,
                                             std::int32_t modalityID, std::int32_t language) {
  const nuvra_wave::SMergedSourceIds* merged = nullptr;
  const SourceQuestion* q = AncestorSourceQuestion(volume, questionID, language, merged);
  if (!q) return nullptr;
  // volume.Ancestor can be used without a test, as a question was found through it just above.
  nuvra_wave::CModalityMatching* m =
      volume.Ancestor->FindModalityMatchingAt(modalityID, volume.Ancestor->VolumeID);
  // A matching that belongs to another question is refused, since its source code would be looked
  // up among the wrong responses.
  if (!m || m->QuestionID != questionID) return nullptr;
  if (merged) {
    // The question came from the last merged wave, so the response id has to be translated as
    // well. An id missing there gives null; using it untranslated could hit a different response.
    const auto last = merged->responses.find(ParsedId(m->ModalitySourceID));
    return last == merged->responses.end() ? nullptr : FindSourceResponse(*q, last->second);
  }
  return FindSourceResponse(*q, m->ModalitySourceID);
}

namespace {

// Checks of the inherited question matchings (before any method).
void CheckInheritedQuestions(SQuestionRun& run, const std::map<std::int32_t, int>& positions,
                             std::string* report) {
  // Runs before the matching methods and decides which inherited pairs stand. A pair that holds
  // closes both questions; a broken one leaves them as they are, so the methods may find a new
  // partner. The tests go from existence to type, depth and shortcut, and the first that fails
  // gives the reason.
  auto& data = run.data;
  const SNGramSettings& ng = run.context.settings.ngram;
  std::string rows;
  int broken = 0;
  for (const auto& [idText, questionID] : data.inheritedQuestionMatchings) {
    auto pos = positions.find(questionID);
    // The id isn't that of a question in the campaign now, so there is nothing to check or close.
    if (pos == positions.end()) continue;
    const int cp = pos->second;
    const CampaignQuestion& q = run.CQ(cp);
    std::string reason, sourceShortcut;
    auto si = data.sourceQuestionIndex.find(idText);
    int sp = -1;
    if (si == data.sourceQuestionIndex.end()) {
      reason = Fill("source question with that ID (%s) doesn't exist", {idText});
    } else {
      sp = si->second;
      const SourceQuestion& s = run.SQ(sp);
      sourceShortcut = s.GetShortcut();
      if (!QuestionTypesCompatible(run.context.settings, q, s)) {
        reason = "the questions are of different question or element types";
      } else if (!run.DepthOk(cp, sp)) {
        reason = "loop ancestry of the questions is different";
      } else if (ng.enableNGramAnalysis) {
        const SourceQuestion* a = run.Ancestor(q);
        NGramComparer c = MakeComparer(ng, run.CaseInsensitive(), true);
        c.SetFirstText(a ? a->GetShortcut() : q.Shortcut);
        c.SetSecondText(s.GetShortcut());
        float score = c.Score(false);
        // Written as a negation so that it is the exact opposite of the candidate test elsewhere:
        // a score equal to the threshold counts as broken.
        if (!(score > GetNGramThreshold(ng))) {
          // The parent's shortcut is escaped here because the finished reason goes into its cell
          // as markup.
          reason = a ? Fill("shortcut ngram value too low (%f) when comparing with parent (\"%s\" - %d) ",
                            {Real(score), XmlEscape(a->GetShortcut()), Num(a->GetCodeQuestion())})
                     : Fill("shortcut ngram value too low (%f)", {Real(score)});
        }
      }
    }
    if (!reason.empty()) {
      ++broken;
      // The id set is part of the result and is filled whether or not a report is wanted.
      data.brokenInheritedQuestions.insert(questionID);
      rows += Row({Cell(q.Shortcut), Cell(Num(questionID)), Cell(sourceShortcut), Cell(idText),
                   "<td>" + reason + "</td>"});
    } else {
      // Erasing a position that isn't in the set does nothing, so questions left out earlier need
      // no special care.
      run.campaignSet.erase(cp);
      run.sourceSet.erase(sp);
      // A matching that comes from a merged wave is written as a new one under this volume's ids.
      // An inherited matching from elsewhere isn't copied; it simply goes on holding.
      if (data.remadeFrom.count(questionID)) {
        data.newQuestionMatchings[questionID] = idText;
        data.newQuestionMatchingsBySource[idText] = questionID;
      }
    }
  }
  if (report) {
    const int total = static_cast<int>(data.inheritedQuestionMatchings.size());
    *report += "<h3>" + Fill("Checking inherited question matchings (%d) for validity in this volume",
                             {Num(total)}) + "</h3>\r\n";
    std::string head = Row({Cell("Broken inherited question matchings", true, 5)}) +
                       Row({Cell("Campaign Question", true, 2), Cell("Source Question", true, 2),
                            Cell("Reason", true)}) +
                       Row({Cell("Shortcut", true), Cell("ID", true), Cell("Shortcut", true),
                            Cell("ID", true), Cell("", true)});
    *report += FullTable(head, rows);
    *report += "<p class=\"note\">" +
               Fill("%d of %d inherited matchings are still valid in this volume",
                    {Num(total - broken), Num(total)}) + "</p>\r\n";
  }
}

// Collects the question and source id pairs that volumes of the same wave hold. Without
// includeSelfAndLater it stops at the volume itself and skips those that don't come before it;
// with it, the volume and its whole wave count. A volume in no wave adds nothing.
void GatherWaveMatchings(const CCampaign& campaign, const CVolume& volume, bool includeSelfAndLater,
                         std::multimap<std::int32_t, std::string>& out) {
  const nuvra_wave::CWave* wave = volume.Wave;
  if (!wave) return;
  for (const auto& other : wave->Volumes) {
    if (other.get() == &volume) {
      if (!includeSelfAndLater) break;
    } else if (!includeSelfAndLater && !campaign.IsVolumeBefore(other->VolumeID, volume.VolumeID)) {
      continue;
    }
    other->GetQuestionSourceIDs(volume.VolumeID, out);
  }
}

// Gathers the campaign positions that are open for matching. A question deleted in this wave or an
// earlier one is out, and so is one that another volume has already matched, given by `excluded`.
void CollectCampaignSet(const CCampaign& campaign, const CVolume& volume, std::int32_t waveID,
                        const std::set<std::int32_t>& excluded, std::set<int>& out) {
  out.clear();
  for (std::size_t i = 0; i < campaign.Questions.size(); ++i) {
    const CampaignQuestion& q = *campaign.Questions[i];
    if (q.QuestionID == kWaveQuestion) continue;
    if (q.DeletionWaveID == waveID || campaign.IsWaveBefore(q.DeletionWaveID, waveID)) continue;
    // The question that links to the main volume is exempt: it stays open here even if another
    // volume of the wave has matched it.
    if (excluded.count(q.QuestionID) && q.QuestionID != volume.MainVolumeLinkQuestionID) continue;
    out.insert(static_cast<int>(i));
  }
}

// The merged volumes up the ancestor chain, with their ids in the last
// merged wave's source.
void LoadMergedAncestors(const CVolume& volume, nuvra_wave::SVolumeReconcileData& data,
                         std::int32_t language) {
  // Ends after the root, or at a volume that names itself as its ancestor, where the walk would
  // otherwise never finish.
  for (const CVolume* a = volume.Ancestor; a; a = a->IsRoot() ? nullptr : a->Ancestor) {
    nuvra_wave::SMergedSourceIds ids;
    if (ReadMergedSourceIds(a->MetaData.SourceString, ids)) {
      auto last = std::make_shared<CQuestionnaire>();
      // When the last source is missing or unreadable the ids are still kept, without a
      // questionnaire. They can translate inherited ids in MatchQuestions, while MergedAt ignores
      // such an entry.
      if (!ids.lastSource.empty() &&
          ReadQuestionnaireFile(*last, ids.lastSource, 0, 1, static_cast<std::uint16_t>(language)))
        ids.lastQuestionnaire = std::move(last);
      data.mergedSources.emplace(a->VolumeID, std::move(ids));
    }
    if (a == a->Ancestor) break;
  }
}

// The merged ancestor whose matching of `questionID` holds at the volume, or
// null when it comes from an ordinary volume.
const nuvra_wave::SMergedSourceIds* MergedOrigin(const CVolume& volume, const nuvra_wave::SVolumeReconcileData& data,
                                                 std::int32_t questionID, std::int32_t& mergedID) {
  // Needs LoadMergedAncestors to have run before. With no merged volumes up the chain, the search
  // for the matching is saved.
  if (data.mergedSources.empty()) return nullptr;
  const nuvra_wave::CQuestionMatching* m = volume.FindQuestionMatchingAt(questionID, volume.VolumeID);
  // A matching that starts in this volume is its own and not inherited, so no merged wave is
  // behind it.
  if (!m || m->StartVolumeID == volume.VolumeID) return nullptr;
  const auto it = data.mergedSources.find(m->StartVolumeID);
  if (it == data.mergedSources.end()) return nullptr;
  // Set just when an origin is returned; on null the caller's value stays untouched.
  mergedID = it->first;
  return &it->second;
}

}  // namespace

// The results go to volume.ReconcileData: new pairs, broken inherited ones and what stays
// unmatched. The return value is the report alone, empty when no report is wanted. With
// unmatchedOnly the inherited matchings aren't checked, and whatever the wave has matched so far
// is left alone.
std::string MatchQuestions(const SReconcileContext& context, CVolume& volume, std::int32_t waveID,
                           bool unmatchedOnly, bool addNoNewQuestions,
                           const std::set<std::int32_t>& selected, bool useLibraries) {
  CCampaign& campaign = *context.campaign;
  const bool report = context.settings.createReport;
  std::string html;
  auto& data = volume.ReconcileData;
  // Earlier results of this volume are dropped first. MatchResponses reads mergedSources and
  // remadeFrom from here, so it has to run after this method and before the data is cleared again.
  data.Clear();
  // Stands in for a volume without a source. No source question is open then, and the open
  // campaign questions end up as unmatched. It is static because the run keeps a reference to it.
  static const CQuestionnaire kEmpty;
  const CQuestionnaire& source = volume.SourceQuestionnaire ? *volume.SourceQuestionnaire : kEmpty;
  // The values go in by position and must follow the order of the fields in SQuestionRun.
  SQuestionRun run{context, campaign, volume, source, data, CampaignLoopDepths(campaign),
                   SourceLoopDepths(source), {}, {}, UsesAncestorValues(volume), {}};
  // emplace keeps the first entry, so of two source questions with the same id the earlier one is
  // found.
  for (int p = 0; p < source.GetNbreQuestion(); ++p)
    data.sourceQuestionIndex.emplace(IdText(source.GetQuestion(p).GetCodeQuestion()), p);
  std::map<std::int32_t, int> positions;
  for (std::size_t i = 0; i < campaign.Questions.size(); ++i)
    positions[campaign.Questions[i]->QuestionID] = static_cast<int>(i);

  std::size_t remade = 0;  // inherited matchings made again under the volume's ids
  // An empty selection means no restriction. The selection limits the source side, not the
  // campaign questions.
  auto inSelection = [&](int sp) {
    return selected.empty() || selected.count(source.GetQuestion(sp).GetCodeQuestion());
  };
  if (!unmatchedOnly) {
    std::multimap<std::int32_t, std::string> earlier;
    // Volumes that come earlier in the wave have the first claim: a campaign question they matched
    // isn't open here.
    GatherWaveMatchings(campaign, volume, false, earlier);
    std::set<std::int32_t> excluded;
    for (const auto& e : earlier) excluded.insert(e.first);
    CollectCampaignSet(campaign, volume, waveID, excluded, run.campaignSet);
    for (int sp = 0; sp < source.GetNbreQuestion(); ++sp)
      if (inSelection(sp)) run.sourceSet.insert(sp);
    std::multimap<std::int32_t, std::string> inherited;
    // A root volume has nothing above it, so its own matchings that are valid at itself are the
    // ones to check.
    if (volume.IsRoot()) {
      for (const auto& m : volume.QuestionMatchings)
        if (volume.IsValidAt(m->StartVolumeID, m->EndVolumeID, volume.VolumeID))
          inherited.emplace(m->QuestionID, m->SourceID);
    } else {
      volume.GetQuestionSourceIDs(volume.VolumeID, inherited);
      // Has to come before the loop below, because MergedOrigin looks in the map that is filled
      // here.
      LoadMergedAncestors(volume, data, context.programLanguage);
    }
    for (const auto& [questionID, idText] : inherited) {
      // Entries with the source id "-1" are passed over, as RematchQuestion does when it gathers
      // the ids in use.
      if (idText == "-1") continue;
      // A merged wave's ids are the campaign's: its matching is checked under
      // the last merged wave's id, and one that wave did not hold is ended
      // there as the waves' own chain had it, not reported as broken.
      std::int32_t mergedID = 0;
      if (const auto* merged = MergedOrigin(volume, data, questionID, mergedID)) {
        // Noted before the id is looked up, so a question that the last merged wave didn't hold is
        // marked as well, and its responses are taken from the merged volume later.
        data.remadeFrom[questionID] = mergedID;
        const auto last = merged->questions.find(ParsedId(idText));
        if (last != merged->questions.end()) data.inheritedQuestionMatchings.emplace(last->second, questionID);
        continue;
      }
      data.inheritedQuestionMatchings.emplace(idText, questionID);
    }
    if (!data.inheritedQuestionMatchings.empty())
      CheckInheritedQuestions(run, positions, report ? &html : nullptr);
    // The check may already have written remade pairs into the map of new matchings. Their number
    // is kept so that the report counts just what the methods find.
    remade = data.newQuestionMatchings.size();
  } else {
    // Both sides are cut down by what the volumes of the wave hold, this one included: a source id
    // in use in any of them isn't offered again.
    std::multimap<std::int32_t, std::string> all;
    GatherWaveMatchings(campaign, volume, true, all);
    std::set<std::int32_t> excluded;
    std::set<std::string> sourceIDs;
    for (const auto& e : all) excluded.insert(e.first), sourceIDs.insert(e.second);
    CollectCampaignSet(campaign, volume, waveID, excluded, run.campaignSet);
    for (int sp = 0; sp < source.GetNbreQuestion(); ++sp)
      if (!sourceIDs.count(IdText(source.GetQuestion(sp).GetCodeQuestion())) && inSelection(sp))
        run.sourceSet.insert(sp);
  }

  if (report) html += "<h4>New question matchings for the volume</h4>\r\n";
  std::string rows;
  // Compares with the map as it was before a method ran, so each pair is listed under the method
  // that made it.
  auto addRows = [&](const std::map<std::int32_t, std::string>& before, const std::string& method) {
    for (const auto& [questionID, idText] : data.newQuestionMatchings) {
      if (before.count(questionID)) continue;
      const CampaignQuestion* q = campaign.FindQuestion(questionID);
      const SourceQuestion* s = FindSourceQuestion(source, idText);
      rows += Row({Cell(q ? q->Shortcut : ""), Cell(Num(questionID)),
                   Cell(s ? s->GetShortcut() : ""), Cell(idText), Cell(method)});
    }
  };
  // With one side empty no pair is possible, and the methods would work for nothing.
  if (!run.campaignSet.empty() && !run.sourceSet.empty()) {
    const auto& methods = volume.QuestionMatchingMethods;
    if (!volume.IsMatchingStrict) {
      // The methods run in the volume's order on what the previous ones left open, so an earlier
      // method's pair is never undone by a later one. Code 4 does nothing by itself.
      for (auto code : methods) {
        auto before = data.newQuestionMatchings;
        switch (code) {
          case 0: run.ByCode(false, data.newQuestionMatchings, data.newQuestionMatchingsBySource, run.campaignSet, run.sourceSet); break;
          case 7: run.ByCode(true, data.newQuestionMatchings, data.newQuestionMatchingsBySource, run.campaignSet, run.sourceSet); break;
          case 6: run.ByOrder(data.newQuestionMatchings, data.newQuestionMatchingsBySource, run.campaignSet, run.sourceSet); break;
          case 1: case 2: case 3: case 5: run.ByCaption(static_cast<int>(code), useLibraries); break;
          default: break;
        }
        if (report) addRows(before, LowerName(GetQuestionMethodName(static_cast<int>(code))));
      }
    } else {
      run.Strict(methods, useLibraries);
      if (report) addRows({}, JoinLowerNames(methods, true));
    }
  }
  if (report) {
    if (!rows.empty()) {
      std::string head = Row({Cell("Campaign Questions", true, 2), Cell("Source Questions", true, 2),
                              Cell("Reason", true)}) +
                         Row({Cell("Shortcut", true), Cell("ID", true), Cell("Shortcut", true),
                              Cell("ID", true), Cell("", true)});
      html += FullTable(head, rows);
    }
    // Can't go below zero, as pairs are added to the map after `remade` is taken but never removed
    // here.
    const auto n = data.newQuestionMatchings.size() - remade;
    html += "<p class=\"note\">" +
            Fill(n == 1 ? "%d new question matching  made" : "%d new question matchings were made",
                 {Num(static_cast<long>(n))}) + "</p>\r\n";
  }
  std::string unmatchedRows;
  // The loop runs without a report too, because the set of unmatched ids is part of the result.
  for (int cp : run.campaignSet) {
    data.unmatchedCampaignQuestions.insert(run.CQ(cp).QuestionID);
    unmatchedRows += Row({Cell(run.CQ(cp).Shortcut), Cell(Num(run.CQ(cp).QuestionID))});
  }
  if (report) {
    html += "<h4>The following campaign questions could not be matched in this volume:</h4>\r\n";
    if (!run.campaignSet.empty()) html += HalfTable("Shortcut", "ID", unmatchedRows);
    const auto n = run.campaignSet.size();
    // The second argument is the plural ending: 1 gives "question", 0 or 2 gives "questions".
    html += "<p class=\"note\">" + Fill("%d campaign question%s could not be matched in this volume.",
                                        {Num(static_cast<long>(n)), n == 1 ? "" : "s"}) + "</p>\r\n";
  }
  unmatchedRows.clear();
  for (int sp : run.sourceSet) {
    data.unmatchedSourceQuestions.push_back(IdText(run.SQ(sp).GetCodeQuestion()));
    unmatchedRows += Row({Cell(run.SQ(sp).GetShortcut()), Cell(Num(run.SQ(sp).GetCodeQuestion()))});
  }
  if (report) {
    // The flag just chooses the wording of the heading; no question is added to the campaign in
    // this method.
    html += addNoNewQuestions
                ? "<h4>The following source questions in this volume could not be matched. They "
                  "were not added to the campaign as the option 'do not add any new questions' is "
                  "set to true.</h4>\r\n"
                : "<h4>The following source questions in this volume could not be matched and were "
                  "added as new campaign questions:</h4>\r\n";
    if (!run.sourceSet.empty()) html += HalfTable("Shortcut", "ID", unmatchedRows);
    const auto n = run.sourceSet.size();
    html += "<p class=\"note\">" +
            Fill(n == 1 ? "%d source question in this volume was added as a new campaign question."
                        : "%d source questions in this volume were added as new campaign questions.",
                 {Num(static_cast<long>(n))}) + "</p>\r\n";
  }
  return report ? html : std::string();
}

// Finds a source id for one question. On success it is in `out` and the caller has to store it; no
// matching is changed here. Texts must be equal apart from case, as no n-gram scores are used, and
// question types and loop depths aren't compared.
bool RematchQuestion(const SReconcileContext& context, CVolume& volume, CampaignQuestion& question,
                     std::string& out) {
  out.clear();
  CCampaign& campaign = *context.campaign;
  auto& data = volume.ReconcileData;
  // This clears the results of an earlier MatchQuestions for the whole volume, not just those of
  // this question.
  data.Clear();
  if (!volume.SourceQuestionnaire) return false;
  const CQuestionnaire& source = *volume.SourceQuestionnaire;
  for (int p = 0; p < source.GetNbreQuestion(); ++p)
    data.sourceQuestionIndex.emplace(IdText(source.GetQuestion(p).GetCodeQuestion()), p);
  // A matching that already holds here wins without any method being tried, provided its source
  // question still exists.
  if (auto* m = volume.FindQuestionMatchingAt(question.QuestionID, volume.VolumeID);
      m && data.sourceQuestionIndex.count(m->SourceID)) {
    out = m->SourceID;
    return true;
  }
  std::multimap<std::int32_t, std::string> gathered;
  volume.GetQuestionSourceIDs(volume.VolumeID, gathered);
  // Source ids used by other questions at this volume aren't offered a second time.
  std::set<std::string> taken;
  for (const auto& g : gathered)
    if (g.second != "-1") taken.insert(g.second);
  // The first source question in order that satisfies the methods is taken; there is no ranking.
  for (int p = 0; p < source.GetNbreQuestion(); ++p) {
    const SourceQuestion& s = source.GetQuestion(p);
    const std::string id = IdText(s.GetCodeQuestion());
    if (taken.count(id)) continue;
    // Strict starts from true and one failing method ends it; otherwise it starts from false and
    // one method that holds is enough.
    bool result = volume.IsMatchingStrict != 0;
    bool any = false;
    for (auto code : volume.QuestionMatchingMethods) {
      bool holds = false;
      switch (code) {
        case 0: {
          CVolume* appearance = campaign.FindVolume(question.AppearanceVolumeID);
          auto* m = appearance ? appearance->FindQuestionMatching(question.QuestionID) : nullptr;
          holds = m && EqualNoCase(m->SourceID, id);
          break;
        }
        case 1: holds = EqualNoCase(question.Shortcut, s.GetShortcut()); break;
        case 2:
        case 3: {
          // Long captions are compared the way short ones are.
          bool decided = false;
          for (const auto& caption : question.Captions) {
            const std::string& mine = code == 2 ? caption->ShortCaption : caption->LongCaption;
            if (mine.empty()) continue;
            const auto language = static_cast<std::uint32_t>(caption->LanguageID);
            holds = EqualNoCase(mine, code == 2 ? s.GetLocalisedShortCaption(language)
                                                : s.GetLocalisedLongCaption(language));
            decided = true;
          }
          if (!decided) holds = false;
          break;
        }
        case 4: continue;  // leaves the running result as it is
        case 5: holds = EqualNoCase(question.UserData, s.GetUserData()); break;
        // Order counts from one, `p` from zero.
        case 6: holds = question.Order == p + 1; break;
        case 7: holds = question.QuestionID == s.GetCodeQuestion(); break;
        default: holds = false; break;
      }
      // Not reached for code 4, which goes on to the next method above. `any` therefore says
      // whether a real test was made.
      any = true;
      if (!volume.IsMatchingStrict && holds) {
        result = true;
        break;
      }
      if (volume.IsMatchingStrict && !holds) {
        result = false;
        break;
      }
    }
    // A strict list that is empty or holds nothing but 4 would otherwise accept the first free
    // source question untested.
    if (volume.IsMatchingStrict && !any) result = false;
    if (result) {
      out = id;
      return true;
    }
  }
  return false;
}

// ---- Responses ----

std::string CampaignEntryKey(const CampaignQuestion& question, int position) {
  // A position outside the list is allowed and gives a generated number instead of a response's
  // code.
  CModality* r = position >= 0 && position < static_cast<int>(question.Modalities.size())
                     ? question.Modalities[position]
                     : nullptr;
  if (r && !r->EntryCode.empty()) return r->EntryCode;
  // The extra answers for "don't know" and a semi-open question count towards the width. Nine
  // responses and a "don't know" make 10, so the width is 2 and position 0 gives "01".
  long x = static_cast<long>(question.Modalities.size()) + (question.IsDontKnow ? 1 : 0) +
           (question.IsSemiOpen ? 1 : 0);
  // The number of decimal digits of x. Zero is handled apart because its logarithm is minus
  // infinity.
  int width = x == 0 ? 1 : static_cast<int>(std::floor(std::log10(static_cast<double>(x)))) + 1;
  char buffer[32];
  // The cap of 12 keeps the padded number well within the buffer.
  std::snprintf(buffer, sizeof buffer, "%0*d", std::min(width, 12), position + 1);
  return buffer;
}

namespace {

// Does for the responses of one question what SQuestionRun does for the questions of a volume. The
// method numbers differ: here 3 is the order and 6 the literal id, there 6 is the order and 7 the
// literal id. Responses have no type or depth to compare.
struct SResponseRun {
  const SReconcileContext& context;
  CCampaign& campaign;
  CVolume& volume;
  CampaignQuestion& question;
  const SourceQuestion& source;
  nuvra_wave::SQuestionReconcileData& data;  // TextsByID: new pairs; IDsByText: source index
  std::set<int> campaignSet, sourceSet;
  // From ModalityID to position in question.Modalities, for turning the ids stored in matchings
  // back into places.
  std::map<std::int32_t, int> positionByID;
  bool ancestorValues = false;
  const SourceQuestion* ancestorQuestion = nullptr;

  CModality& CR(int p) const { return *question.Modalities[p]; }
  const ::CModalite& SR(int p) const { return source.GetModalite(p); }
  bool CaseInsensitive() const { return !volume.CaseSensitiveMatching; }

  // The ancestor's source response for a campaign response, or null. Nothing is kept between
  // calls, so each key that is read looks it up again.
  const ::CModalite* AncestorResponse(int cp) const {
    if (!ancestorValues || !ancestorQuestion) return nullptr;
    // A merged ancestor's response is read through the last merged wave's ids.
    if (!volume.ReconcileData.mergedSources.empty())
      return GetAncestorSourceResponse(volume, question.QuestionID, CR(cp).ModalityID,
                                       context.programLanguage);
    auto* m = volume.Ancestor->FindModalityMatchingAt(CR(cp).ModalityID, volume.Ancestor->VolumeID);
    return m ? FindSourceResponse(*ancestorQuestion, m->ModalitySourceID) : nullptr;
  }

  void Record(int cp, int sp, std::map<std::int32_t, std::string>& pairs, std::set<int>& cs,
              std::set<int>& ss) {
    // Stored under the campaign id with the source code as text, the same form the index and the
    // inherited matchings use.
    pairs[CR(cp).ModalityID] = IdText(SR(sp).GetCode());
    cs.erase(cp);
    ss.erase(sp);
  }
  void Record(int cp, int sp) { Record(cp, sp, data.TextsByID, campaignSet, sourceSet); }

  // The left text by kind: 1 entry code, 2 short caption, 5 user data. As with questions, an
  // ancestor's value replaces the campaign's own even when it is empty.
  std::string LeftKey(int kind, int cp, bool fallback) const {
    const ::CModalite* a = AncestorResponse(cp);
    switch (kind) {
      case 1:
        if (a) {
          // The place in the ancestor question is needed because SourceEntryKey falls back on the
          // position when the response has no entry code.
          int index = -1;
          ancestorQuestion->FindModaliteById(a->GetCode(), index);
          return SourceEntryKey(*a, index);
        }
        return CampaignEntryKey(question, cp);
      case 2:
        return a ? SourceResponseShort(*a, fallback) : CampaignResponseShort(CR(cp), fallback);
      case 5: return a ? a->GetUserData() : CR(cp).UserData;
      default: return {};
    }
  }
  // The key for the first method of a strict run. An ancestor's caption is read in the campaign's
  // compare language here, while LeftKey reads it in the source's.
  std::string CandidateKey(int kind, int cp) const {
    const ::CModalite* a = AncestorResponse(cp);
    if (kind == 2 && a)
      return a->GetLocalisedShortCaption(static_cast<std::uint32_t>(CompareLanguages().campaign));
    return LeftKey(kind, cp, false);
  }
  std::string RightKey(int kind, int sp, bool fallback) const {
    switch (kind) {
      case 1: return SourceEntryKey(SR(sp), sp);
      case 2: return SourceResponseShort(SR(sp), fallback);
      case 5: return SR(sp).GetUserData();
      default: return {};
    }
  }

  void ByInternalCode(std::map<std::int32_t, std::string>& pairs, std::set<int>& cs,
                      std::set<int>& ss) {
    // The volume is the one in which the question first appeared, the same for all its responses.
    // Without it there are no earlier codes to go by.
    CVolume* appearance = campaign.FindVolume(question.AppearanceVolumeID);
    if (!appearance) return;
    for (int cp : std::vector<int>(cs.begin(), cs.end())) {
      auto* m = appearance->FindModalityMatching(CR(cp).ModalityID);
      if (!m) continue;
      auto it = data.IDsByText.find(m->ModalitySourceID);
      if (it != data.IDsByText.end() && ss.count(it->second)) Record(cp, it->second, pairs, cs, ss);
    }
  }
  void ByLiteral(std::map<std::int32_t, std::string>& pairs, std::set<int>& cs,
                 std::set<int>& ss) {
    for (int cp : std::vector<int>(cs.begin(), cs.end())) {
      auto it = data.IDsByText.find(IdText(CR(cp).ModalityID));
      if (it != data.IDsByText.end() && ss.count(it->second)) Record(cp, it->second, pairs, cs, ss);
    }
  }
  void ByOrder(std::map<std::int32_t, std::string>& pairs, std::set<int>& cs, std::set<int>& ss) {
    for (int cp : std::vector<int>(cs.begin(), cs.end())) {
      // ModalityOrder is used as a source position as it stands, without the step of one that a
      // question's Order needs. The test in ss keeps values outside the source away from SR.
      int sp = CR(cp).ModalityOrder;
      if (ss.count(sp)) Record(cp, sp, pairs, cs, ss);
    }
  }
  // Pairs entry codes by their number, so "01" meets "1". Responses without a code take part with
  // the number generated from their position. Those with a code that isn't a number are left for
  // the similarity pass that follows in RunMethod.
  void ByEntryCode() {
    std::vector<std::pair<int, long>> left, right;
    long v = 0;
    for (int cp : campaignSet)
      if (CR(cp).EntryCode.empty() || NumericCode(CR(cp).EntryCode, v))
        if (NumericCode(CampaignEntryKey(question, cp), v)) left.emplace_back(cp, v);
    for (int sp : sourceSet)
      if (SR(sp).GetEntryCode().empty() || NumericCode(SR(sp).GetEntryCode(), v))
        if (NumericCode(SourceEntryKey(SR(sp), sp), v)) right.emplace_back(sp, v);
    for (const auto& [cp, value] : left) {
      // Several source responses may have the same number. The first one still free is taken and
      // removed, so the next campaign response with that number gets the next one.
      for (auto it = right.begin(); it != right.end(); ++it) {
        if (it->second != value) continue;
        Record(cp, it->first);
        right.erase(it);
        break;
      }
    }
  }
  void BySimilarity(int kind, bool libraries) {
    if (kind != 1 && kind != 2 && kind != 5) return;
    // Entry codes aren't captions, so the libraries are never used for them.
    const bool withLibraries = libraries && kind != 1;
    SPairScan scan;
    scan.left.assign(campaignSet.begin(), campaignSet.end());
    scan.right.assign(sourceSet.begin(), sourceSet.end());
    // Fallback languages are read only when no libraries are in play.
    scan.leftText = [&, kind, withLibraries](int p) { return LeftKey(kind, p, !withLibraries); };
    scan.rightText = [&, kind, withLibraries](int p) { return RightKey(kind, p, !withLibraries); };
    scan.commit = [&](int cp, int sp) { Record(cp, sp); };
    scan.caseInsensitive = CaseInsensitive();
    // Without libraries, equal texts pair even if their grams wouldn't give a full score.
    scan.exactTextFirst = !withLibraries;
    // Group type 0 holds response captions in this use, while the questions' shortcuts ask for
    // type 1. The last argument is an empty filter, as any two responses may meet.
    if (withLibraries && kind == 2)
      scan.extra = SQuestionRun::MakeLibraryCandidates(
          context, CaseInsensitive(), 0, [&](int p) { return LeftKey(2, p, false); },
          [&](int p) { return RightKey(2, p, false); }, nullptr);
    ScanBestPairs(scan, context.settings.ngram);
  }

  // Confirms one pair for one method, like PairTest of the questions, and leaves the run
  // unchanged.
  bool PairTest(int method, int cp, int sp) const {
    const ::CModalite& s = SR(sp);
    const ::CModalite* a = AncestorResponse(cp);
    const SNGramSettings& ng = context.settings.ngram;
    auto similar = [&](const std::string& x, const std::string& y) {
      return NGramSimilar(x, y, CaseInsensitive(), false, ng);
    };
    switch (method) {
      case 0: {
        CVolume* appearance = campaign.FindVolume(question.AppearanceVolumeID);
        auto* m = appearance ? appearance->FindModalityMatching(CR(cp).ModalityID) : nullptr;
        return m && EqualNoCase(m->ModalitySourceID, IdText(s.GetCode()));
      }
      case 1: {
        const std::string l = LeftKey(1, cp, false), r = RightKey(1, sp, false);
        long x = 0, y = 0;
        // Equal numbers are enough: "01" and "1" hold although their texts differ. Codes that
        // aren't both numbers are compared by similarity instead.
        if (ParseLong(l, x) && ParseLong(r, y) && !l.empty() && !r.empty() && x == y) return true;
        return similar(l, r);
      }
      case 2:
        return similar(a ? SourceResponseShort(*a, false) : CampaignResponseShort(CR(cp), false),
                       SourceResponseShort(s, false));
      case 3: {
        auto it = data.IDsByText.find(IdText(s.GetCode()));
        // The order is compared with the position in the index, which for a repeated code is that
        // of its first response.
        return it != data.IDsByText.end() && CR(cp).ModalityOrder == it->second;
      }
      case 4: return true;
      case 5: return similar(a ? a->GetUserData() : CR(cp).UserData, s.GetUserData());
      case 6: return CR(cp).ModalityID == s.GetCode();
      default: return false;
    }
  }

  void RunMethod(int code, bool libraries) {
    switch (code) {
      case 0: ByInternalCode(data.TextsByID, campaignSet, sourceSet); break;
      // Two passes: numbers first, then the similarity of the codes for what is still open. The
      // libraries are switched off for the second pass.
      case 1: ByEntryCode(); BySimilarity(1, false); break;
      case 2: case 5: BySimilarity(code, libraries); break;
      case 3: ByOrder(data.TextsByID, campaignSet, sourceSet); break;
      case 6: ByLiteral(data.TextsByID, campaignSet, sourceSet); break;
      default: break;
    }
  }

  // The list must come without code 4, which MatchResponses removes. The tests for a single method
  // below can therefore go by the size alone.
  void Strict(const std::vector<int>& methods, bool libraries) {
    auto has = [&](int m) { return std::find(methods.begin(), methods.end(), m) != methods.end(); };
    if (has(0) || has(6) || has(3)) {
      // The order proposes first, then the appearance code, then the literal id. The proposals are
      // made on copies, so a rejected pair leaves both responses open.
      int anchor = has(3) ? 3 : has(0) ? 0 : 6;
      std::map<std::int32_t, std::string> pairs;
      std::set<int> cs = campaignSet, ss = sourceSet;
      if (anchor == 3) ByOrder(pairs, cs, ss);
      else if (anchor == 0) ByInternalCode(pairs, cs, ss);
      else ByLiteral(pairs, cs, ss);
      for (const auto& [modalityID, idText] : pairs) {
        auto cp = positionByID.find(modalityID);
        auto sp = data.IDsByText.find(idText);
        if (cp == positionByID.end() || sp == data.IDsByText.end()) continue;
        bool ok = true;
        for (int m : methods)
          if (m != anchor && !PairTest(m, cp->second, sp->second)) {
            ok = false;
            break;
          }
        if (ok) Record(cp->second, sp->second);
      }
      return;
    }
    if (methods.size() == 1 && (methods[0] == 2 || methods[0] == 5)) {
      BySimilarity(methods[0], libraries);
      return;
    }
    if (methods.size() == 1 && methods[0] == 1) {
      // Entry code alone: the same passes as the non-strict method.
      RunMethod(1, false);
      return;
    }
    // From here on at least two methods are given or none of them is a text method. The first text
    // method ranks the candidates, the others confirm them.
    std::vector<int> abc;
    for (int m : methods)
      if ((m == 2 || m == 5 || m == 1) && abc.size() < 3) abc.push_back(m);
    if (abc.empty()) return;
    const int a = abc[0];
    NGramComparer base = MakeComparer(context.settings.ngram, CaseInsensitive(), false);
    std::map<int, NGramComparer::SPrepared> prepared;
    for (int sp : sourceSet) prepared.emplace(sp, base.Prepare(RightKey(a, sp, false)));
    const float threshold = GetNGramThreshold(context.settings.ngram);
    for (int cp : std::vector<int>(campaignSet.begin(), campaignSet.end())) {
      NGramComparer c = base;
      c.SetFirstText(CandidateKey(a, cp));
      CandidateList list(threshold);
      // Responses are scored one by one without a pair index. Those already taken have left
      // sourceSet, so no further test is needed, and the recording happens after this loop has
      // ended.
      for (int sp : sourceSet) {
        c.SetSecondPrepared(prepared.at(sp));
        list.Add(c.Score(false), sp);
      }
      int sp = -1;
      float score = 0;
      // The best candidate that passes the other methods is recorded. If none passes, the response
      // stays open.
      for (bool more = list.First(sp, score); more; more = list.Next(sp, score)) {
        bool all = true;
        for (std::size_t k = 1; k < abc.size() && all; ++k) all = PairTest(abc[k], cp, sp);
        if (all) {
          Record(cp, sp);
          break;
        }
      }
    }
  }
};

// `remake`: the matchings come from a merged wave and are made again here.
void CheckInheritedResponses(SResponseRun& run, const std::map<std::string, std::int32_t>& inherited,
                             bool remake, std::string* report) {
  // The counterpart of CheckInheritedQuestions with fewer tests: the source response has to exist,
  // and with n-gram analysis switched on its short caption must be similar enough. The captions
  // are read without the fallback language.
  const SNGramSettings& ng = run.context.settings.ngram;
  std::string rows;
  int broken = 0;
  for (const auto& [idText, modalityID] : inherited) {
    auto cpIt = run.positionByID.find(modalityID);
    if (cpIt == run.positionByID.end()) continue;
    const int cp = cpIt->second;
    std::string reason, sourceCaption;
    auto si = run.data.IDsByText.find(idText);
    int sp = -1;
    if (si == run.data.IDsByText.end()) {
      reason = Fill("source response with that ID (%s) doesn't exist", {idText});
    } else {
      sp = si->second;
      sourceCaption = SourceResponseShort(run.SR(sp), false);
      if (ng.enableNGramAnalysis) {
        const ::CModalite* a = run.AncestorResponse(cp);
        NGramComparer c = MakeComparer(ng, run.CaseInsensitive(), true);
        c.SetFirstText(a ? SourceResponseShort(*a, false) : CampaignResponseShort(run.CR(cp), false));
        c.SetSecondText(sourceCaption);
        float score = c.Score(false);
        if (!(score > GetNGramThreshold(ng)))
          reason = a ? Fill("short caption ngram value too low (%f) when comparing with parent (\"%s\" - %d) ",
                            {Real(score), XmlEscape(SourceResponseShort(*a, false)), Num(a->GetCode())})
                     : Fill("short caption ngram value too low (%f)", {Real(score)});
      }
    }
    if (!reason.empty()) {
      ++broken;
      // FirstIDs holds the campaign ids of broken inherited matchings. MatchResponses looks
      // through it again at the end.
      run.data.FirstIDs.insert(modalityID);
      rows += Row({Cell(CampaignResponseShort(run.CR(cp), false)), Cell(Num(modalityID)),
                   Cell(sourceCaption), Cell(idText), "<td>" + reason + "</td>"});
    } else {
      // A pair that holds is closed on both sides before the methods run, so they can't give
      // either response to another one.
      run.campaignSet.erase(cp);
      run.sourceSet.erase(sp);
      if (remake) run.data.TextsByID[modalityID] = idText;
    }
  }
  if (report) {
    const int total = static_cast<int>(inherited.size());
    *report += "<h4>" + Fill("Checking %d inherited response matching%s for validity in this volume",
                             {Num(total), total == 1 ? "" : "s"}) + "</h4>\r\n";
    if (!rows.empty()) {
      std::string head = Row({Cell("Broken inherited response matchings", true, 5)}) +
                         Row({Cell("Campaign Response", true, 2), Cell("Source Response", true, 2),
                              Cell("Reason", true)}) +
                         Row({Cell("Short Caption", true), Cell("ID", true),
                              Cell("Short Caption", true), Cell("ID", true), Cell("", true)});
      *report += FullTable(head, rows);
    }
    *report += "<p class=\"note\">" +
               Fill("%d of %d inherited matchings are still valid in this volume",
                    {Num(total - broken), Num(total)}) + "</p>\r\n";
  }
}

}  // namespace

// Fills question.ReconcileData: TextsByID gets the new pairs, FirstIDs the broken inherited ones,
// SecondIDs the unmatched campaign responses and Texts the unmatched source codes. It returns the
// report, or an empty text without one.
std::string MatchResponses(const SReconcileContext& context, CVolume& volume,
                           CampaignQuestion& question, const SourceQuestion& source,
                           std::int32_t waveID, bool useLibraries) {
  CCampaign& campaign = *context.campaign;
  const bool report = context.settings.createReport;
  std::string html;
  if (report)
    html += "<h3 class=\"question\">" +
            Fill("Question \"%s\" (ID %d)", {XmlEscape(question.Shortcut), Num(question.QuestionID)}) +
            "</h3>\r\n";
  std::vector<int> methods;
  // Code 4 makes no pairs and is taken out, so that it neither counts as a method nor upsets the
  // strict run.
  for (auto m : volume.ResponseMatchingMethods)
    if (m != 4) methods.push_back(static_cast<int>(m));
  auto& data = question.ReconcileData;
  data.Clear();
  // Without a method nothing is checked or listed. The question's data is already cleared, and the
  // report holds just the heading.
  if (methods.empty()) return report ? html : std::string();

  SResponseRun run{context, campaign, volume, question, source, data, {}, {}, {},
                   UsesAncestorValues(volume), nullptr};
  if (run.ancestorValues)
    run.ancestorQuestion = GetAncestorSourceQuestion(volume, question.QuestionID, context.programLanguage);
  // The first of several responses with the same code is kept in the index.
  for (int p = 0; p < source.GetNbreModalite(); ++p)
    data.IDsByText.emplace(IdText(source.GetModalite(p).GetCode()), p);
  for (std::size_t i = 0; i < question.Modalities.size(); ++i)
    run.positionByID.emplace(question.Modalities[i]->ModalityID, static_cast<int>(i));
  CollectUnmatchedCampaignResponses(campaign, question, waveID, run.campaignSet);
  CollectUnmatchedSourceResponses(source, run.sourceSet);

  std::map<std::string, std::int32_t> inherited;
  // Filled by MatchQuestions when the question's matching came from a merged wave. The response
  // matchings then need the same treatment as the question's.
  const auto remade = volume.ReconcileData.remadeFrom.find(question.QuestionID);
  const bool fromMerged = remade != volume.ReconcileData.remadeFrom.end();
  if (fromMerged) {
    // The merged wave's matchings, ended there, under the last merged wave's ids.
    const auto& ids = volume.ReconcileData.mergedSources.at(remade->second);
    std::map<std::string, std::int32_t> held;
    if (const CVolume* merged = campaign.FindVolume(remade->second))
      merged->GetModalityIDsBySourceID(merged->VolumeID, question.QuestionID, held, true);
    // Each id is translated into the one of the last merged wave. A response that wave didn't hold
    // drops out here and isn't reported as broken.
    for (const auto& [idText, modalityID] : held)
      if (const auto last = ids.responses.find(ParsedId(idText)); last != ids.responses.end())
        inherited.emplace(last->second, modalityID);
  } else {
    volume.GetModalityIDsBySourceID(volume.VolumeID, question.QuestionID, inherited, true);
  }
  if (!inherited.empty()) CheckInheritedResponses(run, inherited, fromMerged, report ? &html : nullptr);
  // Remade matchings are already in the map, so their number is taken off the count of new ones
  // later.
  const std::size_t remadeResponses = data.TextsByID.size();

  if (report) html += "<h4>New response matchings for the question</h4>\r\n";
  std::string rows;
  auto addRows = [&](const std::map<std::int32_t, std::string>& before, const std::string& method) {
    for (const auto& [modalityID, idText] : data.TextsByID) {
      if (before.count(modalityID)) continue;
      auto cp = run.positionByID.find(modalityID);
      const ::CModalite* s = FindSourceResponse(source, idText);
      rows += Row({Cell(cp != run.positionByID.end() ? CampaignResponseShort(run.CR(cp->second), false) : ""),
                   Cell(Num(modalityID)), Cell(s ? SourceResponseShort(*s, false) : ""), Cell(idText),
                   Cell(method)});
    }
  };
  if (!run.campaignSet.empty() && !run.sourceSet.empty()) {
    if (!volume.IsMatchingStrict) {
      for (int code : methods) {
        // A copy of the pairs made so far, from which addRows tells what this method added.
        auto before = data.TextsByID;
        run.RunMethod(code, useLibraries);
        if (report) addRows(before, LowerName(GetModalityMethodName(code)));
      }
    } else {
      run.Strict(methods, useLibraries);
      if (report) addRows({}, JoinLowerNames(volume.ResponseMatchingMethods, false));
    }
  }
  if (report && !rows.empty()) {
    std::string head = Row({Cell("Campaign Responses", true, 2), Cell("Source Responses", true, 2),
                            Cell("Reason", true)}) +
                       Row({Cell("Short Caption", true), Cell("ID", true), Cell("Short Caption", true),
                            Cell("ID", true), Cell("", true)});
    html += FullTable(head, rows);
    const auto n = data.TextsByID.size() - remadeResponses;
    html += "<p class=\"note\">" +
            Fill(n == 1 ? "%d new response matching was made" : "%d new response matchings were made",
                 {Num(static_cast<long>(n))}) + "</p>\r\n";
  }
  std::string unmatchedRows;
  // The ids are collected even when no report is made.
  for (int cp : run.campaignSet) {
    data.SecondIDs.insert(run.CR(cp).ModalityID);
    unmatchedRows += Row({Cell(CampaignResponseShort(run.CR(cp), false)), Cell(Num(run.CR(cp).ModalityID))});
  }
  if (report) {
    html += "<h4>The following campaign responses could not be matched in this question:</h4>\r\n";
    if (!run.campaignSet.empty()) html += HalfTable("Short Caption", "ID", unmatchedRows);
    const auto n = run.campaignSet.size();
    html += "<p class=\"note\">" + Fill("%d campaign response%s of this question could not be matched.",
                                        {Num(static_cast<long>(n)), n == 1 ? "" : "s"}) + "</p>\r\n";
  }
  unmatchedRows.clear();
  for (int sp : run.sourceSet) {
    data.Texts.push_back(IdText(run.SR(sp).GetCode()));
    unmatchedRows += Row({Cell(SourceResponseShort(run.SR(sp), false)), Cell(Num(run.SR(sp).GetCode()))});
  }
  if (report) {
    html += "<h4>The following source responses in this question could not be matched and were "
            "added as new campaign responses:</h4>\r\n";
    if (!run.sourceSet.empty()) html += HalfTable("Short Caption", "ID", unmatchedRows);
    const auto n = run.sourceSet.size();
    html += "<p class=\"note\">" + Fill("%d campaign response%s created for this question.",
                                        {Num(static_cast<long>(n)), n == 1 ? "" : "s"}) + "</p>\r\n";
  }
  // A broken inherited matching made again to the same source stays as it was.
  if (!volume.IsRoot()) {
    // Loops over a copy, because entries are erased from FirstIDs on the way.
    for (std::int32_t modalityID : std::set<std::int32_t>(data.FirstIDs)) {
      auto* m = volume.FindModalityMatchingAt(modalityID, volume.VolumeID);
      auto it = data.TextsByID.find(modalityID);
      // If the inherited matching to "12" was found broken and a method then chose "12" again,
      // both the new pair and the broken mark are dropped. The inherited matching thus goes on,
      // and no new one with the same content begins here.
      if (m && it != data.TextsByID.end() && EqualNoCase(it->second, m->ModalitySourceID)) {
        data.TextsByID.erase(it);
        data.FirstIDs.erase(modalityID);
      }
    }
  }
  return report ? html : std::string();
}

// Works like RematchQuestion for a single response: an existing valid matching first, then the
// first free source response that satisfies the methods. The result is in `out`, and storing it is
// left to the caller.
bool RematchResponse(const SReconcileContext& context, CVolume& volume, CampaignQuestion& question,
                     const CModality& response, std::string& out, const SourceQuestion& source) {
  out.clear();
  CCampaign& campaign = *context.campaign;
  auto& data = question.ReconcileData;
  // Clears what MatchResponses left in this question's data, including the pairs of its other
  // responses.
  data.Clear();
  for (int p = 0; p < source.GetNbreModalite(); ++p)
    data.IDsByText.emplace(IdText(source.GetModalite(p).GetCode()), p);
  if (auto* m = volume.FindModalityMatchingAt(response.ModalityID, volume.VolumeID);
      m && data.IDsByText.count(m->ModalitySourceID)) {
    out = m->ModalitySourceID;
    return true;
  }
  std::map<std::int32_t, std::string> gathered;
  volume.GetModalitySourceIDs(volume.VolumeID, question.QuestionID, gathered, true);
  std::set<std::string> taken;
  for (const auto& g : gathered) taken.insert(g.second);
  // Found by address, so `response` must be the object held in question.Modalities. A copy would
  // give -1, and the tests for entry code and order would work with that.
  int position = -1;
  for (std::size_t i = 0; i < question.Modalities.size(); ++i)
    if (question.Modalities[i] == &response) position = static_cast<int>(i);
  for (int p = 0; p < source.GetNbreModalite(); ++p) {
    const ::CModalite& s = source.GetModalite(p);
    const std::string id = IdText(s.GetCode());
    if (taken.count(id)) continue;
    // Strict needs all tests to hold, otherwise one is enough; `any` again keeps a list without
    // real tests from accepting anything in strict mode.
    bool result = volume.IsMatchingStrict != 0;
    bool any = false;
    for (auto code : volume.ResponseMatchingMethods) {
      bool holds = false;
      switch (code) {
        case 0: {
          // The appearance volume is taken from the response itself here, as a response may have
          // been added later than its question.
          CVolume* appearance = campaign.FindVolume(response.AppearanceVolumeID);
          holds = appearance && appearance->FindModalityMatchingBySource(response.ModalityID, id);
          break;
        }
        case 1: holds = EqualNoCase(CampaignEntryKey(question, position), SourceEntryKey(s, p)); break;
        case 2: {
          bool decided = false;
          for (const auto& caption : response.Captions) {
            if (caption->ShortCaption.empty()) continue;
            holds = EqualNoCase(caption->ShortCaption,
                                s.GetLocalisedShortCaption(static_cast<std::uint32_t>(caption->LanguageID)));
            decided = true;
          }
          if (!decided) holds = false;
          break;
        }
        // Compares the place in the campaign's list with the place in the source, both from zero.
        case 3: holds = position == p; break;
        case 4: continue;
        case 5: holds = EqualNoCase(response.UserData, s.GetUserData()); break;
        case 6: holds = s.GetCode() == response.ModalityID; break;
        default: holds = false; break;
      }
      any = true;
      if (!volume.IsMatchingStrict && holds) {
        result = true;
        break;
      }
      if (volume.IsMatchingStrict && !holds) {
        result = false;
        break;
      }
    }
    if (volume.IsMatchingStrict && !any) result = false;
    if (result) {
      out = id;
      return true;
    }
  }
  return false;
}

// The campaign and the source test must stay alike, since a pair of questions is judged by one on
// each side.
bool QuestionHasResponses(const CampaignQuestion& q) { return q.QuestionType == 1 || q.ElementType == 2; }
bool SourceQuestionHasResponses(const SourceQuestion& q) {
  return q.GetTypeQuestion() == 1 || q.GetTypeElement() == 2;
}

// Goes by id rather than by address, so a copy of a response is found as well. Gives -1 when the
// question has no such response.
int GetModalityPosition(const CampaignQuestion& question, const CModality& response) {
  for (std::size_t i = 0; i < question.Modalities.size(); ++i)
    if (question.Modalities[i]->ModalityID == response.ModalityID) return static_cast<int>(i);
  return -1;
}

// Old entries are cleared first. Of repeated ids the first position stays, the same rule as in the
// indexes that the matching runs build. The three index methods below do likewise.
void BuildSourceQuestionIndex(const CQuestionnaire& source, std::map<std::string, int>& index) {
  index.clear();
  for (int p = 0; p < source.GetNbreQuestion(); ++p)
    index.emplace(IdText(source.GetQuestion(p).GetCodeQuestion()), p);
}

void BuildSourceModalityIndex(const SourceQuestion& source, std::map<std::string, int>& index) {
  index.clear();
  for (int p = 0; p < source.GetNbreModalite(); ++p) index.emplace(IdText(source.GetModalite(p).GetCode()), p);
}

void BuildModalityPositionIndex(const CampaignQuestion& question, std::map<std::int32_t, int>& index) {
  index.clear();
  for (std::size_t i = 0; i < question.Modalities.size(); ++i)
    index.emplace(question.Modalities[i]->ModalityID, static_cast<int>(i));
}

void BuildLanguagePositionIndex(const CCampaign& campaign, std::map<std::int32_t, int>& index) {
  index.clear();
  for (std::size_t i = 0; i < campaign.Languages.size(); ++i)
    index.emplace(campaign.Languages[i]->LanguageID, static_cast<int>(i));
}

// Gives the positions of the responses that exist in the given wave: not deleted in it or before
// it, and not added after it.
void CollectUnmatchedCampaignResponses(const CCampaign& campaign, const CampaignQuestion& question,
                                       std::int32_t waveID, std::set<int>& positions) {
  positions.clear();
  if (question.QuestionID == kWaveQuestion) return;
  for (std::size_t i = 0; i < question.Modalities.size(); ++i) {
    const CModality& r = *question.Modalities[i];
    if (r.DeletionWaveID == waveID || campaign.IsWaveBefore(r.DeletionWaveID, waveID)) continue;
    // A response whose appearance volume is in no wave is left out.
    const nuvra_wave::CWave* appeared = campaign.FindWaveOfVolume(r.AppearanceVolumeID);
    // When matching the second of three waves, a response that appeared in the third is left out,
    // while those from the first and second are kept.
    if (!appeared || campaign.IsWaveBefore(waveID, appeared->WaveID)) continue;
    positions.insert(static_cast<int>(i));
  }
}

void CollectUnmatchedSourceResponses(const SourceQuestion& source, std::set<int>& positions) {
  positions.clear();
  for (int p = 0; p < source.GetNbreModalite(); ++p) positions.insert(p);
}

// Not a mere query: it makes the shared language choice anew, and the caption keys above read that
// choice from then on.
void GetCompareLanguages(const CCampaign& campaign, const CQuestionnaire& source, std::int32_t waveID,
                         std::int32_t& campaignLanguage, std::int32_t& sourceLanguage) {
  ChooseCompareLanguages(campaign, source, waveID);
  campaignLanguage = CompareLanguages().campaign;
  sourceLanguage = CompareLanguages().source;
}

// Copies the candidate at the cursor, or reports the end. The walk goes from high scores to low,
// so the first score not above the threshold ends it. On false the caller's values are left as
// they were.
bool CandidateList::Give(int& position, float& score) {
  if (m_cursor == m_entries.rend() || !(m_cursor->first > m_threshold)) return false;
  position = m_cursor->second;
  score = m_cursor->first;
  return true;
}

// Puts the cursor on the highest score. It has to be called before Next, and again after entries
// are added for a new walk.
bool CandidateList::First(int& position, float& score) {
  m_cursor = m_entries.rbegin();
  return Give(position, score);
}

bool CandidateList::Next(int& position, float& score) {
  // The cursor must not be moved past the end, so a further call after the last candidate just
  // returns false again.
  if (m_cursor == m_entries.rend()) return false;
  ++m_cursor;
  return Give(position, score);
}

// Measures how well a source fits the matchings that hold at the volume: its size against the
// number of matched source ids, and the share of its questions whose shortcut is unchanged.
// Nothing is modified apart from the two results.
void MeasureSourceLikeness(const CCampaign& campaign, const CVolume& volume,
                           const CQuestionnaire& source, float& relativeSize,
                           float& relativeSimilarity) {
  std::multimap<std::int32_t, std::string> matched;
  volume.GetQuestionSourceIDs(volume.VolumeID, matched);
  std::map<std::string, std::int32_t> bySource;
  // A source id matched by several campaign questions counts once, and the first of them is the
  // one compared below.
  for (const auto& [questionID, idText] : matched) bySource.emplace(idText, questionID);
  const long m = static_cast<long>(bySource.size());
  // One is taken off the count: 11 matched ids and 20 source questions give 20 / 10 = 2.0. With
  // one id or none the divisor would not be positive, and the result is 0.
  relativeSize = m - 1 > 0 ? static_cast<float>(source.GetNbreQuestion()) / static_cast<float>(m - 1)
                           : 0.0f;
  long similar = 0, dissimilar = 0;
  for (int p = 0; p < source.GetNbreQuestion(); ++p) {
    const SourceQuestion& s = source.GetQuestion(p);
    auto it = bySource.find(IdText(s.GetCodeQuestion()));
    const CampaignQuestion* q = it == bySource.end() ? nullptr : campaign.FindQuestion(it->second);
    // A source question without a matching counts as dissimilar, just like one whose shortcut has
    // changed. The comparison ignores case.
    if (q && EqualNoCase(q->Shortcut, s.GetShortcut())) ++similar;
    else ++dissimilar;
  }
  // Three similar questions out of four give 0.75. A source without questions gives 0 rather than
  // a division by zero.
  relativeSimilarity = similar + dissimilar > 0
                           ? static_cast<float>(similar) / static_cast<float>(similar + dissimilar)
                           : 0.0f;
}

}  // namespace tide
