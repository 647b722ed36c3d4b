/*
 * Writes a finished walk over the questionnaire into the survey database as one new interview.
 * EcrireInterviewAleatoire opens the database and response tables, starts the row of table 1,
 * takes its key and hands the walk to EcrireReponsesNiveau, which calls itself for the entries
 * under a loop iteration with one more key in the path. Rows are opened when first needed and stay
 * in edit until their level ends. The shared Parcours and TabQuestions arrays are read here and
 * not changed. An exception from a nested level goes up to the handler that rolls the transaction
 * back.
 */
#include "oldtools/saisie/Ecriture.h"

#include <algorithm>
#include <stdexcept>

#include "nuvsai/Questionnaire.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/detail/Conversions.h"
#include "platform/jet/Error.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace jet = platform::jet;
namespace ui = platform::ui;

namespace {

constexpr std::int16_t kNiveauxMax = 5;

// A column name pairs a question code with a slot: code 12 and slot 3 give "12;3". Answers start
// at slot 1; slot 0 is the one EcrireDuree fills.
std::string Colonne(std::int32_t code, std::int32_t j) {
  return std::to_string(code) + ";" + std::to_string(j);
}

// The hook runs before the update, so a hook that throws leaves the row unsaved and sends its
// error up to the rollback.
void Sauver(jet::Recordset& rs) {
  if (CrochetEcritureInterview) CrochetEcritureInterview();
  rs.Update();
}

// Working state of one call of EcrireReponsesNiveau. `cles` refers to the path shared by the whole
// recursion: deeper levels write just the slots from index `niveau` on, so this level can still
// open a row with its own keys after coming back from them.
struct Niveau {
  std::vector<jet::Recordset>& tables;
  std::int16_t niveau;
  const std::vector<std::int32_t>& cles;
  // -1 marks the interview's own level, where a row is found by Cle1 alone and gets no Ordre.
  std::int16_t tableBoucle;
  std::int16_t ordre;
  // Zero-based positions of the tables whose row was opened at this level, without duplicates.
  // These are the rows the level saves when it ends.
  std::vector<std::size_t> ouvertes;

  // Table numbers count from 1 and the vector from 0, so table 3 is tables[2]. A number outside
  // the opened tables throws, which ends the whole write.
  jet::Recordset& Table(std::int16_t numero) {
    if (numero < 1 || static_cast<std::size_t>(numero) > tables.size())
      throw std::runtime_error("table de réponses " + std::to_string(numero) + " absente");
    return tables[static_cast<std::size_t>(numero - 1)];
  }

  // Leaves the table's row ready for SetField. A row that already has these keys is edited rather
  // than added a second time.
  void Ouvrir(std::int16_t numero) {
    jet::Recordset& rs = Table(numero);
    if (tableBoucle == -1) {
      if (!rs.SeekKeys("=", jet::Value::Long(cles[0]))) {
        rs.AddNew();
        rs.SetField("Cle1", jet::Value::Long(cles[0]));
      } else {
        rs.Edit();
      }
    } else {
      // True means that no row was found, hence the add on this branch.
      if (ChercherLigneNiveau(rs, cles, niveau))
        AjouterLigneNiveau(rs, cles, niveau);
      else
        rs.Edit();
      rs.SetField("Ordre", jet::Value::Int16(ordre));
    }
    const auto t = static_cast<std::size_t>(numero - 1);
    if (std::find(ouvertes.begin(), ouvertes.end(), t) == ouvertes.end()) ouvertes.push_back(t);
  }

