/*
 * Loads another survey's questionnaire into memory, collects the responses of linked questions,
 * and holds the one or two databases of a command in a single transaction. IMPLireQuestionnaire
 * opens a file and passes it to IMPChargerQuestionnaire, which fills one record per question not
 * deleted, with its own responses; IMPDonnerModalites later follows the links between those
 * records. Label and code blocks are raw handles owned by the QuestionnaireAutre that holds the
 * record, and Vider frees them. Row writes pass through Ecrire, where a hook can make them fail.
 */
#include "oldtools/merge/Commun.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/EchecFichier.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/detail/Conversions.h"
#include "platform/jet/Error.h"
#include "platform/memory/GlobalMemory.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "stats/StringArray.h"
#include "stats/Vectors.h"

namespace zuzevi {

namespace jet = platform::jet;
namespace mem = platform::memory;
namespace ui = platform::ui;
using detail::En16;
using detail::En32;
using detail::Texte;

namespace {

// The hook lives in a function-local static, so it exists from the first call on, whichever of
// Ecrire or DefinirCrochetEcriture comes first. It starts empty, which means no hook.
std::function<void()>& Crochet() {
  static std::function<void()> crochet;
  return crochet;
}

// Zeroing the handles after freeing makes a second call on the same record do nothing.
void Liberer(QuestionQuestionnaire& q) {
  if (q.LibellesModalites.hIndex != 0) stx::STRLibererTableau(&q.LibellesModalites);
  if (q.CodesModalites != 0) mem::GlobalFree(q.CodesModalites);
  q.LibellesModalites = {};
  q.CodesModalites = 0;
}

// Looks a required column up by name, so the order of the columns in the table does not matter. A
// missing one stops the reading with a message that names it.
int Colonne(const jet::Recordset& rs, const char* nom) {
  const int i = rs.FieldIndex(nom);
  if (i < 0) throw std::runtime_error(std::string("Le champ « ") + nom + " » manque dans la table Questionnaire.");
  return i;
}

// A first-group column: a Null is an error unless a value stands for it.
std::int16_t Lire16(const jet::Recordset& rs, const char* nom) { return En16(rs.GetField(Colonne(rs, nom))); }
// The substitute covers a Null value only; a missing column still throws through Colonne.
std::int16_t Lire16Ou(const jet::Recordset& rs, const char* nom, std::int16_t nul) {
  const jet::Value& v = rs.GetField(Colonne(rs, nom));
  return v.IsNull() ? nul : En16(v);
}

// A later column: a default, then the stored value when it reads.
template <class F>
void Tolere(const jet::Recordset& rs, const char* nom, F lire) {
  // A missing column, a Null or a conversion that throws leaves the field as it was. The callbacks
  // convert before they assign, so a failed conversion cannot leave half a value.
  const int i = rs.FieldIndex(nom);
  if (i < 0) return;
  const jet::Value& v = rs.GetField(i);
  if (v.IsNull()) return;
  try {
    lire(v);
  } catch (const std::exception&) {
  }
}

// Fills the record from the current row in two passes: columns that must exist, read through
// Colonne, then columns that may be absent, read through Tolere. A throw in the first pass ends
// the whole load, and EstChargee is set once both are through.
void LireFiche(const jet::Recordset& rs, QuestionQuestionnaire& q) {
  q.CodeQuestion = En32(rs.GetField(Colonne(rs, "CodeQuestion")));
  q.LibelleCourt = Texte(rs.GetField(Colonne(rs, "LibelleCourt")));
  q.Indent = Lire16(rs, "Indent");
  q.PictureType = Lire16(rs, "PictureType");
  q.LibelleLong = Texte(rs.GetField(Colonne(rs, "LibelleLong")));
  q.TypeQuestion = Lire16(rs, "TypeQuestion");
  q.EstNonReponse = Lire16(rs, "EstNonReponse");
  q.EstEchelle = Lire16(rs, "EstEchelle");
  q.EstSemiOuverte = Lire16(rs, "EstSemiOuverte");
  q.NbreDecimal = Lire16(rs, "NbreDecimal");
  const jet::Value& mn = rs.GetField(Colonne(rs, "BorneMin"));
  // An absent bound becomes kValeurAbsente, the same mark the coding question's bounds are written
  // with.
  q.BorneMin = mn.IsNull() ? kValeurAbsente : mn.AsDouble();
  const jet::Value& mx = rs.GetField(Colonne(rs, "BorneMax"));
  q.BorneMax = mx.IsNull() ? kValeurAbsente : mx.AsDouble();
  q.EstMultiple = Lire16(rs, "EstMultiple");
  q.NbMaxReponse = Lire16(rs, "NbMaxReponse");
  q.NroTableReponse = Lire16(rs, "NroTableReponse");
  q.TypeLiaison = Lire16(rs, "TypeLiaison");
  q.CodeQuestionSource = En32(rs.GetField(Colonne(rs, "CodeQuestionSource")));
  q.EstEntete = Lire16Ou(rs, "EstEntete", 0);
  q.ExpressionCalculee = Texte(rs.GetField(Colonne(rs, "ExpressionCalculee")));
  q.OrdreReponse = Lire16Ou(rs, "OrdreReponse", 0);
  q.EstVisible = Lire16Ou(rs, "EstVisible", kFaux);
  q.EstOrthographe = Lire16Ou(rs, "EstOrthographe", kFaux);
  const jet::Value& classe = rs.GetField(Colonne(rs, "EstClasse"));
  q.EstClasse = classe.IsNull() ? kFaux : (detail::Entier(classe) != 0 ? kVrai : kFaux);

  // These defaults have to be set before the Tolere calls, which overwrite them when the table
  // holds a readable value.
  q.EstSauvegarde = q.EstVisibleDansAnalyse = kVrai;
  Tolere(rs, "EstArret", [&](const jet::Value& v) { q.EstArret = En16(v); });
  Tolere(rs, "TypeImportation", [&](const jet::Value& v) { q.TypeImportation = En16(v); });
  Tolere(rs, "ChaineImportation", [&](const jet::Value& v) { q.ChaineImportation = v.ToText(true); });
  Tolere(rs, "BaseImportation", [&](const jet::Value& v) { q.BaseImportation = v.ToText(true); });
  Tolere(rs, "EstImportationParNumero", [&](const jet::Value& v) { q.EstImportationParNumero = En16(v); });
  Tolere(rs, "EstQuota", [&](const jet::Value& v) { q.EstQuota = En16(v); });
  Tolere(rs, "EstSauvegarde", [&](const jet::Value& v) { q.EstSauvegarde = En16(v); });
  Tolere(rs, "EstVisibleDansAnalyse", [&](const jet::Value& v) { q.EstVisibleDansAnalyse = En16(v); });
  Tolere(rs, "NroTableReponseBoucle", [&](const jet::Value& v) { q.NroTableReponseBoucle = En16(v); });
  // The sign is normalised: 1 and -1 both give -1, and 0 stays 0.
  Tolere(rs, "EstTableau", [&](const jet::Value& v) { q.EstTableau = static_cast<std::int16_t>(-std::abs(En16(v))); });
  Tolere(rs, "EstDevelopperNiveau", [&](const jet::Value& v) { q.EstDevelopperNiveau = En16(v); });
  Tolere(rs, "NroTableReponseReference", [&](const jet::Value& v) { q.NroTableReponseReference = En16(v); });
  q.EstChargee = kVrai;
}

// Collects the responses of one question in index order. The caller must have put rm on an index
// that begins with CodeQuestion, so that a question's rows lie together and the walk can stop at
// the first other code.
void LireReponsesAutre(jet::Recordset& rm, QuestionQuestionnaire& q) {
  const jet::Value cle[] = {jet::Value::Long(q.CodeQuestion), jet::Value()};
  if (!rm.Seek(">=", cle, 1) || rm.IsEOF()) return;
  const int cQuestion = rm.FieldIndex("CodeQuestion"), cSupprime = rm.FieldIndex("EstSupprime"),
            cLibelle = rm.FieldIndex("LibelleModalite"), cCode = rm.FieldIndex("CodeModalite");
  if (cQuestion < 0 || cSupprime < 0 || cLibelle < 0 || cCode < 0)
    throw std::runtime_error("La table Modalite n'a pas les champs attendus.");
  // The search accepts the next higher key, so a question 12 without responses may land on a row
  // of question 13. It then keeps its empty storage.
  if (rm.GetField(cQuestion).IsNull() || En32(rm.GetField(cQuestion)) != q.CodeQuestion) return;
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  for (; !rm.IsEOF(); rm.MoveNext()) {
    const jet::Value& question = rm.GetField(cQuestion);
    if (question.IsNull() || En32(question) != q.CodeQuestion) break;
    const jet::Value& supprime = rm.GetField(cSupprime);
    // A Null in EstSupprime counts as deleted, here as for the questions.
    if (supprime.IsNull() || detail::Entier(supprime) != 0) continue;
    // The code block's size is held in 16 bits.
    if (libelles.size() >= 8191)
      throw std::runtime_error("La question " + q.LibelleCourt + " a plus de 8191 réponses.");
    libelles.push_back(Texte(rm.GetField(cLibelle)));
    codes.push_back(En32(rm.GetField(cCode)));
  }
  DonnerReponses(q, libelles, codes);
}

}  // namespace

// Goes through the whole vector rather than the first `nombre` records, so a record whose reading
// stopped midway is released too. reponsesMaj is left alone.
void QuestionnaireAutre::Vider() {
  for (QuestionQuestionnaire& q : questions) Liberer(q);
  questions.clear();
  nombre = 0;
}

void IMPChargerQuestionnaire(jet::Database& base, QuestionnaireAutre& autre) {
  autre.Vider();
  try {
    jet::Recordset rq = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
    rq.SetIndex("Index1");
    jet::Recordset rm = base.OpenRecordset("Modalite", jet::dbOpenTable);
    rm.SetIndex("Index1");
    const int cSupprime = Colonne(rq, "EstSupprime");
    for (rq.MoveFirst(); !rq.IsEOF(); rq.MoveNext()) {
      const jet::Value& supprime = rq.GetField(cSupprime);
      if (supprime.IsNull() || detail::Entier(supprime) != 0) continue;
      if (autre.nombre >= kMax16) throw std::runtime_error("L'enquête a plus de 32767 questions.");
      // With 4 records read, the size becomes 6: index 4 for this record and 5 for the spare. The
      // reference is taken after the resize because growing may move the records.
      autre.questions.resize(static_cast<std::size_t>(autre.nombre) + 2);
      QuestionQuestionnaire& q = autre.questions[static_cast<std::size_t>(autre.nombre)];
      LireFiche(rq, q);
      LireReponsesAutre(rm, q);
      ++autre.nombre;
    }
    rq.Close();
    rm.Close();
    if (base.TableExists("Propriete")) {
      jet::Recordset rp = base.OpenRecordset("Propriete", jet::dbOpenTable);
      rp.SetIndex("PrimaryKey");
      // reponsesMaj keeps the value it came with when the table, its row 1 or the column is
      // missing.
      if (rp.SeekKeys("=", jet::Value::Int16(1)) && rp.FieldIndex("EstReponseMaj") >= 0) {
        const jet::Value& maj = rp.GetField("EstReponseMaj");
        autre.reponsesMaj = maj.IsNull() ? kFaux : En16(maj);
      }
    }
  } catch (...) {
    // The records read so far are released before the error goes on to the caller.
    autre.Vider();
    throw;
  }
}

bool IMPLireQuestionnaire(const std::string& chemin, QuestionnaireAutre& autre, std::string* erreur) {
  try {
    jet::Database base = jet::Database::Open(chemin, true);
    // The reading goes into a local object, so a failure leaves `autre` untouched. reponsesMaj is
    // carried in first because a survey without that property does not set it.
    QuestionnaireAutre lu;
    lu.reponsesMaj = autre.reponsesMaj;
    IMPChargerQuestionnaire(base, lu);
    base.Close();
    autre.Vider();
    // `autre` was just emptied, so the swap leaves `lu` with no records and its destructor frees
    // nothing that `autre` now owns.
    std::swap(autre.questions, lu.questions);
    autre.nombre = lu.nombre;
    autre.reponsesMaj = lu.reponsesMaj;
    return true;
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    return false;
  }
}

// Leaves `index` unchanged when the code is not found.
bool IMPChercherQuestion(std::int32_t code, std::int16_t& index, const QuestionnaireAutre& autre) {
  for (std::int16_t i = 0; i < autre.nombre; ++i)
    if (autre.questions[static_cast<std::size_t>(i)].CodeQuestion == code) {
      index = i;
      return true;
    }
  return false;
}

// Works in two steps: follow the links from the record up to its last source, then append in
// reverse. If C is linked to B and B to A, the chain is C, B, A and the responses come out as A's,
// B's, C's. The merge pairs answers by position in this list, so the order matters.
void IMPDonnerModalites(std::int16_t index, std::vector<std::string>& libelles, std::vector<std::int32_t>& codes,
                        std::int16_t& nombre, const QuestionnaireAutre& autre) {
  // A chain that comes back on itself stops: each record's responses come once.
  std::vector<std::int16_t> chaine;
  for (std::int16_t i = index;;) {
    if (i < 0 || i >= autre.nombre) break;
    bool vu = false;
    for (std::int16_t c : chaine) vu = vu || c == i;
    if (vu) break;
    chaine.push_back(i);
    const QuestionQuestionnaire& r = autre.questions[static_cast<std::size_t>(i)];
    std::int16_t source = 0;
    // The walk ends at a record without a link or whose source code is not in the questionnaire.
    if (r.TypeLiaison == 0 || !IMPChercherQuestion(r.CodeQuestionSource, source, autre)) break;
    i = source;
  }
  for (auto it = chaine.rbegin(); it != chaine.rend(); ++it) {
    const QuestionQuestionnaire& r = autre.questions[static_cast<std::size_t>(*it)];
    if (r.NbModalites < 1) continue;
    if (nombre + r.NbModalites > kMax16) throw std::runtime_error("Plus de 32767 réponses.");
    // One entry more than the count: 3 entries plus 4 responses give a size of 8. Callers must go
    // by `nombre`, not by the size of the vectors.
    libelles.resize(static_cast<std::size_t>(nombre + r.NbModalites) + 1);
    codes.resize(static_cast<std::size_t>(nombre + r.NbModalites) + 1);
    for (std::int16_t j = 0; j < r.NbModalites; ++j) {
      libelles[static_cast<std::size_t>(nombre + j)] = LibelleReponse(r, j);
      codes[static_cast<std::size_t>(nombre + j)] = CodeReponse(r, j);
    }
    nombre = static_cast<std::int16_t>(nombre + r.NbModalites);
  }
}

std::string LibelleReponse(const QuestionQuestionnaire& q, std::int16_t j) {
  if (j < 0 || j >= q.NbModalites || q.LibellesModalites.hIndex == 0) return {};
  return DepuisAnsi(stx::STRRenvoyerChaine(&q.LibellesModalites, j));
}

// Gives 0 when j is out of range, or when the block is absent or cannot be locked. The lock is
// held just for the read.
std::int32_t CodeReponse(const QuestionQuestionnaire& q, std::int16_t j) {
  if (j < 0 || j >= q.NbModalites || q.CodesModalites == 0) return 0;
  void* bloc = mem::GlobalLock(q.CodesModalites);
  if (!bloc) return 0;
  const std::int32_t code = stx::VBDonnerVecteurLong(bloc, j);
  mem::GlobalUnlock(q.CodesModalites);
  return code;
}

// Stores as many pairs as the shorter list has. The old handles are overwritten without being
// freed, so a record that already owns blocks must be released first. The count is cast to 16
// bits; LireReponsesAutre stays within it through its limit of 8191.
void DonnerReponses(QuestionQuestionnaire& q, const std::vector<std::string>& libellesUtf8,
                    const std::vector<std::int32_t>& codes) {
  const auto n = static_cast<std::int16_t>(std::min(libellesUtf8.size(), codes.size()));
  q.LibellesModalites = {};
  stx::STRInitialiserTableau(&q.LibellesModalites);
  q.CodesModalites = mem::GlobalAlloc(mem::GHND, std::size_t(n) * 4);
  void* bloc = mem::GlobalLock(q.CodesModalites);
  for (std::int16_t i = 0; i < n; ++i) {
    stx::STRAjouterChaine(&q.LibellesModalites, VersAnsi(libellesUtf8[static_cast<std::size_t>(i)]));
    if (bloc) stx::VBRemplirVecteurLong(bloc, i, codes[static_cast<std::size_t>(i)]);
  }
  if (bloc) mem::GlobalUnlock(q.CodesModalites);
  q.NbModalites = n;
}

std::vector<std::int32_t> CodesModalites(std::int16_t index) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  std::string erreur;
  if (!DonnerModalites(index, libelles, codes, n, &erreur)) throw std::runtime_error(erreur);
  // Cut to the count, since the merge compares the size of this list with the other survey's
  // number of responses.
  codes.resize(static_cast<std::size_t>(n));
  return codes;
}

