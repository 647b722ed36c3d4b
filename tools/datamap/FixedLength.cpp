// The fixed-length export and import over the column data map.
#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/TextFile.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

namespace {

// Formats into a fixed buffer of 1024 bytes, so a longer message is cut at 1023 bytes instead of
// overrunning. The format attribute makes the compiler check the arguments against the pattern:
// strings must be passed as c_str() and 64-bit values cast to match it.
std::string Fmt(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* pattern, ...) {
  char buf[1024];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buf, sizeof buf, pattern, args);
  va_end(args);
  return buf;
}

std::size_t CharCount(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The number of places a loop takes in the record, which Walk uses as the radix when it numbers
// iterations. A counter loop has no list of items and reserves its maximum count; a loop with an
// empty list still counts 1, so the product of sizes never falls to 0.
std::int32_t SizeOfLoop(const CQuestion& loop) {
  if (loop.GetTypeQuestion() == nuv::kLoopCounter) return loop.GetNbMaxReponse();
  std::vector<std::int32_t> codes;
  loop.DonnerCodeModalites(codes, true);
  return codes.empty() ? 1 : static_cast<std::int32_t>(codes.size());
}

}  // namespace

// A closed column's codes, the texts they are written as and their width:
// the same for every interview of an export.
struct SClosedPlan {
  // Parallel to texts and utf8: the code at index i is written as texts[i]. For a binary column
  // only this list is filled, and the index itself gives the position of the code's 0 or 1.
  std::vector<std::int32_t> codes;
  std::vector<std::u32string> texts;
  std::vector<std::string> utf8;  // the texts as the messages quote them
  int width = 1;
  bool indivisible = false;  // the length is not a multiple of the answers' width
  int maxResponses = 0;
};

// Keyed by the address of the column, so the map's columns must neither move nor change layout
// while the plans are in use.
struct CDataMap::SClosedPlans {
  std::unordered_map<const CDataMapCol*, SClosedPlan> byColumn;
};

namespace {

// Works out once what Closed needs for each answer of a column. A spacing set on the column gives
// the width of one answer; otherwise the length is shared between the possible answers, so 6
// positions for 3 answers give 2 each. The width is kept at 1 or more because Closed divides by
// it.
SClosedPlan MakeClosedPlan(const CDataMapCol& c, const CDataMapOption& o) {
  const CQuestion& q = *c.question;
  SClosedPlan plan;
  plan.codes = ClosedCodeList(q);
  if (c.binary) return plan;
  int width = c.spacing;
  if (width == 0) {
    plan.maxResponses = MaxAnswersOf(q);
    width = c.length / plan.maxResponses;
    plan.indivisible = width * c.maxResponses != c.length;
    if (width == 0) width = 1;
  }
  plan.width = width;
  // GetExportCodes gets a copy, so plan.width stays the width worked out from the column whatever
  // the call does with its argument.
  int w = width;
  GetExportCodes(q, plan.utf8, o.closedDKAsZero, o.closedNoReplyText, o.useEntryCode, w);
  for (const std::string& t : plan.utf8) plan.texts.push_back(Utf8ToChars(t));
  return plan;
}

// One record being built: its characters and the state its writers share.
struct SRecordWriter {
  // The record arrives already filled with blanks at its full length, and the writers only
  // overwrite parts of it. Whatever is skipped, such as an unanswered question or an iteration
  // that was not chosen, therefore stays blank without further work. Each writer returns false
  // only when ReportError asks to stop, and that false must be passed up to BuildRecord.
  CDataMap& map;
  const CMasqueSaisie& interview;
  const CDataMapOption& o;
  bool fixedDecimals;
  std::u32string& record;
  SDataMapErrors& errors;
  int number;
  CDataMap::SClosedPlans& plans;

  // Built at the first answer met and then reused. The reference stays valid while other plans are
  // added, since an unordered_map does not move its elements when it grows.
  const SClosedPlan& PlanOf(const CDataMapCol& c) {
    auto it = plans.byColumn.find(&c);
    if (it == plans.byColumn.end()) it = plans.byColumn.emplace(&c, MakeClosedPlan(c, o)).first;
    return it->second;
  }

  // Positions count from 1 and in characters, not bytes. Text running past the end of the record
  // is dropped: in a record of 10, "abc" at position 9 writes "a" and "b" only. The record never
  // grows, so later columns keep their places.
  void Put(std::int64_t position, const std::u32string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::int64_t p = position - 1 + static_cast<std::int64_t>(i);
      if (p < 0 || p >= static_cast<std::int64_t>(record.size())) break;
      record[static_cast<std::size_t>(p)] = text[i];
    }
  }

  // Returns ReportError's verdict: true means the caller goes on and must itself cut, blank or
  // skip the value, false means the export stops.
  bool TooLong(const CDataMapCol& c, const std::string& text, std::size_t length, std::int32_t allowed) {
    return map.ReportError(Fmt("A l'interview %d : la question '%s' prend la valeur '%s' (longueur:%d) alors que "
                               "l'espace alloué est %d ",
                               number, c.question->GetShortcut().c_str(), text.c_str(), static_cast<int>(length),
                               allowed),
                           errors, c.question->GetCodeQuestion(), 1);
  }

  // Line breaks become blanks because the file holds one record per line, and a break inside an
  // answer would split it in two. The length is compared in characters after decoding, so an
  // accented letter takes one position.
  bool Text(std::int64_t position, const std::string& value, const CDataMapCol& c) {
    std::u32string chars = Utf8ToChars(value);
    for (char32_t& ch : chars)
      if (ch == U'\r' || ch == U'\n') ch = U' ';
    if (static_cast<std::int64_t>(chars.size()) > c.length) {
      if (!TooLong(c, value, chars.size(), c.length)) return false;
      chars.resize(static_cast<std::size_t>(std::max<std::int32_t>(c.length, 0)));
    }
    Put(position, chars);
    return true;
  }

