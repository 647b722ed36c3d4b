// Character references decoded in the interviews' open answers and in the
// questionnaire's captions.
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "tools/dataops/CharacterReferences.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {
namespace {

// `text` decoded; true when it changed.
bool Decoded(std::string& text) {
  // Texts without "&#" leave here, before the copy and the comparison below are made.
  if (text.find("&#") == std::string::npos) return false;
  const std::string before = text;
  DecodeCharacterReferences(text);
  return text != before;
}

// Serves both the ordinary responses and the other-specify texts. Languages and texts are parallel
// lists, so the loop stops at the shorter one, and only captions that really changed are set
// again.
bool DecodeResponseCaptions(CModalite& r) {
  CDWordArray languages;
  std::vector<std::string> texts;
  r.GetAllLocalisedTexts(languages, texts);
  bool changed = false;
  for (std::size_t l = 0; l < languages.size() && l < texts.size(); ++l)
    if (Decoded(texts[l])) {
      r.SetLocalisedShortCaption(languages[l], texts[l]);
      changed = true;
    }
  return changed;
}

}  // namespace

// Changes q in place, so a caller that must be able to back out passes a copy.
bool CMergeSurvey::DecodeQuestionnaireCaptions(CQuestionnaire& q) {
  bool changed = false;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    CQuestion& question = *q.GetAdrQuestion(i);
    CDWordArray languages;
    std::vector<std::string> longs, shorts;
    question.GetAllLocalisedTexts(languages, longs, shorts);
    for (std::size_t l = 0; l < languages.size(); ++l) {
      // Long and short captions are each checked against their own length, as either list may be
      // shorter than the list of languages.
      if (l < longs.size() && Decoded(longs[l])) {
        question.SetLocalisedLongCaption(languages[l], longs[l]);
        changed = true;
      }
      if (l < shorts.size() && Decoded(shorts[l])) {
        question.SetLocalisedShortCaption(languages[l], shorts[l]);
        changed = true;
      }
    }
    for (int k = 0; k < question.GetNbreModalite(); ++k)
      if (DecodeResponseCaptions(*question.GetAdrModalite(k))) changed = true;
    for (int k = 0; k < question.GetSemiOpenCount(); ++k)
      if (DecodeResponseCaptions(*question.GetAdrSemiOpen(k))) changed = true;
  }
  return changed;
}

bool CMergeSurvey::TranslateCharacterReferencesInQuestionnaire(const CToolsData& source) {
  if (source.GetSourceType() != CToolsData::questionnaireFile)
    return Fail("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.");
  // Decoded on a copy: a save that fails leaves the file and the open
  // questionnaire as they were.
  CQuestionnaire& original = *source.GetQuestionnaire();
  CQuestionnaire q(original);
  DecodeQuestionnaireCaptions(q);
  bool semiOpens = false;
  // One question with other-specify texts is enough to require their separate save below, so the
  // search stops at the first.
  for (int i = 0; i < q.GetNbreQuestion() && !semiOpens; ++i)
    semiOpens = q.GetAdrQuestion(i)->GetSemiOpenCount() > 0;
  CDBStructure store(source.GetSurveyPath());
  if (!store.Open(false)) return Fail(store.GetLastError());
  {
    // The inner block ends the transaction's life before the store is closed.
    dataops::COuterTransaction transaction(store);
    std::string error;
    if (!store.DoSaveQuestionnaire(q) || (semiOpens && !store.DoSaveSemiOpens(q)))
      return Fail(store.GetLastError());
    if (!transaction.Commit(error)) return Fail(error);
  }
  store.Close();
  q.PreparerSaisie();
  // Assigned through the reference only after the commit, so the open questionnaire remains the
  // same object and takes the decoded captions once the file holds them.
  original = q;
  return true;
}

// Each interview is read, its open answers decoded, and written back only if one of them changed.
// An unreadable interview is noted in m_messages and skipped, while a failed write or a cancel
// ends the run before the commit.
bool CMergeSurvey::DecodeOpenAnswers(const CToolsData& source, int* written) {
  // Set to 0 first and filled in only after the commit, so a caller reads 0 after any failure.
  if (written) *written = 0;
  m_messages.clear();
  std::string error;
  std::unique_ptr<CDBStructureVirtual> store = dataops::OpenForImport(source, error);
  if (!store) return Fail(error);
  CQuestionnaire& q = *source.GetQuestionnaire();
  // The four lists are parallel: index i gives the seed, agent and completion that go back with
  // interview ids[i].
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store->GetInterviewIds(ids, seeds, agents, completed)) return Fail(store->GetLastError());
  dataops::COuterTransaction transaction(*store);
  if (m_progress) {
    m_progress->SetText("Traduction des interviews");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  int count = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(&q);
    if (!store->ReadMasque(m, ids[i], true)) {
      m_messages.push_back(ToolsText(64310, {std::to_string(ids[i]), store->GetLastError()}));
      continue;
    }
    bool changed = false;
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      CReponse& r = *m.GetAdrReponse(k);
      const int question = r.GetQuestionIndex();
      // The question index is checked against the range before it is used to fetch the question,
      // so the order of these tests matters.
      if (r.IsIteration() || question < 0 || question >= q.GetNbreQuestion() ||
          !r.EstTypeReponseLisible() || !q.GetAdrQuestion(question)->EstOuverte())
        continue;
      std::string text = r.GetReponse();
      if (!Decoded(text)) continue;
      bool one = false;
      r.SetReponse(text, one);
      // Accumulated over the interview, so that a later answer left as it was does not cancel an
      // earlier change.
      changed = changed || one;
    }
    if (changed) {
      std::int32_t id = ids[i];
      if (!store->WriteMasque(q, m, id, seeds[i], agents[i], completed[i] != 0, true))
        return Fail(ToolsText(64311, {std::to_string(ids[i]), store->GetLastError()}));
      ++count;
    }
    if (m_progress) {
      // Positions count from 1, to match the range set above.
      m_progress->SetPos(static_cast<int>(i) + 1);
      if (m_progress->IsCancelRequested()) return Fail("Traduction annulée.");
    }
    if (i % 20 == 0) PumpMessages();
  }
  // Dropped before the commit, so that a kill after it leaves no stale copy.
  if (count > 0 && source.GetSourceType() == CToolsData::questionnaireFile)
    source.ResetInvertedDB();
  if (!transaction.Commit(error)) return Fail(error);
  if (written) *written = count;
  return true;
}

}  // namespace nuvratools
