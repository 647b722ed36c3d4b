// Captions with answers, and the debug messages posted for callers.
#include <charconv>
#include <cmath>
#include <cstring>

#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"

// Turns text that mixes literals with references to answers into finished text or script, and
// passes debug notices to a window when one is attached. Captions go through TraduireLibelle,
// which cuts out the marked references, runs each through the script language and hands the result
// to the quoting helper that the mode selects. Text with inline script takes another path:
// AddInLineScriptWriteEncodedRaw rewrites it as a script and fills a position map, which
// AdjustInLineScriptStart needs to turn a script position back into a text position.
void CMasqueSaisie::PostInLineScriptDebug(const std::string& script, int position, int pageState) {
  if (m_debugWindow) m_debugWindow->PostInLineScriptDebug({script, this, position, pageState});
}

void CMasqueSaisie::ReportOdbcError(bool duringImport, const std::string& query, const std::string& error) {
  if (m_debugWindow)
    m_debugWindow->PostOdbcError(duringImport ? IMasqueDebugWindow::kOdbcImportError : IMasqueDebugWindow::kOdbcQueryError,
                                 error, query);
}

namespace {

// An invalid value and a number that is not finite both become NULL. A plain number goes out
// unquoted, with digits taken from the value and not from the text argument; everything else is
// quoted text.
std::string SqlLiteral(const CTokenRunValue& value, const std::string& text) {
  if (!value.IsValid()) return "NULL";
  if (value.IsPlainNumber()) {
    double d = value.GetNumber();
    if (std::isfinite(d)) {
      char buf[64];
      // to_chars ignores the locale, so the decimal separator stays a point, and it writes the
      // shortest digits that read back as the same double, which fit easily in 64 bytes.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
      if (ec == std::errc()) return std::string(buf, end);
    }
    return "NULL";
  }
  std::string out = "'";
  for (char c : text) {
    if (c == '\0') continue;
    // A quote is doubled so that it does not end the literal: O'Brien becomes 'O''Brien'.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// Works byte for byte, so the length stays the same and the bytes of UTF-8 characters beyond ASCII
// pass through: "a/b:c" becomes "a_b_c". Empty text stays empty.
std::string SafeNamePart(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without this cast.
    unsigned char u = static_cast<unsigned char>(c);
    bool bad = u < 0x20 || u == 0x7f || std::strchr("/\\:*?\"<>|", c) != nullptr;
    out += bad ? '_' : c;
  }
  // No hidden names, no "." or "..".
  for (char& c : out) {
    // Stops at the first other character, so only leading dots change: "..a.b" becomes "__a.b".
    if (c != '.') break;
    c = '_';
  }
  return out;
}

// The driver manager reads a braced value up to a lone "}", so doubling every
// "}" keeps ";", "=" and braces inside the value.
std::string OdbcAttributeValue(const std::string& text) {
  // "a}b" becomes "{a}}b}", and empty text becomes "{}".
  std::string out = "{";
  for (char c : text) {
    if (c == '\0') continue;
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

}  // namespace

std::string CMasqueSaisie::TraduireLibelle(const std::string& caption, int position) {
  return TraduireLibelle(caption, position, kCaptionText, -1, nullptr, nullptr);
}

std::string CMasqueSaisie::TraduireLibelle(const std::string& caption, int position, int mode, int language,
                                           const CPropertyList* properties, const void*) {
  // Without a questionnaire no reference can be looked up, so the caption comes back with its
  // marks still in it.
  if (!m_questionnaire) return caption;
  // Captions of another language: the interview's language for this call only.
  struct SLanguage {
    // A reference to m_language beside a copy of its old value: the destructor puts the copy back
    // on every return, and also when an exception passes through.
    std::uint32_t& target;
    std::uint32_t saved;
    ~SLanguage() { target = saved; }
  } keepLanguage{m_language, m_language};
  if (language >= 0) m_language = static_cast<std::uint32_t>(language);
  auto emit = [&](const CTokenRunValue& value, const std::string& text) {
    if (mode == kCaptionSqlLiteral) return SqlLiteral(value, text);
    if (mode == kCaptionSafeName) return SafeNamePart(text);
    if (mode == kCaptionOdbcAttribute) return OdbcAttributeValue(text);
    return text;
  };
  std::string out;
  std::size_t i = 0;
  while (i < caption.size()) {
    std::size_t open = caption.find_first_of("?$%", i);
    if (open == std::string::npos || open + 1 >= caption.size() || caption[open + 1] != caption[open]) {
      std::size_t stop = open == std::string::npos ? caption.size() : open + 1;
      out.append(caption, i, stop - i);
      i = stop;
      continue;
    }
    const std::string mark = caption.substr(open, 2);
    std::size_t close = caption.find(mark, open + 2);
    // An opening mark that is never closed is no reference: the rest of the caption is copied as
    // it stands.
    if (close == std::string::npos) {
      out.append(caption, i, std::string::npos);
      break;
    }
    out.append(caption, i, open - i);
    std::string inner = caption.substr(open + 2, close - open - 2);
    // Only the part before the first "|" names the question. The property lookup and the script
    // get the whole inner text, bar included.
    std::string shortcut = inner.substr(0, inner.find('|'));
    i = close + 2;
    // Questions come first: a property is looked up only when no question has this shortcut.
    if (m_questionnaire->FindQuestionByShortcut(shortcut) < 0) {
      std::string property;
      if (properties && properties->GetProperty(inner, property)) {
        out += emit(CTokenRunValue::String(property), property);
        continue;
      }
      if (m_debugWindow) m_debugWindow->PostDebugMessage(IMasqueDebugWindow::kUnknownShortcutInCaption, 0, shortcut);
      if (mode == kCaptionSqlLiteral) out += "NULL";
      if (mode == kCaptionOdbcAttribute) out += "{}";
      continue;
    }
    // The reference is read by the script language, so captions and scripts
    // agree on what an answer looks like.
    CMasqueLanguage lang(m_questionnaire, -1);
    CMasqueScriptHost host(*this, position);
    lang.SetHost(&host);
    CPrecompiledScript script;
    CTokenRunValue value;
    int code = 0, start = 0, length = 0;
    if (!lang.Compile(mark + inner + mark, 1, script, false, code, start, length) ||
        !lang.Run(script, value, code, start, length)) {
      if (mode == kCaptionSqlLiteral) out += "NULL";
      if (mode == kCaptionOdbcAttribute) out += "{}";
      continue;
    }
    if (mark == "??" && value.IsSet()) {  // a closed answer reads as its responses' captions
      std::string text;
      int qi = m_questionnaire->FindQuestionByShortcut(shortcut);
      // Several codes are joined and then emitted as one string: responses captioned Red and Blue
      // give "Red, Blue", quoted once as a whole in SQL mode.
      for (double c : value.GetValue()) text += (text.empty() ? "" : ", ") + host.ResponseCaption(qi, c);
      out += emit(CTokenRunValue::String(text), text);
    } else {
      out += emit(value, value.GetValueAsString());
    }
  }
  return out;
}

namespace {

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx), so a two-byte accented
// letter counts as one.
int CharCount(std::string_view text) {
  int n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

// Literal text becomes Write("..."), "<%= %>" becomes WriteEncoded(...), and the code in "<% %>"
// is copied. For "Hi <%=Q1%>!" the script is Write("Hi "), WriteEncoded(Q1) and Write("!"), one
// per line. The map goes from script to text in characters counted from 1: here 1 to 1, 14 to 4
// for the start of WriteEncoded, and 27 to 7 for Q1.
std::string CMasqueSaisie::AddInLineScriptWriteEncodedRaw(const std::string& text, CInLinePositions& positions) {
  positions.clear();
  std::string script;
  int scriptChars = 1;  // the next character's position in the script
  auto append = [&](std::string_view piece, int textPosition) {
    // A text position of 0 marks generated characters with no counterpart in the text; they get no
    // map entry but still move the script position on.
    if (textPosition > 0) positions[scriptChars] = textPosition;
    script += piece;
    scriptChars += CharCount(piece);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const int here = CharCount(std::string_view(text).substr(0, i)) + 1;
    std::size_t open = text.find("<%", i);
    if (open != i) {
      std::size_t end = open == std::string::npos ? text.size() : open;
      std::string literal = "Write(\"";
      for (std::size_t k = i; k < end; ++k) {
        if (text[k] == '"') literal += '"';
        literal += text[k];
      }
      literal += "\")\n";
      append(literal, here);
      i = end;
      continue;
    }
    std::size_t close = text.find("%>", open + 2);
    // A block without "%>" runs to the end of the text.
    std::size_t end = close == std::string::npos ? text.size() : close;
    const bool value = open + 2 < text.size() && text[open + 2] == '=';
    std::size_t codeStart = open + (value ? 3 : 2);
    const int codePosition = CharCount(std::string_view(text).substr(0, codeStart)) + 1;
    std::string_view code = std::string_view(text).substr(codeStart, end - codeStart);
    if (value) {
      append("WriteEncoded(", here);
      append(code, codePosition);
      append(")\n", 0);
    } else {
      append(code, codePosition);
      append("\n", 0);
    }
    i = close == std::string::npos ? text.size() : close + 2;
  }
  return script;
}

int CMasqueSaisie::AdjustInLineScriptStart(const CInLinePositions& positions, int start) {
  // upper_bound finds the first entry beyond start, so the one before it covers start. With
  // entries 14 to 4 and 27 to 7, script position 28 gives 7 + 1 = 8. A position before the first
  // entry, or an empty map, returns start unchanged.
  auto it = positions.upper_bound(start);
  if (it == positions.begin()) return start;
  --it;
  return it->second + (start - it->first);
}
