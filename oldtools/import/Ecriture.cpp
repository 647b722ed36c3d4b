/*
 * Writes questionnaire rows and interviews, and swaps a finished base into place. For interviews
 * the order is Ouvrir, then Nouvelle, Valeur and Enregistrer for each one, then Terminer. Valeur
 * only gathers fields in a map keyed by table and item; Enregistrer turns that map into records
 * sharing the key obtained from the first table. ConstruireBase wraps the whole import: it points
 * CheminBaseEnquete at a temporary file, which is what Ouvrir opens, and replaces the target only
 * if every step succeeded.
 */
#include "oldtools/import/Ecriture.h"

#include <unistd.h>

#include <exception>
#include <functional>
#include <memory>

#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/shell/EchecFichier.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;

namespace {

// With 1200 interviews, Enregistrer commits twice and Terminer commits the last 200.
constexpr int kInterviewsParLot = 500;

// The first 50 characters of a UTF-8 text.
std::string Gauche50(const std::string& s) {
  // Only bytes that start a character are counted, so "é" counts once for its two bytes. The loop
  // stops at the start of the 51st character, so the cut never falls inside one.
  std::size_t n = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == 50) break;
      ++n;
    }
  }
  return s.substr(0, i);
}

}  // namespace

void EcrireLigneQuestion(jet::Recordset& rq, const LigneQuestion& l) {
  rq.AddNew();
  rq.SetField("EstSupprime", Value::Int16(kFaux));
  rq.SetField("OrdreQuestion", Value::Long(l.ordre));
  // Responses refer to their question by this code, not by its order.
  rq.SetField("CodeQuestion", Value::Long(l.ordre + 1));
  rq.SetField("LibelleCourt", Value::Text(Gauche50(l.court)));
  rq.SetField("LibelleLong", Value::Text(l.long_));
  rq.SetField("Indent", Value::Int16(l.indent));
  rq.SetField("PictureType", Value::Int16(l.picture));
  rq.SetField("TypeQuestion", Value::Int16(l.type));
  rq.SetField("EstNonReponse", Value::Int16(l.nonReponse));
  rq.SetField("EstEchelle", Value::Int16(l.echelle));
  rq.SetField("EstSemiOuverte", Value::Int16(kFaux));
  rq.SetField("NbreDecimal", Value::Int16(l.decimales));
  // Imported questions carry no limits on their values.
  rq.SetField("BorneMin", Value::Double(kValeurAbsente));
  rq.SetField("BorneMax", Value::Double(kValeurAbsente));
  rq.SetField("EstMultiple", Value::Int16(l.multiple));
  rq.SetField("NbMaxReponse", Value::Int16(l.nbMax));
  rq.SetField("NroTableReponse", Value::Int16(0));
  rq.SetField("TypeLiaison", Value::Int16(0));
  rq.SetField("CodeQuestionSource", Value::Long(0));
  rq.SetField("EstEntete", Value::Int16(kFaux));
  rq.SetField("ExpressionCalculee", Value::Text(""));
  rq.SetField("OrdreReponse", Value::Int16(0));
  rq.SetField("EstVisible", Value::Int16(kVrai));
  rq.Update();
}

// The question is given by its code, so callers pass its order plus one.
void EcrireLigneModalite(jet::Recordset& rm, std::int32_t question, std::int16_t ordre, const std::string& libelle) {
  rm.AddNew();
  rm.SetField("EstSupprime", Value::Int16(kFaux));
  rm.SetField("OrdreModalite", Value::Int16(ordre));
  rm.SetField("CodeQuestion", Value::Long(question));
  rm.SetField("LibelleModalite", Value::Text(libelle));
  rm.Update();
}

