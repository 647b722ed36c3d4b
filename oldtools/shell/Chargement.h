// The questionnaire loader: the survey database at CheminBaseEnquete into
// the in-memory questionnaire, bringing an older database up to date on
// the way (missing columns, the properties record).
#pragma once

#include <string>

#include "nuvsai/Questionnaire.h"
#include "platform/jet/Database.h"

namespace zuzevi {

// False (with the engine's or the run time's reason) when the load stops;
// what was read before the failure stays in memory.
bool LireQuestionnaire(std::string* erreur = nullptr);
// The same, with the database layer's error number of a failure (0 for
// one of its own).
bool LireQuestionnaire(std::string* erreur, int* numero);
// The same from an open connection (the caller's transaction sees its own
// changes).
bool LireQuestionnaire(platform::jet::Database& base, std::string* erreur = nullptr);

// The questionnaire in memory (questions, filters, their counts and the
// survey's version) set aside, the memory left empty for another load:
// Remettre puts it back as it was (a failed load's remains released);
// otherwise it is released with this object.
class CQuestionnaireDeCote {
 public:
  CQuestionnaireDeCote();
  ~CQuestionnaireDeCote();
  CQuestionnaireDeCote(const CQuestionnaireDeCote&) = delete;
  CQuestionnaireDeCote& operator=(const CQuestionnaireDeCote&) = delete;
  void Remettre();

 private:
  void Echanger();
  bool m_remis = false;
  std::vector<QuestionQuestionnaire> m_questions;
  std::vector<FiltreQuestionnaire> m_filtres;
  std::int16_t m_nbQuestions = 0, m_nbFiltres = 0, m_reponseMaj = 0, m_baseUtilisee = 0, m_majeure = 0, m_mineure = 0;
  std::int32_t m_codeQuestionMax = 0, m_codeModaliteMax = 0;
};

}  // namespace zuzevi
