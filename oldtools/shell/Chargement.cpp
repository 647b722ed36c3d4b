/*
 * Fills the in-memory questionnaire, held in globals such as TabQuestions and NbQuestions, from a
 * survey database. Lire empties those globals, completes the table structure, then reads the
 * questions with their answers, the properties and the filters, and turns an exception from these
 * steps into false with its text and number. CQuestionnaireDeCote swaps the same globals with its
 * own members, so that a caller can try another load and still go back.
 */
#include "oldtools/shell/Chargement.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Filtres.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/detail/Conversions.h"
#include "platform/jet/Database.h"
#include "stats/StringArray.h"
#include "stats/Vectors.h"

namespace zuzevi {

namespace jet = platform::jet;
namespace mem = platform::memory;
using detail::En16;
using detail::En32;
using detail::Texte;

namespace {

// Column positions of Questionnaire, looked up once per load (-1: missing).
enum ColQ {
  cCode, cCourt, cIndent, cPicture, cLong, cType, cNonReponse, cEchelle, cSemiOuverte, cDecimal,
  cMin, cMax, cMultiple, cNbMax, cNroTable, cLiaison, cSource, cEntete, cExpression, cOrdreReponse,
  cVisible, cOrthographe, cClasse,
  // tolerant ones
  cArret, cTypeImport, cChaineImport, cBaseImport, cParNumero, cQuota, cSauvegarde, cVisibleAnalyse,
  cNroBoucle, cTableau, cDevelopper, cNroReference, cFFBase, cFFQuery, cUppercase, cFFMatch, cLevelLink,
  cDonnees, cSupprime, cNombre
};
// In the order of ColQ: LireQuestions pairs name i with position i, so a column added or moved in
// one list must be added or moved at the same place in the other.
constexpr const char* kNomsQ[cNombre] = {
    "CodeQuestion", "LibelleCourt", "Indent", "PictureType", "LibelleLong", "TypeQuestion", "EstNonReponse",
    "EstEchelle", "EstSemiOuverte", "NbreDecimal", "BorneMin", "BorneMax", "EstMultiple", "NbMaxReponse",
    "NroTableReponse", "TypeLiaison", "CodeQuestionSource", "EstEntete", "ExpressionCalculee", "OrdreReponse",
    "EstVisible", "EstOrthographe", "EstClasse", "EstArret", "TypeImportation", "ChaineImportation",
    "BaseImportation", "EstImportationParNumero", "EstQuota", "EstSauvegarde", "EstVisibleDansAnalyse",
    "NroTableReponseBoucle", "EstTableau", "EstDevelopperNiveau", "NroTableReponseReference",
    "FastFinderBase", "FastFinderQuery", "IsUppercase", "FastFinderMustMatch", "IsLevelLink", "NuvDonnees", "EstSupprime"};

struct Colonnes {
  int q[cNombre];
  int mCode, mQuestion, mSupprime, mLibelle;
};

// For the columns a load requires: a missing one throws and ends the load, where Tolerant would
// leave a default.
const jet::Value& Champ(const jet::Recordset& rs, int i) {
  if (i < 0) jet::Throw(jet::err::ItemNotFound);
  return rs.GetField(i);
}

// Columns read with errors ignored: a missing column, an empty value or a
// value that does not convert leaves the default. Missing and empty ones
// are told apart first: most older files have them, and a load should not
// pay an exception for each.
template <class F>
void Tolerant(const jet::Recordset& rs, int colonne, F lire) {
  if (colonne < 0) return;
  const jet::Value& v = rs.GetField(colonne);
  if (v.IsNull()) return;
  try {
    lire(v);
  } catch (const std::exception&) {
  }
}

// For a group of reads: the first exception skips the rest of the group, but what was assigned
// before it stays.
template <class F>
void Tolerant(F lire) {
  try {
    lire();
  } catch (const std::exception&) {
  }
}

std::int16_t VraiSiNonNul(const jet::Value& v) { return v.IsNull() ? kFaux : (En32(v) != 0 ? kVrai : kFaux); }

void LireQuestion(const jet::Recordset& rs, const Colonnes& c, QuestionQuestionnaire& q) {
  const int* k = c.q;
  q.CodeQuestion = En32(Champ(rs, k[cCode]));
  q.LibelleCourt = Texte(Champ(rs, k[cCourt]));
  q.Indent = En16(Champ(rs, k[cIndent]));
  q.PictureType = En16(Champ(rs, k[cPicture]));
  q.LibelleLong = Texte(Champ(rs, k[cLong]));
  q.TypeQuestion = En16(Champ(rs, k[cType]));
  q.EstNonReponse = En16(Champ(rs, k[cNonReponse]));
  q.EstEchelle = En16(Champ(rs, k[cEchelle]));
  q.EstSemiOuverte = En16(Champ(rs, k[cSemiOuverte]));
  q.NbreDecimal = En16(Champ(rs, k[cDecimal]));
  // An empty bound becomes kValeurAbsente, which keeps it apart from a stored bound of 0.
  const jet::Value& mn = Champ(rs, k[cMin]);
  q.BorneMin = mn.IsNull() ? kValeurAbsente : mn.AsDouble();
  const jet::Value& mx = Champ(rs, k[cMax]);
  q.BorneMax = mx.IsNull() ? kValeurAbsente : mx.AsDouble();
  q.EstMultiple = En16(Champ(rs, k[cMultiple]));
  q.NbMaxReponse = En16(Champ(rs, k[cNbMax]));
  if (q.NbMaxReponse == 0) q.NbMaxReponse = 1;
  q.NroTableReponse = En16(Champ(rs, k[cNroTable]));
  q.TypeLiaison = En16(Champ(rs, k[cLiaison]));
  q.CodeQuestionSource = En32(Champ(rs, k[cSource]));
  const jet::Value& entete = Champ(rs, k[cEntete]);
  q.EstEntete = entete.IsNull() ? 0 : En16(entete);
  q.ExpressionCalculee = Texte(Champ(rs, k[cExpression]));
  const jet::Value& ordre = Champ(rs, k[cOrdreReponse]);
  q.OrdreReponse = ordre.IsNull() ? 0 : En16(ordre);
  q.EstVisible = VraiSiNonNul(Champ(rs, k[cVisible]));
  const jet::Value& ortho = Champ(rs, k[cOrthographe]);
  q.EstOrthographe = ortho.IsNull() ? kFaux : En16(ortho);
  q.EstClasse = VraiSiNonNul(Champ(rs, k[cClasse]));

  // These defaults must come before the Tolerant reads, which write only when they find a usable
  // value: a file without EstSauvegarde gives kVrai.
  q.EstArret = kFaux;
  q.TypeImportation = 0;
  q.EstImportationParNumero = q.EstQuota = 0;
  q.EstSauvegarde = q.EstVisibleDansAnalyse = kVrai;
  Tolerant(rs, k[cArret], [&](const jet::Value& v) { q.EstArret = VraiSiNonNul(v); });
  Tolerant(rs, k[cTypeImport], [&](const jet::Value& v) { q.TypeImportation = En16(v); });
  Tolerant(rs, k[cChaineImport], [&](const jet::Value& v) { q.ChaineImportation = v.AsText(); });
  Tolerant(rs, k[cBaseImport], [&](const jet::Value& v) { q.BaseImportation = v.AsText(); });
  Tolerant(rs, k[cParNumero], [&](const jet::Value& v) { q.EstImportationParNumero = En16(v); });
  Tolerant(rs, k[cQuota], [&](const jet::Value& v) { q.EstQuota = En16(v); });
  Tolerant(rs, k[cSauvegarde], [&](const jet::Value& v) { q.EstSauvegarde = En16(v); });
  // Stored as 1 or -1 alike: true is -1.
  Tolerant(rs, k[cVisibleAnalyse], [&](const jet::Value& v) { q.EstVisibleDansAnalyse = static_cast<std::int16_t>(-std::abs(En16(v))); });
  Tolerant(rs, k[cNroBoucle], [&](const jet::Value& v) { q.NroTableReponseBoucle = En16(v); });
  Tolerant(rs, k[cTableau], [&](const jet::Value& v) { q.EstTableau = static_cast<std::int16_t>(-std::abs(En16(v))); });
  Tolerant(rs, k[cDevelopper], [&](const jet::Value& v) { q.EstDevelopperNiveau = En16(v); });
  Tolerant(rs, k[cNroReference], [&](const jet::Value& v) { q.NroTableReponseReference = En16(v); });
  Tolerant(rs, k[cFFBase], [&](const jet::Value& v) { q.FastFinderBase = v.AsText(); });
  Tolerant(rs, k[cFFQuery], [&](const jet::Value& v) { q.FastFinderQuery = v.AsText(); });
  Tolerant(rs, k[cUppercase], [&](const jet::Value& v) { q.IsUppercase = En16(v); });
  Tolerant(rs, k[cFFMatch], [&](const jet::Value& v) { q.FastFinderMustMatch = En16(v); });
  Tolerant(rs, k[cLevelLink], [&](const jet::Value& v) { q.IsLevelLink = En16(v); });
  // The suite's designer marks a ranking (its order is the answer) in the
  // question's data, not in EstClasse.
  Tolerant(rs, k[cDonnees], [&](const jet::Value& v) {
    // Only ever sets kVrai, so a ranking marked through the EstClasse column stays one. The
    // leading space keeps out an attribute whose name merely ends in Ranked.
    if (v.AsText().find(" Ranked=\"1\"") != std::string::npos) q.EstClasse = kVrai;
  });
  q.EstChargee = kVrai;
}

// The question's run of Modalite rows: labels and codes gathered, then
// stored in one string array and one code block.
void LireReponses(jet::Recordset& rs, const Colonnes& c, QuestionQuestionnaire& q) {
  // Relies on Index1 sorting the rows by question code. Seek can land on a later question: with no
  // rows for 12 it may stop on 13, and the equality test then returns, leaving the answer fields
  // of q as they were.
  const jet::Value cle = jet::Value::Long(q.CodeQuestion);
  if (!rs.Seek(">=", &cle, 1) || rs.IsEOF()) return;
  const jet::Value& premiere = rs.GetField(c.mQuestion);
  if (premiere.IsNull() || En32(premiere) != q.CodeQuestion) return;
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  while (!rs.IsEOF()) {
    const jet::Value& question = rs.GetField(c.mQuestion);
    if (question.IsNull() || En32(question) != q.CodeQuestion) break;
    const jet::Value& supprime = rs.GetField(c.mSupprime);
    const jet::Value& code = rs.GetField(c.mCode);
    // A row is kept only when EstSupprime is filled in and 0; an empty flag drops it like a
    // deleted one.
    if (!supprime.IsNull() && En32(supprime) == 0) {
      if (libelles.size() >= static_cast<std::size_t>(kMax16)) jet::Throw(jet::err::Overflow);
      libelles.push_back(Texte(rs.GetField(c.mLibelle)));
      codes.push_back(En32(code));
    }
    // Deleted rows count too, so a code above the maximum cannot clash with a row this question
    // still has in the table.
    if (!code.IsNull() && En32(code) > CodeModaliteMax) CodeModaliteMax = En32(code);
    rs.MoveNext();
  }
  const auto n = static_cast<std::int16_t>(libelles.size());
  q.NbModalites = n;
  stx::STRInitialiserTableau(&q.LibellesModalites);
  // Four bytes a code: 3 answers take 12 bytes. Label i and code i belong to the same answer, so
  // both must be filled in the same order.
  q.CodesModalites = mem::GlobalAlloc(mem::GHND, std::size_t(n) * 4);
  void* bloc = mem::GlobalLock(q.CodesModalites);
  for (std::int16_t i = 0; i < n; ++i) {
    stx::STRAjouterChaine(&q.LibellesModalites, VersAnsi(libelles[i]));
    if (bloc) stx::VBRemplirVecteurLong(bloc, i, codes[i]);
  }
  if (bloc) mem::GlobalUnlock(q.CodesModalites);
}

void LireQuestions(jet::Database& base) {
  jet::Recordset rq = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
  rq.SetIndex("Index1");
  jet::Recordset rm = base.OpenRecordset("Modalite", jet::dbOpenTable);
  rm.SetIndex("Index1");
  Colonnes c;
  for (int i = 0; i < cNombre; ++i) c.q[i] = rq.FieldIndex(kNomsQ[i]);
  c.mCode = rm.FieldIndex("CodeModalite");
  c.mQuestion = rm.FieldIndex("CodeQuestion");
  c.mSupprime = rm.FieldIndex("EstSupprime");
  c.mLibelle = rm.FieldIndex("LibelleModalite");
  // These positions go to GetField without Champ's test, so they are checked once here.
  if (c.q[cSupprime] < 0 || c.mCode < 0 || c.mQuestion < 0 || c.mSupprime < 0 || c.mLibelle < 0)
    jet::Throw(jet::err::ItemNotFound);
  if (!rq.IsEOF()) rq.MoveFirst();
  while (!rq.IsEOF()) {
    const jet::Value& supprime = rq.GetField(c.q[cSupprime]);
    if (!supprime.IsNull() && En32(supprime) == 0) {
      if (NbQuestions >= kMax16) jet::Throw(jet::err::Overflow);
      // Leaves a spare record after the last question: the first question makes the size 2. The
      // reference below is taken after the resize, which may move the records.
      TabQuestions.resize(static_cast<std::size_t>(NbQuestions + 2));
      QuestionQuestionnaire& q = TabQuestions[NbQuestions];
      LireQuestion(rq, c, q);
      LireReponses(rm, c, q);
      // Counted only once its answers are read too: a question that fails halfway stays outside
      // NbQuestions.
      ++NbQuestions;
    }
    const jet::Value& code = rq.GetField(c.q[cCode]);
    if (!code.IsNull() && En32(code) > CodeQuestionMax) CodeQuestionMax = En32(code);
    rq.MoveNext();
  }
  rq.Close();
  rm.Close();
}

// The number a text begins with, rounded; false when it does not fit.
bool DebutEntier(const std::string& texte, std::int16_t& out) {
  // Text that starts with no number gives 0. In the default rounding mode halves go to the even
  // neighbour, so "2.5" gives 2.
  const double v = std::nearbyint(detail::ValDebut(texte));
  // Tested before the cast, since converting an out-of-range double is undefined; out then keeps
  // its value.
  if (v < INT16_MIN || v > INT16_MAX) return false;
  out = static_cast<std::int16_t>(v);
  return true;
}

void LirePropriete(jet::Database& base) {
  if (!EstTableExistante("Propriete", base)) {
    std::string erreur;
    if (!CreerTablePropriete(base, &erreur)) throw std::runtime_error(erreur);
  }
  jet::Recordset rs = base.OpenRecordset("Propriete", jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  // The properties are in the record with key 1; without it EstReponseMaj stays at the kFaux set
  // by Lire.
  if (rs.SeekKeys("=", 1)) {
    const jet::Value& maj = rs.GetField("EstReponseMaj");
    EstReponseMaj = maj.IsNull() ? kFaux : En16(maj);
    // 2.0 stands unless Version can be read and has a point. "3.12" gives 3 and 12, "4.1.2" gives
    // 4 and 1, and "3" leaves 2.0; a part that does not fit 16 bits keeps its default.
    VersionMajeure = 2;
    VersionMineure = 0;
    Tolerant([&] {
      const std::string version = Texte(rs.GetField("Version"));
      const auto p = version.find('.');
      if (p == std::string::npos) return;
      DebutEntier(version.substr(0, p), VersionMajeure);
      DebutEntier(version.substr(p + 1), VersionMineure);
    });
  }
  rs.Close();
}

}  // namespace

namespace {

int NumeroErreur(const std::exception& e) {
  const auto* j = dynamic_cast<const jet::JetError*>(&e);
  return j ? j->Number() : 0;
}

bool Lire(jet::Database& base, std::string* erreur, int* numero) {
  CodeQuestionMax = CodeModaliteMax = 0;
  NbFiltres = 0;
  EstReponseMaj = kFaux;
  EstBaseUtilisee = kVrai;
  ViderQuestionnaire();
  try {
    std::string raison;
    // Must precede LireQuestions, whose required columns throw when missing. A step that returns
    // false is turned into an exception, to leave by the same catch; its number is then 0.
    if (!CompleterStructureQuestionnaire(base, &raison)) throw std::runtime_error(raison);
    LireQuestions(base);
    LirePropriete(base);
    if (!LireFiltres(base, &raison)) throw std::runtime_error(raison);
    return true;
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    if (numero) *numero = NumeroErreur(e);
    return false;
  }
}

}  // namespace

bool LireQuestionnaire(jet::Database& base, std::string* erreur) { return Lire(base, erreur, nullptr); }

bool LireQuestionnaire(std::string* erreur) { return LireQuestionnaire(erreur, nullptr); }

bool LireQuestionnaire(std::string* erreur, int* numero) {
  if (numero) *numero = 0;
  try {
    // Lire catches its own exceptions, so the catch below serves Open and Close. After a failed
    // Open the previous questionnaire is still in memory and has to be emptied there; a failed
    // Close discards what was just loaded.
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    const bool ok = Lire(base, erreur, numero);
    base.Close();
    return ok;
  } catch (const std::exception& e) {
    if (numero) *numero = NumeroErreur(e);
    CodeQuestionMax = CodeModaliteMax = 0;
    NbFiltres = 0;
    EstReponseMaj = kFaux;
    EstBaseUtilisee = kVrai;
    ViderQuestionnaire();
    if (erreur) *erreur = e.what();
    return false;
  }
}

CQuestionnaireDeCote::CQuestionnaireDeCote() {
  // The members still hold their initial zeros and empty arrays, so the swap stores the live
  // questionnaire here and leaves the globals empty.
  Echanger();
  NbQuestions = NbFiltres = 0;
  CodeQuestionMax = CodeModaliteMax = 0;
}

CQuestionnaireDeCote::~CQuestionnaireDeCote() {
  if (m_remis) return;
  // The new questionnaire stays; the one set aside is released.
  Echanger();
  // ViderQuestionnaire works on the globals, which is why the old questionnaire is swapped in to
  // be released. Its filters go with m_filtres after the second swap.
  ViderQuestionnaire();
  Echanger();
}

void CQuestionnaireDeCote::Remettre() {
  if (m_remis) return;
  ViderQuestionnaire();
  TabFiltres.clear();
  Echanger();
  // Without this a second call would empty the questionnaire just put back.
  m_remis = true;
}

// Its own inverse: two calls restore both sides. A global added to the questionnaire's state needs
// a member and a line here, or its value would carry over from one questionnaire to the other.
void CQuestionnaireDeCote::Echanger() {
  // Swapped, not copied: the records keep their addresses and their blocks.
  std::swap(m_questions, TabQuestions);
  std::swap(m_filtres, TabFiltres);
  std::swap(m_nbQuestions, NbQuestions);
  std::swap(m_nbFiltres, NbFiltres);
  std::swap(m_reponseMaj, EstReponseMaj);
  std::swap(m_baseUtilisee, EstBaseUtilisee);
  std::swap(m_majeure, VersionMajeure);
  std::swap(m_mineure, VersionMineure);
  std::swap(m_codeQuestionMax, CodeQuestionMax);
  std::swap(m_codeModaliteMax, CodeModaliteMax);
}

}  // namespace zuzevi
