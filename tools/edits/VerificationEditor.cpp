/*
 * Prepares what a page-based script editor exchanges with the program, and writes default checks
 * for questions a script leaves out. Page text is built by filling a template, and calls to the
 * page are built as JavaScript source, with each value escaped for the place it lands in.
 * Positions are counted in letters and turned into 0-based lines and columns, which compile errors
 * use. Script files are decoded to UTF-8 with LF line ends and encoded again for saving. The
 * default checks combine a template per question type with conditions derived from routings, loops
 * and bounds.
 */
#include "tools/edits/VerificationEditor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/Token.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Value.h"

namespace nuvratools {

namespace enc = platform::encoding;

// Quotes are escaped too, so the result fits in an attribute value as well as between tags. It
// goes through the text once, so the "&" of an entity just written is not escaped again.
std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string JsString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '<':
        out += "\\u003C";
        break;
      case '>':
        out += "\\u003E";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        if (c < 0x20) {
          static const char kHex[] = "0123456789ABCDEF";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else if (c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // The two line separators end a string literal in older engines.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // Two of the three bytes are passed here, and the loop's own step passes the other.
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

SLineCh PositionToLineCh(std::string_view text, int position) {
  SLineCh at;
  std::size_t pos = 0;
  char32_t cp = 0;
  for (int letter = 0; letter < position && pos < text.size(); ++letter) {
    // Bytes that do not decode still advance by one and count as a letter, so the loop moves on.
    if (!enc::NextCodePoint(text, pos, cp)) ++pos;
    if (cp == U'\n') {
      ++at.line;
      at.ch = 0;
    } else {
      ++at.ch;
    }
  }
  return at;
}

// Gives the entries without enclosing brackets, which the template has to supply. Unquoted keys
// and single quotes make them JavaScript literals, not strict JSON.
std::string QuestionsAsJson(const CQuestionnaire& q) {
  const CMasqueLanguage language(&q, -1);
  std::string out;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    if (i > 0) out += ",\r\n";
    out += "{shortcut : '" + JsString(q.GetQuestion(i).GetShortcut()) + "', type : '" +
           JsString(language.GetQuestionType(i)) + "'}";
  }
  return out;
}

// Unlike JsString, this turns "<" and ">" into HTML entities, which remain in the string's value
// once the script has read it. The "\'" escape is valid in JavaScript but not in strict JSON.
std::string JsonStringMember(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Builds the object literal that DisplayQuestionCall passes to the page. An unknown shortcut
// returns false and leaves `out` as it was.
bool QuestionDescription(const CQuestionnaire& q, std::string shortcut, std::string& out) {
  // A shortcut given with backslashes is looked up with slashes: "A\B" is searched as "A/B".
  std::replace(shortcut.begin(), shortcut.end(), '\\', '/');
  const int index = q.FindQuestionByShortcut(shortcut);
  if (index < 0) return false;
  const CQuestion& question = q.GetQuestion(index);
  const CMasqueLanguage language(&q, -1);
  const auto text = [](const char* name, std::string_view value) {
    return std::string(name) + ":\"" + JsonStringMember(value) + "\"";
  };
  std::vector<std::string> members = {
      text("shortcut", question.GetShortcut()), text("caption", question.GetLongCaption()),
      text("type", language.GetQuestionType(index)),
      std::string("allowDk:") + (question.m_allowDK ? "true" : "false")};
  // The loops come innermost first, which is why AppendDefaultChecks reverses them; entry 0 is
  // therefore the closest loop.
  CListe loops;
  if (q.IsQuestionInLoop(index, loops) && loops.GetSize() > 0)
    members.push_back(text("parentLoop", q.GetQuestion(loops.GetAt(0)).GetShortcut()));
  // A bound equal to kNotSet is left out. Numeric bounds are written bare, date bounds as quoted
  // text; a closed date question gets its responses below instead.
  if (question.EstNumeriqueLibre()) {
    if (question.m_minimum != nuv::kNotSet)
      members.push_back("min:" + CStaticTools::ToString(question.m_minimum, true));
    if (question.m_maximum != nuv::kNotSet)
      members.push_back("max:" + CStaticTools::ToString(question.m_maximum, true));
  } else if (question.EstDate() && !question.EstFermee()) {
    if (question.m_minimum != nuv::kNotSet)
      members.push_back(text("min", platform::jet::FormatDate({question.m_minimum})));
    if (question.m_maximum != nuv::kNotSet)
      members.push_back(text("max", platform::jet::FormatDate({question.m_maximum})));
  }
  if (question.EstFermee()) {
    std::vector<std::string> codes;
    question.GetStandardEntryCodes(codes);
    std::string responses = "responses: [";
    // The index shown is 1-based. There can be fewer entry codes than responses, and a response
    // without one gets an empty code.
    for (int r = 0; r < question.GetNbreModalite(); ++r) {
      if (r > 0) responses += ",\r\n";
      responses += "{index:" + std::to_string(r + 1) + "," +
                   text("entryCode", r < static_cast<int>(codes.size()) ? codes[r] : "") + "," +
                   text("caption", question.GetModalite(r).GetShortCaption()) + "}";
    }
    members.push_back(responses + "]\r\n");
  }
  out = "{";
  for (std::size_t i = 0; i < members.size(); ++i) out += (i ? ",\r\n" : "") + members[i];
  out += "}";
  return true;
}

std::string DisplayQuestionCall(const std::string& description) {
  return "editor.displayQuestion(\r\n" + description + "\r\n);";
}

namespace {

// The search resumes after the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty, or the loop would keep inserting.
void ReplaceAll(std::string& text, std::string_view what, const std::string& by) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
}

}  // namespace

std::string EditorPage(std::string_view pageTemplate, const std::string& scriptsFolder,
                       const std::string& questionsJson, const std::string& script) {
  // Each field is filled once, left to right, so a filled text is never read
  // again as a field.
  static const std::string_view kFields[] = {"??ScriptPath??", "??QuestionsAsJSON??",
                                             "??Condition??",  "??CurrentQuestion??",
                                             "??NameSpace??",  "??ModulesAsJSON??"};
  // Paired with kFields by position, so the two lists must keep the same order and length, which
  // is also the 6 of the loop below. The questions go in unescaped because they are script source
  // that JsString has already treated.
  const std::string values[] = {
      HtmlText(scriptsFolder), questionsJson, HtmlText(script), "", "MasqueLanguage", ""};
  std::string page;
  std::size_t from = 0;
  while (from < pageTemplate.size()) {
    std::size_t best = std::string_view::npos;
    int which = -1;
    for (int k = 0; k < 6; ++k) {
      const std::size_t at = pageTemplate.find(kFields[k], from);
      // npos is the largest value, so a field that is not found never wins; the leftmost one found
      // does.
      if (at < best) {
        best = at;
        which = k;
      }
    }
    // No field is left, so the rest of the template is copied as it stands.
    if (which < 0) {
      page.append(pageTemplate.substr(from));
      break;
    }
    page.append(pageTemplate.substr(from, best - from));
    page += values[which];
    from = best + kFields[which].size();
  }
  return page;
}

// A given script path wins over the resources folder. Whether the file exists is not checked here.
std::string EditorTemplatePath(const std::string& scriptPath, const std::string& resources) {
  if (!scriptPath.empty())
    return platform::files::WithSeparator(scriptPath) + "Editor/TemplateAll.html";
  return platform::files::WithSeparator(resources) + "nuvratools/editor/TemplateAll.html";
}

// `path` is kept between calls: empty on the first, it receives the new file's name, and later
// calls overwrite that same file.
bool WriteEditorPage(const std::string& folder, const std::string& page, std::string& path,
                     std::string& error) {
  if (path.empty()) {
    // A name of its own, created here and nowhere else: another dialog or
    // another user cannot write the same file.
    path = platform::files::CreateTempFile("nuv", ".htm", folder);
    if (path.empty()) {
      error = std::strerror(errno);
      return false;
    }
  }
  // Without O_CREAT the file must still exist, and O_NOFOLLOW refuses a symbolic link in its
  // place. O_TRUNC keeps the tail of a longer earlier page from remaining.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // The two leading bytes are the UTF-16 little-endian byte order mark, which tells the reader the
  // encoding.
  const std::string bytes = "\xFF\xFE" + enc::Utf8ToUtf16le(page);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take just part of the bytes, so `done` advances by what was accepted. An
    // interrupted call is repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, since going on without progress could loop forever.
    if (n <= 0) {
      error = path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on closing, so this result decides success as
  // well.
  if (::close(fd) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Returns what follows the marker in the address, with percent escapes decoded: "x/admsg_a%20b"
// gives "a b". Without a marker it returns false and leaves `command` alone.
bool PageCommand(std::string_view url, std::string& command) {
  std::size_t at = url.find("/admsg_");
  // The backslash form is tried just when the slash form is absent. Both markers are 7 characters
  // long, which is the offset used below.
  if (at == std::string_view::npos) at = url.find("\\admsg_");
  if (at == std::string_view::npos) return false;
  const std::string_view rest = url.substr(at + 7);
  command.clear();
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    // Both digits must be there and be hexadecimal, otherwise the "%" is copied as it is. "%41"
    // gives 4 * 16 + 1 = 65, the letter A, while "%4" at the end stays "%4".
    if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
      command += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
      i += 2;
    } else {
      command += rest[i];
    }
  }
  return true;
}

std::string ClearCompilationErrorCall() { return "editor.clearCompilationError();"; }

// Lines and columns are 0-based, as PositionToLineCh gives them. The message is the one argument
// that can hold quotes, so it alone is escaped.
std::string ShowCompilationErrorCall(const std::string& message, SLineCh from, SLineCh to,
                                     bool live) {
  return "editor.showCompilationError( '" + JsString(message) +
         "', {line:" + std::to_string(from.line) + ", ch:" + std::to_string(from.ch) +
         "}, {line:" + std::to_string(to.line) + ", ch:" + std::to_string(to.ch) + "}, " +
         (live ? "1" : "0") + ");";
}

std::string SetSelectionCall(SLineCh from, SLineCh to) {
  return "editor.setSelection( {line:" + std::to_string(from.line) +
         ", ch:" + std::to_string(from.ch) + "}, {line:" + std::to_string(to.line) +
         ", ch:" + std::to_string(to.ch) + "});";
}

SEditorCompile CompileForEditor(CQuestionnaire& q, const std::string& text,
                                CPrecompiledScript& script) {
  std::string lf = text;
  // Each line end must count as one letter, or the columns and positions would drift by one per
  // line.
  ReplaceAll(lf, "\r\n", "\n");
  CMasqueLanguage language(&q, -1);
  SEditorCompile out;
  int start = 0, length = 0;
  out.ok = language.Compile(lf, 1, script, false, out.code, start, length);
  // A failure with code 0 comes back with `ok` false and no message or position; callers must
  // allow for an empty message.
  if (out.ok || out.code == 0) return out;
  out.message = ScriptErrorText(out.code);
  out.from = PositionToLineCh(lf, start - 1);
  out.to = PositionToLineCh(lf, start - 1 + length);
  return out;
}

// Saves in the ANSI code page when no character is above 255 and the conversion succeeds,
// otherwise as marked UTF-16. An "é" (233) can stay ANSI, while "€" (8364) makes the whole file
// UTF-16.
std::string ScriptFileBytes(const std::string& utf8) {
  std::size_t pos = 0;
  char32_t cp = 0;
  bool wide = false;
  while (pos < utf8.size() && !wide) {
    // Invalid UTF-8 ends the scan, and the ANSI conversion below then decides.
    if (!enc::NextCodePoint(utf8, pos, cp)) break;
    wide = cp > 255;
  }
  if (wide) return "\xFF\xFE" + enc::Utf8ToUtf16le(utf8);
  std::string ansi;
  if (!enc::Utf8ToAnsi(utf8, ansi)) return "\xFF\xFE" + enc::Utf8ToUtf16le(utf8);
  return ansi;
}

// The byte order marks are tested first, then valid UTF-8, and ANSI is what remains, since ANSI
// bytes carry no mark. CR LF and a lone CR both become LF: "a\r\nb\rc" gives "a\nb\nc".
std::string ScriptFromFile(std::string_view bytes) {
  const auto starts = [&](const char* mark) { return bytes.substr(0, std::strlen(mark)) == mark; };
  std::string text;
  if (starts("\xFF\xFE")) {
    text = enc::Utf16leToUtf8(bytes.substr(2));
  } else if (starts("\xFE\xFF")) {
    std::string swapped(bytes.substr(2));
    // Swaps each pair of bytes to turn big-endian into little-endian; an odd last byte stays where
    // it is.
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    text = enc::Utf16leToUtf8(swapped);
  } else if (enc::IsValidUtf8(bytes)) {
    text = starts("\xEF\xBB\xBF") ? std::string(bytes.substr(3)) : std::string(bytes);
  } else {
    text = enc::AnsiToUtf8(bytes);
  }
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      // The LF of a CR LF pair is passed over, because the LF already written stands for both.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

namespace {

// The template of a question by its type and whether it lies in a loop; empty for none.
std::string TemplateOf(const CQuestionnaire& q, int index,
                       const std::map<std::string, std::string>& templates) {
  // The closed test comes first, so a closed question that is also a date gets "Single" or
  // "Multiple" and not "Date".
  const CQuestion& question = q.GetQuestion(index);
  std::string kind;
  if (question.EstFermee())
    kind = question.m_multiple ? "Multiple" : "Single";
  else if (question.EstNumeriqueLibre())
    kind = "Numeric";
  else if (question.EstOuverte())
    kind = "Open";
  else if (question.EstDate())
    kind = "Date";
  else
    return {};
  CListe loops;
  // A question in a loop uses the "Loop" template alone, such as "LoopNumeric"; if the map lacks
  // it, the plain one is not used instead.
  if (q.IsQuestionInLoop(index, loops) && !loops.empty()) kind = "Loop" + kind;
  const auto found = templates.find(kind);
  return found == templates.end() ? std::string() : found->second;
}

// " And $$Q$$ >= min And $$Q$$ <= max" over the bounds the question sets
// (dates as date literals), `items` naming the loop occurrence; empty
// without bounds.
std::string BoundsCondition(const CQuestion& question, const std::string& items) {
  // Each part begins with " And ", so the result can be appended to a condition, and an empty
  // result leaves that condition valid.
  const std::string value = "$$" + question.GetShortcut() + items + "$$";
  const auto literal = [&](double bound) {
    return question.EstDate() ? "#" + nuvdate::FormatDayFirst(bound) + "#" : CStaticTools::ToString(bound, true);
  };
  std::string out;
  if (question.m_minimum != nuv::kNotSet) out += " And " + value + " >= " + literal(question.m_minimum);
  if (question.m_maximum != nuv::kNotSet) out += " And " + value + " <= " + literal(question.m_maximum);
  return out;
}

// The codes of a routing's response list ("23", "12;14", "3@5"...), as a set literal.
std::string CodesLiteral(const std::string& list) {
  // Digits build up a code, and another character ends it: "12;14" becomes "{12 ; 14}". Repeated
  // separators add nothing, because an empty code is not flushed.
  std::string out;
  std::string code;
  const auto flush = [&] {
    if (!code.empty()) out += (out.empty() ? "" : " ; ") + code;
    code.clear();
  };
  for (const char c : list) {
    if (c >= '0' && c <= '9')
      code += c;
    else
      flush();
  }
  // The last code has no separator after it, so it is flushed here.
  flush();
  return "{" + out + "}";
}

// A routing's condition as a script condition on its start question, or
// empty when it cannot be written as one (a version, a start in a loop, a
// kind the script has no form for).
std::string RoutingCondition(const CQuestionnaire& q, const CFiltre& f) {
  if (!f.GetVersions().empty()) return {};
  const std::int16_t kind = f.m_conditionKind;
  // Answered before the start question is looked up, since this condition does not depend on one.
  if (kind == 10) return "True";
  int start = -1;
  if (!q.FindQuestionById(f.GetCodeQuestionDepart(), start) || start < 0) return {};
  CListe loops;
  if (q.IsQuestionInLoop(start, loops) && !loops.empty()) return {};
  const CQuestion& from = q.GetQuestion(start);
  if (!from.EstQuestion()) return {};
  const std::string& name = from.GetShortcut();
  if (kind == 11) return f.GetCondition().empty() ? std::string() : "(" + f.GetCondition() + ")";
  if (kind == 25 || kind == 26) return "Not ^" + name + "^.Answered";
  if (kind >= 12 && kind <= 16 && from.EstFermee()) {
    static const char* const kCompare[] = {"Has", "HasNone", "HasAll", "HasAndNoOther", "HasAllAndNoOther"};
    return "(??" + name + "?? " + kCompare[kind - 12] + " " + CodesLiteral(f.GetModalites()) + ")";
  }
  if (kind >= 17 && kind <= 24 && from.EstNumeriqueLibre()) {
    double low = 0, high = 0;
    const std::string& bounds = f.GetModalites();
    const std::size_t at = bounds.find('@');
    if (at == std::string::npos) return {};
    // The first number ends at the "@" and the second starts after it: "18@65" gives 18 and 65.
    // Kinds 17 to 22 compare with the first alone.
    low = std::strtod(bounds.c_str(), nullptr);
    high = std::strtod(bounds.c_str() + at + 1, nullptr);
    const std::string value = "$$" + name + "$$", a = CStaticTools::ToString(low, true),
                      b = CStaticTools::ToString(high, true);
    static const char* const kCompare[] = {" < ", " <= ", " > ", " >= ", " = ", " <> "};
    std::string test;
    if (kind <= 22)
      test = value + kCompare[kind - 17] + a;
    else if (kind == 23)
      test = "(" + value + " >= " + a + " And " + value + " <= " + b + ")";
    else
      test = "(" + value + " < " + a + " Or " + value + " > " + b + ")";
    // The Answered test keeps a question without an answer from meeting the comparison. The outer
    // parentheses let AskingCondition put "Not" in front of the whole.
    return "(^" + name + "^.Answered And " + test + ")";
  }
  return {};
}

// When the routing asks the question at `index`, as a script condition:
// "True" without a routing that can skip it, the negated conditions of the
// jumps over it and the skips of it, or, when one of them or the
// question's versions cannot be
// written, empty: the caller then asks for a valid answer only where one
// was given.
std::string AskingCondition(const CQuestionnaire& q, int index) {
  // A question of some versions only: a script cannot read the version.
  CListe ancestors;
  // Versions on an enclosing question limit this one too, so the ancestors are tested as well as
  // the question.
  q.GetAncestors(index, ancestors);
  if (!q.GetQuestion(index).GetVersions().empty()) return {};
  for (const auto a : ancestors)
    if (!q.GetQuestion(static_cast<int>(a)).GetVersions().empty()) return {};
  std::vector<std::string> asked;
  for (int r = 0; r < q.GetNbreFiltre(); ++r) {
    const CFiltre& f = q.GetFiltre(r);
    if (f.IsDeleted()) continue;
    const std::int16_t type = f.GetTypeFiltre();
    // -1 stands for a question that is not found, which the tests below then exclude.
    int start = -1, target = -1;
    if (!q.FindQuestionById(f.GetCodeQuestionDepart(), start)) start = -1;
    // An arrival code of -1 means a jump to the end, which needs no target and skips all that
    // follows the start.
    const bool toEnd = f.GetCodeQuestionArrivee() == -1;
    if (!toEnd && !q.FindQuestionById(f.GetCodeQuestionArrivee(), target)) target = -1;
    bool skips = false, onlyIf = false;
    switch (type) {
      case CFiltre::kAllerA:
      case CFiltre::kAllerASansSauver:
      case CFiltre::kAllerAIncomplet:
        // A jump forward skips what lies between its start and its target.
        skips = start >= 0 && start < index && (toEnd || target > index);
        break;
      case CFiltre::kNePasPoser:
      case CFiltre::kRendreInvisible:
        // Skipping a question skips its sub-questions, which follow it directly: a target at 5
        // with 3 of them covers 5 to 8.
        skips = target == index || (target >= 0 && target < index && index <= target + q.GetSubQuestionCount(target));
        break;
      case CFiltre::kNePoserQueSi:
        onlyIf = target == index || (target >= 0 && target < index && index <= target + q.GetSubQuestionCount(target));
        break;
      default:
        break;
    }
    if (!skips && !onlyIf) continue;
    const std::string condition = RoutingCondition(q, f);
    // One condition that cannot be written makes the whole unknown; leaving it out would demand
    // answers to questions that were rightly skipped.
    if (condition.empty()) return {};
    // A skip must not have happened, so it is negated; a condition for asking is kept as it is.
    asked.push_back(onlyIf ? condition : "Not " + condition);
  }
  if (asked.empty()) return "True";
  std::string out;
  for (const std::string& c : asked) out += (out.empty() ? "" : " And ") + c;
  // Several conditions get parentheses so that the text around them in a template cannot regroup
  // the And.
  return asked.size() == 1 ? out : "(" + out + ")";
}

// Each occurrence of the loops around a question (outermost first): the
// items text "|L=code", the condition that the interview holds it and its
// name for a message.
struct SOccurrence {
  std::string items, held, name;
};
// Walks the loops recursively, one level per loop, and emits an occurrence for each combination of
// responses. Loops A with 2 responses and B with 3 give 6, with items such as "|A=1|B=3". Without
// loops the empty outer occurrence is emitted once, so an ordinary question still gets its check.
void Occurrences(const CQuestionnaire& q, const std::vector<int>& loops, std::size_t level, const SOccurrence& outer,
                 std::vector<SOccurrence>& out) {
  if (level == loops.size()) {
    out.push_back(outer);
    return;
  }
  const CQuestion& loop = q.GetQuestion(loops[level]);
  // A loop over another question's answers has that question's responses.
  ObArray<CModalite> responses;
  loop.DonnerModalites(responses, true);
  for (const auto& item : responses) {
    const CModalite& response = *item;
    const std::string code = std::to_string(response.GetCode());
    SOccurrence next;
    next.items = outer.items + "|" + loop.GetShortcut() + "=" + code;
    const std::string held = "??" + loop.GetShortcut() + outer.items + "?? Has {" + code + "}";
    next.held = outer.held.empty() ? held : outer.held + " And " + held;
    std::string entry = response.GetEntryCode().empty() ? code : response.GetEntryCode();
    // A double quote would end a quoted message in the script, so it is replaced by a single one.
    std::replace(entry.begin(), entry.end(), '"', '\'');
    next.name = (outer.name.empty() ? "" : outer.name + ", ") + loop.GetShortcut() + " " + entry;
    Occurrences(q, loops, level + 1, next, out);
  }
}

// One check from a template: "%a" the asking condition, "%b" the bounds,
// "%i" the loop items, "%h" that the occurrence is held, "%o" its name,
// then "%q" the question as a script reads it and "%s" its shortcut.
std::string FillTemplate(std::string check, const CQuestionnaire& q, int index, const SOccurrence& occurrence,
                         const std::string& asking) {
  const CQuestion& question = q.GetQuestion(index);
  const std::string& shortcut = question.GetShortcut();
  // One pass, so that a text put in is not read again for placeholders.
  std::string out;
  for (std::size_t at = 0; at < check.size(); ++at) {
    const char next = at + 1 < check.size() ? check[at + 1] : '\0';
    // A "%" without a known letter is copied, which allows "%%%s%%" to become "%%Q1%%" for
    // shortcut Q1. The separate test for '\0' is needed because strchr also finds the terminator.
    if (check[at] != '%' || !std::strchr("abihoqs", next) || next == '\0') {
      out += check[at];
      continue;
    }
    ++at;
    switch (next) {
      case 'a':
        // With no asking condition known, the check applies just when the answer's text is not
        // empty.
        out += asking.empty() ? "Len(%%" + shortcut + occurrence.items + "%%) > 0" : asking;
        break;
      case 'b': out += BoundsCondition(question, occurrence.items); break;
      case 'i': out += occurrence.items; break;
      // Outside loops there is nothing to hold, and "True" keeps the template's condition
      // complete.
      case 'h': out += occurrence.held.empty() ? "True" : "(" + occurrence.held + ")"; break;
      case 'o': out += occurrence.name; break;
      // A shortcut that cannot stand as a bare word in the script is put between carets.
      case 'q': out += CNuvraLanguage::IsValidKeyword(shortcut) ? shortcut : "^" + shortcut + "^"; break;
      default: out += shortcut; break;
    }
  }
  return out;
}

// Changes ASCII letters alone, one byte for one, so positions in the result match those in the
// original text.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

// Appends a check for each question the compiled script does not mention and for which there is a
// template, and returns how many questions received one. A question in a loop counts once, however
// many occurrences are written.
int AppendDefaultChecks(const CQuestionnaire& q, const CPrecompiledScript& compiled,
                        const std::map<std::string, std::string>& templates, std::string& text) {
  std::set<std::string> declared;
  std::set<int> used;
  for (int t = 0; t < compiled.GetTokenCount(); ++t) {
    const CToken& token = compiled.GetToken(t);
    // Names already declared by the script are gathered first, so that the added checks do not
    // declare them again.
    if (token.m_kind == kTokDim) declared.insert(token.m_text);
    if (token.IsQuestion() && token.m_question >= 0) used.insert(token.m_question);
  }
  int added = 0;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    if (used.count(i) || !q.GetQuestion(i).EstQuestion()) continue;
    std::string check = TemplateOf(q, i, templates);
    if (check.empty()) continue;
    const std::string asking = AskingCondition(q, i);
    CListe loops;
    std::vector<int> around;
    if (q.IsQuestionInLoop(i, loops))
      for (auto l = loops.rbegin(); l != loops.rend(); ++l) around.push_back(static_cast<int>(*l));
    // A loop's question is checked in each occurrence the interview holds.
    std::vector<SOccurrence> occurrences;
    Occurrences(q, around, 0, {}, occurrences);
    std::string filled;
    for (const SOccurrence& occurrence : occurrences) {
      std::string one = FillTemplate(check, q, i, occurrence, asking);
      if (!one.empty() && one.back() != '\n' && one.back() != '\r') one += "\r\n";
      filled += one;
    }
    // A loop without responses yields no occurrence, so nothing is added or counted.
    if (filled.empty()) continue;
    check = filled;
    // A variable is declared once, whichever check declares it first.
    std::string upper = Upper(check);
    // Finds "Dim " in the upper-case copy, whatever its case, but reads names from `check`. A
    // template repeated for several occurrences thus keeps its first declaration and loses the
    // later ones.
    for (std::size_t at = upper.find("DIM "); at != std::string::npos;) {
      std::size_t position = at + 4;
      const std::string name = CNuvraLanguage::ExtractVariable(check, position);
      if (name.empty()) {
        // What follows is not a variable name, so the search moves one character on and the text
        // is kept.
        at = upper.find("DIM ", at + 1);
      } else if (declared.insert(name).second) {
        at = upper.find("DIM ", position);
      } else {
        // Both strings lose the same stretch so that their positions stay aligned. The search
        // resumes at `at`, where the text after the removed part now begins.
        check.erase(at, position - at);
        upper.erase(at, position - at);
        at = upper.find("DIM ", at);
      }
    }
    text += check;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    ++added;
  }
  return added;
}

}  // namespace nuvratools
