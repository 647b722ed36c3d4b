/*
 * Moves interviews between a survey and delimited text. The export and the import into an existing
 * survey share one layout: a field's place in a line is its map column's start plus the occurrence
 * number times the column's length, the occurrence being worked out from the loop items open at
 * that point. The export walks an interview's answers and fills a flat row of cells at those
 * places; the import walks a new interview the same way and stores what it finds there. The import
 * into a new survey uses no map: it reads the text twice, first to derive the questions and their
 * types, then to store the answers. It builds the survey in a temporary database, which replaces
 * the target once the second reading has ended.
 */
#include "tools/datamap/Delimited.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "nuvcmn/store/NumberText.h"
#include "platform/files/Files.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/TextFile.h"
#include "tools/datastore/NumberEntryCodes.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

namespace nuvratools {

namespace {

// The longest record a delimited import reads: past it the file is refused
// with the line's number, so one line never has to fit in memory whole.
constexpr std::size_t kMaxRecordBytes = 16u << 20;

// A line past the record limit is read through without being held, and
// reported with its fields counted; the lines after it are imported.
std::string LongLineText(std::int64_t line, std::uint64_t fields) {
  // Shifting right by 20 turns the byte limit back into megabytes, 16 here, so the message follows
  // the constant if that changes.
  return "Ligne " + std::to_string(line) + " : plus de " + std::to_string(kMaxRecordBytes >> 20) + " Mo et " +
         std::to_string(fields) + " champ(s), la ligne n'est pas importée";
}

// Declared apart from its definition to carry the format attribute, which makes the compiler check
// the arguments against the pattern as it does for printf. A std::string must therefore be passed
// as c_str().
std::string Fmt(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* pattern, ...) {
  // Text past 2047 bytes is cut; vsnprintf still ends it with a zero.
  char buf[2048];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buf, sizeof buf, pattern, args);
  va_end(args);
  return buf;
}

// Written by the export as a label and as a field name, and recognised by the import in CodeOf.
// Changing it makes files exported earlier read back differently.
constexpr const char* kOtherSpecify = "Autre (Spécifier)";

// The number of places a loop takes in the occurrence count. Both walkers use it as the radix when
// they combine nested loops, so it has to agree with the sizes the map laid its columns out with.
// A loop with no responses still counts as 1; a counter loop has its maximum instead of a list of
// items.
std::int32_t SizeOfLoop(const CQuestion& loop) {
  if (loop.GetTypeQuestion() == nuv::kLoopCounter) return loop.GetNbMaxReponse();
  std::vector<std::int32_t> codes;
  loop.DonnerCodeModalites(codes, true);
  return codes.empty() ? 1 : static_cast<std::int32_t>(codes.size());
}

// Says whether the answer is a list of codes. Iteration and preliminary loops qualify because
// their chosen items are written as a multiple answer is; table and counter loops do not.
bool IsMultiple(const CQuestion& q) {
  return (q.EstQuestion() && q.m_multiple) ||
         (q.EstBoucle() && (q.GetTypeQuestion() == nuv::kLoopIteration || q.GetTypeQuestion() == nuv::kLoopPreliminary));
}

// Zero or a negative count gives an empty string. Callers rely on it when they pass "maximum minus
// one" for a question that takes a single answer.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Folds one byte at a time for comparisons, so both sides must pass through it. The cast to
// unsigned char is required: tolower is undefined for the negative values a plain char can hold in
// UTF-8 text.
std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Decodes "&#NNN;" references; stops at the first one whose number does not read.
std::string DecodeReferences(const std::string& text) {
  // The text before a reference is copied with the decoded character, and the rest is added after
  // the loop. As the first bad reference ends the loop, later good ones stay as written:
  // "&#65;&#0;&#66;" gives "A&#0;&#66;".
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = text.find("&#", i);
    if (at == std::string::npos) break;
    const std::size_t semi = text.find(';', at + 2);
    long v = 0;
    // The number must lie between 1 and 0x10FFFF, the last Unicode code point. A missing semicolon
    // ends the decoding as well.
    if (semi == std::string::npos || !CStaticTools::EstLong(std::string_view(text).substr(at + 2, semi - at - 2), v) ||
        v <= 0 || v > 0x10FFFF) {
      break;
    }
    out += text.substr(i, at - i);
    out += CharsToUtf8(std::u32string(1, static_cast<char32_t>(v)));
    i = semi + 1;
  }
  // Copies what is left: the tail after the last reference, the part from a bad one on, or the
  // whole text when it holds none.
  out += text.substr(i);
  return out;
}

// The decimal marker of the running locale.
char LocaleDecimal() {
  // Reads the C library's locale as it stands at the call. One byte of the marker is taken, and a
  // point is used when the locale gives none.
  const std::lconv* lc = std::localeconv();
  return lc && lc->decimal_point && lc->decimal_point[0] ? lc->decimal_point[0] : '.';
}

// Fills the cells of one interview. The caller builds one walker per interview over its own cells
// and labels, calls Walk over the whole answer list, then reads otherLeftOut. The cells must
// already have their full size and their prefilled separators, since the walk writes only where it
// finds an answer.
struct SExportWalker {
  const CQuestionnaire& qn;
  CDataMap& map;
  const CMasqueSaisie& m;
  const SDelimitedExportSettings& s;
  std::vector<std::string>& cells;
  // Label texts by question index, then by code. The map belongs to the caller and outlives the
  // walker, so a label is worked out once for the whole export. It holds for one set of settings
  // and one language.
  std::map<int, std::map<std::int32_t, std::string>>& labels;
  bool badCell = false;
  int otherLeftOut = 0;  // other-specify texts the settings leave out

  // A value holding a question separator is quoted so readers keep it whole.
  std::string Quote(std::string text) const {
    // Looks for a single character of the separator, not for the whole string. Double quotes
    // inside become single ones because SplitDelimitedLine knows no escaped quote: with ";" the
    // text a;"b" is written as "a;'b'". Text without a separator character is returned as it is.
    if (text.find_first_of(s.questionSeparator) == std::string::npos) return text;
    std::replace(text.begin(), text.end(), '"', '\'');
    return "\"" + text + "\"";
  }

  // Finds the typed text behind an other (specify) code. Such a code is the negated id of the
  // entry: -7 looks for id 7. An entry can point to another one, so -7 linked to -12 goes on to id
  // 12. The visited set ends a chain that comes back on itself, with an empty result; an id that
  // is not found gives an empty result too.
  std::string SemiOpenText(const CQuestion& q, std::int32_t code) const {
    std::set<std::int32_t> visited;
    while (code < -3 && visited.insert(code).second) {
      const CSemiOpen* found = nullptr;
      for (const auto& so : q.GetSemiOpens())
        if (so->GetId() == -code) found = so.get();
      if (!found) return {};
      // A link is followed only when it leads to another typed text, a code below -3. With any
      // other link the entry's own caption is used.
      if (found->m_linkKind != 0 && found->m_linkedResponseCode < -3) {
        code = found->m_linkedResponseCode;
        continue;
      }
      return found->GetShortCaption(s.language);
    }
    return {};
  }

  // The text a code is exported as: its position (closedMode 0), its caption (1), or its entry
  // code (other values). With three responses in position mode, the second gives "2", other
  // (specify) gives "4", and no answer gives "5", or "4" when the question has no other (specify).
  // CodeOf reads the same positions back, so the two must change together.
  std::string Label(int questionIndex, const CQuestion& q, std::int32_t code) {
    auto& cache = labels[questionIndex];
    auto it = cache.find(code);
    if (it != cache.end()) return it->second;
    std::string label;
    std::vector<std::int32_t> codes;
    q.DonnerCodeModalites(codes, true);
    // Typed texts share one label whatever their id; the text itself goes out through
    // SemiOpenText.
    if (code <= -3) {
      label = s.closedMode == 1 ? kOtherSpecify : std::to_string(codes.size() + 1);
    } else if (code == nuv::kCodeNoAnswer) {
      // After the responses and other (specify), as the binary form has it.
      label = s.closedMode == 1 ? qn.GetDKCaption(s.language)
                                : std::to_string(codes.size() + (q.m_semiOpen ? 2 : 1));
    } else {
      // The position found in the code list is used below as an index into the response list. This
      // needs both calls to return the same responses in the same order, hence the same flag in
      // each.
      const auto pos = std::find(codes.begin(), codes.end(), code);
      if (pos != codes.end()) {
        const std::size_t i = static_cast<std::size_t>(pos - codes.begin());
        if (s.closedMode == 0) {
          label = std::to_string(i + 1);
        } else {
          ObArray<CModalite> responses;
          q.DonnerModalites(responses, true);
          const CModalite& r = *responses[i];
          // A response without an entry code falls back to its position, so it still has a label.
          if (s.closedMode == 1) label = r.GetShortCaption(s.language);
          else label = r.GetEntryCode().empty() ? std::to_string(i + 1) : r.GetEntryCode();
        }
      }
    }
    // The empty label of an unknown code is cached too, so the lists are not searched for it
    // again.
    cache[code] = label;
    return label;
  }

