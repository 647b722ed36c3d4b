// CRTFImport: a word-processor document saved as RTF made into questions:
// a paragraph whose style is named "Question" becomes an open question, a
// paragraph whose style is named "Réponse" (or a synonym) the responses of
// the last question, one per line; all other text is ignored.
//
// One pass over the bytes with an explicit stack of groups: nesting deeper
// than kMaxDepth, a \bin longer than the rest of the file, or unbalanced
// braces stop the read with a message naming the line; what was read
// before stays in the questionnaire. Text is decoded to UTF-8: \uN (with
// its \ucN fallback skipped, surrogate pairs joined), \'XX and 8-bit bytes
// through the code page of the current font's character set, or the
// document's \ansicpg.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

class CQuestion;
class CQuestionnaire;

namespace duvodi {

class CRTFImport {
 public:
  static constexpr int kMaxDepth = 256;

  explicit CRTFImport(CQuestionnaire& questionnaire);
  virtual ~CRTFImport();

  // False only when the file cannot be read ("Ne peut pas ouvrir le fichier
  // '%s'" shown). A parse error leaves its message in GetError.
  bool ImportFile(const std::string& path);
  // The same on the document's bytes; bytes that do not open with "{\rtf"
  // are no document (an error, nothing read).
  void ImportText(std::string_view bytes);
  const std::string& GetError() const { return m_error; }

  // 1 question, 2 response, 0 any other style name.
  static int StyleKind(std::string_view name);

 private:
  friend class CRTFParser;
  void FlushParagraph(int kind, std::string& text);
  CQuestion* NewQuestion(const std::string& text, bool open);

  std::string m_error;
  std::map<std::string, std::int16_t> m_styleKinds;
  CQuestionnaire& m_questionnaire;
  CQuestion* m_current = nullptr;
  // The shortcuts taken: the questionnaire's lookups are rebuilt after each
  // added question, so asking it for each new one would be quadratic.
  std::set<std::string> m_shortcuts;
};

}  // namespace duvodi
