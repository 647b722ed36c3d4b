// The generated survey both Zuzevi benchmarks run on: 290 questions outside
// loops (closed single, closed multiple in three slots, numeric, open in
// turn) and 10 inside a loop of 3 iterations, and the figures they print.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace zuzevibench {

namespace jet = platform::jet;
using namespace zuzevi;
using Clock = std::chrono::steady_clock;

inline constexpr int kHors = 290;
inline constexpr int kDans = 10;

inline long PicKo() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

inline void Rapport(const char* phase, Clock::time_point debut, const std::string& detail) {
  const double s = std::chrono::duration<double>(Clock::now() - debut).count();
  std::printf("%-8s %8.2f s  peak %7ld MB  %s\n", phase, s, PicKo() / 1024, detail.c_str());
  std::fflush(stdout);
}

inline int TypeDe(int k) { return k % 4 == 0 ? 1 : k % 4 == 1 ? 6 : k % 4 == 2 ? 5 : 4; }

// Writes the survey and its N interviews (a fixed seed, so every run
// writes the same answers).
inline bool EcrireEnquete(long n, const std::string& chemin) {
  std::filesystem::remove(chemin);
  CheminBaseEnquete = chemin;
  if (!CreerBaseEnquete()) return false;
  {
    zuzevitest::CEnqueteEcrite e(chemin);
    int ordre = 0;
    auto question = [&](int code, int type, int indent) {
      const std::string nom = "Q" + std::to_string(code);
      zuzevitest::Champs autres = {{"NroTableReponse", 0}};
      if (type == 6) autres.push_back({"EstMultiple", jet::Value::Bool(true)}), autres.push_back({"NbMaxReponse", 3});
      e.Question(++ordre, code, nom.c_str(), 1, type == 6 ? 1 : type, static_cast<std::int16_t>(indent), autres);
      if (type == 1 || type == 6)
        for (int r = 1; r <= 5; ++r) e.Reponse(code, r, ("réponse " + std::to_string(r)).c_str(), r);
    };
    for (int k = 0; k < kHors; ++k) question(k + 1, TypeDe(k), 1);
    e.Question(++ordre, 1000, "BOUCLE", 2, 1, 1, {{"NroTableReponse", 0}, {"NbMaxReponse", 3}});
    for (int r = 1; r <= 3; ++r) e.Reponse(1000, r, ("tour " + std::to_string(r)).c_str(), 100 + r);
    for (int k = 0; k < kDans; ++k) question(2000 + k, TypeDe(k), 2);
  }
  std::string erreur;
  if (!LireQuestionnaire(&erreur) || !CreerTablesReponse(&erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return false;
  }
  jet::Database base = jet::Database::Open(chemin);
  const std::int16_t tables = DonnerNbTablesReponse(base);
  std::vector<std::vector<std::int16_t>> parTable(static_cast<std::size_t>(tables) + 1);
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].PictureType == 1)
      parTable[static_cast<std::size_t>(TabQuestions[static_cast<std::size_t>(i)].NroTableReponse)].push_back(i);
  std::uint32_t graine = 12345;
  auto hasard = [&graine](std::uint32_t m) {
    graine = graine * 1103515245u + 12345u;
    return (graine >> 8) % m;
  };
  base.BeginTrans();
  for (std::int16_t t = 1; t <= tables; ++t) {
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable);
    const bool boucle = DonnerNiveauTableReponse(t, base) > 0;
    for (long c = 1; c <= n; ++c) {
      for (int it = 1; it <= (boucle ? 3 : 1); ++it) {
        rs.AddNew();
        rs.SetField("Cle1", jet::Value::Long(static_cast<std::int32_t>(c)));
        if (boucle) rs.SetField("Cle2", jet::Value::Long(100 + it));
        for (std::int16_t i : parTable[static_cast<std::size_t>(t)]) {
          const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(i)];
          const std::string p = std::to_string(q.CodeQuestion) + ";";
          switch (q.TypeQuestion) {
            case 1:
              for (int s = 1; s <= q.NbMaxReponse; ++s)
                rs.SetField(p + std::to_string(s), jet::Value::Long(static_cast<std::int32_t>(1 + hasard(5))));
              break;
            case 5:
              rs.SetField(p + "1", jet::Value::Double(static_cast<double>(hasard(100000)) / 100));
              break;
            default:
              rs.SetField(p + "1", jet::Value::Text("texte libre " + std::to_string(hasard(1000))));
          }
        }
        rs.Update();
      }
    }
    rs.Close();
  }
  base.CommitTrans();
  base.Close();
  return true;
}

}  // namespace zuzevibench
