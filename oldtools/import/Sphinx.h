// The Sphinx importer: a questionnaire file and its "rep" (answers) and
// "ouv" (open answers) companions become a new survey database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui::forms {
class CCommonDialog;
}

namespace zuzevi {

class CLecteurOctets;

struct QuestionSphinx {
  std::string LibelleLong;
  std::string LibelleCourt;
  std::int16_t TypeSphinx = 0;
  std::int16_t NbMaxReponse = 1;
  std::int16_t FormatNumerique = 0;
  std::vector<std::string> Modalites;  // trimmed labels, UTF-8
};

void TraduireTypeSphinx(std::int16_t typeSphinx, std::int16_t& typeQuestion, std::int16_t& estMultiple,
                        std::int16_t& estEchelle);
// Reads the whole questionnaire file (texts in Windows-1252); false with the
// error naming the file and the question for a file that ends early, an
// unknown type or a number outside 16 bits.
bool LireFichierSphinx(CLecteurOctets& fichier, std::vector<QuestionSphinx>& questions, std::string& erreur);
// The import without dialogs: false with the error and the target untouched.
bool ImporterSphinxFichiers(const std::string& questionnaire, const std::string& cible, std::string& erreur);

}  // namespace zuzevi
