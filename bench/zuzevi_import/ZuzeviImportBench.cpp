// Zuzevi's Destin import on a generated survey of N interviews and 200
// variables (one answer, several answers, numeric, open texts, every tenth
// repeated over 3 items), then the creation of the response tables of a
// 5,000-question questionnaire (every tenth a loop).
//
//   zuzevi_import_bench [--size=N] [runs]     N interviews (default 20000)
//
// Prints the import's median, best and worst times, then the creation's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Destin.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Writes the low byte first: 300 (0x012C) becomes 2C 01. Higher bits are dropped, and the caller
// must leave room for two bytes at pos.
void Poser16(std::string& s, std::size_t pos, int v) {
  s[pos] = static_cast<char>(v & 0xFF);
  s[pos + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The type fixes how an interview's value is stored: 1 is largeur codes of 16 bits, 2 a single
// code, 3 six bytes, 4 a text of largeur bytes. largeur must not be zero for types 1 and 4, since
// ParBloc divides by it. A repetitions value of 1 means not repeated.
struct Var {
  int type, largeur, repetitions;
};

// Each variable takes one record of 95 bytes, so record i starts at 95 * i. The name is replaced
// by a string of equal length, which keeps the later offsets in place; the longest name used,
// "Variable 4500", ends well before offset 67.
std::string Dictionnaire(const std::vector<Var>& vs) {
  std::string f;
  for (std::size_t i = 0; i < vs.size(); ++i) {
    std::string r(95, '\0');
    Poser16(r, 0, 1);
    const std::string l = "Variable " + std::to_string(i + 1);
    r.replace(2, l.size(), l);
    Poser16(r, 67, vs[i].type);
    Poser16(r, 69, vs[i].largeur);
    Poser16(r, 75, 1);
    Poser16(r, 77, 5);
    Poser16(r, 81, vs[i].repetitions);
    f += r;
  }
  return f;
}

// Bytes taken by one interview: type 1 with a width of 3 gives 6.
std::size_t Taille(const Var& v) { return v.type == 1 ? 2u * v.largeur : v.type == 2 ? 2 : v.type == 3 ? 6 : v.largeur; }
// Whole values that fit in a block of 1000 bytes. For type 1 with a width of 3, 500 / 3 gives 166
// values, or 996 bytes; the last 4 stay zero because a value does not run over into the next
// block.
std::size_t ParBloc(const Var& v) {
  return v.type == 1 ? 500u / v.largeur : v.type == 2 ? 500 : v.type == 3 ? 166 : 1000u / v.largeur;
}

// A first block of 1000 bytes carries the interview count, then each repetition of each variable
// gets its own run of blocks, in dictionary order.
std::string Donnees(const std::vector<Var>& vs, long n) {
  std::string f(1000, '\0');
  Poser16(f, 61, static_cast<int>(n));
  for (const Var& v : vs)
    for (int t = 0; t < std::max(v.repetitions, 1); ++t) {
      // The + 1 covers a last partial block. When n is an exact multiple it leaves one empty
      // block: 1000 interviews of type 2 fill two blocks and get three.
      std::string s((n / ParBloc(v) + 1) * 1000, '\0');
      for (long k = 0; k < n; ++k) {
        // Block start plus place in the block. For type 1 with a width of 3, interview 200 is in
        // block 1 at place 34, so at 1000 + 34 * 6 = 1204.
        const std::size_t pos = (k / ParBloc(v)) * 1000 + (k % ParBloc(v)) * Taille(v);
        if (v.type == 1 || v.type == 2) {
          // Codes cycle through 1 to 5: interview 4 with three slots gets 5, 1 and 2.
          for (std::size_t j = 0; j < Taille(v) / 2; ++j) Poser16(s, pos + 2 * j, static_cast<int>((k + j) % 5 + 1));
        } else if (v.type == 3) {
          s[pos] = static_cast<char>(0x81 + k % 8);
        } else {
          // Overwrites five bytes, so a text variable must be at least 5 wide to stay in its own
          // place. The rest of the width stays zero.
          s.replace(pos, 5, "texte");
        }
      }
      f += s;
    }
  return f;
}

// Hands the importer only the dictionary's path; the lib and p01 files must therefore share its
// folder and its prefix. ms is set only on success.
bool Importer(const std::string& dossier, const std::vector<Var>& vs, long n, double& ms) {
  const std::string choisi = dossier + "/BENCHwst-dic.DAT", cible = dossier + "/bench.qes";
  platform::files::RemoveFile(cible);
  std::string erreur;
  if (!platform::files::WriteFileAtomic(choisi, Dictionnaire(vs)) ||
      !platform::files::WriteFileAtomic(dossier + "/BENCHwst-lib.DAT", "") ||
      (n > 0 && !platform::files::WriteFileAtomic(dossier + "/BENCHwst-p01.DAT", Donnees(vs, n)))) {
    std::fprintf(stderr, "cannot write the survey files\n");
    return false;
  }
  // The folder is reused between calls, so a data file left by an earlier import would otherwise
  // give interviews to the run that wants none.
  if (n == 0) platform::files::RemoveFile(dossier + "/BENCHwst-p01.DAT");
  const auto a = Clock::now();
  if (!zuzevi::ImporterDestinFichiers(choisi, cible, erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return false;
  }
  ms = Ms(a, Clock::now());
  return true;
}

void Afficher(const char* quoi, std::vector<double> t) {
  // Sorts its own copy. With an even count the median is the upper of the two middle times; the
  // list must not be empty, which a minimum of one run ensures.
  std::sort(t.begin(), t.end());
  std::printf("%s: median %.0f ms, best %.0f, worst %.0f (%zu runs)\n", quoi, t[t.size() / 2], t.front(), t.back(),
              t.size());
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 20000);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // The count is stored in 16 bits by Poser16, so a larger one cannot be written.
  if (n > 32767) {
    std::fprintf(stderr, "a Destin data file holds at most 32767 interviews\n");
    return 2;
  }
  const std::string dossier = platform::files::CreateTempFolder("zuzevi-import-bench-");
  std::vector<Var> vs;
  for (int i = 0; i < 200; ++i) {
    const int kinds[] = {2, 1, 3, 4};
    const int k = kinds[i % 4];
    // i % 10 == 9 happens only for odd i, so the repeated variables are of types 1 and 4: i = 9
    // gives type 1, i = 19 type 4.
    vs.push_back({k, k == 1 ? 3 : k == 4 ? 20 : 0, i % 10 == 9 ? 3 : 1});
  }
  std::vector<double> t;
  for (int r = 0; r < std::max(runs, 1); ++r) {
    double ms = 0;
    if (!Importer(dossier, vs, n, ms)) return 1;
    t.push_back(ms);
  }
  std::printf("Destin import, %ld interviews x 200 variables (20 of them repeated over 3 items)\n", n);
  Afficher("import", t);
  // The tables of a 5,000-question questionnaire (every tenth variable repeated: a loop row and its question).
  std::vector<Var> grand;
  // Counts questionnaire rows, not variables: a repeated variable makes two. Nine variables thus
  // make ten rows, and 4500 variables reach exactly 5000; the lignes + 2 test prevents an
  // overshoot.
  for (int i = 0, lignes = 0; lignes < 5000; ++i) {
    const bool boucle = i % 9 == 8 && lignes + 2 <= 5000;
    grand.push_back({2, 0, boucle ? 3 : 1});
    lignes += boucle ? 2 : 1;
  }
  double ms = 0;
  // Run with no interviews, just to get a base holding the large questionnaire. The loop below
  // opens it through CheminBaseEnquete, which the import has left on it.
  if (!Importer(dossier, grand, 0, ms)) return 1;
  std::vector<double> c;
  for (int r = 0; r < std::max(runs, 1); ++r) {
    {
      // Drops the tables of the previous run so that each run creates all of them. The inner scope
      // destroys this connection before the questionnaire is read again.
      platform::jet::Database base = platform::jet::Database::Open(zuzevi::CheminBaseEnquete);
      zuzevi::SupprimerTablesReponse(base);
    }
    std::string erreur;
    // Reloaded before the clock starts, so the time covers the creation alone.
    if (!zuzevi::LireQuestionnaire(&erreur)) return 1;
    const auto a = Clock::now();
    if (!zuzevi::CreerTablesReponse(&erreur)) {
      std::fprintf(stderr, "%s\n", erreur.c_str());
      return 1;
    }
    c.push_back(Ms(a, Clock::now()));
  }
  std::printf("Response tables of %d questions\n", zuzevi::NbQuestions);
  Afficher("CreerTablesReponse", c);
  platform::files::RemoveFolder(dossier);
  return 0;
}
