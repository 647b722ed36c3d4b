/*
 * Codes the open answers of a survey into the responses of a second question. Ouvrir comes first:
 * it sets both question indexes, builds the entry list, reads the interview keys and loads
 * interview 1. AllerInterview then fills Texte and Selection from the response table, typed
 * numbers toggle Selection, and SauverInterview writes both back. Inserer and Renommer write the
 * Modalite table first, then the question's in-memory lists and the entries. Selection runs
 * parallel to the entries, and the last entry is the no-answer one with code -1.
 */
#include "oldtools/coding/Codage.h"

#include <exception>
#include <stdexcept>

#include "nuvsai/Questionnaire.h"
#include "oldtools/coding/Orthographe.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/EchecFichier.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/memory/GlobalMemory.h"
#include "stats/StringArray.h"
#include "stats/Vectors.h"

namespace zuzevi {

namespace jet = platform::jet;
namespace mem = platform::memory;
using jet::Value;

namespace {

// The survey held, read-only or on a full disk is told by its case; the
// coding's own failures (an interview gone) as they are.
std::string TexteEchec(const std::exception& e) {
  return EstEchecEcriture(e) ? TexteEchecFichier(CheminBaseEnquete, e) : std::string(e.what());
}

// The byte size of a question's codes block is a 16-bit number.
constexpr int kModalitesMax = 8191;

// Trims spaces at both ends, not tabs; a text of spaces alone gives an empty string.
std::string SansEspaces(const std::string& s) {
  const auto debut = s.find_first_not_of(' ');
  if (debut == std::string::npos) return {};
  return s.substr(debut, s.find_last_not_of(' ') - debut + 1);
}

// The width has to fit the no-answer entry too, which is numbered nombre + 1. With 8 responses the
// last number is 9, one digit; with 9 it is 10, hence two digits; with 99 it is 100, hence three.
std::int16_t Largeur(int nombre) { return nombre < 9 ? 1 : nombre < 99 ? 2 : 3; }

QuestionQuestionnaire& Question(std::int16_t i) {
  return TabQuestions[static_cast<std::size_t>(i)];
}

}  // namespace

// Replaces the question's lists whole instead of appending. Both vectors must hold at least nombre
// elements, and a codes handle taken from the question before the call is no longer valid after
// it.
void AjouterModaliteFermee(std::int16_t question, const std::vector<std::string>& libelles,
                           const std::vector<std::int32_t>& codes, std::int16_t nombre) {
  QuestionQuestionnaire& q = Question(question);
  stx::STRLibererTableau(&q.LibellesModalites);
  if (q.CodesModalites) q.CodesModalites = mem::GlobalFree(q.CodesModalites);
  stx::STRInitialiserTableau(&q.LibellesModalites);
  // With no response, room for one code is still requested, so the size asked for is never zero.
  q.CodesModalites =
      mem::GlobalAlloc(mem::GHND, static_cast<std::size_t>(nombre > 0 ? nombre : 1) * 4);
  void* bloc = mem::GlobalLock(q.CodesModalites);
  for (int i = 0; i < nombre; ++i) {
    stx::STRAjouterChaine(&q.LibellesModalites, VersAnsi(libelles[static_cast<std::size_t>(i)]));
    if (bloc) stx::VBRemplirVecteurLong(bloc, i, codes[static_cast<std::size_t>(i)]);
  }
  if (bloc) mem::GlobalUnlock(q.CodesModalites);
  q.NbModalites = nombre;
}

CCodage::CCodage() = default;
CCodage::~CCodage() = default;

std::string CCodage::NomTable() const {
  return NomTableReponse(Question(m_ouverte).NroTableReponse);
}
std::string CCodage::ChampOuvert() const {
  return std::to_string(Question(m_ouverte).CodeQuestion) + ";1";
}
// The k-th chosen response has its own field, counted from 1: question code 57 gives "57;1",
// "57;2" and so on.
std::string CCodage::ChampCodage(int k) const {
  return std::to_string(Question(m_codage).CodeQuestion) + ";" + std::to_string(k);
}

// Pads with zeros up to m_largeur, so that the numbers shown have the count of characters
// TaperCaractere waits for. A number already wide enough is left as it is.
std::string CCodage::FormaterEntree(int numero, const std::string& libelle) const {
  std::string n = std::to_string(numero);
  if (n.size() < static_cast<std::size_t>(m_largeur))
    n.insert(0, static_cast<std::size_t>(m_largeur) - n.size(), '0');
  return n + " - " + libelle;
}

bool CCodage::Ouvrir(std::int16_t ouverte, std::int16_t codage, std::string* erreur) {
  if (ouverte < 0 || codage < 0 || ouverte >= NbQuestions || codage >= NbQuestions) {
    if (erreur) *erreur = "Aucune question à coder.";
    return false;
  }
  // Both indexes must be set before the calls below: the entry list, the table name and the field
  // names are derived from them.
  m_ouverte = ouverte;
  m_codage = codage;
  // The list comes before the first interview, because AllerInterview finds the selected entries
  // by comparing stored codes with m_entrees.
  AfficherModalites();
  if (!CompterInterviews(erreur)) return false;
  NumeroInterview = NombreInterviews > 0 ? 1 : 0;
  // A table without interviews is a success: the number stays 0 and nothing is loaded.
  return NombreInterviews == 0 || AllerInterview(1, erreur);
}

// Rebuilds the entries from the question's responses and clears the whole selection, so a caller
// that needs the current selection must keep it beforehand.
void CCodage::AfficherModalites() {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t c = 0;
  DonnerModalites(m_codage, libelles, codes, c);
  m_largeur = Largeur(c);
  m_entrees.clear();
  for (int i = 0; i < c; ++i)
    m_entrees.push_back({FormaterEntree(i + 1, libelles[static_cast<std::size_t>(i)]),
                         codes[static_cast<std::size_t>(i)]});
  // The no-answer entry must stay last: VerifierNonReponse and Inserer find it by position, not by
  // its code.
  m_entrees.push_back({FormaterEntree(c + 1, LireTexteRessource(3)), -1});
  Selection.assign(m_entrees.size(), false);
}

// The keys are read once: an interview is found again by its key, so rows
// added or removed meanwhile never shift the coding onto another interview.
bool CCodage::CompterInterviews(std::string* erreur) {
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    const std::string table = NomTable();
    if (!base.TableExists(table))
      throw std::runtime_error("La table des réponses " + table +
                               " n'existe pas : l'enquête n'a pas d'interviews.");
    m_champsCle.clear();
    // The key may have several fields. Their order in the index is kept, since Seek on PrimaryKey
    // expects the values in that order.
    for (const jet::IndexDef& index : base.GetTableDef(table).indexes)
      if (index.name == "PrimaryKey")
        for (const jet::IndexField& f : index.fields) m_champsCle.push_back(f.name);
    if (m_champsCle.empty()) throw std::runtime_error("La table " + table + " n'a pas de clé.");
    std::string sql = "SELECT ";
    std::string ordre;
    for (const std::string& c : m_champsCle) {
      // `ordre` is still empty for the first field, so it decides the comma for both lists and
      // must be extended after `sql`. Fields A and B give "A, B" in the SELECT and in the ORDER BY
      // alike.
      sql += (ordre.empty() ? "" : ", ") + jet::Bracket(c);
      ordre += (ordre.empty() ? "" : ", ") + jet::Bracket(c);
    }
    sql += " FROM " + jet::Bracket(table) + " ORDER BY " + ordre;
    jet::Recordset rs = base.OpenRecordset(sql, jet::dbOpenForwardOnly);
    m_cles.clear();
    for (; !rs.IsEOF(); rs.MoveNext()) {
      std::vector<Value> cle;
      // The SELECT lists the key fields alone, so column i is the value of m_champsCle[i].
      for (int i = 0; i < static_cast<int>(m_champsCle.size()); ++i) cle.push_back(rs.GetField(i));
      m_cles.push_back(std::move(cle));
    }
    rs.Close();
    base.Close();
    NombreInterviews = static_cast<std::int32_t>(m_cles.size());
    return true;
  } catch (const std::exception& e) {
    if (erreur) *erreur = TexteEchec(e);
    return false;
  }
}

