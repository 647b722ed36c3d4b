// The coding window's model on a survey of N interviews (an open question
// and its coding question of 20 responses): the opening (the keys read),
// then moves to and saves of the last interviews, each on its own
// connection as the window does.
//
//   zuzevi_coding_bench [--size=N] FOLDER
//
// Prints the seconds of the writing and of the opening, the first save
// (which adds an answer slot), and the median and the slowest of 50 moves
// and 49 further saves among the last interviews, in ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "oldtools/coding/Codage.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace {

using namespace zuzevi;
namespace jet = platform::jet;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point debut) {
  return std::chrono::duration<double, std::milli>(Clock::now() - debut).count();
}

bool Ecrire(long n, const std::string& chemin) {
  std::filesystem::remove(chemin);
  CheminBaseEnquete = chemin;
  if (!CreerBaseEnquete()) return false;
  {
    zuzevitest::CEnqueteEcrite e(chemin);
    e.Question(0, 10, "AVIS", 1, 4, 1);
    e.Question(1, 11, "AVIS_C", 1, 1, 2, {{"NbMaxReponse", 1}});
    for (int r = 0; r < 20; ++r)
      e.Reponse(11, r, ("thème " + std::to_string(r + 1)).c_str(), 101 + r);
  }
  std::string erreur;
  if (!LireQuestionnaire(&erreur) || !CreerTablesReponse(&erreur) || !LireQuestionnaire(&erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return false;
  }
  jet::Database base = jet::Database::Open(chemin);
  base.BeginTrans();
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
  for (long i = 0; i < n; ++i) {
    rs.AddNew();
    rs.SetField("10;1", jet::Value::Text("Réponse ouverte numéro " + std::to_string(i + 1) +
                                         ", assez longue."));
    rs.Update();
  }
  rs.Close();
  base.CommitTrans();
  return true;
}

void Rapport(const char* quoi, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-6s median %.2f ms, slowest %.2f ms\n", quoi, ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 100000);
  if (argc != 2) {
    std::fprintf(stderr, "usage: zuzevi_coding_bench [--size=N] FOLDER\n");
    return 2;
  }
  DefinirCheminFichierIni(std::string(argv[1]) + "/NUVRA.INI");
  const std::string chemin = std::string(argv[1]) + "/codage.qes";
  auto debut = Clock::now();
  if (!Ecrire(n, chemin)) return 1;
  std::printf("write  %ld interviews: %.2f s\n", n, Ms(debut) / 1000);
  CCodage codage;
  std::string erreur;
  debut = Clock::now();
  if (!codage.Ouvrir(0, 1, &erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return 1;
  }
  std::printf("open   %.2f s (%d interviews)\n", Ms(debut) / 1000, codage.NombreInterviews);
  std::vector<double> moves, saves;
  for (int k = 0; k < 50; ++k) {
    const std::int32_t cible = codage.NombreInterviews - (k % 10);
    debut = Clock::now();
    if (!codage.AllerInterview(cible, &erreur)) break;
    moves.push_back(Ms(debut));
    codage.Selection.assign(codage.Selection.size(), false);
    codage.Selection[static_cast<std::size_t>(k % 20)] = true;
    if (k % 5 == 0) codage.Selection[static_cast<std::size_t>((k + 3) % 20)] = true;
    codage.Texte += ".";
    debut = Clock::now();
    if (!codage.SauverInterview(&erreur)) break;
    saves.push_back(Ms(debut));
  }
  if (moves.size() < 50 || saves.size() < 50) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return 1;
  }
  // The first save needs a second answer slot: the column is added to the
  // table, which SQLite checks against every row.
  std::printf("save with a new slot %.2f ms\n", saves.front());
  saves.erase(saves.begin());
  Rapport("move", moves);
  Rapport("save", saves);
  return 0;
}
