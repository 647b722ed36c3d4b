// The tree check, default captions, removal records, the data-entry
// structure check and question imports.
#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"

namespace {

std::string Named(int index, const CQuestion& q) {
  return "question " + std::to_string(index + 1) + " (" + q.GetShortcut() + ")";
}

void SortedIds(const ObArray<CQuestion>& questions, std::vector<std::int32_t>& ids, std::vector<std::int32_t>& responses) {
  ids.clear();
  responses.clear();
  for (const auto& q : questions) {
    ids.push_back(q->GetCodeQuestion());
    for (int r = 0; r < q->GetNbreModalite(); ++r) responses.push_back(q->GetModalite(r).GetCode());
  }
  for (auto* list : {&ids, &responses}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
}

std::vector<std::int32_t> Gone(const std::vector<std::int32_t>& recorded, const std::vector<std::int32_t>& now) {
  std::vector<std::int32_t> out;
  std::set_difference(recorded.begin(), recorded.end(), now.begin(), now.end(), std::back_inserter(out));
  return out;
}

}  // namespace

bool CQuestionnaire::CheckTree(std::string& error) const {
  const bool fr = MessagesInFrench();
  std::set<std::int32_t> ids;
  for (std::size_t i = 0; i < m_questions.size(); ++i) {
    const CQuestion& q = *m_questions[i];
    int index = static_cast<int>(i);
    std::int16_t level = q.GetLevel();
    if (level < 1) {
      error = Named(index, q) + (fr ? " : niveau " : ": level ") + std::to_string(level) +
              (fr ? " inférieur à 1" : " is below 1");
      return false;
    }
    if (i == 0 && level != 1) {
      error = Named(index, q) + (fr ? " : la première question est au niveau " : ": the first question is at level ") +
              std::to_string(level);
      return false;
    }
    if (i > 0) {
      const CQuestion& before = *m_questions[i - 1];
      if (level > before.GetLevel() + 1) {
        error = Named(index, q) + (fr ? " : niveau " : ": level ") + std::to_string(level) +
                (fr ? " sous le niveau " : " under level ") + std::to_string(before.GetLevel());
        return false;
      }
      if (level == before.GetLevel() + 1 && !before.EstChapitre() && !before.EstBoucle()) {
        error = Named(index, q) +
                (fr ? " : seuls les chapitres et les boucles contiennent des questions, pas "
                    : ": only chapters and loops hold questions, not ") +
                Named(index - 1, before);
        return false;
      }
    }
    if (!ids.insert(q.GetCodeQuestion()).second) {
      error = Named(index, q) + (fr ? " : l'identifiant " : ": id ") + std::to_string(q.GetCodeQuestion()) +
              (fr ? " est déjà celui d'une question précédente" : " is used by an earlier question");
      return false;
    }
  }
  return true;
}

void CQuestionnaire::SetDefaultCaptions() {
  for (auto& screen : m_ecrans)
    if (screen) screen->CheckDefaultCaption(*this);
}

void CQuestionnaire::CreateMapQuestionResponseToDelete() {
  SortedIds(m_questions, m_recordedQuestionIds, m_recordedResponseIds);
}

std::vector<std::int32_t> CQuestionnaire::GetQuestionsToDelete() const {
  std::vector<std::int32_t> ids, responses;
  SortedIds(m_questions, ids, responses);
  return Gone(m_recordedQuestionIds, ids);
}

std::vector<std::int32_t> CQuestionnaire::GetResponsesToDelete() const {
  std::vector<std::int32_t> ids, responses;
  SortedIds(m_questions, ids, responses);
  return Gone(m_recordedResponseIds, responses);
}

bool CQuestionnaire::VerifyDataEntryStructure(const std::string& path, bool withResponses) {
  CQuestionnaire file;
  if (!file.Read(path)) {
    m_lastErrorCode = file.m_lastErrorCode;
    m_lastError = file.m_lastError;
    return false;
  }
  std::string missing;
  int count = 0;
  auto note = [&](const std::string& what) {
    if (++count <= 20) missing += (missing.empty() ? "" : ", ") + what;
  };
  for (const auto& q : m_questions) {
    const CQuestion* there = nullptr;
    if (!file.FindQuestionById(q->GetCodeQuestion(), there) || there->GetTypeElement() != q->GetTypeElement() ||
        there->GetTypeQuestion() != q->GetTypeQuestion()) {
      note(q->GetShortcut());
      continue;
    }
    if (!withResponses) continue;
    std::set<std::int32_t> codes;
    for (int r = 0; r < there->GetNbreModalite(); ++r) codes.insert(there->GetModalite(r).GetCode());
    for (int r = 0; r < q->GetNbreModalite(); ++r)
      if (!codes.count(q->GetModalite(r).GetCode()))
        note(q->GetShortcut() + InMessageLanguage(" réponse ", " response ") +
             std::to_string(q->GetModalite(r).GetCode()));
  }
  if (count > 0) {
    if (count > 20) missing += ", ...";
    SetLastError(QuestionnaireError::Warnings,
                 InMessageLanguage("absent de ", "missing from ") + path + InMessageLanguage(" : ", ": ") + missing);
    return false;
  }
  ClearLastError();
  return true;
}

int CQuestionnaire::ImportQuestions(const CMarkup& xml, int mode) {
  CMarkup copy(xml);
  CQuestionnaire source;
  if (!copy.IsWellFormed() || !source.FromXML(copy)) {
    SetLastError(QuestionnaireError::BadXML, source.GetLastError());
    return -1;
  }
  std::string error;
  if (source.GetNbreQuestion() == 0 || !source.CheckTree(error)) {
    SetLastError(QuestionnaireError::BadXML,
                 error.empty() ? InMessageLanguage("le document ne contient aucune question", "the document holds no question")
                               : error);
    return -1;
  }
  // New ids first (old -> new), so that links inside the import follow them.
  std::map<std::int32_t, std::int32_t> questionIds, responseIds;
  std::set<std::int32_t> usedResponses;
  for (const auto& q : m_questions)
    for (int r = 0; r < q->GetNbreModalite(); ++r) usedResponses.insert(q->GetModalite(r).GetCode());
  std::int32_t nextQuestion = m_lastQuestionId, nextResponse = m_lastResponseId;
  constexpr std::int32_t kHighestId = std::numeric_limits<std::int32_t>::max();
  for (const auto& q : source.m_questions) {
    int found;
    std::int32_t id = q->GetCodeQuestion();
    bool keep = mode == 0 && id > 0 && !FindQuestionById(id, found) && !questionIds.count(id);
    if (!keep && nextQuestion == kHighestId) {
      SetLastError(QuestionnaireError::NoIdLeft, "question");
      return -1;
    }
    questionIds[id] = keep ? id : ++nextQuestion;
    nextQuestion = std::max(nextQuestion, questionIds[id]);
    for (int r = 0; r < q->GetNbreModalite(); ++r) {
      std::int32_t code = q->GetModalite(r).GetCode();
      if (code <= 0 || responseIds.count(code)) continue;
      bool keepCode = mode == 0 && !usedResponses.count(code);
      if (!keepCode && nextResponse == kHighestId) {
        SetLastError(QuestionnaireError::NoIdLeft, InMessageLanguage("réponse", "response"));
        return -1;
      }
      responseIds[code] = keepCode ? code : ++nextResponse;
      nextResponse = std::max(nextResponse, responseIds[code]);
    }
  }
  CShortcutSet shortcuts;
  for (const auto& q : m_questions) shortcuts.insert(q->GetShortcut());
  int appended = 0;
  for (auto& q : source.m_questions) {
    std::unique_ptr<CQuestion> question = q->Clone();
    question->SetQuestionnaire(nullptr);
    question->SetCodeQuestion(questionIds[q->GetCodeQuestion()]);
    std::string shortcut;
    MakeShortcutUnique(q->GetShortcut(), shortcut, shortcuts);
    question->SetShortcut(shortcut);
    if (auto link = questionIds.find(question->m_linkSource); question->m_linkSource != 0 && link != questionIds.end())
      question->m_linkSource = link->second;
    for (int r = 0; r < question->GetNbreModalite(); ++r) {
      CModalite* m = question->GetAdrModalite(r);
      if (auto it = responseIds.find(m->GetCode()); m->GetCode() > 0 && it != responseIds.end()) m->SetCode(it->second);
      if (auto it = responseIds.find(m->m_linkResponseId); m->m_linkResponseId != 0 && it != responseIds.end())
        m->m_linkResponseId = it->second;
      m->m_questionId = question->GetCodeQuestion();
    }
    AddQuestion(std::move(question));
    ++appended;
  }
  m_lastQuestionId = std::max(m_lastQuestionId, nextQuestion);
  m_lastResponseId = std::max(m_lastResponseId, nextResponse);
  ClearLastError();
  return appended;
}
