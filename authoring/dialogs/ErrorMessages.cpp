/*
 * Loads the error texts of a questionnaire into a grid of strings, edits them there and turns the
 * result into a map of custom messages. The constructor copies the texts, so edits through EndEdit
 * leave the questionnaire as it was. Collect compares the cells with the questionnaire and with
 * the standard texts, and ApplyErrorMessages later writes the collected map into a questionnaire.
 */
#include "authoring/dialogs/ErrorMessages.h"

#include "nuvcmn/Language.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

CErrorMessageTable::CErrorMessageTable(const CQuestionnaire& questionnaire) : m_questionnaire(questionnaire) {
  for (int i = 0; i < questionnaire.GetLanguageCount(); ++i) m_languages.push_back(questionnaire.GetLanguage(i).GetId());
  // KindOfRow finds a kind as row + 2, so rows must be added in order of kind, without gaps, from
  // a first kind of 2.
  for (int kind = CQuestionnaire::kFirstErrorKind; kind <= CQuestionnaire::kLastErrorKind; ++kind) {
    std::vector<std::string> row;
    for (std::uint32_t language : m_languages) row.push_back(questionnaire.GetErrorMessage(language, kind));
    m_cells.push_back(std::move(row));
  }
}

const std::string& CErrorMessageTable::GetText(int row, int column) const {
  return m_cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

std::string CErrorMessageTable::GetStandard(int row, int column) const {
  return CQuestionnaire::GetStandardErrorMessage(GetLanguage(column), KindOfRow(row));
}

bool CErrorMessageTable::IsStandard(int row, int column) const { return GetText(row, column) == GetStandard(row, column); }

std::string CErrorMessageTable::BeginEdit(int row, int column) const {
  return IsStandard(row, column) ? std::string() : GetText(row, column);
}

void CErrorMessageTable::EndEdit(int row, int column, const std::string& text) {
  std::string& cell = m_cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
  cell = text.empty() ? GetStandard(row, column) : text;
}

bool CErrorMessageTable::Collect(std::map<std::int32_t, std::string>& custom) const {
  custom.clear();
  bool changed = false;
  for (int row = 0; row < GetRowCount(); ++row)
    for (int column = 0; column < GetColumnCount(); ++column) {
      const int kind = KindOfRow(row);
      const std::uint32_t language = GetLanguage(column);
      const std::string& text = GetText(row, column);
      // A custom text put back to the standard one counts as a change here but gets no entry
      // below.
      if (text != m_questionnaire.GetErrorMessage(language, kind)) changed = true;
      // Language 1036 and kind 5 give the key 103605, which ApplyErrorMessages splits again with /
      // 100 and % 100. Kinds must therefore stay below 100.
      if (text != CQuestionnaire::GetStandardErrorMessage(language, kind))
        custom[static_cast<std::int32_t>(language) * 100 + kind] = text;
    }
  return changed;
}

void ApplyErrorMessages(CQuestionnaire& questionnaire, const std::map<std::int32_t, std::string>& custom) {
  // A fresh questionnaire receives the messages first, so a text missing from the map is not among
  // those copied over.
  CQuestionnaire messages;
  for (const auto& [key, text] : custom)
    messages.SetCustomErrorMessage(static_cast<std::uint32_t>(key / 100), key % 100, text);
  questionnaire.CopyErrorMessagesInformation(messages);
}

}  // namespace duvodi
