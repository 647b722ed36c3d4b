// Zuzevi's exports on a generated survey of N interviews and 300 questions:
// 290 outside loops (closed single, closed multiple in three slots,
// numeric, open in turn) and 10 inside a loop of 3 iterations.
//
//   zuzevi_export_bench [--size=N] PHASE FOLDER
//
// PHASE: prepare (writes FOLDER/bench.qes with its layout), fixe (FOLDER/
// bench.txt), import (reads bench.txt into a copy of the survey), spss,
// spad, ascii, or all. Each phase prints its seconds and the process's peak
// memory, so one phase per process gives its own peak.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "ZuzeviBenchSurvey.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Colonnage.h"
#include "oldtools/export/EditionColonnage.h"
#include "oldtools/export/ExportAscii.h"
#include "oldtools/export/ExportFixe.h"
#include "oldtools/export/ExportSpad.h"
#include "oldtools/export/ExportSpss.h"
#include "oldtools/export/ImportFixe.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace {

using namespace zuzevibench;

// Runs as one chain: && stops at the first step that fails, so the options are written only once
// the layout has been loaded, generated and saved. The layout goes into the survey base, which is
// how the fixe and import phases can read it back in another process.
bool Preparer(long n, const std::string& chemin) {
  if (!EcrireEnquete(n, chemin)) return false;
  // The layout generated from the kinds, with numbers 8 wide and open
  // answers 20.
  OptionsColonnage o;
  o.EstId = true;
  o.SizId = 7;
  o.EstOuv = true;
  o.SizOuv = 20;
  o.SizNum = 8;
  std::vector<ColonnageQuestion> c;
  std::int16_t nb = 0;
  std::string erreur;
  return ChargerColonnage(c, nb, &erreur) && GenererColonnage(c, nb, o, &erreur) && SauverColonnage(c, nb, &erreur) &&
         EcrireOptionsColonnage(o, &erreur);
}

// Gives positions in TabQuestions, not question codes, so it needs a successful LireQuestionnaire
// first and holds good only until the questionnaire changes. Rows with another PictureType, such
// as loops, are left out.
std::vector<std::int32_t> Selection() {
  std::vector<std::int32_t> s;
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].PictureType == 1) s.push_back(i);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 100000);
  // Counted after TakeSize has taken the --size option out of argv, so only the phase and the
  // folder remain to be checked.
  if (argc < 3) {
    std::fprintf(stderr, "usage: zuzevi_export_bench [--size=N] prepare|fixe|import|spss|spad|ascii|all FOLDER\n");
    return 2;
  }
  const std::string phase = argv[1], dossier = argv[2];
  std::filesystem::create_directories(dossier);
  DefinirCheminFichierIni(dossier + "/NUVRA.INI");
  const std::string base = dossier + "/bench.qes";
  const bool tout = phase == "all";
  // Set once ahead of the phases, so that the export and the import of bench.txt work with the
  // same separator even when each runs in its own process.
  SeparateurDecimal = ".";
  // The phases are separate tests and not an else chain, so that "all" goes through each in turn.
  // Prepare has to come first, as the rest read bench.qes.
  if (phase == "prepare" || tout) {
    const auto t = Clock::now();
    if (!Preparer(n, base)) return 1;
    Rapport("prepare", t, std::to_string(n) + " interviews");
  }
  // Set here for the runs that skip Preparer. LireQuestionnaire then fills NbQuestions and
  // TabQuestions from this base, outside any phase's timing.
  CheminBaseEnquete = base;
  std::string erreur;
  if (!LireQuestionnaire(&erreur)) {
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return 1;
  }
  // Shared by the SPSS, SPAD and ASCII exports, which take a count and a list of positions. The
  // fixed export follows the saved layout instead.
  const std::vector<std::int32_t> sel = Selection();
  // Integer division rounds down, so 2047 bytes show as 1 KB. file_size throws when the file does
  // not exist, hence the call only after an export has ended with Fini.
  const auto taille = [](const std::string& f) { return std::to_string(std::filesystem::file_size(f) / 1024) + " KB"; };
  if (phase == "fixe" || tout) {
    const auto t = Clock::now();
    std::vector<ColonnageQuestion> c;
    std::int16_t nb = 0;
    std::int32_t fin = 0;
    // The positions are computed from the loaded layout, and fin comes out of the same call;
    // ExporterFixe needs all three together. Both steps count in the phase's time.
    if (!ChargerColonnage(c, nb, &erreur) || !CalculerPositions(c, nb, fin, &erreur)) return 1;
    const ResultatExportFixe r = ExporterFixe(dossier + "/bench.txt", c, nb, fin);
    // The comma operator prints the message and then yields 1 as the exit code.
    if (r.issue != IssueExport::Fini) return std::fprintf(stderr, "%s\n", r.erreur.c_str()), 1;
    Rapport("fixe", t, std::to_string(r.interviews) + " lines, " + taille(dossier + "/bench.txt"));
  }
  if (phase == "spss" || tout) {
    const auto t = Clock::now();
    const ResultatExportSpss r = ExporterSPSS(dossier + "/bench.sav", static_cast<std::int16_t>(sel.size()), sel, true);
    if (r.issue != IssueExport::Fini) return std::fprintf(stderr, "%s\n", r.erreur.c_str()), 1;
    Rapport("spss", t, std::to_string(r.cas) + " cases, " + taille(dossier + "/bench.sav"));
  }
  if (phase == "spad" || tout) {
    const auto t = Clock::now();
    const ResultatExportSpad r = ExporterBaseSpad(dossier + "/bench.sba", static_cast<std::int16_t>(sel.size()), sel);
    if (r.issue != IssueExport::Fini) return std::fprintf(stderr, "%s\n", r.erreur.c_str()), 1;
    Rapport("spad", t, std::to_string(r.variables) + " variables, " + taille(dossier + "/bench.sba"));
  }
  if (phase == "ascii" || tout) {
    const auto t = Clock::now();
    const ResultatExportAscii r =
        ExporterAscii(dossier + "/bench.csv", SeparateursExport{}, static_cast<std::int16_t>(sel.size()), sel, true, false);
    if (r.issue != IssueExport::Fini) return std::fprintf(stderr, "%s\n", r.erreur.c_str()), 1;
    Rapport("ascii", t, std::to_string(r.lignes) + " lines, " + taille(dossier + "/bench.csv"));
  }
  // Kept last: it needs the bench.txt written by fixe, and it points CheminBaseEnquete at another
  // base, which would change what a later export reads.
  if (phase == "import" || tout) {
    const std::string copie = dossier + "/import.qes";
    // Without overwrite_existing, copy_file would fail on the second run in the same folder. The
    // copy is made before the clock starts, and bench.qes keeps its interviews unchanged for the
    // other phases.
    std::filesystem::copy_file(base, copie, std::filesystem::copy_options::overwrite_existing);
    CheminBaseEnquete = copie;
    const auto t = Clock::now();
    std::vector<ColonnageQuestion> c;
    std::int16_t nb = 0;
    std::int32_t fin = 0;
    // Read from the copy, which carries the same layout as bench.qes, so the positions match those
    // the lines of bench.txt were written with.
    if (!ChargerColonnage(c, nb, &erreur) || !CalculerPositions(c, nb, fin, &erreur)) return 1;
    const ResultatImportFixe r = ImporterFixe(dossier + "/bench.txt", c, nb, fin);
    if (!r.ok) return std::fprintf(stderr, "%s\n", r.erreur.c_str()), 1;
    Rapport("import", t, std::to_string(r.lignes) + " lines");
  }
  return 0;
}