  // The row the value goes into: the one open, else this level's.
  jet::Recordset& Ligne(std::int16_t numero) {
    jet::Recordset& rs = Table(numero);
    // Table 1 already has its new row pending from EcrireInterviewAleatoire, so the interview
    // level gets it back without going through Ouvrir. It is therefore not in `ouvertes`, and the
    // caller saves it.
    if (rs.GetEditMode() == jet::EditMode::None) Ouvrir(numero);
    return rs;
  }
};

// Skipped itself, or (an iteration laid out in advance, never skipped as
// such) every question under it skipped.
bool BoucleSautee(std::int32_t i) {
  const EntreeParcours& e = Parcours[static_cast<std::size_t>(i)];
  // Tested first because the skipped states 1 and 6 also count as active for EstEtatActif.
  if (EstSautee(e.Etat)) return true;
  if (EstEtatActif(e.Etat)) return false;
  const std::int32_t fin = std::min(i + e.NbSuivantes, NbEntreesParcours - 1);
  // Stays false until an active entry is met, so a laid-out iteration with no sub-question is not
  // taken for skipped. Sub-entries in states 1, 2 and 6 give true; 1 and 0 give false.
  bool sautee = false;
  for (std::int32_t k = i + 1; k <= fin; ++k) {
    const std::int16_t etat = Parcours[static_cast<std::size_t>(k)].Etat;
    if (!EstEtatActif(etat)) continue;
    if (!EstSautee(etat)) return false;
    sautee = true;
  }
  return sautee;
}

// Slot 0 as the interview engine writes it: -2 for a question not asked, the
// time on screen (none here) for one answered.
void EcrireDuree(jet::Recordset& rs, std::int32_t code, bool repondue) {
  const std::string nom = Colonne(code, 0);
  // A table without a slot 0 column for this question is left as it is.
  if (rs.FieldIndex(nom) >= 0) rs.SetField(nom, jet::Value::Long(repondue ? 0 : -2));
}

// Every slot of a loop over responses from `premier` on holds -2, as an
// entered interview's unused slots do.
void CompleterBoucle(jet::Recordset& rs, const QuestionQuestionnaire& q, std::int32_t premier) {
  // With NbMaxReponse 4 and `premier` 3, slots 3 and 4 get -2. A `premier` past the last slot
  // writes nothing.
  for (std::int32_t j = premier; j <= q.NbMaxReponse; ++j)
    if (rs.FieldIndex(Colonne(q.CodeQuestion, j)) >= 0) rs.SetField(Colonne(q.CodeQuestion, j), jet::Value::Double(-2));
}

}  // namespace

// The caller opens tables 1 up to this number, so if questions use 1 and 3, table 2 is opened as
// well. The result is 0 when no question stores an answer.
std::int16_t DonnerNbreTablesReponse() {
  std::int16_t n = 0;
  for (std::int16_t i = 0; i < NbQuestions; ++i) {
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(i)];
    if (q.PictureType != 0) n = std::max(n, q.NroTableReponse);
  }
  return n;
}

// Returns true when the row is missing and false when the table now stands on it. The first
// `niveau` keys are used, not the whole path, because the path may still hold keys left by a
// deeper level. The table's index must have been set beforehand.
bool ChercherLigneNiveau(jet::Recordset& table, const std::vector<std::int32_t>& cles,
                         std::int16_t niveau) {
  if (niveau < 1 || niveau > kNiveauxMax || static_cast<std::size_t>(niveau) > cles.size())
    throw std::runtime_error("chemin de clés de " + std::to_string(niveau) +
                             " niveaux refusé (au plus 5)");
  std::vector<jet::Value> k;
  for (std::int16_t i = 0; i < niveau; ++i)
    k.push_back(jet::Value::Long(cles[static_cast<std::size_t>(i)]));
  return !table.Seek("=", k);
}

// Fills Cle1 up to the level's key and leaves the row pending: the caller sets the other fields
// and saves it.
void AjouterLigneNiveau(jet::Recordset& table, const std::vector<std::int32_t>& cles,
                        std::int16_t niveau) {
  if (niveau < 1 || niveau > kNiveauxMax || static_cast<std::size_t>(niveau) > cles.size())
    throw std::runtime_error("chemin de clés de " + std::to_string(niveau) +
                             " niveaux refusé (au plus 5)");
  table.AddNew();
  for (std::int16_t k = 0; k < niveau; ++k)
    table.SetField("Cle" + std::to_string(k + 1),
                   jet::Value::Long(cles[static_cast<std::size_t>(k)]));
}

