// Two survey databases written by the tests: the same questionnaire (a
// semi-open closed question, a number, an open question, a loop over
// responses, a numbered loop, a linked question and a loop in a loop) with
// other response codes in each, and interviews written row by row.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nuvsai/Questionnaire.h"
#include "oldtools/merge/Commun.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Database.h"
#include "platform/ui/TestPrompter.h"

namespace zuzevitest {

namespace jet = platform::jet;
using V = jet::Value;

// Every table of a file, fields and rows (sorted), as text.
inline std::string Contenu(const std::string& chemin) {
  // Fields print in definition order with their type number, so a dropped, added or retyped column
  // changes the text as surely as a changed row does.
  jet::Database base = jet::Database::Open(chemin, true);
  std::string out;
  for (const std::string& t : base.TableNames()) {
    out += "[" + t + "]";
    const jet::TableDef def = base.GetTableDef(t);
    for (const auto& f : def.fields) out += " " + f.name + ":" + std::to_string(static_cast<int>(f.type));
    out += "\n";
    jet::Recordset rs = base.OpenRecordset("SELECT * FROM " + jet::Bracket(t), jet::dbOpenSnapshot);
    std::vector<std::string> lignes;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      std::string l;
      // Null prints as "<null>", which keeps it apart from an empty text answer.
      for (int i = 0; i < rs.FieldCount(); ++i) l += (rs.GetField(i).IsNull() ? "<null>" : rs.GetField(i).ToText()) + "|";
      lignes.push_back(l);
    }
    // Rows are compared as a set: a table rewritten with the same rows in another order still
    // gives the same text.
    std::sort(lignes.begin(), lignes.end());
    for (auto& l : lignes) out += "  " + l + "\n";
  }
  return out;
}

// The in-memory questionnaire as text (codes, kinds, table numbers, responses).
inline std::string Memoire() {
  std::string out = std::to_string(zuzevi::NbQuestions) + " " + std::to_string(zuzevi::EstReponseMaj) + "\n";
  for (std::int16_t i = 0; i < zuzevi::NbQuestions; ++i) {
    // The table numbers are part of the text, so a rolled-back command that left new numbers in
    // memory shows up even when the file went back.
    const auto& q = zuzevi::TabQuestions[static_cast<std::size_t>(i)];
    out += std::to_string(q.CodeQuestion) + " " + q.LibelleCourt + " " + std::to_string(q.PictureType) + " " +
           std::to_string(q.NroTableReponse) + " " + std::to_string(q.NroTableReponseBoucle) + ":";
    for (std::int16_t j = 0; j < q.NbModalites; ++j) out += " " + std::to_string(zuzevi::CodeReponse(q, j));
    out += "\n";
  }
  return out;
}

// One interview to write. A value left unset is stored as Null, and coded answers already carry
// the base of the survey they go to, such as 2001 for the first response of Sexe at base 2000.
struct Interview {
  // 0 leaves CodeEnqueteur out of the row.
  std::int32_t enqueteur = 0;
  V sexe, age, avis;
  std::vector<std::pair<int, V>> produits;  // loop response position (0, 1), Note's response position or a code
  std::vector<V> visites;                   // numbered iterations: Duree
  V naissance;                              // a date
  double seed = 0;
};

