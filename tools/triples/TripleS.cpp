/*
 * Describes and writes questionnaire data as a Triple-S pair, a metadata file (text or XML) and a
 * fixed-width data file, and reads Triple-S XML metadata and CSV lines back. On the way out,
 * Export turns the data map into a list of variables, prints that list in the chosen form and has
 * the same map write the records, so both files rest on one column layout. On the way in, raw
 * bytes are first decoded to UTF-8, then parsed into a small element tree, from which the
 * variables are filled. Failures come back as false with a message in French.
 */
#include "tools/triples/TripleS.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/XMLTool.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "tools/datamap/TextFile.h"
#include "tools/shell/Progress.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

namespace {

const char* const kOtherCaption = "Autre (Spécifier)";

std::string Num(std::int64_t v) { return std::to_string(v); }

// Builds the printf pattern at run time: 2 decimals give "%.2f". The clamp to 0..15 keeps the
// pattern short enough for its buffer.
std::string Fixed(double value, int decimals) {
  char pattern[16];
  std::snprintf(pattern, sizeof pattern, "%%.%df", std::clamp(decimals, 0, 15));
  return CStaticTools::FormatDoubleAsEnglish(pattern, value);
}

// Accepts blanks around the number but nothing else: " 98 " gives 98, "+5" is refused. "9a"
// returns false yet has already stored 9 in value, while a text without leading digits or an
// overflow leaves value as the caller set it.
bool WholeNumber(std::string_view text, long& value) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  text = text.substr(b, text.find_last_not_of(' ') + 1 - b);
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end;
}

// Removes blanks and tabs only, so a line break at either end counts as text and stays.
std::string Trimmed(std::string_view t) {
  const std::size_t b = t.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(t.substr(b, t.find_last_not_of(" \t") + 1 - b));
}

// Apostrophes pass unchanged: MetadataXml puts its attributes between double quotes, so they need
// no escape.
std::string XmlEscape(std::string_view t) {
  std::string out;
  for (char c : t) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// "??SHORTCUT??" placeholders of the enclosing loops, innermost first.
std::string ExpandLoopCaptions(std::string label, const CQuestionnaire& q, const CDataMapCol& c, int occurrence,
                               std::uint32_t language) {
  // The occurrence is a mixed-radix number whose lowest digit belongs to the innermost loop. With
  // loop sizes {3, 4}, occurrence 6 gives index 2 in the inner loop (6 % 4) and then index 1 in
  // the outer one (6 / 4 = 1).
  long k = occurrence;
  for (int l = static_cast<int>(c.loops.size()) - 1; l >= 0; --l) {
    // A size of zero counts as one, or the modulo below would divide by zero.
    const std::int32_t n = std::max<std::int32_t>(1, c.loopSizes[l]);
    const int index = static_cast<int>(k % n);
    // Must come before the early continue: the outer loops need the reduced number even when this
    // loop's placeholder is not in the label.
    k /= n;
    const CQuestion& loop = q.GetQuestion(c.loops[l]);
    const std::string key = "??" + loop.GetShortcut() + "??";
    const std::size_t at = label.find(key);
    if (at == std::string::npos) continue;
    const auto items = CDataMap::LoopItems(loop, language);
    // An index beyond the loop's items shows its one-based number instead: index 4 becomes "5".
    // Only the first appearance of each placeholder is replaced.
    std::string caption = index < static_cast<int>(items.size()) ? items[index].caption : std::to_string(index + 1);
    label.replace(at, key.size(), caption);
  }
  return label;
}

}  // namespace

// Makes a text fit between the double quotes of the text metadata: a tab becomes {09} and a double
// quote becomes {"}. Reading the bytes as unsigned keeps those of 0x80 and above out of the
// control range, so UTF-8 letters pass through whole.
std::string CTripleSTools::EscapeText(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "{%02x}", c);
      out += buf;
    } else if (c == '"') {
      out += "{\"}";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string CTripleSTools::MakeValidName(std::string name) {
  // Whole UTF-8 sequences count as one character, so the length in characters is kept.
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Continuation bytes add nothing, as their lead byte has already given its underscore: "Âge 1"
    // becomes "_ge_1".
    if ((c & 0xC0) == 0x80) continue;
    // isalnum depends on the locale and may accept bytes above 0x7F, hence the separate ASCII
    // test.
    out += (std::isalnum(c) && c < 0x80) || c == '_' || c == '.' ? static_cast<char>(c) : '_';
  }
  return out;
}

// Swaps the last extension for .asc. A dot before the last slash belongs to a folder, so "/a.b/c"
// becomes "/a.b/c.asc" while "/a/c.xml" becomes "/a/c.asc".
std::string CTripleSTools::DataPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".asc";
  return path.substr(0, dot) + ".asc";
}