bool EcrireReponsesNiveau(std::int32_t premiere, std::int32_t derniere,
                          std::vector<jet::Recordset>& tables, std::int16_t niveau,
                          std::vector<std::int32_t>& cles, std::int16_t tableBoucle,
                          std::int16_t ordre) {
  // Level 1 is the interview itself, so five keys allow four loops inside one another.
  if (niveau > kNiveauxMax)
    throw std::runtime_error("boucles imbriquées sur plus de " + std::to_string(kNiveauxMax - 1) +
                             " niveaux refusées");
  Niveau n{tables, niveau, cles, tableBoucle, ordre, {}};
  // An iteration's row is opened at once, so it exists even when none of its sub-questions stores
  // anything.
  if (tableBoucle >= 1) n.Ouvrir(tableBoucle);
  // Both counters are indexed by question. The first counts iterations that hold an answer, the
  // second those written to a column. With answers 3, -2 and 5, code 5 goes to slot 2 but its row
  // gets Ordre 3.
  std::vector<std::int16_t> compteurOrdre(static_cast<std::size_t>(NbQuestions) + 1, 0);
  std::vector<std::int16_t> compteurColonne(static_cast<std::size_t>(NbQuestions) + 1, 0);
  std::vector<std::int16_t> boucles;  // the loops over responses met at this level
  derniere = std::min(derniere, NbEntreesParcours - 1);
  auto descendre = [&](std::int32_t i, const QuestionQuestionnaire& q, std::int32_t cle,
                       std::int16_t o) {
    if (cles.size() < static_cast<std::size_t>(niveau) + 1)
      cles.resize(static_cast<std::size_t>(niveau) + 1);
    // Index `niveau` is the first slot past this level's keys. Each iteration overwrites it, and
    // the keys before it stay untouched.
    cles[static_cast<std::size_t>(niveau)] = cle;
    const EntreeParcours& e = Parcours[static_cast<std::size_t>(i)];
    // The range covers just this iteration's sub-entries: an entry at 10 with NbSuivantes 2 gives
    // 11 to 12.
    return EcrireReponsesNiveau(i + 1, i + e.NbSuivantes, tables,
                                static_cast<std::int16_t>(niveau + 1), cles,
                                q.NroTableReponseBoucle, o);
  };
  for (std::int32_t i = premiere; i <= derniere; ++i) {
    const EntreeParcours& e = Parcours[static_cast<std::size_t>(i)];
    const auto qi = static_cast<std::size_t>(e.IndiceQuestion);
    const QuestionQuestionnaire& q = TabQuestions[qi];
    if (q.EstSauvegarde == kFaux) continue;
    // A value a routing set stays when a later skip passed over it.
    const bool pasRepondue = (e.Etat == 0 || e.Etat == 1) && !(EstValeurDeRoutage(i) && !e.Reponse.empty());
    if (q.PictureType == 1) {
      const std::int16_t t = q.TypeQuestion;
      if (t == 1 || t == 3 || t == 4 || t == 5 || t == 6 || t == 7 || t == 8)
        EcrireDuree(n.Ligne(q.NroTableReponse), q.CodeQuestion, !pasRepondue);
      if (t == 1 || t == 6 || t == 7) {
        jet::Recordset& rs = n.Ligne(q.NroTableReponse);
        // With four slots, "3;7" is stored as 3, 7, -2, -2. An unanswered question gives -2
        // throughout, while a blank answer gives -1 in slot 1, since DecouperCodes turns blank
        // text into -1.
        const std::vector<std::int32_t> codes =
            pasRepondue ? std::vector<std::int32_t>{} : DecouperCodes(e.Reponse);
        for (std::int32_t j = 1; j <= q.NbMaxReponse; ++j)
          rs.SetField(Colonne(q.CodeQuestion, j),
                      jet::Value::Double(static_cast<std::size_t>(j) <= codes.size()
                                             ? codes[static_cast<std::size_t>(j - 1)]
                                             : -2));
      } else if (t == 4) {
        jet::Recordset& rs = n.Ligne(q.NroTableReponse);
        rs.SetField(Colonne(q.CodeQuestion, 1),
                    pasRepondue ? jet::Value::Null() : jet::Value::Text(e.Reponse));
      } else if (t == 3 || t == 8) {
        // Dates are 3 as the suite writes them, 8 in older files.
        jet::Recordset& rs = n.Ligne(q.NroTableReponse);
        jet::OleDate d;
        // Text that does not parse as a date is stored as null, like an unanswered question.
        rs.SetField(Colonne(q.CodeQuestion, 1), !pasRepondue && jet::ParseDate(e.Reponse, d)
                                                    ? jet::Value::Date(d)
                                                    : jet::Value::Null());
      } else if (t == 5) {
        jet::Recordset& rs = n.Ligne(q.NroTableReponse);
        double v = 0;
        jet::Value valeur;
        // Four cases are kept apart: not answered is null, answered but empty is kValeurAbsente, a
        // number is a double, and other text is passed on as text.
        if (pasRepondue)
          valeur = jet::Value::Null();
        else if (e.Reponse.empty())
          valeur = jet::Value::Double(kValeurAbsente);
        else if (detail::EstNumerique(e.Reponse, v))
          valeur = jet::Value::Double(v);
        else
          valeur = jet::Value::Text(e.Reponse);
        rs.SetField(Colonne(q.CodeQuestion, 1), valeur);
      }
    } else if (q.PictureType == 2) {
      // A loop the routing passed by keeps no trace: its answer text may
      // still hold the iterations laid out in advance.
      const std::int16_t t = q.TypeQuestion;
      const bool surReponses = t == 1 || t == 2 || t == 3;
      // Noted before the skip test, so that a loop whose iterations were all skipped still gets
      // its -2 slots below. The search keeps one entry per loop, though the walk meets the
      // question once per iteration.
      if (surReponses && std::find(boucles.begin(), boucles.end(), e.IndiceQuestion) == boucles.end())
        boucles.push_back(e.IndiceQuestion);
      if (BoucleSautee(i)) {
        // With the loop's own increment this lands on the entry after the iteration's last
        // sub-entry.
        i += e.NbSuivantes;
        continue;
      }
      if (t == 1 || t == 2 || t == 3) {
        if (!e.Reponse.empty()) {
          ++compteurOrdre[qi];
          const std::vector<std::int32_t> codes = DecouperCodes(e.Reponse);
          // An iteration without a usable code has counted for the order but takes no column and
          // gets no row.
          if (!codes.empty() && codes[0] != -1 && codes[0] != -2) {
            jet::Recordset& rs = n.Ligne(q.NroTableReponse);
            rs.SetField(Colonne(q.CodeQuestion, compteurColonne[qi] + 1),
                        jet::Value::Double(codes[0]));
            ++compteurColonne[qi];
            if (!descendre(i, q, codes[0], compteurOrdre[qi])) return false;
          }
        }
      } else if (t == 4) {
        // This kind of loop stores its number of iterations once, in slot 1, at the first
        // iteration not skipped. The count comes from the answers gathered over all sibling
        // iterations.
        if (compteurColonne[qi] == 0) {
          jet::Recordset& rs = n.Ligne(q.NroTableReponse);
          std::vector<std::string> parties;
          std::int16_t nb = 0;
          DecouperChaine(DonnerReponsesQuestion(i), ";", nb, parties);
          rs.SetField(Colonne(q.CodeQuestion, 1), jet::Value::Double(nb));
        }
        ++compteurColonne[qi];
        if (!e.Reponse.empty()) {
          ++compteurOrdre[qi];
          // The iteration's answer is its number, which becomes the key of its row.
          const double v = detail::ValDebut(e.Reponse);
          descendre(i, q, static_cast<std::int32_t>(std::nearbyint(v)), compteurOrdre[qi]);
        }
      }
      // The sub-entries were handled by the level below, so this level steps over them.
      i += e.NbSuivantes;
    }
  }
  // A loop's slots past its iterations, or all of a loop the routing passed
  // by, say "not asked" as an entered interview's do.
  for (const std::int16_t b : boucles) {
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(b)];
    jet::Recordset& rs = n.Ligne(q.NroTableReponse);
    EcrireDuree(rs, q.CodeQuestion, compteurColonne[static_cast<std::size_t>(b)] > 0);
    // With two codes written and four slots, slots 3 and 4 get -2. With none written, filling
    // starts at slot 1.
    CompleterBoucle(rs, q, compteurColonne[static_cast<std::size_t>(b)] + 1);
  }
  // Saved last, because the loop slots above may still open a row or write to one.
  for (const std::size_t t : n.ouvertes) Sauver(tables[t]);
  return true;
}