  // A date that is not set leaves the column blank and is no error. With 2024-03-05 14:30:00, kind
  // 0 gives "05/03/2024 14:30", kind 1 "05/03/2024" and kind 2 "14:30"; another kind writes
  // nothing.
  bool Date(std::int64_t position, double value, const CDataMapCol& c) {
    if (value == nuv::kNotSet) return true;
    const std::string iso = nuvdate::FormatIso(value);  // yyyy-mm-dd hh:mm:ss
    std::string text;
    if (iso.size() >= 16) {
      const std::string day = iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
      const std::string time = iso.substr(11, 5);
      switch (c.question->m_dateKind) {
        case 0: text = day + " " + time; break;
        case 1: text = day; break;
        case 2: text = time; break;
        default: break;
      }
    }
    std::u32string chars = Utf8ToChars(text);
    if (static_cast<std::int64_t>(chars.size()) > c.length) {
      if (!TooLong(c, text, chars.size(), c.length)) return false;
      chars.resize(static_cast<std::size_t>(std::max<std::int32_t>(c.length, 0)));
    }
    Put(position, chars);
    return true;
  }

  bool Number(std::int64_t position, double value, bool fixed, int decimals, const CDataMapCol& c) {
    const int w = c.length;
    std::string text = CDataMap::NumberText(value, fixed, decimals, w, o.numericInEnglish);
    std::u32string chars = Utf8ToChars(text);
    if (static_cast<std::int64_t>(chars.size()) > w) {
      // A cut number reads as another number: the column stays blank.
      if (!TooLong(c, text, chars.size(), w)) return false;
      chars.assign(static_cast<std::size_t>(std::max(w, 0)), U' ');
    } else if (static_cast<int>(chars.size()) < w) {
      // Filled to the whole column on the side the options choose: 12 in a column of 5 becomes "
      // 12" when right-justified, "12   " otherwise.
      const std::u32string pad(static_cast<std::size_t>(w) - chars.size(), U' ');
      chars = o.numericRightJustify ? pad + chars : chars + pad;
    }
    Put(position, chars);
    return true;
  }

  // Writes the answers of a closed question, or the chosen items of a loop, in one of two layouts:
  // a 0 or 1 for each code when the column is binary, otherwise the text of each answer, one every
  // plan.width characters. The answers are taken by value because they are normalised here before
  // being looked up.
  bool Closed(std::int64_t position, std::vector<std::int32_t> answers, const CDataMapCol& c) {
    const CQuestion& q = *c.question;
    const SClosedPlan& plan = PlanOf(c);
    const std::vector<std::int32_t>& codes = plan.codes;
    // A leading "no answer" code is removed, so that an explicit non-response and an empty list
    // follow the same path below.
    if (!answers.empty() && answers.front() == nuv::kCodeNoAnswer) answers.erase(answers.begin());
    // Codes below -2 are all folded into the "other, specify" code, the one that is then looked up
    // in the column's list.
    for (std::int32_t& a : answers)
      if (a < -2) a = nuv::kCodeOtherSpecify;
    auto indexOf = [&](std::int32_t code) {
      auto it = std::find(codes.begin(), codes.end(), code);
      return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
    };
    if (c.binary) {
      // The zeros go in first and the ones over them: with codes 1, 2, 3 and answers 1 and 3 the
      // column reads "101". A question answered with nothing gives "000", which differs from the
      // blanks of a question whose answer was not readable; the import relies on that difference.
      Put(position, std::u32string(static_cast<std::size_t>(std::max(c.length, 0)), U'0'));
      for (std::int32_t a : answers) {
        const int i = indexOf(a);
        // A code that is not in the column's list has no position, so it is left out without a
        // message. Only a listed code that falls past the column's length is reported.
        if (i < 0) continue;
        if (i < c.length) {
          Put(position + i, U"1");
        } else if (!map.ReportError(Fmt("A l'interview %d : la question '%s' prend la valeur '%d' alors que sa "
                                        "longueur allouée est %d",
                                        number, q.GetShortcut().c_str(), i + 1, c.length),
                                    errors, q.GetCodeQuestion(), 1)) {
          return false;
        }
      }
      return true;
    }
    const int width = plan.width;
    // The plan is cached but the report is not: it is made again for each interview, so each one
    // adds to the error count.
    if (plan.indivisible &&
        !map.ReportError(Fmt("À la question '%s', la longueur (%d) n'est pas divisible par le nombre maximum de "
                             "réponses (%d)",
                             q.GetShortcut().c_str(), c.length, plan.maxResponses),
                         errors, q.GetCodeQuestion(), 1))
      return false;
    const std::vector<std::u32string>& texts = plan.texts;
    // Only a question that allows a non-response writes something here; a loop, or a question that
    // does not, stays blank. The text chosen in the options comes before the one listed for the
    // "no answer" code.
    if (answers.empty()) {
      if (!q.m_allowDK || !q.EstQuestion()) return true;
      std::u32string chars;
      if (!o.closedNoReplyText.empty()) {
        chars = Utf8ToChars(o.closedNoReplyText);
      } else {
        const int i = indexOf(nuv::kCodeNoAnswer);
        if (i >= 0 && i < static_cast<int>(texts.size())) chars = texts[static_cast<std::size_t>(i)];
      }
      if (static_cast<int>(chars.size()) < width) chars.append(static_cast<std::size_t>(width) - chars.size(), U' ');
      Put(position, chars);
      return true;
    }
    // The codes already placed, so that a code given twice takes one place. Folding several codes
    // into "other, specify" above can create such duplicates.
    std::vector<std::int32_t> written;
    std::int64_t place = 0;
    for (std::int32_t a : answers) {
      const int i = indexOf(a);
      if (i < 0 || i >= static_cast<int>(texts.size())) continue;
      if (std::find(written.begin(), written.end(), a) != written.end()) continue;
      const std::u32string& text = texts[static_cast<std::size_t>(i)];
      const std::size_t n = text.size();
      if (static_cast<int>(n) > width) {
        if (!TooLong(c, plan.utf8[static_cast<std::size_t>(i)], n, width)) return false;
        // The answer is skipped and place does not advance, so the next one takes its position and
        // no hole is left in the column.
        continue;
      }
      // With a length of 6 and a width of 2, three answers go to offsets 0, 2 and 4; a fourth
      // would need 6 + 2 and is reported. The test uses the text's own length, so a short last
      // text may fit in a remainder narrower than the width.
      if (place + static_cast<std::int64_t>(n) > c.length) {
        if (!map.ReportError(Fmt("Pour l'interview %d : la question '%s' prend  %d réponses alors qu'il n'y a de "
                                 "l'espace que pour %d ",
                                 number, q.GetShortcut().c_str(), static_cast<int>(answers.size()),
                                 c.length / width),
                             errors, q.GetCodeQuestion(), 2))
          return false;
        continue;
      }
      Put(position + place, text);
      written.push_back(a);
      // Advances by the width and not by the length of the text, since the import cuts the column
      // at multiples of the width.
      place += width;
    }
    return true;
  }

