// The find-and-replace engine of the designer: a regular expression
// (ECMAScript grammar) over the shortcuts, captions and response captions
// of a questionnaire, matched on code points, with replacements that keep
// copies of the questions for the undo list. No windows here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CQuestionnaire;

namespace duvodi {

class CScreenAction;

// Where to look; the defaults are the dialog's first values.
struct CFindOptions {
  bool shortcuts = true;
  bool longCaptions = true;
  bool shortCaptions = true;
  bool responses = true;
  bool currentLanguageOnly = false;
  bool matchCase = false;
};

// One hit: positions and lengths count code points of the text.
struct CFound {
  enum Kind : int { kShortcut = 0, kLongCaption = 1, kShortCaption = 2, kResponse = 3 };
  int question = 0;
  int kind = kShortcut;
  int response = -1;  // kind 3 only
  std::uint32_t language = 0;
  int position = 0;
  int length = 0;
  // Set when a replace found the text changed so that the hit no longer matches.
  bool skipped = false;
};

// The find text as the expression searched: "??" stays literal, and a
// parenthesis without its partner is taken as a character.
std::string EscapeFindText(const std::string& text);

class CFindReplace {
 public:
  CFindReplace();
  ~CFindReplace();
  CFindReplace(const CFindReplace&) = delete;
  CFindReplace& operator=(const CFindReplace&) = delete;

  // Clears the hits and lists every match in question order. False with a
  // message in French when the expression does not compile or is too
  // complex for a text; the hits found before that stay listed.
  bool Search(const CQuestionnaire& questionnaire, const std::string& findText, const CFindOptions& options,
              std::string& error);
  const std::vector<CFound>& Hits() const { return m_hits; }
  std::vector<CFound>& Hits() { return m_hits; }

  // Replaces hit `index` with `replacement` ($&, $1, $`, $' as ECMAScript
  // has them), the expression compiled again from `findText`. A hit whose
  // text no longer matches at its place is marked skipped and nothing
  // changes. True when the question changed: the copy taken before is
  // appended to `records` as a question record (unless `records` already
  // holds one of that question), and the later hits of the same text move
  // by the change of length.
  bool Replace(CQuestionnaire& questionnaire, int index, const std::string& findText, const std::string& replacement,
               std::vector<std::unique_ptr<CScreenAction>>& records, std::string& error);

  // The text a hit points into, as it is now ("" when gone).
  static std::string TextOf(const CQuestionnaire& questionnaire, const CFound& hit);

 private:
  struct SExpression;
  bool Compile(const std::string& findText, std::string& error);
  // False when the expression is too complex for the text.
  bool SearchText(const std::string& text, CFound base);

  std::vector<CFound> m_hits;
  CFindOptions m_options;
  std::unique_ptr<SExpression> m_expression;
};

// Code points of UTF-8 text (malformed bytes become U+FFFD) and back.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace duvodi
