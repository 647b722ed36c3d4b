/*
 * Searches the texts of a questionnaire with a Boost regular expression and replaces single hits.
 * Search stores the options, compiles the expression and passes the chosen texts one by one to
 * SearchText, which appends to m_hits. Replace takes an index into that list, checks the hit
 * against the present text, changes the question and shifts the later hits of the same text. It
 * relies on the order in which Search lists the hits, both for shifting and for keeping one undo
 * copy per question. Texts are UTF-8 outside and wide strings while matching, so that positions
 * count code points.
 */
#include "authoring/dialogs/FindReplace.h"

#include <boost/regex.hpp>

#include <cwctype>
#include <exception>
#include <utility>

#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/encoding/TextEncoding.h"

namespace duvodi {

namespace {

// Case folding that does not depend on the process locale: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic, where the captions' letters are.
wchar_t Fold(wchar_t c) {
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
  // É, 0xC9, becomes 0xE9. 0xD7 is the multiplication sign, which sits among the capitals but has
  // no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 32);
  // Capitals are even here and the small letter follows, so setting the low bit folds the capital
  // and leaves the small letter alone: 0x100 and 0x101 both give 0x101.
  if (c >= 0x100 && c <= 0x137) return static_cast<wchar_t>(c | 1);
  // In this stretch the capitals are the odd codes, so 0x139 goes up to 0x13A and an even code
  // stays.
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? static_cast<wchar_t>(c + 1) : c;
  if (c >= 0x14A && c <= 0x177) return static_cast<wchar_t>(c | 1);
  // The small form of this capital lies back in Latin-1, out of reach of the pair rules.
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? static_cast<wchar_t>(c + 1) : c;
  // 0x3A2 is an unassigned code in the middle of the Greek capitals.
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<wchar_t>(c + 32);
  // These capitals lie 80 below their small letters, not 32: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return static_cast<wchar_t>(c + 80);
  if (c >= 0x410 && c <= 0x42F) return static_cast<wchar_t>(c + 32);
  if (c >= 0x460 && c <= 0x4FF) return static_cast<wchar_t>(c | 1);
  return c;
}

// Makes Boost fold case with Fold when it ignores case. The functions hide those of the base class
// and are not virtual, so they take effect because CExpression names this type as its traits
// argument.
struct CFoldTraits : boost::regex_traits<wchar_t> {
  wchar_t translate_nocase(wchar_t c) const { return Fold(c); }
  wchar_t translate(wchar_t c, bool icase) const { return icase ? Fold(c) : c; }
  wchar_t translate(wchar_t c) const { return c; }
};

using CExpression = boost::basic_regex<wchar_t, CFoldTraits>;
using CMatch = boost::match_results<std::wstring::const_iterator>;

std::string CompileMessage(const boost::regex_error& error) {
  using namespace boost::regex_constants;
  switch (error.code()) {
    case error_paren: return "Expression incorrecte : une parenthèse n'est pas fermée.";
    case error_brack: return "Expression incorrecte : un crochet n'est pas fermé.";
    case error_brace: return "Expression incorrecte : une accolade n'est pas fermée.";
    case error_badbrace: return "Expression incorrecte : répétition entre accolades invalide.";
    case error_range: return "Expression incorrecte : intervalle de caractères invalide.";
    case error_escape: return "Expression incorrecte : caractère d'échappement invalide.";
    case error_badrepeat: return "Expression incorrecte : une répétition (*, +, ?) ne suit aucun caractère.";
    case error_complexity:
    case error_stack: return "Expression trop complexe.";
    default: return "Expression incorrecte.";
  }
}

constexpr const char* kTooComplex = "L'expression est trop complexe pour le texte de la question %s : recherche arrêtée.";

std::string TooComplex(const std::string& shortcut) {
  std::string text = kTooComplex;
  text.replace(text.find("%s"), 2, shortcut);
  return text;
}

// The search goes on after the inserted text. Without that, replacing "(" by "\(" would find its
// own parenthesis again and never end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

struct CFindReplace::SExpression {
  CExpression expression;
};

std::wstring WideFromUtf8(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    // NextCodePoint has to move pos forward even when it fails, or this loop would not end.
    if (!platform::encoding::NextCodePoint(text, pos, cp)) cp = 0xFFFD;
    // One element per code point is what makes an index in the wide string a code point position;
    // it needs a wchar_t that holds any code point, as on Linux.
    out.push_back(static_cast<wchar_t>(cp));
  }
  return out;
}

std::string Utf8FromWide(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) platform::encoding::AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

std::string EscapeFindText(const std::string& text) {
  std::string out = text;
  ReplaceAll(out, "??", "\\?\\?");
  // The test is whether each kind of parenthesis occurs at all, not whether they pair up: "f(x"
  // becomes "f\(x", while "(a)" stays a group.
  const bool opens = out.find('(') != std::string::npos, closes = out.find(')') != std::string::npos;
  if (opens && !closes) ReplaceAll(out, "(", "\\(");
  if (closes && !opens) ReplaceAll(out, ")", "\\)");
  return out;
}

// Constructor and destructor are defined here, where SExpression is complete, because the
// unique_ptr member needs the whole type to delete it.
CFindReplace::CFindReplace() = default;
CFindReplace::~CFindReplace() = default;

// Case matching comes from m_options, so Search has to store its options before it calls this.
bool CFindReplace::Compile(const std::string& findText, std::string& error) {
  boost::regex_constants::syntax_option_type flags = boost::regex_constants::ECMAScript;
  if (!m_options.matchCase) flags |= boost::regex_constants::icase;
  try {
    auto compiled = std::make_unique<SExpression>();
    compiled->expression.assign(WideFromUtf8(EscapeFindText(findText)), flags);
    m_expression = std::move(compiled);
    return true;
  } catch (const boost::regex_error& e) {
    error = CompileMessage(e);
  } catch (const std::exception&) {
    error = "Expression incorrecte.";
  }
  // After a failure no expression remains, so an earlier one cannot be used by mistake.
  m_expression.reset();
  return false;
}

bool CFindReplace::SearchText(const std::string& text, CFound base) {
  const std::wstring wide = WideFromUtf8(text);
  auto from = wide.cbegin();
  CMatch match;
  try {
    // match_not_null refuses empty matches, so every hit moves from forward and the loop ends. For
    // example "a*" on "baa" gives one hit at position 1 with length 2 and none of length 0.
    while (from <= wide.cend() && boost::regex_search(from, wide.cend(), match, m_expression->expression,
                                                      boost::match_default | boost::match_not_null)) {
      CFound hit = base;
      // Measured from the start of the whole text, not from the point where this round of the
      // search began.
      hit.position = static_cast<int>(match[0].first - wide.cbegin());
      hit.length = static_cast<int>(match[0].length());
      m_hits.push_back(hit);
      from = match[0].second;
    }
  } catch (const std::runtime_error&) {
    // Boost throws a runtime_error when a match takes too much work. Hits already added stay in
    // the list.
    return false;
  }
  return true;
}

// Within a question the order is shortcut, long captions, short captions, then responses, one text
// at a time. Hits of the same text are thus neighbours and hits of the same question follow each
// other, which Replace depends on.
bool CFindReplace::Search(const CQuestionnaire& questionnaire, const std::string& findText,
                          const CFindOptions& options, std::string& error) {
  m_hits.clear();
  m_options = options;
  if (!Compile(findText, error)) return false;
  const std::uint32_t current = questionnaire.GetCurrentLanguage();
  for (int q = 0; q < questionnaire.GetNbreQuestion(); ++q) {
    const CQuestion& question = questionnaire.GetQuestion(q);
    auto search = [&](const std::string& text, int kind, int response, std::uint32_t language) {
      CFound base;
      base.question = q;
      base.kind = kind;
      base.response = response;
      base.language = language;
      if (SearchText(text, base)) return true;
      error = TooComplex(question.GetShortcut());
      return false;
    };
    if (options.shortcuts && !search(question.GetShortcut(), CFound::kShortcut, -1, current)) return false;
    CDWordArray languages;
    std::vector<std::string> longs, shorts;
    if (!options.currentLanguageOnly && (options.longCaptions || options.shortCaptions))
      question.GetAllLocalisedTexts(languages, longs, shorts);
    for (int kind : {CFound::kLongCaption, CFound::kShortCaption}) {
      if (!(kind == CFound::kLongCaption ? options.longCaptions : options.shortCaptions)) continue;
      if (options.currentLanguageOnly) {
        const std::string& text = kind == CFound::kLongCaption ? question.GetLongCaption() : question.GetShortCaption();
        if (!search(text, kind, -1, current)) return false;
        continue;
      }
      const auto& texts = kind == CFound::kLongCaption ? longs : shorts;
      // The two lists run in parallel, the text at i being in the language at i; the second bound
      // protects against a shorter text list.
      for (std::size_t i = 0; i < languages.size() && i < texts.size(); ++i)
        if (!texts[i].empty() && !search(texts[i], kind, -1, languages[i])) return false;
    }
    if (!options.responses) continue;
    for (int r = 0; r < question.GetNbreModalite(); ++r) {
      const CModalite& response = question.GetModalite(r);
      if (options.currentLanguageOnly) {
        if (!search(response.GetShortCaption(), CFound::kResponse, r, current)) return false;
        continue;
      }
      CDWordArray responseLanguages;
      std::vector<std::string> texts;
      response.GetAllLocalisedTexts(responseLanguages, texts);
      for (std::size_t i = 0; i < responseLanguages.size() && i < texts.size(); ++i)
        if (!texts[i].empty() && !search(texts[i], CFound::kResponse, r, responseLanguages[i])) return false;
    }
  }
  return true;
}

// Hits hold indexes, and questions or responses may have been removed since the search, so the
// indexes are checked before use.
std::string CFindReplace::TextOf(const CQuestionnaire& questionnaire, const CFound& hit) {
  if (hit.question < 0 || hit.question >= questionnaire.GetNbreQuestion()) return {};
  const CQuestion& question = questionnaire.GetQuestion(hit.question);
  switch (hit.kind) {
    case CFound::kShortcut: return question.GetShortcut();
    case CFound::kLongCaption: return question.GetLocalisedLongCaption(hit.language);
    case CFound::kShortCaption: return question.GetLocalisedShortCaption(hit.language);
    case CFound::kResponse:
      if (hit.response < 0 || hit.response >= question.GetNbreModalite()) return {};
      return question.GetModalite(hit.response).GetLocalisedShortCaption(hit.language);
    default: return {};
  }
}

// False with an empty error means the hit was passed over, and false with a message means the
// replacing itself failed. Callers use this to decide between going on and stopping.
bool CFindReplace::Replace(CQuestionnaire& questionnaire, int index, const std::string& findText,
                           const std::string& replacement, std::vector<std::unique_ptr<CScreenAction>>& records,
                           std::string& error) {
  if (index < 0 || index >= static_cast<int>(m_hits.size())) return false;
  CFound& hit = m_hits[static_cast<std::size_t>(index)];
  CQuestion* question = questionnaire.GetAdrQuestion(hit.question);
  const bool responseMissing =
      hit.kind == CFound::kResponse && (!question || hit.response < 0 || hit.response >= question->GetNbreModalite());
  if (!question || responseMissing || hit.kind < CFound::kShortcut || hit.kind > CFound::kResponse) {
    hit.skipped = true;
    return false;
  }
  const std::wstring text = WideFromUtf8(TextOf(questionnaire, hit));
  // The text may have changed since the search: a hit past its end, or one
  // the expression no longer matches, is left alone.
  if (hit.position < 0 || hit.length < 0 ||
      static_cast<std::size_t>(hit.position) + static_cast<std::size_t>(hit.length) > text.size()) {
    hit.skipped = true;
    return false;
  }
  // The find text may differ from the one searched, but the case option is still that of the last
  // Search.
  if (!Compile(findText, error)) return false;
  const std::wstring part = text.substr(static_cast<std::size_t>(hit.position), static_cast<std::size_t>(hit.length));
  std::wstring result;
  try {
    if (!boost::regex_search(part, m_expression->expression)) {
      hit.skipped = true;
      return false;
    }
    // Groups work within the hit: with "(\w+)-(\w+)" and "$2-$1", the hit "ab-cd" becomes "cd-ab".
    result = boost::regex_replace(part, m_expression->expression, WideFromUtf8(replacement));
  } catch (const std::runtime_error&) {
    error = TooComplex(question->GetShortcut());
    return false;
  }
  // In "the cat sat" a hit at 4 of length 3 keeps "the " before the result and " sat" after it.
  const std::string changed = Utf8FromWide(text.substr(0, static_cast<std::size_t>(hit.position)) + result +
                                           text.substr(static_cast<std::size_t>(hit.position + hit.length)));
  // The copy must be taken before the switch below changes the question, as it is what undo brings
  // back.
  std::unique_ptr<CQuestion> saved = question->Clone();
  switch (hit.kind) {
    case CFound::kShortcut: {
      const std::string old = question->GetShortcut();
      const std::uint32_t language = questionnaire.GetDefaultLanguage();
      const std::string& caption = question->GetLocalisedLongCaption(language);
      // The long caption in the default language follows the shortcut while it is empty or equal
      // to it; a caption of its own is left alone. The test needs the old shortcut, so it comes
      // before SetShortcut.
      if (caption.empty() || caption == old) question->SetLocalisedLongCaption(language, changed);
      question->SetShortcut(changed);
      break;
    }
    case CFound::kLongCaption: question->SetLocalisedLongCaption(hit.language, changed); break;
    case CFound::kShortCaption: question->SetLocalisedShortCaption(hit.language, changed); break;
    case CFound::kResponse:
      question->GetAdrModalite(hit.response)->SetLocalisedShortCaption(hit.language, changed);
      break;
  }
  // A run keeps one copy per question, the one taken before its first
  // change: the group swaps its records in order, so a second copy of the
  // same question would bring back a half-replaced text on undo.
  // The hits come in question order, so only the last record can hold this question.
  const bool kept = !records.empty() && records.back()->GetKind() == CScreenAction::kQuestions &&
                    records.back()->GetPositions().size() == 1 &&
                    records.back()->GetPositions()[0] == static_cast<std::uint32_t>(hit.question);
  ObArray<CObjet> copies;
  copies.push_back(std::move(saved));
  if (!kept)
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(copies),
                                                    CDWordArray{static_cast<std::uint32_t>(hit.question)}, 0));
  // Replacing 3 code points by 5 gives a shift of 2, so a later hit at 10 in the same text moves
  // to 12.
  const int shift = static_cast<int>(result.size()) - hit.length;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_hits.size(); ++i) {
    CFound& later = m_hits[i];
    // Hits of one text are neighbours, so the first hit of another text ends the shifting.
    if (later.question != hit.question || later.kind != hit.kind || later.response != hit.response ||
        later.language != hit.language)
      break;
    later.position += shift;
  }
  hit.skipped = false;
  return true;
}

}  // namespace duvodi
