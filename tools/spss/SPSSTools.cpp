/*
 * Moves survey data between the survey store and SPSS .sav files, in both directions. An export
 * measures the open answers, writes the dictionary, then writes one case per interview, reaching
 * each variable through the names and first positions the dictionary step recorded. An import
 * turns the .sav dictionary into a new questionnaire, then fills either the survey file itself or
 * an inverted store of one vector per question. It builds all this beside the target and renames
 * it into place after success. Failures are collected as messages on the object, and the loops
 * over cases ask the message pump regularly whether to stop.
 */
#include "tools/spss/SPSSTools.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

#include "nuvcmn/Modalite.h"
#include "tools/shell/AppServices.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "nuvcmn/store/NumberText.h"
#include "platform/files/Files.h"
#include "platform/spssio/SpssIo.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/ToolsData.h"
#include "tools/datastore/Vectors.h"
#include "tools/shell/Progress.h"

using namespace spssio;

namespace nuvratools {
namespace {

// Replaces the first %s and nothing else. A pattern without one comes back unchanged, and a
// percent sign inside the inserted path is not interpreted, as it would be by printf.
std::string Format(const char* pattern, const std::string& a) {
  std::string out = pattern;
  const auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, a);
  return out;
}

// Sixteen significant digits without trailing zeros, so 3.0 reads "3" and 0.5 reads "0.5". The
// import uses this text as caption and entry code for values.
std::string G16(double v) { return CStaticTools::FormatDoubleAsEnglish("%.16g", v); }

// ASCII tests that do not depend on the locale: the bytes of an accented UTF-8 character are
// neither letter nor digit, so MakeSavVariableName drops them.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Number of decimal digits needed to write n: 9 gives 1, 10 gives 2, and 0 still gives 1. It sets
// the zero padding of export codes and the room reserved for a position in variable names.
int DecimalDigits(std::size_t n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Cut to at most `max` bytes at a character boundary: the library's limits are in bytes.
std::string CutUtf8(const std::string& s, std::size_t max) {
  if (s.size() <= max) return s;
  // s[n] is the first byte left out. A continuation byte there means the cut would split a
  // character, so n moves back to the lead byte: "aé" has three bytes, and cutting it at 2 steps
  // back to 1 and keeps "a".
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// A piece of `s` of at most `max` bytes from byte `from`, whole characters only.
std::string PieceUtf8(const std::string& s, std::size_t from, std::size_t max) {
  // Past the end the piece is empty, so a caller may ask for more pieces than the text fills. A
  // piece can be shorter than max when a character straddles the limit, so the caller advances by
  // the size returned and not by max.
  if (from >= s.size()) return {};
  return CutUtf8(s.substr(from), max);
}

bool IsCounterLoop(const CQuestion& q) { return q.EstBoucle() && q.GetTypeQuestion() == nuv::kLoopCounter; }
// A counter loop is exported as a number, namely how many iterations the interview holds.
bool IsNumeric(const CQuestion& q) { return q.EstNumeriqueLibre() || IsCounterLoop(q); }

// The closed question's response-code list of the case phase.
std::vector<std::int32_t> ResponseCodeList(const CQuestion& q, std::int16_t coding) {
  // The order is a contract: listed responses, then other (specify), then no answer.
  // ClosedResponses builds its values in the same order, and a position found in this list indexes
  // those values. With coding 2, no answer is left out of both.
  std::vector<std::int32_t> codes;
  q.DonnerCodeModalites(codes, true);
  if (q.EstQuestion() && q.m_semiOpen) codes.push_back(nuv::kCodeOtherSpecify);
  if (q.EstQuestion() && q.m_allowDK && coding != 2) codes.push_back(nuv::kCodeNoAnswer);
  return codes;
}

// The two vectors are parallel: values[j] is the number written for the response shown as
// captions[j].
struct SResponseList {
  std::vector<std::string> captions;
  std::vector<double> values;
};

// Gives caption and value of each response that can be written for q. Values are entry codes when
// these are wanted and fit, else positions from 1. Three responses plus no answer then give 1, 2,
// 3, 4 with coding 0, then 1, 2, 3, 0 with coding 1, and 1, 2, 3 with coding 2.
SResponseList ClosedResponses(const CQuestion& q, const CMasqueSaisie& engine, const SSavExportOptions& o) {
  SResponseList r;
  ObArray<CModalite> responses;  // copies, owned here
  q.DonnerModalites(responses, true);
  for (const auto& m : responses) r.captions.push_back(m->GetShortCaption(o.language));
  const bool other = q.EstQuestion() && q.m_semiOpen;
  const bool dk = q.EstQuestion() && q.m_allowDK;
  if (other) r.captions.push_back(engine.WriteMessage(16));
  if (dk) r.captions.push_back(engine.WriteMessage(19));
  bool done = false;
  if (o.useEntryCodes) {
    std::vector<std::string> codes;
    int width = 0;
    // A code count that differs from the captions would shift codes onto the wrong responses, so
    // the entry codes are then given up as a whole and positions are used.
    if (GetExportCodes(q, codes, o.nonResponseCoding == 1, o.nonResponseCoding == 1 ? "0" : "", true, width) &&
        codes.size() == r.captions.size()) {
      for (const std::string& c : codes) r.values.push_back(static_cast<double>(CStaticTools::ToLong(c)));
      done = true;
    }
  }
  if (!done) {
    r.values.clear();
    for (std::size_t j = 0; j < r.captions.size(); ++j)
      r.values.push_back(dk && j + 1 == r.captions.size() && o.nonResponseCoding != 0 ? 0.0
                                                                                         : static_cast<double>(j + 1));
  }
  // No answer is removed only now, because the entry codes were compared with captions that still
  // included it. Removing it earlier would make the two counts differ and discard usable entry
  // codes.
  if (o.nonResponseCoding == 2 && dk) {
    r.captions.pop_back();
    r.values.pop_back();
  }
  return r;
}

// Variables per occurrence of a question (the case phase's n).
int VariablesPerOccurrence(const CQuestion& q, std::int16_t coding) {
  // For a closed question this has to match the variables WriteSavDictionary creates, because the
  // case phase finds occurrence k at first + k * n. A single question takes one, a ranked multiple
  // one per allowed choice, and other multiples and loops one per response code. Five codes, other
  // (specify) among them, take 6 with the text variable.
  if (q.EstAModalite()) {
    int n;
    if (!q.EstMultiple() && !q.EstBoucle()) n = 1;
    else if (q.EstMultiple() && q.m_ranked) n = q.GetNbMaxReponse();
    else n = static_cast<int>(ResponseCodeList(q, coding).size());
    if (q.EstQuestion() && q.m_semiOpen) {
      // The text variable is the last; the per-response variables count the other response too.
      n += 1;
    }
    return n;
  }
  if (q.EstOuverte()) return CSPSSTools::GetOpenVariableCount(q);
  return 1;
}

struct SLoopItem {
  std::int32_t code;
  std::string caption;
};

// A counter loop has no responses to list, so its items are the numbers 1 to its maximum, each
// serving as both code and caption. Other loops give the code and short caption of each response.
std::vector<SLoopItem> LoopItems(const CQuestion& loop, std::uint32_t language) {
  std::vector<SLoopItem> items;
  if (loop.GetTypeQuestion() == nuv::kLoopCounter) {
    for (int k = 1; k <= loop.GetNbMaxReponse(); ++k) items.push_back({k, std::to_string(k)});
  } else {
    ObArray<CModalite> responses;  // copies, owned here
    loop.DonnerModalites(responses, true);
    for (const auto& m : responses) items.push_back({m->GetCode(), m->GetShortCaption(language)});
  }
  return items;
}

std::string NowLocal(const char* pattern) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, pattern, &tm);
  return buf;
}

// The SPSS library's failure of `proc`, in the program's words, the
// library's own English text after them.
std::string SpssLibraryError(const char* proc, const std::string& english = {}) {
  return std::string("Erreur de la bibliothèque SPSS (") + proc + ")" + (english.empty() ? "" : " : « " + english + " »");
}

}  // namespace

// ---- Shared helpers -------------------------------------------------------------------

void CSPSSTools::Message(const std::string& text, bool show) {
  // The text is recorded even when nothing is shown, so that a silent or batch caller can still
  // print it. A prompter is optional.
  m_messages.push_back(text);
  if (show && !m_silent && m_prompter) m_prompter->Show(text);
}

// Returns 1 to go on and 0 to stop. The two ways of stopping stay distinguishable afterwards:
// closing the application sets m_interrupted and shows its message, while a cancel request sets
// m_cancelled and records its message without showing it. Each message is given once, however
// often this is called.
int CSPSSTools::PumpMessages() {
  // The window is served a few times a second; more would slow the work.
  const auto now = std::chrono::steady_clock::now();
  // Limits the pump to 25 runs a second however often the case loops call. The cancel request
  // below is not subject to this interval and is noticed on the next call.
  if (now - m_pumpedAt >= std::chrono::milliseconds(40)) {
    m_pumpedAt = now;
    if (AppServices().Pump() == 0) {
      // Nobody pressed Annuler: the stop is said with its cause.
      if (!m_interrupted) Message(kStoppedByClosing, true);
      m_interrupted = true;
      return 0;
    }
  }
  if (m_progress && m_progress->IsCancelRequested()) {
    if (!m_cancelled) Message("Opération annulée", false);
    m_cancelled = true;
    return 0;
  }
  return 1;
}

// Without a report path this does nothing, and a file that cannot be opened drops the line without
// a message. Append mode keeps the earlier lines.
void CSPSSTools::AppendReportLine(const std::string& text) {
  if (m_reportPath.empty()) return;
  std::ofstream out(m_reportPath, std::ios::app | std::ios::binary);
  if (out) out << NowLocal("%x %X") << '\t' << text << "\r\n";
}