// Makes one variable per occurrence of each exported column that has a question, in map order,
// with idents counted from 1. The form is 0 for the text metadata and 1 for XML, and changes how
// codes and special values are given. A question that fits none of the branches keeps an empty
// type, which the writers take as a variable without position.
std::vector<STripleSVariable> CTripleSTools::BuildVariables(const CQuestionnaire& q, const CDataMap& map,
                                                            const CDataMapOption& o, const STripleSExport& how,
                                                            int form) {
  std::vector<STripleSVariable> out;
  const std::uint32_t lang = how.language;
  for (int i = 0; i < map.GetColumnCount(); ++i) {
    const CDataMapCol& c = map.GetColumn(i);
    if (!c.exported || !c.question) continue;
    const CQuestion& question = *c.question;
    for (int k = 0; k < std::max(1, c.occurrences); ++k) {
      STripleSVariable v;
      v.ident = Num(static_cast<std::int64_t>(out.size()) + 1);
      // Occurrences lie side by side, and finish is inclusive: start 10 and length 3 put the
      // occurrence with k = 2 in columns 16 to 18.
      v.start = static_cast<std::int64_t>(c.start) + static_cast<std::int64_t>(k) * c.length;
      v.finish = v.start + c.length - 1;
      v.name = question.GetShortcut();
      if (!c.loops.empty()) v.name += map.GetOccurrenceSuffix(c, k, how.loopNumeric);
      if (how.makeValidNames) v.name = MakeValidName(v.name);
      std::string label = question.GetLongCaption(lang);
      // An empty short caption falls back on the long one, so asking for short captions does not
      // blank a label.
      if (how.shortCaptions && !question.GetShortCaption(lang).empty()) label = question.GetShortCaption(lang);
      v.label = EscapeText(ExpandLoopCaptions(label, q, c, k, lang));
      // A loop over chosen items holds all of them, as its column does.
      const std::int32_t maxResponses = MaxAnswersOf(question);
      if (question.EstAModalite()) {
        v.type = maxResponses > 1 || c.binary ? "multiple" : "single";
        // Subfields are set only when the column holds several codes next to each other. A length
        // of 12 for 4 answers, without spacing, gives a width of 3; a spacing, when set, is the
        // width itself. The writers print a spread only if subfields is not zero.
        if (v.type == "multiple" && !c.binary && maxResponses > 0) {
          v.subfields = maxResponses;
          v.width = c.spacing ? c.spacing : c.length / maxResponses;
        }
        std::vector<CModalite*> responses;
        question.DonnerModalites(responses, true);
        // Frees the response copies when this block ends, also if something below throws. The
        // lambdas and loops that use responses must therefore stay inside the block.
        struct SFree {
          std::vector<CModalite*>& list;
          ~SFree() { CObjet::DeleteArray(list); }
        } freeCopies{responses};  // the copies are ours
        // Without this flag, responses are coded by their position, 1 to n.
        const bool entry = o.useEntryCode && HasUniqueNumericEntryCodes(question);
        // The codes the data writer puts in the columns, so the metadata
        // describes the data: an empty entry code is written as the
        // response's own code there.
        std::vector<std::string> written;
        if (entry) {
          int w = 0;
          GetExportCodes(question, written, o.closedDKAsZero, o.closedNoReplyText, true, w);
        }
        // Prefers the code the data writer produces and falls back on the response's own entry
        // code if the writer's list is shorter.
        auto entryText = [&](std::size_t r) {
          return r < written.size() ? Trimmed(written[r]) : Trimmed(responses[r]->GetEntryCode());
        };
        // Highest response code so far. It gives the no-answer entry its fallback: responses 1, 2
        // and 98 lead to 99.
        long max = 0;
        for (std::size_t r = 0; r < responses.size(); ++r) {
          // The position is the default code; WholeNumber replaces it when there is an entry code
          // to read.
          long code = static_cast<long>(r + 1);
          const std::string t = entry ? entryText(r) : std::string();
          if (entry && !t.empty()) WholeNumber(t, code);
          max = std::max(max, code);
          STripleSValue value;
          if (form == 0) {
            // The text form keeps the entry code as it is spelled, so "05" stays "05" here,
            // whereas the XML branch prints the parsed number, "5".
            value.code = entry && !t.empty() ? t : Num(static_cast<std::int64_t>(r + 1));
          } else {
            // Not zero-padded: the data writer leaves its codes unpadded, and a
            // reader takes "98" for the code 98, never for "098".
            value.code = Num(code);
          }
          value.label = EscapeText(responses[r]->GetShortCaption(lang));
          // kNotSet means the response has no score; the score then stays empty and the XML writer
          // leaves out the attribute.
          if (responses[r]->m_value != nuv::kNotSet) value.score = CXMLTool::DoubleToText(responses[r]->m_value);
          v.values.push_back(value);
        }
        // Other (specify) and no answer by the codes the data writer gives
        // them (after the responses, never one code for both).
        std::vector<std::string> extra;
        {
          int w = 0;
          // Asked for again because the list above is filled only with entry codes in use, while
          // the codes of the additional entries are needed in both cases.
          GetExportCodes(question, extra, o.closedDKAsZero, o.closedNoReplyText, entry, w);
        }
        // Looks up a code past the responses. A missing or blank one gives the fallback, a numeric
        // one loses its padding ("098" becomes "98"), and any other text is kept.
        auto extraCode = [&](std::size_t i, std::int64_t fallback) {
          const std::string t = i < extra.size() ? Trimmed(extra[i]) : std::string();
          long n = 0;
          return t.empty() ? Num(fallback) : WholeNumber(t, n) ? Num(n) : t;
        };
        const std::size_t n = responses.size();
        if (question.m_semiOpen)
          v.values.push_back({extraCode(n, static_cast<std::int64_t>(n) + 1),
                              form == 0 ? kOtherCaption : EscapeText(kOtherCaption), false, {}, {}});
        // The no-answer code sits at index n of the writer's list, or at n + 1 when "other"
        // already occupies n.
        if (question.m_allowDK) {
          const std::string dk = q.GetDKCaption(lang);
          v.values.push_back({extraCode(n + (question.m_semiOpen ? 1 : 0), max + 1), form == 0 ? dk : EscapeText(dk),
                              false, {}, {}});
        }
      } else if (question.EstNumeriqueLibre()) {
        v.type = "quantity";
        const int w = c.length;
        // For a free numeric question m_length is used as the number of decimals, while the
        // column's length is the full width of the field.
        int decimals = question.m_length;
        double special = nuv::kNotSet;
        // The text form gets a special value for every quantity, the XML form only when no answer
        // is allowed.
        const bool withSpecial = form == 0 || question.m_allowDK;
        if (withSpecial) {
          // The question's own no-answer entry is used if it is a number. Otherwise kNotSet itself
          // is printed, with at least two decimals, and the range below takes those decimals too.
          double parsed = 0;
          if (CStaticTools::EstDouble(question.m_nrEntry, parsed, true) &&
              !question.m_nrEntry.empty())
            special = parsed;
          else
            decimals = std::max(decimals, 2);
        }
        // Without bounds, the widest numbers the field's width holds with
        // those decimals (a minus sign takes a column of its own).
        decimals = std::clamp(decimals, 0, 15);
        // The decimal point takes a column as well. A width of 6 with 2 decimals leaves 3 digits
        // before the point, or 2 after a minus sign, so the range runs from -99.99 to 999.99. A
        // width of 1 without decimals has no room for a sign and gives 0 to 9.
        const int fraction = decimals > 0 ? decimals + 1 : 0;
        const double step = std::pow(10.0, -decimals);
        const int positive = std::clamp(w - fraction, 1, 15),
                  negative = std::clamp(w - fraction - 1, 0, 15);
        double high = std::pow(10.0, positive) - step;
        double low = negative > 0 ? -(std::pow(10.0, negative) - step) : 0;
        // Each bound of the question replaces the computed one on its own, so a question with only
        // a minimum keeps the computed maximum.
        if (question.m_minimum != nuv::kNotSet) low = question.m_minimum;
        if (question.m_maximum != nuv::kNotSet) high = question.m_maximum;
        v.rangeFrom = Fixed(low, decimals);
        v.rangeTo = Fixed(high, decimals);
        if (withSpecial) v.values.push_back({Fixed(special, decimals), q.GetDKCaption(lang), true, {}, {}});
      } else if (question.EstOuverte() || question.EstDate()) {
        // Dates are described as plain text as wide as their column.
        v.type = "character";
        v.size = c.length;
      }
      out.push_back(std::move(v));
    }
  }
  return out;
}