  // Builds the whole cell of a closed answer and adds the typed other (specify) texts to semiOpen,
  // joined with ", ". The binary form writes one flag per possible code: with codes 1, 2, 3,
  // answers 1 and 3 and ";" between questions it gives "1;0;1". The other form lists the labels of
  // the given answers between the multiple separators.
  std::string ClosedText(int questionIndex, const CQuestion& q, const std::vector<std::int32_t>& answer,
                         std::string& semiOpen) {
    auto addSemi = [&](std::int32_t code) {
      const std::string t = SemiOpenText(q, code);
      if (t.empty()) return;
      if (!semiOpen.empty()) semiOpen += ", ";
      semiOpen += t;
    };
    // The flags are joined with the question separator, so this one cell spans several fields of
    // the line. HeaderFields writes as many names, and the export prefills as many separators for
    // an unanswered question.
    if (s.binary && IsMultiple(q)) {
      const std::vector<std::int32_t> list = ClosedCodeList(q);
      std::vector<std::int32_t> given;
      for (std::int32_t c : answer) {
        if (c <= -3) {
          addSemi(c);
          // Typed texts have codes of their own, which the code list does not hold. They are
          // brought back to the common other (specify) code so that its flag is set.
          c = nuv::kCodeOtherSpecify;
        }
        given.push_back(c);
      }
      std::string out;
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += s.questionSeparator;
        out += std::find(given.begin(), given.end(), list[i]) != given.end() ? "1" : "0";
      }
      return out;
    }
    std::string out;
    // Counts the separators really written, as an answer with an empty label adds none. The
    // padding below starts from this count.
    int separators = 0;
    for (std::int32_t c : answer) {
      if (c <= -3) addSemi(c);
      const std::string label = Quote(Label(questionIndex, q, c));
      if (label.empty()) continue;
      if (!out.empty()) {
        out += s.multipleSeparator;
        ++separators;
      }
      out += label;
    }
    // Pads the cell to the question's maximum number of answers: with a maximum of 4, answers 1
    // and 3 and "," it becomes "1,3,,". The import skips the empty pieces this leaves.
    if (s.repeatSeparator && IsMultiple(q))
      for (; separators < q.GetNbMaxReponse() - 1; ++separators) out += s.multipleSeparator;
    return out;
  }

  // The one place where the walk writes to the row. An index outside it returns false, which
  // unwinds the recursion and makes the export fail, where a value would otherwise land under the
  // wrong question.
  bool Cell(std::int64_t index, const std::string& text) {
    if (index < 0 || index >= static_cast<std::int64_t>(cells.size())) {
      badCell = true;
      return false;
    }
    cells[static_cast<std::size_t>(index)] = text;
    return true;
  }

  // Walks the answers from first up to end, which are stored flat with each parent directly before
  // its children. index and sizes describe the loops open around this range, outermost first, and
  // grow and shrink together. It calls itself for chapters and loop iterations, and returns false
  // once a cell falls outside the row.
  bool Walk(int first, int end, std::vector<int>& index, std::vector<int>& sizes) {
    std::int64_t k = 0;
    // Combines the open loops into one occurrence number, the innermost varying fastest. Item 1 of
    // a loop of 3 with item 2 of a loop of 4 inside gives 1 * 4 + 2 = 6. It stays 0 outside loops.
    // HeaderFields undoes the same arithmetic.
    for (std::size_t l = 0; l < index.size(); ++l) k = k * sizes[l] + index[l];
    // Steps over an answer together with its children, which are reached by recursion alone.
    for (int sl = first; sl < end; sl += m.GetReponse(sl).GetChildCount() + 1) {
      const CReponse& r = m.GetReponse(sl);
      const int qi = r.GetQuestionIndex();
      if (qi < 0 || qi >= qn.GetNbreQuestion()) continue;
      const CQuestion& q = qn.GetQuestion(qi);
      // A chapter groups questions without repeating them, so its children are walked with the
      // same open loops and keep the same occurrence number.
      if (q.EstChapitre()) {
        if (!Walk(sl + 1, sl + 1 + r.GetChildCount(), index, sizes)) return false;
        continue;
      }
      const CDataMapCol* c = nullptr;
      const bool exported = map.FindColumn(q, c);
      // With start 5, length 2 and occurrence 3 the cell is 5 + 3 * 2 = 11. The -1 of a column
      // left out is never written to: the branches below test exported first.
      const std::int64_t cell = exported ? c->start + k * c->length : -1;
      if (q.EstQuestion()) {
        if (!exported || !r.EstTypeReponseLisible()) continue;
        const std::string& text = r.GetReponse();
        if (q.EstAModalite()) {
          // The typed texts go to the cell right after the codes. That cell exists only where
          // PrepareDelimitedMap gave the column a length of 2, so the conditions here must match
          // the ones there. When the setting leaves the texts out, the answer is counted for the
          // caller.
          std::string semi;
          if (!Cell(cell, ClosedText(qi, q, r.GetCodes(), semi))) return false;
          if (!semi.empty() && s.semiOpen && q.m_semiOpen && !Cell(cell + 1, Quote(semi))) return false;
          if (!semi.empty() && !s.semiOpen) ++otherLeftOut;
        } else if (q.EstDate()) {
          double ole = 0;
          if (CMasqueSaisie::ParseDate(text, 0, ole)) {
            const std::string iso = CMasqueSaisie::FormatDate(ole);
            // The slices need the full 19 characters: year at 0, month at 5, day at 8 and the time
            // from 11. They are put back day first with slashes. Kind 1 writes the day alone, kind
            // 2 the time alone, any other both. A text that does not parse leaves the cell empty.
            if (iso.size() >= 19) {
              const std::string day = iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
              const std::string time = iso.substr(11, 8);
              const std::string value = q.m_dateKind == 1 ? day : q.m_dateKind == 2 ? time : day + " " + time;
              if (!Cell(cell, Quote(value))) return false;
            }
          }
        } else if (q.EstOuverte()) {
          // Keeps the record on one line: a carriage return, a line feed or the pair becomes one
          // space, so "a\r\nb" gives "a b". Double quotes become single ones, since the reader
          // would take them as delimiters.
          std::string t;
          for (std::size_t i = 0; i < text.size(); ++i) {
            const char ch = text[i];
            if (ch == '\r') {
              t += ' ';
              if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else if (ch == '\n') {
              t += ' ';
            } else {
              t += ch == '"' ? '\'' : ch;
            }
          }
          if (s.unicode) t = DecodeReferences(t);
          if (!Cell(cell, Quote(t))) return false;
        } else if (q.EstNumeriqueLibre()) {
          // The fewest characters that read back with the question's
          // decimals (8.8, never 8.800000000000001), in the user's marker
          // unless points are asked.
          double v = 0;
          // An answer that does not read as a number is exported as it is stored.
          std::string out = text;
          if (CStaticTools::EstDouble(text, v, true)) {
            out = nuv::qes::ShortestNumber(v, q.m_length);
            const char dec = LocaleDecimal();
            if (!s.alwaysPoint && dec != '.') std::replace(out.begin(), out.end(), '.', dec);
          }
          // Quoting matters for numbers as well: with a comma as decimal marker and as question
          // separator, 8,8 must go out in quotes or it would read as two fields.
          if (!Cell(cell, Quote(out))) return false;
        }
        continue;
      }
      if (!q.EstBoucle()) continue;
      std::vector<std::int32_t> chosen;
      m.DonnerTouteReponseBoucle(sl, chosen);
      if (exported && r.EstTypeReponseLisible()) {
        if (q.GetTypeQuestion() == nuv::kLoopIteration || q.GetTypeQuestion() == nuv::kLoopPreliminary) {
          std::string semi;
          if (!Cell(cell, ClosedText(qi, q, chosen, semi))) return false;
        } else if (q.GetTypeQuestion() == nuv::kLoopCounter && !chosen.empty()) {
          // A counter loop is exported as its number of items, which the import turns back into
          // items 1 to n. With no item the cell stays empty, not "0".
          if (!Cell(cell, std::to_string(chosen.size()))) return false;
        }
      }
      const int size = SizeOfLoop(q);
      // Numbers the iterations by their place in the loop and moves on for skipped ones too. Items
      // keep their columns whichever of them were chosen.
      int item = 0;
      for (int it = sl + 1; it <= sl + r.GetChildCount(); it += m.GetReponse(it).GetChildCount() + 1, ++item) {
        const CReponse& iteration = m.GetReponse(it);
        const bool selected = q.GetTypeQuestion() == nuv::kLoopTable ||
                              std::find(chosen.begin(), chosen.end(), iteration.m_iterationCode) != chosen.end();
        // An item at or past the loop's size would fall into the cells of the next outer
        // occurrence, so it is left out. Table loops have no choice of items, and each of their
        // iterations counts as selected.
        if (!selected || item >= size) continue;
        index.push_back(item);
        sizes.push_back(size);
        const bool ok = Walk(it + 1, it + 1 + iteration.GetChildCount(), index, sizes);
        index.pop_back();
        sizes.pop_back();
        if (!ok) return false;
      }
    }
    return true;
  }
};

// Removes what would split a caption into several fields or lines. Names are not quoted, so
// separators cannot stay in them.
std::string CleanName(std::string name, const SDelimitedExportSettings& s) {
  std::string out;
  for (char c : name)
    if (c != '\r' && c != '\n') out += c;
  for (const std::string* sep : {&s.questionSeparator, &s.multipleSeparator}) {
    // An empty separator must be skipped: it is found at position 0 each time and erasing it
    // removes nothing, so the loop below would not end.
    if (sep->empty()) continue;
    // Searches from the start after each removal, because erasing can bring the two halves of a
    // new separator together.
    for (std::size_t at; (at = out.find(*sep)) != std::string::npos;) out.erase(at, sep->size());
  }
  return out;
}