// Gives one code per response, in the order listed responses, other (specify), no answer. For
// codes made from positions, width works both ways: 0 asks for the width the list needs and stores
// it, any other value is used as given.
bool GetExportCodes(const CQuestion& question, std::vector<std::string>& codes, bool noReplyAsZero,
                    const std::string& noReplyText, bool useEntryCodes, int& width) {
  codes.clear();
  if (useEntryCodes) {
    // One code per closed code, in the same order: other (specify) and no
    // answer after the greatest numeric entry code, so none is left without
    // a code or takes another's place.
    std::vector<std::string> entries;
    question.GetStandardEntryCodes(entries, {}, {}, true);
    // The count of entries is the starting floor, so codes stay distinct even when the entries are
    // not numbers. Entries 1, 2 and 9 give other 10 and no answer 11; entries A, B and C leave
    // last at 3 and give 4 and 5.
    long last = static_cast<long>(entries.size());
    for (const std::string& t : entries)
      if (long v = 0; CStaticTools::EstLong(t, v)) last = std::max(last, v);
    const std::string other = question.EstQuestion() && question.m_semiOpen ? std::to_string(++last) : "";
    const std::string noReply = !noReplyText.empty() ? noReplyText : noReplyAsZero ? "0" : std::to_string(last + 1);
    return question.GetExportEntryCodes(codes, width, question.EstQuestion() ? noReply : "", other, true);
  }
  std::vector<std::int32_t> list;
  question.DonnerCodeModalites(list, true);
  if (question.EstQuestion() && question.m_semiOpen) list.push_back(nuv::kCodeOtherSpecify);
  if (question.EstQuestion() && question.m_allowDK) list.push_back(nuv::kCodeNoAnswer);
  // Twelve responses give width 2 and the codes 01 to 12, so that the codes of one question have
  // equal length and sort as text in their numeric order.
  if (width == 0) width = DecimalDigits(list.size());
  bool ok = true;
  char buf[32];
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == nuv::kCodeNoAnswer && !noReplyText.empty()) {
      long v = 0;
      const char* b = noReplyText.c_str();
      char* e = nullptr;
      v = std::strtol(b, &e, 10);
      (void)v;
      // A no-answer text that is not one whole integer makes the result false, yet it is still
      // added, so the list keeps one code per response whatever is returned.
      if (e == b || *e != '\0') ok = false;
      codes.push_back(noReplyText);
      continue;
    }
    // Other (specify) is numbered by its position like a listed response. With width 2 and
    // noReplyAsZero, no answer is written 00 whatever its position.
    const int n = list[i] == nuv::kCodeNoAnswer && noReplyAsZero ? 0 : static_cast<int>(i + 1);
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    codes.push_back(buf);
  }
  return ok;
}

