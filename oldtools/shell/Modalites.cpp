/*
 * Collects the labels and codes of a question's responses and splits separated text.
 * DonnerModalites starts the recursive Donner, which handles the linked source question first and
 * then reads the question's own responses through LireModalitesQuestion. That read runs with
 * compaction on, so even a lookup can rewrite the labels, codes and NbModalites held in
 * TabQuestions.
 */
#include "oldtools/shell/Modalites.h"

#include <set>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "stats/Vectors.h"

namespace zuzevi {

namespace mem = platform::memory;

namespace {

// The count and the array are checked separately, because an index below NbQuestions could still
// lie past the end of TabQuestions.
bool Valide(std::int16_t index) {
  return index >= 0 && index < NbQuestions && static_cast<std::size_t>(index) < TabQuestions.size();
}

bool Donner(std::int16_t index, std::vector<std::string>& libelles, std::vector<std::int32_t>& codes,
            std::int16_t& nombre, std::set<std::int16_t>& vus, std::string* erreur) {
  if (!Valide(index)) {
    if (erreur) *erreur = "question " + std::to_string(index) + " hors du questionnaire";
    return false;
  }
  // A chain of links that comes back to a question already given stops.
  if (!vus.insert(index).second) return true;
  const QuestionQuestionnaire& q = TabQuestions[index];
  // The source's responses take the lower positions. Starting from `nombre` 0, a question with 2
  // responses linked to one with 3 gets the source's at 0 to 2 and its own at 3 and 4, and
  // `nombre` ends at 5. A source code that is not found is passed over.
  if (q.TypeLiaison != 0) {
    std::int16_t source, autre;
    if (ChercherQuestionParCode(q.CodeQuestionSource, source, autre))
      if (!Donner(source, libelles, codes, nombre, vus, erreur)) return false;
  }
  std::vector<std::string> l;
  std::vector<std::int32_t> c;
  // Responses that cannot be read are not an error for the walk: the user has seen the message,
  // and this question simply adds nothing.
  if (!LireModalitesQuestion(index, l, c, true)) return true;
  // Read after the call above, since compaction may have lowered it.
  const int n = TabQuestions[index].NbModalites;
  // The sum is made in int and tested before it is narrowed to 16 bits.
  if (nombre + n > kMax16) {
    if (erreur) *erreur = "plus de 32767 réponses";
    return false;
  }
  libelles.resize(static_cast<std::size_t>(nombre + n + 1));
  codes.resize(static_cast<std::size_t>(nombre + n + 1));
  for (int i = 0; i < n; ++i) {
    libelles[nombre + i] = std::move(l[i]);
    codes[nombre + i] = c[i];
  }
  nombre = static_cast<std::int16_t>(nombre + n);
  return true;
}

}  // namespace

bool LireModalitesQuestion(std::int16_t index, std::vector<std::string>& libelles,
                           std::vector<std::int32_t>& codes, bool compacter) {
  if (!Valide(index)) return false;
  QuestionQuestionnaire& q = TabQuestions[index];
  const int n = q.NbModalites;
  // The block stays locked through reading and compaction, and both exits below unlock it. With no
  // responses a null block is accepted.
  void* bloc = mem::GlobalLock(q.CodesModalites);
  // A block shorter than the count is as unusable as a missing one.
  if (n > 0 && (!bloc || mem::GlobalSize(q.CodesModalites) < std::size_t(n) * 4)) {
    if (bloc) mem::GlobalUnlock(q.CodesModalites);
    platform::ui::Prompter().MessageBox(LireTexteRessource(41), platform::ui::AppTitle(), MB_OK | MB_ICONSTOP);
    return false;
  }
  libelles.assign(static_cast<std::size_t>(n + 1), std::string());
  codes.assign(static_cast<std::size_t>(n + 1), 0);
  for (int i = 0; i < n; ++i) {
    libelles[i] = DepuisAnsi(stx::STRRenvoyerChaine(&q.LibellesModalites, i));
    codes[i] = stx::VBDonnerVecteurLong(bloc, i);
  }
  if (compacter) {
    std::vector<int> gardes;
    for (int i = 0; i < n; ++i)
      if (!libelles[i].empty() || codes[i] != 0) gardes.push_back(i);
    const int k = static_cast<int>(gardes.size());
    // The block and arrays are packed in place, which works because `j` never exceeds `i`. Keeping
    // entries 0 and 2 of three moves entry 2 to position 1 and sets NbModalites to 2. The arrays
    // are not shortened, so what lies past NbModalites is left over.
    if (k != n) {
      stx::STRLibererTableau(&q.LibellesModalites);
      stx::STRInitialiserTableau(&q.LibellesModalites);
      for (int j = 0; j < k; ++j) {
        const int i = gardes[j];
        stx::STRAjouterChaine(&q.LibellesModalites, VersAnsi(libelles[i]));
        stx::VBRemplirVecteurLong(bloc, j, codes[i]);
        libelles[j] = libelles[i];
        codes[j] = codes[i];
      }
      q.NbModalites = static_cast<std::int16_t>(k);
    }
  }
  if (bloc) mem::GlobalUnlock(q.CodesModalites);
  return true;
}

bool DonnerModalites(std::int16_t index, std::vector<std::string>& libelles, std::vector<std::int32_t>& codes,
                     std::int16_t& nombre, std::string* erreur) {
  std::set<std::int16_t> vus;
  return Donner(index, libelles, codes, nombre, vus, erreur);
}

bool DecouperChaine(const std::string& texte, const std::string& separateur, std::int16_t& nombre,
                    std::vector<std::string>& parties) {
  if (texte.empty()) {
    nombre = 0;
    parties.assign(1, std::string());
    return true;
  }
  nombre = 0;
  // Cuts `parties` down to `nombre` + 1 entries with each piece, so a longer result from an
  // earlier call does not remain.
  auto ajouter = [&](std::string piece) {
    if (nombre >= kMax16) return false;
    parties.resize(static_cast<std::size_t>(nombre + 2));
    parties[nombre] = std::move(piece);
    ++nombre;
    parties.resize(static_cast<std::size_t>(nombre + 1));
    return true;
  };
  if (separateur.empty()) return ajouter(texte);
  std::size_t debut = 0;
  while (true) {
    const std::size_t p = texte.find(separateur, debut);
    const std::size_t fin = p == std::string::npos ? texte.size() : p;
    // The length test drops empty pieces: "a;;b" split at ";" gives "a" and "b", and `nombre` is
    // 2.
    if (fin > debut && !ajouter(texte.substr(debut, fin - debut))) return false;
    if (p == std::string::npos) return true;
    debut = p + separateur.size();
  }
}

}  // namespace zuzevi
