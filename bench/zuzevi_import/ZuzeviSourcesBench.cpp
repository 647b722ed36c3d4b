// Zuzevi's delimited text, Access and Excel imports on generated sources: a
// text file of N lines and 300 columns (closed, numeric and open in turn), a
// table of N rows and 20 columns of the same kinds, and a sheet of N rows
// (at most 65,536 with its header) and 50 columns; then a text file of N lines
// and 20 columns imported by Zuzevi beside PSPP's GET DATA and SAVE of the same
// file, its texts coded by AUTORECODE, in the same run (when pspp is installed).
//
//   zuzevi_sources_bench [--size=N] [text|table|sheet|pspp]     N lines/rows (default 100000)
//
// Prints each import's time and the process's peak memory after it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchSize.h"
#include "oldtools/import/Access.h"
#include "oldtools/import/Excel.h"
#include "oldtools/import/tests/ClasseurXls.h"
#include "oldtools/import/Texte.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace jet = platform::jet;

double Secondes(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Linux gives ru_maxrss in KiB, hence the division to MiB. It is the highest value since the
// process started and does not fall, so when several cases run together a later figure includes
// the earlier peaks. RUSAGE_SELF leaves out child processes.
double PicMio() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Keep these in ASCII: Feuille widens them to UTF-16 one char at a time.
const char* kMarques[] = {"Arabica", "Robusta", "Moka", "Liberica", "Excelsa"};

std::string Valeur(long ligne, int colonne) {
  switch (colonne % 3) {
    case 0: return kMarques[(ligne + colonne) % 5];
    case 1: return std::to_string((ligne * 7 + colonne) % 1000);
    default: return "avis " + std::to_string(ligne) + " sur " + std::to_string(colonne);
  }
}

// Generates the file first and times only the import.
bool Texte(const std::string& dossier, long lignes) {
  const int colonnes = 300;
  const std::string fichier = dossier + "/sources.txt";
  {
    std::FILE* f = std::fopen(fichier.c_str(), "wb");
    if (!f) return false;
    std::string l;
    for (int c = 0; c < colonnes; ++c) l += (c ? ";Q" : "Q") + std::to_string(c + 1);
    std::fprintf(f, "%s\r\n", l.c_str());
    for (long i = 0; i < lignes; ++i) {
      l.clear();
      // Both branches of the conditional are l itself, so the value is appended to it either way,
      // after a separator for every column but the first.
      for (int c = 0; c < colonnes; ++c) (c ? l += ";" : l) += Valeur(i, c);
      std::fprintf(f, "%s\r\n", l.c_str());
    }
    // Flushes the last lines to disk; the importer opens the file by name and would otherwise miss
    // them.
    std::fclose(f);
  }
  std::string erreur;
  const auto t0 = Clock::now();
  const bool ok = zuzevi::ImporterTexteFichier(fichier, zuzevi::SeparateursTexte{}, true, dossier + "/texte.qes",
                                               nullptr, erreur);
  const auto t1 = Clock::now();
  if (!ok) std::fprintf(stderr, "text import: %s\n", erreur.c_str());
  std::printf("delimited text, %ld lines x %d columns (%.1f MB): %.2f s, peak %.1f MiB\n", lignes, colonnes,
              static_cast<double>(platform::files::FileSize(fichier)) / 1e6, Secondes(t0, t1), PicMio());
  return ok;
}

bool Table(const std::string& dossier, long lignes) {
  const int colonnes = 20;
  const std::string source = dossier + "/source.mdb";
  {
    // The scope ends the writer's connection before the import opens the same file.
    jet::Database b = jet::Database::Create(source);
    jet::TableDef t;
    t.name = "Reponses";
    for (int c = 0; c < colonnes; ++c)
      t.AddField("C" + std::to_string(c + 1), c % 3 == 1 ? jet::FieldType::Long : jet::FieldType::Text, 100);
    b.CreateTable(t);
    // One transaction around all the rows spares a commit per row, which would make the
    // preparation far longer.
    b.BeginTrans();
    jet::Recordset rs = b.OpenRecordset("Reponses", jet::dbOpenTable);
    for (long i = 0; i < lignes; ++i) {
      rs.AddNew();
      for (int c = 0; c < colonnes; ++c) {
        const std::string v = Valeur(i, c);
        // The test must agree with the field types given above and with Valeur: stoi throws on a
        // text that does not start with a number.
        rs.SetField(c, c % 3 == 1 ? jet::Value::Long(std::stoi(v)) : jet::Value::Text(v));
      }
      rs.Update();
    }
    b.CommitTrans();
    b.Close();
  }
  std::string erreur;
  const auto t0 = Clock::now();
  const bool ok = zuzevi::ImporterAccessFichiers(source, "Reponses", false, dossier + "/table.qes", erreur);
  const auto t1 = Clock::now();
  if (!ok) std::fprintf(stderr, "table import: %s\n", erreur.c_str());
  std::printf("Access table, %ld rows x %d columns: %.2f s, peak %.1f MiB\n", lignes, colonnes, Secondes(t0, t1),
              PicMio());
  return ok;
}

bool Feuille(const std::string& dossier, long lignes) {
  const int colonnes = 50;
  // Rows are numbered on 16 bits and row 0 is the header, so data rows go from 1 to 65535 at most.
  lignes = std::min(lignes, 65535L);
  const std::string fichier = dossier + "/feuille.xls";
  // Built in a child, so the peak below is the import's alone.
  const pid_t enfant = fork();
  if (enfant < 0) return false;
  // The child only builds and writes the workbook; its exit code tells the parent whether the file
  // is complete.
  if (enfant == 0) {
    zuzevitest::CClasseurXls x;
    x.Bof(0x0005);
    std::string sst;
    for (const char* m : kMarques) sst += zuzevitest::CClasseurXls::Chaine8(std::u16string(m, m + std::strlen(m)), false);
    // The count must match kMarques, and the strings go in its order, because LabelSst cells refer
    // to them by position.
    x.Sst(5, {sst});
    x.Eof();
    x.Bof(0x0010);
    for (int c = 0; c < colonnes; ++c) x.Label(0, static_cast<std::uint16_t>(c), "Q" + std::to_string(c + 1));
    for (long i = 0; i < lignes; ++i) {
      const auto l = static_cast<std::uint16_t>(i + 1);
      for (int c = 0; c < colonnes; ++c) {
        const auto col = static_cast<std::uint16_t>(c);
        // The same index as in Valeur, so the cell shows the text that Valeur(i, c) would give,
        // stored as a reference to the shared string.
        if (c % 3 == 0) x.LabelSst(l, col, static_cast<std::uint32_t>((i + c) % 5));
        else if (c % 3 == 1) x.Rk(l, col, static_cast<std::int32_t>((i * 7 + c) % 1000));
        else x.Label(l, col, Valeur(i, c));
      }
    }
    x.Eof();
    // _exit rather than exit: the child holds a copy of the parent's unflushed stdout, and a
    // normal exit would print the earlier results twice.
    _exit(platform::files::WriteFileAtomic(fichier, x.Fichier()) ? 0 : 1);
  }
  int etat = 0;
  // Waits for the file to be finished and reaps the child. A child ended by a signal counts as a
  // failure too, since WIFEXITED is then false.
  if (waitpid(enfant, &etat, 0) != enfant || !WIFEXITED(etat) || WEXITSTATUS(etat) != 0) return false;
  std::string erreur;
  const auto t0 = Clock::now();
  const bool ok = zuzevi::ImporterExcelFichier(fichier, zuzevi::SeparateursTexte{}, true, dossier + "/feuille.qes", erreur);
  const auto t1 = Clock::now();
  if (!ok) std::fprintf(stderr, "sheet import: %s\n", erreur.c_str());
  // One more than the data rows, for the header, and counted after the cap at 65535.
  std::printf("Excel sheet, %ld rows x %d columns: %.2f s, peak %.1f MiB\n", lignes + 1, colonnes,
              Secondes(t0, t1), PicMio());
  return ok;
}

// The peer's time for the same work: PSPP reads the 20 columns (strings,
// numbers, strings in turn), codes the strings and saves a system file.
bool Pspp(const std::string& dossier, long lignes) {
  // Must stay in step with Valeur's kinds, as the PSPP syntax below declares its variables from
  // the same column numbers.
  const int colonnes = 20;
  const std::string fichier = dossier + "/pspp.txt";
  {
    std::FILE* f = std::fopen(fichier.c_str(), "wb");
    if (!f) return false;
    std::string l;
    for (int c = 0; c < colonnes; ++c) l += (c ? ";Q" : "Q") + std::to_string(c + 1);
    std::fprintf(f, "%s\n", l.c_str());
    for (long i = 0; i < lignes; ++i) {
      l.clear();
      for (int c = 0; c < colonnes; ++c) (c ? l += ";" : l) += Valeur(i, c);
      std::fprintf(f, "%s\n", l.c_str());
    }
    std::fclose(f);
  }
  std::string erreur;
  const auto t0 = Clock::now();
  const bool ok = zuzevi::ImporterTexteFichier(fichier, zuzevi::SeparateursTexte{}, true, dossier + "/pspp.qes",
                                               nullptr, erreur);
  const auto t1 = Clock::now();
  if (!ok) std::fprintf(stderr, "text import: %s\n", erreur.c_str());
  const double zuzevi = Secondes(t0, t1);
  std::printf("delimited text, %ld lines x %d columns (%.1f MB): Zuzevi %.2f s", lignes, colonnes,
              static_cast<double>(platform::files::FileSize(fichier)) / 1e6, zuzevi);
  // Looks the program up through the shell. Its absence is not a failure: the result is then that
  // of the Zuzevi import alone.
  if (std::system("command -v pspp >/dev/null 2>&1") != 0) {
    std::printf(", pspp not installed\n");
    return ok;
  }
  const std::string sps = dossier + "/lire.sps";
  {
    std::FILE* f = std::fopen(sps.c_str(), "wb");
    if (!f) return false;
    // FIRSTCASE=2 skips the header line, since the names are declared in VARIABLES. A40 is wide
    // enough for the longest generated text, such as "avis 99999 sur 18".
    std::fprintf(f, "GET DATA /TYPE=TXT /FILE='%s' /ARRANGEMENT=DELIMITED /DELIMITERS=';' /FIRSTCASE=2\n  /VARIABLES=",
                 fichier.c_str());
    for (int c = 0; c < colonnes; ++c)
      std::fprintf(f, "\n    Q%d %s", c + 1, c % 3 == 1 ? "F8.0" : "A40");
    // The text columns coded as the import codes them, into numbered
    // responses with their labels.
    std::string textes, codes;
    // Both lists are built by the same test, because AUTORECODE pairs them by position: Q1 Q3 Q4
    // go into R1 R3 R4. Each name brings its own leading space, which is why the format has none
    // after INTO.
    for (int c = 0; c < colonnes; ++c)
      if (c % 3 != 1) {
        textes += " Q" + std::to_string(c + 1);
        codes += " R" + std::to_string(c + 1);
      }
    std::fprintf(f, ".\nAUTORECODE VARIABLES=%s INTO%s.\nSAVE OUTFILE='%s/pspp.sav'.\n", textes.c_str(), codes.c_str(),
                 dossier.c_str());
    // Has to be closed before pspp reads it from its own process.
    std::fclose(f);
  }
  const auto p0 = Clock::now();
  // The time includes starting the shell and the program. A non-zero status marks the run as
  // failed, and makes the whole bench fail.
  const bool psppOk = std::system(("pspp '" + sps + "' >/dev/null 2>&1").c_str()) == 0;
  const auto p1 = Clock::now();
  const double pspp = Secondes(p0, p1);
  // The ratio is Zuzevi's time over PSPP's: 3 s against 2 s prints 1.5x, so a value below 1 means
  // that Zuzevi was faster.
  std::printf(", PSPP GET DATA + AUTORECODE + SAVE %.2f s%s: %.1fx\n", pspp, psppOk ? "" : " (failed)", zuzevi / pspp);
  return ok && psppOk;
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 100000);
  const std::string quoi = argc > 1 ? argv[1] : "";
  const std::string dossier = platform::files::CreateTempFolder("zuzevi-sources-");
  bool ok = true;
  // The call stands to the left of && so that a case still runs after an earlier one has failed,
  // while ok keeps the failure.
  if (quoi.empty() || quoi == "text") ok = Texte(dossier, n) && ok;
  if (quoi.empty() || quoi == "table") ok = Table(dossier, n) && ok;
  if (quoi.empty() || quoi == "sheet") ok = Feuille(dossier, n) && ok;
  if (quoi.empty() || quoi == "pspp") ok = Pspp(dossier, n) && ok;
  // Reached whatever the results, so the generated files do not pile up.
  platform::files::RemoveFolder(dossier);
  return ok ? 0 : 1;
}