  // The slots first..end (exclusive) at the iteration position given.
  bool Walk(int first, int end, std::vector<int>& index, std::vector<int>& sizes) {
    // The rank of this iteration among all the occurrences of a column, the innermost loop varying
    // fastest. With index {1, 2} and sizes {3, 4}, k is 1, then 1 * 4 + 2 = 6: a column starting
    // at 10 with length 5 is written at 10 + 5 * 6 = 40. Outside any loop k is 0. The import
    // numbers occurrences with the same k.
    std::int64_t k = 0;
    for (std::size_t l = 0; l < index.size(); ++l) k = k * sizes[l] + index[l];
    const CQuestionnaire& qn = *interview.GetQuestionnaire();
    // The slots are a tree laid out flat, each one followed by its descendants. Stepping by the
    // child count plus 1 goes to the next sibling; the descendants are visited by the recursive
    // calls below.
    for (int s = first; s < end; s += interview.GetReponse(s).GetChildCount() + 1) {
      const CReponse& r = interview.GetReponse(s);
      if (r.GetQuestionIndex() < 0 || r.GetQuestionIndex() >= qn.GetNbreQuestion()) continue;
      const CQuestion& q = qn.GetQuestion(r.GetQuestionIndex());
      const CDataMapCol* c = nullptr;
      const bool exported = map.FindColumn(q, c);
      const std::int64_t position = exported ? c->start + static_cast<std::int64_t>(c->length) * k : 0;
      if (q.EstChapitre()) {
        // A chapter only groups its children and repeats nothing, so they are walked with the same
        // index and sizes and keep the same k.
        if (!Walk(s + 1, s + 1 + r.GetChildCount(), index, sizes)) return false;
        continue;
      }
      if (q.EstQuestion()) {
        if (!exported || !r.EstTypeReponseLisible()) continue;
        const std::string& text = r.GetReponse();
        switch (q.GetTypeQuestion()) {
          case nuv::kTypeDate: {
            double ole = nuv::kNotSet;
            // A text that does not parse becomes an unset date, which Date leaves blank without
            // reporting an error.
            if (!CMasqueSaisie::ParseDate(text, 0, ole)) ole = nuv::kNotSet;
            if (!Date(position, ole, *c)) return false;
            break;
          }
          case nuv::kTypeOpen:
            if (!Text(position, text, *c)) return false;
            break;
          case nuv::kTypeNumeric: {
            if (q.EstAModalite()) {
              if (!Closed(position, r.GetCodes(), *c)) return false;
              break;
            }
            // A text that is not a number is treated as a non-response. If the question's own
            // entry for it reads as a number, such as 99, that entry is written; otherwise the
            // text from the options is. Both go through Text, so they are left-justified even when
            // numbers are justified to the right.
            double v = 0, nr = 0;
            const bool nrNumber = CStaticTools::EstDouble(q.GetNREntry(), nr, true);
            if (CStaticTools::EstDouble(text, v, true)) {
              const bool fixed = q.m_allowDK && !nrNumber ? fixedDecimals : false;
              if (!Number(position, v, fixed, q.m_length, *c)) return false;
            } else if (!Text(position, nrNumber ? q.GetNREntry() : o.numericDK, *c)) {
              return false;
            }
            break;
          }
          case nuv::kTypeClosed:
          case nuv::kTypeClosedNumbers:
          case nuv::kTypeClosedDates:
            if (!Closed(position, r.GetCodes(), *c)) return false;
            break;
          default: break;
        }
        continue;
      }
      if (!q.EstBoucle()) continue;
      std::vector<std::int32_t> chosen;
      // Serves twice: as the value of the loop's own column, then to decide which iterations are
      // walked below.
      interview.DonnerTouteReponseBoucle(s, chosen);
      if (exported && r.EstTypeReponseLisible()) {
        if (q.GetTypeQuestion() == nuv::kLoopIteration || q.GetTypeQuestion() == nuv::kLoopPreliminary) {
          if (!Closed(position, chosen, *c)) return false;
        } else if (q.GetTypeQuestion() == nuv::kLoopCounter) {
          if (!chosen.empty()) {
            // A counter loop exports how many iterations it has, not their codes; the import
            // rebuilds items 1 to n from this number.
            if (!Number(position, static_cast<double>(chosen.size()), fixedDecimals, 0, *c)) return false;
          } else if (!Text(position, o.numericDK, *c)) {
            return false;
          }
        }
      }
      // The iterations: the slots under the loop, one per item in item order.
      const int size = SizeOfLoop(q);
      // Advances for each iteration slot, even one that is skipped, so an iteration's place
      // depends on its rank in the loop and not on what was chosen. With items 1 and 3 chosen out
      // of 3, they go to places 0 and 2, and place 1 stays blank.
      int item = 0;
      for (int it = s + 1; it <= s + r.GetChildCount(); it += interview.GetReponse(it).GetChildCount() + 1, ++item) {
        const CReponse& iteration = interview.GetReponse(it);
        const bool selected = q.GetTypeQuestion() == nuv::kLoopTable ||
                              std::find(chosen.begin(), chosen.end(), iteration.m_iterationCode) != chosen.end();
        // An item at or beyond the size would get the k of the next outer iteration: with size 3,
        // item 3 of outer 0 and item 0 of outer 1 both give 3.
        if (!selected || item >= size) continue;
        index.push_back(item);
        sizes.push_back(size);
        const bool ok = Walk(it + 1, it + 1 + iteration.GetChildCount(), index, sizes);
        // Undone before the result is tested, so both vectors are back to the caller's state on
        // failure as well.
        index.pop_back();
        sizes.pop_back();
        if (!ok) return false;
      }
    }
    return true;
  }
};

}  // namespace