bool CCodage::AllerInterview(std::int32_t n, std::string* erreur) {
  // A number outside the range fails without setting `erreur`; a caller that shows the reason has
  // to allow for an empty one.
  if (n < 1 || n > NombreInterviews) return false;
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    jet::Recordset rs = base.OpenRecordset(NomTable(), jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    // Interviews are numbered from 1 and the keys from 0.
    if (!rs.Seek("=", m_cles[static_cast<std::size_t>(n - 1)]))
      throw std::runtime_error("Cet interview n'est plus dans la base.");
    const std::string ouvert = ChampOuvert();
    // Without the open-answer field the interview can still be coded: the text shows empty and
    // SauverInterview leaves it out.
    TexteEnregistrable = rs.FieldIndex(ouvert) >= 0;
    Texte = TexteEnregistrable && !rs.IsNull(ouvert) ? rs.GetText(ouvert) : std::string();
    Selection.assign(m_entrees.size(), false);
    // Goes through the question's count even where a field is missing, then on as long as fields
    // exist. With NbMaxReponse 2 and only the fields ";1" and ";3", k = 2 is skipped, k = 3 is
    // read, and k = 4 ends the loop.
    for (int k = 1;; ++k) {
      const int champ = rs.FieldIndex(ChampCodage(k));
      if (champ < 0 && k > Question(m_codage).NbMaxReponse) break;
      if (champ < 0 || rs.GetField(champ).IsNull()) continue;
      const std::int32_t code = rs.GetField(champ).ToLong(0);
      for (std::size_t i = 0; i < m_entrees.size(); ++i)
        if (m_entrees[i].code == code) {
          Selection[i] = true;
          break;
        }
    }
    rs.Close();
    base.Close();
  } catch (const std::exception& e) {
    if (erreur) *erreur = TexteEchec(e);
    return false;
  }
  NumeroInterview = n;
  EstModifie = false;
  return true;
}

