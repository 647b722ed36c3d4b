/*
 * Creates, counts and deletes the numbered response tables of a survey database, and maintains the
 * properties, semi-open and interviewer records beside them. The layout is worked out by
 * CDBStructure, either on a connection of its own or on one lent by the caller, and the table
 * numbers it settles can then be read back into TabQuestions. Functions that open the survey by
 * its path catch exceptions and return false with a reason; several that receive a Database let
 * them through to the caller. Response table 1 has a special part: its presence tells whether
 * there are tables at all, and its rows are counted as the interviews.
 */
#include "oldtools/shell/Reponses.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/EchecFichier.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Error.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::FieldType;
using jet::Value;

namespace {

// Returns false in every case, so that a caller can report and leave in one statement; a null
// pointer means the reason is not wanted.
bool Erreur(std::string* erreur, const std::string& texte) {
  if (erreur) *erreur = texte;
  return false;
}

// A survey held, read-only or on a full disk is told by its case, naming it.
bool Erreur(std::string* erreur, const std::exception& e) {
  return Erreur(erreur, EstEchecEcriture(e) ? TexteEchecFichier(CheminBaseEnquete, e) : std::string(e.what()));
}

void AjouterChamp(jet::TableDef& table, const std::string& nom, FieldType type) {
  // Refused here with Jet's own number for a field defined twice, before the definition reaches
  // the database.
  if (table.FindField(nom))
    throw jet::JetError(3191, "Impossible de définir le champ « " + nom + " » plusieurs fois.");
  table.fields.emplace_back(nom, type);
  // Lets a memo hold an empty text, which Jet keeps apart from Null.
  if (type == FieldType::Memo) table.fields.back().allowZeroLength = true;
}

// The three table numbers of every element, as Questionnaire now holds them.
void RelireNumerosTables(jet::Database& base) {
  jet::Recordset rs = base.OpenRecordset(nuv::qes::kQuestionnaire);
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    std::int32_t code = rs.GetLong("CodeQuestion", 0);
    for (std::int16_t i = 0; i < NbQuestions && i < static_cast<std::int16_t>(TabQuestions.size()); ++i) {
      QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(i)];
      // Rows are matched by question code, not by position, so the table may be in another order
      // than memory. A row whose code is not in memory changes nothing.
      if (q.CodeQuestion != code) continue;
      q.NroTableReponse = static_cast<std::int16_t>(rs.GetLong("NroTableReponse", 0));
      q.NroTableReponseBoucle = static_cast<std::int16_t>(rs.GetLong("NroTableReponseBoucle", 0));
      q.NroTableReponseReference = static_cast<std::int16_t>(rs.GetLong("NroTableReponseReference", 0));
      break;
    }
  }
}

// Places the questionnaire through the common library's store: the whole
// layout without interviews, fields only added (values converted on a type
// change) with them, in one transaction either way.
bool PlacerSurConnexion(jet::Database& base, std::string* erreur) {
  CQuestionnaire modele;
  CDBStructure magasin(base.Path());
  // The store works on this connection (and in its transaction, nested);
  // it is handed back before the store goes, which would close it.
  magasin.GetDatabase() = base;
  // The order matters: the structure is checked against the model that the two reads before it
  // fill. The first step to fail stops the chain.
  const bool ok = magasin.Open(false) && magasin.LireQuestions(modele) && magasin.LireModalites(modele) &&
                  magasin.VerifyResponseStructure(modele);
  // Read while the store still has its connection and the error of the step that failed.
  if (!ok && erreur) *erreur = magasin.GetLastError();
  magasin.GetDatabase() = jet::Database();
  return ok;
}

bool PlacerParLeMagasin(std::string* erreur) {
  CQuestionnaire modele;
  {
    // The store has its own block so that it is closed and destroyed before the same file is
    // opened again below.
    CDBStructure magasin(CheminBaseEnquete);
    if (!magasin.Open(false) || !magasin.LireQuestions(modele) || !magasin.LireModalites(modele) ||
        !magasin.VerifyResponseStructure(modele))
      return Erreur(erreur, magasin.GetLastError());
    magasin.Close();
  }
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // The store filled a model of its own, so the numbers it wrote must be copied to TabQuestions,
    // which the rest of the program uses.
    RelireNumerosTables(base);
    base.Close();
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
  return true;
}

