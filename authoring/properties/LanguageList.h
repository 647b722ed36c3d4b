// The rules of the languages dialog without its window, and the completion
// of the captions a language change left empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/Language.h"
#include "nuvcmn/Objet.h"

class CQuestionnaire;

namespace duvodi {

// The languages being edited: a working array and the rows shown over it.
class CLanguageList {
 public:
  explicit CLanguageList(const CQuestionnaire& questionnaire);
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  const CLanguage& Row(int row) const { return *m_working[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])]; }
  int FindRow(std::uint32_t id) const;
  // Keeps exactly one default: that row's language, or with -1 the first
  // listed one already flagged (the first row when none is).
  void MarkDefault(int row);
  // False with the message when the language is already listed.
  bool Insert(std::uint32_t id, std::string& message);
  void Delete(int row);
  void SetDefault(int row) { MarkDefault(row); m_modified = true; }
  // False with the message when OK must refuse.
  bool Validate(int selectedRow, std::string& message) const;
  bool IsModified() const { return m_modified; }
  std::uint32_t m_currentLanguage = 0;

 private:
  ObArray<CLanguage> m_working;
  std::vector<int> m_rows;
  bool m_modified = false;
};

// Completes the reference language's empty captions of every question and
// response from the last non-empty caption in another language.
void FillMissingCaptions(CQuestionnaire& questionnaire);

}  // namespace duvodi
