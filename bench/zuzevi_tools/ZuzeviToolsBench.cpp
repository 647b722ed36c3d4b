// The tools window's Access export and the answer check of every question
// on a generated survey of N interviews and 300 questions: 290 outside loops
// (closed single, closed multiple in three slots, numeric, open in turn)
// and 10 inside a loop of 3 iterations.
//
//   zuzevi_tools_bench [--size=N] PHASE FOLDER
//
// PHASE: prepare (writes FOLDER/bench.qes), access (FOLDER/bench.mdb),
// analyse, or all. Each phase prints its seconds and the process's peak
// memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "ZuzeviBenchSurvey.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/toolswindow/AnalyseReponses.h"
#include "oldtools/toolswindow/ExportAccess.h"
#include "oldtools/toolswindow/SelectionQuestions.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace {

using namespace zuzevibench;

bool Preparer(long n, const std::string& chemin) { return EcrireEnquete(n, chemin); }

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 100000);
  if (argc < 3) {
    std::fprintf(stderr, "usage: zuzevi_tools_bench [--size=N] prepare|access|analyse|all FOLDER\n");
    return 2;
  }
  const std::string phase = argv[1], dossier = argv[2];
  std::filesystem::create_directories(dossier);
  DefinirCheminFichierIni(dossier + "/NUVRA.INI");
  const std::string base = dossier + "/bench.qes";
  const bool tout = phase == "all";
  SeparateurDecimal = ".";
  if (phase == "prepare" || tout) {
    const auto t = Clock::now();
    if (!Preparer(n, base)) return 1;
    Rapport("prepare", t, std::to_string(n) + " interviews");
  }
  CheminBaseEnquete = base;
  std::string erreur;
  if (!LireQuestionnaire(&erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return 1;
  }
  std::vector<std::int16_t> sel;
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].PictureType == 1) sel.push_back(i);
  if (phase == "access" || tout) {
    const auto t = Clock::now();
    const std::string sortie = dossier + "/bench.mdb";
    // A table holds 255 columns at most: the questions in order while they fit,
    // as the picker allows.
    std::vector<std::int16_t> choix;
    std::int32_t champs = 0;
    for (const std::int16_t q : sel)
      if (champs + DonnerNbChampNecessaire(q) <= 255) champs += DonnerNbChampNecessaire(q), choix.push_back(q);
    const ResultatExportAccess r = ExporterAccess(sortie, choix);
    if (!r.fini) return std::fprintf(stderr, "%s\n", r.erreur.c_str()), 1;
    Rapport("access", t, std::to_string(r.interviews) + " rows, " + std::to_string(choix.size()) + " questions, " + std::to_string(r.colonnes) + " columns, " +
                             std::to_string(std::filesystem::file_size(sortie) / 1024) + " KB");
  }
  if (phase == "analyse" || tout) {
    const auto t = Clock::now();
    std::size_t anomalies = 0, analysees = 0;
    for (std::int16_t i = 0; i < NbQuestions; ++i) {
      if (!EstQuestionAnalysable(i)) continue;
      AnomaliesQuestion a;
      if (!ChercherAnomalies(i, a, &erreur)) return std::fprintf(stderr, "%s\n", erreur.c_str()), 1;
      anomalies += a.valeurs.size();
      ++analysees;
    }
    Rapport("analyse", t, std::to_string(analysees) + " questions, " + std::to_string(anomalies) + " anomalies");
  }
  return 0;
}
