/*
 * Works in two passes over the same source. The first finds a type and the possible responses for
 * each column; the second streams the rows and turns each value into an answer. Between the two,
 * the questionnaire is written to the new base and read back, because the second pass takes its
 * types and response codes from the loaded questionnaire. Column, field and question share one
 * index throughout, so no step may drop or reorder a column. Failures come back as text in erreur.
 */
#include "oldtools/import/Access.h"

#include <exception>
#include <unordered_map>

#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/Ecriture.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::FieldType;
using jet::Value;

namespace {

// A column with up to 30 distinct values can become a closed question; from 31 on it takes the
// open type its caller supplies.
constexpr std::size_t kMaxValeursFermees = 30;

std::string LignesRequete(const std::string& nom) {
  const std::string b = jet::Bracket(nom);
  return "SELECT DISTINCTROW " + b + ".* FROM " + b;
}

// The rows of the source, streamed forward only so that a large source is
// never held whole; a name Jet refuses or a query the reader cannot run
// throws with the engine's text.
jet::Recordset OuvrirLignes(jet::Database& source, const std::string& nom, bool estRequete) {
  return source.OpenRecordset(estRequete ? LignesRequete(nom) : "SELECT * FROM " + jet::Bracket(nom),
                              jet::dbOpenForwardOnly);
}

std::string Source(const std::string& nom, bool estRequete) {
  return (estRequete ? "La requête « " : "La table « ") + nom + " »";
}

}  // namespace

bool DonnerValeursDistinctes(jet::Database& source, const std::string& nom, const std::string& colonne,
                             std::vector<std::string>& valeurs, std::string& erreur) {
  valeurs.clear();
  try {
    const std::string b = jet::Bracket(nom), c = b + "." + jet::Bracket(colonne);
    jet::Recordset rs =
        source.OpenRecordset("SELECT DISTINCTROW " + c + " FROM " + b + " GROUP BY " + c, jet::dbOpenSnapshot);
    // False with erreur left as it was means that the source has no row. The caller tells this
    // from a failure by finding erreur empty, so it must pass an empty string in.
    if (rs.IsEOF()) return false;
    for (; !rs.IsEOF(); rs.MoveNext())
      if (const Value& v = rs.GetField(0); !v.IsNull()) valeurs.push_back(v.ToText());
    // Also reached when the column holds nothing but Nulls; valeurs is then empty and the column
    // stays untyped.
    return true;
  } catch (const std::exception& e) {
    erreur = "Colonne « " + colonne + " » : " + e.what();
    return false;
  }
}

bool AnalyserSourceAccess(jet::Database& source, const std::string& nom, bool estRequete,
                          std::vector<ColonneAccess>& colonnes, std::string& erreur) {
  colonnes.clear();
  std::vector<std::pair<std::string, FieldType>> champs;
  try {
    // Names and types are copied out so that this recordset is gone before the loop below runs a
    // query of its own for each column.
    jet::Recordset rs = OuvrirLignes(source, nom, estRequete);
    for (int i = 0; i < rs.FieldCount(); ++i) champs.emplace_back(rs.FieldName(i), rs.FieldTypeAt(i));
  } catch (const std::exception& e) {
    erreur = Source(nom, estRequete) + " ne peut pas être lue : " + e.what();
    return false;
  }
  for (std::size_t i = 0; i < champs.size(); ++i) {
    ColonneAccess c;
    c.nom = champs[i].first;
    c.typeChamp = static_cast<int>(champs[i].second);
    // Returns false only on a real error. With few enough values the type starts at -1 and is
    // refined value by value: "3" gives 6, and a later text that is neither number nor interval
    // turns it into 1. Above the limit the values are dropped and auDela becomes the type.
    auto distinctes = [&](std::int16_t auDela) -> bool {
      std::string e;
      if (!DonnerValeursDistinctes(source, nom, c.nom, c.valeurs, e)) {
        if (!e.empty()) {
          erreur = Source(nom, estRequete) + " : " + e;
          return false;
        }
        return true;  // no row: untyped
      }
      if (c.valeurs.size() > kMaxValeursFermees) {
        c.type = auDela;
        c.valeurs.clear();
      } else {
        for (const std::string& v : c.valeurs) AffinerTypeColonne(v, c.type);
      }
      return true;
    };
    switch (champs[i].second) {
      case FieldType::Boolean:
        c.type = 1;
        c.ouiNon = true;
        // The order matters: EcrireInterviewsAccess gives the first response to non-zero values
        // and the second to zero. The ouiNon flag keeps this pair out of the sort below.
        c.valeurs = {LireTexteRessource(1338), LireTexteRessource(1339)};
        break;
      case FieldType::Byte: case FieldType::Integer: case FieldType::Long: case FieldType::Currency:
      case FieldType::Single: case FieldType::Double:
        if (!distinctes(5)) return false;
        break;
      case FieldType::Text:
        if (!distinctes(4)) return false;
        break;
      case FieldType::Date: c.type = 8; break;
      case FieldType::Memo: c.type = 4; break;
      default: break;  // long binary and the types without a question kind: untyped
    }
    // The cast cannot overflow, since longer lists were emptied above.
    std::int16_t n = static_cast<std::int16_t>(c.valeurs.size());
    if (c.type == 1 && !c.ouiNon) {
      TrierChaines(c.valeurs, n);
    } else if (c.type == 6) {
      // Texts with equal numeric values are merged and n goes down with them; the resize then cuts
      // off the stale tail.
      if (!TrierValeursNumeriques(c.valeurs, n, &erreur)) return false;
      c.valeurs.resize(static_cast<std::size_t>(n));
    } else if (c.type == 7) {
      TrierIntervalles(c.valeurs, n);
    } else if (c.type != 1) {
      // Open, date and untyped columns have no response list, even if values were collected while
      // their type was being worked out.
      c.valeurs.clear();
    }
    colonnes.push_back(std::move(c));
    AfficherProgression(static_cast<double>(i), static_cast<double>(champs.size()) - 1);
  }
  return true;
}