// Returns one name per field, in the order the rows have: exported columns in map order, then the
// occurrences of each, then the sub-fields of a binary multiple. Question Q1 in a loop of 3 with
// "_" as header separator gives Q1_1, Q1_2 and Q1_3. A change to the cell layout needs the same
// change here, or names and data drift apart.
std::vector<std::string> HeaderFields(const CDataMap& map, const CQuestionnaire& qn, const SDelimitedExportSettings& s) {
  std::vector<std::string> fields;
  for (int i = 0; i < map.GetColumnCount(); ++i) {
    const CDataMapCol& c = map.GetColumn(i);
    if (!c.exported) continue;
    const CQuestion& q = *c.question;
    std::string base;
    if (s.importNames && (q.m_importType == 1 || q.m_importType == 3 || q.m_importType >= 5)) base = q.GetChaineImportation();
    // Empty captions fall back step by step, from the short caption to the long one and at last to
    // the shortcut.
    if (base.empty()) {
      if (s.questionCaption == 1) {
        base = q.GetLocalisedShortCaption(s.language);
        if (base.empty()) base = q.GetLocalisedLongCaption(s.language);
      } else if (s.questionCaption == 2) {
        base = q.GetLocalisedLongCaption(s.language);
      }
      if (base.empty()) base = q.GetShortcut();
    }
    for (int k = 0; k < c.occurrences; ++k) {
      std::string loopPart;
      int occ = k;
      // Takes the occurrence number apart from the innermost loop outwards, the reverse of Walk.
      // With loops of 3 and 4, occurrence 6 gives 6 % 4 = 2, then 6 / 4 = 1. Each label is put in
      // front of the earlier ones, so the outer loop comes first in the name: "_2_3".
      for (std::size_t l = c.loops.size(); l-- > 0;) {
        const CQuestion& loop = qn.GetQuestion(c.loops[l]);
        // At least 1, as the size is used as a divisor.
        const int size = std::max(1, c.loopSizes[l]);
        const int pos = occ % size;
        occ /= size;
        std::string label = std::to_string(pos + 1);
        // A counter loop has no responses to name, so its items keep their number. The other kinds
        // take an entry code (0) or a caption (2), and keep the number where the list is too short
        // or another setting is chosen.
        if (loop.GetTypeQuestion() != nuv::kLoopCounter) {
          if (s.loopCaption == 0) {
            std::vector<std::string> entry;
            loop.GetStandardEntryCodes(entry, {}, {}, true);
            if (pos < static_cast<int>(entry.size())) label = entry[static_cast<std::size_t>(pos)];
          } else if (s.loopCaption == 2) {
            ObArray<CModalite> responses;
            loop.DonnerModalites(responses, true);
            if (pos < static_cast<int>(responses.size()))
              label = responses[static_cast<std::size_t>(pos)]->GetShortCaption(s.language);
          }
        }
        loopPart = s.headerSeparator + label + loopPart;
      }
      const std::string name = CleanName(base + loopPart, s);
      if (s.binary && IsMultiple(q)) {
        std::vector<std::string> entry;
        q.GetStandardEntryCodes(entry, {}, {}, true);
        ObArray<CModalite> responses;
        q.DonnerModalites(responses, true);
        for (std::size_t r = 0; r < entry.size(); ++r) {
          std::string label = s.responseCaption == 0   ? entry[r]
                              : s.responseCaption == 1 ? std::to_string(r + 1)
                              : r < responses.size()   ? responses[r]->GetShortCaption(s.language)
                                                       : std::to_string(r + 1);
          fields.push_back(name + s.headerSeparator + CleanName(label, s));
        }
        // The data carries the extra codes' sub-fields too.
        if (q.EstQuestion() && q.m_semiOpen) fields.push_back(name + s.headerSeparator + CleanName(kOtherSpecify, s));
        // Other (specify) comes before no answer, the same order in which Label and CodeOf count
        // the two after the responses.
        if (q.EstQuestion() && q.m_allowDK) fields.push_back(name + s.headerSeparator + "NR");
      } else if (s.repeatSeparator && IsMultiple(q)) {
        // The separators are added after CleanName, which would have removed them. They give the
        // name as many pieces as the padded answers below it.
        fields.push_back(name + Repeat(s.multipleSeparator, q.GetNbMaxReponse() - 1));
      } else {
        fields.push_back(name);
      }
      // Names the cell of typed texts that follows the codes. It sits inside the occurrence loop
      // because each occurrence has its own text cell.
      if (c.length == 2) fields.push_back(kOtherSpecify);
    }
  }
  return fields;
}

}  // namespace

// Turns the first "{TAB}" of a separator setting into a tab character; the 5 is the length of that
// token. Other text is kept. The two imports call it themselves, while ExportDelimitedAscii uses
// its separators as they are given.
std::string ExpandTabToken(std::string separator) {
  const std::size_t at = separator.find("{TAB}");
  if (at != std::string::npos) separator.replace(at, 5, "\t");
  return separator;
}

// Lays out the map for an export and returns the number of cells in a row, to be passed on as
// cellCount. A single question starts at 0 and takes 1 cell; an other (specify) question in a loop
// of 3 then starts at 1 and takes 3 * 2, so the result is 7. semiOpen must be the value the export
// settings hold, because the walker writes the text cells by that setting.
int PrepareDelimitedMap(CDataMap& map, const CQuestionnaire& full, const std::vector<int>& chosen, bool semiOpen) {
  int counter = 0;
  for (int i = 0; i < map.GetColumnCount(); ++i) {
    CDataMapCol& c = map.GetColumn(i);
    // Cleared first, so a column that is not found or not chosen stays out whatever an earlier
    // layout set. Its start and length are then not updated.
    c.exported = false;
    int index = -1;
    // Matched by question code, not by pointer, and the index found in the full questionnaire is
    // what chosen is compared with.
    if (!full.FindQuestionById(c.question->GetCodeQuestion(), index)) continue;
    if (std::find(chosen.begin(), chosen.end(), index) == chosen.end()) continue;
    c.exported = true;
    c.start = counter;
    c.length = c.question->EstQuestion() && c.question->EstAModalite() && c.question->m_semiOpen && semiOpen ? 2 : 1;
    c.binary = false;
    c.spacing = 0;
    counter += c.occurrences * c.length;
  }
  return counter;
}

// Writes one line per interview id, in the order of the ids. The map must have been laid out by
// PrepareDelimitedMap and cellCount be its result. Returns 0 on success, -1 when the store cannot
// be opened, -2 when an interview cannot be read and -4 when the text cannot be written or a cell
// falls outside the row. otherLeftOut is added to, so the caller sets its starting value.
std::int16_t ExportDelimitedAscii(const CToolsData& source, CDataMap& map, CQuestionnaire& questionnaire,
                                  int cellCount, const SDelimitedExportSettings& s, std::string* error,
                                  IProgress* progress, int* otherLeftOut) {
  auto fail = [&](std::int16_t code, const std::string& why) {
    if (error) *error = why;
    return code;
  };
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  // Without a store the reason comes from CreateStructure; with one that did not open, from the
  // store itself.
  if (!store || !store->Open(true)) return fail(-1, store ? store->GetLastError() : why);
  ReadEachInterviewOnce(*store);
  CTextFileWriter out;
  if (!out.Open(s.target, s.unicode ? CTextFileWriter::kUtf16 : CTextFileWriter::kUtf8))
    return fail(-4, out.GetLastError());
  // A binary multiple takes its sub-fields inside one cell; the rest one cell each.
  if (s.header) {
    const std::vector<std::string> names = HeaderFields(map, questionnaire, s);
    std::string line;
    for (std::size_t i = 0; i < names.size(); ++i) line += (i ? s.questionSeparator : "") + names[i];
    out.Write(line + "\r\n");
  }
  if (progress) {
    progress->SetText("Exportation des données");
    progress->SetRange(1, static_cast<int>(s.ids.size()));
  }
  // Declared outside the interview loop so that labels worked out for one interview serve the next
  // ones.
  std::map<int, std::map<std::int32_t, std::string>> labels;
  std::vector<std::string> cells;
  CMasqueSaisie interview(&questionnaire);
  for (std::size_t i = 0; i < s.ids.size(); ++i) {
    if (!store->ReadMasque(interview, s.ids[i], false)) {
      // The lines written before stay: the partial file replaces the target.
      out.Commit();
      return fail(-2, store->GetLastError());
    }
    // Starts each interview with an empty row, so no answer is carried over from the one before. A
    // negative count is taken as 0.
    cells.assign(static_cast<std::size_t>(std::max(cellCount, 0)), std::string());
    for (int c = 0; c < map.GetColumnCount(); ++c) {
      const CDataMapCol& col = map.GetColumn(c);
      if (!col.exported || !IsMultiple(*col.question)) continue;
      // Multiples get their separators before the walk, so an unanswered question still takes its
      // full number of fields. A binary question with 4 codes holds ";;;" until ClosedText
      // replaces it with something like "0;1;0;0". Without this, lines would differ in their
      // number of fields.
      std::string prefill;
      if (s.binary) prefill = Repeat(s.questionSeparator, static_cast<int>(ClosedCodeList(*col.question).size()) - 1);
      else if (s.repeatSeparator) prefill = Repeat(s.multipleSeparator, col.question->GetNbMaxReponse() - 1);
      if (prefill.empty()) continue;
      for (int k = 0; k < col.occurrences; ++k) {
        const std::int64_t cell = col.start + static_cast<std::int64_t>(k) * col.length;
        if (cell >= 0 && cell < static_cast<std::int64_t>(cells.size())) cells[static_cast<std::size_t>(cell)] = prefill;
      }
    }
    // The last two members are not listed and take their defaults, so the count of texts left out
    // starts at 0 for each interview.
    SExportWalker walker{questionnaire, map, interview, s, cells, labels};
    std::vector<int> index, sizes;
    if (!walker.Walk(0, interview.GetNbreReponse(), index, sizes))
      return fail(-4, "Une cellule est hors de la ligne (interview " + std::to_string(s.ids[i]) + ")");
    if (otherLeftOut) *otherLeftOut += walker.otherLeftOut;
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c) line += s.questionSeparator;
      line += cells[c];
    }
    line += "\r\n";
    out.Write(line);
    if (progress) progress->SetPos(static_cast<int>(i));
  }
  if (!out.Commit()) return fail(-4, out.GetLastError());
  return 0;
}