// Renders a number without exponent. With fixed set, the question's decimals are used but never
// fewer than 2, so 3 gives "3.00". Otherwise the value keeps just the decimals it needs, and loses
// some only if it would not fit the width. The result may still be wider than the column; Number
// checks that. An infinite or undefined value gives an empty text.
std::string CDataMap::NumberText(double value, bool fixed, int decimals, int width, bool point) {
  if (!std::isfinite(value)) return {};
  // Large enough for the longest result: about 309 digits before the marker for the greatest
  // double, and at most 340 after it.
  char buf[800];
  int digits = 0;
  if (fixed) {
    digits = std::clamp(decimals, 2, 15);
  } else {
    // The shortest fixed form that reads back to the value; rounded to the
    // question's decimals (when it has some) only when that is wider than
    // the column.
    char shortest[800];
    // Without a precision, to_chars gives the shortest digits that read back to the same double,
    // so 0.1 stays "0.1" instead of showing its binary tail.
    auto [end, ec] =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed);
    const std::string_view t(shortest,
                             ec == std::errc() ? static_cast<std::size_t>(end - shortest) : 0);
    const std::size_t dot = t.find('.');
    digits = dot == std::string_view::npos ? 0 : static_cast<int>(t.size() - dot - 1);
    // A value of 2.9999999 in a column of 4 with 2 decimals is rounded to "3.00", then trimmed to
    // "3", so digits becomes 0. Only the number of digits is kept from this trial; the text itself
    // is made again below with the marker asked for.
    if (width > 0 && static_cast<int>(t.size()) > width && decimals > 0 && digits > decimals) {
      digits = std::min(decimals, 15);
      auto [rend, rec] =
          std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
      // Trailing zeros of the rounded form say nothing.
      std::string r(buf, rec == std::errc() ? rend : buf);
      if (r.find('.') != std::string::npos) {
        while (!r.empty() && r.back() == '0') r.pop_back();
        if (!r.empty() && r.back() == '.') r.pop_back();
      }
      digits = r.find('.') == std::string::npos ? 0 : static_cast<int>(r.size() - r.find('.') - 1);
    }
    digits = std::min(digits, 340);
  }
  // to_chars ignores the locale and writes ".", while snprintf below follows the C locale. A small
  // negative value rounded to zero, such as "-0.00", loses its sign here.
  if (point) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
    std::string out(buf, ec == std::errc() ? end : buf);
    if (out == "-0" ||
        (out.rfind("-0.", 0) == 0 && out.find_first_not_of("0.", 1) == std::string::npos))
      out.erase(0, 1);
    return out;
  }
  // The program's own decimal marker.
  std::snprintf(buf, sizeof buf, "%.*f", digits, value);
  return buf;
}

// Checks the widest number before anything is written: 1000 interviews need 4 digits, so an id
// column of 3 is refused.
bool CDataMap::IdColumnHolds(const CDataMapOption& o, std::int64_t count) {
  return static_cast<std::int64_t>(std::to_string(std::max<std::int64_t>(count, 1)).size()) <= o.idSize;
}

std::string CDataMap::IdColumnTooNarrow(const CDataMapOption& o, std::int64_t count) {
  return Fmt("Les interviews sont numérotées jusqu'à %lld : la colonne des identifiants n'a que %d position(s), "
             "il en faut %d (options du colonnage)",
             static_cast<long long>(count), o.idSize, static_cast<int>(std::to_string(count).size()));
}

// Lays one interview out as a line of blanks with the columns written over it. The number is the
// rank of the record in the export, not the id of the interview. On false, out is left untouched,
// so the caller must not write it.
bool CDataMap::BuildRecord(const CMasqueSaisie& interview, int number, const CDataMapOption& o, bool fixedDecimals,
                           std::string& out, SDataMapErrors& errors) {
  // Caps one record at 67,108,864 characters so that a huge map cannot ask for unbounded memory.
  // Columns past the cap are dropped by Put.
  const std::int64_t length = std::min<std::int64_t>(GetRecordLength(), 1 << 26);
  std::u32string record(static_cast<std::size_t>(length), U' ');
  // Outside an export, the plans last for this record alone.
  SClosedPlans local;
  SRecordWriter w{*this, interview, o, fixedDecimals, record, errors, number, m_closedPlans ? *m_closedPlans : local};
  if (o.isId) {
    char buf[48];
    // Padded with zeros to the width of the column: number 7 in a column of 4 gives "0007". The
    // width is a minimum for printf, hence the test that follows.
    std::snprintf(buf, sizeof buf, "%0*d", o.idSize, number);
    // A number wider than its column is never written over the next one.
    if (static_cast<int>(std::string(buf).size()) > o.idSize) {
      if (!ReportError(Fmt("A l'interview %d : la longuer allouée pour les identifiants est seulement de %d", number,
                           o.idSize),
                       errors, 0, 1))
        return false;
    } else {
      w.Put(1, Utf8ToChars(buf));
    }
  }
  std::vector<int> index, sizes;
  if (!w.Walk(0, interview.GetNbreReponse(), index, sizes)) return false;
  out = CharsToUtf8(record);
  return true;
}