void MarquerProprietes(jet::Database& base, bool saisie, bool structure, bool reponses) {
  jet::Recordset rs = base.OpenRecordset(nuv::qes::kPropriete, jet::dbOpenTable);
  rs.SetIndex(nuv::qes::kPrimaryKey);
  // The properties are one record with key 1. When it is missing it is added with its creation
  // date, and the fields below are then set the same way in both cases.
  if (rs.SeekKeys("=", 1)) {
    rs.Edit();
  } else {
    rs.AddNew();
    rs.SetField("Cle", Value::Long(1));
    rs.SetField("DateCreation", Value::Date(jet::Now()));
  }
  if (saisie) rs.SetField("DateModifSaisie", Value::Date(jet::Now()));
  if (structure) rs.SetField("DateModifStructure", Value::Date(jet::Now()));
  // Changed data makes EstTurboMaj out of date, and a changed structure does the same to
  // EstReponseMaj; each flag goes back to 0 until the work it stands for is done again.
  if (saisie) rs.SetField("EstTurboMaj", Value::Int16(kFaux));
  if (structure) rs.SetField("EstReponseMaj", Value::Int16(kFaux));
  if (reponses) rs.SetField("EstReponseMaj", Value::Int16(kVrai));
  rs.Update();
  rs.Close();
}

}  // namespace

std::string NomTableReponse(std::int16_t n) { return "NUV Reponse" + std::to_string(n); }

// Counts from 1 up to the first missing number: with tables 1, 2 and 4 the result is 2.
std::int16_t DonnerNbTablesReponse(jet::Database& base) {
  std::int16_t n = 0;
  while (n < kMax16 && EstTableExistante(NomTableReponse(static_cast<std::int16_t>(n + 1)), base)) ++n;
  return n;
}

// The level is the number of key fields after Cle1: a table with Cle1, Cle2 and Cle3 gives 2, one
// with Cle1 alone gives 0. A table that cannot be read gives -1, which keeps it apart from level
// 0.
std::int16_t DonnerNiveauTableReponse(std::int16_t n, jet::Database& base) {
  try {
    jet::TableDef t = base.GetTableDef(NomTableReponse(n));
    std::int16_t niveau = 0;
    while (t.FindField("Cle" + std::to_string(niveau + 2))) ++niveau;
    return niveau;
  } catch (...) {
    return -1;
  }
}

// Adds the key fields and the primary index to a definition not yet created. With nbCles at 3 it
// gets Cle1 to Cle3, then Ordre, and an index over the three keys in that order. With 1 it gets
// Cle1 alone, without Ordre.
void CreerClesTableReponse(jet::TableDef& table, std::int16_t nbCles) {
  std::vector<jet::IndexField> cles;
  for (int i = 1; i <= nbCles; ++i) {
    AjouterChamp(table, "Cle" + std::to_string(i), FieldType::Long);
    cles.push_back({"Cle" + std::to_string(i)});
  }
  if (nbCles > 1) AjouterChamp(table, "Ordre", FieldType::Integer);
  // Unique, as the common library's store keeps one row per interview and iteration.
  table.indexes.emplace_back(nuv::qes::kPrimaryKey, std::move(cles), true, true);
}

void AjouterChampDouble(jet::TableDef& table, const std::string& nom) { AjouterChamp(table, nom, FieldType::Double); }
void AjouterChampMemo(jet::TableDef& table, const std::string& nom) { AjouterChamp(table, nom, FieldType::Memo); }
void AjouterChampLong(jet::TableDef& table, const std::string& nom) { AjouterChamp(table, nom, FieldType::Long); }

bool CreerTablesReponse(std::string* erreur) {
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    if (EstTableExistante(NomTableReponse(1), base))
      return Erreur(erreur, "La table « " + NomTableReponse(1) + " » existe déjà.");
    // Closed before the next step, which opens the same file through the store.
    base.Close();
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
  if (!PlacerParLeMagasin(erreur)) return false;
  // A properties record the creation had to add gets the version pair too.
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset rs = base.OpenRecordset(nuv::qes::kPropriete, jet::dbOpenTable);
    rs.SetIndex(nuv::qes::kPrimaryKey);
    // Only an empty version is filled, so one already recorded stays. The field is looked up first
    // because reading a missing one would fail.
    if (rs.SeekKeys("=", 1) && rs.FieldIndex("Version") >= 0 && rs.IsNull("Version")) {
      rs.Edit();
      rs.SetField("Version", Value::Text(std::to_string(VersionMajeure) + "." + std::to_string(VersionMineure)));
      rs.Update();
    }
    rs.Close();
    base.Close();
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
  return true;
}

