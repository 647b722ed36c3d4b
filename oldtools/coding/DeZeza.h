// DeZeza32, the spell checker Zuzevi loads, over Hunspell. Texts are UTF-8;
// offsets and lengths count characters (code points), not bytes.
#pragma once

#include <cstdint>
#include <string>

namespace dezeza {

// Where the dictionaries are looked for; empty gives back the system's
// folder (/usr/share/hunspell). Taken by the next SPLInitialiser.
void SPLDefinirDossier(const std::string& dossier);
// The personal word list ("Ajouter"); empty gives back the default, Zuzevi.dic
// in the profile folder. Taken by the next SPLInitialiser.
void SPLDefinirListePersonnelle(const std::string& chemin);
std::string SPLListePersonnelle();

// -1 once the dictionary of the language (1036 French, 1033 English) and the
// personal list are loaded; 0 when the dictionary cannot be found. A second
// call with the same language and folder keeps what is loaded.
std::int16_t SPLInitialiser(std::int16_t langue);
// The reason of the last failed SPLInitialiser.
std::string SPLErreur();

// Looks for the first word of `texte` it does not accept. 0: none. 1: an
// unknown word, `mot`, at `position` (from 0) for `longueur` characters, with
// its suggestions in `suggestions`, each followed by a zero character. 2: a
// word registered by SPLChangerTous, its replacement in `suggestions`.
std::int16_t SPLVerifier(const std::string& texte, std::string& mot, std::int32_t& position,
                         std::int32_t& longueur, std::string& suggestions);
// For the rest of the check, `mot` is replaced by `remplacement` (result 2).
std::int16_t SPLChangerTous(const std::string& mot, const std::string& remplacement);
// For the rest of the check, `mot` is accepted.
std::int16_t SPLIgnorerTous(const std::string& mot);
// Accepted from now on, and kept in the personal word list. -1 when it was
// written, 0 (the word still accepted in this run) when the list could not be.
std::int16_t SPLAjouterDictionnaire(const std::string& mot);
// Ends the check: the change-all and ignore-all lists are forgotten, the
// dictionary stays loaded for the next one.
std::int16_t SPLTerminer();

}  // namespace dezeza