namespace {

// Fills in only what the caller left empty. With both date and time given the clock is not read,
// so the same variables give the same metadata each time.
void Stamp(const STripleSExport& how, std::string& date, std::string& time) {
  date = how.date, time = how.time;
  if (!date.empty() && !time.empty()) return;
  // One reading of the clock serves both parts, so they cannot fall on either side of midnight.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &local);
  if (date.empty()) date = buf;
  std::strftime(buf, sizeof buf, "%H:%M", &local);
  if (time.empty()) time = buf;
}

const char* const kOrigin = "NuvraTools v1.0";

}  // namespace

// Names and labels are put between quotes as they stand. Labels must have been through EscapeText
// already, as BuildVariables does; a raw quote would end the string early.
std::string CTripleSTools::MetadataText(const std::vector<STripleSVariable>& vars, const STripleSExport& how) {
  std::string date, time, s;
  Stamp(how, date, time);
  auto line = [&](int tabs, const std::string& text) { s += std::string(tabs, '\t') + text + "\r\n"; };
  line(0, "SSS");
  line(0, "VERSION 1.1");
  line(1, "DATE \"" + date + "\"");
  line(1, "TIME \"" + time + "\"");
  line(1, std::string("ORIGIN \"") + kOrigin + "\"");
  line(1, "SURVEY");
  line(2, "RECORD A");
  for (const STripleSVariable& v : vars) {
    line(3, "VARIABLE " + v.ident);
    line(4, "NAME \"" + v.name + "\"");
    line(4, "LABEL \"" + v.label + "\"");
    // A variable without a type is listed with its name and label but no columns, since its
    // position would describe data that no reader could interpret.
    if (!v.type.empty()) {
      std::string upper = v.type;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      line(4, "TYPE " + upper);
      line(4, "POSITION " + Num(v.start) + " TO " + Num(v.finish));
    }
    if (v.subfields) line(4, "SPREAD " + Num(v.subfields) + " OF " + Num(v.width));
    if (v.type == "single" || v.type == "multiple" || v.type == "quantity") {
      line(4, "VALUES");
      // A quantity states its range first; the entries after WITH are the codes outside it, marked
      // SPECIAL.
      if (v.type == "quantity") line(5, v.rangeFrom + " TO " + v.rangeTo + " WITH");
      for (const STripleSValue& value : v.values)
        line(5, value.code + " \"" + value.label + "\"" + (value.special ? " SPECIAL" : ""));
      line(4, "END VALUES");
    }
    if (v.type == "character") line(4, "SIZE " + Num(v.size));
    line(3, "END VARIABLE");
  }
  line(2, "END RECORD");
  line(1, "END SURVEY");
  line(0, "END SSS");
  return s;
}