// Splits a line in which any one character of separators ends a field. A quoted run is taken
// literally and may stand anywhere in a field: a;"b;c"; split on ";" gives a, then b;c, then an
// empty field. There is always at least one field, so an empty line gives one empty field.
// CountDelimitedFields follows the same rules and must be kept in step.
void SplitDelimitedLine(const std::string& line, const std::string& separators, std::vector<std::string>& fields) {
  fields.clear();
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        ++i;  // an unclosed quote is dropped
        continue;
      }
      current.append(line, i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    if (separators.find(c) != std::string::npos) {
      fields.push_back(std::move(current));
      // A string that was moved from has no specified content, so it is cleared before the next
      // field is gathered.
      current.clear();
    } else {
      current += c;
    }
    ++i;
  }
  fields.push_back(std::move(current));
}

// Counts the fields SplitDelimitedLine would return without storing them: a;"b;c";d on ";" counts
// 3. Separators between two quotes are jumped over, and an unclosed quote is ignored as it is
// there.
std::size_t CountDelimitedFields(const std::string& line, const std::string& separators) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close != std::string::npos) i = close;
      continue;
    }
    if (separators.find(line[i]) != std::string::npos) ++n;
  }
  return n;
}

// Judges a file by its first 64 KB and sets why only when it refuses. A zero byte refuses it at
// once; other control characters are tolerated up to one in a hundred. Tabs, line ends and form
// feeds do not count as such. An empty file passes, and the imports report it when they fail to
// read a caption line.
bool LooksLikeDelimitedText(const std::string& path, std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    why = "Impossible d'ouvrir le fichier '" + path + "'";
    return false;
  }
  std::string head(1 << 16, '\0');
  // Cut down to the bytes really read, so the zeros the buffer was created with are not taken for
  // content of a short file.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  // UTF-16 with its signature holds zero bytes by nature.
  if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xFE)
    return true;
  std::size_t control = 0;
  for (unsigned char c : head) {
    if (c == 0) {
      why = "Le fichier '" + path + "' n'est pas un fichier texte délimité (il contient des octets nuls).";
      return false;
    }
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) ++control;
  }
  // Compares without dividing. For a full 65536-byte head, 655 control characters give 65500 and
  // pass, while 656 give 65600 and are refused.
  if (control * 100 > head.size()) {
    why = "Le fichier '" + path + "' n'est pas un fichier texte délimité (caractères de contrôle).";
    return false;
  }
  return true;
}

// ---- Import into an existing survey ----

namespace {

// The decimals a stored number carries, in its shortest fixed form; a
// question declares at most 15 (the exports' widest).
std::int16_t DecimalsIn(const std::string& fixed) {
  // "12.345" has its point at 2 and a size of 6, so 6 - 2 - 1 = 3 decimals. A text without a point
  // has none.
  const std::size_t dot = fixed.find('.');
  return static_cast<std::int16_t>(dot == std::string::npos ? 0 : std::min<std::size_t>(fixed.size() - dot - 1, 15));
}
// Works on the shortest text that stands for the number, so 8.8 counts one decimal whatever its
// binary fraction looks like.
std::int16_t DecimalsOf(double v) { return DecimalsIn(nuv::qes::ShortestNumber(v)); }

// Stores the fields of one line into an interview. One importer serves the whole file, so its
// caches carry over from line to line; the caller advances line before it reports or walks. errors
// refers to the count in the caller's result, which therefore grows with each report.
struct SImporter {
  const CQuestionnaire& qn;
  CDataMap& map;
  const SDelimitedImportSettings& s;
  std::string multiple;
  CTextFileWriter& report;
  int& errors;
  // Codes already found, by question index and then by the text of the piece. Texts that match
  // nothing are kept too, as the empty code: they are looked up once but still reported each time
  // they occur.
  std::map<int, std::map<std::string, std::int32_t>> caches;
  // Entry code to response position, by question index. A table is built the first time a question
  // needs it, and only under closedRule 2 and above.
  std::map<int, std::map<std::string, int>> entryTables;
  int line = 0;
  // By question index, the most decimals a stored number carried.
  std::map<int, std::int16_t> decimals;

  // Writes the text as it is, so the caller supplies the line end. One line of the file can add
  // several errors.
  void Report(const std::string& text) {
    report.Write(text);
    ++errors;
  }

  // Turns one piece of a field into a response code, or the empty code when nothing matches. Other
  // (specify) and no answer are tried first, then the responses by closedRule: position (0),
  // caption (1), entry code as text (2), entry code as number (above). With three responses, "4"
  // is other (specify) and "5" no answer; without other (specify), "4" is no answer.
  std::int32_t CodeOf(int questionIndex, const CQuestion& q, const std::string& piece) {
    auto& cache = caches[questionIndex];
    auto it = cache.find(piece);
    if (it != cache.end()) return it->second;
    std::vector<std::int32_t> codes;
    q.DonnerCodeModalites(codes, true);
    std::int32_t code = nuv::kCodeEmpty;
    // Other (specify) is written after the responses: by its caption, or as
    // the position after the last response.
    if (q.m_semiOpen && (LowerAscii(piece) == LowerAscii(kOtherSpecify) ||
                         (s.closedRule != 1 && piece == std::to_string(codes.size() + 1)))) {
      // Under the entry code rules a real response may have as its entry code the very number that
      // stands for other (specify). The response then wins, and the search goes on below.
      bool isResponse = false;
      if (s.closedRule >= 2) {
        if (entryTables.find(questionIndex) == entryTables.end()) BuildEntryCodeTable(q, entryTables[questionIndex]);
        isResponse = entryTables[questionIndex].count(piece) != 0;
      }
      if (!isResponse) return cache[piece] = nuv::kCodeOtherSpecify;
    }
    // No answer follows other (specify): by its caption, or by that position.
    if (q.EstQuestion() && q.m_allowDK &&
        (LowerAscii(piece) == LowerAscii(qn.GetDKCaption(qn.GetCurrentLanguage())) ||
         (s.closedRule != 1 && piece == std::to_string(codes.size() + (q.m_semiOpen ? 2 : 1))))) {
      // The same check for no answer: an entry code equal to its position belongs to the response.
      bool isResponse = false;
      if (s.closedRule >= 2) {
        if (entryTables.find(questionIndex) == entryTables.end()) BuildEntryCodeTable(q, entryTables[questionIndex]);
        isResponse = entryTables[questionIndex].count(piece) != 0;
      }
      if (!isResponse) return cache[piece] = nuv::kCodeNoAnswer;
    }
    switch (s.closedRule) {
      // Positions count from 1, so "1" is codes[0]. Numbers outside the list leave the code empty.
      case 0: {
        long n = 0;
        if (CStaticTools::EstLong(piece, n) && n >= 1 && n <= static_cast<long>(codes.size()))
          code = codes[static_cast<std::size_t>(n - 1)];
        break;
      }
      case 1: {
        // Compared without regard to ASCII case, in the questionnaire's current language. The
        // first response that matches is taken, and codes[i] is its code because both lists are in
        // the same order.
        ObArray<CModalite> responses;
        q.DonnerModalites(responses, true);
        const std::string wanted = LowerAscii(piece);
        for (std::size_t i = 0; i < responses.size() && code == nuv::kCodeEmpty; ++i)
          if (LowerAscii(responses[i]->GetShortCaption(qn.GetCurrentLanguage())) == wanted) code = codes[i];
        break;
      }
      default: {
        auto tableIt = entryTables.find(questionIndex);
        if (tableIt == entryTables.end()) {
          BuildEntryCodeTable(q, entryTables[questionIndex]);
          tableIt = entryTables.find(questionIndex);
        }
        int position = -1;
        if (s.closedRule == 2) {
          auto e = tableIt->second.find(piece);
          if (e != tableIt->second.end()) position = e->second;
        } else {
          // Compares values and not texts, so that "07" finds the entry code "7".
          long n = 0;
          if (CStaticTools::EstLong(piece, n))
            for (const auto& [text, pos] : tableIt->second) {
              long v = 0;
              if (CStaticTools::EstLong(text, v) && v == n) position = pos;
            }
        }
        // The position comes from a separately built table, so it is checked against the code list
        // before use.
        if (position >= 0 && position < static_cast<int>(codes.size())) code = codes[static_cast<std::size_t>(position)];
        break;
      }
    }
    cache[piece] = code;
    return code;
  }

  // Returns the codes of a field in the order they were written. Unknown pieces and repeated
  // answers are reported and dropped, and the others are still stored. Empty pieces are passed
  // over, which lets a padded field such as "1,3,," read as two answers.
  std::vector<std::int32_t> Codes(int questionIndex, const CQuestion& q, const std::string& field) {
    std::vector<std::string> pieces;
    // Without a multiple separator the whole field is one answer.
    if (multiple.empty()) pieces.push_back(field);
    else SplitDelimitedLine(field, multiple, pieces);
    std::vector<std::int32_t> out;
    for (const std::string& piece : pieces) {
      if (piece.empty()) continue;
      const std::int32_t code = CodeOf(questionIndex, q, piece);
      if (code == nuv::kCodeEmpty) {
        Report(Fmt("Ligne %d: Question %s: Réponse inconnue '%s'\r\n", line, q.GetShortcut().c_str(), piece.c_str()));
      } else if (std::find(out.begin(), out.end(), code) != out.end()) {
        Report(Fmt("Ligne %d: Question %s: Réponse '%s' donnée deux fois\r\n", line, q.GetShortcut().c_str(),
                   piece.c_str()));
      } else {
        out.push_back(code);
      }
    }
    return out;
  }

  // Does nothing when the value was stored. Otherwise it reports the reason given with the
  // refusal, or the interview's last error if there was none. The rest of the line goes on.
  void Refused(bool ok, CMasqueSaisie::ErrorPtr& error, const CMasqueSaisie& m) {
    if (ok) return;
    Report(Fmt("Ligne % d : %s", line, (error ? error->m_message : m.GetLastError()).c_str()) + "\r\n");
  }