// Fills m_tables and m_niveaux in step, table t at index t - 1, and leaves a transaction open for
// the first batch.
bool CEcritureInterviews::Ouvrir(std::string& erreur) {
  try {
    m_base = jet::Database::Open(CheminBaseEnquete);
    const std::int16_t n = DonnerNbTablesReponse(m_base);
    if (n == 0) {
      erreur = "La base d'enquête n'a pas de table de réponses.";
      return false;
    }
    for (std::int16_t t = 1; t <= n; ++t) {
      m_niveaux.push_back(DonnerNiveauTableReponse(t, m_base));
      m_tables.push_back(m_base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
      m_tables.back().SetIndex(nuv::qes::kPrimaryKey);
    }
    m_base.BeginTrans();
    return true;
  } catch (const std::exception& e) {
    erreur = e.what();
    return false;
  }
}

// Dropping the gathered records matters: values left from the previous interview would be written
// again under the new key.
void CEcritureInterviews::Nouvelle(std::int32_t enqueteur) {
  m_enqueteur = enqueteur;
  m_lignes.clear();
}

void CEcritureInterviews::Valeur(const QuestionQuestionnaire& q, int rang, Value v, std::int32_t item,
                                 std::int16_t ordre) {
  Ligne& l = m_lignes[{q.NroTableReponse, item}];
  // A later value without a position must not erase one already set on the same record.
  if (ordre) l.ordre = ordre;
  l.champs.emplace_back(nuv::qes::FieldName(q.CodeQuestion, rang), std::move(v));
}

// The first table is written before the others because its record supplies the Cle1 that ties them
// together.
bool CEcritureInterviews::Enregistrer(std::string& erreur) {
  try {
    jet::Recordset& t1 = m_tables[0];
    t1.AddNew();
    t1.SetField("CodeEnqueteur", Value::Long(m_enqueteur));
    // Only the fields are optional here: the record is added even if the interview has no value in
    // table 1.
    if (auto it = m_lignes.find({1, 0}); it != m_lignes.end())
      for (auto& [nom, v] : it->second.champs) t1.SetField(nom, v);
    t1.Update();
    // Cle1 is not set by this code, so the added record is made current again to read its key.
    t1.SetBookmark(t1.LastModified());
    m_cle = t1.GetLong("Cle1", 0);
    for (std::size_t t = 1; t < m_tables.size(); ++t) {
      const int table = static_cast<int>(t + 1);
      jet::Recordset& rs = m_tables[t];
      auto ajouter = [&](std::int32_t item, const Ligne* l) {
        rs.AddNew();
        rs.SetField("Cle1", Value::Long(m_cle));
        if (m_niveaux[t] >= 1) {
          rs.SetField("Cle2", Value::Long(item));
          if (l && l->ordre) rs.SetField("Ordre", Value::Int16(l->ordre));
        }
        if (l)
          for (auto& [nom, v] : l->champs) rs.SetField(nom, v);
        rs.Update();
      };
      // A level-0 table gets a record even with no values, while deeper tables get one per item
      // gathered and none if there are none.
      if (m_niveaux[t] == 0) {
        auto it = m_lignes.find({table, 0});
        ajouter(0, it == m_lignes.end() ? nullptr : &it->second);
      } else {
        // The map sorts by table, then item, so the walk starts at the table's smallest item and
        // ends at the next table: (2,1) and (2,4) are taken, (3,1) stops it.
        for (auto it = m_lignes.lower_bound({table, INT32_MIN}); it != m_lignes.end() && it->first.first == table; ++it)
          ajouter(it->first.second, &it->second);
      }
    }
    if (++m_dansLot >= kInterviewsParLot) {
      m_base.CommitTrans();
      // A new transaction opens at once, so the next interview is again part of a batch.
      m_base.BeginTrans();
      m_dansLot = 0;
    }
    return true;
  } catch (const std::exception& e) {
    erreur = "Interview " + std::to_string(m_cle) + " : " + e.what();
    return false;
  }
}

// Must be called after the last interview, as the unfinished batch is committed only here. The
// recordsets are released before the base is closed.
bool CEcritureInterviews::Terminer(std::string& erreur) {
  try {
    m_tables.clear();
    if (m_base.TransactionLevel() > 0) m_base.CommitTrans();
    MajProprietesSaisie(m_base);
    m_base.Close();
    return true;
  } catch (const std::exception& e) {
    erreur = e.what();
    return false;
  }
}

// The steps receive no path: they find the temporary base through CheminBaseEnquete, which is why
// that global is set before them and put back on failure.
bool ConstruireBase(const std::string& cible, const std::function<bool(std::string&)>& etapes, std::string& erreur) {
  const std::string avant = CheminBaseEnquete;
  // An existing survey of that name is held until it is replaced: refused
  // while one of our windows has it open, waited for (in the shared window)
  // while another program writes it, so no other writer's commit goes to a
  // file about to be replaced.
  std::unique_ptr<jet::ReplacementHold> garde;
  // A target that does not exist yet needs no hold; otherwise the hold lasts until this function
  // returns, past the replacement.
  if (platform::files::PathExists(cible)) {
    try {
      garde = std::make_unique<jet::ReplacementHold>(cible);
    } catch (const std::exception& e) {
      erreur = TexteEchecFichier(cible, e);
      return false;
    }
  }
  const std::string dossier = platform::files::FolderOf(cible);
  // What a killed import left there goes first; the process id in the
  // name tells whose a temporary is.
  BalayerImportsMorts(dossier);
  const std::string temp = platform::files::CreateTempFile(std::string(kPrefixeImport) + std::to_string(::getpid()) + "-",
                                                           ".qes", dossier.empty() ? "." : dossier);
  if (temp.empty()) {
    erreur = "Impossible de créer un fichier dans le dossier de « " + cible + " ».";
    return false;
  }
  // Only the unique name is wanted; the steps start with no file at that path.
  platform::files::RemoveFile(temp);
  CheminBaseEnquete = temp;
  bool ok = false;
  try {
    ok = etapes(erreur);
  } catch (const std::exception& e) {
    erreur = e.what();
    ok = false;
  }
  std::string raison;
  // A failed replacement is treated like a failed step, with the same clean-up below.
  if (ok && !platform::files::ReplaceFile(temp, cible, &raison)) {
    erreur = "« " + cible + " » : " + raison;
    ok = false;
  }
  if (!ok) {
    platform::files::RemoveFile(temp);
    platform::files::RemoveFile(temp + "-journal");
    CheminBaseEnquete = avant;
    // The steps may have loaded the questionnaire of the base just removed, so it is emptied along
    // with restoring the path.
    ViderQuestionnaire();
    return false;
  }
  CheminBaseEnquete = cible;
  return true;
}

}  // namespace zuzevi