// Prints the same variable list as MetadataText. Names and labels are XML-escaped here, on top of
// any EscapeText already applied to the labels, because the two escapes protect against different
// delimiters.
std::string CTripleSTools::MetadataXml(const std::vector<STripleSVariable>& vars, const STripleSExport& how) {
  std::string date, time, s;
  Stamp(how, date, time);
  // The string itself is not converted here. The declared encoding is true only if the caller
  // writes the file in it, so this choice must match the one Export makes when it opens the
  // writer.
  s += how.unicodeXml ? "<?xml version=\"1.0\" encoding=\"UTF-16LE\" ?>\r\n" : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  s += "<sss version=\"2.0\">\r\n<date>" + date + "</date>\r\n<time>" + time + "</time>\r\n<origin>" + kOrigin +
       "</origin>\r\n<survey>\r\n<record ident=\"A\">\r\n";
  for (const STripleSVariable& v : vars) {
    s += "<variable ident=\"" + v.ident + "\"";
    if (!v.type.empty()) s += " type=\"" + v.type + "\"";
    if (!v.use.empty()) s += " use=\"" + v.use + "\"";
    s += ">\r\n<name>" + XmlEscape(v.name) + "</name>\r\n<label>" + XmlEscape(v.label) + "</label>\r\n";
    if (!v.type.empty()) s += "<position start=\"" + Num(v.start) + "\" finish=\"" + Num(v.finish) + "\"/>\r\n";
    if (v.subfields) s += "<spread subfields=\"" + Num(v.subfields) + "\" width=\"" + Num(v.width) + "\"/>\r\n";
    if (v.type == "single" || v.type == "multiple") {
      s += "<values>\r\n";
      for (const STripleSValue& value : v.values) {
        s += "<value code=\"" + value.code + "\"";
        if (!value.score.empty()) s += " score=\"" + value.score + "\"";
        s += ">" + XmlEscape(value.label) + "</value>\r\n";
      }
      s += "</values>\r\n";
    } else if (v.type == "quantity") {
      s += "<values>\r\n<range from=\"" + v.rangeFrom + "\" to=\"" + v.rangeTo + "\"/>\r\n";
      // XML has no SPECIAL mark here: special codes are plain values after the range, and
      // ParseMetadataXml marks them special again because the variable is a quantity.
      for (const STripleSValue& value : v.values)
        s += "<value code=\"" + value.code + "\">" + XmlEscape(value.label) + "</value>\r\n";
      s += "</values>\r\n";
    } else if (v.type == "character") {
      s += "<size>" + Num(v.size) + "</size>\r\n";
    }
    s += "</variable>\r\n";
  }
  s += "</record>\r\n</survey>\r\n</sss>\r\n";
  return s;
}

// Works in a fixed order: build the variables, check the id column, write the metadata to its work
// file, write the data to a temporary file, then give both their names. On false, m_error holds
// the reason. The map is changed while the data are written, and its progress window and exported
// flags are put back as soon as the writer returns.
bool CTripleSTools::Export(const std::string& path, const CToolsData& source, CQuestionnaire& questionnaire,
                           CDataMap& dataMap, const std::vector<std::int32_t>& ids, const STripleSExport& how) {
  m_error.clear();
  m_run = {};
  if (how.format != 0 && how.format != 1) {
    m_error = "Format Triple-S inconnu";
    return false;
  }
  CDataMapOption o = CDataMapOption::FromSettings();
  auto vars = BuildVariables(questionnaire, dataMap, o, how, how.format);
  // The data's records start with their sequence number: declared, so a
  // reader knows what the first columns hold (XML marks it the case number),
  // unless the map gives those columns to a question.
  const bool idKept = std::none_of(vars.begin(), vars.end(), [&](const STripleSVariable& v) {
    return !v.type.empty() && v.start <= o.idSize;
  });
  // The serial variable needs its columns free: with an idSize of 8, a typed variable starting at
  // column 9 leaves room, one starting at column 8 does not.
  if (o.isId && o.idSize > 0 && idKept) {
    STripleSVariable id;
    id.type = "quantity";
    id.use = "serial";
    id.name = "NUVRAID";
    // Finds a name no question uses: NUVRAID, then NUVRAID2, NUVRAID3 and so on.
    for (int n = 2; std::any_of(vars.begin(), vars.end(), [&](const STripleSVariable& v) { return v.name == id.name; });
         ++n)
      id.name = "NUVRAID" + Num(n);
    id.label = "Identifiant";
    id.start = 1;
    id.finish = o.idSize;
    id.rangeFrom = "1";
    // An empty id list still gives the range 1 to 1, never an upper bound below the lower one.
    id.rangeTo = Num(std::max<std::int64_t>(1, static_cast<std::int64_t>(ids.size())));
    vars.insert(vars.begin(), std::move(id));
    // The serial variable now stands first, so the idents given by BuildVariables are all one too
    // low and are dealt out again from 1.
    for (std::size_t i = 0; i < vars.size(); ++i) vars[i].ident = Num(static_cast<std::int64_t>(i) + 1);
  }
  // Refused before anything is written: no metadata without its data.
  if (o.isId && !CDataMap::IdColumnHolds(o, static_cast<std::int64_t>(ids.size()))) {
    m_error = CDataMap::IdColumnTooNarrow(o, static_cast<std::int64_t>(ids.size()));
    return false;
  }
  // The metadata is written beside its name and takes it only once its
  // data file is in: a failed export leaves the previous pair whole.
  CTextFileWriter metadata;
  {
    const auto encoding = how.format == 0 ? CTextFileWriter::kAnsi
                          : how.unicodeXml ? CTextFileWriter::kUtf16 : CTextFileWriter::kUtf8;
    if (!metadata.Open(path, encoding)) {
      m_error = metadata.GetLastError();
      return false;
    }
    metadata.Write(how.format == 0 ? MetadataText(vars, how) : MetadataXml(vars, how));
  }
  // These settings are made on the local copy and serve the data writer alone; BuildVariables has
  // already worked with the values from the settings. The English format agrees with the ranges
  // that Fixed printed.
  o.numericDK = "-999999.99";
  o.numericInEnglish = true;
  o.numericRightJustify = true;
  o.unicode = how.unicodeData;
  // A counter loop's column is not described in the metadata (no Triple-S
  // type), so its count is left out of the data rather than written with
  // the fixed decimals its column has no room for.
  std::vector<int> hidden;
  // BuildVariables has already run, so clearing the flag here changes the data only. The indexes
  // are kept because columns that were not exported to begin with must not be switched on
  // afterwards.
  for (int i = 0; i < dataMap.GetColumnCount(); ++i) {
    CDataMapCol& c = dataMap.GetColumn(i);
    if (c.exported && c.question && c.question->EstBoucle() && !c.question->EstAModalite()) {
      c.exported = false;
      hidden.push_back(i);
    }
  }
  // The data writer moves the progress window; a silent run shows none.
  IProgress* const previous = dataMap.GetProgress();
  dataMap.SetProgress(how.silent ? nullptr : m_progress);
  // The data go beside their name too; the pair takes its names together.
  const std::string dataPath = DataPath(path);
  // The temporary file goes in the folder of its target, so that taking the final name needs no
  // move between file systems. A path without a slash means the current folder.
  std::string folder = platform::files::FolderOf(dataPath);
  if (folder.empty()) folder = ".";
  // Named as the writer's work files are, so a killed export's is cleared by a later one.
  const std::string dataTemp =
      folder + "/." + dataPath.substr(dataPath.find_last_of('/') + 1) + ".nuvtmp" + std::to_string(::getpid()) + ".data";
  m_run = dataMap.ExportFixedLength(source, dataTemp, true, o, ids, how.silent);
  dataMap.SetProgress(previous);
  // Done before the result is looked at, so that a failed run also gives the map back as it was.
  for (int i : hidden) dataMap.GetColumn(i).exported = true;
  if (!m_run.ok) {
    platform::files::RemoveFile(dataTemp);
    m_error = m_run.error;
    return false;
  }
  std::string why;
  if (!metadata.Commit()) {
    platform::files::RemoveFile(dataTemp);
    m_error = metadata.GetLastError();
    // The data run itself succeeded; the flag is cleared so that m_run agrees with the failed
    // export.
    m_run.ok = false;
    return false;
  }
  if (!platform::files::ReplaceFile(dataTemp, dataPath, &why)) {
    platform::files::RemoveFile(dataTemp);
    m_error = "Erreur d'écriture du fichier '" + dataPath + "'" + (why.empty() ? "" : " : " + why);
    m_run.ok = false;
    return false;
  }
  return true;
}

