/*
 * Reads the rows of table Filtre into TabFiltres and turns the code lists they hold into label
 * lists. LireFiltres finds the column positions once, then has LireLigne fill one record per row,
 * which calls ConvertirListeModalites with the question each list belongs to. The version globals
 * decide which columns are required and read. Database errors travel as exceptions up to
 * LireFiltres, which turns them into a false result.
 */
#include "oldtools/shell/Filtres.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/detail/Conversions.h"
#include "platform/jet/Database.h"

namespace zuzevi {

namespace jet = platform::jet;
using detail::En16;
using detail::En32;
using detail::Texte;

std::string ConvertirListeModalites(const std::string& stockee, std::int32_t code) {
  std::int16_t index;
  if (!ChercherPositionQuestion(code, index) || !EstQuestionFermee(index)) return stockee;
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t nombre = 0;
  DonnerModalites(index, libelles, codes, nombre);
  std::vector<std::string> items;
  std::int16_t nbItems = 0;
  DecouperChaine(stockee, ";", nbItems, items);
  std::string resultat;
  const std::string nul(1, '\0');
  for (std::int16_t k = 0; k < nbItems; ++k) {
    double v;
    // Pieces that are not numbers are skipped and a code that matches no response adds nothing, so
    // the result can hold fewer labels than the list has items.
    if (!detail::EstNumerique(items[k], v)) continue;
    const double arrondi = std::nearbyint(detail::ValDebut(items[k]));
    // The codes -1, -2 and -3 take their label from the text resources instead of the question:
    // "2;-1" gives the label of the question's code 2, a NUL, text 278 and a NUL.
    if (arrondi == -1) resultat += LireTexteRessource(278) + nul;
    else if (arrondi == -2) resultat += LireTexteRessource(279) + nul;
    else if (arrondi == -3) resultat += LireTexteRessource(280) + nul;
    else
      for (std::int16_t i = 0; i < nombre; ++i)
        if (codes[i] == arrondi) {
          resultat += libelles[i] + nul;
          break;
        }
  }
  return resultat;
}

namespace {

// Rounds to a whole number and keeps 0 to 21; anything else, text included, gives 10. A value of
// 21.4 gives 21, while 22 gives 10.
std::int16_t ValeurSpecifiee(const std::string& texte) {
  double v;
  if (!detail::EstNumerique(texte, v)) return 10;
  v = std::nearbyint(v);
  return v < 0 || v > 21 ? 10 : static_cast<std::int16_t>(v);
}

std::int16_t Drapeau(const jet::Recordset& rs, int colonne, std::int16_t siVide) {
  const jet::Value& v = rs.GetField(colonne);
  return v.IsNull() ? siVide : En16(v);
}

// `c` holds the column positions in the order of the names listed in LireFiltres, so the two must
// change together. An absent optional column has position -1, which is why columns 9 and up are
// read only under the version tests that make them required.
void LireLigne(const jet::Recordset& rs, const std::vector<int>& c, int version, FiltreQuestionnaire& f) {
  f.CodeFiltre = En32(rs.GetField(c[0]));
  f.TypeFiltre = En16(rs.GetField(c[1]));
  f.CodeQuestionDepart = En32(rs.GetField(c[2]));
  f.CodeQuestionArrivee = rs.GetField(c[3]).IsNull() ? 0 : En32(rs.GetField(c[3]));
  f.TypeCondition = En16(rs.GetField(c[4]));
  f.ModalitesFiltres = Texte(rs.GetField(c[5]));
  f.Condition = Texte(rs.GetField(c[6]));
  f.Message = Texte(rs.GetField(c[7]));
  f.EstBloquant = Drapeau(rs, c[8], 0);
  if (f.EstBloquant == 1) f.EstBloquant = kVrai;
  if (VersionMajeure > 2) f.ModalitesFiltres = ConvertirListeModalites(f.ModalitesFiltres, f.CodeQuestionDepart);
  if (version >= 302) {
    f.ModalitesNePasPoser = ConvertirListeModalites(Texte(rs.GetField(c[9])), f.CodeQuestionArrivee);
    f.SpecifierValeur = f.SpecifierValeurInitiale = Texte(rs.GetField(c[10]));
    f.SpecifierValeurSinon = f.SpecifierValeurSinonInitiale = Texte(rs.GetField(c[11]));
    if (f.TypeFiltre == 8)
      f.ValeurSpecifieeLongue = f.SpecifierValeur.empty() ? 0 : En32(jet::Value(f.SpecifierValeur));
    f.ValeurSpecifiee = ValeurSpecifiee(f.SpecifierValeur);
    double v;
    f.ValeurSpecifieeSinon = detail::EstNumerique(f.SpecifierValeurSinon, v) ? En16(jet::Value(v)) : 0;
  }
  if (version >= 308) {
    f.EstAvant = Drapeau(rs, c[12], kFaux);
    f.EstPendant = Drapeau(rs, c[13], kVrai);
    f.EstApres = Drapeau(rs, c[14], kVrai);
  }
  // A filter with no moment set gets EstPendant and EstApres. Below version 308 nothing above sets
  // the three flags, so this test then works on the record's defaults.
  if (f.EstAvant == 0 && f.EstPendant == 0 && f.EstApres == 0) f.EstPendant = f.EstApres = kVrai;
}

}  // namespace

bool LireFiltres(jet::Database& base, std::string* erreur) {
  NbFiltres = 0;
  try {
    jet::Recordset rs = base.OpenRecordset("Filtre", jet::dbOpenTable);
    rs.SetIndex("Index1");
    // Major 3 and minor 2 give 302, so versions compare as a single number.
    const int version = VersionMajeure * 100 + VersionMineure;
    std::vector<int> colonnes;
    for (const char* nom : {"CodeFiltre", "TypeFiltre", "CodeQuestionDepart", "CodeQuestionArrivee",
                            "TypeCondition", "ModalitesFiltres", "Condition", "Message", "EstBloquant",
                            "ModalitesNePasPoser", "SpecifierValeur", "SpecifierValeurSinon", "EstAvant",
                            "EstPendant", "EstApres"}) {
      const int i = rs.FieldIndex(nom);
      // The number of columns found so far tells the name's group: the first nine are required in
      // every version, the next three from 302, the last three from 308. An optional column that
      // is absent is still stored, as -1, to keep the positions aligned with the names.
      const bool requise = colonnes.size() < 9 || (colonnes.size() < 12 && version >= 302) || version >= 308;
      if (i < 0 && requise) jet::Throw(jet::err::ItemNotFound, nom);
      colonnes.push_back(i);
    }
    if (!rs.IsEOF()) rs.MoveFirst();
    while (!rs.IsEOF()) {
      if (NbFiltres >= kMax16) jet::Throw(jet::err::Overflow);
      // The reference `f` is taken after the resize, which can move the records in memory.
      TabFiltres.resize(static_cast<std::size_t>(NbFiltres + 2));
      FiltreQuestionnaire& f = TabFiltres[NbFiltres];
      f = FiltreQuestionnaire{};
      LireLigne(rs, colonnes, version, f);
      // The row counts only once it is read completely. If LireLigne throws, the half-filled
      // record stays beyond NbFiltres, which is the limit to use rather than the size of
      // TabFiltres.
      ++NbFiltres;
      rs.MoveNext();
    }
    rs.Close();
    return true;
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    return false;
  }
}

}  // namespace zuzevi