namespace {

void EcrireQuestionnaireAccess(jet::Database& base, const std::vector<ColonneAccess>& colonnes) {
  jet::Recordset rq = base.OpenRecordset(nuv::qes::kQuestionnaire, jet::dbOpenTable);
  jet::Recordset rm = base.OpenRecordset(nuv::qes::kModalite, jet::dbOpenTable);
  for (std::size_t i = 0; i < colonnes.size(); ++i) {
    const ColonneAccess& c = colonnes[i];
    LigneQuestion l;
    l.ordre = static_cast<std::int32_t>(i);
    l.court = l.long_ = c.nom;
    // An untyped column still gets its row, with picture and type 0. This keeps question numbers
    // equal to column numbers and lets the count check after rereading succeed.
    l.picture = c.type == -1 ? 0 : 1;
    l.type = c.type == -1 ? 0 : c.type;
    l.nonReponse = kVrai;
    EcrireLigneQuestion(rq, l);
    // Responses name their question from 1 although ordre starts at 0: the third column has ordre
    // 2 and its responses are written under 3.
    for (std::size_t k = 0; k < c.valeurs.size(); ++k)
      EcrireLigneModalite(rm, static_cast<std::int32_t>(i + 1), static_cast<std::int16_t>(k), c.valeurs[k]);
  }
}

// Needs TabQuestions loaded from the questionnaire just written, with one entry per element of
// colonnes. Lookup tables from response to code are built first, so that each row needs no search
// through the labels.
bool EcrireInterviewsAccess(jet::Database& source, const std::string& nom, bool estRequete,
                            const std::vector<ColonneAccess>& colonnes, std::int32_t enqueteur, std::string& erreur) {
  // Each closed question's responses by upper-case text (the first wins).
  std::vector<std::unordered_map<std::string, std::int32_t>> codes(colonnes.size());
  std::vector<std::vector<std::int32_t>> codesOuiNon(colonnes.size());
  for (std::size_t q = 0; q < colonnes.size(); ++q) {
    if (TabQuestions[q].PictureType == 0) continue;
    std::vector<std::string> libelles;
    std::vector<std::int32_t> cs;
    std::int16_t n = 0;
    if (!DonnerModalites(static_cast<std::int16_t>(q), libelles, cs, n, &erreur)) return false;
    // Runs backwards so that the lowest position is stored last and stays: with "Oui" at 0 and
    // "OUI" at 1, both share one key and the code of position 0 remains.
    for (std::int16_t k = n - 1; k >= 0; --k)
      codes[q][Majuscules(libelles[static_cast<std::size_t>(k)])] = cs[static_cast<std::size_t>(k)];
    codesOuiNon[q].assign(cs.begin(), cs.begin() + n);
  }
  const std::string b = jet::Bracket(nom);
  jet::Recordset rs;
  try {
    rs = OuvrirLignes(source, nom, estRequete);
  } catch (const std::exception& e) {
    erreur = Source(nom, estRequete) + " ne peut pas être lue : " + e.what();
    return false;
  }
  if (rs.IsEOF()) return true;  // a source without rows: questions only
  // The source is opened a second time here, and a different number of fields would shift values
  // onto the wrong questions.
  if (rs.FieldCount() != static_cast<int>(colonnes.size())) {
    erreur = Source(nom, estRequete) + " a changé pendant l'import.";
    return false;
  }
  double total = 0;  // for the progress only
  // A count that fails is ignored: total stays 0 and the import carries on.
  try {
    jet::Recordset n = source.OpenRecordset("SELECT COUNT(*) FROM " + b, jet::dbOpenSnapshot);
    if (!n.IsEOF()) total = n.GetField(0).ToDouble();
  } catch (const std::exception&) {
  }
  CEcritureInterviews ecriture;
  if (!ecriture.Ouvrir(erreur)) return false;
  std::int32_t ligne = 0;
  try {
    for (; !rs.IsEOF(); rs.MoveNext()) {
      ecriture.Nouvelle(enqueteur);
      for (std::size_t q = 0; q < colonnes.size(); ++q) {
        const QuestionQuestionnaire& tq = TabQuestions[q];
        if (tq.PictureType == 0) continue;
        const Value& v = rs.GetField(static_cast<int>(q));
        // This branch comes before the Null test on purpose: open, numeric and date answers are
        // passed on as they are, Null included, while a Null in a closed question becomes the
        // no-answer code.
        if (tq.TypeQuestion == 4 || tq.TypeQuestion == 5 || tq.TypeQuestion == 8) {
          ecriture.Valeur(tq, 1, v);
        } else if (v.IsNull()) {
          ecriture.Valeur(tq, 1, Value::Long(nuv::qes::kCodeNoAnswer));
        } else if (colonnes[q].ouiNon) {
          const auto& c = codesOuiNon[q];
          // Jet stores true as -1, so the test is for non-zero and not for 1.
          const std::size_t k = v.ToLong(0) != 0 ? 0 : 1;
          ecriture.Valeur(tq, 1, k < c.size() ? Value::Long(c[k]) : Value());
        } else {
          auto it = codes[q].find(Majuscules(v.ToText()));
          // A text that matches no response is written as an empty value, which stays distinct
          // from the no-answer code used for Null.
          ecriture.Valeur(tq, 1, it == codes[q].end() ? Value() : Value::Long(it->second));
        }
      }
      if (!ecriture.Enregistrer(erreur)) return false;
      if (++ligne % 10 == 0) AfficherProgression(ligne, total);
    }
  } catch (const std::exception& e) {
    // ligne counts the rows already saved, so the one being worked on is the next: after 12 saved
    // rows the message says 13.
    erreur = Source(nom, estRequete) + ", ligne " + std::to_string(ligne + 1) + " : " + e.what();
    return false;
  }
  return ecriture.Terminer(erreur);
}

}  // namespace

