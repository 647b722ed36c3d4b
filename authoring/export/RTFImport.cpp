/*
 * Turns the styled paragraphs of an RTF document into questions and responses added to a
 * questionnaire. ImportText checks the opening and starts a CRTFParser, which walks the bytes once
 * with a stack of open groups. The style sheet fills m_styleKinds, from control words such as
 * "s15" to a kind; the same word in the body then switches the kind, so the sheet has to come
 * first. Each switch hands the gathered text to FlushParagraph, which makes a question or adds
 * responses to m_current. A parse error stops the walk and is left in m_error, while questions
 * already added stay.
 */
#include "authoring/export/RTFImport.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

using platform::encoding::AppendUtf8;

// Windows code page of an RTF character set (\fcharset).
int CodePageOfCharset(int charset, int documentCodePage) {
  // Character sets not listed, 0 and 2 among them, use the page given by \ansicpg. 204 selects
  // 1251 whatever the document's page is.
  switch (charset) {
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    default:
      return documentCodePage;
  }
}

// Bytes of a Windows code page to UTF-8 through iconv, a character at a
// time: a lead byte of a double-byte code page waits for its second byte.
class CCodePageDecoder {
 public:
  // A failed iconv_open is kept in the map as -1, which must not be closed.
  ~CCodePageDecoder() {
    for (auto& [page, cd] : m_converters)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  // Feeds one byte and appends a character to `out` once it is complete. In page 932, 0x82 alone
  // is held in m_pending and appends nothing; 0xA0 after it completes U+3042. A change of code
  // page discards a held byte, since it means nothing in the new page.
  void Push(int codePage, unsigned char byte, std::string& out) {
    if (codePage != m_pendingPage) m_pending.clear();
    m_pendingPage = codePage;
    m_pending += static_cast<char>(byte);
    iconv_t cd = Converter(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      // No converter: Latin-1, which every byte has.
      AppendUtf8(out, byte);
      m_pending.clear();
      return;
    }
    char buf[16];
    char* in = m_pending.data();
    std::size_t inLeft = m_pending.size();
    char* o = buf;
    std::size_t outLeft = sizeof buf;
    // Puts the converter back in its initial state, because each attempt converts m_pending again
    // from its first byte.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    // EINVAL means an incomplete sequence at the end of the input: keep the bytes and wait. The
    // size limit stops a sequence that never completes from being held for good.
    if (r == static_cast<std::size_t>(-1) && errno == EINVAL && m_pending.size() < 4) return;
    // Bytes that convert to nothing leave U+FFFD, so the loss stays visible in the text.
    if (r == static_cast<std::size_t>(-1) && o == buf)
      out += "\xEF\xBF\xBD";
    else
      out.append(buf, static_cast<std::size_t>(o - buf));
    m_pending.clear();
  }
  void Reset() { m_pending.clear(); }

 private:
  iconv_t Converter(int codePage) {
    auto it = m_converters.find(codePage);
    if (it != m_converters.end()) return it->second;
    const std::string name = codePage == 10000 ? "MACINTOSH" : "CP" + std::to_string(codePage);
    // The result is stored even when it is -1, so an unsupported page is tried only once and Push
    // falls back to Latin-1 for it.
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    m_converters.emplace(codePage, cd);
    return cd;
  }
  std::unordered_map<int, iconv_t> m_converters;
  std::string m_pending;
  int m_pendingPage = 0;
};

// Destinations whose text is no paragraph of the body.
bool IsSkippedDestination(const std::string& word) {
  // Act marks the group `ignore` on one of these words, and groups nested inside inherit the mark.
  static const char* const kWords[] = {"pict",    "colortbl", "info",     "listtext", "header",
                                       "headerl", "headerr",  "headerf",  "footer",   "footerl",
                                       "footerr", "footerf",  "footnote", "object",   "annotation"};
  for (const char* w : kWords)
    if (word == w) return true;
  return false;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Text made only of blanks comes back empty, which FlushParagraph and EndGroup rely on to pass
// over it.
std::string Trim(std::string_view s) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
  };
  std::size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// The parse of one document.
class CRTFParser {
 public:
  CRTFParser(CRTFImport& owner, std::string_view bytes) : m_owner(owner), m_in(bytes) {}