bool PreparerTablesReponse(std::int32_t& nbInterviews, std::string* erreur) {
  // Counted before the early return, so the caller has the number even when the tables are already
  // up to date.
  if (!DonnerNbInterviews(nbInterviews, erreur)) return false;
  if (EstReponseMaj != kFaux) return true;
  return PlacerParLeMagasin(erreur);
}

// Leaves the numbers in TabQuestions alone, unlike the overload below, which reads them again
// after placing.
bool PlacerTablesReponse(jet::Database& base, std::string* erreur) { return PlacerSurConnexion(base, erreur); }

// Works on the caller's connection from start to end, so it sees what an open transaction there
// has already changed. The connection stays open on return.
bool PreparerTablesReponse(jet::Database& base, std::int32_t& nbInterviews, std::string* erreur) {
  nbInterviews = 0;
  try {
    if (DonnerNbTablesReponse(base) > 0) {
      jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
      rs.SetIndex(nuv::qes::kPrimaryKey);
      for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) ++nbInterviews;
    }
    if (EstReponseMaj != kFaux) return true;
    if (!PlacerSurConnexion(base, erreur)) return false;
    RelireNumerosTables(base);
    return true;
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
}

// Goes up from 1 and stops at the first missing number, as the count does. Deleting table n does
// not disturb the test for n + 1.
void SupprimerTablesReponse(jet::Database& base) {
  for (std::int16_t n = 1; n < kMax16 && EstTableExistante(NomTableReponse(n), base); ++n)
    base.DeleteTable(NomTableReponse(n));
}

bool DonnerNbInterviews(std::int32_t& nombre, std::string* erreur) {
  nombre = 0;
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    if (DonnerNbTablesReponse(base) > 0) {
      jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
      rs.SetIndex(nuv::qes::kPrimaryKey);
      // Walks the rows of the first table one by one. A failure halfway leaves a partial number,
      // so the count has a meaning only when the result is true.
      for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) ++nombre;
    }
    base.Close();
    return true;
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
}

// Tests table 1 only, since the numbering starts there. The answer has a meaning only when the
// function returns true.
bool ExisteTablesReponse(bool& existe, std::string* erreur) {
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    existe = EstTableExistante(NomTableReponse(1), base);
    base.Close();
    return true;
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
}

// Counts the elements that follow at a deeper indent, nested ones included, up to the first at the
// same or a lesser one. With indents 0, 1, 2, 1, 0, index 0 gives 3 and index 1 gives 1. An index
// out of range gives 0.
std::int16_t DonnerNbElementsBoucle(std::int16_t index, std::int16_t nbQuestions) {
  if (index < 0 || index >= nbQuestions || static_cast<std::size_t>(nbQuestions) > TabQuestions.size()) return 0;
  const std::int16_t indent = TabQuestions[static_cast<std::size_t>(index)].Indent;
  std::int16_t n = 0;
  for (std::int16_t i = static_cast<std::int16_t>(index + 1); i < nbQuestions; ++i) {
    if (TabQuestions[static_cast<std::size_t>(i)].Indent <= indent) break;
    ++n;
  }
  return n;
}

bool TrouverQuestionParCode(std::int32_t code, std::int16_t& position, std::int16_t nbQuestions) {
  // Bounds the search to the table whatever count is given: 50 with 40 elements searches 40, and a
  // negative count searches none.
  const auto n = static_cast<std::int16_t>(std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int16_t>(nbQuestions, 0)),
                                                                 TabQuestions.size()));
  for (position = 0; position < n; ++position)
    if (TabQuestions[static_cast<std::size_t>(position)].CodeQuestion == code) return true;
  // A miss gives back the caller's own count, not the bounded one, so it can be compared with
  // nbQuestions.
  position = nbQuestions;
  return false;
}

// True means that no row has this key. A number of loop keys that does not fit the vector also
// gives true, without a seek, so the recordset has not moved. The caller must have chosen the
// index before, as Seek needs one.
bool ChercherCleReponse(jet::Recordset& rs, std::int32_t cleInterview, const std::vector<std::int32_t>& clesBoucle,
                        std::int16_t nbClesBoucle) {
  if (nbClesBoucle < 0 || static_cast<std::size_t>(nbClesBoucle) > clesBoucle.size()) return true;
  std::vector<Value> cle;
  cle.reserve(static_cast<std::size_t>(nbClesBoucle) + 1);
  // The values follow the order of the index fields: interview 12 with loop keys 3 and 1 seeks 12,
  // 3, 1.
  cle.push_back(Value::Long(cleInterview));
  for (std::int16_t k = 0; k < nbClesBoucle; ++k) cle.push_back(Value::Long(clesBoucle[static_cast<std::size_t>(k)]));
  rs.Seek("=", cle);
  return rs.NoMatch();
}

