// Questions removed from a survey by a list of shortcuts in an XML file;
// the questionnaire and the removed questions' answers go in one save.
#include <memory>

#include "nuvcmn/Markup.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {

bool CMergeSurvey::ReadDeletionFile(const std::string& path, std::vector<std::string>& shortcuts,
                                    std::string& error) {
  shortcuts.clear();
  std::string bytes;
  if (!platform::files::ReadFile(path, bytes, &error)) {
    // The file layer words its own cause: quoted after what failed.
    error = error.empty() ? ToolsText(64322, {path}) : ToolsText(64323, {path, error});
    return false;
  }
  // A list of shortcuts, never near this size: a larger file is no such list.
  constexpr std::size_t kLargest = 16u << 20;
  if (bytes.size() > kLargest) {
    error = "Fichier XML invalide";
    return false;
  }
  std::string text;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    std::string_view body(bytes);
    body.remove_prefix(2);
    // The text ends at its first NUL character; a file cut short that way is refused.
    std::size_t units = 0;
    while (units * 2 + 1 < body.size() && (body[units * 2] != '\0' || body[units * 2 + 1] != '\0'))
      ++units;
    if (static_cast<long>(units) < static_cast<long>(bytes.size() / 2) - 20) {
      error = "Fichier XML invalide";
      return false;
    }
    text = platform::encoding::Utf16leToUtf8(body.substr(0, units * 2));
  } else if (platform::encoding::IsValidUtf8(bytes)) {
    // A UTF-8 file's accented shortcuts are found as they are written.
    text = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  } else {
    text = platform::encoding::AnsiToUtf8(bytes);
  }
  CMarkup xml;
  if (!xml.SetDoc(text)) {
    error = "Fichier XML invalide";
    return false;
  }
  if (!xml.FindElem("SuppressedVariables")) {
    error.clear();  // another document: nothing to remove, nothing said
    return false;
  }
  xml.IntoElem();
  while (xml.FindElem("SuppressedVariable")) shortcuts.push_back(xml.GetData());
  return true;
}

bool CMergeSurvey::DeleteVariables(const CToolsData& source, const std::string& path,
                                   int& removed) {
  removed = 0;
  m_notFound.clear();
  if (source.GetSourceType() != CToolsData::questionnaireFile)
    return Fail("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.");
  std::vector<std::string> shortcuts;
  std::string error;
  if (!ReadDeletionFile(path, shortcuts, error)) return Fail(error);
  // The removals are made on a copy: a save that fails leaves both the
  // file and the open questionnaire as they were.
  CQuestionnaire& original = *source.GetQuestionnaire();
  CQuestionnaire q(original);
  q.CreateMapQuestionResponseToDelete();
  for (const std::string& shortcut : shortcuts) {
    const int index = q.FindQuestionByShortcut(shortcut);
    if (index < 0) {
      m_notFound.push_back(shortcut);
      continue;
    }
    const int count = q.DonnerNbreSousQuestion(index) + 1;
    for (int k = 0; k < count; ++k) q.RemoveQuestion(index);
    removed += count;
  }
  CDBStructure store(source.GetSurveyPath());
  if (!store.Open(false) || !store.DoSaveQuestionnaire(q)) return Fail(store.GetLastError());
  store.Close();
  q.PreparerSaisie();
  original = q;
  return true;
}

}  // namespace nuvratools