// Reads one property from a list of name=value pairs separated by semicolons. Names are compared
// without regard to case or surrounding blanks; an unquoted value is trimmed, while a quoted one
// keeps its blanks and may contain semicolons.
std::string GetConnectionPropertyValue(const std::string& connection, const std::string& property) {
  auto trim = [](std::string s) {
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string wanted = lower(trim(property));
  std::size_t i = 0;
  while (i < connection.size()) {
    const auto eq = connection.find('=', i);
    if (eq == std::string::npos) break;
    const std::string name = lower(trim(connection.substr(i, eq - i)));
    std::size_t j = eq + 1;
    while (j < connection.size() && (connection[j] == ' ' || connection[j] == '\t')) ++j;
    std::string value;
    if (j < connection.size() && (connection[j] == '"' || connection[j] == '\'')) {
      const char q = connection[j++];
      while (j < connection.size()) {
        if (connection[j] == q) {
          // A doubled quote inside a quoted value stands for one quote character and does not end
          // the value: "a;""b" is read as a;"b.
          if (j + 1 < connection.size() && connection[j + 1] == q) {
            value += q;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += connection[j++];
      }
      // Anything between the closing quote and the next semicolon is skipped. The search starts
      // after the quoted text, so a semicolon inside the quotes cannot be taken for the separator.
      const auto semi = connection.find(';', j);
      i = semi == std::string::npos ? connection.size() : semi + 1;
    } else {
      const auto semi = connection.find(';', j);
      value = trim(connection.substr(j, semi == std::string::npos ? std::string::npos : semi - j));
      i = semi == std::string::npos ? connection.size() : semi + 1;
    }
    // The first property of that name wins. A property that is absent and one that is present but
    // empty both reach the caller as an empty string.
    if (name == wanted) return value;
  }
  return {};
}

// Picks the name of the id variable from the connection's "MR Init MDSC" property, compared in
// lower case. Two of the known values give an empty name; a connection without the property falls
// through to RespondentSerial like any other value.
std::string GetDimensionsIdVariable(const std::string& connection) {
  std::string v = GetConnectionPropertyValue(connection, "MR Init MDSC");
  for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (v == "mrqvdsc") return "LevelId";
  if (v == "mrsavdsc" || v == "mrtriplesdsc") return {};
  return "RespondentSerial";
}

std::string FormatImportLogLine(const std::string& time, int code, const std::string& runId,
                                const std::string& message) {
  return time + "\t" + std::to_string(code) + "\t" + runId + "\t" + message + "\r\n";
}

// Returns the log line only if it was appended and flushed, so an empty result means that nothing
// is known to have reached the log. Outside batch mode the message goes to the prompter alone; in
// batch mode the prompter is the fallback for a log that cannot be opened.
std::string WriteImportLog(const std::string& message, int code, bool batch, const std::string& logPath,
                           const std::string& runId, ISpssPrompter* prompter) {
  if (!batch) {
    if (prompter) prompter->Show(message);
    return {};
  }
  if (logPath.empty()) return {};
  const std::string line = FormatImportLogLine(NowLocal("%Y%m%d %H:%M:%S"), code, runId, message);
  std::ofstream out(logPath, std::ios::app | std::ios::binary);
  if (!out) {
    if (prompter) prompter->Show(message);
    return {};
  }
  out << line;
  return out.flush() ? line : std::string();
}

std::int32_t VariantToLong(const SVariant& v) {
  // A reference chain is followed a bounded number of steps: a cycle is 0.
  const SVariant* p = &v;
  for (int depth = 0; depth < 64 && p; ++depth) {
    const VariantValue& x = p->value;
    if (auto r = std::get_if<const SVariant*>(&x)) {
      p = *r;
      continue;
    }
    if (auto s = std::get_if<std::int16_t>(&x)) return *s;
    // True is -1, as in the variant type of Windows automation, where all bits are set.
    if (auto b = std::get_if<bool>(&x)) return *b ? -1 : 0;
    if (auto i = std::get_if<std::int32_t>(&x)) return *i;
    auto truncate = [](double d) -> std::int32_t {
      if (!std::isfinite(d)) return 0;
      d = std::trunc(d);
      // Clamped before the cast, because converting an out-of-range double to an integer is
      // undefined in C++: 3e9 gives 2147483647. Fractions are cut towards zero, so 2.9 gives 2 and
      // -2.9 gives -2.
      return d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? INT32_MIN : static_cast<std::int32_t>(d);
    };
    if (auto f = std::get_if<float>(&x)) return truncate(*f);
    if (auto d = std::get_if<double>(&x)) return truncate(*d);
    if (auto t = std::get_if<std::string>(&x)) return static_cast<std::int32_t>(CStaticTools::ToLong(*t));
    return 0;  // empty and every other kind
  }
  return 0;
}

// ---- Names and loops --------------------------------------------------------------------

std::string CSPSSTools::MakeSavVariableName(const std::string& candidate, std::set<std::string>& used,
                                            bool keepUnderscores, bool preserveCase, int maxLength) {
  // Reduces the candidate to ASCII letters and digits that begin with a letter, cuts it to
  // maxLength and then makes it unique within used. "2. Age (years)" becomes AGEYEARS when case is
  // not preserved, and a candidate with no letter becomes Q. The name returned has been entered in
  // used, so the caller need not add it.
  std::string name = candidate;
  std::size_t start = 0;
  while (start < name.size() && !IsLetter(name[start])) ++start;
  name.erase(0, start);
  std::string kept;
  for (char c : name)
    if (IsLetter(c) || IsDigit(c) || (keepUnderscores && c == '_')) kept += c;
  name = kept;
  if (name.empty()) name = "Q";
  if (maxLength < 1) maxLength = 1;
  if (static_cast<int>(name.size()) > maxLength) name.resize(static_cast<std::size_t>(maxLength));
  if (!preserveCase)
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (used.insert(name).second) return name;
  // On a collision a trailing number is counted on, not extended: with Q9 taken the next attempt
  // is Q10. A name without a number starts at 2, so AGE is followed by AGE2.
  std::size_t digits = name.size();
  while (digits > 0 && IsDigit(name[digits - 1])) --digits;
  long counter = 2;
  std::string stem = name;
  if (digits < name.size()) {
    counter = std::strtol(name.c_str() + digits, nullptr, 10) + 1;
    if (counter <= 0 || counter > 100000000) counter = 2;
    stem = name.substr(0, digits);
  }
  char letter = 'Q';
  for (int guard = 0; guard < 10000000; ++guard) {
    std::string c = stem + std::to_string(counter);
    // When the counter no longer fits, the stem gives up its last character and the same counter
    // is tried again. With maxLength 3 and ABC taken, ABC2 is too long, so AB2 comes next.
    if (static_cast<int>(c.size()) > maxLength) {
      if (!stem.empty()) stem.pop_back();
      if (stem.empty()) {
        // The stem is used up, so names are made of one letter and the counter. The letter starts
        // at Q and moves on, from Z to A, each time the counter has outgrown maxLength; the
        // counter then restarts at 1.
        if (static_cast<int>(1 + std::to_string(counter).size()) > maxLength) {
          letter = letter == 'Z' ? 'A' : static_cast<char>(letter + 1);
          counter = 1;
        }
        stem = std::string(1, letter);
      }
      continue;
    }
    if (used.insert(c).second) return c;
    ++counter;
  }
  return name;
}

// Starts at the last, outermost loop and recurses down to position 0, so a combination holds its
// item codes outermost first. An outer loop with items 1 and 2 around an inner one with 5 and 6
// gives (1,5), (1,6), (2,5), (2,6). This order decides the order of the variables, and both export
// steps depend on it. A loop index outside the questionnaire yields no combination.
void CSPSSTools::ExpandLoopOccurrences(std::vector<Occurrence>& out, const CListe& loops,
                                       const CQuestionnaire& questionnaire, int position, const Occurrence& parent,
                                       std::uint32_t language) {
  if (position < 0 || position >= static_cast<int>(loops.size())) return;
  const int index = loops[static_cast<std::size_t>(position)];
  if (index < 0 || index >= questionnaire.GetNbreQuestion()) return;
  for (const SLoopItem& item : LoopItems(questionnaire.GetQuestion(index), language)) {
    Occurrence c = parent;
    c.push_back(item.code);
    if (position > 0) ExpandLoopOccurrences(out, loops, questionnaire, position - 1, c, language);
    else out.push_back(std::move(c));
  }
}

void CSPSSTools::ApplyLoopItemsToLabel(std::string& label, const Occurrence& combination, const CListe& loops,
                                       const CQuestionnaire& questionnaire, bool prefix, std::uint32_t language) {
  for (std::size_t k = 0; k < combination.size() && k < loops.size(); ++k) {
    // The combination runs outermost first while loops runs innermost first, hence the mirrored
    // index. With two loops, item 0 belongs to loops[1].
    const CQuestion& loop = questionnaire.GetQuestion(loops[loops.size() - 1 - k]);
    std::string text;
    if (loop.GetTypeQuestion() == nuv::kLoopCounter) {
      text = std::to_string(combination[k]);
    } else {
      const CModalite* m = nullptr;
      if (loop.FindModaliteById(combination[k], m) && m) text = m->GetShortCaption(language);
    }
    const std::string tag = "??" + loop.GetShortcut() + "??";
    const auto at = label.find(tag);
    if (at != std::string::npos) label.replace(at, tag.size(), text);
    // Each item goes in front of what is already there, so the innermost ends up first: outer
    // Paris and inner Monday turn "Rating" into "Monday Paris Rating".
    if (prefix) label = text + " " + label;
  }
}

// Outer item 2 and inner item 3 of two counter loops turn Q5 into Q5_2_3. MakeSavVariableName
// later removes the underscores unless they are to be kept, which leaves Q523.
void CSPSSTools::AppendLoopItemCodes(std::string& name, const Occurrence& combination, const CListe& loops,
                                     const CQuestionnaire& questionnaire) {
  for (std::size_t k = 0; k < combination.size() && k < loops.size(); ++k) {
    const CQuestion& loop = questionnaire.GetQuestion(loops[loops.size() - 1 - k]);
    std::string text;
    if (loop.GetTypeQuestion() == nuv::kLoopCounter) {
      text = std::to_string(combination[k]);
    } else {
      std::vector<std::string> entries;
      std::vector<std::int32_t> codes;
      // Entry codes and response codes are paired by index, so both lists have to come in the same
      // order. An item that matches no code adds a bare underscore.
      loop.GetStandardEntryCodes(entries, "", "", true);
      loop.DonnerCodeModalites(codes, true);
      for (std::size_t i = 0; i < codes.size() && i < entries.size(); ++i)
        if (codes[i] == combination[k]) text = entries[i];
    }
    name += "_" + text;
  }
}

// Sets how many string variables an open question gets and how wide they are. The question's own
// length comes first, then the default of the options, then the maximum, and no choice exceeds
// kMaxStringWidth.
void CSPSSTools::OpenLayout(int questionIndex, const CQuestion& q, const SSavExportOptions& o, int& width,
                            int& count) const {
  width = q.m_length != 0 ? std::min<int>(q.m_length, kMaxStringWidth)
          : o.defaultOpenWidth != 0 ? std::min(o.defaultOpenWidth, kMaxStringWidth)
                                    : kMaxStringWidth;
  count = GetOpenVariableCount(q);
  // When the configured width is a limit, the layout is not widened, and WriteSavCase reports an
  // answer that does not fit.
  if (o.openWidthIsLimit) return;
  // Widened to the longest answer (in bytes, as the file counts), in pieces
  // of at most the widest string variable.
  auto it = m_longestOpen.find(questionIndex);
  // A question without an entry has no measured answer and counts as 0, so its configured layout
  // stands.
  const std::size_t longest = it == m_longestOpen.end() ? 0 : it->second;
  const std::size_t room = static_cast<std::size_t>(width) * static_cast<std::size_t>(count);
  if (longest <= room) return;
  // Rounded up to whole variables. An answer of 250 bytes against one variable of 100 gives one
  // variable of 250, provided kMaxStringWidth is at least that large; a longer one is spread over
  // several variables of the maximum width.
  count = static_cast<int>((longest + kMaxStringWidth - 1) / kMaxStringWidth);
  width = static_cast<int>(std::min<std::size_t>(longest, kMaxStringWidth));
}

bool CSPSSTools::MeasureOpenAnswers(const CToolsData& source, CQuestionnaire& questionnaire,
                                    const std::set<std::string>& shortcuts, const std::vector<std::int32_t>& ids,
                                    const SSavExportOptions& o) {
  // Has to run before the dictionary is written, because a string variable gets its width when it
  // is created. It costs a full pass over the interviews and is skipped when widths are limits,
  // when no open question is selected or when there are no interviews. Clearing first drops the
  // lengths of an earlier export.
  m_longestOpen.clear();
  if (o.openWidthIsLimit) return true;
  std::vector<int> open;
  for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
    const CQuestion& q = questionnaire.GetQuestion(i);
    if (q.EstQuestion() && q.EstOuverte() && !q.EstAModalite() && shortcuts.count(q.GetShortcut())) open.push_back(i);
  }
  if (open.empty() || ids.empty()) return true;
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  if (!store || !store->Open(true)) {
    Message(store ? store->GetLastError() : why, !o.silent);
    return false;
  }
  // Every interview is read once: memory stays the cache's, not the file's.
  ReadEachInterviewOnce(*store);
  CMasqueSaisie interview(&questionnaire);
  for (std::int32_t id : ids) {
    // An unreadable interview is the case phase's to report.
    if (!store->ReadMasque(interview, id, false)) continue;
    for (int s = 0; s < interview.GetNbreReponse(); ++s) {
      const CReponse& r = interview.GetReponse(s);
      if (r.m_isIteration || r.GetQuestionIndex() < 0 || !r.EstTypeReponseLisible()) continue;
      // The binary search relies on open being ascending, which it is because it was filled by a
      // loop over rising question indexes.
      if (!std::binary_search(open.begin(), open.end(), r.GetQuestionIndex())) continue;
      std::size_t& longest = m_longestOpen[r.GetQuestionIndex()];
      // Lengths are in bytes, the unit in which OpenLayout and the library count, so an accented
      // character counts for more than one.
      longest = std::max(longest, r.GetReponse().size());
    }
  }
  return true;
}

int CSPSSTools::GetOpenVariableCount(const CQuestion& question) {
  const int length = question.m_length;
  // A question without a length gets one variable; OpenLayout may still widen it or add more.
  return length <= 0 ? 1 : length / kMaxStringWidth + 1;
}

// ---- Export -------------------------------------------------------------------------------

bool CSPSSTools::ExportSav(const std::string& path, const CToolsData& source, CQuestionnaire& questionnaire,
                           const std::set<std::string>& shortcuts, const std::vector<std::int32_t>& ids,
                           const SSavExportOptions& options) {
  // The steps depend on each other: the measured lengths give the widths, the dictionary fills
  // names and firsts, and the cases are written with both. A failure at any step before closing
  // abandons the write handle.
  int handle = 0;
  if (spssOpenWrite(path, &handle) != SPSS_OK) {
    Message(Format("Impossible d'ouvrir le fichier '%s'", path), !options.silent);
    return false;
  }
  spssSetCompression(handle, 1);
  m_caseErrors = 0;
  if (!MeasureOpenAnswers(source, questionnaire, shortcuts, ids, options)) {
    spssAbandonWrite(handle);
    return false;
  }
  std::vector<std::string> names;
  // Question index to the position in names of its first variable. A question that was not
  // selected, or has no variable of its own, has no entry, and the case phase passes over it.
  std::map<int, int> firsts;
  bool ok = WriteSavDictionary(handle, questionnaire, shortcuts, names, firsts, options) &&
            WriteSavCases(handle, source, questionnaire, names, firsts, ids, options);
  // The target is replaced only by a complete file.
  if (!ok) {
    spssAbandonWrite(handle);
    return false;
  }
  if (spssCloseWrite(handle) != SPSS_OK) {
    Message(SpssLibraryError("spssCloseWrite", spssLastErrorText(handle)),
            !options.silent);
    return false;
  }
  return true;
}

// Creates the variables in questionnaire order, with one set per loop occurrence, and then commits
// the header, after which cases can be written. The positions in names are what WriteSavCases
// works with later, so a variable must be added to names in the order in which it is created.
bool CSPSSTools::WriteSavDictionary(int handle, CQuestionnaire& questionnaire, const std::set<std::string>& shortcuts,
                                    std::vector<std::string>& names, std::map<int, int>& firsts,
                                    const SSavExportOptions& o) {
  CMasqueSaisie engine(&questionnaire);
  // Shared by all the questions, because a variable name must be unique in the whole file and not
  // just within one question.
  std::set<std::string> used;
  for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
    const CQuestion& q = *questionnaire.GetAdrQuestion(i);
    if (!shortcuts.count(q.GetShortcut())) continue;
    if (q.EstChapitre() || (q.EstBoucle() && q.GetTypeQuestion() == nuv::kLoopTable)) continue;
    CListe loops;
    std::vector<Occurrence> occurrences;
    if (questionnaire.IsQuestionInLoop(i, loops) && !loops.empty())
      ExpandLoopOccurrences(occurrences, loops, questionnaire, static_cast<int>(loops.size()) - 1, {}, o.language);
    else
      occurrences.emplace_back();
    // Returns false in each case, so that the code below can report the variable and leave in one
    // statement.
    auto failVar = [&](const std::string& var) {
      Message("Erreur lors de la creation de la variable '" + var + "' pour la question '" + q.GetShortcut() + "'",
              !o.silent);
      return false;
    };
    auto label = [&](const std::string& var, const std::string& text) {
      const int rc = spssSetVarLabel(handle, var, text);
      // SPSS_EXC_VARLABEL is the library's warning about an overlong label and not a failure, so
      // it must not stop the export.
      return rc == SPSS_OK || rc == SPSS_EXC_VARLABEL;
    };
    for (std::size_t k = 0; k < occurrences.size(); ++k) {
      // Recorded for the first occurrence only; the variables of the later ones follow directly in
      // names.
      if (k == 0) firsts[i] = static_cast<int>(names.size());
      std::string caption = q.GetShortCaption(o.language);
      if (caption.empty()) caption = q.GetLongCaption(o.language);
      ApplyLoopItemsToLabel(caption, occurrences[k], loops, questionnaire, o.prefixLoopItems, o.language);
      std::string stem = q.GetShortcut();
      // With the item codes in the name, a variable stays tied to its loop item. Without them the
      // occurrences share one stem, and MakeSavVariableName tells them apart by a running number,
      // which depends on how many items come before.
      if (o.preventReindexing) AppendLoopItemCodes(stem, occurrences[k], loops, questionnaire);
      auto numeric = [&](const std::string& var, const std::string& text, int fmt, int dec, int width) {
        if (spssSetVarName(handle, var, 0) != SPSS_OK) return failVar(var);
        names.push_back(var);
        if (!label(var, text) || spssSetVarPrintFormat(handle, var, fmt, dec, width) != SPSS_OK) return failVar(var);
        return true;
      };
      if (q.EstAModalite()) {
        const SResponseList list = ClosedResponses(q, engine, o);
        auto valueLabels = [&](const std::string& var) {
          for (std::size_t j = 0; j < list.values.size(); ++j)
            if (spssSetVarNValueLabel(handle, var, list.values[j], CutUtf8(list.captions[j], kMaxValueLabelBytes)) !=
                SPSS_OK)
              return failVar(var);
          return true;
        };
        if (!q.EstMultiple() && !q.EstBoucle()) {
          const std::string var = MakeSavVariableName(stem, used, o.keepUnderscores, o.preserveCase, 64);
          if (!numeric(var, caption, SPSS_FMT_F, 0, 8) || !valueLabels(var)) return false;
        } else {
          // Leaves room in 64 bytes for a separator of one byte and the position. Twelve responses
          // need two digits, so the base gets at most 61.
          const std::string base = MakeSavVariableName(stem, used, o.keepUnderscores, o.preserveCase,
                                                       63 - DecimalDigits(list.values.size()));
          if (q.EstMultiple() && q.m_ranked) {
            for (int r = 1; r <= q.GetNbMaxReponse(); ++r) {
              const std::string var = base + o.separator + std::to_string(r);
              // Entered by hand because the name was put together here and not by
              // MakeSavVariableName. Names made for later questions then avoid it.
              used.insert(var);
              if (!numeric(var, caption + "-" + std::to_string(r), SPSS_FMT_F, 0, 8) || !valueLabels(var)) return false;
            }
          } else {
            // One variable per response, with 0 for not chosen and 1 for chosen, so the values
            // from the response list are not used here. WriteSavCase fills them by position in the
            // list of codes, which has the same order and length.
            for (std::size_t p = 0; p < list.captions.size(); ++p) {
              const std::string var = base + o.separator + std::to_string(p + 1);
              used.insert(var);
              if (!numeric(var, caption + "-" + list.captions[p], SPSS_FMT_F, 0, 8)) return false;
              if (spssSetVarNValueLabel(handle, var, 0, "Non") != SPSS_OK ||
                  spssSetVarNValueLabel(handle, var, 1, "Oui") != SPSS_OK)
                return failVar(var);
            }
          }
        }
        if (q.EstQuestion() && q.m_semiOpen) {
          // The text of other (specify) comes after the coded variables of the occurrence, where
          // WriteSavCase looks for it as the last of n. WriteSavCase cuts the text to the same 255
          // bytes.
          const std::string var = MakeSavVariableName(o.preventReindexing ? stem + "_SO" : stem, used,
                                                      o.keepUnderscores, o.preserveCase, 64);
          if (spssSetVarName(handle, var, 255) != SPSS_OK) return failVar(var);
          names.push_back(var);
          if (!label(var, caption)) return failVar(var);
        }
      } else if (IsNumeric(q)) {
        const std::string var = MakeSavVariableName(stem, used, o.keepUnderscores, o.preserveCase, 64);
        if (spssSetVarName(handle, var, 0) != SPSS_OK) return failVar(var);
        names.push_back(var);
        if (!label(var, caption)) return failVar(var);
        double missing = o.numericNonResponse;
        double entry = 0;
        // A non-response entry of the question that reads as a number takes precedence over the
        // general one. WriteSavCase makes the same choice when an answer is not a number, so what
        // it writes is the value declared missing here.
        if (CStaticTools::EstDouble(q.m_nrEntry, entry, true)) missing = entry;
        if (spssSetVarNMissingValues(handle, var, 1, missing, 0, 0) != SPSS_OK) return failVar(var);
        // For a numeric question m_length is the number of decimals, held between 0 and 9 to suit
        // the print width of 10. A counter loop is a count and has none.
        const int decimals = IsCounterLoop(q) ? 0 : std::clamp<int>(q.m_length, 0, 9);
        if (spssSetVarPrintFormat(handle, var, SPSS_FMT_F, decimals, 10) != SPSS_OK) return failVar(var);
      } else if (q.EstOuverte()) {
        int width = 0, count = 0;
        OpenLayout(i, q, o, width, count);
        for (int v = 1; v <= count; ++v) {
          std::string c = stem;
          if (count > 1 && o.preventReindexing) c += "_" + std::to_string(v);
          const std::string var = MakeSavVariableName(c, used, o.keepUnderscores, o.preserveCase, 64);
          if (spssSetVarName(handle, var, std::max(1, width)) != SPSS_OK) return failVar(var);
          names.push_back(var);
          if (!label(var, caption)) return failVar(var);
        }
      } else if (q.EstDate()) {
        const std::string var = MakeSavVariableName(stem, used, o.keepUnderscores, o.preserveCase, 64);
        // Kind 1 is a date, 2 a time, anything else both. DateValue makes the same distinction for
        // the value, and the two have to agree or the file would show a time as a date.
        const int fmt = q.m_dateKind == 1 ? SPSS_FMT_DATE : q.m_dateKind == 2 ? SPSS_FMT_TIME : SPSS_FMT_DATE_TIME;
        if (!numeric(var, caption, fmt, 0, 20)) return false;
        if (spssSetVarNMissingValues(handle, var, 1, -1, 0, 0) != SPSS_OK) return failVar(var);
      }
    }
  }
  if (spssCommitHeader(handle) != SPSS_OK) {
    Message(SpssLibraryError("spssCommitHeader"), !o.silent);
    return false;
  }
  return true;
}

// Appends in the order of names, so that handles[i] belongs to names[i]. The caller has to pass an
// empty vector, because the case phase uses positions in names as indexes into it.
bool CSPSSTools::GetSavVariableHandles(const std::vector<std::string>& names, int handle,
                                       std::vector<double>& handles, bool silent) {
  for (const std::string& name : names) {
    double h = 0;
    if (spssGetVarHandle(handle, name, &h) != SPSS_OK) {
      Message(SpssLibraryError("spssGetVarHandle"), !silent);
      return false;
    }
    handles.push_back(h);
  }
  return true;
}

// What the case phase needs to know about each question, worked out once before the first case and
// not again for each interview. first is the question's position among the handles, and n is the
// number of variables from one occurrence to the next.
struct CSPSSTools::SCasePlan {
  struct SQuestion {
    int qi = 0, first = 0, n = 0;
    std::vector<Occurrence> occurrences;
    std::vector<std::int32_t> list;  // a closed question's response codes
    std::vector<double> values;      // and the values written for them
    int openWidth = 0, openCount = 0;
  };
  std::vector<SQuestion> questions;             // in the dictionary's order
  std::vector<int> planOf;                      // question index -> its entry, or -1
  // Working space kept between cases to spare allocations. It is mutable because WriteSavCase
  // receives the plan as const, so a plan can serve just one case at a time.
  mutable std::vector<std::vector<int>> slots;  // a case's answer slots per entry
};

// Prepares the plan and then writes the interviews in the order of ids. It takes one pass over a
// survey file where the conditions allow and otherwise reads each interview singly. False makes
// ExportSav abandon the file.
bool CSPSSTools::WriteSavCases(int handle, const CToolsData& source, CQuestionnaire& questionnaire,
                               const std::vector<std::string>& names, const std::map<int, int>& firsts,
                               const std::vector<std::int32_t>& ids, const SSavExportOptions& o) {
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  if (!store || !store->Open(true)) {
    Message(store ? store->GetLastError() : why, !o.silent);
    return false;
  }
  // Every interview is read once: memory stays the cache's, not the file's.
  ReadEachInterviewOnce(*store);
  std::vector<double> handles;
  if (!GetSavVariableHandles(names, handle, handles, o.silent)) return false;
  if (m_progress) {
    m_progress->SetText("Exportation des données");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  bool showErrors = !o.silent;
  std::map<std::int32_t, std::int32_t> errorMap;
  int errorCount = 0;
  bool allRead = true;
  SCasePlan plan;
  {
    const CMasqueSaisie engine(&questionnaire);
    plan.planOf.assign(static_cast<std::size_t>(std::max(0, questionnaire.GetNbreQuestion())), -1);
    // A std::map iterates by rising question index, which is the order in which the dictionary
    // step created the variables.
    for (const auto& [qi, first] : firsts) {
      const CQuestion& q = questionnaire.GetQuestion(qi);
      SCasePlan::SQuestion e;
      e.qi = qi;
      e.first = first;
      e.n = VariablesPerOccurrence(q, o.nonResponseCoding);
      CListe loops;
      if (questionnaire.IsQuestionInLoop(qi, loops) && !loops.empty())
        ExpandLoopOccurrences(e.occurrences, loops, questionnaire,
                              static_cast<int>(loops.size()) - 1, {}, o.language);
      else
        e.occurrences.emplace_back();
      if (q.EstAModalite()) {
        // The list finds the position of an answer's code and values gives the number to write for
        // that position, so both must come from the same coding option.
        e.list = ResponseCodeList(q, o.nonResponseCoding);
        e.values = ClosedResponses(q, engine, o).values;
      }
      if (q.EstOuverte()) OpenLayout(qi, q, o, e.openWidth, e.openCount);
      if (qi >= 0 && qi < static_cast<int>(plan.planOf.size()))
        plan.planOf[static_cast<std::size_t>(qi)] = static_cast<int>(plan.questions.size());
      plan.questions.push_back(std::move(e));
    }
  }
  // Interviews in ascending order, every one in the file: a survey file gives
  // them in one pass over its tables, far faster than one read each.
  if (auto* qes = dynamic_cast<CDBStructure*>(store.get()); qes && !ids.empty() &&
                                                           std::is_sorted(ids.begin(), ids.end())) {
    std::vector<std::int32_t> stored;
    // The single pass can only match ids that rise without repeats and are all stored. A repeated
    // id would never be met a second time, and a missing one would block all those after it.
    if (qes->GetInterviewIds(stored) && std::is_sorted(stored.begin(), stored.end()) &&
        std::includes(stored.begin(), stored.end(), ids.begin(), ids.end()) &&
        std::adjacent_find(ids.begin(), ids.end()) == ids.end()) {
      CMasqueSaisie interview(&questionnaire);
      std::size_t i = 0;
      bool failed = false;
      const bool read = qes->ReadMasques(interview, [&](CMasqueSaisie& m) {
        if (i >= ids.size()) return false;
        // A stored interview that was not asked for is passed over without moving i. With 3 and 7
        // wanted and 1, 3, 5, 7 stored, 1 and 5 are skipped, while 3 and 7 become the first and
        // second case.
        if (m.GetInterviewId() != ids[i]) return true;
        if (!WriteSavCase(plan, questionnaire, m, handle, handles, static_cast<int>(i), showErrors, errorMap,
                          errorCount, o)) {
          // Tells a stop requested here, by a failed case or by the user, from a pass that ended
          // for its own reasons. The former ends the export without a further message, as the
          // cause has been recorded already.
          failed = true;
          return false;
        }
        if (m_progress) m_progress->SetPos(static_cast<int>(i + 1));
        if (i % 10 == 0 && PumpMessages() == 0) {
          failed = true;
          return false;
        }
        ++i;
        return true;
      });
      if (failed) return false;
      if (read && i == ids.size()) return true;
      // As long as no case has been written, the loop below can start from the beginning and read
      // the interviews one by one. After that it would write the same interviews twice.
      if (i > 0) {
        // Cases already written: the pass cannot be taken back.
        Message(qes->GetLastError(), !o.silent);
        return false;
      }
    }
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie interview(&questionnaire);
    if (!store->ReadMasque(interview, ids[i], false)) {
      // An interview that cannot be read is reported and counted, and the export fails.
      allRead = false;
      const std::string text = "Interview " + std::to_string(ids[i]) + " : " + store->GetLastError();
      // The loop goes on so that the remaining unreadable interviews are reported in the same run,
      // although allRead already settles that the export fails. Key 0 makes them share one entry
      // in errorMap.
      if (!ReportCaseError(text, showErrors, errorMap, errorCount, 0, 1)) return false;
      continue;
    }
    if (!WriteSavCase(plan, questionnaire, interview, handle, handles, static_cast<int>(i),
                      showErrors, errorMap, errorCount, o))
      return false;
    if (m_progress) m_progress->SetPos(static_cast<int>(i + 1));
    if (i % 10 == 0 && PumpMessages() == 0) return false;
  }
  return allRead;
}

// Records and counts an error, then asks whether to go on showing them. False is returned for
// Cancel alone; the caller must then stop. No clears showErrors for the rest of the run, while
// later errors are still recorded.
bool CSPSSTools::ReportCaseError(const std::string& message, bool& showErrors,
                                 std::map<std::int32_t, std::int32_t>& errorMap, int& errorCount, std::int32_t key,
                                 std::int32_t level) {
  ++errorCount;
  ++m_caseErrors;
  m_messages.push_back(message);
  if (!showErrors || m_silent) return true;
  auto it = errorMap.find(key);
  // After a Yes, the same key is not asked about again at that level. The callers pass the
  // question's code as key, so a question that fails in a thousand interviews interrupts the user
  // once.
  if ((it == errorMap.end() ? 0 : it->second) >= level) return true;
  if (!m_prompter) return true;
  switch (m_prompter->AskYesNoCancel(message + ".\n Montrer les erreurs suivantes ?")) {
    case ISpssPrompter::kCancel: return false;
    case ISpssPrompter::kYes: errorMap[key] = level; return true;
    case ISpssPrompter::kNo: showErrors = false; return true;
  }
  return true;
}

namespace {

// The occurrence of an answer slot: its iterations' item codes, outermost first.
int FindOccurrence(const CMasqueSaisie& interview, int slot, const std::vector<CSPSSTools::Occurrence>& occurrences) {
  // Works out the item codes of the loops around the slot and looks for the same combination among
  // those of the dictionary. The iterations are walked in reverse to get the outermost first, as
  // ExpandLoopOccurrences builds them. Outside loops the path is empty and matches the single
  // empty combination.
  CListe iterations;
  CSPSSTools::Occurrence path;
  if (interview.EstReponseDansBoucles(slot, iterations))
    for (auto it = iterations.rbegin(); it != iterations.rend(); ++it)
      path.push_back(interview.GetReponse(*it).m_iterationCode);
  for (std::size_t k = 0; k < occurrences.size(); ++k)
    if (occurrences[k] == path) return static_cast<int>(k);
  // No combination fits, for instance because the item is no longer in the questionnaire. The
  // caller then skips the answer, as there is no variable for it.
  return -1;
}

// Turns an answer code into a position in list. A code that is not listed may be a semi-open
// answer, stored as the negative of its id, which either counts as other (specify) or has been
// recoded to another response. False means that nothing should be written for the code.
bool FindResponsePosition(std::int32_t code, const std::vector<std::int32_t>& list, const CQuestion& q, int& position,
                          std::string& otherText, std::vector<std::int32_t>& visited, std::uint32_t language) {
  for (int guard = 0; guard < 1000; ++guard) {
    // Recoding may lead from one answer to another, so the codes already seen are kept, and a
    // chain that comes back to one of them ends here without a position.
    if (std::find(visited.begin(), visited.end(), code) != visited.end()) return false;
    visited.push_back(code);
    auto it = std::find(list.begin(), list.end(), code);
    if (it != list.end()) {
      position = static_cast<int>(it - list.begin());
      return true;
    }
    bool restarted = false;
    for (int s = 0; s < q.GetSemiOpenCount() && !restarted; ++s) {
      const CSemiOpen& so = q.GetSemiOpen(s);
      if (so.GetId() != -code) continue;
      // These states keep the answer as typed: the position is that of other (specify) and the
      // caption is added to the text. Two such answers, red and blue, give "red, blue".
      if (so.m_state == 0 || so.m_state == 2) {
        auto other = std::find(list.begin(), list.end(), nuv::kCodeOtherSpecify);
        if (other == list.end()) continue;
        position = static_cast<int>(other - list.begin());
        if (!otherText.empty()) otherText += ", ";
        otherText += so.GetShortCaption(language);
        return true;
      }
      // A recoded answer is looked up again from the start under its target. With id 7 recoded to
      // 3, code -7 becomes 3, which is then searched in the list.
      if (so.m_state == 1) {
        code = so.m_recodeTarget;
        restarted = true;
      }
    }
    if (!restarted) return false;
  }
  return false;
}

double DateValue(const CQuestion& q, double ole) {
  // OLE dates count days from 30 December 1899.
  const double whole = std::floor(ole);
  const double seconds = std::round((ole - whole) * 86400.0);
  double date = 0, time = 0;
  spssConvertDate(30, 12, 1899, &date);
  date += whole * 86400.0;
  // Seconds are rounded before they are split, because a fraction of a day is seldom exact in
  // binary. OLE value 1.5 gives day 1, which is 31 December 1899, and 43200 seconds, which is
  // 12:00:00.
  const int s = static_cast<int>(seconds);
  spssConvertTime(0, s / 3600, (s / 60) % 60, s % 60, &time);
  switch (q.m_dateKind) {
    case 1: return date;
    case 2: return time;
    default: return date + time;
  }
}

}  // namespace

bool CSPSSTools::WriteSavCase(const SCasePlan& plan, CQuestionnaire& questionnaire,
                              const CMasqueSaisie& interview, int handle,
                              const std::vector<double>& handles, int position, bool& showErrors,
                              std::map<std::int32_t, std::int32_t>& errorMap, int& errorCount,
                              const SSavExportOptions& o) {
  // Error texts number the interview by its position in the export, from 1, and not by its id.
  const std::string number = std::to_string(position + 1);
  // The case's answer slots by question, in one pass.
  plan.slots.resize(plan.questions.size());
  // Clearing each list keeps its memory for the next case. Slots left over from the interview
  // before would point at answers of the wrong question.
  for (auto& s : plan.slots) s.clear();
  for (int r = 0; r < interview.GetNbreReponse(); ++r) {
    const CReponse& answer = interview.GetReponse(r);
    const int qi = answer.GetQuestionIndex();
    if (answer.m_isIteration || qi < 0 || qi >= static_cast<int>(plan.planOf.size())) continue;
    const int e = plan.planOf[static_cast<std::size_t>(qi)];
    if (e >= 0) plan.slots[static_cast<std::size_t>(e)].push_back(r);
  }
  for (std::size_t e = 0; e < plan.questions.size(); ++e) {
    const SCasePlan::SQuestion& entry = plan.questions[e];
    const int qi = entry.qi, first = entry.first, n = entry.n;
    const CQuestion& q = questionnaire.GetQuestion(qi);
    const std::vector<Occurrence>& occurrences = entry.occurrences;
    std::vector<bool> written(occurrences.size(), false);
    const std::vector<std::int32_t>& list = entry.list;
    auto handleAt = [&](int v) { return v >= 0 && v < static_cast<int>(handles.size()) ? handles[v] : 0.0; };
    auto report = [&](int rc, const std::string& text) {
      if (rc == SPSS_OK) return true;
      return ReportCaseError(text.empty() ? "Interview " + number + " - question '" + q.GetShortcut() +
                                                "': Ne peut écrire les données"
                                          : text,
                             showErrors, errorMap, errorCount, q.GetCodeQuestion(), 1);
    };
    for (const int r : plan.slots[e]) {
      const CReponse& answer = interview.GetReponse(r);
      const int k = FindOccurrence(interview, r, occurrences);
      // The first answer slot found for an occurrence is the one that counts. A further slot with
      // the same path would write over its variables.
      if (k < 0 || written[static_cast<std::size_t>(k)]) continue;
      written[static_cast<std::size_t>(k)] = true;
      const int v = first + k * n;
      if (q.EstAModalite()) {
        std::string otherText;
        // Positions beyond the prepared values fall back to the position counted from 1, which is
        // the numbering ClosedResponses uses without entry codes.
        auto valueAt = [&](int p) {
          return p < static_cast<int>(entry.values.size())
                     ? entry.values[static_cast<std::size_t>(p)]
                     : p + 1.0;
        };
        if (!q.EstMultiple() && !q.EstBoucle()) {
          if (answer.EstTypeReponseLisible()) {
            std::vector<std::int32_t> visited;
            int p = 0;
            // A code that cannot be resolved is not an error: the variable is left unset for this
            // case. Only a value refused by the library is reported.
            if (FindResponsePosition(answer.GetReponseAModalite(), list, q, p, otherText, visited, o.language) &&
                !report(spssSetValueNumeric(handle, handleAt(v), valueAt(p)), ""))
              return false;
          }
        } else {
          std::vector<std::int32_t> selected;
          if (q.EstBoucle()) interview.DonnerTouteReponseBoucle(r, selected);
          else answer.GetReponseAModalite(selected);
          if (q.EstMultiple() && q.m_ranked) {
            // Variable t holds the value of the choice ranked t + 1. With two choices out of three
            // allowed, the third variable stays unset.
            for (int t = 0; t < q.GetNbMaxReponse() && t < static_cast<int>(selected.size()); ++t) {
              std::vector<std::int32_t> visited;
              int p = 0;
              if (FindResponsePosition(selected[static_cast<std::size_t>(t)], list, q, p, otherText, visited,
                                       o.language) &&
                  !report(spssSetValueNumeric(handle, handleAt(v + t), valueAt(p)), ""))
                return false;
            }
          } else if (answer.EstTypeReponseLisible() || q.EstBoucle()) {
            // Marks are gathered first and all the variables written afterwards, so a response
            // that was not chosen gets an explicit 0. A multiple question without a readable
            // answer gets no values at all, which keeps "none of these" apart from "not answered".
            std::vector<bool> noted(list.size(), false);
            for (std::int32_t code : selected) {
              std::vector<std::int32_t> visited;
              int p = 0;
              if (FindResponsePosition(code, list, q, p, otherText, visited, o.language))
                noted[static_cast<std::size_t>(p)] = true;
            }
            for (std::size_t j = 0; j < list.size(); ++j)
              if (!report(spssSetValueNumeric(handle, handleAt(v + static_cast<int>(j)), noted[j] ? 1 : 0), ""))
                return false;
          }
        }
        // The text variable is the last of the occurrence: with five variables from v, it is v +
        // 4. It is written even when the text is empty.
        if (q.EstQuestion() && q.m_semiOpen &&
            !report(spssSetValueChar(handle, handleAt(v + n - 1), CutUtf8(otherText, 255)), ""))
          return false;
      } else if (IsNumeric(q)) {
        if (!answer.EstTypeReponseLisible()) continue;
        double value = 0;
        if (q.EstBoucle()) {
          std::vector<std::int32_t> selected;
          interview.DonnerTouteReponseBoucle(r, selected);
          // A counter loop has no typed number; its value is the number of iterations found in the
          // interview.
          value = static_cast<double>(selected.size());
        } else if (!CStaticTools::EstDouble(answer.GetReponse(), value, true)) {
          // Same choice as in WriteSavDictionary, so an answer that is not a number ends up as the
          // missing value declared for the variable.
          if (!CStaticTools::EstDouble(q.m_nrEntry, value, true)) value = o.numericNonResponse;
        }
        if (!report(spssSetValueNumeric(handle, handleAt(v), value), "")) return false;
      } else if (q.EstOuverte()) {
        if (!answer.EstTypeReponseLisible()) continue;
        const std::string& text = answer.GetReponse();
        const int width = entry.openWidth, count = entry.openCount;
        std::size_t from = 0;
        for (int piece = 0; piece < count; ++piece) {
          const std::string part = PieceUtf8(text, from, static_cast<std::size_t>(width));
          // Advances by the bytes taken, so a character that did not fit at the end of one
          // variable opens the next. Once the text is used up, the remaining variables get an
          // empty string.
          from += part.size();
          if (!report(spssSetValueChar(handle, handleAt(v + piece), part), "")) return false;
        }
        // Bytes are left after the last variable. The part that fitted stays in the case, the loss
        // is reported, and the export goes on unless the user cancels.
        if (from < text.size() &&
            !report(SPSS_EXC_STRVALUE, "Interview " + number + " - question '" + q.GetShortcut() +
                                           "': la réponse est trop longue (" + std::to_string(text.size()) + ")"))
          return false;
      } else if (q.EstDate()) {
        if (!answer.EstTypeReponseLisible()) continue;
        double ole = 0;
        // The answer may be a date in the survey's text form or a plain number taken as an OLE
        // date. One that is neither leaves the variable unset.
        if (!CMasqueSaisie::ParseDate(answer.GetReponse(), o.language, ole) &&
            !CStaticTools::EstDouble(answer.GetReponse(), ole, true))
          continue;
        if (!report(spssSetValueNumeric(handle, handleAt(v), DateValue(q, ole)), "")) return false;
      }
    }
  }
  if (spssCommitCaseRecord(handle) != SPSS_OK) {
    // A silent run shows no box: the caller reads the message and prints it.
    Message(SpssLibraryError("spssCommitCaseRecord"), !o.silent);
    return false;
  }
  return true;
}

// ---- Import -----------------------------------------------------------------------------

bool CSPSSTools::OpenForImport(const std::string& savPath, int& handle) {
  // On success the handle is open and the caller has to close it with spssCloseRead. On failure
  // the message has been recorded and nothing is left for the caller to report.
  const int rc = spssOpenRead(savPath, &handle);
  if (rc == SPSS_OK) return true;
  std::string text;
  switch (rc) {
    case SPSS_FILE_OERROR: text = "Ne peut pas ouvrir le fichier \"" + savPath + "\"."; break;
    case SPSS_FILE_RERROR:
      text = "An input error has occurred while attempting to read file \"" + savPath +
             "\".\nThis may not be an SPSS data file, or it may have been damaged.";
      break;
    case SPSS_INVALID_FILE:
    case SPSS_NO_TYPE2:
    case SPSS_NO_TYPE999:
      text = "File \"" + savPath + "\" appears not to be an SPSS file.\nNote that IBM mainframe files are not recognized.";
      break;
    default:
      text = "An unidentified error has occurred while attempting to open file \"" + savPath +
             "\".\nThis may well be a program error.";
  }
  // Shown in interactive runs; a batch caller prints GetMessages(). The
  // library's own English words are kept after the program's.
  if (rc != SPSS_FILE_OERROR)
    text = "Le fichier \"" + savPath + "\" n'a pas pu être lu, la bibliothèque SPSS répond :\n« " + text + " »";
  Message(text, true);
  return false;
}

// Makes one question per variable and saves the questionnaire in a new survey at surveyPath.
// handles and m_missing grow together with the questions, so one index i serves all three during
// the case loops. Both have to be empty on entry.
bool CSPSSTools::ReadSavDictionary(int handle, CQuestionnaire& questionnaire, const std::string&,
                                   const std::string& surveyPath, std::uint32_t language, std::vector<double>& handles,
                                   bool noScale) {
  auto fail = [&](const char* proc) {
    Message(SpssLibraryError(proc), true);
    return false;
  };
  int count = 0;
  if (spssGetNumberofVariables(handle, &count) != SPSS_OK) return fail("spssGetNumberofVariables");
  questionnaire.SetNewestFileVersion();
  questionnaire.AddLanguage(std::make_unique<CLanguage>(language, true));
  questionnaire.SetCurrentLanguage(language);
  m_responseCounter = 0;
  for (int i = 0; i < count; ++i) {
    std::string name;
    int type = 0;
    // Skipped before anything is added, so questions, handles and missing values keep the same
    // numbering.
    if (spssGetVarInfo(handle, i, name, &type) != SPSS_OK) continue;
    std::string label;
    int length = 0;
    spssGetVarLabelLong(handle, name, label, 32767, &length);
    auto q = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, name);
    q->SetCodeQuestion(questionnaire.GetNbreQuestion() + 1);
    q->SetLongCaption(language, label);
    q->m_allowDK = true;
    // The questionnaire takes ownership on the next line; raw is kept to go on setting up the
    // question once its type is known.
    CQuestion* raw = q.get();
    questionnaire.AddQuestion(std::move(q));
    double h = 0;
    if (spssGetVarHandle(handle, name, &h) != SPSS_OK) return fail("spssGetVarHandle");
    handles.push_back(h);
    m_missing.emplace_back();
    // A positive type is the width of a string variable, which stays an open question. Missing
    // values, value labels and numeric formats are read for numeric variables alone.
    if (type > 0) continue;
    int format = 0;
    double m[3] = {0, 0, 0};
    if (spssGetVarNMissingValues(handle, name, &format, &m[0], &m[1], &m[2]) == SPSS_OK)
      for (int k = 0; k < format && k < 3; ++k) m_missing.back().push_back(m[k]);
    std::vector<double> values;
    std::vector<std::string> labels;
    int n = 0;
    const int rc = spssGetVarNValueLabels(handle, name, values, labels, &n);
    // A numeric variable without value labels is a number or, going by its print format, a date.
    // One with labels becomes a closed question further down.
    if (rc != SPSS_OK || n == 0) {
      raw->m_typeQuestion = nuv::kTypeNumeric;
      int ft = 0, dec = 0, width = 0;
      if (spssGetVarPrintFormat(handle, name, &ft, &dec, &width) == SPSS_OK) {
        if (ft == SPSS_FMT_DATE || ft == SPSS_FMT_ADATE || ft == SPSS_FMT_JDATE || ft == SPSS_FMT_EDATE ||
            ft == SPSS_FMT_SDATE) {
          raw->m_typeQuestion = nuv::kTypeDate;
          raw->m_dateKind = 1;
        } else if (ft == SPSS_FMT_TIME) {
          raw->m_typeQuestion = nuv::kTypeDate;
          raw->m_dateKind = 2;
        } else if (ft == SPSS_FMT_DATE_TIME || ft == SPSS_FMT_DTIME) {
          raw->m_typeQuestion = nuv::kTypeDate;
          raw->m_dateKind = 0;
        } else if (width == 1) {
          raw->m_minimum = 0;
          raw->m_maximum = 9;
          raw->m_length = 0;
          raw->m_nrEntry = " ";
        } else if (width >= 10) {
          raw->m_length = 3;
        } else if (width >= 2 && dec != 0) {
          raw->m_length = static_cast<std::int16_t>(dec);
        }
      }
      spssFreeVarNValueLabels(values, labels, n);
      continue;
    }
    raw->m_typeQuestion = nuv::kTypeClosed;
    if (!noScale) raw->m_scale = true;
    for (int k = 0; k < n; ++k) {
      // Response codes are counted over the whole questionnaire and not per question, so no two
      // responses share a code. The .sav value is kept apart in SetValue, and the case loops match
      // on that.
      auto response = std::make_unique<CModalite>(++m_responseCounter, labels[static_cast<std::size_t>(k)]);
      response->SetShortCaption(language, labels[static_cast<std::size_t>(k)]);
      response->SetValue(values[static_cast<std::size_t>(k)]);
      const std::string entry = G16(values[static_cast<std::size_t>(k)]);
      // Only values whose text has fewer than ten characters become entry codes: 12.5 does,
      // 0.3333333333333333 does not.
      if (entry.size() < 10) response->SetEntryCode(entry);
      raw->AddModalite(std::move(response));
    }
    spssFreeVarNValueLabels(values, labels, n);
  }
  // The counter goes on from here when the cases bring values without a label, so the
  // questionnaire has to know the last code given out.
  questionnaire.m_lastResponseId = std::max(questionnaire.m_lastResponseId, m_responseCounter);
  CDBStructure db(surveyPath);
  if (db.CreateDatabase(questionnaire.GetFileVersion()) && db.DoSaveQuestionnaire(questionnaire) &&
      db.VerifyResponseStructure(questionnaire)) {
    db.CreateAgent(1000, "Importation", "");
    return true;
  }
  Message(db.GetLastError(), true);
  return false;
}

namespace {

// System missing, the two extreme doubles and anything infinite or not a number count as no value,
// as do the variable's declared missing values. Those are compared exactly, which works because
// both sides come from the same file.
bool IsNoValue(double v, const std::vector<double>& missing) {
  if (v == spssSysmisVal() || v == DBL_MAX || v == -DBL_MAX || !std::isfinite(v)) return true;
  return std::find(missing.begin(), missing.end(), v) != missing.end();
}

// A date value as the OLE date of its kind: 0 date and time, 1 the date at
// midnight, 2 the time on 1 January 2000.
bool OleFromSav(double v, std::int16_t kind, double& ole) {
  int d = 0, m = 0, y = 0;
  long days = 0;
  int hh = 0, mm = 0;
  double ss = 0;
  if (spssConvertSPSSTime(&days, &hh, &mm, &ss, v) != SPSS_OK) return false;
  // Fractions of a second are dropped, and the time becomes a part of a day: 06:00 gives 0.25.
  const double fraction = (hh * 3600.0 + mm * 60.0 + std::floor(ss)) / 86400.0;
  double epoch = 0;
  spssConvertDate(30, 12, 1899, &epoch);
  if (kind == 2) {
    double y2000 = 0;
    spssConvertDate(1, 1, 2000, &y2000);
    // A time alone is placed on 1 January 2000, which is OLE day 36526, so 06:00 becomes 36526.25.
    // Whole days in the value are ignored.
    ole = (y2000 - epoch) / 86400.0 + fraction;
    return true;
  }
  if (spssConvertSPSSDate(&d, &m, &y, v) != SPSS_OK) return false;
  double date = 0;
  if (spssConvertDate(d, m, y, &date) != SPSS_OK) return false;
  ole = (date - epoch) / 86400.0 + (kind == 1 ? 0.0 : fraction);
  return true;
}

// The string value whole: the buffer doubles while the library says it is short.
bool ReadString(int handle, double var, std::string& out) {
  std::vector<char> buffer(1025);
  for (;;) {
    const int rc = spssGetValueChar(handle, var, buffer.data(), static_cast<int>(buffer.size()));
    if (rc == SPSS_OK) break;
    if (rc != SPSS_BUFFER_SHORT || buffer.size() > (1u << 20)) return false;
    // The size runs 1025, 2049, 4097 and so on, a power of two plus one byte for the terminator.
    // Reading is given up when a buffer of just over a megabyte is still too short.
    buffer.resize(buffer.size() * 2 - 1);
  }
  out = buffer.data();
  // Blanks at both ends go, including the padding SPSS adds to fill a string variable. A value of
  // blanks alone becomes empty.
  const auto b = out.find_first_not_of(" \t\r\n");
  const auto e = out.find_last_not_of(" \t\r\n");
  out = b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
  return true;
}

}  // namespace

// Runs build on a temporary survey in the target's own folder and moves the result into place.
// Being in the same folder keeps the rename within one file system. With inverted, the store
// folder that belongs to the survey is moved as well.
bool CSPSSTools::BuildBeside(const std::string& target, bool inverted,
                             const std::function<bool(const std::string&)>& build) {
  const std::string temp =
      platform::files::FolderOf(target) + "/.nuvsav-" + std::to_string(::getpid()) + ".qes";
  const std::string tempFolder = CInvertedDB::FolderOf(temp);
  std::error_code ec;
  auto discard = [&] {
    platform::files::RemoveFile(temp);
    std::filesystem::remove_all(tempFolder, ec);
  };
  // Removes what an earlier process with the same number may have left under this name, so that
  // the build starts from nothing.
  discard();
  if (!build(temp)) {
    discard();
    return false;
  }
  auto failed = [&](const std::string& what, const std::error_code& why) {
    discard();
    Message("'" + what + "' : " + why.message(), true);
    return false;
  };
  // ImportSav writes without syncing: the survey reaches the disk before it
  // takes the target's name.
  if (const int fd = ::open(temp.c_str(), O_RDONLY); fd >= 0) {
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return failed(temp, std::error_code(errno, std::generic_category()));
  }
  if (!inverted) {
    std::filesystem::rename(temp, target, ec);
    return ec ? failed(target, ec) : true;
  }
  // The old store folder is set aside until the new one is in.
  const std::string finalFolder = CInvertedDB::FolderOf(target);
  // The folder is renamed and not deleted, because it is needed again if one of the next two
  // renames fails.
  const std::string aside = finalFolder + ".old-" + std::to_string(::getpid());
  std::filesystem::remove_all(aside, ec);
  const bool hadOld = std::filesystem::exists(finalFolder);
  if (hadOld) std::filesystem::rename(finalFolder, aside, ec);
  if (!ec) std::filesystem::rename(tempFolder, finalFolder, ec);
  if (ec) {
    // Copied because the rollback below writes its own result into ec, and the message has to name
    // the first cause.
    const std::error_code why = ec;
    if (hadOld) std::filesystem::rename(aside, finalFolder, ec);
    return failed(finalFolder, why);
  }
  // The survey file follows its store folder. If this rename fails, the new folder is removed and
  // the old one put back, so the old survey stands with its own store again.
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    const std::error_code why = ec;
    std::filesystem::remove_all(finalFolder, ec);
    if (hadOld) std::filesystem::rename(aside, finalFolder, ec);
    return failed(target, why);
  }
  // The old store goes once both renames have succeeded. A failure to delete it does not turn the
  // import into a failure.
  std::filesystem::remove_all(aside, ec);
  return true;
}

