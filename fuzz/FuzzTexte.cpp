// A delimited text file in any encoding, or in none: the first pass ends on
// every input, with at least two typed columns of at most 30 responses each,
// none longer than an import keeps, or with an error; the decoded lines are
// always valid UTF-8 and never past the reader's bound.
#include "fuzz/FuzzCheck.h"
#include "oldtools/import/Texte.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool Utf8Valide(const std::string& s) {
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
  static const int fd = memfd_create("fuzz-texte", 0);
  static const std::string chemin = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || size == 0) return 0;
  // The first byte chooses the names flag and the separators.
  const std::uint8_t choix = data[0];
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1)) return 0;
  zuzevi::SeparateursTexte s;
  if (choix & 2) s.SeparateurChamp = "\t";
  if (choix & 4) s.SeparateurMultiple = "||";
  if (choix & 8) s.NonReponseModalite = "NR";
  zuzevi::CLecteurLignes f;
  std::string erreur, ligne;
  if (f.Ouvrir(chemin, erreur))
    while (f.LireLigne(ligne)) NUV_FUZZ_CHECK(Utf8Valide(ligne) && ligne.size() <= (8u << 20) + 4);
  std::vector<zuzevi::ColonneTexte> colonnes;
  std::int32_t total = 0;
  if (zuzevi::AnalyserTexte(chemin, s, (choix & 1) != 0, [](std::int32_t, std::int16_t, std::int16_t) { return true; },
                            colonnes, total, erreur)) {
    NUV_FUZZ_CHECK(colonnes.size() >= 2 && colonnes.size() <= 32767);
    for (const auto& c : colonnes) {
      NUV_FUZZ_CHECK(c.ValeursDistinctes.size() <= 30);
      NUV_FUZZ_CHECK(c.TypeColonne == -1 || (c.TypeColonne >= 1 && c.TypeColonne <= 8));
      NUV_FUZZ_CHECK(c.NbMaxParties >= 1);
      for (const std::string& v : c.ValeursDistinctes) NUV_FUZZ_CHECK(v.size() <= zuzevi::kValeurMaxImport);
    }
  } else {
    NUV_FUZZ_CHECK(!erreur.empty());
  }
  return 0;
}
