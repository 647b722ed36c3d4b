// Zuzevi's random interviews on the sample survey: N interviews walked
// (routing, loops, links, shuffles) and written, each in its own
// transaction, into a copy of the sample's questionnaire.
//
//   zuzevi_random_bench [--size=N] FOLDER
//
// Prints the seconds, the interviews per second and the peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSize.h"
#include "nuvcmn/Questionnaire.h"
#include "oldtools/merge/Outils.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/saisie/SaisieSimulee.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "samples/CoffeeSurvey.h"

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 100000);
  if (argc != 2) {
    std::fprintf(stderr, "usage: zuzevi_random_bench [--size=N] FOLDER\n");
    return 2;
  }
  const std::string chemin = std::string(argv[1]) + "/cafe-aleatoire.qes";
  std::filesystem::remove(chemin);
  if (!nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(chemin)) return 1;
  zuzevi::CheminBaseEnquete = chemin;
  std::string erreur;
  if (!zuzevi::LireQuestionnaire(&erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return 1;
  }
  zuzevi::PreparerFiltres();
  zuzevi::CSaisieParcours saisie;
  CRandomSequence hasard(20261218);
  const auto debut = std::chrono::steady_clock::now();
  const zuzevi::ResultatAleatoire r = zuzevi::GenererInterviewsAleatoires(saisie, hasard, [n] {
    zuzevi::Echange.SaisieValeur = std::to_string(n);
    return true;
  });
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("random interviews: %d written in %.2f s (%.0f per s), peak %ld MB\n", r.ecrits, s, r.ecrits / s,
              u.ru_maxrss / 1024);
  return r.ecrits == n ? 0 : 1;
}
