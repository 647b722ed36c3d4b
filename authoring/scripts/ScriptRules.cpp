/*
 * Supplies the script rules that need no window: how token kinds look and are named, how text
 * positions convert, whether a script is acceptable, and which functions the menu offers.
 * Positions come as bytes, as UTF-8 characters or counted from 1, and mixing them shifts a mark as
 * soon as the text holds an accented letter. CheckScriptText joins the verifier's answer, the
 * error text and FaultyPart into one outcome for the caller to show. The only lasting state is
 * constant tables and a menu built once.
 */
#include "authoring/scripts/ScriptRules.h"

#include <map>
#include <memory>

#include "nuvcmn/script/Builtins.h"
#include "nuvcmn/script/NuvraLanguage.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/Token.h"

namespace duvodi::scripts {

namespace {

// True for UTF-8 bytes of the form 10xxxxxx. "é" is C3 A9: A9 matches and C3 does not, so counting
// the bytes that fail this test counts characters.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// The result indexes the table in ColourOfKind, so a new style needs a colour there and a larger
// kStyleCount. Kinds not listed get style 0.
int StyleOfKind(int kind) {
  switch (kind) {
    case 1:
    case 2:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 20:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 34:
    case 35:
    case 38:
    case 39:
      return 1;
    case 3:
    case 7:
    case 8:
    case 36:
    case 37:
    case 40:
    case 41:
    case 42:
    case 43:
    case 45:
    case 46:
      return 2;
    case 4:
    case 23:
    case 24:
    case 27:
      return 3;
    case 5:
      return 4;
    case 10:
      return 5;
    case 18:
    case 54:
    case 55:
      return 6;
    case 25:
      return 7;
    default:
      return 0;
  }
}

std::uint32_t ColourOfKind(int kind) {
  static constexpr std::uint32_t colours[kStyleCount] = {0x000000, 0x0000FF, 0x7800C8, 0x007F00,
                                                         0x7F0000, 0x00007F, 0x000096, 0x009300};
  return colours[StyleOfKind(kind)];
}

// `offset` counts characters. In "é\nab", offset 3 is the "b": one line down, column 1. An offset
// past the end gives the end of the text.
SLineColumn OffsetToLineColumn(std::string_view text, int offset) {
  SLineColumn out;
  int chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsContinuation(c)) continue;
    if (chars == offset) return out;
    ++chars;
    if (c == '\n') {
      ++out.line;
      out.column = 0;
    } else {
      ++out.column;
    }
  }
  return out;
}

// Turns a position counted from 1 into a range from 0 whose end is excluded: position 5 with
// length 3 gives 4 to 7. A position of 0 or less starts at 0, and a negative length gives an empty
// range.
SCharRange FaultyPart(int position, int length) {
  const int first = position > 0 ? position - 1 : 0;
  return {first, first + (length > 0 ? length : 0)};
}

// Counts the CRs before `position`: in "a\r\nb", 3 becomes 2. Only the scan is limited to the
// text; the position itself is not clamped.
int PositionWithoutReturns(std::string_view script, int position) {
  const std::size_t p =
      position < 0 ? 0 : std::min(static_cast<std::size_t>(position), script.size());
  int returns = 0;
  for (std::size_t i = 0; i < p; ++i)
    if (script[i] == '\r') ++returns;
  return position - returns;
}