// Writes one line for each id, in the order given. The text only counts once Commit succeeds, so
// each failure or interruption returns before it. The data is read in a single pass when the ids
// allow it, and the ids left over are read one by one.
SDataMapRun CDataMap::ExportFixedLength(const CToolsData& source, const std::string& path, bool fixedDecimals,
                                        const CDataMapOption& o, const std::vector<std::int32_t>& ids, bool silent) {
  SDataMapRun run;
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  if (!store || !store->Open(true)) {
    run.error = store ? store->GetLastError() : why;
    Message(run.error, !silent);
    return run;
  }
  ReadEachInterviewOnce(*store);
  // Stopped before writing: a sequence number wider than the id column
  // would run over the first question.
  if (o.isId && !IdColumnHolds(o, static_cast<std::int64_t>(ids.size()))) {
    run.error = IdColumnTooNarrow(o, static_cast<std::int64_t>(ids.size()));
    Message(run.error, !silent);
    return run;
  }
  CTextFileWriter out;
  if (!out.Open(path, o.unicode ? CTextFileWriter::kUtf16 : CTextFileWriter::kAnsi)) {
    run.error = out.GetLastError();
    Message(run.error, !silent);
    return run;
  }
  if (m_progress) {
    m_progress->SetText("Exportation des données");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  SDataMapErrors errors;
  errors.showErrors = !silent;
  std::string record;
  CMasqueSaisie interview(m_questionnaire);
  // Each closed column's codes and texts are resolved at its first answer
  // and kept for the export.
  m_closedPlans = std::make_shared<SClosedPlans>();
  // Clears the plans on each way out of the function, early returns included. Kept any longer,
  // they would serve a later BuildRecord with texts made from other options or another layout.
  struct SDrop {
    std::shared_ptr<SClosedPlans>& plans;
    ~SDrop() { plans.reset(); }
  } drop{m_closedPlans};
  // The number of records written and also the index of the next id to export. Both ways of
  // reading share it, so the second starts where the first left off.
  std::size_t i = 0;
  bool stopped = false;
  // Returning false also ends the reading pass, which has other reasons to end; stopped tells an
  // interruption asked for by ReportError from those.
  auto write = [&](const CMasqueSaisie& m) {
    if (!BuildRecord(m, static_cast<int>(i) + 1, o, fixedDecimals, record, errors)) {
      stopped = true;
      return false;
    }
    out.Write(record);
    out.Write("\r\n");
    ++run.records;
    if (m_progress) m_progress->SetPos(static_cast<int>(i) + 1);
    ++i;
    return true;
  };
  // Interviews in ascending order: a survey file gives them in one pass
  // over its tables, far faster than one read each. An id the pass does not
  // meet is then read alone, and fails as it would have.
  if (auto* qes = dynamic_cast<CDBStructure*>(store.get());
      qes && !ids.empty() && std::is_sorted(ids.begin(), ids.end()) &&
      std::adjacent_find(ids.begin(), ids.end()) == ids.end()) {
    // The pass meets an interview once, so it is tried only when the ids are sorted and without
    // duplicates; any other list goes straight to the single reads.
    bool missing = false;
    const bool read = qes->ReadMasques(interview, [&](CMasqueSaisie& m) {
      if (i >= ids.size()) return false;
      // For ids 2, 5, 9 and stored interviews 1, 2, 7, 9: 1 is passed over, 2 is written, then 7
      // is beyond the awaited 5, so the pass ends as missing. The loop below then reads 5 alone
      // and reports its failure.
      if (m.GetInterviewId() < ids[i]) return true;
      if (m.GetInterviewId() == ids[i]) return write(m);
      missing = true;
      return false;
    });
    if (stopped) {
      run.error = "Exportation interrompue";
      run.errors = errors.count;
      return run;
    }
    // A pass that breaks down after some records is a real read error. If it fails before the
    // first record, nothing has been written and the single reads take over from the start.
    if (!read && !missing && i < ids.size() && i > 0) {
      run.error = qes->GetLastError();
      run.errors = errors.count;
      Message(run.error, !silent);
      return run;  // the file is left as it was
    }
  }
  // There is no increment here because write advances i itself on success, and each failure
  // returns.
  for (; i < ids.size();) {
    if (!store->ReadMasque(interview, ids[i], false)) {
      run.error = "Interview " + std::to_string(ids[i]) + " : " + store->GetLastError();
      run.errors = errors.count;
      Message(run.error, !silent);
      return run;  // the file is left as it was
    }
    if (!write(interview)) {
      run.error = "Exportation interrompue";
      run.errors = errors.count;
      return run;
    }
  }
  if (!out.Commit()) {
    run.error = out.GetLastError();
    Message(run.error, !silent);
    return run;
  }
  run.ok = true;
  run.errors = errors.count;
  m_lastError = Fmt("Exportation terminée : %d erreur(s) - %d interview(s)", errors.count, run.records);
  if (!silent && m_prompter) m_prompter->Show(m_lastError);
  // The first message is handed back even though ok is true: callers must test ok, not an empty
  // error, to know whether the file was written.
  if (errors.count > 0) run.error = errors.messages.empty() ? m_lastError : errors.messages.front();
  return run;
}

// Exports all the interviews through a smaller questionnaire that holds just the exported
// questions and the loops around them. The smaller map is given the layout of this one, so the
// records have the same positions as with the full map.
SDataMapRun CDataMap::ExportAllFixedLength(const CToolsData& source, const std::string& path, bool fixedDecimals,
                                           const CDataMapOption& o) {
  SDataMapRun run;
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  std::vector<std::int32_t> ids;
  if (!store || !store->Open(true) || !store->GetInterviewIds(ids)) {
    run.error = store ? store->GetLastError() : why;
    Message(run.error, true);
    return run;
  }
  // Closed here because ExportFixedLength opens its own store.
  store.reset();
  // Only the questions of the exported columns are read.
  std::vector<int> positions;
  for (const auto& c : m_columns)
    if (c->exported) positions.push_back(c->questionIndex);
  CQuestionnaire sub;
  std::vector<int> back;
  // The enclosing loops are needed even if they are not exported: Walk must go through them to
  // reach their questions and to work out the occurrence number.
  m_questionnaire->CreateWorkingSubQuestionnaire(WithEnclosingLoops(*m_questionnaire, positions), sub, back);
  sub.PreparerSaisie();
  CDataMap subMap(&sub, m_surveyPath, m_exchangeFile);
  subMap.SetPrompter(m_prompter);
  subMap.SetProgress(m_progress);
  std::map<std::int32_t, CDataMapCol> none;
  // Built from nothing, the smaller map would pack its columns according to its own questions; the
  // loop below replaces those positions with this map's.
  subMap.BuildFromStored(none);
  for (int i = 0; i < subMap.GetColumnCount(); ++i) {
    CDataMapCol& target = subMap.GetColumn(i);
    const CDataMapCol* mine = nullptr;
    FindColumn(*target.question, mine);
    if (!mine) continue;
    target.exported = mine->exported;
    target.start = mine->start;
    target.length = mine->length;
    target.binary = mine->binary;
    target.spacing = mine->spacing;
  }
  CToolsData subSource(&sub, source);
  run = subMap.ExportFixedLength(subSource, path, fixedDecimals, o, ids, false);
  // Copied now because subMap, which holds the final message, ends with this function.
  m_lastError = subMap.GetLastError();
  return run;
}

// ---- Import ----

namespace {

// The counterpart of SRecordWriter: it reads one line back into an interview with the same
// positions, occurrence numbers and answer widths. A change to the layout on one side must be made
// on the other.
struct SRecordReader {
  CDataMap& map;
  CMasqueSaisie& interview;
  const CDataMapOption& o;
  SDataMapErrors& errors;
  int number;
  const std::u32string& line;

  // The text of occurrence k: with start 11, length 4 and k 2 it begins at offset 10 + 2 * 4 = 18.
  // A line shorter than the map gives a shorter or empty field, read as blanks, so lines that lost
  // their trailing blanks still import.
  std::string Field(const CDataMapCol& c, int k, std::size_t length) const {
    const std::int64_t from = c.start - 1 + static_cast<std::int64_t>(k) * c.length;
    if (from < 0 || from >= static_cast<std::int64_t>(line.size())) return {};
    return CharsToUtf8(std::u32string_view(line).substr(static_cast<std::size_t>(from), length));
  }

  bool Report(const std::string& text, const CQuestion& q, int severity) {
    return map.ReportError(Fmt("Ligne % d : %s", number, text.c_str()), errors, q.GetCodeQuestion(), severity);
  }

  static std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // Finds where occurrence k is stored in the interview. Outside loops the question's code is
  // enough; inside, each loop is paired with its item code and the pairs are added from last to
  // first. A negative result means there is no such place, and callers then skip the value without
  // a message.
  int Slot(const CDataMapCol& c, int k) {
    if (c.loops.empty()) return interview.TrouverCodeQuestion(c.question->GetCodeQuestion(), 2, -1);
    std::vector<std::int32_t> outer;
    if (!map.OccurrenceCodes(c, k, outer)) return -1;
    CListe codes, loops;
    for (std::size_t i = outer.size(); i-- > 0;) {
      codes.Add(outer[i]);
      loops.Add(c.loops[i]);
    }
    return interview.FindAndPrepareResponse(c.questionIndex, codes, loops);
  }

  // True means go on, not that the value was stored: a refused value is reported, and false comes
  // back only if the import has to stop.
  bool Store(bool ok, CMasqueSaisie::ErrorPtr& error, const CQuestion& q, int severity) {
    if (ok) return true;
    return Report(error ? error->m_message : interview.GetLastError(), q, severity);
  }

  bool Closed(const CDataMapCol& c, int k, int slot, std::vector<std::int32_t>& answers) {
    const CQuestion& q = *c.question;
    const std::vector<std::int32_t> codes = ClosedCodeList(q);
    answers.clear();
    if (c.binary) {
      const std::string f = Field(c, k, static_cast<std::size_t>(c.length));
      const std::u32string chars = Utf8ToChars(f);
      bool zero = false;
      // The reverse of the binary export: "101" with codes 1, 2, 3 gives answers 1 and 3. "000"
      // gives the "no answer" code, while a blank field gives no answers at all, so the question
      // is left untouched.
      for (std::size_t i = 0; i < codes.size(); ++i) {
        const char32_t ch = i < chars.size() ? chars[i] : U' ';
        if (ch == U'1') answers.push_back(codes[i]);
        else if (ch == U'0') zero = true;
      }
      if (answers.empty() && zero) answers.push_back(nuv::kCodeNoAnswer);
      return true;
    }
    // The width must be worked out as in MakeClosedPlan, otherwise the answers would be cut at
    // other offsets than those they were written at.
    int width = c.spacing;
    if (width == 0) {
      const int maxResponses = MaxAnswersOf(q);
      width = c.length / maxResponses;
      if (width * c.maxResponses != c.length &&
          !Report(Fmt("À la question '%s', la longueur (%d) n'est pas divisible par le nombre maximum de réponses "
                      "(%d)",
                      q.GetShortcut().c_str(), c.length, maxResponses),
                  q, 1))
        return false;
      if (width == 0) width = 1;
    }
    std::vector<std::string> texts;
    int w = width;
    const bool numeric = GetExportCodes(q, texts, o.closedDKAsZero, o.closedNoReplyText, o.useEntryCode, w);
    const std::string whole = Field(c, k, static_cast<std::size_t>(c.length));
    const std::u32string chars = Utf8ToChars(whole);
    // How many answers to look for: a loop may choose each of its items, a question no more than
    // its maximum, and at least one.
    const int slots = q.EstBoucle() ? static_cast<int>(codes.size()) : std::max<int>(1, q.GetNbMaxReponse());
    for (int r = 0; r < slots; ++r) {
      // With a width of 2, "0103" is cut into "01" and "03". A blank piece is passed over and does
      // not end the reading, so answers after a gap are still found.
      const std::size_t from = static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
      if (from >= chars.size()) break;
      const std::string field = CharsToUtf8(std::u32string_view(chars).substr(from, static_cast<std::size_t>(width)));
      const std::string trimmed = TrimRight(field);
      if (trimmed.empty()) continue;
      int found = -1;
      if (numeric) {
        // Compared as numbers and not as texts, so "1", " 1" and "01" all match the same code.
        long v = 0;
        std::string t = trimmed;
        while (!t.empty() && t.front() == ' ') t.erase(t.begin());
        if (CStaticTools::EstLong(t, v)) {
          for (std::size_t i = 0; i < texts.size() && found < 0; ++i) {
            long tv = 0;
            if (CStaticTools::EstLong(texts[i], tv) && tv == v) found = static_cast<int>(i);
          }
          // A zero that no code is written as means a non-response, and is added once however many
          // zeros the field holds.
          if (found < 0 && v == 0) {
            if (std::find(answers.begin(), answers.end(), nuv::kCodeNoAnswer) == answers.end())
              answers.push_back(nuv::kCodeNoAnswer);
            continue;
          }
        }
      } else {
        // Trailing blanks are ignored on both sides, because a text shorter than the width is
        // followed by the blanks of the record.
        for (std::size_t i = 0; i < texts.size() && found < 0; ++i)
          if (texts[i] == field || TrimRight(texts[i]) == trimmed) found = static_cast<int>(i);
      }
      if (found < 0 || found >= static_cast<int>(codes.size())) {
        if (!Report(Fmt("Réponse (%s) non valide pour la question '%s'", trimmed.c_str(), q.GetShortcut().c_str()), q,
                    2))
          return false;
        continue;
      }
      answers.push_back(codes[static_cast<std::size_t>(found)]);
    }
    (void)slot;
    return true;
  }

  // Reads all the occurrences of one column. The slot is looked up only after the field has given
  // a value, so blank occurrences leave the interview as it was.
  bool Column(const CDataMapCol& c) {
    const CQuestion& q = *c.question;
    for (int k = 0; k < c.occurrences; ++k) {
      CMasqueSaisie::ErrorPtr error;
      if (q.EstBoucle()) {
        if (q.GetTypeQuestion() == nuv::kLoopCounter) {
          // The number of iterations, so the loop comes back as it was.
          std::string f = TrimRight(Field(c, k, static_cast<std::size_t>(c.length)));
          while (!f.empty() && f.front() == ' ') f.erase(f.begin());
          long n = 0;
          if (!CStaticTools::EstLong(f, n) || n < 1) continue;
          // A count above the loop's maximum is brought down to it. The items are then numbered
          // from 1: a field of "3" gives 1, 2, 3.
          n = std::min<long>(n, q.GetNbMaxReponse());
          const int slot = Slot(c, k);
          if (slot < 0) continue;
          std::vector<std::int32_t> items;
          for (long i = 1; i <= n; ++i) items.push_back(static_cast<std::int32_t>(i));
          if (!Store(interview.StockerBoucle(slot, items, error), error, q, 3)) return false;
          continue;
        }
        // The export writes no value for the other kinds of loop, so there is nothing to read in
        // any of their occurrences.
        if (q.GetTypeQuestion() != nuv::kLoopIteration && q.GetTypeQuestion() != nuv::kLoopPreliminary) return true;
        std::vector<std::int32_t> answers;
        if (!Closed(c, k, -1, answers)) return false;
        // A non-response is not an item of the loop, so it is removed; if nothing else was read,
        // the loop is not stored.
        answers.erase(std::remove(answers.begin(), answers.end(), nuv::kCodeNoAnswer), answers.end());
        if (answers.empty()) continue;
        const int slot = Slot(c, k);
        if (slot < 0) continue;
        if (!Store(interview.StockerBoucle(slot, answers, error), error, q, 3)) return false;
        continue;
      }
      switch (q.GetTypeQuestion()) {
        case nuv::kTypeDate: {
          std::string f = TrimRight(Field(c, k, static_cast<std::size_t>(c.length)));
          while (!f.empty() && f.front() == ' ') f.erase(f.begin());
          if (f.empty()) break;
          // A time alone is a time of day 0.
          if (f.find('/') == std::string::npos && f.find('-') == std::string::npos) f = "30/12/1899 " + f;
          const int slot = Slot(c, k);
          if (slot >= 0 && !Store(interview.StockerReponseDate(slot, f, true, error), error, q, 1)) return false;
          break;
        }
        case nuv::kTypeOpen: {
          const std::string f = TrimRight(Field(c, k, static_cast<std::size_t>(c.length)));
          if (f.empty()) break;
          const int slot = Slot(c, k);
          if (slot >= 0 && !Store(interview.StockerReponseOuverte(slot, f, true, error), error, q, 1)) return false;
          break;
        }
        case nuv::kTypeNumeric: {
          // Numeric questions with a list share the closed branch. The braces after the goto are
          // required: C++ does not let a jump enter the scope of initialised variables, so they
          // must end before the label.
          if (q.EstAModalite()) goto closed;
          {
            std::string f = Field(c, k, static_cast<std::size_t>(c.length));
            std::string t = TrimRight(f);
            while (!t.empty() && t.front() == ' ') t.erase(t.begin());
            double v = 0;
            // A field that does not read as a number, such as a non-response text from the export,
            // leaves the question unanswered and is not reported.
            if (!CStaticTools::EstDouble(t, v, o.numericInEnglish)) break;
            if (!o.numericInEnglish) {
              // The store reads "." decimals: the locale's marker becomes one.
              for (char& ch : t)
                if (ch == ',') ch = '.';
            }
            const int slot = Slot(c, k);
            if (slot >= 0 && !Store(interview.StockerReponseNumerique(slot, v == nuv::kNotSet ? std::string() : t,
                                                                      true, error),
                                    error, q, 1))
              return false;
          }
          break;
        }
        case nuv::kTypeClosed:
        case nuv::kTypeClosedNumbers:
        case nuv::kTypeClosedDates:
        closed: {
          std::vector<std::int32_t> answers;
          if (!Closed(c, k, -1, answers)) return false;
          // Nothing read means nothing stored. An explicit non-response is different: it arrives
          // here as one code and is stored.
          if (answers.empty()) break;
          const int slot = Slot(c, k);
          if (slot >= 0 && !Store(interview.StockerReponseModalite(slot, true, answers, error), error, q, 3))
            return false;
          break;
        }
        default: break;
      }
    }
    return true;
  }
};

}  // namespace

// The line is decoded once, since positions count characters and not bytes. Questions are read in
// questionnaire order and not in column order. The interview must have been created for this
// record beforehand.
bool CDataMap::ReadRecord(const std::string& line, CMasqueSaisie& interview, const CDataMapOption& o,
                          SDataMapErrors& errors, int number) {
  const std::u32string chars = Utf8ToChars(line);
  SRecordReader reader{*this, interview, o, errors, number, chars};
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
    const CQuestion& q = m_questionnaire->GetQuestion(i);
    const CDataMapCol* c = nullptr;
    if (!FindColumn(q, c)) continue;
    if (!reader.Column(*c)) return false;
  }
  return true;
}