  void Run();

 private:
  // State of one open brace. RTF formatting lasts until its group closes, so Run copies the outer
  // state into a new group and EndGroup drops it. The text, style key and word flags are not
  // copied and start afresh.
  struct SGroup {
    // -1 until a style is met, 0 for ordinary text, 1 for a question, 2 for a response;
    // FlushParagraph discards text of the first two.
    int kind = -1;
    bool styleSheet = false;
    bool fontTable = false;
    bool ignore = false;    // text not taken (\*, \pict, other destinations)
    bool field = false;     // the group returns nothing
    bool switched = false;  // a style switch happened inside
    bool firstWord = true;  // no control word seen yet (style key)
    bool afterStar = false;
    std::string key;  // its style key in the style sheet
    int font = 0;
    int charset = 0;
    int uc = 1;
    int line = 1;  // where its brace stands
    std::string text;
  };

  // `message` is a printf format with one %d for the line. The result is false so that ControlWord
  // can return it directly and stop Run.
  bool Fail(const char* message, int line) {
    char buf[160];
    std::snprintf(buf, sizeof buf, message, line);
    m_owner.m_error = buf;
    return false;
  }
  SGroup& Top() { return m_stack.back(); }
  void AppendChar(char32_t c);
  void AppendByte(unsigned char b);
  bool ControlWord();
  void ControlSymbol(char c);
  void Act(std::string_view letters, const std::string& word, bool hasNumber, long number);
  void EndGroup();
  void SwitchKind(int kind);
  int CodePage() const;

