// NUVRA.INI, the older tools' settings file: one value read or written at a
// time (nothing cached), the recent-database list and the typed readers.
// A Windows-1252 INI file in the user's config folder, written atomically.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zuzevi {

// NUVRA.INI in the profile store's folder (shared with the programs that read
// it, see platform/profile/PrivateProfile.h), unless a test
// set another path (empty: back to that one).
std::string CheminFichierIni();
void DefinirCheminFichierIni(const std::string& chemin);

// The value of key in section, cut to its first 254 characters; the default
// when the section or the key is missing.
std::string LireIni(const std::string& section, const std::string& cle, const std::string& defaut);
// Writes key = value into the section (the file, section and key are made
// as needed). False (with the reason) when the file could not be written;
// the older callers ignore it.
bool EcrireIni(const std::string& section, const std::string& cle, const std::string& valeur,
               std::string* erreur = nullptr);
// -1 or 0 as stored; the default for anything else.
std::int16_t LireIniBooleen(const std::string& section, const std::string& cle, std::int16_t defaut);
// A whole number (a decimal one rounded half to even); the default when it
// is missing, not a number, beyond 32 bits, or outside [bas, haut] unless
// both are 0.
std::int32_t LireIniEntier(const std::string& section, const std::string& cle, std::int32_t defaut,
                           std::int32_t bas, std::int32_t haut);

// The recent-database list, index 0 the most recent, packed from 0.
using ListeRecents = std::array<std::string, 3>;
void LireFichiersRecents(ListeRecents& liste);
// Puts the path at the head of the list kept in the file (paths compare
// without letter case; each keeps the case it was added with).
void AjouterFichierRecent(const std::string& chemin);
// The file name without its folders ("\" or "/"), in capitals.
std::string DonnerNomFichier(const std::string& chemin);

// Where a window of the given size stands centred on the screen (negative
// when it is larger than the screen).
struct PositionFeuille {
  float gauche, haut;
};
PositionFeuille PositionCentree(float largeurEcran, float hauteurEcran, float largeur, float hauteur);

// True with the value when the text reads as a number (blanks around, a
// sign, the point or the user's decimal separator, an exponent).
bool EstNombre(const std::string& texte, double& valeur);

}  // namespace zuzevi
