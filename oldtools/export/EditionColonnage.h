// What the column layout window does to the layout in memory: generate it
// from the question kinds and the options, repack the starts, check for
// columns used twice, save it into Questionnaire and write its map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oldtools/export/Colonnage.h"

namespace zuzevi {

// 1 column below 10 codes, 2 below 100, else 3.
std::int16_t DonnerLargeurCode(std::int64_t n);

// Columns left free in front of each entry for the further iterations of
// the loops of entry i (reservations has one cell per entry).
void ReserverBoucle(std::int16_t i, const std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre,
                    std::vector<std::int64_t>& reservations);

// False with the reason when a start or a length leaves its range (the
// layout is then as generated up to that entry).
bool GenererColonnage(std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre, const OptionsColonnage& options,
                      std::string* erreur = nullptr);
bool AjusterColonnage(std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre, std::string* erreur = nullptr);

// Marks columns debut .. debut + longueur - 1 for the question (the table
// grows as needed); false at the first column already used, with text 1860
// in `message`. A negative start has no column and is refused.
bool AffecterPositionColonnage(std::int16_t question, std::int64_t debut, std::int64_t longueur,
                               std::vector<std::int16_t>& occupation, std::string& message);
// Every occurrence of every exported entry; false with the message of the
// first clash (or of a range error).
bool VerifierColonnage(std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre, std::string& message);
// ExpDebut, ExpLongueur and ExpEspacement of each entry's row (Null for an
// entry not exported), in one transaction.
bool SauverColonnage(const std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre,
                     std::string* erreur = nullptr);
// Caption, start and length of each exported entry, tab-separated, with
// its responses after it when asked; written beside the target and renamed.
bool EcrireMapColonnage(const std::string& chemin, const std::vector<ColonnageQuestion>& colonnage,
                        std::int16_t nombre, bool avecReponses, std::string* erreur = nullptr);

// A start or length box's text: true when it is a number (sign, digits, a
// decimal separator, an exponent), with the value read from its start with
// "." as the decimal point, rounded half to even.
bool LireNombreColonne(const std::string& texte, std::int64_t& valeur);

}  // namespace zuzevi