// Starts a new row and fills its keys only; the caller sets the other fields and calls Update,
// without which the row is lost. Loop key 0 goes to Cle2, so interview 12 with keys 3 and 1 gives
// Cle1 12, Cle2 3, Cle3 1.
void AjouterCleReponse(jet::Recordset& rs, std::int32_t cleInterview, const std::vector<std::int32_t>& clesBoucle,
                       std::int16_t nbClesBoucle) {
  rs.AddNew();
  rs.SetField("Cle1", Value::Long(cleInterview));
  for (std::int16_t k = 0; k < nbClesBoucle && static_cast<std::size_t>(k) < clesBoucle.size(); ++k)
    rs.SetField("Cle" + std::to_string(k + 2), Value::Long(clesBoucle[static_cast<std::size_t>(k)]));
}

bool CreerTableSemiOuverte(std::string* erreur) {
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // The table and its placeholder row belong to one transaction, committed only when both are
    // written.
    base.BeginTrans();
    base.CreateTable(*nuv::qes::FindTable(nuv::qes::kSemiOuverte));
    jet::Recordset rs = base.OpenRecordset(nuv::qes::kSemiOuverte, jet::dbOpenTable);
    rs.AddNew();
    rs.SetField("CodeReponseSO", Value::Long(nuv::qes::kSemiOpenPlaceholder));
    rs.SetField("CodeQuestion", Value::Long(0));
    rs.SetField("LibelleSO", Value::Text(nuv::qes::kSemiOpenPlaceholderText));
    rs.SetField("Confirmed", Value::Int16(0));
    rs.SetField("CodeInto", Value::Long(0));
    rs.Update();
    rs.Close();
    base.CommitTrans();
    base.Close();
    return true;
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
}

// Does not look for an existing table; the caller checks first.
void CreerTableEnqueteur(jet::Database& base) { base.CreateTable(*nuv::qes::FindTable(nuv::qes::kEnqueteur)); }

void MajProprietesSaisie(jet::Database& base) { MarquerProprietes(base, true, false, false); }
// A change of structure counts as a change of data too, so both dates are set and both flags
// cleared.
void MajProprietesStructure(jet::Database& base) { MarquerProprietes(base, true, true, false); }

// Finds the interviewer that imported interviews are assigned to, by the name in text 1138, and
// adds the table and the record where they are missing. A second import finds the same record, so
// it gets the same code.
bool AssurerEnqueteurImport(std::int32_t& codeEnqueteur, std::string* erreur) {
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.BeginTrans();
    if (!EstTableExistante(nuv::qes::kEnqueteur, base)) CreerTableEnqueteur(base);
    const std::string nom = LireTexteRessource(1138);
    jet::Recordset rs = base.OpenRecordset(nuv::qes::kEnqueteur, jet::dbOpenTable);
    rs.SetIndex(nuv::qes::kIndex1);
    if (rs.SeekKeys("=", Value::Text(nom))) {
      codeEnqueteur = rs.GetLong("CodeEnqueteur", 0);
    } else {
      rs.AddNew();
      rs.SetField("Nom", Value::Text(nom));
      rs.Update();
      // After Update the new row is not the current one. The code was not set here, so the
      // recordset must move to that row to read the one the database gave it.
      rs.SetBookmark(rs.LastModified());
      codeEnqueteur = rs.GetLong("CodeEnqueteur", 0);
    }
    rs.Close();
    base.CommitTrans();
    base.Close();
    return true;
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
}

bool VerifierOuvertureBase(const std::string& chemin, std::string* erreur) {
  try {
    // Opening is the whole test: read-only, so that the check needs no write access to the file.
    jet::Database base = jet::Database::Open(chemin, true);
    base.Close();
    return true;
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
}

bool SupprimerTablesLex(std::string* erreur) {
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    for (const std::string& nom : base.TableNames()) {
      if (nom.size() < 3) continue;
      std::string debut = nom.substr(0, 3);
      // The cast to unsigned char is needed because toupper is undefined for negative values,
      // which accented bytes can be. The comparison then takes "Lex1" and "LEX1" alike.
      for (char& c : debut) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (debut == "LEX") base.DeleteTable(nom);
    }
    base.Close();
    return true;
  } catch (const std::exception& e) {
    return Erreur(erreur, e);
  }
}

}  // namespace zuzevi
