// A survey database written by the tests and loaded into memory, with the
// module's walk state put back between tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "nuvsai/Questionnaire.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/ui/TestPrompter.h"

namespace zuzevitest {

// The walk lives in globals of zuzevi, so one test's leftovers would reach the next.
// PositionCourante goes to -1, before the first entry, because 0 is already a real position.
inline void RemettreParcours() {
  zuzevi::Parcours.clear();
  zuzevi::NbEntreesParcours = 0;
  zuzevi::PositionCourante = -1;
  zuzevi::GraineInterview = 0;
  zuzevi::EstFiltrageActif = 0;
  zuzevi::EstParcoursEnCours = 0;
  zuzevi::MessageMoteur.clear();
  zuzevi::HorlogeJetons = nullptr;
}

struct CQuestionnaireTest {
  CModule module;
  std::string chemin;
  explicit CQuestionnaireTest(const std::function<void(CEnqueteEcrite&)>& ecrire,
                              bool tables = true) {
    RemettreParcours();
    chemin = module.Dossier().File("e.qes");
    zuzevi::CheminBaseEnquete = chemin;
    EXPECT_TRUE(zuzevi::CreerBaseEnquete());
    {
      // The writer's scope closes before LireQuestionnaire opens the same path.
      CEnqueteEcrite e(chemin);
      ecrire(e);
    }
    std::string erreur;
    EXPECT_TRUE(zuzevi::LireQuestionnaire(&erreur)) << erreur;
    if (tables) {
      EXPECT_TRUE(zuzevi::CreerTablesReponse(&erreur)) << erreur;
      // Read a second time, so that what is in memory comes from the database as it stands once
      // the response tables exist.
      EXPECT_TRUE(zuzevi::LireQuestionnaire(&erreur)) << erreur;
    }
    // Needs the filters already loaded; stored lists such as "2" become code lists such as "2;"
    // here.
    zuzevi::PreparerFiltres();
    nuvtest::Prompter().Reset();
  }
  ~CQuestionnaireTest() { RemettreParcours(); }
};

// The walk as "question:state:shown" per entry, " | " between.
inline std::string Etats() {
  // Only Etat is written, one space between entries. With one-digit states entry p sits at
  // character 2p, which the substr calls of the tests rely on.
  std::string s;
  for (std::int32_t p = 0; p < zuzevi::NbEntreesParcours; ++p) {
    const auto& e = zuzevi::Parcours[static_cast<std::size_t>(p)];
    if (p) s += " ";
    s += std::to_string(e.Etat);
  }
  return s;
}

}  // namespace zuzevitest
