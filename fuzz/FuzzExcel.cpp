// Any bytes as an .xls workbook: the reader ends on every input with an
// error or with rows each unlike the one before, at most 256 columns of valid UTF-8,
// and the analysis pass agrees with it (a cell too long to keep ends it with
// an error naming its row and column).
#include "fuzz/FuzzCheck.h"
#include "oldtools/import/Excel.h"
#include "oldtools/import/LectureExcel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool Utf8Correct(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) return false;
    for (int k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("fuzz-excel", 0);
  static const std::string chemin = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  zuzevi::CLecteurExcel f;
  std::string erreur;
  std::int32_t lignes = 0;
  bool longue = false;
  bool lisible = f.Ouvrir(chemin, erreur);
  if (lisible) {
    std::vector<std::string> cellules;
    std::uint32_t ligne = 0, precedente = 0;
    while (f.LireLigne(cellules, ligne)) {
      NUV_FUZZ_CHECK(lignes == 0 || ligne != precedente);
      NUV_FUZZ_CHECK(cellules.size() <= 256 && cellules.size() == f.NbColonnes());
      for (const std::string& c : cellules) {
        NUV_FUZZ_CHECK(Utf8Correct(c));
        longue = longue || c.size() > zuzevi::kValeurMaxImport;
      }
      precedente = ligne;
      ++lignes;
    }
    lisible = f.Erreur().empty();
  } else {
    NUV_FUZZ_CHECK(!erreur.empty());
  }
  std::vector<zuzevi::ColonneTexte> colonnes;
  std::int32_t total = 0;
  const bool ok = zuzevi::AnalyserExcel(chemin, zuzevi::SeparateursTexte{}, false, colonnes, total, erreur);
  if (longue && !ok) NUV_FUZZ_CHECK(erreur.find(", colonne ") != std::string::npos || !lisible);
  NUV_FUZZ_CHECK(ok == (lisible && lignes > 0 && !longue));
  if (ok) {
    NUV_FUZZ_CHECK(total == lignes && colonnes.size() <= 256);
    for (const auto& c : colonnes) {
      NUV_FUZZ_CHECK(c.ValeursDistinctes.size() <= 30);
      for (const std::string& v : c.ValeursDistinctes) NUV_FUZZ_CHECK(v.size() <= zuzevi::kValeurMaxImport);
    }
  } else {
    NUV_FUZZ_CHECK(!erreur.empty());
  }
  return 0;
}
