// Destin files as any program or a damaged disk may leave them: the first
// input byte splits the rest into a dictionary and a data file; readers and
// the data check end on every input, with sound records or an error naming
// the file, and never read past it.
#include "fuzz/FuzzCheck.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/Destin.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string tout(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t coupe = std::min<std::size_t>(tout.size(), static_cast<std::size_t>(data[0]) * 95);
  zuzevi::CLecteurOctets dic, lib, donnees;
  dic.Donnees(tout.substr(0, coupe), "fuzz-dic");
  lib.Donnees(tout.substr(0, coupe), "fuzz-lib");
  donnees.Donnees(tout.substr(coupe), "fuzz-p01");
  std::vector<zuzevi::VariableDestin> variables;
  std::vector<std::string> libelles;
  std::string erreur;
  zuzevi::LireLibellesDestin(lib, libelles, erreur);
  if (!zuzevi::LireDictionnaireDestin(dic, variables, erreur)) {
    NUV_FUZZ_CHECK(erreur.find("fuzz-dic") != std::string::npos);
    return 0;
  }
  for (const auto& v : variables) {
    NUV_FUZZ_CHECK(v.TypeVariable >= 0 && v.TypeVariable <= 4);
    if (v.TypeVariable == 1 || v.TypeVariable == 4) NUV_FUZZ_CHECK(v.Largeur > 0 && v.Largeur < 1000);
  }
  if (!zuzevi::VerifierDonneesDestin(donnees, variables, erreur))
    NUV_FUZZ_CHECK(erreur.find("fuzz-p01") != std::string::npos);
  if (tout.size() >= 6) {
    unsigned char b[6];
    for (int i = 0; i < 6; ++i) b[i] = static_cast<unsigned char>(tout[static_cast<std::size_t>(i)]);
    zuzevi::DecoderReelDestin(b);
  }
  return 0;
}