bool CSPSSTools::ImportSav(const std::string& savPath, const std::string& surveyPath, bool noScale,
                           std::uint32_t language) {
  return BuildBeside(surveyPath, false,
                     [&](const std::string& path) { return ImportSavInto(savPath, path, noScale, language); });
}

bool CSPSSTools::ImportSavInverted(const std::string& savPath, const std::string& surveyPath, bool noScale,
                                   std::uint32_t language) {
  return BuildBeside(surveyPath, true,
                     [&](const std::string& path) { return ImportSavInvertedInto(savPath, path, noScale, language); });
}

// Reads each case into one interview object and writes it to the survey. A value without a label
// becomes a new response on the way, so the questionnaire may have to be saved again at the end.
bool CSPSSTools::ImportSavInto(const std::string& savPath, const std::string& surveyPath, bool noScale,
                               std::uint32_t language) {
  int handle = 0;
  if (!OpenForImport(savPath, handle)) return false;
  // Closes the .sav on each way out of the function, the early returns included.
  struct Closer {
    int h;
    ~Closer() { spssCloseRead(h); }
  } closer{handle};
  CQuestionnaire questionnaire;
  std::vector<double> handles;
  // ReadSavDictionary appends to m_missing, so the lists of an earlier import would shift the
  // index of each question.
  m_missing.clear();
  if (!ReadSavDictionary(handle, questionnaire, savPath, surveyPath, language, handles, noScale)) return false;
  long cases = 0;
  spssGetNumberofCases(handle, &cases);
  if (m_progress) {
    m_progress->SetText("Importation des données");
    m_progress->SetRange(1, static_cast<int>(std::min<long>(cases, INT32_MAX)));
  }
  CDBStructure db(surveyPath);
  if (!db.Open(false)) {
    Message(db.GetLastError(), true);
    return false;
  }
  bool showErrors = true;
  std::map<std::int32_t, std::int32_t> errorMap;
  int errorCount = 0;
  std::set<int> grown;
  // The survey is built beside its target, so nothing reads it meanwhile:
  // cases are committed a thousand at a time, not synced one by one.
  platform::jet::Database& file = db.GetDatabase();
  // Nothing opens it before it is moved into place, and a failed build is
  // thrown away: each page is written once, synced once at the end.
  file.UseUnsharedBuild();
  // A transaction that is still open when the function returns early is rolled back by the
  // destructor. batch is declared after db and therefore destroyed before it, while the database
  // still exists.
  struct SBatch {
    platform::jet::Database& file;
    bool open = false;
    void Begin() {
      file.BeginTrans();
      open = true;
    }
    void Commit() {
      if (open) file.CommitTrans();
      open = false;
    }
    ~SBatch() {
      if (open) file.Rollback();
    }
  } batch{file};
  CMasqueSaisie interview(&questionnaire);
  std::vector<int> slots;
  // For each closed question, .sav value to response code, filled when the question first has a
  // value. It spares a search through all the responses for each case.
  std::vector<std::unordered_map<double, std::int32_t>> codeOfValue(
      static_cast<std::size_t>(questionnaire.GetNbreQuestion()));
  for (long c = 0; c < cases; ++c) {
    if (m_progress) m_progress->SetPos(static_cast<int>(c + 1));
    if (c % 10 == 0 && PumpMessages() == 0) return false;
    // At case 0 nothing is open yet, so Commit does nothing and the first batch begins. Case 1000
    // closes that batch and begins the second.
    if (c % 1000 == 0) {
      batch.Commit();
      batch.Begin();
    }
    // A case that cannot be read is passed over without an interview, and the import goes on.
    if (spssSeekNextCase(handle, c) != SPSS_OK || spssReadCaseRecord(handle) != SPSS_OK) continue;
    // One interview laid out once, each question's slot and response values
    // looked up once: the questionnaire only grows by responses.
    interview.Creer(static_cast<std::int32_t>(c), 0, false);
    if (slots.empty()) {
      for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i)
        slots.push_back(
            interview.TrouverCodeQuestion(questionnaire.GetQuestion(i).GetCodeQuestion(), 2, -1));
    }
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
      CQuestion& q = *questionnaire.GetAdrQuestion(i);
      const int slot = slots[static_cast<std::size_t>(i)];
      if (slot < 0) continue;
      const double var = handles[static_cast<std::size_t>(i)];
      const std::vector<double>& missing = m_missing[static_cast<std::size_t>(i)];
      CMasqueSaisie::ErrorPtr error;
      // False only when the user cancels, so the import stops at a refused answer just if both the
      // store call and this return false. Otherwise the answer is left out and the case is still
      // written.
      auto refused = [&]() {
        return ReportCaseError("Reponse invalide interview " + std::to_string(c + 1) + " - question " +
                                   q.GetShortcut() + " - erreurr ",
                               showErrors, errorMap, errorCount, q.GetCodeQuestion(), 1);
      };
      double v = 0;
      switch (q.GetTypeQuestion()) {
        case nuv::kTypeClosed: {
          std::vector<std::int32_t> codes;
          if (spssGetValueNumeric(handle, var, &v) == SPSS_OK && v != spssSysmisVal() &&
              std::find(missing.begin(), missing.end(), v) == missing.end()) {
            auto& values = codeOfValue[static_cast<std::size_t>(i)];
            // Filled from the last response to the first, so that among responses with the same
            // value the first one wins, as in the search of ImportSavInvertedInto.
            if (values.empty())
              for (int k = q.GetNbreModalite(); k-- > 0;)
                values[q.GetModalite(k).GetValue()] = q.GetModalite(k).GetCode();
            std::int32_t code = 0;
            if (auto found = values.find(v); found != values.end()) code = found->second;
            // Codes are counted from 1, so 0 means that the value has no response yet.
            if (code == 0) {
              code = ++m_responseCounter;
              auto response = std::make_unique<CModalite>(code, G16(v));
              response->SetShortCaption(language, G16(v));
              response->SetValue(v);
              q.AddModalite(std::move(response));
              questionnaire.m_lastResponseId = std::max(questionnaire.m_lastResponseId, m_responseCounter);
              // Remembers that the saved questionnaire and the structure of the database are
              // behind. Writing the case may then need a structure check, and the questionnaire is
              // saved again after the last case.
              grown.insert(i);
              values[v] = code;
            }
            codes.push_back(code);
          }
          // Called for a missing value too, with an empty list of codes.
          interview.StockerReponseModalite(slot, false, codes, error);
          break;
        }
        case nuv::kTypeDate: {
          double ole = 0;
          if (spssGetValueNumeric(handle, var, &v) != SPSS_OK || IsNoValue(v, missing) ||
              !OleFromSav(v, q.m_dateKind, ole))
            break;
          if (!interview.StockerReponseDate(slot, CMasqueSaisie::FormatDate(ole), true, error) && !refused())
            return false;
          break;
        }
        case nuv::kTypeOpen: {
          std::string text;
          // A .sav has no "not answered" for strings: an empty one stays unanswered,
          // as the export writes an unanswered question and as the inverted store reads it.
          if (ReadString(handle, var, text) && !text.empty()) interview.StockerReponseOuverte(slot, text, false, error);
          break;
        }
        case nuv::kTypeNumeric: {
          if (spssGetValueNumeric(handle, var, &v) != SPSS_OK || IsNoValue(v, missing)) break;
          const std::string text = nuv::qes::ShortestNumber(v, q.m_length);
          if (!interview.StockerReponseNumerique(slot, text, false, error) && !refused()) return false;
          break;
        }
        default: break;
      }
    }
    std::int32_t id = 0;
    if (!db.WriteMasque(questionnaire, interview, id, static_cast<std::int32_t>(c), 1000, true, false)) {
      // A response added by this case has no field yet: check the structure and write again.
      if (grown.empty() || !db.VerifyResponseStructure(questionnaire) ||
          !db.WriteMasque(questionnaire, interview, id, static_cast<std::int32_t>(c), 1000, true, false)) {
        Message(db.GetLastError(), true);
        return false;
      }
    }
  }
  // Commits the last, usually incomplete batch. Without this the destructor would roll it back.
  batch.Commit();
  if (!grown.empty()) {
    // Sorting is possible here because the answers were handed over as response codes, which do
    // not change with the order. The vectors of the inverted import hold positions instead.
    for (int i : grown) questionnaire.GetAdrQuestion(i)->SortModalites(language);
    if (!db.DoSaveQuestionnaire(questionnaire)) {
      Message(db.GetLastError(), true);
      return false;
    }
  }
  return true;
}