// ---- Reading ----

namespace {

// One element of the parsed tree. The text gathers all character data directly inside the element,
// joined across its children: "a<b/>c" gives "ac". Element and attribute names are in lower case,
// attribute values are left as written.
struct SXmlNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<SXmlNode> children;
  // The pointer leads into this node and lasts only as long as it does. Null means the attribute
  // is absent, and the first of two equal names wins. Ask in lower case, as the reader stores
  // names that way.
  const std::string* Attr(const char* n) const {
    for (const auto& [k, v] : attributes)
      if (k == n) return &v;
    return nullptr;
  }
};

// Recursive-descent reader that goes through the text once. m_p only moves forward, and each step
// leaves it just after what it has read. It keeps a view of the text and a reference to the error
// string, so both must outlive it.
class CXmlReader {
 public:
  CXmlReader(std::string_view text, std::string& error) : m_t(text), m_error(error) {}
  bool Document(SXmlNode& root) {
    if (!Misc()) return false;
    if (m_p >= m_t.size() || m_t[m_p] != '<') return Fail("pas d'élément racine");
    if (!Element(root, 0)) return false;
    return Misc() && (m_p == m_t.size() || Fail("texte après l'élément racine"));
  }

 private:
  // Returns false so that callers can report and leave in one statement. The offset counts bytes
  // of the decoded UTF-8 text, which can differ from the position in the file.
  bool Fail(const std::string& why) {
    m_error = why + " (octet " + std::to_string(m_p) + ")";
    return false;
  }
  // Valid at the end of the text too: m_p then equals the size and substr gives an empty view.
  bool StartsWith(std::string_view s) const { return m_t.substr(m_p, s.size()) == s; }
  bool SkipPast(std::string_view end) {
    const std::size_t at = m_t.find(end, m_p);
    if (at == std::string_view::npos) return Fail("fin de fichier inattendue");
    m_p = at + end.size();
    return true;
  }
  // strchr also finds the terminating zero of its list, so a zero byte must be excluded separately
  // or it would pass as a space. Name does the same.
  void Spaces() {
    while (m_p < m_t.size() && std::strchr(" \t\r\n", m_t[m_p]) && m_t[m_p]) ++m_p;
  }
  bool Misc() {
    for (;;) {
      Spaces();
      if (StartsWith("<?")) {
        if (!SkipPast("?>")) return false;
      } else if (StartsWith("<!--")) {
        if (!SkipPast("-->")) return false;
      } else if (StartsWith("<!DOCTYPE")) {
        if (!SkipPast(">")) return false;  // no internal subset is read: no entities beyond the five
      } else {
        return true;
      }
    }
  }
  // Names are lowered, so <SSS> and <sss> are the same element and the code that walks the tree
  // compares with lower-case names only. Bytes of 0x80 and above are accepted without further
  // checks.
  bool Name(std::string& out) {
    const std::size_t b = m_p;
    while (m_p < m_t.size() && (std::isalnum(static_cast<unsigned char>(m_t[m_p])) || std::strchr("_-.:", m_t[m_p]) ||
                                static_cast<unsigned char>(m_t[m_p]) >= 0x80) && m_t[m_p])
      ++m_p;
    if (m_p == b) return Fail("nom attendu");
    out.assign(m_t.substr(b, m_p - b));
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return true;
  }
  // Appends to out rather than replacing it, which lets Element collect text in pieces around
  // comments and children.
  bool Decode(std::string_view raw, std::string& out) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      const std::size_t semi = raw.find(';', i);
      // The length limit stops a lone '&' from pairing with a distant semicolon. The longest usual
      // form, "&#x10FFFF;", has its semicolon 9 bytes after the '&'.
      if (semi == std::string_view::npos || semi - i > 12) return Fail("référence de caractère mal formée");
      const std::string_view ref = raw.substr(i + 1, semi - i - 1);
      if (ref == "amp") out += '&';
      else if (ref == "lt") out += '<';
      else if (ref == "gt") out += '>';
      else if (ref == "quot") out += '"';
      else if (ref == "apos") out += '\'';
      else if (ref.size() > 1 && ref[0] == '#') {
        unsigned long cp = 0;
        const bool hex = ref[1] == 'x' || ref[1] == 'X';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
        // The digits must be used up entirely, so "&#12a;" is refused. Zero, surrogates and values
        // above 0x10FFFF are not characters XML allows. "&#233;" and "&#xE9;" both give "é".
        if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty() || cp == 0 || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
          return Fail("référence de caractère invalide");
        out += CharsToUtf8(std::u32string(1, static_cast<char32_t>(cp)));
      } else {
        return Fail("entité inconnue");
      }
      // The loop's own increment then steps past the semicolon.
      i = semi;
    }
    return true;
  }
  // Expects m_p on the '<' of a start tag and leaves it after the matching end tag, having filled
  // the node and, through recursion, its children.
  bool Element(SXmlNode& node, int depth) {
    // Each level of nesting costs a level of call stack, so the depth is bounded here, while the
    // count below covers the whole document and bounds its memory.
    if (depth > CTripleSTools::kMaxDepth) return Fail("imbrication trop profonde");
    if (++m_elements > 4 * (CTripleSTools::kMaxVariables + CTripleSTools::kMaxValues) + 64)
      return Fail("trop d'éléments");
    ++m_p;  // '<'
    if (!Name(node.name)) return false;
    for (;;) {
      Spaces();
      if (m_p >= m_t.size()) return Fail("fin de fichier dans une balise");
      // A self-closed element ends here, with no text and no children.
      if (StartsWith("/>")) {
        m_p += 2;
        return true;
      }
      if (m_t[m_p] == '>') {
        ++m_p;
        break;
      }
      std::string key, value;
      if (!Name(key)) return false;
      Spaces();
      if (m_p >= m_t.size() || m_t[m_p] != '=') return Fail("'=' attendu");
      ++m_p;
      Spaces();
      if (m_p >= m_t.size() || (m_t[m_p] != '"' && m_t[m_p] != '\'')) return Fail("valeur d'attribut attendue");
      const char quote = m_t[m_p++];
      // Only the quote that opened the value closes it, so "it's" may hold an apostrophe.
      const std::size_t end = m_t.find(quote, m_p);
      if (end == std::string_view::npos) return Fail("attribut non terminé");
      if (!Decode(m_t.substr(m_p, end - m_p), value)) return false;
      m_p = end + 1;
      // Tested before the new attribute is added, so an element can hold 17 and the next one is
      // refused.
      if (node.attributes.size() > 16) return Fail("trop d'attributs");
      node.attributes.emplace_back(std::move(key), std::move(value));
    }
    for (;;) {
      const std::size_t lt = m_t.find('<', m_p);
      if (lt == std::string_view::npos) return Fail("élément '" + node.name + "' non fermé");
      // The text before the next '<' is added even if that tag turns out to be a comment or a
      // child.
      if (!Decode(m_t.substr(m_p, lt - m_p), node.text)) return false;
      m_p = lt;
      if (StartsWith("</")) {
        m_p += 2;
        std::string name;
        if (!Name(name)) return false;
        if (name != node.name) return Fail("'</" + node.name + ">' attendu");
        Spaces();
        if (m_p >= m_t.size() || m_t[m_p] != '>') return Fail("'>' attendu");
        ++m_p;
        return true;
      }
      // All these forms begin with '<', so they must be ruled out before the last branch, which
      // takes anything left as a child element.
      if (StartsWith("<!--")) {
        if (!SkipPast("-->")) return false;
      } else if (StartsWith("<![CDATA[")) {
        const std::size_t end = m_t.find("]]>", m_p);
        if (end == std::string_view::npos) return Fail("CDATA non terminé");
        // The 9 is the length of the opening "<![CDATA[". The content is copied without decoding,
        // so "&amp;" inside it stays as those five characters.
        node.text.append(m_t.substr(m_p + 9, end - m_p - 9));
        m_p = end + 3;
      } else if (StartsWith("<?")) {
        if (!SkipPast("?>")) return false;
      } else {
        node.children.emplace_back();
        // The reference to the new child stays valid during the call, because the recursion adds
        // only to that child's own list.
        if (!Element(node.children.back(), depth + 1)) return false;
      }
    }
  }
  std::string_view m_t;
  std::size_t m_p = 0;
  std::size_t m_elements = 0;
  std::string& m_error;
};

