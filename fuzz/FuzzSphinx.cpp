// A Sphinx questionnaire file as any program or a damaged disk may leave it:
// the reader ends on every input, either with questions whose types and
// answer counts are sound or with an error naming the file.
#include "fuzz/FuzzCheck.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/Sphinx.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuzevi::CLecteurOctets f;
  f.Donnees(std::string(reinterpret_cast<const char*>(data), size), "fuzz.que");
  std::vector<zuzevi::QuestionSphinx> questions;
  std::string erreur;
  if (zuzevi::LireFichierSphinx(f, questions, erreur)) {
    NUV_FUZZ_CHECK(questions.size() <= 32767);
    for (const auto& q : questions) {
      NUV_FUZZ_CHECK(q.TypeSphinx >= 1 && q.TypeSphinx <= 6);
      NUV_FUZZ_CHECK(q.NbMaxReponse >= 1);
      NUV_FUZZ_CHECK(q.Modalites.size() <= 32767);
    }
  } else {
    NUV_FUZZ_CHECK(erreur.find("fuzz.que") != std::string::npos);
  }
  return 0;
}