  // A missing field reads as empty.
  static const std::string& FieldAt(const std::vector<std::string>& fields, std::int64_t i) {
    // Static because a reference to it is returned. Callers pass -1 on purpose to get the empty
    // field.
    static const std::string empty;
    return i >= 0 && i < static_cast<std::int64_t>(fields.size()) ? fields[static_cast<std::size_t>(i)] : empty;
  }

  // The counterpart of the export's walk: same steps through the answers, same occurrence number,
  // but it reads fields and stores them. Loop items must be stored before the iterations are
  // walked, since the choice of iterations to enter depends on them.
  void Walk(CMasqueSaisie& m, int first, int end, std::vector<int>& index, std::vector<int>& sizes,
            const std::vector<std::string>& fields) {
    std::int64_t k = 0;
    for (std::size_t l = 0; l < index.size(); ++l) k = k * sizes[l] + index[l];
    for (int sl = first; sl < end; sl += m.GetReponse(sl).GetChildCount() + 1) {
      const CReponse& r = m.GetReponse(sl);
      const int qi = r.GetQuestionIndex();
      if (qi < 0 || qi >= qn.GetNbreQuestion()) continue;
      const CQuestion& q = qn.GetQuestion(qi);
      if (q.EstChapitre()) {
        Walk(m, sl + 1, sl + 1 + r.GetChildCount(), index, sizes, fields);
        continue;
      }
      const CDataMapCol* c = nullptr;
      const bool exported = map.FindColumn(q, c);
      const std::string& field = exported ? FieldAt(fields, c->start + k * c->length) : FieldAt(fields, -1);
      CMasqueSaisie::ErrorPtr error;
      if (q.EstQuestion()) {
        // An empty field stores nothing, so the question stays unanswered and no error is counted.
        if (!exported || field.empty()) continue;
        if (q.EstAModalite()) {
          // Only a column of length 2 has a text field after its codes. When that field is filled,
          // the general other (specify) code is replaced by the one AddSemiOpen returns for the
          // text; without a text the general code is stored.
          std::vector<std::int32_t> codes = Codes(qi, q, field);
          // Other (specify) with its text in the field after the codes.
          const std::string& typed = c->length == 2 ? FieldAt(fields, c->start + k * c->length + 1) : FieldAt(fields, -1);
          if (!typed.empty())
            for (std::int32_t& code : codes)
              if (code == nuv::kCodeOtherSpecify) code = m.AddSemiOpen(qi, typed);
          Refused(m.StockerReponseModalite(sl, true, codes, error), error, m);
        } else if (q.EstDate()) {
          // A value with neither slash nor hyphen is a time alone. It gets day zero of the OLE
          // date count in front, so that it can be parsed as a full date and time.
          std::string f = field;
          if (f.find('/') == std::string::npos && f.find('-') == std::string::npos) f = "30/12/1899 " + f;
          Refused(m.StockerReponseDate(sl, f, true, error), error, m);
        } else if (q.EstOuverte()) {
          Refused(m.StockerReponseOuverte(sl, field, true, error), error, m);
        } else if (q.EstNumeriqueLibre()) {
          std::string f = field;
          double v = 0;
          // "8,8" becomes "8.8" under a locale with a decimal comma, because the number is read
          // with a point just below.
          if (!s.alwaysPoint) {
            // Written in the user's locale: its marker back to a point.
            const char dec = LocaleDecimal();
            if (dec != '.') std::replace(f.begin(), f.end(), dec, '.');
          }
          // A binary fraction's last bit (8.800000000000001) is not a decimal.
          const bool number = CStaticTools::EstDouble(f, v, true);
          if (number) f = nuv::qes::ShortestNumber(v, q.m_length);
          // Every decimal of the file is data: kept, and the question then
          // declares it so every export writes it.
          const bool stored = m.StockerReponseNumerique(sl, f, true, error, CMasqueSaisie::DecimalRule::kImport);
          // Counted on the number kept: a binary fraction's last bit raises nothing.
          if (const std::int16_t kept = number ? DecimalsIn(f) : 0; stored && kept > q.m_length)
            decimals[qi] = std::max(decimals[qi], kept);
          Refused(stored, error, m);
        }
        continue;
      }
      if (!q.EstBoucle()) continue;
      CReponse* loop = m.GetAdrReponse(sl);
      // Items are taken from the field only while the loop has none, so items already there are
      // kept.
      if (exported && loop && loop->m_codes.empty() && !field.empty()) {
        std::vector<std::int32_t> items;
        if (q.GetTypeQuestion() == nuv::kLoopIteration || q.GetTypeQuestion() == nuv::kLoopPreliminary) {
          items = Codes(qi, q, field);
        } else if (q.GetTypeQuestion() == nuv::kLoopCounter) {
          // "3" gives items 1, 2 and 3, cut off at the loop's maximum. A number below 1 or a text
          // that is no number is reported, and the loop gets no items.
          long n = 0;
          if (CStaticTools::EstLong(field, n) && n >= 1)
            for (long i = 1; i <= std::min<long>(n, q.GetNbMaxReponse()); ++i) items.push_back(static_cast<std::int32_t>(i));
          else Report(Fmt("Ligne % d : %s", line, ("'" + field + "'").c_str()) + "\r\n");
        }
        if (!items.empty()) Refused(m.StockerBoucle(sl, items, error), error, m);
      }
      // Read again after the items were stored, so the iterations just added count as chosen.
      std::vector<std::int32_t> chosen;
      m.DonnerTouteReponseBoucle(sl, chosen);
      const int size = SizeOfLoop(q);
      int item = 0;
      for (int it = sl + 1; it <= sl + r.GetChildCount(); it += m.GetReponse(it).GetChildCount() + 1, ++item) {
        const CReponse& iteration = m.GetReponse(it);
        const bool selected = q.GetTypeQuestion() == nuv::kLoopTable ||
                              std::find(chosen.begin(), chosen.end(), iteration.m_iterationCode) != chosen.end();
        if (!selected || item >= size) continue;
        index.push_back(item);
        sizes.push_back(size);
        Walk(m, it + 1, it + 1 + iteration.GetChildCount(), index, sizes, fields);
        index.pop_back();
        sizes.pop_back();
      }
    }
  }
};

}  // namespace