// Reads a column number or size. Null, empty, negative and fractional texts fail, and so does
// anything above 2^31, which keeps later sums of positions far from overflowing 64 bits.
bool Count(const std::string* text, std::int64_t& out) {
  if (!text) return false;
  const std::string t = Trimmed(*text);
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size() && out >= 0 && out <= (std::int64_t{1} << 31);
}

// The encoding the prolog declares, in lower case; empty when none.
std::string DeclaredEncoding(std::string_view bytes) {
  // Looks at the very first bytes, so a UTF-8 signature must be removed beforehand, as
  // DecodeMetadata does.
  if (bytes.substr(0, 5) != "<?xml") return {};
  const std::size_t end = bytes.find("?>");
  // The search stays inside the prolog; the word "encoding" further down in the document is not a
  // declaration.
  const std::string_view prolog = bytes.substr(0, end);
  const std::size_t at = prolog.find("encoding");
  if (at == std::string_view::npos) return {};
  std::size_t i = prolog.find_first_of("\"'", at);
  if (i == std::string_view::npos) return {};
  const std::size_t close = prolog.find(prolog[i], i + 1);
  if (close == std::string_view::npos) return {};
  std::string name(prolog.substr(i + 1, close - i - 1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The offset of the first byte that is not UTF-8, or npos.
std::size_t FirstBadUtf8Byte(std::string_view bytes) {
  platform::encoding::StreamDecoder decoder(platform::encoding::Source::Utf8);
  std::size_t start = 0;  // of the character being read
  char32_t cp = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    switch (decoder.Push(static_cast<unsigned char>(bytes[i]), cp)) {
      case platform::encoding::StreamDecoder::Step::Char: start = i + 1; break;
      case platform::encoding::StreamDecoder::Step::More: break;
      case platform::encoding::StreamDecoder::Step::Invalid: return i;
      // A sequence broken off is reported at its first byte, not at the byte that broke it; the
      // same goes for one left open at the end of the input.
      case platform::encoding::StreamDecoder::Step::Cut: return start;
    }
  }
  return decoder.Finish() == platform::encoding::StreamDecoder::Step::Char ? std::string_view::npos : start;
}

// The document as UTF-8. A file that is not what it declares is read as
// Windows-1252 and says where; an encoding this reader lacks is refused.
bool DecodeMetadata(std::string_view bytes, std::string& text, std::string& warning, std::string& error) {
  namespace enc = platform::encoding;
  // The UTF-16 mark decides alone, before the prolog is looked at: in two-byte characters the
  // prolog would not match a plain "<?xml".
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text = enc::Utf16leToUtf8(bytes.substr(2));
    return true;
  }
  const bool signature = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (signature) bytes.remove_prefix(3);
  const std::string declared = DeclaredEncoding(bytes);
  // No declaration means UTF-8, the default of XML.
  const bool utf8 = signature || declared.empty() || declared == "utf-8" || declared == "utf8";
  const bool ascii = declared == "us-ascii" || declared == "ascii";
  const bool ansi = declared == "iso-8859-1" || declared == "latin1" || declared == "iso-8859-15" ||
                    declared == "windows-1252" || declared == "cp1252";
  if (!utf8 && !ascii && !ansi) {
    error = "l'encodage déclaré '" + declared + "' n'est pas pris en charge (UTF-8, UTF-16 avec sa marque, "
            "ISO-8859-1 ou Windows-1252)";
    return false;
  }
  if (ansi) {
    text = enc::AnsiToUtf8(bytes);
    return true;
  }
  std::size_t bad = FirstBadUtf8Byte(bytes);
  // Valid UTF-8 is not enough for a file declared as US-ASCII: an "é" in it also leads to the
  // Windows-1252 reading and its warning.
  if (bad == std::string_view::npos && (!ascii || enc::IsAscii(bytes))) {
    text.assign(bytes);
    return true;
  }
  // Reached only for a declared US-ASCII file that is valid UTF-8 but not ASCII. It therefore
  // holds a byte of 0x80 or more, and the search ends there without a bounds test.
  if (bad == std::string_view::npos)
    for (bad = 0; static_cast<unsigned char>(bytes[bad]) < 0x80; ++bad) {}
  char where[96];
  // The 3 bytes of a removed signature are added back, so the position, counted from zero, is the
  // one in the file.
  std::snprintf(where, sizeof where, "l'octet 0x%02X à la position %zu", static_cast<unsigned char>(bytes[bad]),
                bad + (signature ? 3 : 0));
  warning = std::string("le fichier n'est pas en ") + (ascii ? "US-ASCII" : "UTF-8") + " comme il le déclare (" +
            where + ") : il est lu en Windows-1252";
  text = enc::AnsiToUtf8(bytes);
  return true;
}

}  // namespace

