// The fields of fixed-width records as the import reads them: any line
// gives fields no longer than asked, closed slots only the codes offered,
// and what the writers put in a field reads back the same.
#include "fuzz/FuzzCheck.h"
#include "oldtools/export/Fixe.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zuzevi;
  if (size < 3) return 0;
  const std::int64_t colonne = data[0] % 64;
  const std::int64_t largeur = data[1] % 12;
  const std::string ligne(reinterpret_cast<const char*>(data) + 2, std::min<std::size_t>(size - 2, 4096));
  const OptionsColonnage o;
  const std::vector<std::int32_t> codes{5, 7, 9, -3, -1};
  const std::string champ = LireChamp(ligne, colonne, largeur);
  NUV_FUZZ_CHECK(static_cast<std::int64_t>(champ.size()) <= std::max<std::int64_t>(largeur, 0));
  const ValeurLue v = LireReponseCode(champ, codes, o);
  if (v.genre == ValeurLue::Genre::Valeur)
    NUV_FUZZ_CHECK(v.nombre == -1 || std::find(codes.begin(), codes.end(), v.nombre) != codes.end());
  for (std::int32_t c : LireReponseBinaire(champ, codes, 3))
    NUV_FUZZ_CHECK(std::find(codes.begin(), codes.end(), c) != codes.end());
  LireReponseNumerique(champ, largeur, o);
  // A code written in a slot of the line reads back as itself.
  if (largeur > 0 && colonne > 0) {
    std::string copie = ligne;
    std::int64_t rapporte = 0;
    const std::int32_t code = codes[data[1] % 3];
    if (EcrireReponseCode(copie, code, colonne, largeur, codes, o, rapporte)) {
      const ValeurLue r = LireReponseCode(LireChamp(copie, colonne, largeur), codes, o);
      NUV_FUZZ_CHECK(r.genre == ValeurLue::Genre::Valeur && r.nombre == code);
    }
  }
  return 0;
}