// Adds one interview to the survey for each line that is accepted. Everything that can be refused
// as a whole is checked first: separator, kind of file, report, store. Lines are then counted,
// split, walked and written one by one. The source's own questionnaire is changed along the way,
// by typed texts and raised decimals, and these are saved after the last line. Details go to a
// report beside the source, named after it with ".txt" added.
SDelimitedImportResult ImportDelimitedIntoSurvey(const CToolsData& source, const SDelimitedImportSettings& s,
                                                 IDataMapPrompter* prompter, IProgress* progress) {
  SDelimitedImportResult result;
  const std::string qsep = ExpandTabToken(s.questionSeparator);
  const std::string msep = ExpandTabToken(s.multipleSeparator);
  std::string why;
  // Keeps the reason as the result's message and shows it unless the import is silent.
  auto fail = [&](const std::string& reason) {
    result.message = reason;
    if (!s.silent && prompter) prompter->Show(reason);
    return result;
  };
  if (qsep.empty()) return fail("Vous devez sélectionner un séparateur de questions");
  // A binary file is refused before anything is written.
  if (!LooksLikeDelimitedText(s.source, why)) return fail(why);
  CTextFileReader in;
  if (!in.Open(s.source)) return fail("Impossible d'ouvrir le fichier '" + s.source + "'");
  // Both limits are set before the first read, so they hold for the caption line as well.
  in.SetMaxLineBytes(kMaxRecordBytes);
  in.SkipLongLines(qsep);
  result.reportPath = s.source + ".txt";
  CTextFileWriter report;
  if (!report.Open(result.reportPath, CTextFileWriter::kUtf8))
    return fail("Impossible d'ouvrir le fichier '" + result.reportPath + "'");
  CQuestionnaire* qn = source.GetQuestionnaire();
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  // The order counts: the store must be open before its response structure is verified, and that
  // is asked for questionnaire files alone.
  if (!store || !store->Open(false) ||
      (source.GetSourceType() == CToolsData::questionnaireFile && !store->VerifyResponseStructure(*qn))) {
    report.Commit();
    return fail(store ? store->GetLastError() : why);
  }
  if (progress) {
    progress->SetText("Importation des données");
    // The progress range is an int while the file's length is 64-bit. Length and position are
    // capped at the same value, so the position stays within the range.
    progress->SetRange(1, static_cast<int>(std::min<std::int64_t>(in.Length(), 1 << 30)));
  }
  CDataMap map(qn, source.GetSurveyPath(), source.GetExchangeFile());
  map.LoadDefinition();
  // The export may follow each semi-open question with its typed texts: a
  // file with exactly those fields more is read so.
  auto layOut = [&](bool withTexts) {
    // Places the map's columns one after the other and returns the number of fields a line must
    // have. Three single questions, one of them with other (specify), take 3 fields, or 4 with the
    // texts.
    int count = 0;
    for (int i = 0; i < map.GetColumnCount(); ++i) {
      CDataMapCol& c = map.GetColumn(i);
      c.exported = true;
      c.start = count;
      c.length = withTexts && c.question->EstQuestion() && c.question->EstAModalite() && c.question->m_semiOpen ? 2 : 1;
      count += c.occurrences * c.length;
    }
    return count;
  };
  // Both layouts are counted, and the plain one is made last on purpose: each call rewrites the
  // map, so the plain layout is the one in force unless the captions say otherwise.
  const int withTexts = layOut(true);
  int expected = layOut(false);
  std::string line;
  std::int64_t bytes = 0, done = 0;
  if (s.captionsOnFirstLine && !in.ReadLine(line, &bytes)) {
    const std::string why = in.GetLastError().empty() ? "Le fichier est vide*" : in.GetLastError();
    report.Write(why);
    report.Commit();
    return fail(why);
  }
  // The captions alone decide whether the text fields are present. A file without captions, or a
  // survey where both counts are equal, keeps the plain layout. Caption lines too long to hold are
  // judged by the reader's own field count.
  if (s.captionsOnFirstLine && withTexts != expected) {
    std::vector<std::string> header;
    if (!in.LastLineWasLong()) SplitDelimitedLine(line, qsep, header);
    const std::uint64_t captions = in.LastLineWasLong() ? in.LongLineFields() : header.size();
    if (captions == static_cast<std::uint64_t>(withTexts)) expected = layOut(true);
  }
  SImporter importer{*qn, map, s, msep, report, result.errors, {}, {}, 0, {}};
  bool showRefusals = true;
  std::vector<std::string> fields;
  CMasqueSaisie interview(qn);
  // The number for the next interview. It advances when one is written, so refused lines leave no
  // gap.
  int number = 1;
  while (in.ReadLine(line, &bytes)) {
    done += bytes;
    if (progress) progress->SetPos(static_cast<int>(std::min<std::int64_t>(done, 1 << 30)));
    importer.line++;
    if (in.LastLineWasLong()) {
      importer.Report(LongLineText(importer.line, in.LongLineFields()) + "\n");
      continue;
    }
    // Counted before it is split: a line of a million fields is reported,
    // never held as a million strings.
    const std::size_t count = CountDelimitedFields(line, qsep);
    // Counted as an error even when the line is imported all the same.
    if (count != static_cast<std::size_t>(expected)) {
      importer.Report(Fmt("Ligne %d : nombre de champs incorrecte  : Attendu(s) %d, Trouvé(s) %d", importer.line,
                          expected, static_cast<int>(std::min<std::size_t>(count, INT32_MAX))) +
                      "\n");
      // With the setting on, a line of the wrong length is still read: missing fields count as
      // empty and extra ones are never looked up. Beyond twice the expected count plus 16 it is
      // skipped regardless; for 10 fields that is anything over 36.
      if (!s.importLinesWithErrors || count > 2 * static_cast<std::size_t>(expected) + 16) continue;
    }
    SplitDelimitedLine(line, qsep, fields);
    // The same interview object serves all lines, so it is set up anew before each walk.
    interview.Creer(number, 0, false);
    std::vector<int> index, sizes;
    importer.Walk(interview, 0, interview.GetNbreReponse(), index, sizes, fields);
    std::int32_t id = 0;
    if (store->WriteMasque(*qn, interview, id, number, 1, true, true)) {
      ++number;
      ++result.interviews;
      continue;
    }
    ++result.errors;
    // After a No, later refusals are counted but neither shown nor written to the report. A silent
    // import asks nothing and writes each of them.
    if (showRefusals) {
      report.Write(store->GetLastError() + "\r\n");
      if (!s.silent && prompter) {
        prompter->Show(store->GetLastError());
        const auto answer = prompter->AskYesNoCancel("Montrer les erreurs suivantes ?");
        if (answer == IDataMapPrompter::kCancel) {
          report.Commit();
          result.message = store->GetLastError();
          return result;
        }
        if (answer == IDataMapPrompter::kNo) showRefusals = false;
      }
    }
  }
  // The read loop ends at the end of the file and on a read error alike; the reader's last error
  // tells the two apart.
  if (!in.GetLastError().empty()) return fail(in.GetLastError());
  // The store is let go before the same survey is opened again below through another object.
  store.reset();
  // The other (specify) texts the file brought are kept with the survey, so
  // the answers that name them read back as their texts.
  std::vector<CModalite*> added;
  for (int i = 0; i < qn->GetNbreQuestion(); ++i) {
    CQuestion* e = qn->GetAdrQuestion(i);
    for (int k = 0; k < e->GetSemiOpenCount(); ++k) {
      CSemiOpen* so = e->GetAdrSemiOpen(k);
      // Only entries changed since they were last saved are gathered. Each is given its question's
      // code, which ties the text to the question when it is stored.
      if (!so->m_modified) continue;
      so->m_questionId = e->GetCodeQuestion();
      added.push_back(so);
    }
  }
  // The survey is opened again only when there is something to save.
  if (!added.empty() || !importer.decimals.empty()) {
    CDBStructure texts(source.GetSurveyPath());
    bool saved = texts.Open(false) && (added.empty() || texts.SaveSemiOpenResponses(added, *qn));
    for (const auto& [index, most] : importer.decimals) {
      CQuestion* e = qn->GetAdrQuestion(index);
      // Only ever raised, so the question never declares fewer decimals than before.
      e->m_length = std::max(e->m_length, most);
      saved = saved && texts.SaveQuestionDecimals(*e);
    }
    if (!saved) {
      report.Write(texts.GetLastError() + "\r\n");
      report.Commit();
      return fail(texts.GetLastError());
    }
    // The flags are cleared after the save has succeeded; otherwise the texts would no longer be
    // seen as unsaved.
    for (CModalite* so : added) so->m_modified = false;
  }
  result.message = Fmt("Importation terminée. %d interview(s) - %d erreur(s)", result.interviews, result.errors);
  report.Write(result.message);
  report.Commit();
  if (!s.silent && prompter) prompter->Show(result.message);
  result.ok = true;
  return result;
}

// ---- Import into a new survey ----

namespace {

// What the analysis remembers about one column. The map lets a value seen before be skipped
// without searching the responses. Its indexes hold until the responses are sorted at the end of
// the analysis, and the second reading goes by response codes instead. collecting turns false once
// the column has passed its limit and lost its responses.
struct SNewQuestion {
  std::map<std::string, int> values;  // value text -> response index
  bool collecting = true;
};

// The decimals a number of the file writes (its point, or its comma unless
// the point is the only mark): a question made from it takes at least these.
std::int16_t WrittenDecimals(const std::string& v, bool alwaysPoint) {
  // Counts the digits as written, trailing zeros included: "2.50" gives 2 where DecimalsOf gives
  // 1. A point is looked for first, so "1,234.5" gives 1. A comma counts only when alwaysPoint is
  // off.
  std::size_t mark = v.find('.');
  if (mark == std::string::npos && !alwaysPoint) mark = v.find(',');
  if (mark == std::string::npos) return 0;
  std::size_t digits = 0;
  while (mark + 1 + digits < v.size() && std::isdigit(static_cast<unsigned char>(v[mark + 1 + digits]))) ++digits;
  return static_cast<std::int16_t>(std::min<std::size_t>(digits, 15));
}

// Only asks whether the text parses as a date; the value itself is dropped.
bool IsDateText(const std::string& v, std::uint32_t language) {
  double d = 0;
  return CMasqueSaisie::ParseDate(v, language, d);
}

}  // namespace

