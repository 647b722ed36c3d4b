/*
 * Adds rows to a survey database for the tests. Question, Reponse and Version each build a list of
 * column and value pairs and pass it to Ligne, which stores it as one new row through the shared
 * `m_base`.
 */
#include "oldtools/shell/tests/EnqueteEcrite.h"

#include "nuvcmn/store/QesSchema.h"

namespace zuzevitest {

namespace jet = platform::jet;

void CEnqueteEcrite::Ligne(const char* table, const Champs& champs) {
  jet::Recordset rs = m_base.OpenRecordset(table);
  rs.AddNew();
  for (const auto& [nom, valeur] : champs) rs.SetField(nom, valeur);
  rs.Update();
}

void CEnqueteEcrite::Question(std::int32_t ordre, std::int32_t code, const char* court, std::int16_t picture,
                              std::int16_t type, std::int16_t indent, Champs autres) {
  // Defaults for a plain question; the long label derives from the short one, so "Q1" gives "Texte
  // de Q1".
  Champs c = {{"OrdreQuestion", ordre},
              {"CodeQuestion", code},
              {"LibelleCourt", court},
              {"LibelleLong", std::string("Texte de ") + court},
              {"Indent", indent},
              {"PictureType", picture},
              {"TypeQuestion", type},
              {"EstNonReponse", jet::Value::Bool(false)},
              {"EstEchelle", jet::Value::Bool(false)},
              {"EstSemiOuverte", jet::Value::Bool(false)},
              {"NbreDecimal", 0},
              {"BorneMin", 0.0},
              {"BorneMax", 100.0},
              {"EstMultiple", jet::Value::Bool(false)},
              {"NbMaxReponse", 1},
              {"NroTableReponse", 1},
              {"EstSupprime", 0},
              {"TypeLiaison", 0},
              {"CodeQuestionSource", 0},
              {"EstVisible", -1},
              {"EstOrthographe", 0},
              {"EstClasse", 0}};
  // A column already in the defaults takes the caller's value in place: {"BorneMax", 10.0}
  // replaces 100.0. Names are compared as text, since two equal literals may have different
  // addresses.
  for (auto& [nom, valeur] : autres) {
    bool remplace = false;
    for (auto& [n, v] : c)
      if (std::string(n) == nom) v = valeur, remplace = true;
    // Appended after the inner loop, because growing `c` inside it could invalidate its iterators.
    if (!remplace) c.emplace_back(nom, valeur);
  }
  Ligne("Questionnaire", c);
}

void CEnqueteEcrite::Reponse(std::int32_t question, const jet::Value& ordre, const char* libelle,
                             std::int32_t code, const jet::Value& supprime) {
  Ligne("Modalite", {{"CodeModalite", code},
                     {"CodeQuestion", question},
                     {"OrdreModalite", ordre},
                     {"LibelleModalite", libelle},
                     {"EstSupprime", supprime}});
}

void CEnqueteEcrite::Version(const char* texte) {
  if (!m_base.TableExists("Propriete")) m_base.CreateTable(*nuv::qes::FindTable("Propriete"));
  // Emptied first, so calling this again leaves one row, holding the last text.
  m_base.Execute("DELETE FROM [Propriete]", platform::jet::dbFailOnError);
  Ligne("Propriete", {{"Cle", 1}, {"DateCreation", jet::Now()}, {"Version", texte}, {"EstReponseMaj", -1}});
}

}  // namespace zuzevitest