bool EstMemeFichier(const std::string& a, const std::string& b) {
  // The error_code overload returns false for a missing file instead of throwing.
  std::error_code e;
  return std::filesystem::equivalent(a, b, e) && !e;
}

void DefinirCrochetEcriture(std::function<void()> crochet) { Crochet() = std::move(crochet); }

void Ecrire(jet::Recordset& rs) {
  // The hook runs before Update, so a throw from it leaves the row unwritten.
  if (Crochet()) Crochet()();
  rs.Update();
}

// The transaction begins after the databases are open, so that it covers both. If an opening
// throws, the destructor does not run and the questionnaire in memory is not read again.
CDeuxBases::CDeuxBases(const std::string& autre) {
  m_cible = m_espace.OpenDatabase(CheminBaseEnquete);
  if (!autre.empty()) m_source = m_espace.OpenDatabase(autre);
  m_espace.BeginTrans();
}

CDeuxBases::~CDeuxBases() {
  if (!m_fini) Annuler();
}

void CDeuxBases::Valider() {
  // The open survey first: what is lost if the other one then fails is its
  // table upkeep only, which the next merge does again.
  m_fini = true;
  if (m_cible.TransactionLevel() > 0) m_cible.CommitTrans();
  // A read-only source has nothing to commit and is passed over.
  if (m_source.IsOpen() && !m_source.IsReadOnly() && m_source.TransactionLevel() > 0) m_source.CommitTrans();
  m_espace.Close();
}

