// The four-file importer: a definition file with its "col" (names), "lab"
// (labels), "dat" (fixed-length interviews) and "opn" (open texts)
// companions becomes a new survey database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jet/Value.h"

namespace zuzevi {

class CLecteurOctets;

struct QuestionImportee {
  std::int16_t largeur = 0;
  std::string type;  // the type letter line
  std::int32_t debut = 0;  // 1-based start column in a record
  std::int16_t colonnes = 1;
  std::string nom;
  std::int32_t variable = 0;  // index of the variable that begins it
  std::string libelle;
  std::vector<std::string> modalites;
};

// DecoderNombre4Octets: the four-byte number of a "dat" record.
platform::jet::Value DecoderNombre4Octets(const unsigned char b[4]);
// Reads the definition file (with the "col" and "lab" contents, empty when
// missing): false with an error naming the file and line for a file shorter
// than its counts, a number that does not fit, a width above 32,767 or a
// variable or link out of range.
bool LireDefinitionQuestion(CLecteurOctets& definition, const std::string& col, const std::string& lab,
                            std::vector<QuestionImportee>& questions, std::int32_t& longueur, std::string& erreur);
// The import without dialogs: false with the error and the target untouched.
bool ImporterQuestionFichiers(const std::string& definition, const std::string& cible, std::string& erreur);

}  // namespace zuzevi
