// The label texts of the older tools: the number-range reader and the list
// splitter end on any text with parts that hold no separator.
#include "fuzz/FuzzCheck.h"
#include "oldtools/shell/Bornes.h"
#include "oldtools/shell/Modalites.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string contenu(reinterpret_cast<const char*>(data), size);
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