// Fills out from the first record of the first survey; later ones and unknown elements are passed
// over. A warning may be set although the result is true. On false, out may already hold some of
// the variables, so its content should not be used.
bool CTripleSTools::ParseMetadataXml(std::string_view bytes, STripleSMetadata& out, std::string& error) {
  out = {};
  error.clear();
  if (bytes.size() > kMaxMetadataBytes) {
    error = "fichier de métadonnées trop grand";
    return false;
  }
  std::string text;
  if (!DecodeMetadata(bytes, text, out.warning, error)) return false;
  SXmlNode root;
  CXmlReader reader(text, error);
  if (!reader.Document(root)) return false;
  if (root.name != "sss") {
    error = "l'élément racine n'est pas 'sss'";
    return false;
  }
  if (const std::string* v = root.Attr("version")) out.version = *v;
  if (const std::string* v = root.Attr("languages")) out.languages = *v;
  std::size_t values = 0;
  // Collects the <text> children with their language and mode; labels and values share it.
  auto texts = [](const SXmlNode& node, std::vector<STripleSText>& to) {
    for (const SXmlNode& t : node.children) {
      if (t.name != "text") continue;
      STripleSText x;
      if (const std::string* a = t.Attr("lang")) x.lang = *a;
      if (const std::string* a = t.Attr("mode")) x.mode = *a;
      x.text = t.text;
      to.push_back(std::move(x));
    }
  };
  const SXmlNode* survey = nullptr;
  for (const SXmlNode& c : root.children)
    if (!survey && c.name == "survey") survey = &c;
  if (!survey) {
    error = "Fichier invalide: token 'survey' attendu";
    return false;
  }
  const SXmlNode* first = nullptr;
  for (const SXmlNode& c : survey->children)
    if (!first && c.name == "record") first = &c;
  if (!first) {
    error = "Fichier invalide: token 'record' attendu";
    return false;
  }
  if (const std::string* a = first->Attr("format")) out.format = *a;
  // A blank skip attribute counts as absent, but one with content must be a valid count.
  if (const std::string* a = first->Attr("skip"); a && !Trimmed(*a).empty() && !Count(a, out.skip)) {
    error = "attribut 'skip' invalide";
    return false;
  }
  {
    {
      const SXmlNode& record = *first;
      for (const SXmlNode& node : record.children) {
        if (node.name != "variable") continue;
        if (out.variables.size() >= kMaxVariables) {
          error = "trop de variables";
          return false;
        }
        STripleSVariable v;
        if (const std::string* a = node.Attr("ident")) v.ident = *a;
        // The type has to be known before the children are walked, because it decides whether
        // their values are special.
        if (const std::string* a = node.Attr("type")) v.type = *a;
        if (const std::string* a = node.Attr("use")) v.use = *a;
        if (const std::string* a = node.Attr("confirmit:loopid")) v.loopId = *a;
        if (const std::string* a = node.Attr("confirmit:loopiterationid")) v.loopIterationId = *a;
        if (const std::string* a = node.Attr("confirmit:formname")) v.formName = *a;
        if (const std::string* a = node.Attr("confirmit:formtype")) v.formType = *a;
        if (const std::string* a = node.Attr("confirmit:formlabel")) v.formLabel = *a;
        for (const SXmlNode& child : node.children) {
          if (child.name == "name") v.name = Trimmed(child.text);
          else if (child.name == "label") {
            // A blank label does not overwrite one already read.
            if (!Trimmed(child.text).empty() || v.label.empty()) v.label = child.text;
            texts(child, v.texts);
          } else if (child.name == "gtitle") v.gtitle = child.text;
          else if (child.name == "questiontable") {
            v.hasQuestionTable = true;
            if (const std::string* a = child.Attr("id")) v.questionTableId = *a;
            v.questionTableText = child.text;
          }
          else if (child.name == "size" && !Count(&child.text, v.size)) {
            // Count has stored the size when it succeeds, and no later branch matches that name,
            // so only an invalid size arrives here.
            error = "taille invalide pour la variable " + v.ident;
            return false;
          } else if (child.name == "position") {
            if (!Count(child.Attr("start"), v.start) || (child.Attr("finish") && !Count(child.Attr("finish"), v.finish))) {
              error = "position invalide pour la variable " + v.ident;
              return false;
            }
            // Without a finish the variable is one column wide: start 7 means 7 to 7.
            if (!child.Attr("finish")) v.finish = v.start;
            v.hasPosition = true;
            if (v.start < 1 || v.finish < v.start) {
              error = "position invalide pour la variable " + v.ident;
              return false;
            }
          } else if (child.name == "spread") {
            v.hasSpread = true;
            // The number of subfields is required, while the width may be left out but must be
            // valid if present.
            if (!Count(child.Attr("subfields"), v.subfields) ||
                (child.Attr("width") && !Count(child.Attr("width"), v.width))) {
              error = "répartition invalide pour la variable " + v.ident;
              return false;
            }
          } else if (child.name == "values") {
            for (const SXmlNode& value : child.children) {
              // Counts over all variables together, ranges included, so the limit holds for the
              // document and not per variable.
              if (++values > kMaxValues) {
                error = "trop de valeurs";
                return false;
              }
              if (value.name == "range") {
                if (const std::string* a = value.Attr("from")) v.rangeFrom = *a;
                if (const std::string* a = value.Attr("to")) v.rangeTo = *a;
              } else if (value.name == "value") {
                const std::string* code = value.Attr("code");
                if (!code) {
                  error = "valeur sans code pour la variable " + v.ident;
                  return false;
                }
                STripleSValue x{Trimmed(*code), value.text, v.type == "quantity", {}, {}};
                if (const std::string* a = value.Attr("score")) x.score = *a;
                texts(value, x.texts);
                v.values.push_back(std::move(x));
              }
            }
          }
        }
        out.variables.push_back(std::move(v));
      }
    }
  }
  return true;
}

// Splits one CSV record, where a doubled quote inside quotes stands for one: a, "b ""c""" ,d gives
// the fields a, b "c" and d. Quoted fields keep their inner blanks, unquoted ones are trimmed,
// except the last, which is kept as it stands.
void CTripleSTools::SplitCsvLine(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  bool quoted = false, inQuotes = false, afterQuote = false;
  auto finish = [&](bool trim) {
    fields.push_back(trim && !quoted ? Trimmed(field) : field);
    field.clear();
    quoted = afterQuote = false;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          inQuotes = false;
          afterQuote = true;
        }
      } else {
        field += c;
      }
      continue;
    }
    // Ends the record only outside quotes; a line break inside them was already added to the field
    // above.
    if (c == '\r' || c == '\n') break;
    if (c == ',') {
      finish(true);
    } else if (c == '"') {
      // Drops what stood before the opening quote, such as the blank after a comma.
      field.clear();
      quoted = inQuotes = true;
    } else if (afterQuote && c == ' ') {
      // blanks after the closing quote are dropped
    } else {
      field += c;
    }
  }
  // Always adds a field: an empty line gives one empty field and "a," gives two. A quote left open
  // ends here with the text read so far.
  finish(false);
}

}  // namespace nuvratools
