// The in-memory questionnaire every tool of Zuzevi reads: the question table
// with one spare record, its count, the highest codes and the filter table.
// Records are native (texts in UTF-8); the fields keep the order and the
// integer widths of the records the engine library reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/StringArray.h"

namespace zuzevi {

inline constexpr double kValeurAbsente = -999999.99;
inline constexpr int kMax16 = 32767;

struct QuestionQuestionnaire {
  std::int32_t CodeQuestion = 0;
  std::string LibelleCourt;
  std::string LibelleLong;
  std::int16_t PictureType = 0;
  std::int16_t Indent = 0;
  std::int16_t TypeQuestion = 0;
  std::int16_t EstNonReponse = 0;
  std::int16_t EstEchelle = 0;
  std::int16_t EstSemiOuverte = 0;
  std::int16_t EstMultiple = 0;
  std::int16_t EstClasse = 0;
  std::int16_t NbMaxReponse = 0;
  std::int16_t NbreDecimal = 0;
  std::int16_t EstEntete = 0;
  std::int16_t EstOrthographe = 0;
  std::int16_t EstVisible = 0;
  std::int16_t NroTableReponse = 0;
  std::int16_t EstChargee = 0;
  std::int16_t TypeLiaison = 0;
  std::int16_t OrdreReponse = 0;
  std::int16_t NbModalites = 0;
  double BorneMin = 0;
  double BorneMax = 0;
  std::int32_t CodeQuestionSource = 0;
  std::string ExpressionCalculee;
  stx::TableauChaines LibellesModalites{};  // labels in Windows-1252
  platform::memory::HGLOBAL CodesModalites = 0;
  std::int16_t EstArret = 0;
  std::int16_t TypeImportation = 0;
  std::string ChaineImportation;
  std::string BaseImportation;
  std::int16_t EstImportationParNumero = 0;
  std::int16_t EstQuota = 0;
  std::int16_t EstSauvegarde = 0;
  std::int16_t EstVisibleDansAnalyse = 0;
  std::int16_t NroTableReponseBoucle = 0;
  std::int16_t EstTableau = 0;
  std::int16_t EstDevelopperNiveau = 0;
  std::int16_t NroTableReponseReference = 0;
  std::string FastFinderBase;
  std::string FastFinderQuery;
  std::int16_t IsUppercase = 0;
  std::int16_t FastFinderMustMatch = 0;
  std::int16_t IsLevelLink = 0;
};

struct FiltreQuestionnaire {
  std::int32_t CodeFiltre = 0;
  std::int16_t TypeFiltre = 0;
  std::int16_t TypeCondition = 0;
  std::int16_t EstBloquant = 0;
  std::int32_t CodeQuestionDepart = 0;
  std::int32_t CodeQuestionArrivee = 0;
  std::string ModalitesFiltres;
  std::string Condition;
  std::string Message;
  std::string ModalitesNePasPoser;
  std::string SpecifierValeur;
  std::string SpecifierValeurSinon;
  std::string SpecifierValeurInitiale;
  std::string SpecifierValeurSinonInitiale;
  std::int16_t ValeurSpecifiee = 0;
  std::int16_t ValeurSpecifieeSinon = 0;
  std::int16_t EstAvant = 0;
  std::int16_t EstPendant = 0;
  std::int16_t EstApres = 0;
  std::int32_t ValeurSpecifieeLongue = 0;
};

inline std::vector<QuestionQuestionnaire> TabQuestions;
inline std::int16_t NbQuestions = 0;
inline std::int32_t CodeQuestionMax = 0;
inline std::int32_t CodeModaliteMax = 0;
inline std::int16_t EstReponseMaj = 0;
inline std::vector<FiltreQuestionnaire> TabFiltres;
inline std::int16_t NbFiltres = 0;

// Releases every record's labels and code block and empties the table.
void ViderQuestionnaire();

}  // namespace zuzevi