  CRTFImport& m_owner;
  std::string_view m_in;
  std::size_t m_pos = 0;
  int m_line = 1;
  std::vector<SGroup> m_stack;
  // Filled by the font table and keyed by font number, so that a later \f in the body finds the
  // character set, and through it the code page.
  std::unordered_map<long, int> m_fontCharsets;
  // Being present is what counts here: text in these fonts is dropped from the body.
  std::unordered_map<long, bool> m_symbolFonts;
  int m_documentCodePage = 1252;
  long m_defaultFont = 0;
  int m_skip = 0;  // fallback characters of the last \uN still to skip
  char16_t m_highSurrogate = 0;
  CCodePageDecoder m_decoder;
};

int CRTFParser::CodePage() const {
  return CodePageOfCharset(m_stack.back().charset, m_documentCodePage);
}

void CRTFParser::AppendChar(char32_t c) {
  SGroup& g = Top();
  if (g.ignore || g.field) return;
  if (!g.styleSheet && !g.fontTable && m_symbolFonts.count(g.font)) return;  // check-box glyphs
  AppendUtf8(g.text, c);
}

// Takes one byte of the document's text, from \'hh or written plainly. Only bytes from 0x80 up
// depend on the font's code page and go through the decoder.
void CRTFParser::AppendByte(unsigned char b) {
  SGroup& g = Top();
  if (g.ignore || g.field) return;
  if (!g.styleSheet && !g.fontTable && m_symbolFonts.count(g.font)) return;
  if (b == 0) {
    g.text += ' ';
    return;
  }
  if (b < 0x80) {
    g.text += static_cast<char>(b);
    return;
  }
  m_decoder.Push(CodePage(), b, g.text);
}

// Text gathered so far belongs to the old kind, so it is flushed before the kind changes.
// `switched` tells EndGroup that what follows is a paragraph of this group and not part of the
// outer one.
void CRTFParser::SwitchKind(int kind) {
  SGroup& g = Top();
  // The font table's names are no paragraph.
  if (g.fontTable) g.text.clear();
  m_owner.FlushParagraph(g.kind, g.text);
  g.kind = kind;
  g.switched = true;
}

// `letters` is the bare word and `word` includes its number: "s" and "s15". The number matters for
// style keys, which are looked up by the whole word.
void CRTFParser::Act(std::string_view letters, const std::string& word, bool hasNumber,
                     long number) {
  SGroup& g = Top();
  const std::string lower = CStaticTools::ToLower(std::string(letters));
  // A style of the style sheet is keyed by its group's first control word
  // (after a \*, as character styles are written: \*\csN).
  if (g.firstWord) {
    g.firstWord = false;
    if (g.styleSheet && (lower == "s" || lower == "cs")) {
      g.key = word;
      // In "{\*\cs10 ... Name;}" the star has already set `ignore`; it is lifted here so that the
      // name can be gathered.
      if (g.afterStar) g.ignore = false;
    }
  }
  if (lower == "bin") return;  // read by the caller
  if (lower == "uc") {
    if (hasNumber && number >= 0 && number <= 10) g.uc = static_cast<int>(number);
    return;
  }
  if (lower == "u") {
    if (!hasNumber) return;
    const auto unit = static_cast<char16_t>(number < 0 ? number + 65536 : number);
    if (unit >= 0xD800 && unit < 0xDC00) {
      m_highSurrogate = unit;
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      if (m_highSurrogate)
        AppendChar(0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
      else
        AppendChar(0xFFFD);
      m_highSurrogate = 0;
    } else {
      AppendChar(unit);
      m_highSurrogate = 0;
    }
    m_skip = g.uc;
    return;
  }
  if (lower == "ansicpg") {
    if (hasNumber && number > 0 && number < 100000) m_documentCodePage = static_cast<int>(number);
    return;
  }
  if (lower == "deff") {
    m_defaultFont = number;
    return;
  }
  // Words past this point act on the body and the font table. A style definition's own \s15 or \f0
  // must not flush text or change the font.
  if (g.styleSheet || g.ignore) return;
  if (lower == "f" || lower == "af") {
    g.font = static_cast<int>(number);
    g.charset = m_fontCharsets.count(number) ? m_fontCharsets[number] : 0;
  } else if (lower == "fcharset") {
    // Relies on the \f that opens the font table entry: "{\f3\fcharset2 ...;}" records set 2 for
    // font 3 and marks it as a symbol font.
    m_fontCharsets[g.font] = static_cast<int>(number);
    g.charset = static_cast<int>(number);
    if (number == 2) m_symbolFonts[g.font] = true;
  } else if (lower == "plain") {
    // \plain goes back to the font named by \deff, and to that font's character set.
    g.font = static_cast<int>(m_defaultFont);
    g.charset = m_fontCharsets.count(m_defaultFont) ? m_fontCharsets[m_defaultFont] : 0;
  } else if (lower == "stylesheet") {
    g.styleSheet = true;
    g.text.clear();
  } else if (lower == "fonttbl") {
    g.fontTable = true;
  } else if (lower == "field") {
    g.field = true;
  } else if (lower == "tab") {
    AppendChar(' '), AppendChar(' '), AppendChar(' ');
  } else if (lower == "par" || lower == "line") {
    // A paragraph end is only gathered as a line break, not flushed: "Oui\par Non" under a
    // response style reaches FlushParagraph as one text, which it splits into two responses.
    AppendChar('\r'), AppendChar('\n');
  } else if (lower == "rquote") {
    AppendChar('\'');
  } else if (IsSkippedDestination(lower)) {
    g.ignore = true;
  } else if (lower == "pard") {
    // A new paragraph starts in the Normal style until it names its own.
    auto it = m_owner.m_styleKinds.find("s0");
    SwitchKind(it == m_owner.m_styleKinds.end() ? 0 : it->second);
  } else if (auto it = m_owner.m_styleKinds.find(word); it != m_owner.m_styleKinds.end()) {
    // Matches a key the style sheet recorded, such as "s15". When \pard has just flushed, the text
    // is empty and this second flush does nothing.
    SwitchKind(it->second);
  }
}

bool CRTFParser::ControlWord() {
  // m_pos is on the first letter.
  const std::size_t start = m_pos;
  while (m_pos < m_in.size() && IsLetter(m_in[m_pos]) && m_pos - start < 32) ++m_pos;
  const std::string_view letters = m_in.substr(start, m_pos - start);
  const std::size_t numberStart = m_pos;
  // A minus sign belongs to the number only when a digit follows; otherwise it is text.
  if (m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && IsDigit(m_in[m_pos + 1])) ++m_pos;
  while (m_pos < m_in.size() && IsDigit(m_in[m_pos]) && m_pos - numberStart < 11) ++m_pos;
  const std::string_view digits = m_in.substr(numberStart, m_pos - numberStart);
  long number = -1;
  const bool hasNumber = !digits.empty();
  if (hasNumber) number = std::strtol(std::string(digits).c_str(), nullptr, 10);
  // Taken before the delimiter is passed, so that the key is "s15" without its space.
  const std::string word(m_in.substr(start, m_pos - start));
  // One space ends a control word and is not text; further spaces are.
  if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
  // Comes before the fallback count and Act, because the raw bytes may contain braces or
  // backslashes and have to be passed over whole. A length beyond the end of the input is an
  // error.
  if (CStaticTools::ToLower(std::string(letters)) == "bin") {
    if (!hasNumber || number < 0 || static_cast<std::size_t>(number) > m_in.size() - m_pos)
      return Fail("Longueur \\bin invalide - ligne %d", m_line);
    m_pos += static_cast<std::size_t>(number);  // binary data is never text
    return true;
  }
  if (m_skip > 0) {
    --m_skip;
    return true;
  }
  Act(letters, word, hasNumber, number);
  return true;
}

void CRTFParser::ControlSymbol(char c) {
  SGroup& g = Top();
  switch (c) {
    case '\\':
    case '{':
    case '}':
      AppendChar(static_cast<unsigned char>(c));
      break;
    case '~':
      AppendChar(' ');
      break;
    case '_':
      AppendChar('-');
      break;
    case '*':
      // A destination this reader does not know; in the style sheet the
      // word after it may still name a character style.
      g.afterStar = true;
      g.ignore = true;
      break;
    case '\r':
    case '\n':
      // A backslash before a line end means the same as \par.
      if (!g.styleSheet) AppendChar('\r'), AppendChar('\n');
      break;
    default:
      break;  // \- \| \: and others carry no text
  }
}

void CRTFParser::EndGroup() {
  // Moved out before the pop, which destroys the group on the stack.
  SGroup done = std::move(m_stack.back());
  m_stack.pop_back();
  if (done.styleSheet && !done.key.empty()) {
    // "{\s15 ... Question;}" without the ";" still names the style.
    const std::string name = Trim(done.text);
    // Without a ";" the key is still set here; a style already recorded under it is kept.
    if (!name.empty() && !m_owner.m_styleKinds.count(done.key))
      m_owner.m_styleKinds[done.key] = static_cast<std::int16_t>(CRTFImport::StyleKind(name));
    return;
  }
  if (done.styleSheet || done.fontTable || done.field) return;
  // After a style switch the rest of the text is flushed under this group's own kind, which the
  // outer group may not share. FlushParagraph empties it, so the next line adds nothing. Without a
  // switch the text joins the outer group, which keeps a bold word inside its sentence.
  if (done.switched) m_owner.FlushParagraph(done.kind, done.text);
  if (!done.ignore) Top().text += done.text;
}

void CRTFParser::Run() {
  // A base group for anything outside braces. It is not popped, so Top() always has an element.
  m_stack.emplace_back();
  while (m_pos < m_in.size()) {
    const char c = m_in[m_pos];
    // Bare line ends are not text in RTF; they only advance the line number used in error
    // messages, with CR LF counted once.
    if (c == '\n' || c == '\r') {
      if (c == '\n' || m_pos + 1 >= m_in.size() || m_in[m_pos + 1] != '\n') ++m_line;
      ++m_pos;
      continue;
    }
    if (c == '{') {
      // The base group takes one place, so kMaxDepth nested groups are accepted and one more is
      // refused.
      if (static_cast<int>(m_stack.size()) > CRTFImport::kMaxDepth) {
        Fail("Groupes imbriqués trop profondément - ligne %d", m_line);
        return;
      }
      SGroup inner;
      const SGroup& outer = Top();
      inner.kind = outer.kind;
      inner.styleSheet = outer.styleSheet;
      inner.fontTable = outer.fontTable;
      inner.ignore = outer.ignore;
      inner.field = outer.field;
      inner.font = outer.font;
      inner.charset = outer.charset;
      inner.uc = outer.uc;
      inner.line = m_line;
      // push_back may move the stack's elements, so `outer` must not be used after it.
      m_stack.push_back(std::move(inner));
      m_skip = 0;
      ++m_pos;
      continue;
    }
    if (c == '}') {
      if (m_stack.size() == 1) {
        Fail("Accolade inattendue : ligne %d", m_line);
        return;
      }
      m_skip = 0;
      EndGroup();
      ++m_pos;
      continue;
    }
    if (c == '\\' && m_pos + 1 < m_in.size()) {
      const char next = m_in[m_pos + 1];
      if (next == '\'') {
        unsigned value = 0;
        int read = 0;
        m_pos += 2;
        // Reads up to two hex digits in either case: \'e9 gives 14 * 16 + 9 = 233, which page 1252
        // decodes as é.
        while (read < 2 && m_pos < m_in.size() &&
               std::isxdigit(static_cast<unsigned char>(m_in[m_pos]))) {
          const char h = m_in[m_pos++];
          value = value * 16 + static_cast<unsigned>(IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
          ++read;
        }
        if (m_skip > 0) {
          --m_skip;
          continue;
        }
        AppendByte(static_cast<unsigned char>(value));
        continue;
      }
      if (IsLetter(next)) {
        ++m_pos;
        if (!ControlWord()) return;
        continue;
      }
      m_pos += 2;
      if (next == '\r' || next == '\n') ++m_line;
      if (m_skip > 0 && next != '*') {
        --m_skip;
        continue;
      }
      ControlSymbol(next);
      continue;
    }
    ++m_pos;
    if (m_skip > 0) {
      --m_skip;
      continue;
    }
    SGroup& g = Top();
    // The ";" ends the style's name. Clearing the key keeps EndGroup from recording the style a
    // second time.
    if (c == ';' && g.styleSheet && !g.key.empty()) {
      const std::string name = Trim(g.text);
      m_owner.m_styleKinds[g.key] = static_cast<std::int16_t>(CRTFImport::StyleKind(name));
      g.text.clear();
      g.key.clear();
      continue;
    }
    if (c == ';' && g.fontTable) {
      const std::string name = CStaticTools::ToLower(Trim(g.text));
      // Recognises symbol fonts by name as well, for entries without \fcharset2; the prefix test
      // takes in numbered ones such as "Wingdings 2".
      if (name == "wingdings" || name == "symbol" || name == "webdings" ||
          name.rfind("wingdings ", 0) == 0)
        m_symbolFonts[g.font] = true;
      g.text.clear();
      continue;
    }

    AppendByte(static_cast<unsigned char>(c));
  }
  // Reports the line of the innermost brace still open. Text gathered in the open groups is not
  // flushed.
  if (m_stack.size() > 1) {
    Fail("Il manque une accolade - ligne %d", m_stack.back().line);
    return;
  }
  SGroup& top = Top();
  if (top.switched && !top.fontTable && !top.styleSheet) m_owner.FlushParagraph(top.kind, top.text);
}

CRTFImport::CRTFImport(CQuestionnaire& questionnaire) : m_questionnaire(questionnaire) {}

CRTFImport::~CRTFImport() = default;

// Style names decide what a paragraph is, whatever their case. Names not listed give 0, and text
// under them is left out.
int CRTFImport::StyleKind(std::string_view name) {
  const std::string lower = CStaticTools::ToLower(Trim(name));
  if (lower == "question") return 1;
  // The spelling with bytes C3 89 matches a name whose capital É comes through ToLower unchanged.
  for (const char* synonym :
       {"response", "réponse", "r\xc3\x89ponse", "modalite", "modalité", "item", "answer"})
    if (lower == synonym) return 2;
  return 0;
}

// True means only that the file was read; a parse failure shows in m_error.
bool CRTFImport::ImportFile(const std::string& path) {
  std::string bytes;
  if (!platform::files::ReadFile(path, bytes)) {
    AfxMessageBox("Ne peut pas ouvrir le fichier '" + path + "'", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  ImportText(bytes);
  return true;
}

void CRTFImport::ImportText(std::string_view bytes) {
  m_error.clear();
  m_current = nullptr;
  // Seeded from the questions already present, so that new shortcuts avoid theirs too.
  m_shortcuts.clear();
  for (int i = 0; i < m_questionnaire.GetNbreQuestion(); ++i)
    m_shortcuts.insert(m_questionnaire.GetQuestion(i).GetShortcut());
  // A document opens with "{\rtf" (blanks and a UTF-8 mark may come first).
  std::size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\r' ||
                                  bytes[start] == '\n' || bytes[start] == '\t'))
    ++start;
  if (bytes.compare(start, 5, "{\\rtf") != 0) {
    m_error = "Ce fichier n'est pas un document RTF";
    return;
  }
  // Gets the whole input, leading blanks included, so that line numbers count from the top of the
  // file.
  CRTFParser parser(*this, bytes);
  parser.Run();
}

// The shortcut comes from the start of the caption, with line breaks made spaces, and is then made
// unique. The questionnaire takes ownership; the returned pointer is what FlushParagraph keeps in
// m_current.
CQuestion* CRTFImport::NewQuestion(const std::string& text, bool open) {
  std::string shortcut = Replace(CStaticTools::Left(text, 50), "\r\n", " ");
  CQuestionnaire::MakeShortcutUnique(shortcut, m_shortcuts);
  auto question = std::make_unique<CQuestion>(nuv::kElementQuestion,
                                              open ? std::int16_t{4} : nuv::kTypeUnknown, shortcut);
  question->SetCodeQuestion(m_questionnaire.NewQuestionId());
  question->SetLongCaption(text + " ");
  CQuestion* raw = question.get();
  m_questionnaire.AddQuestion(std::move(question));
  return raw;
}

void CRTFImport::FlushParagraph(int kind, std::string& gathered) {
  const std::string text = Trim(gathered);
  gathered.clear();
  // Style words often follow one another with no text between them; without this return each would
  // make an empty question.
  if (text.empty()) return;
  if (kind == 1) {
    m_current = NewQuestion(text, true);
  } else if (kind == 2) {
    // A response before any question makes one, with the response text as its caption, so that the
    // responses have somewhere to go.
    if (!m_current) m_current = NewQuestion(text, false);
    // A question starts as type 4 and becomes type 1 once responses follow it.
    m_current->SetTypeQuestion(1);
    std::size_t at = 0;
    // One response per line: "Oui\r\n\r\nNon" adds "Oui" and "Non" and passes over the blank line.
    // The loop ends at the line with no break after it.
    while (at <= text.size()) {
      std::size_t end = text.find("\r\n", at);
      const std::string line =
          Trim(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (!line.empty())
        m_current->AddModalite(std::make_unique<CModalite>(m_questionnaire.NewResponseId(), line));
      if (end == std::string::npos) break;
      at = end + 2;
    }
  }
}

}  // namespace duvodi
