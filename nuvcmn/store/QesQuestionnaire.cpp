// CQuestionnaire's .qes side: ReadFromQesFormat, SaveToQesFormat, SauverEcrans.
#include <algorithm>
#include <filesystem>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/InterviewLayout.h"
#include "nuvcmn/store/StoreInternal.h"

// `language`: the language of the messages (0 keeps it) and, for files
// without a language table, the questionnaire's one language.
bool CQuestionnaire::ReadFromQesFormat(const std::string& path, bool f1, bool f2, bool f3, bool f4,
                                       bool f5, std::uint32_t language, bool last) {
  // Done before the first check, so that even a failure to find the file is reported in the
  // requested language.
  if (language != 0) SetMessageLanguage(language);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    SetLastError(QuestionnaireError::CannotOpen, path);
    return false;
  }
  CDBStructure store(path);
  if (!store.Open(true)) {
    if (store.GetLastCase() != platform::jet::FailCase::kOther)
      SetLastErrorAsWorded(QuestionnaireError::CannotOpen, store.GetLastError());
    else
      SetLastError(QuestionnaireError::CannotOpen, store.GetLastError());
    return false;
  }
  if (!store.IsExistingTable(nuv::qes::kQuestionnaire)) {
    SetLastError(QuestionnaireError::NotQuestionnaire, path);
    return false;
  }
  // Everything is read into a separate questionnaire that replaces this one only after each part
  // has loaded, so a failed read leaves the present content in place.
  CQuestionnaire q;
  q.SetTemporaryPath(GetTemporaryPath());
  // Parts the caller did not ask for are named here and passed to ReadOtherParts, which receives
  // them as the set to leave out.
  std::set<std::string> skip;
  if (!f3) skip.insert("Routings");
  if (!f4) skip.insert({"Screens", "ScreenGroups"});
  if (!f5) skip.insert("InternetOptions");
  bool ok = store.LirePropriete(q) && store.ReadLanguages(q);
  // This has to follow ReadLanguages, as only then is it known that the file brought no language
  // of its own.
  if (ok && q.GetLanguageCount() == 0 && language != 0) {
    q.AddLanguage(std::make_unique<CLanguage>(language, true));
    q.SetCurrentLanguage(language);
  }
  // The chain stops at the first part that fails, so the store's last error below belongs to that
  // part. The flags f1 and f2 gate the two response readers, and last gates revisions and error
  // messages.
  ok = ok && store.LireQuestions(q, true) && (!f1 || store.LireModalites(q, true)) &&
       (!f2 || store.LireModalitesSemiOuvertes(q)) && store.ReadOtherParts(q, skip) &&
       (!last || (store.ReadRevisions(q) && store.ReadErrorMessages(q)));
  if (!ok) {
    if (store.GetLastCase() != platform::jet::FailCase::kOther)
      SetLastErrorAsWorded(QuestionnaireError::StoreUnavailable, store.GetLastError());
    else
      SetLastError(QuestionnaireError::StoreUnavailable, store.GetLastError());
    return false;
  }
  // New ids go above every code of the file, deleted rows included (the
  // header read last may hold lower counters).
  std::int32_t highestQuestion = 0, highestResponse = 0;
  if (store.GetHighestCodes(highestQuestion, highestResponse)) {
    // Taking the larger value means a counter is never lowered: with a header counter of 40 and a
    // highest code of 57, the counter becomes 57.
    q.m_lastQuestionId = std::max(q.m_lastQuestionId, highestQuestion);
    q.m_lastResponseId = std::max(q.m_lastResponseId, highestResponse);
  }
  *this = std::move(q);
  // A newer file version is still a successful load: the result is true and the warning is left in
  // the last error for the caller to show.
  if (GetFileVersion() > kNewestFileVersion)
    SetLastError(QuestionnaireError::Warnings,
                 InMessageLanguage("écrit par une version plus récente du format", "written by a newer file version"));
  else
    ClearLastError();
  return true;
}

bool CQuestionnaire::SaveToQesFormat(const std::string& path, int) {
  std::error_code ec;
  // Remembered before the store touches the path, because it decides both between opening and
  // creating and whether a failed save may delete the file.
  bool existed = std::filesystem::exists(path, ec);
  CDBStructure store(path);
  if (existed ? !store.Open(false) : !store.CreateDatabase(GetFileVersion())) {
    SetLastError(QuestionnaireError::CannotWrite, store.GetLastError());
    return false;
  }
  platform::jet::Database& db = store.GetDatabase();
  bool ok = false;
  try {
    db.BeginTrans();  // the parts' own transactions nest in this one
    ok = store.DoSaveQuestionnaire(*this) && store.DoSaveSemiOpens(*this) &&
         store.DoSaveFilters(*this) && store.SauverEcrans(*this) &&
         store.SaveInternetSettings(*this) && store.SaveErrorMessages(*this) &&
         store.SaveAllRevisions(*this);
    // One commit covers all the parts, so an existing file gets either the whole questionnaire or
    // none of it.
    if (ok)
      db.CommitTrans();
    else
      db.Rollback();
  } catch (const std::exception& e) {
    ok = false;
    // The level is checked because the exception may have come from BeginTrans itself, with no
    // transaction to roll back.
    if (db.TransactionLevel() > 0) db.Rollback();
  }
  std::string error = store.GetLastError();
  // Closed before the removal below, since Windows can refuse to delete a file that is still open;
  // the error text was copied beforehand.
  store.Close();
  if (!ok) {
    // Only a file created by this call is removed; one that was there before stays.
    if (!existed) std::filesystem::remove(path, ec);
    SetLastError(QuestionnaireError::CannotWrite, error);
    return false;
  }
  ClearLastError();
  return true;
}

// Saves the screens alone into an existing store: unlike SaveToQesFormat, it neither creates a
// database nor opens a transaction around the write.
bool CQuestionnaire::SauverEcrans(const std::string& path, bool) {
  CDBStructure store(path);
  if (!store.Open(false) || !store.SauverEcrans(*this)) {
    SetLastError(QuestionnaireError::CannotWrite, store.GetLastError());
    return false;
  }
  return true;
}