std::int32_t EcrireInterviewAleatoire() {
  std::optional<jet::Database> base;
  std::vector<jet::Recordset> tables;
  try {
    // `base` stays empty if the opening fails, which the handler checks before it rolls back or
    // closes.
    base.emplace(jet::Database::Open(CheminBaseEnquete));
    base->BeginTrans();
    const std::int16_t n = DonnerNbreTablesReponse();
    if (n == 0) throw std::runtime_error(NomTableReponse(1) + " : aucune table de réponses");
    for (std::int16_t t = 1; t <= n; ++t) {
      // Seek and SetIndex need a table-type recordset, and ChercherLigneNiveau relies on the
      // primary key being the current index.
      tables.push_back(base->OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
      tables.back().SetIndex("PrimaryKey");
    }
    jet::Recordset& t1 = tables[0];
    t1.AddNew();
    // The key is read before the row is saved because the answer rows need it as their Cle1.
    const std::int32_t cle = t1.GetField("Cle1").ToLong(0);
    std::vector<std::int32_t> cles{cle};
    t1.SetField("CodeEnqueteur", jet::Value::Long(0));
    t1.SetField("DebutInterview", jet::Value::Date(jet::OleDate{0}));
    t1.SetField("FinInterview", jet::Value::Date(jet::OleDate{0}));
    // MelangerOrdre draws from the same seed, so the stored value ties the interview to its
    // question order. Seed and CallId are written just where the table has them.
    if (t1.FieldIndex("Seed") >= 0) t1.SetField("Seed", jet::Value::Long(GraineInterview));
    if (t1.FieldIndex("CallId") >= 0) t1.SetField("CallId", jet::Value::Long(0));
    if (!EcrireReponsesNiveau(0, NbEntreesParcours - 1, tables, 1, cles, -1, 0)) {
      for (jet::Recordset& rs : tables) rs.CancelUpdate();
      tables.clear();
      base->Rollback();
      base->Close();
      return -1;
    }
    // Saved after the answers because the interview level may still have been writing its columns
    // into this pending row.
    Sauver(t1);
    for (jet::Recordset& rs : tables) rs.Close();
    tables.clear();
    // Done before the commit, so a failure here still rolls the interview back.
    MajProprietesSaisie(*base);
    base->CommitTrans();
    base->Close();
    return cle;
  } catch (const std::exception& e) {
    // A second error during the clean-up is swallowed, so that the first one is the one shown.
    try {
      for (jet::Recordset& rs : tables)
        if (rs.GetEditMode() != jet::EditMode::None) rs.CancelUpdate();
      tables.clear();
      if (base && base->TransactionLevel() > 0) base->Rollback();
      if (base) base->Close();
    } catch (const std::exception&) {
    }
    ui::Prompter().MessageBox(
        "Erreur '" + std::string(e.what()) + "'. Impossible de sauver le questionnaire...",
        ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }
}

}  // namespace zuzevi