// Creates one interview for each line that is not empty and writes it at once, so an interruption
// returns the number already written in records.
SDataMapRun CDataMap::ImportFixedLength(const CToolsData& source, const std::string& path, const CDataMapOption& o,
                                        bool silent) {
  SDataMapRun run;
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  if (!store || !store->Open(false) || !store->VerifyResponseStructure(*m_questionnaire)) {
    run.error = store ? store->GetLastError() : why;
    Message(run.error, !silent);
    return run;
  }
  CTextFileReader in;
  if (!in.Open(path)) {
    run.error = "Impossible d'ouvrir le fichier '" + path + "'";
    Message(run.error, !silent);
    return run;
  }
  if (m_progress) {
    m_progress->SetText("Importation des données");
    // Progress is measured in bytes read, as the number of lines is not known in advance. Both
    // range and position are capped at 2^30 because the bar takes an int.
    m_progress->SetRange(1, static_cast<int>(std::min<std::int64_t>(in.Length(), 1 << 30)));
  }
  SDataMapErrors errors;
  errors.showErrors = !silent;
  std::string line;
  std::int64_t done = 0, bytes = 0;
  // The number of the next interview to write. It advances only when the store accepts one, so
  // empty or refused lines leave no gap, and n - 1 is the count written so far.
  int n = 1;
  CMasqueSaisie interview(m_questionnaire);
  while (in.ReadLine(line, &bytes)) {
    done += bytes;
    if (m_progress) m_progress->SetPos(static_cast<int>(std::min<std::int64_t>(done, 1 << 30)));
    if (line.empty()) continue;
    if (!interview.Creer(n, 0, false)) continue;
    if (!ReadRecord(line, interview, o, errors, n)) {
      run.error = "Importation interrompue";
      run.errors = errors.count;
      run.records = n - 1;
      return run;
    }
    std::int32_t id = 0;
    if (store->WriteMasque(*m_questionnaire, interview, id, n, 0, true, true)) {
      ++n;
    } else if (!ReportError(Fmt("Ligne % d : %s", n, store->GetLastError().c_str()), errors, -1, 1)) {
      run.error = "Importation interrompue";
      run.errors = errors.count;
      run.records = n - 1;
      return run;
    }
  }
  store.reset();  // the inverted store writes its vectors as it closes
  run.records = n - 1;
  run.errors = errors.count;
  // Lines or values that were reported do not make the run fail: ok is true once the whole file
  // has been read, and errors gives their count.
  run.ok = true;
  m_lastError = Fmt("Importation terminée. %d interview(s) - %d erreur(s)", run.records, errors.count);
  if (!silent && m_prompter) m_prompter->Show(m_lastError);
  if (errors.count > 0) run.error = errors.messages.empty() ? m_lastError : errors.messages.front();
  return run;
}

}  // namespace nuvratools
