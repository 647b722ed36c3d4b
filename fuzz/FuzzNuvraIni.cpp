// The settings file NUVRA.INI as another program or a hand edit may leave it:
// any text reads without a crash, a value written reads back as written, the
// other keys keep their values, and the number-range reader of the labels
// ends on any text.
#include "fuzz/FuzzCheck.h"
#include "oldtools/shell/Bornes.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/detail/FichierIni.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string contenu(reinterpret_cast<const char*>(data), size);
  using zuzevi::detail::EcrireDansIni;
  using zuzevi::detail::LireDansIni;
  const std::string avant2 = LireDansIni(contenu, "MRU", "MRU2", "<absent>");
  const std::string avantAutre = LireDansIni(contenu, "Colonnage", "SizId", "<absent>");
  const std::string ecrit = EcrireDansIni(contenu, "MRU", "MRU1", "/home/ana/Enquête.qes");
  NUV_FUZZ_CHECK(LireDansIni(ecrit, "mru", "mru1", "") == "/home/ana/Enquête.qes");
  NUV_FUZZ_CHECK(LireDansIni(ecrit, "MRU", "MRU2", "<absent>") == avant2);
  NUV_FUZZ_CHECK(LireDansIni(ecrit, "Colonnage", "SizId", "<absent>") == avantAutre);
  double premier = 0, second = 0;
  zuzevi::LireBornes(contenu.substr(0, 512), premier, second);
  std::int16_t nombre = 0;
  std::vector<std::string> parties;
  zuzevi::DecouperChaine(contenu.substr(0, 4096), ";", nombre, parties);
  // Parts are kept with one spare entry; a text of separators only leaves
  // the array as it was.
  NUV_FUZZ_CHECK(nombre >= 0 && (nombre == 0 || parties.size() == static_cast<std::size_t>(nombre) + 1));
  for (std::int16_t i = 0; i < nombre; ++i) NUV_FUZZ_CHECK(!parties[i].empty() && parties[i].find(';') == std::string::npos);
  return 0;
}
