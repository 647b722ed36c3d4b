// The Destin importer: a dictionary ("wst-dic"), labels ("wst-lib") and
// data files ("wst-p01" to "wst-p99") become a new survey database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuzevi {

class CLecteurOctets;

struct VariableDestin {
  std::string Libelle;  // UTF-8, cut at its first NUL
  std::int16_t TypeVariable = 0, Largeur = 0, NbDecimales = 0, NonReponse = 0;
  std::int16_t PremierCode = 0, DernierCode = 0, PremierLibelle = 0;
  std::int16_t NbRepetitions = 1, PremierLibelleRepetition = 0;
};

bool LireDictionnaireDestin(CLecteurOctets& f, std::vector<VariableDestin>& variables, std::string& erreur);
bool LireLibellesDestin(CLecteurOctets& f, std::vector<std::string>& libelles, std::string& erreur);
// The 6-byte real: 0, -999999.99, empty (no value) or the number.
std::optional<double> DecoderReelDestin(const unsigned char b[6]);
// Checks a data file against the dictionary: its sections all there.
bool VerifierDonneesDestin(const CLecteurOctets& f, const std::vector<VariableDestin>& variables, std::string& erreur);
// The import without dialogs: false with the error and the target untouched.
bool ImporterDestinFichiers(const std::string& choisi, const std::string& cible, std::string& erreur);

}  // namespace zuzevi
