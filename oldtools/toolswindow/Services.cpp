/*
 * Counts interviews and nested questionnaire records, and rewrites the lists of the routing
 * filters. The interview count opens the database itself, while the other services work on the
 * questionnaire already in memory (TabQuestions, TabFiltres), which must therefore be loaded
 * first. The filter conversion changes TabFiltres in place.
 */
#include "oldtools/toolswindow/Services.h"

#include <charconv>
#include <exception>

#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"

namespace zuzevi {

namespace jet = platform::jet;

std::int32_t DonnerNbreInterviewBase(std::string* erreur) {
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    std::int32_t n = 0;
    // A survey without its first response table is a normal case and counts 0, which callers can
    // tell from the -1 of an error.
    if (EstTableExistante(NomTableReponse(1), base)) {
      jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
      rs.SetIndex("PrimaryKey");
      if (!rs.IsEOF()) rs.MoveFirst();
      for (; !rs.IsEOF(); rs.MoveNext()) ++n;
    }
    return n;
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    return -1;
  }
}

std::int16_t CompterSousQuestions(std::int16_t index, const std::vector<QuestionQuestionnaire>& questions,
                                  std::int16_t nombre) {
  // Also refuses a `nombre` larger than the vector, so the loop below cannot read past its end.
  if (index < 0 || index >= nombre || static_cast<std::size_t>(nombre) > questions.size()) return 0;
  const std::int16_t niveau = questions[static_cast<std::size_t>(index)].Indent;
  std::int16_t n = 0;
  // With indents 1, 2, 3, 2, 1, index 0 gives 3 and index 1 gives 1: deeper levels count too, and
  // the first record at the same level ends the run.
  for (std::int16_t i = index + 1; i < nombre && questions[static_cast<std::size_t>(i)].Indent > niveau; ++i) ++n;
  return n;
}

std::int16_t DonnerNbreSousQuestions(std::int16_t index) { return CompterSousQuestions(index, TabQuestions, NbQuestions); }

namespace {

std::string ListeEnCodes(const std::string& libelles, std::int32_t code) {
  std::int16_t index = 0;
  // The list comes back unchanged when it is empty, its question is unknown or the question is not
  // closed.
  if (libelles.empty() || !ChercherPositionQuestion(code, index) || !EstQuestionFermee(index)) return libelles;
  std::vector<std::string> lib;
  std::vector<std::int32_t> codes;
  std::int16_t nombre = 0;
  DonnerModalites(index, lib, codes, nombre);
  const std::string nr = LireTexteRessource(278), ni = LireTexteRessource(279), autre = LireTexteRessource(280);
  std::string resultat;
  std::size_t debut = 0;
  while (debut < libelles.size()) {
    std::size_t fin = libelles.find('\0', debut);
    // A last label without its NUL still counts, up to the end. "Homme" and "Femme", each followed
    // by NUL, with codes 1 and 2 become "1;2;".
    if (fin == std::string::npos) fin = libelles.size();
    const std::string libelle = libelles.substr(debut, fin - debut);
    debut = fin + 1;
    bool trouve = true;
    std::int32_t valeur = 0;
    // The three special texts are tested first, so they win over a response that has the same
    // label.
    if (libelle == nr) valeur = -1;
    else if (libelle == ni) valeur = -2;
    else if (libelle == autre) valeur = -3;
    else {
      trouve = false;
      for (std::int16_t i = 0; i < nombre && !trouve; ++i)
        if (lib[static_cast<std::size_t>(i)] == libelle) valeur = codes[static_cast<std::size_t>(i)], trouve = true;
    }
    if (!trouve) continue;
    // The longest 32-bit value, "-2147483648", takes 11 characters. to_chars writes no final NUL,
    // hence the append up to r.ptr.
    char tampon[16];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, valeur);
    resultat.append(tampon, r.ptr);
    resultat += ';';
  }
  return resultat;
}

}  // namespace

void ConvertirFiltresEnCodes() {
  for (std::int16_t i = 0; i < NbFiltres; ++i) {
    FiltreQuestionnaire& f = TabFiltres[static_cast<std::size_t>(i)];
    // To be run once per reading of the filters: a converted list holds no NUL, so a second run
    // would take "1;2;" for one label and drop it unless a response bears that very text.
    f.ModalitesFiltres = ListeEnCodes(f.ModalitesFiltres, f.CodeQuestionDepart);
    f.ModalitesNePasPoser = ListeEnCodes(f.ModalitesNePasPoser, f.CodeQuestionArrivee);
  }
}

}  // namespace zuzevi