// Builds a survey in three steps that must come in order: Ecrire makes the file and its
// questionnaire, Creer loads it and makes the response tables, Ajouter fills them. Table, and
// Ajouter through it, look up table numbers in the questionnaire in memory, so the survey being
// filled must be the last one loaded.
class CEnquete {
 public:
  // `base` shifts every response code of the survey.
  static void Ecrire(const std::string& chemin, std::int32_t base, bool avecColonnesRecentes = true) {
    // CreerBaseEnquete takes no path: it works on this global, which stays on the new file
    // afterwards.
    zuzevi::CheminBaseEnquete = chemin;
    ASSERT_TRUE(zuzevi::CreerBaseEnquete());
    CEnqueteEcrite e(chemin);
    // After the position, code and label come the picture type (2 for a loop), the question type
    // and the depth. Note is at depth 2 right after Produit, which puts it inside that loop.
    e.Question(0, 10, "Sexe", 1, 1, 1, {{"EstSemiOuverte", -1}});
    e.Reponse(10, 0, "Homme", base + 1);
    e.Reponse(10, 1, "Femme", base + 2);
    e.Question(1, 20, "Age", 1, 5, 1);
    e.Question(2, 30, "Avis", 1, 4, 1);
    e.Question(3, 40, "Produit", 2, 1, 1, {{"NbMaxReponse", 2}});
    e.Reponse(40, 0, "Lait", base + 11);
    e.Reponse(40, 1, "Pain", base + 12);
    e.Question(4, 50, "Note", 1, 1, 2);
    e.Reponse(50, 0, "Bon", base + 21);
    e.Reponse(50, 1, "Mauvais", base + 22);
    e.Question(5, 60, "Visite", 2, 4, 1, {{"NbMaxReponse", 3}});
    e.Question(6, 70, "Duree", 1, 5, 2);
    // Marque has no responses of its own: it is linked to question 10, so its answers are codes of
    // Sexe.
    e.Question(7, 80, "Marque", 1, 1, 1, {{"TypeLiaison", 1}, {"CodeQuestionSource", 10}});
    e.Question(8, 90, "Rayon", 2, 1, 1, {{"NbMaxReponse", 2}});
    e.Reponse(90, 0, "Frais", base + 31);
    e.Reponse(90, 1, "Sec", base + 32);
    e.Question(9, 100, "Etage", 2, 1, 2, {{"NbMaxReponse", 2}});
    e.Reponse(100, 0, "Haut", base + 41);
    e.Reponse(100, 1, "Bas", base + 42);
    e.Question(10, 110, "Prix", 1, 1, 3);
    e.Reponse(110, 0, "Cher", base + 51);
    e.Reponse(110, 1, "Bon prix", base + 52);
    e.Question(11, 120, "Naissance", 1, 8, 1);
    if (!e.Base().TableExists("Enqueteur")) zuzevi::CreerTableEnqueteur(e.Base());
    e.Ligne("Enqueteur", {{"CodeEnqueteur", 1}, {"Nom", "Durand"}, {"Prenom", "Anne"}});
    if (!avecColonnesRecentes) {
      for (const char* c : {"EstArret", "EstQuota", "EstSauvegarde", "EstVisibleDansAnalyse"})
        e.Base().DeleteField("Questionnaire", c);
    }
  }

  // Loads the survey and creates its response tables.
  static void Creer(const std::string& chemin) {
    zuzevi::CheminBaseEnquete = chemin;
    std::string erreur;
    ASSERT_TRUE(zuzevi::LireQuestionnaire(&erreur)) << erreur;
    ASSERT_TRUE(zuzevi::CreerTablesReponse(&erreur)) << erreur;
    // Reads again after the tables are made, so that memory holds the table numbers as the file
    // now has them.
    ASSERT_TRUE(zuzevi::LireQuestionnaire(&erreur)) << erreur;
  }

  // Number of the table that holds the answers to a question code, or 0 when the questionnaire in
  // memory has no such code.
  static std::int16_t Table(std::int32_t code) {
    for (std::int16_t i = 0; i < zuzevi::NbQuestions; ++i)
      if (zuzevi::TabQuestions[static_cast<std::size_t>(i)].CodeQuestion == code)
        return zuzevi::TabQuestions[static_cast<std::size_t>(i)].NroTableReponse;
    return 0;
  }