int CharCount(std::string_view text) {
  int n = 0;
  for (char c : text)
    if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

int ByteOfChar(std::string_view text, int chars) {
  if (chars <= 0) return 0;
  return static_cast<int>(nuvtext::Utf8Offset(text, static_cast<std::size_t>(chars)));
}

// A byte offset inside a character counts that character as passed, since its first byte lies
// before the cut: byte 1 of "é" gives 1.
int CharOfByte(std::string_view text, int byte) {
  if (byte <= 0) return 0;
  return CharCount(text.substr(0, std::min(static_cast<std::size_t>(byte), text.size())));
}

std::string ToLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair so that it gives one line end; a lone CR gives one too.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The bare shortcut is used only when it can stand as a keyword and is not already taken by the
// language; otherwise carets set it apart.
std::string QuestionInsertText(const std::string& shortcut, bool useQuestionObject) {
  if (!useQuestionObject) return "??" + shortcut + "??";
  if (CNuvraLanguage::IsValidKeyword(shortcut) && !CNuvraLanguage::IsRegisteredKeyword(shortcut))
    return shortcut;
  return "^" + shortcut + "^";
}

// `value` matters for kinds 20 and 39 only, where it selects the variant. Kinds without a label
// give an empty string.
std::string DebuggerTypeText(int kind, double value) {
  switch (kind) {
    case 1:
    case 2:
    case 12:
      return "Opérateur";
    case 3:
    case 7:
    case 8:
    case 10:
      return "Valeur";
    case 4:
    case 6:
    case 23:
    case 24:
    case 27:
      return "Question";
    case 9:
    case 11:
      return "Fonction";
    case 13:
    case 14:
    case 15:
      return "Valeur dynamique";
    case 16:
    case 17:
      return "Autre";
    case 18:
      return "Variable";
    case 19:
      return "Init FOR";
    case 20:
      switch (static_cast<int>(value)) {
        case 0:
          return "Sortie FOR?";
        case 1:
          return "If variable = X then aller à";
        case 2:
          return "Incrementer variable";
        case 3:
          return "Aller à";
        case 4:
          return "If X not Vrai Then aller à";
        default:
          return {};
      }
    case 28:
      return "Propriété";
    case 29:
      return "Dim variable";
    case 30:
      return "Set variable = X";
    case 39:
      return value == 1 ? "WriteEncoded" : value == 0 ? "Write" : "";
    case 54:
      return "Fonction utilisateur";
    case 55:
      return "Module";
    default:
      return {};
  }
}

SCheckOutcome CheckScriptText(CNuvraLanguage& language, const std::string& text,
                              bool numberRequired, bool setsAllowed) {
  SCheckOutcome out;
  CPrecompiledScript compiled;
  int code = 0, position = 0, length = 0;
  std::unique_ptr<CToken> result;
  if (language.VerifyScript(text, compiled, code, position, length, result)) {
    // A script that yields no result token counts as kind 0, which is refused when a number is
    // required.
    const int kind = result ? result->m_kind : 0;
    // The set case comes first to get its own message; a set that reaches the next test is an
    // allowed one.
    if (numberRequired && !setsAllowed && kind == kTokSet) {
      out.message = "Le résultat doit être un nombre (pas un ensemble)";
    } else if (numberRequired && kind != kTokNumber && kind != kTokSet) {
      out.message = "Le résultat doit être un nombre";
    } else {
      out.ok = true;
      out.message = "Pas d'erreur !";
    }
    return out;
  }
  // Only a text that is really blank is treated as empty. The same code for a text with other
  // characters falls through to the ordinary error.
  if (code == nuvscript::kErrEmpty && text.find_first_not_of(" \t\r\n") == std::string::npos) {
    out.ok = !numberRequired;
    out.message = numberRequired ? "Condition vide" : "Pas d'erreur !";
    return out;
  }
  out.message = ScriptErrorText(code);
  out.selects = true;
  out.part = FaultyPart(position, length);
  return out;
}

const SFunctionMenu& FunctionMenu() {
  static const SFunctionMenu menu = [] {
    SFunctionMenu m;
    m.alphabetical = {{"A-F", {}}, {"G-L", {}}, {"M-Q", {}}, {"R-Z", {}}};
    for (const SBuiltin& b : ScriptBuiltins()) {
      // The limits match the range of menu ids that the script dialogs bind; a command outside it
      // would never reach them.
      if (b.command < 3000 || b.command > 3200 || !b.insert) continue;
      const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(b.insert[0])));
      // "G" goes to the second group and "R" to the last. A character before "A" lands in the
      // first group and one after "Z" in the last.
      const int group = first <= 'F' ? 0 : first <= 'L' ? 1 : first <= 'Q' ? 2 : 3;
      m.alphabetical[static_cast<std::size_t>(group)].commands.push_back(b.command);
    }
    // Unlike the groups above, this list is kept by hand, so a new function appears by type only
    // once it is added here.
    m.byType = {
        {"Closed manipulation",
         {3031, 3032, 3033, 3034, 3035, 3037, 3038, 3039, 3042, 3047, 3121, 3131, 3134, 3137}},
        {"Date", {3007, 3010, 3036, 3081, 3086, 3087, 3089, 3128, 3132, 3139, 3140, 3141}},
        {"Field", {3001, 3004, 3005, 3053, 3054, 3044, 3085, 3096, 3124, 3125, 3129}},
        {"Logical and mathematical",
         {3000, 3002, 3003, 3011, 3041, 3080, 3083, 3084, 3088, 3091, 3093, 3133, 3135}},
        {"Questionnaire",
         {3017, 3006, 3008, 3009, 3048, 3049, 3092, 3094, 3095, 3145, 3146, 3147, 3144, 3126,
          3127}},
        {"String", {3012, 3030, 3040, 3045, 3046, 3050, 3051, 3082, 3122, 3123, 3143, 3136, 3138}},
        {"Miscellaneous", {3013, 3014, 3015, 3016, 3055, 3090, 3120, 3130, 3142}},
    };
    return m;
  }();
  return menu;
}

// An unknown command, or one without insert text, gives an empty string, which the dialogs take as
// nothing to insert.
std::string FunctionInsertText(int command) {
  for (const SBuiltin& b : ScriptBuiltins())
    if (b.command == command && b.insert) return b.insert;
  return {};
}

}  // namespace duvodi::scripts
