// Zuzevi's merge of interviews, merge of a mask by identifier and loop
// inversion on two generated surveys of N interviews and 200 questions:
// 197 outside loops (an identifier, then closed single, numeric and open in
// turn) and a loop of 3 iterations holding one closed question. The two
// surveys give their responses other codes, so every answer is translated.
//
//   zuzevi_merge_bench [--size=N] PHASE FOLDER
//
// PHASE: prepare (writes FOLDER/ici.qes and FOLDER/la.qes), interviews,
// mask, invert, or all. Each command runs on a copy of ici.qes; each phase
// prints its seconds and the process's peak memory.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "ZuzeviBenchSurvey.h"
#include "oldtools/merge/Fusion.h"
#include "oldtools/merge/Outils.h"
#include "oldtools/shell/Reglages.h"

namespace {

using namespace zuzevibench;

constexpr int kQuestions = 197;
// Above the codes 1 to 197 of the other questions, so they cannot clash with them.
constexpr std::int32_t kBoucle = 5000, kDedans = 5001;

// k = 0 is the identifier, a number (5). After it come closed (1), number (5) and open (4) in
// turn: k = 1, 2 and 3 give 1, 5 and 4.
int Type(int k) { return k == 0 ? 5 : k % 3 == 1 ? 1 : k % 3 == 2 ? 5 : 4; }

// `decalage` shifts the response codes of this survey.
bool Ecrire(long n, const std::string& chemin, std::int32_t decalage) {
  // Removes the result of an earlier run, so that preparing again starts from an empty survey.
  std::filesystem::remove(chemin);
  CheminBaseEnquete = chemin;
  if (!CreerBaseEnquete()) return false;
  {
    zuzevitest::CEnqueteEcrite e(chemin);
    int ordre = 0;
    for (int k = 0; k < kQuestions; ++k) {
      const int code = k + 1;
      e.Question(++ordre, code, ("Q" + std::to_string(code)).c_str(), 1, static_cast<std::int16_t>(Type(k)), 1,
                 {{"NroTableReponse", 0}});
      // Only closed questions have responses, with codes decalage + 1 to decalage + 5. The loop's
      // start at decalage + 101 and the inner question's at decalage + 201, so the three ranges
      // stay apart; the filling below rebuilds the codes from these same offsets.
      if (Type(k) == 1)
        for (int r = 1; r <= 5; ++r) e.Reponse(code, r, ("réponse " + std::to_string(r)).c_str(), decalage + r);
    }
    e.Question(++ordre, kBoucle, "BOUCLE", 2, 1, 1, {{"NroTableReponse", 0}, {"NbMaxReponse", 3}});
    for (int r = 1; r <= 3; ++r) e.Reponse(kBoucle, r, ("tour " + std::to_string(r)).c_str(), decalage + 100 + r);
    e.Question(++ordre, kDedans, "DEDANS", 1, 1, 2, {{"NroTableReponse", 0}});
    for (int r = 1; r <= 5; ++r) e.Reponse(kDedans, r, ("avis " + std::to_string(r)).c_str(), decalage + 200 + r);
  }
  std::string erreur;
  // The creation works from the loaded questionnaire. It is loaded a second time because the
  // questions were written with table number 0 and the filling needs the numbers then assigned.
  if (!LireQuestionnaire(&erreur) || !CreerTablesReponse(&erreur) || !LireQuestionnaire(&erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return false;
  }
  jet::Database base = jet::Database::Open(chemin);
  const std::int16_t tables = DonnerNbTablesReponse(base);
  // Groups question positions by table number. Tables are numbered from 1, hence the extra slot.
  std::vector<std::vector<std::int16_t>> parTable(static_cast<std::size_t>(tables) + 1);
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    parTable[static_cast<std::size_t>(TabQuestions[static_cast<std::size_t>(i)].NroTableReponse)].push_back(i);
  // A fixed seed gives the same draws on each run and in both surveys, whatever the shift.
  std::uint32_t graine = 12345;
  auto hasard = [&graine](std::uint32_t m) {
    // Unsigned arithmetic wraps modulo 2^32, as this generator needs. Its low bits repeat after
    // short cycles, so the shift drops eight of them before the modulo.
    graine = graine * 1103515245u + 12345u;
    return (graine >> 8) % m;
  };
  base.BeginTrans();
  for (std::int16_t t = 1; t <= tables; ++t) {
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable);
    // A table at a level above 0 belongs to the loop and gets three rows per interview; the others
    // get one.
    const bool boucle = DonnerNiveauTableReponse(t, base) > 0;
    for (long c = 1; c <= n; ++c) {
      for (int it = 1; it <= (boucle ? 3 : 1); ++it) {
        rs.AddNew();
        rs.SetField("Cle1", jet::Value::Long(static_cast<std::int32_t>(c)));
        if (boucle) {
          // The key of an iteration is the code of the loop's response, so it must match the codes
          // given to "tour 1" to "tour 3" above.
          rs.SetField("Cle2", jet::Value::Long(decalage + 100 + it));
          rs.SetField("Ordre", jet::Value::Int16(static_cast<std::int16_t>(it)));
        }
        for (std::int16_t i : parTable[static_cast<std::size_t>(t)]) {
          const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(i)];
          const std::string p = std::to_string(q.CodeQuestion) + ";";
          // Tested first because the identifier is also of type 5 and would otherwise get a random
          // number. With 100 interviews, interview 30 holds 30 in the first survey and 71 in the
          // second, so pairing has to go by value and not by rank.
          if (q.CodeQuestion == 1) {
            // The identifier: the interviews of the other survey in reverse.
            rs.SetField(p + "1", jet::Value::Double(static_cast<double>(decalage ? n + 1 - c : c)));
          } else if (q.CodeQuestion == kBoucle) {
            // Fills all three answer slots, so every interview goes through each iteration.
            for (int s = 1; s <= 3; ++s) rs.SetField(p + std::to_string(s), jet::Value::Long(decalage + 100 + s));
          } else if (q.PictureType == 1 && q.TypeQuestion == 1) {
            const std::int32_t b = q.CodeQuestion == kDedans ? 200 : 0;
            // hasard(5) gives 0 to 4, so the code is one that exists for the question: in the
            // shifted survey a draw of 4 gives 1005, or 1205 inside the loop.
            rs.SetField(p + "1", jet::Value::Long(decalage + b + 1 + static_cast<std::int32_t>(hasard(5))));
          } else if (q.TypeQuestion == 5) {
            // Two decimals, from 0 to 999.99.
            rs.SetField(p + "1", jet::Value::Double(static_cast<double>(hasard(100000)) / 100));
          } else if (q.TypeQuestion == 4) {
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

// Gives each command a fresh copy, since it changes the current survey, and makes that copy
// current by setting CheminBaseEnquete and loading its questionnaire. Callers do this before
// starting their clock.
std::string Copie(const std::string& dossier, const char* nom) {
  const std::string c = dossier + "/" + nom;
  std::filesystem::remove(c);
  jet::Database::CopyFile(dossier + "/ici.qes", c);
  CheminBaseEnquete = c;
  std::string erreur;
  if (!LireQuestionnaire(&erreur)) std::fprintf(stderr, "%s\n", erreur.c_str());
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 100000);
  if (argc < 3) {
    std::fprintf(stderr, "usage: zuzevi_merge_bench [--size=N] prepare|interviews|mask|invert|all FOLDER\n");
    return 2;
  }
  const std::string phase = argv[1], dossier = argv[2];
  std::filesystem::create_directories(dossier);
  DefinirCheminFichierIni(dossier + "/NUVRA.INI");
  SeparateurDecimal = ".";
  const bool tout = phase == "all";
  const std::string la = dossier + "/la.qes";
  if (phase == "prepare" || tout) {
    const auto t = Clock::now();
    // The shift of 1000 is larger than any response code of the first survey, so no code is common
    // to the two.
    if (!Ecrire(n, dossier + "/ici.qes", 0) || !Ecrire(n, la, 1000)) return 1;
    Rapport("prepare", t, std::to_string(n) + " interviews x 200 questions, twice");
  }
  if (phase == "interviews" || tout) {
    Copie(dossier, "interviews.qes");
    const auto t = Clock::now();
    // Takes only the other survey's path; the one that receives the interviews is the current
    // copy.
    const ResultatFusion r = FusionnerInterviews(la);
    if (r.issue != IssueFusion::Fini) return 1;
    Rapport("merge", t, std::to_string(r.interviews) + " interviews merged");
  }
  if (phase == "mask" || tout) {
    Copie(dossier, "masque.qes");
    const auto t = Clock::now();
    // Stands in for the user's choice of identifiers. Position 0 is Q1 in both surveys, as the
    // same function wrote them. The explicit types make the pair hold 16-bit positions and not
    // int.
    const ResultatFusion r = FusionnerMasque(la, [](QuestionnaireAutre&) {
      return std::make_optional(std::make_pair<std::int16_t, std::int16_t>(0, 0));
    });
    if (r.issue != IssueFusion::Fini) return 1;
    Rapport("mask-id", t, std::to_string(r.interviews) + " paired, " + std::to_string(r.doublons) + " duplicates");
  }
  if (phase == "invert" || tout) {
    Copie(dossier, "boucle.qes");
    const auto t = Clock::now();
    std::int16_t boucle = 0;
    // InverserBoucle wants the loop's position in TabQuestions, so it is looked up by code in the
    // copy just loaded.
    for (std::int16_t i = 0; i < NbQuestions; ++i)
      if (TabQuestions[static_cast<std::size_t>(i)].CodeQuestion == kBoucle) boucle = i;
    if (InverserBoucle(boucle) != IssueOutil::Fini) return 1;
    Rapport("invert", t, std::to_string(n) + " interviews");
  }
  return 0;
}