  // A row of a response table (found or added) with the fields set.
  static void Ligne(jet::Database& base, std::int16_t table, std::vector<std::int32_t> cles, const V& ordre,
                    const std::vector<std::pair<std::string, V>>& champs) {
    jet::Recordset rs = base.OpenRecordset(zuzevi::NomTableReponse(table), jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    // The first key is the interview, the rest the loop path from the outside in: {7, 1031, 1041}
    // gives interview 7 and path {1031, 1041}. `cles` must hold at least the interview.
    std::vector<std::int32_t> boucle(cles.begin() + 1, cles.end());
    // The search returns true when there is no such row. The row is then added, with Ordre set for
    // loop rows alone; a row that exists is edited and keeps its Ordre.
    if (zuzevi::ChercherCleReponse(rs, cles[0], boucle, static_cast<std::int16_t>(boucle.size()))) {
      zuzevi::AjouterCleReponse(rs, cles[0], boucle, static_cast<std::int16_t>(boucle.size()));
      if (!boucle.empty()) rs.SetField("Ordre", ordre);
    } else {
      rs.Edit();
    }
    for (const auto& [n, v] : champs) rs.SetField(n, v);
    rs.Update();
  }

  // An interview of the survey loaded in memory, written with codes of base `b`.
  static std::int32_t Ajouter(const std::string& chemin, std::int32_t b, const Interview& iv) {
    jet::Database base = jet::Database::Open(chemin);
    jet::Recordset t1 = base.OpenRecordset(zuzevi::NomTableReponse(1), jet::dbOpenTable);
    t1.AddNew();
    // The key is numbered by AddNew and has to be read before Update, while the new row is still
    // the current one.
    const std::int32_t cle = t1.GetField("Cle1").AsLong();
    if (iv.enqueteur) t1.SetField("CodeEnqueteur", V::Long(iv.enqueteur));
    t1.SetField("Seed", V::Long(static_cast<std::int32_t>(iv.seed)));
    t1.SetField("Completed", V::Int16(1));
    t1.Update();
    t1.Close();
    // Fields are named "question code;slot". Marque (80) takes the same value as Sexe because it
    // shares its responses.
    Ligne(base, Table(10), {cle}, V(), {{"10;1", iv.sexe}, {"20;1", iv.age}, {"30;1", iv.avis}, {"80;1", iv.sexe}, {"120;1", iv.naissance}});
    std::vector<std::pair<std::string, V>> slots;
    int rang = 1;
    for (const auto& [p, note] : iv.produits) {
      // With b = 2000 and p = 1 the item is 2012, Pain. The slot and Ordre follow the rank in the
      // list instead, so a lone Pain goes to "40;1" with Ordre 1.
      const std::int32_t item = b + 11 + p;
      slots.emplace_back("40;" + std::to_string(rang), V::Long(item));
      Ligne(base, Table(50), {cle, item}, V::Int16(static_cast<std::int16_t>(rang)), {{"50;1", note}});
      ++rang;
    }
    if (!slots.empty()) Ligne(base, Table(40), {cle}, V(), slots);
    // A numbered loop is keyed by iteration from 1, not by a response code. No row is written for
    // Visite itself.
    for (std::size_t k = 0; k < iv.visites.size(); ++k)
      Ligne(base, Table(70), {cle, static_cast<std::int32_t>(k + 1)}, V::Int16(static_cast<std::int16_t>(k + 1)),
            {{"70;1", iv.visites[k]}});
    // Rayon Frais, Etage Haut: Prix Cher.
    Ligne(base, Table(90), {cle}, V(), {{"90;1", V::Long(b + 31)}});
    Ligne(base, Table(100), {cle, b + 31}, V::Int16(1), {{"100;1", V::Long(b + 41)}});
    // The loop in a loop needs both keys: at base 2000, Prix is stored under items 2031 and 2041.
    Ligne(base, Table(110), {cle, b + 31, b + 41}, V::Int16(1), {{"110;1", V::Long(b + 51)}});
    return cle;
  }
};

// Fails the n-th write from now (counting from 1); 0 counts only.
class CCrochet {
 public:
  explicit CCrochet(int echec) : m_echec(echec) {
    // The hook holds `this`, so the object must stay where it is until its destructor takes the
    // hook away.
    zuzevi::DefinirCrochetEcriture([this] {
      ++m_nombre;
      // The count reaches the number once, so one write fails and later ones pass. It is already 1
      // at the first write, which is why 0 never fails.
      if (m_nombre == m_echec) throw std::runtime_error("écriture refusée");
    });
  }
  ~CCrochet() { zuzevi::DefinirCrochetEcriture(nullptr); }
  int Nombre() const { return m_nombre; }

 private:
  int m_echec, m_nombre = 0;
};

}  // namespace zuzevitest
