/*
 * Keeps a working copy of a questionnaire's languages for the dialog to edit, and fills in
 * captions missing in the reference language. The rows shown are indexes into m_working, so a
 * language can leave the list without moving the others. Insert and Delete both end in
 * MarkDefault(-1), which leaves a non-empty list with one default. The list only reads the
 * questionnaire it is built from; FillMissingCaptions is the part that writes to one.
 */
#include "authoring/properties/LanguageList.h"

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

CLanguageList::CLanguageList(const CQuestionnaire& questionnaire) : m_currentLanguage(questionnaire.GetCurrentLanguage()) {
  for (int i = 0; i < questionnaire.GetLanguageCount(); ++i) {
    m_working.push_back(std::make_unique<CLanguage>(questionnaire.GetLanguage(i)));
    m_rows.push_back(i);
  }
}

int CLanguageList::FindRow(std::uint32_t id) const {
  for (int row = 0; row < RowCount(); ++row)
    if (Row(row).GetId() == id) return row;
  return -1;
}

// With -1, flags 0,1,0,1 become 0,1,0,0: the first flagged row is kept and later ones are cleared.
// If no flag is left, as after the default was deleted, the first row takes it. An empty list
// stays as it is.
void CLanguageList::MarkDefault(int row) {
  bool kept = false;
  for (int r = 0; r < RowCount(); ++r) {
    CLanguage& language = *m_working[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(r)])];
    if (row >= 0) {
      language.SetDefault(r == row);
    } else if (language.IsDefault()) {
      if (kept) language.SetDefault(false);
      kept = true;
    }
  }
  bool any = false;
  for (int r = 0; r < RowCount(); ++r) any = any || Row(r).IsDefault();
  if (!any && RowCount() > 0) m_working[static_cast<std::size_t>(m_rows.front())]->SetDefault(true);
}

bool CLanguageList::Insert(std::uint32_t id, std::string& message) {
  if (FindRow(id) >= 0) {
    message = "Cette langue est déjà présente";
    return false;
  }
  m_working.push_back(std::make_unique<CLanguage>(id));
  // The index is the entry's place in m_working, not its row: with three working entries and
  // m_rows {0, 2}, the result is {0, 2, 3}.
  m_rows.push_back(static_cast<int>(m_working.size()) - 1);
  MarkDefault(-1);
  m_modified = true;
  return true;
}

void CLanguageList::Delete(int row) {
  if (row < 0 || row >= RowCount()) return;
  // Only the row goes. The entry stays in m_working, because erasing it would shift the indexes
  // held by later rows.
  m_rows.erase(m_rows.begin() + row);
  MarkDefault(-1);
  m_modified = true;
}

bool CLanguageList::Validate(int selectedRow, std::string& message) const {
  if (RowCount() == 0) {
    message = "Vous devez spécifier au moins une langue";
    return false;
  }
  if (selectedRow < 0 || selectedRow >= RowCount()) {
    message = "Sélectionnez une langue";
    return false;
  }
  return true;
}

namespace {

// The last non-empty text of the list, or "".
std::string LastNonEmpty(const std::vector<std::string>& texts) {
  std::string last;
  for (const std::string& text : texts)
    if (!text.empty()) last = text;
  return last;
}

}  // namespace

void FillMissingCaptions(CQuestionnaire& questionnaire) {
  const std::uint32_t language = questionnaire.m_referenceLanguage;
  for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
    CQuestion* question = questionnaire.GetAdrQuestion(i);
    CDWordArray languages;
    std::vector<std::string> longs, shorts;
    question->GetAllLocalisedTexts(languages, longs, shorts);
    // Long and short captions are completed independently, each from its own kind of text. When no
    // language has a text, nothing is written.
    if (question->GetLocalisedLongCaption(language).empty()) {
      if (const std::string text = LastNonEmpty(longs); !text.empty()) question->SetLocalisedLongCaption(language, text);
    }
    if (question->GetLocalisedShortCaption(language).empty()) {
      if (const std::string text = LastNonEmpty(shorts); !text.empty()) question->SetLocalisedShortCaption(language, text);
    }
    for (int r = 0; r < question->GetNbreModalite(); ++r) {
      CModalite* response = question->GetAdrModalite(r);
      if (!response->GetLocalisedShortCaption(language).empty()) continue;
      CDWordArray responseLanguages;
      std::vector<std::string> texts;
      response->GetAllLocalisedTexts(responseLanguages, texts);
      if (const std::string text = LastNonEmpty(texts); !text.empty()) response->SetLocalisedShortCaption(language, text);
    }
  }
}

}  // namespace duvodi
