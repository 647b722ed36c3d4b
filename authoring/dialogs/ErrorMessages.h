// The table behind the error-messages dialog: one row per error kind of the
// interview, one column per questionnaire language, each cell the text the
// questionnaire has now, and the rules of editing a cell and of OK.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CQuestionnaire;

namespace duvodi {

class CErrorMessageTable {
 public:
  // Rows are the kinds 2 to 26, columns the questionnaire's languages in order.
  explicit CErrorMessageTable(const CQuestionnaire& questionnaire);

  int GetRowCount() const { return static_cast<int>(m_cells.size()); }
  int GetColumnCount() const { return static_cast<int>(m_languages.size()); }
  static int KindOfRow(int row) { return row + 2; }
  std::uint32_t GetLanguage(int column) const { return m_languages.at(static_cast<std::size_t>(column)); }
  const std::string& GetText(int row, int column) const;
  // True when the cell shows the standard text (drawn grey, else blue).
  bool IsStandard(int row, int column) const;
  std::string GetStandard(int row, int column) const;

  // The editor of a standard cell starts empty.
  std::string BeginEdit(int row, int column) const;
  // An empty text, or the standard one, puts the standard text back.
  void EndEdit(int row, int column, const std::string& text);

  // OK: every customised text keyed language × 100 + kind. True when some
  // cell differs from the questionnaire's text (else OK changes nothing).
  bool Collect(std::map<std::int32_t, std::string>& custom) const;

 private:
  const CQuestionnaire& m_questionnaire;
  std::vector<std::uint32_t> m_languages;
  std::vector<std::vector<std::string>> m_cells;  // [row][column]
};

// What OK does with the dialog's texts: the questionnaire's custom messages
// become exactly those.
void ApplyErrorMessages(CQuestionnaire& questionnaire, const std::map<std::int32_t, std::string>& custom);

}  // namespace duvodi