// Fills one vector per question, with a row per case, and writes the vectors to the store block by
// block. The .sav is read from start to end once for each block, which trades reading time for
// memory.
bool CSPSSTools::ImportSavInvertedInto(const std::string& savPath, const std::string& surveyPath, bool noScale,
                                       std::uint32_t language) {
  int handle = 0;
  if (!OpenForImport(savPath, handle)) return false;
  struct Closer {
    int h;
    ~Closer() { spssCloseRead(h); }
  } closer{handle};
  CQuestionnaire questionnaire;
  std::vector<double> handles;
  m_missing.clear();
  if (!ReadSavDictionary(handle, questionnaire, savPath, surveyPath, language, handles, noScale)) return false;
  long cases = 0;
  spssGetNumberofCases(handle, &cases);
  CInvertedDB db(surveyPath, 2);
  // A store error goes to the prompter unless the run is silent, and into the messages in both
  // cases.
  auto storeFail = [&]() {
    WriteImportLog(db.GetLastError(), -3, false, "", "", m_silent ? nullptr : m_prompter);
    m_messages.push_back(db.GetLastError());
    return false;
  };
  if (!db.CreateFolder()) return storeFail();
  const std::int32_t n = static_cast<std::int32_t>(std::min<long>(cases, INT32_MAX));
  CVectorLevelID ids(1);
  ids.Resize(n);
  // Row i gets id i + 1, so the ids run from 1 to the number of cases without gaps.
  for (std::int32_t i = 0; i < n; ++i) ids.SetAt(i, 0, i + 1);
  if (!db.WriteLevelIdVector(0, 1, ids)) return storeFail();
  if (m_progress) {
    m_progress->SetText("Importation des données");
    m_progress->SetRange(1, 1000);
  }
  const int count = questionnaire.GetNbreQuestion();
  // Questions in blocks that keep one vector per question of a block in memory.
  const long perQuestion = 8L * std::max<long>(1, n) + 1;
  // A block holds as many questions as fit in 256 MB at 8 bytes per case, but at least one. A
  // million cases allow 33 questions, so 100 questions take four passes over the file.
  const int block = static_cast<int>(std::clamp<long>((256L << 20) / perQuestion, 1, std::max(1, count)));
  std::set<int> grown;
  for (int start = 0; start < count; start += block) {
    const int end = std::min(count, start + block);
    // The three lists share the index k, and exactly one of them holds a vector for each question.
    // The code below tells the kind of question from the pointer that is set.
    std::vector<std::unique_ptr<CVectorResponse>> closed(static_cast<std::size_t>(end - start));
    std::vector<std::unique_ptr<CVectorNumeric>> numbers(static_cast<std::size_t>(end - start));
    std::vector<std::unique_ptr<CVectorOpen>> texts(static_cast<std::size_t>(end - start));
    for (int i = start; i < end; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - start);
      switch (questionnaire.GetQuestion(i).GetTypeQuestion()) {
        case nuv::kTypeClosed: closed[k] = std::make_unique<CVectorResponse>(1); closed[k]->Resize(n); break;
        case nuv::kTypeOpen: texts[k] = std::make_unique<CVectorOpen>(); texts[k]->SetSize(n); break;
        default:
          numbers[k] = std::make_unique<CVectorNumeric>();
          numbers[k]->Resize(n, true);
          // The fill value stays in the rows that get no number, because a missing value or an
          // unreadable case is skipped below.
          numbers[k]->Fill(-888888.88);
          break;
      }
    }
    for (std::int32_t c = 0; c < n; ++c) {
      if (c % 10 == 0) {
        // The gauge runs to 1000 over all blocks together. With four questions in blocks of one,
        // halfway through the third block stands at 0.5 + 0.25 * 0.5 = 0.625, which is 625.
        if (m_progress)
          m_progress->SetPos(static_cast<int>((static_cast<double>(start) / count +
                                               static_cast<double>(end - start) / count * c / std::max(1, n)) * 1000));
        if (PumpMessages() == 0) return false;
      }
      if (spssSeekNextCase(handle, c) != SPSS_OK || spssReadCaseRecord(handle) != SPSS_OK) continue;
      for (int i = start; i < end; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - start);
        CQuestion& q = *questionnaire.GetAdrQuestion(i);
        const double var = handles[static_cast<std::size_t>(i)];
        const std::vector<double>& missing = m_missing[static_cast<std::size_t>(i)];
        double v = 0;
        if (closed[k]) {
          if (spssGetValueNumeric(handle, var, &v) != SPSS_OK || v == spssSysmisVal() ||
              std::find(missing.begin(), missing.end(), v) != missing.end())
            continue;
          // The vector stores the position of the response and not its code, so the order of the
          // responses must not change once a row has been written.
          int position = -1;
          for (int r = 0; r < q.GetNbreModalite() && position < 0; ++r)
            if (q.GetModalite(r).GetValue() == v) position = r;
          if (position < 0) {
            // A value without a label becomes a response of its own, as the other import does.
            auto response = std::make_unique<CModalite>(++m_responseCounter, G16(v));
            response->SetShortCaption(language, G16(v));
            response->SetValue(v);
            position = q.AddModalite(std::move(response));
            questionnaire.m_lastResponseId = std::max(questionnaire.m_lastResponseId, m_responseCounter);
            grown.insert(i);
          }
          closed[k]->SetAt(c, 0, static_cast<std::int16_t>(std::min(position, 32767)));
        } else if (texts[k]) {
          std::string text;
          // Empty texts are stored as well, while ImportSavInto leaves such a question unanswered.
          if (ReadString(handle, var, text)) texts[k]->SetAt(c, text);
        } else if (numbers[k]) {
          if (spssGetValueNumeric(handle, var, &v) != SPSS_OK || IsNoValue(v, missing)) continue;
          if (q.GetTypeQuestion() == nuv::kTypeDate) {
            double ole = 0;
            // Dates are kept as OLE numbers and not as text. A value that does not convert leaves
            // the row at its fill value.
            if (OleFromSav(v, q.m_dateKind, ole)) numbers[k]->SetAt(c, ole);
          } else {
            numbers[k]->SetAt(c, v);
          }
        }
      }
    }
    for (int i = start; i < end; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - start);
      const CQuestion& q = *questionnaire.GetAdrQuestion(i);
      // Each vector is written whole once its last row is set. The block's vectors are released at
      // the end of this pass, before the next block allocates its own.
      const bool ok = closed[k] ? db.WriteResponseVectorAtLevel(q, *closed[k])
                      : texts[k] ? db.WriteOpenVectorAtLevel(q, *texts[k])
                                 : db.WriteNumericVectorAtLevel(q, *numbers[k]);
      if (!ok) return storeFail();
    }
  }
  // Responses were added: the stored positions are the questionnaire's order, so
  // the questionnaire is saved again without re-sorting them.
  if (!grown.empty()) {
    CDBStructure qes(surveyPath);
    if (!qes.Open(false) || !qes.DoSaveQuestionnaire(questionnaire)) {
      Message(qes.GetLastError(), true);
      return false;
    }
  }
  // The main file last: the store claims its interviews only once they are all there.
  if (!db.WriteStoreHeader(n)) return storeFail();
  return true;
}

}  // namespace nuvratools