bool CCodage::SauverInterview(std::string* erreur) {
  // Without a current interview there is nothing to write, which counts as success.
  if (NumeroInterview < 1) return true;
  std::vector<std::int32_t> codes;
  for (std::size_t i = 0; i < m_entrees.size(); ++i)
    if (Selection[i]) codes.push_back(m_entrees[i].code);
  // An empty selection is saved as no answer, so the first slot receives a code in every case and
  // the no-answer entry appears selected when the interview is read again.
  if (codes.empty()) codes.push_back(-1);
  const int m = static_cast<int>(codes.size());
  QuestionQuestionnaire& codage = Question(m_codage);
  // The larger of the question's count and the number of selected codes. With a count of 2 and
  // three codes it is 3; with a count of 2 and one code it stays 2, and slot 2 is emptied below.
  const int nbMax = std::max<int>(codage.NbMaxReponse, m);
  // Declared outside the try block so that the catch can roll back and close it.
  jet::Database base;
  try {
    base = jet::Database::Open(CheminBaseEnquete);
    // Fields, the question's row and the interview go in together or not at all.
    base.BeginTrans();
    const std::string table = NomTable();
    const jet::TableDef def = base.GetTableDef(table);
    // Missing fields are added before the response table is opened for editing below, so that
    // recordset has a field for each of the m codes.
    for (int k = 1; k <= m; ++k)
      if (!def.FindField(ChampCodage(k)))
        base.AddField(table, jet::FieldDef(ChampCodage(k), jet::FieldType::Long, 4));
    if (m > codage.NbMaxReponse) {
      jet::Recordset q = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
      q.SetIndex("PrimaryKey");
      // Raised, never lowered: another window may have raised it further.
      if (q.SeekKeys("=", codage.CodeQuestion) && q.GetLong("NbMaxReponse", 0) < m) {
        q.Edit();
        q.SetField("NbMaxReponse", Value::Int16(static_cast<std::int16_t>(m)));
        q.SetField("EstMultiple", Value::Int16(kVrai));
        q.Update();
      }
      q.Close();
    }
    jet::Recordset rs = base.OpenRecordset(table, jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    // If the interview has gone, the exception also undoes the fields added and the count raised
    // above, as they belong to the same transaction.
    if (!rs.Seek("=", m_cles[static_cast<std::size_t>(NumeroInterview - 1)]))
      throw std::runtime_error("Cet interview n'est plus dans la base.");
    rs.Edit();
    // Slots past the question's count (raised by another window since this
    // questionnaire was read) are emptied too: no older code stays behind.
    for (int k = 1;; ++k) {
      const std::string champ = ChampCodage(k);
      // The first m slots exist by now, so a missing field matters only after them. Up to nbMax a
      // gap is stepped over; beyond it the first missing field ends the loop.
      if (k > m && rs.FieldIndex(champ) < 0) {
        if (k > nbMax) break;
        continue;
      }
      rs.SetField(champ, k <= m ? Value::Long(codes[static_cast<std::size_t>(k - 1)]) : Value());
    }
    // An answer emptied is no answer: Null, as a field that takes no empty text needs.
    if (TexteEnregistrable) {
      const std::string texte = SansEspaces(Texte);
      rs.SetField(ChampOuvert(), texte.empty() ? Value() : Value::Text(texte));
    }
    rs.Update();
    rs.Close();
    base.CommitTrans();
    base.Close();
  } catch (const std::exception& e) {
    // Open itself may have failed, leaving nothing to close, and a failure before BeginTrans or
    // after CommitTrans leaves nothing to roll back.
    if (base.IsOpen()) {
      if (base.TransactionLevel() > 0) base.Rollback();
      base.Close();
    }
    if (erreur) *erreur = TexteEchec(e);
    return false;
  }
  // Memory follows only after the commit, so a failed save leaves the question's count as it was.
  codage.NbMaxReponse = static_cast<std::int16_t>(nbMax);
  EstModifie = false;
  return true;
}

std::string CCodage::Position() const {
  return std::to_string(NumeroInterview) + " / " + std::to_string(NombreInterviews);
}

// Acts only when entry i has just been switched on. With four entries, turning on entry 3 (no
// answer) clears 0 to 2, and turning on entry 1 clears 3. Switching an entry off changes no other,
// so the selection may become empty.
void CCodage::VerifierNonReponse(int i) {
  const int l = static_cast<int>(Selection.size());
  if (i < 0 || i >= l || !Selection[static_cast<std::size_t>(i)]) return;
  if (i == l - 1) {
    for (int j = 0; j < l - 1; ++j) Selection[static_cast<std::size_t>(j)] = false;
  } else {
    Selection[static_cast<std::size_t>(l - 1)] = false;
  }
}

// Collects characters until there are m_largeur of them, then takes them as an entry number. With
// width 2, "0" returns Attente and "3" after it toggles the entry at index 2. `entree` is set only
// when Bascule is returned.
Frappe CCodage::TaperCaractere(const std::string& caractere, int& entree) {
  m_saisie += caractere;
  if (NombreCaracteres(m_saisie) < m_largeur) return Frappe::Attente;
  const std::string saisie = std::move(m_saisie);
  // Emptied before the checks, so that after a Bip the next character starts a new number.
  m_saisie.clear();
  // Letters are refused here because stoi would throw on them.
  if (saisie.find_first_not_of("0123456789") != std::string::npos) return Frappe::Bip;
  const int v = std::stoi(saisie);
  // Entry numbers start at 1, so "00" is refused. The no-answer entry can be typed too, as it
  // counts in m_entrees.
  if (v < 1 || v > static_cast<int>(m_entrees.size())) return Frappe::Bip;
  entree = v - 1;
  Selection[static_cast<std::size_t>(entree)] = !Selection[static_cast<std::size_t>(entree)];
  EstModifie = true;
  VerifierNonReponse(entree);
  return Frappe::Bascule;
}

// False for the no-answer entry, whose index equals the number of responses.
bool CCodage::EstReponse(int i) const { return i >= 0 && i < Question(m_codage).NbModalites; }

// Takes the label from the question rather than from the entry text, which has the number in
// front.
std::string CCodage::Libelle(int i) const {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  if (!EstReponse(i) || !LireModalitesQuestion(m_codage, libelles, codes, false)) return {};
  return libelles[static_cast<std::size_t>(i)];
}

// Checks for duplicates, writes the row, then updates memory and the entries. An early return
// leaves the question's lists and the entries untouched.
IssueEdition CCodage::Inserer(const std::string& saisie, bool& reconstruit, std::string* erreur) {
  reconstruit = false;
  const std::string libelle = SansEspaces(saisie);
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  if (!LireModalitesQuestion(m_codage, libelles, codes, false)) return IssueEdition::Rien;
  QuestionQuestionnaire& q = Question(m_codage);
  const int n = q.NbModalites;
  // The comparison is exact, so labels that differ only in case are both accepted.
  for (int i = 0; i < n; ++i)
    if (libelles[static_cast<std::size_t>(i)] == libelle) return IssueEdition::Doublon;
  if (n + 1 > kModalitesMax) {
    if (erreur) *erreur = "Une question a au plus 8191 réponses.";
    return IssueEdition::Echec;
  }
  std::int32_t code = 0;
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset rs = base.OpenRecordset("Modalite", jet::dbOpenTable);
    rs.AddNew();
    // The code is the one the new row holds after AddNew; it is taken here, before Update, for the
    // in-memory lists.
    code = rs.GetField("CodeModalite").AsLong();
    // Order numbers count from 0, so the count before the insertion is the new response's place.
    rs.SetField("OrdreModalite", Value::Int16(static_cast<std::int16_t>(n)));
    rs.SetField("CodeQuestion", Value::Long(q.CodeQuestion));
    rs.SetField("LibelleModalite", Value::Text(libelle));
    rs.SetField("EstSupprime", Value::Int16(kFaux));
    rs.Update();
    rs.Close();
    base.Close();
  } catch (const std::exception& e) {
    if (erreur) *erreur = TexteEchec(e);
    return IssueEdition::Echec;
  }
  libelles.resize(static_cast<std::size_t>(n + 1));
  codes.resize(static_cast<std::size_t>(n + 1));
  libelles[static_cast<std::size_t>(n)] = libelle;
  codes[static_cast<std::size_t>(n)] = code;
  AjouterModaliteFermee(m_codage, libelles, codes, static_cast<std::int16_t>(n + 1));
  const int nouveau = n + 1;
  // At 9 responses the no-answer entry becomes number 10, so "1 - " has to become "01 - "; at 99
  // it becomes number 100.
  if (nouveau == 9 || nouveau == 99) {
    // The entry numbers take one more digit: the whole list is rebuilt.
    AfficherModalites();
    reconstruit = true;
    return IssueEdition::Fait;
  }
  // The old entry count is also the new response's number. With 4 responses l is 5: the new one is
  // inserted at index 4 as number 5, and the no-answer entry moves to index 5 as number 6.
  const std::size_t l = m_entrees.size();
  m_largeur = Largeur(nouveau);
  m_entrees.insert(m_entrees.begin() + static_cast<std::ptrdiff_t>(l - 1),
                   {FormaterEntree(static_cast<int>(l), libelle), code});
  m_entrees.back().texte = FormaterEntree(static_cast<int>(l + 1), LireTexteRessource(3));
  // Inserted at the same index as the entry, otherwise the no-answer flag would end up on the new
  // response. The interview's other choices are kept.
  Selection.insert(Selection.begin() + static_cast<std::ptrdiff_t>(l - 1), false);
  return IssueEdition::Fait;
}