bool ImporterAccessFichiers(const std::string& chemin, const std::string& nom, bool estRequete,
                            const std::string& cible, std::string& erreur) {
  // Checked before anything is opened or built, since the finished base takes the place of cible
  // and would otherwise replace its own source.
  if (MemeFichier(cible, {chemin})) {
    erreur = "La base d'enquête « " + cible + " » ne peut pas remplacer la base Access importée.";
    return false;
  }
  jet::Database source;
  try {
    source = jet::Database::Open(chemin, true);
  } catch (const std::exception& e) {
    erreur = "« " + chemin + " » : " + e.what();
    return false;
  }
  // Holds the text of the step in progress. It stays empty until the first call to montrer, and a
  // failure before that is reported without a step name.
  std::string etape;
  auto montrer = [&](std::int32_t texte) {
    etape = LireTexteRessource(texte);
    AfficherMessageEtat(etape);
  };
  std::vector<ColonneAccess> colonnes;
  const bool ok = ConstruireBase(cible, [&](std::string& e) {
    montrer(1285);
    if (!CreerBaseEnquete(&e)) return false;
    montrer(1328);
    if (!AnalyserSourceAccess(source, nom, estRequete, colonnes, e)) return false;
    {
      // The questions and responses are committed together, and the base is closed again before
      // LireQuestionnaire reads it.
      jet::Database base = jet::Database::Open(CheminBaseEnquete);
      base.BeginTrans();
      EcrireQuestionnaireAccess(base, colonnes);
      base.CommitTrans();
      base.Close();
    }
    montrer(1287);
    if (!LireQuestionnaire(&e)) return false;
    // EcrireInterviewsAccess indexes TabQuestions by column number, so the two counts must agree
    // before any row is written.
    if (NbQuestions != static_cast<std::int16_t>(colonnes.size())) {
      e = "Le questionnaire relu n'a pas le nombre de colonnes de la source.";
      return false;
    }
    montrer(1288);
    std::int32_t enqueteur = 0;
    if (!CreerTablesReponse(&e) || !AssurerEnqueteurImport(enqueteur, &e)) return false;
    montrer(1329);
    if (!EcrireInterviewsAccess(source, nom, estRequete, colonnes, enqueteur, e)) return false;
    // Only success clears the message here; after a failure it is TerminerImport that hides it.
    MasquerMessageEtat();
    return true;
  }, erreur);
  source.Close();
  if (!ok && !etape.empty()) erreur = etape + " : " + erreur;
  return ok;
}

}  // namespace zuzevi
