/*
 * Loads the stored column layout into a packed array of entries and expands it into the start
 * column of each field. ChargerColonnage fills the array and its count, which the other layout
 * functions take together. CalculerPositions asks DonnerLargeurBoucle how wide one iteration of
 * each surrounding loop is and lets Expansion walk the iterations. The options are separate: they
 * go to and from one INI section and do not enter the computation here. The questionnaire must
 * already be in memory, since entries refer to it by index.
 */
#include "oldtools/export/Colonnage.h"

#include <exception>
#include <limits>

#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/shell/EchecFichier.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Reglages.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace zuzevi {

namespace jet = platform::jet;

namespace {

bool Echec(std::string* erreur, const std::string& texte) {
  if (erreur) *erreur = texte;
  return false;
}

// The default goes in as -1 or 0, and any nonzero value read back counts as true.
bool Booleen(const char* cle, bool defaut) {
  return LireIniBooleen(kSectionColonnage, cle, defaut ? -1 : 0) != 0;
}

std::int16_t Entier(const char* cle, std::int16_t defaut, std::int16_t bas, std::int16_t haut) {
  return static_cast<std::int16_t>(LireIniEntier(kSectionColonnage, cle, defaut, bas, haut));
}

// An empty setting becomes one blank, so the filler is never an empty string.
std::string Remplissage(const char* cle, const char* defaut) {
  std::string texte = LireIni(kSectionColonnage, cle, defaut);
  return texte.empty() ? std::string(" ") : texte;
}

}  // namespace

OptionsColonnage LireOptionsColonnage() {
  OptionsColonnage o;
  o.EstId = Booleen("EstId", false);
  o.EstOuv = Booleen("EstOuv", true);
  o.EstNum = Booleen("EstNum", true);
  o.SizId = Entier("SizId", 5, 1, 20);
  o.SizOuv = Entier("SizOuv", 80, 1, 256);
  o.SizNum = Entier("SizNum", 10, 1, 256);
  o.NonReponse = Entier("NonReponse", 2, 0, 2);
  o.NonConcerne = Entier("NonConcerne", 0, 0, 2);
  o.NonReponseNum = Remplissage("NonReponseNum", "-");
  o.NonConcerneNum = Remplissage("NonConcerneNum", " ");
  o.IsNeverBinary = Booleen("IsNeverBinary", false);
  return o;
}

bool EcrireOptionsColonnage(const OptionsColonnage& o, std::string* erreur) {
  const auto b = [](bool v) { return std::string(v ? "-1" : "0"); };
  const std::pair<const char*, std::string> cles[] = {
      {"EstId", b(o.EstId)},
      {"SizId", std::to_string(o.SizId)},
      {"EstOuv", b(o.EstOuv)},
      {"SizOuv", std::to_string(o.SizOuv)},
      {"EstNum", b(o.EstNum)},
      {"SizNum", std::to_string(o.SizNum)},
      {"NonReponse", std::to_string(o.NonReponse)},
      {"NonConcerne", std::to_string(o.NonConcerne)},
      {"NonReponseNum", o.NonReponseNum},
      {"NonConcerneNum", o.NonConcerneNum},
      {"IsNeverBinary", b(o.IsNeverBinary)},
  };
  // Keys are written one by one and the first failure ends the loop, so the keys before it may
  // already hold their new values.
  for (const auto& [cle, valeur] : cles)
    if (!EcrireIni(kSectionColonnage, cle, valeur, erreur)) return false;
  return true;
}

std::string DonnerCaractereRemplissage(std::int16_t code) {
  switch (code) {
    case 1: return "0";
    case 2: return "9";
    default: return " ";
  }
}

bool EstColonnable(std::int16_t index) {
  if (index < 0 || index >= NbQuestions || static_cast<std::size_t>(index) >= TabQuestions.size()) return false;
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(index)];
  return q.PictureType == 1 || (q.PictureType == kPictureBoucle && (q.TypeQuestion == 2 || q.TypeQuestion == 3));
}

bool ChargerColonnage(std::vector<ColonnageQuestion>& colonnage, std::int16_t& nombre, std::string* erreur) {
  // One cell per question plus one spare. Entries are packed from cell 0, so a cell's place is not
  // its question's index; IndexQuestion keeps that.
  colonnage.assign(static_cast<std::size_t>(NbQuestions) + 1, ColonnageQuestion{});
  nombre = 0;
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    jet::Recordset rs = base.OpenRecordset(nuv::qes::kQuestionnaire, jet::dbOpenTable);
    rs.SetIndex(nuv::qes::kPrimaryKey);
    for (std::int16_t i = 0; i < NbQuestions; ++i) {
      if (!EstColonnable(i)) continue;
      // A question without a row gets no entry and leaves no gap, since nombre moves only once an
      // entry is filled.
      if (!rs.SeekKeys("=", TabQuestions[static_cast<std::size_t>(i)].CodeQuestion)) continue;
      ColonnageQuestion& e = colonnage[static_cast<std::size_t>(nombre)];
      e.IndexQuestion = i;
      // A Null start is how the table says not exported. The entry is still listed, with its start
      // and length left at 0.
      e.EstExporte = !rs.IsNull("ExpDebut");
      if (e.EstExporte) {
        e.Debut = rs.GetField("ExpDebut").ToLong(0);
        const std::int32_t longueur = rs.GetField("ExpLongueur").ToLong(0);
        // The stored length is wider than the 16 bits of the entry, so 40000 is refused here
        // instead of being changed by the cast below.
        if (longueur < 0 || longueur > std::numeric_limits<std::int16_t>::max())
          return Echec(erreur, "Largeur de colonne invalide pour la question " +
                                   std::to_string(TabQuestions[static_cast<std::size_t>(i)].CodeQuestion) + ".");
        e.Longueur = static_cast<std::int16_t>(longueur);
        e.EstBinaire = rs.GetField("ExpEspacement").ToLong(0) != 0;
      }
      ++nombre;
    }
    rs.Close();
    base.Close();
  } catch (const std::exception& ex) {
    return Echec(erreur, TexteEchecFichier(CheminBaseEnquete, ex));
  }
  return true;
}

