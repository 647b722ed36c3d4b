// Zuzevi's questionnaire loader on a generated survey database: N questions
// (every tenth a loop, the rest closed questions) with 20 responses each and
// a routing filter per ten questions, as the tools window loads it on open.
//
//   zuzevi_load_bench [--size=N] [runs]     N questions (default 5000)
//
// Prints the generation time and the median, best and worst load times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchSize.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Statement.h"

namespace {

namespace jet = platform::jet;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Writes to the base named by CheminBaseEnquete, which the caller must set first. The rows go
// through three prepared statements in a single transaction, so the SQL is not parsed again for
// each row.
bool Generer(long questions, int reponses) {
  std::string erreur;
  if (!zuzevi::CreerBaseEnquete(&erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return false;
  }
  jet::Database base = jet::Database::Open(zuzevi::CheminBaseEnquete);
  base.BeginTrans();
  // The seven placeholders are the first seven columns, bound from 1; the remaining columns get
  // the same constant for every question.
  jet::Statement question(
      base,
      "INSERT INTO [Questionnaire] ([OrdreQuestion], [CodeQuestion], [LibelleCourt], [LibelleLong], [Indent], "
      "[PictureType], [TypeQuestion], [EstNonReponse], [EstEchelle], [EstSemiOuverte], [NbreDecimal], "
      "[BorneMin], [BorneMax], [EstMultiple], [NbMaxReponse], [NroTableReponse], [EstSupprime], "
      "[TypeLiaison], [CodeQuestionSource], [EstVisible], [EstOrthographe], [EstClasse]) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 100, 0, 1, 1, 0, 0, 0, -1, 0, 0)");
  jet::Statement reponse(base,
                         "INSERT INTO [Modalite] ([CodeModalite], [CodeQuestion], [OrdreModalite], "
                         "[LibelleModalite], [EstSupprime]) VALUES (?, ?, ?, ?, 0)");
  jet::Statement filtre(base,
                        "INSERT INTO [Filtre] ([CodeFiltre], [TypeFiltre], [CodeQuestionDepart], "
                        "[CodeQuestionArrivee], [TypeCondition], [ModalitesFiltres], [EstBloquant]) "
                        "VALUES (?, 1, ?, ?, 1, ?, 0)");
  // Runs on across the questions, so that no two responses share a code: with 20 each, question 2
  // has 21 to 40.
  std::int64_t code = 0;
  for (long q = 1; q <= questions; ++q) {
    // Questions 1, 11, 21 and so on are loops at indent 0; the nine that follow each one are at
    // indent 1, so inside it.
    const bool boucle = q % 10 == 1;
    question.BindLong(1, q);
    question.BindLong(2, q);
    question.BindText(3, std::string("Q").append(std::to_string(q)));
    question.BindText(4, std::string("Texte long de la question ").append(std::to_string(q)));
    question.BindLong(5, boucle ? 0 : 1);
    question.BindLong(6, boucle ? 2 : 1);
    question.BindLong(7, boucle ? 3 : 1);
    question.Step();
    // A stepped statement has to be reset before its parameters can be bound for the next row.
    question.Reset();
    for (int r = 1; r <= reponses; ++r) {
      reponse.BindLong(1, ++code);
      reponse.BindLong(2, q);
      reponse.BindLong(3, r);
      reponse.BindText(4, std::string("Réponse ").append(std::to_string(r)));
      reponse.Step();
      reponse.Reset();
    }
    if (q % 10 == 2) {
      filtre.BindLong(1, q);
      filtre.BindLong(2, q);
      filtre.BindLong(3, q + 1);
      // Two codes of the question just written, so reponses must be at least 4. For question 2,
      // code stands at 40 and the text is "37;39", its 17th and 19th responses.
      filtre.BindText(4, std::to_string(code - 3) + ";" + std::to_string(code - 1));
      filtre.Step();
      filtre.Reset();
    }
  }
  // Makes the rows visible to the connection that the loader opens later.
  base.CommitTrans();
  base.Close();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long questions = nuvbench::TakeSize(argc, argv, 5000);
  // An argument that is not a number reads as 0 and is raised to one run, so the list of times is
  // never empty.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int reponses = 20;
  const std::string dossier = platform::files::CreateTempFolder("zuzevi-bench-");
  zuzevi::CheminBaseEnquete = dossier + "enquete.qes";
  const auto g0 = Clock::now();
  if (!Generer(questions, reponses)) return 1;
  const auto g1 = Clock::now();
  std::vector<double> temps;
  for (int i = 0; i < runs; ++i) {
    std::string erreur;
    const auto t0 = Clock::now();
    // Every run loads in the same process, so from the second one on the loader replaces a
    // questionnaire already in memory.
    if (!zuzevi::LireQuestionnaire(&erreur)) {
      std::fprintf(stderr, "load failed: %s\n", erreur.c_str());
      return 1;
    }
    temps.push_back(Ms(t0, Clock::now()));
    // Catches a load that skips rows or adds to the previous ones, whose time would mean nothing.
    // A size that is a multiple of ten has exactly one filter per ten questions: 500 for 5000.
    if (zuzevi::NbQuestions != questions || zuzevi::NbFiltres != questions / 10) {
      std::fprintf(stderr, "loaded %d questions and %d filters\n", zuzevi::NbQuestions, zuzevi::NbFiltres);
      return 1;
    }
  }
  // Puts the best time first and the worst last; with five runs the median is the third.
  std::sort(temps.begin(), temps.end());
  std::printf("questions %ld, responses %ld, filters %d: generated in %.0f ms; load median %.1f ms "
              "(best %.1f, worst %.1f, %d runs)\n",
              questions, questions * reponses, zuzevi::NbFiltres, Ms(g0, g1), temps[temps.size() / 2],
              temps.front(), temps.back(), runs);
  // Comes after the report, which still reads NbFiltres.
  zuzevi::ViderQuestionnaire();
  platform::files::RemoveFolder(dossier);
  return 0;
}
