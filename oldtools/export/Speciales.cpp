/*
 * Extends a response list, held as parallel arrays of labels and codes, with special entries. Both
 * public functions append through Ajouter, which keeps the two arrays and the count in step.
 */
#include "oldtools/export/Speciales.h"

#include <algorithm>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace zuzevi {

namespace jet = platform::jet;

namespace {

void Ajouter(std::vector<std::string>& libelles, std::vector<std::int32_t>& codes, std::int16_t& nombre,
             std::string libelle, std::int32_t code) {
  // The count decides the place, not the arrays' size: with `nombre` at 2 and five entries, both
  // arrays are cut to three and the new pair lands at index 2.
  const std::size_t n = static_cast<std::size_t>(std::max<std::int16_t>(nombre, 0));
  libelles.resize(n + 1);
  codes.resize(n + 1);
  libelles[n] = std::move(libelle);
  codes[n] = code;
  ++nombre;
}

}  // namespace

void AjouterModalitesSpeciales(std::int16_t index, std::vector<std::string>& libelles,
                               std::vector<std::int32_t>& codes, std::int16_t& nombre) {
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(index)];
  if (q.EstSemiOuverte != 0) Ajouter(libelles, codes, nombre, LireTexteRessource(12), -3);
  if (q.EstNonReponse != 0) Ajouter(libelles, codes, nombre, LireTexteRessource(3), -1);
}

void LireReponsesSemiOuvertes(std::int16_t index, std::vector<std::string>& libelles,
                              std::vector<std::int32_t>& codes, std::int16_t& nombre, bool tableExiste,
                              jet::Database& base) {
  Ajouter(libelles, codes, nombre, LibelleSemiOuverte, -3);
  // The -3 entry is already in the list here, and `base` is not used at all without the table.
  if (!tableExiste) return;
  const std::int32_t question = TabQuestions[static_cast<std::size_t>(index)].CodeQuestion;
  jet::Recordset rs = base.OpenRecordset("NUV SemiOuverte", jet::dbOpenTable);
  rs.SetIndex("Index1");
  // The seek may stop on a later question's row when this one has no texts, hence the test on
  // CodeQuestion in the loop. Stopping at the first other code relies on "Index1" keeping a
  // question's rows together.
  if (rs.SeekKeys(">=", question)) {
    for (; !rs.IsEOF() && rs.GetField("CodeQuestion").ToLong(0) == question; rs.MoveNext())
      Ajouter(libelles, codes, nombre, rs.GetField("LibelleSO").ToText(), -rs.GetField("CodeReponseSO").ToLong(0));
  }
  rs.Close();
}

}  // namespace zuzevi