namespace {

// The loops around an entry's question (the entry itself first when it is
// a loop).
std::vector<std::int16_t> BouclesEntree(const ColonnageQuestion& e) { return DonnerBouclesQuestion(e.IndexQuestion); }

// Enumerates the fields of one entry across its nested loops. Level 0 is the innermost loop, the
// order DonnerBouclesQuestion gives, and the first call is made with the outermost level.
struct Expansion {
  std::vector<std::int64_t> iterations;
  std::vector<std::int64_t> pas;
  ColonnageQuestion* entree = nullptr;
  std::int64_t fin = 0;
  // Recurses down to level 0, where one field is recorded per iteration. All levels advance the
  // same position, so after a nested call it stands where the inner iterations left it and this
  // level's step is added from there. A loop with 0 iterations records nothing.
  bool Ajouter(std::size_t niveau, std::int64_t& position, std::string* erreur) {
    for (std::int64_t t = 0; t < iterations[niveau]; ++t) {
      if (niveau > 0) {
        if (!Ajouter(niveau - 1, position, erreur)) return false;
      } else {
        // Tested before the push, so a recorded start and its end fit 32 bits and the 16-bit count
        // stops at 32767 without overflowing.
        if (position < std::numeric_limits<std::int32_t>::min() ||
            position + entree->Longueur > std::numeric_limits<std::int32_t>::max() ||
            entree->NbOccurrences == std::numeric_limits<std::int16_t>::max())
          return Echec(erreur, "Le colonnage dépasse les limites d'un enregistrement.");
        entree->Positions.push_back(static_cast<std::int32_t>(position));
        ++entree->NbOccurrences;
        fin = std::max(fin, position + entree->Longueur);
      }
      position += pas[niveau];
    }
    return true;
  }
};

}  // namespace

// Sums, over the exported entries inside the loop, their length times the iterations of the loops
// lying between the entry and this loop. A question of length 3 in an inner loop of 4 iterations
// adds 3 to the width of the inner loop and 3 * 4 = 12 to that of the outer one. An exported loop
// adds its own length to its own width, because it comes first in its own list.
std::int64_t DonnerLargeurBoucle(std::int16_t boucle, const std::vector<ColonnageQuestion>& colonnage,
                                 std::int16_t nombre) {
  std::int64_t largeur = 0;
  for (std::int16_t k = 0; k < nombre; ++k) {
    const ColonnageQuestion& e = colonnage[static_cast<std::size_t>(k)];
    if (!e.EstExporte) continue;
    const std::vector<std::int16_t> boucles = BouclesEntree(e);
    for (std::size_t p = 0; p < boucles.size(); ++p) {
      if (boucles[p] != boucle) continue;
      std::int64_t produit = e.Longueur;
      for (std::size_t q = 0; q < p; ++q) produit *= DonnerNbModalites(boucles[q]);
      largeur += produit;
      break;
    }
  }
  return largeur;
}

bool CalculerPositions(std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre, std::int32_t& finEnregistrement,
                       std::string* erreur) {
  std::int64_t fin = 0;
  finEnregistrement = 0;
  for (std::int16_t k = 0; k < nombre; ++k) {
    ColonnageQuestion& e = colonnage[static_cast<std::size_t>(k)];
    // Reset before the export test, so a second call does not pile up positions and an entry no
    // longer exported keeps none.
    e.NbOccurrences = 0;
    e.Positions.clear();
    if (!e.EstExporte) continue;
    const std::vector<std::int16_t> boucles = BouclesEntree(e);
    if (boucles.empty()) {
      e.NbOccurrences = 1;
      e.Positions.push_back(e.Debut);
      fin = std::max<std::int64_t>(fin, std::int64_t{e.Debut} + e.Longueur);
      continue;
    }
    Expansion x;
    x.entree = &e;
    // The running end goes into the expansion and comes back from it, so it stays the highest end
    // over all entries so far.
    x.fin = fin;
    for (std::int16_t b : boucles) {
      x.iterations.push_back(DonnerNbModalites(b));
      x.pas.push_back(DonnerLargeurBoucle(b, colonnage, nombre));
    }
    // Each outer step loses what its inner levels already advanced.
    for (std::size_t i = 0; i < boucles.size(); ++i)
      for (std::size_t j = i + 1; j < boucles.size(); ++j) x.pas[j] -= x.iterations[i] * x.pas[i];
    std::int64_t position = e.Debut;
    if (!x.Ajouter(boucles.size() - 1, position, erreur)) return false;
    fin = x.fin;
  }
  // Expanded fields were tested one by one; this catches an entry outside any loop, whose end was
  // only summed in 64 bits.
  if (fin > std::numeric_limits<std::int32_t>::max())
    return Echec(erreur, "Le colonnage dépasse les limites d'un enregistrement.");
  finEnregistrement = static_cast<std::int32_t>(fin);
  return true;
}

}  // namespace zuzevi