// Makes a survey from a text file in two readings. The first creates one question per field and
// narrows its type from the values met; the second stores the answers. As the database is built
// under a temporary name beside the target, an import that fails or is cancelled leaves an
// existing target as it was.
SDelimitedImportResult ImportDelimitedIntoNewSurvey(const SDelimitedImportSettings& s, IDataMapPrompter* prompter,
                                                    IProgress* progress) {
  SDelimitedImportResult result;
  const std::string qsep = ExpandTabToken(s.questionSeparator);
  const std::string msep = ExpandTabToken(s.multipleSeparator);
  auto fail = [&](const std::string& why) {
    result.message = why;
    if (!s.silent && prompter) prompter->Show(why);
    return result;
  };
  if (s.target.empty()) return fail("Selectionner un fichier cible au format Nuvra (*.qes)");
  if (qsep.empty()) return fail("Vous devez sélectionner un séparateur de questions");
  std::string notText;
  if (!LooksLikeDelimitedText(s.source, notText)) return fail(notText);
  const std::uint32_t lang = s.language;
  CQuestionnaire qn;
  qn.AddLanguage(std::make_unique<CLanguage>(lang, true));
  qn.SetCurrentLanguage(lang);
  // Runs parallel to the questions: entry p belongs to question p and to field p of a line.
  // createQuestions adds to both together.
  std::vector<SNewQuestion> info;
  // Creates one question per name, still without a type. An empty name gives Q and the position,
  // such as Q3 for the third field. A name already taken gets a number from 2 up, so a second
  // "Age" becomes "Age2".
  auto createQuestions = [&](const std::vector<std::string>& names) {
    for (std::size_t p = 0; p < names.size(); ++p) {
      std::string shortcut;
      if (names[p].empty()) {
        shortcut = "Q" + std::to_string(p + 1);
      } else {
        // Cut by characters and not by bytes, so a UTF-8 character is never split. A numbered name
        // keeps 47 characters, which leaves three for the number within the same 50.
        const std::u32string chars = Utf8ToChars(names[p]);
        shortcut = CharsToUtf8(chars.substr(0, 50));
        if (qn.FindQuestionByShortcut(shortcut) >= 0) {
          const std::string stem = CharsToUtf8(chars.substr(0, 47));
          for (int n = 2;; ++n)
            if (qn.FindQuestionByShortcut(stem + std::to_string(n)) < 0) {
              shortcut = stem + std::to_string(n);
              break;
            }
        }
      }
      auto q = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeUnknown, shortcut);
      // The code is the field's position plus one. The second reading finds a question's place in
      // the interview by this code.
      q->SetCodeQuestion(static_cast<std::int32_t>(p) + 1);
      q->SetLevel(1);
      q->SetLongCaption(lang, shortcut);
      qn.AddQuestion(std::move(q));
      info.emplace_back();
    }
  };
  // ---- Analysis ----
  {
    // The reader lives in this block, so the file is released before the second reading opens it.
    CTextFileReader in;
    if (!in.Open(s.source)) return fail("Impossible d'ouvrir le fichier '" + s.source + "'");
    in.SetMaxLineBytes(kMaxRecordBytes);
    in.SkipLongLines(qsep);
    if (progress) {
      progress->SetText("Préparation du masque");
      progress->SetRange(1, static_cast<int>(std::min<std::int64_t>(in.Length(), 1 << 30)));
    }
    std::string line;
    std::vector<std::string> fields;
    int lineNumber = 0;
    std::int64_t bytes = 0, done = 0;
    // Each field of the first line becomes a question: a line of more is no survey.
    constexpr std::size_t kMostFields = 20000;
    // Called before the line is counted, hence the plus one. The count is capped because it is
    // printed as an int.
    auto tooMany = [&](std::size_t count) {
      return fail(Fmt("Ligne %d : %d champs, un questionnaire en a au plus %d", lineNumber + 1,
                      static_cast<int>(std::min<std::size_t>(count, INT32_MAX)), static_cast<int>(kMostFields)));
    };
    if (s.captionsOnFirstLine) {
      if (!in.ReadLine(line, &bytes))
      return fail(in.GetLastError().empty() ? "Le fichier est vide*" : in.GetLastError());
      // The captions make the questions: a line too long for them is no survey.
      if (in.LastLineWasLong() && in.LongLineFields() > kMostFields) return tooMany(in.LongLineFields());
      if (in.LastLineWasLong()) return fail(LongLineText(1, in.LongLineFields()));
      // The fields are counted before the line is split, so a line over the limit is refused
      // without building its strings.
      if (const std::size_t count = CountDelimitedFields(line, qsep); count > kMostFields) return tooMany(count);
      SplitDelimitedLine(line, qsep, fields);
      createQuestions(fields);
      lineNumber = 1;
      done = bytes;
    }
    bool showErrors = true;
    while (in.ReadLine(line, &bytes)) {
      done += bytes;
      if (progress) progress->SetPos(static_cast<int>(std::min<std::int64_t>(done, 1 << 30)));
      // Nothing has been created on disk yet at this point, so stopping needs no tidying up.
      if (progress && progress->IsCancelRequested()) {
        result.message = "Importation interrompue";
        return result;
      }
      if (in.LastLineWasLong()) {
        // Without captions the first line makes the questions, as above.
        if (qn.GetNbreQuestion() == 0 && in.LongLineFields() > kMostFields) return tooMany(in.LongLineFields());
        if (qn.GetNbreQuestion() == 0) return fail(LongLineText(lineNumber + 1, in.LongLineFields()));
        ++lineNumber;
        if (showErrors && !s.silent && prompter) prompter->Show(LongLineText(lineNumber, in.LongLineFields()));
        continue;
      }
      const std::size_t count = CountDelimitedFields(line, qsep);
      if (qn.GetNbreQuestion() == 0 && count > kMostFields) return tooMany(count);
      // Such a line takes no part in the analysis: with 5 questions, anything over 26 fields. It
      // is skipped here whatever importLinesWithErrors says, as in the second reading.
      if (count > 2 * static_cast<std::size_t>(qn.GetNbreQuestion()) + 16 && qn.GetNbreQuestion() > 0) {
        ++lineNumber;
        if (showErrors && !s.silent && prompter)
          prompter->Show(Fmt("Ligne %d : nombre de champs incorrecte  : Attendu(s) %d, Trouvé(s) %d", lineNumber,
                             qn.GetNbreQuestion(), static_cast<int>(std::min<std::size_t>(count, INT32_MAX))));
        continue;
      }
      SplitDelimitedLine(line, qsep, fields);
      ++lineNumber;
      // Without captions the first line that is read makes the questions, as many as it has fields
      // and all unnamed. The same line is then analysed as data.
      if (qn.GetNbreQuestion() == 0) createQuestions(std::vector<std::string>(fields.size()));
      if (static_cast<int>(fields.size()) != qn.GetNbreQuestion()) {
        if (showErrors && !s.silent && prompter) {
          prompter->Show(Fmt("Ligne %d : nombre de champs incorrecte  : Attendu(s) %d, Trouvé(s) %d", lineNumber,
                             qn.GetNbreQuestion(), static_cast<int>(fields.size())));
          const auto answer = prompter->AskYesNoCancel("Montrer les erreurs suivantes ?");
          if (answer == IDataMapPrompter::kCancel) return fail("Importation interrompue");
          if (answer == IDataMapPrompter::kNo) showErrors = false;
        }
        if (!s.importLinesWithErrors) continue;
      }
      for (int p = 0; p < qn.GetNbreQuestion(); ++p) {
        // The conditional yields a temporary string, which the reference keeps alive to the end of
        // the iteration. Fields the line lacks read as empty.
        const std::string& field = p < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(p)] : "";
        if (field.empty()) continue;
        CQuestion& q = *qn.GetAdrQuestion(p);
        SNewQuestion& qi = info[static_cast<std::size_t>(p)];
        const std::int16_t type = q.GetTypeQuestion();
        // Closed kinds and untyped columns go on collecting values, and numeric ones are checked
        // for a value that is no number. Open and date columns are settled and no longer examined.
        if (type == nuv::kTypeUnknown || type == nuv::kTypeClosed || type == nuv::kTypeClosedNumbers ||
            type == nuv::kTypeClosedDates) {
          std::vector<std::string> values;
          if (msep.empty()) values.push_back(field);
          else SplitDelimitedLine(field, msep, values);
          // More than one piece makes the column a multiple closed question for good. Its maximum
          // is the largest number of pieces met, capped to what the 16-bit field can hold.
          if (values.size() > 1) {
            q.SetTypeQuestion(nuv::kTypeClosed);
            q.m_multiple = true;
            q.m_maxResponses = std::max<std::int16_t>(q.m_maxResponses, static_cast<std::int16_t>(std::min<std::size_t>(values.size(), 32767)));
          }
          for (const std::string& v : values) {
            if (v.empty() || !qi.collecting || qi.values.count(v)) continue;
            int index = -1;
            // Values that differ only in ASCII case share one response: after "Yes", "YES" adds
            // none, and the caption keeps the first spelling.
            const std::string wanted = LowerAscii(v);
            for (int r = 0; r < q.GetNbreModalite() && index < 0; ++r)
              if (LowerAscii(q.GetModalite(r).GetShortCaption(lang)) == wanted) index = r;
            if (index < 0) {
              auto m = std::make_unique<CModalite>(qn.NewResponseId(), v);
              m->SetShortCaption(lang, v);
              index = q.AddModalite(std::move(m));
              double number = 0;
              const bool isNumber = CStaticTools::EstDouble(v, number, s.alwaysPoint);
              // A fraction needs at least one decimal. The written count and the shortest form are
              // both considered: for "2.50" they are 2 and 1, and 2 is kept.
              if (isNumber && number != std::floor(number))
                q.m_length = std::max<std::int16_t>({q.m_length, 1, WrittenDecimals(v, s.alwaysPoint), DecimalsOf(number)});
              const bool isDate = !isNumber && IsDateText(v, lang);
              const std::int16_t t = q.GetTypeQuestion();
              // The first value sets the kind: numbers, dates or plain text. A later value that
              // does not fit turns numbers or dates into plain text, and there is no way back:
              // "1", "2", "abc" go from numbers to closed, and a following "3" leaves it closed.
              if (t == nuv::kTypeUnknown) {
                q.SetTypeQuestion(isNumber ? nuv::kTypeClosedNumbers : isDate ? nuv::kTypeClosedDates : nuv::kTypeClosed);
              } else if (t == nuv::kTypeClosedNumbers && !isNumber) {
                q.SetTypeQuestion(nuv::kTypeClosed);
              } else if (t == nuv::kTypeClosedDates && !isDate) {
                q.SetTypeQuestion(nuv::kTypeClosed);
              }
              if (isNumber) q.GetAdrModalite(index)->SetValue(number);
            }
            qi.values[v] = index;
          }
        } else if (type == nuv::kTypeNumeric) {
          double number = 0;
          // A text in a column already taken as numeric makes it open, the kind that accepts both.
          if (!CStaticTools::EstDouble(field, number, s.alwaysPoint)) q.SetTypeQuestion(nuv::kTypeOpen);
          else if (number != std::floor(number))
            q.m_length = std::max<std::int16_t>({q.m_length, 1, WrittenDecimals(field, s.alwaysPoint), DecimalsOf(number)});
        }
        // Limits.
        const std::int16_t t = q.GetTypeQuestion();
        // Gives up the list of responses: the column changes type, loses its responses and
        // collects no more.
        auto drop = [&](std::int16_t to) {
          q.SetTypeQuestion(to);
          q.DetruireModalites();
          qi.values.clear();
          qi.collecting = false;
        };
        // Checked after each field, so a column with many different values does not pile up
        // responses. Numbers and dates are dropped only past both limits, since one later text
        // could still make them an ordinary closed question. With limits of 20 and 50, a column of
        // 30 numbers goes on here and is decided after the last line.
        if (t == nuv::kTypeClosed && q.GetNbreModalite() > s.maxResponses) drop(nuv::kTypeOpen);
        else if (t == nuv::kTypeClosedNumbers && q.GetNbreModalite() > s.maxNumericValues &&
                 q.GetNbreModalite() > s.maxResponses)
          drop(nuv::kTypeNumeric);
        else if (t == nuv::kTypeClosedDates && q.GetNbreModalite() > s.maxNumericValues &&
                 q.GetNbreModalite() > s.maxResponses)
          drop(nuv::kTypeDate);
      }
    }
    if (!in.GetLastError().empty()) return fail(in.GetLastError());
    for (int p = 0; p < qn.GetNbreQuestion(); ++p) {
      CQuestion& q = *qn.GetAdrQuestion(p);
      const std::int16_t t = q.GetTypeQuestion();
      if (t == nuv::kTypeUnknown) {
        // A column without a single value has no type to take. It becomes a chapter, which the
        // second reading passes over.
        q.SetTypeElement(nuv::kElementChapter);
      } else {
        q.SetTypeElement(nuv::kElementQuestion);
        if (t == nuv::kTypeClosedNumbers) {
          // With the whole file read, the numeric limit alone decides: 30 different numbers
          // against a limit of 20 become a numeric question, 15 stay as closed responses that keep
          // their values as entry codes. Dates are settled likewise just below.
          if (q.GetNbreModalite() > s.maxNumericValues) {
            q.SetTypeQuestion(nuv::kTypeNumeric);
            q.DetruireModalites();
          } else {
            q.SetTypeQuestion(nuv::kTypeClosed);
            q.m_numbersAsResponses = true;
            KeepNumbersAsEntryCodes(q);
          }
        } else if (t == nuv::kTypeClosedDates) {
          if (q.GetNbreModalite() > s.maxNumericValues) {
            q.SetTypeQuestion(nuv::kTypeDate);
            q.DetruireModalites();
          } else {
            q.SetTypeQuestion(nuv::kTypeClosed);
          }
        } else if (t == nuv::kTypeOpen) {
          // An open question holds one text, so a maximum left from the time the column looked
          // multiple is put back to 1.
          q.m_maxResponses = 1;
        }
      }
      // Done last because it moves responses about. The positions noted during the analysis no
      // longer apply after it.
      q.SortModalites(lang);
    }
  }
  // ---- The survey, built beside its target ----
  qn.SetNewestFileVersion();
  // The temporary file is made in the target's own folder, so the final replacement does not have
  // to cross file systems. A target without a folder uses the current one.
  const std::string folder = platform::files::FolderOf(s.target);
  const std::string temp = platform::files::CreateTempFile(".nuvimport", ".qes", folder.empty() ? "." : folder);
  if (temp.empty()) return fail("Impossible de créer le fichier '" + s.target + "'");
  // The file was created to obtain a free name. It is removed again so that the database is
  // created where no file stands.
  platform::files::RemoveFile(temp);
  // Removes the unfinished database on any return below, until its path is cleared. It is declared
  // outside the next block so that the database object is destroyed before the file is deleted.
  struct SRemove {
    std::string path;
    ~SRemove() {
      if (!path.empty()) platform::files::RemoveFile(path);
    }
  } cleanup{temp};
  {
    // Lives in this block so that it is destroyed before its file takes the target's place.
    CDBStructure db(temp);
    // The order matters: the file must exist before the questionnaire is saved into it, and the
    // response structure is checked against that questionnaire before the database is opened for
    // the answers.
    if (!db.CreateDatabase(qn.GetFileVersion()) || !db.DoSaveQuestionnaire(qn) || !db.VerifyResponseStructure(qn) ||
        !db.Open(false))
      return fail(db.GetLastError());
    qn.PreparerSaisie();
    CTextFileReader in;
    if (!in.Open(s.source)) return fail("Impossible d'ouvrir le fichier '" + s.source + "'");
    in.SetMaxLineBytes(kMaxRecordBytes);
    in.SkipLongLines(qsep);
    result.reportPath = s.source + ".txt";
    CTextFileWriter report;
    if (!report.Open(result.reportPath, CTextFileWriter::kUtf8))
      return fail("Impossible d'ouvrir le fichier '" + result.reportPath + "'");
    if (progress) {
      progress->SetText("Importation des données");
      progress->SetRange(1, static_cast<int>(std::min<std::int64_t>(in.Length(), 1 << 30)));
    }
    std::string line;
    std::vector<std::string> fields;
    std::int64_t bytes = 0;
    // The captions have served in the analysis; here they are read to be passed over.
    if (s.captionsOnFirstLine && !in.ReadLine(line, &bytes))
      return fail(in.GetLastError().empty() ? "Le fichier est vide*" : in.GetLastError());
    // Codes already found, by question position and then by value text. Codes stay valid after the
    // sort, unlike the positions the analysis kept.
    std::vector<std::map<std::string, std::int32_t>> maps(static_cast<std::size_t>(qn.GetNbreQuestion()));
    int lineNumber = 0, number = 1;
    bool showErrors = true;
    CMasqueSaisie interview(&qn);
    std::int64_t done = bytes;
    while (in.ReadLine(line, &bytes)) {
      ++lineNumber;
      done += bytes;
      if (progress) {
        progress->SetPos(static_cast<int>(std::min<std::int64_t>(done, 1 << 30)));
        // Annuler drops the survey being built; the caller says so.
        if (progress->IsCancelRequested()) {
          // The return destroys the database and then the guard, which removes the temporary file.
          result.message = "Importation interrompue";
          return result;
        }
      }
      if (in.LastLineWasLong()) {
        report.Write(LongLineText(lineNumber, in.LongLineFields()) + "\n");
        ++result.errors;
        continue;
      }
      const std::size_t count = CountDelimitedFields(line, qsep);
      // Each question takes exactly one field in a survey made this way, so the expected count is
      // the number of questions. The rules for lines of another length are those of the import
      // into an existing survey.
      if (count != static_cast<std::size_t>(qn.GetNbreQuestion())) {
        report.Write(Fmt("Ligne %d : nombre de champs incorrecte  : Attendu(s) %d, Trouvé(s) %d", lineNumber,
                         qn.GetNbreQuestion(), static_cast<int>(std::min<std::size_t>(count, INT32_MAX))) +
                     "\n");
        ++result.errors;
        if (!s.importLinesWithErrors || count > 2 * static_cast<std::size_t>(qn.GetNbreQuestion()) + 16) continue;
      }
      SplitDelimitedLine(line, qsep, fields);
      interview.Creer(number, 0, false);
      for (int p = 0; p < qn.GetNbreQuestion(); ++p) {
        const std::string& field = p < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(p)] : "";
        if (field.empty()) continue;
        const CQuestion& q = qn.GetQuestion(p);
        const int slot = interview.TrouverCodeQuestion(q.GetCodeQuestion(), 2, -1);
        if (slot < 0 || q.EstChapitre()) continue;
        CMasqueSaisie::ErrorPtr error;
        bool ok = true;
        switch (q.GetTypeQuestion()) {
          case nuv::kTypeDate: ok = interview.StockerReponseDate(slot, field, true, error); break;
          case nuv::kTypeOpen: ok = interview.StockerReponseOuverte(slot, field, true, error); break;
          case nuv::kTypeNumeric: {
            std::string f = field;
            double v = 0;
            // Rewritten only when the text reads as a number with a comma and not with a point:
            // "8,5" becomes "8.5". A text that already reads with a point is passed on as it
            // stands in the file.
            if (!CStaticTools::EstDouble(f, v, true) && CStaticTools::EstDouble(f, v, false))
              f = nuv::qes::ShortestNumber(v, q.m_length);
            // The analysis declared the file's decimals (at most 15): a
            // number with more keeps them all the same.
            ok = interview.StockerReponseNumerique(slot, f, true, error, CMasqueSaisie::DecimalRule::kImport);
            break;
          }
          // Closed questions. Values are matched to captions without regard to ASCII case, as the
          // analysis did when it made the responses. A value without a response is left out, and
          // the same response given twice is stored once.
          default: {
            std::vector<std::string> values;
            if (msep.empty()) values.push_back(field);
            else SplitDelimitedLine(field, msep, values);
            std::vector<std::int32_t> codes;
            auto& cache = maps[static_cast<std::size_t>(p)];
            for (const std::string& v : values) {
              if (v.empty()) continue;
              auto it = cache.find(v);
              // Zero means "not found yet" here: it keeps the search going and, if still there
              // afterwards, causes the value to be skipped.
              std::int32_t code = 0;
              if (it != cache.end()) {
                code = it->second;
              } else {
                const std::string wanted = LowerAscii(v);
                for (int r = 0; r < q.GetNbreModalite() && code == 0; ++r)
                  if (LowerAscii(q.GetModalite(r).GetShortCaption(lang)) == wanted) code = q.GetModalite(r).GetCode();
                if (code == 0) continue;
                cache[v] = code;
              }
              if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
            }
            if (!codes.empty()) ok = interview.StockerReponseModalite(slot, true, codes, error);
            break;
          }
        }
        // A refused value does not hold back the interview, which is still written with its other
        // answers.
        if (!ok) {
          // A refused value is reported and counted, not dropped silently.
          report.Write(Fmt("Ligne % d : %s", lineNumber, (error ? error->m_message : interview.GetLastError()).c_str()) +
                       "\r\n");
          ++result.errors;
        }
      }
      std::int32_t id = 0;
      if (db.WriteMasque(qn, interview, id, number, 1, true, true)) {
        ++number;
        ++result.interviews;
        continue;
      }
      ++result.errors;
      report.Write(db.GetLastError() + "\r\n");
      // A No stops the message boxes only; refusals continue to be written to the report.
      if (showErrors && !s.silent && prompter) {
        prompter->Show(db.GetLastError());
        const auto answer = prompter->AskYesNoCancel("Montrer les erreurs suivantes ?");
        if (answer == IDataMapPrompter::kCancel) {
          report.Commit();
          return fail("Importation interrompue");
        }
        if (answer == IDataMapPrompter::kNo) showErrors = false;
      }
    }
    if (!in.GetLastError().empty()) return fail(in.GetLastError());
    result.message = Fmt("Importation terminée. %d interview(s) - %d erreur(s)", result.interviews, result.errors);
    report.Write(result.message);
    report.Commit();
  }
  std::string why;
  // Done after the block has ended, when the database, the reader and the report are destroyed. If
  // the replacement fails, the guard still removes the temporary file.
  if (!platform::files::ReplaceFile(temp, s.target, &why)) return fail("Impossible de créer le fichier '" + s.target + "' : " + why);
  // The file now stands under the target's name, so the guard has nothing left to remove.
  cleanup.path.clear();
  // Announced only now, so the closing message never appears before the survey is in place.
  if (!s.silent && prompter) prompter->Show(result.message);
  result.ok = true;
  return result;
}

}  // namespace nuvratools