IssueEdition CCodage::Renommer(int i, const std::string& saisie, std::string* erreur) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  if (i < 0 || !LireModalitesQuestion(m_codage, libelles, codes, false)) return IssueEdition::Rien;
  QuestionQuestionnaire& q = Question(m_codage);
  const int n = q.NbModalites;
  if (i >= n) return IssueEdition::Rien;
  // Response i itself is left out of the comparison, so saving an unchanged label is no duplicate.
  for (int j = 0; j < n; ++j)
    if (j != i && libelles[static_cast<std::size_t>(j)] == saisie) return IssueEdition::Doublon;
  const std::int32_t code = codes[static_cast<std::size_t>(i)];
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset rs = base.OpenRecordset("Modalite", jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    if (rs.SeekKeys("=", code)) {
      rs.Edit();
      rs.SetField("LibelleModalite", Value::Text(saisie));
    } else {
      // When the table has no row for this code, one is added under the same code, so the answers
      // already stored with it keep pointing to this response.
      rs.AddNew();
      rs.SetField("CodeModalite", Value::Long(code));
      rs.SetField("OrdreModalite", Value::Int16(static_cast<std::int16_t>(i)));
      rs.SetField("CodeQuestion", Value::Long(q.CodeQuestion));
      rs.SetField("LibelleModalite", Value::Text(saisie));
      rs.SetField("EstSupprime", Value::Int16(kFaux));
    }
    rs.Update();
    rs.Close();
    base.Close();
  } catch (const std::exception& e) {
    if (erreur) *erreur = TexteEchec(e);
    return IssueEdition::Echec;
  }
  // Reached only after the row is written, so a failure keeps the old label in memory and in the
  // list.
  libelles[static_cast<std::size_t>(i)] = saisie;
  AjouterModaliteFermee(m_codage, libelles, codes, static_cast<std::int16_t>(n));
  if (static_cast<std::size_t>(i) < m_entrees.size())
    m_entrees[static_cast<std::size_t>(i)].texte = FormaterEntree(i + 1, saisie);
  return IssueEdition::Fait;
}

}  // namespace zuzevi