// Also called by the destructor during a throw, hence the swallowed rollback error. m_fini keeps
// the destructor from repeating an explicit call.
void CDeuxBases::Annuler() {
  m_fini = true;
  try {
    m_espace.Rollback();
  } catch (...) {
  }
  m_espace.Close();
  // What memory holds goes back to what the file holds.
  std::string erreur;
  LireQuestionnaire(&erreur);
}

// emplace keeps the first position of a repeated code: 5, 7, 5 gives 5 at 0 and 7 at 1. The walk
// stops at the shorter of `nombre` and the list, and a negative count gives an empty map.
PositionsCodes IndexerCodes(const std::vector<std::int32_t>& codes, std::int32_t nombre) {
  PositionsCodes p;
  p.reserve(static_cast<std::size_t>(std::max(nombre, 0)));
  for (std::int32_t i = 0; i < nombre && static_cast<std::size_t>(i) < codes.size(); ++i)
    p.emplace(codes[static_cast<std::size_t>(i)], i);
  return p;
}

std::string TexteEchecFusion(const std::string& autre, const std::exception& e) {
  return TexteEchecFichier(EstEchecEcriture(e) ? CheminBaseEnquete : autre, e);
}

void SignalerEchecOutil(const std::string& texte) { ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | MB_ICONSTOP); }
void AvertirOutil(const std::string& texte) { ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION); }

}  // namespace zuzevi
