/*
 * Turns the answers on a response row into export text. LireValeurQuestion chooses the fields and
 * the wording by question type; ExtraireValeursBoucle walks the iterations of a looped question,
 * seeks the row of each combination and puts the text in the column planned in premieresColonnes.
 * Fields are read through LireChamp, so a column the table lacks counts as Null.
 */
#include "oldtools/export/ValeursBoucle.h"

#include <optional>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Recordset.h"

namespace zuzevi {

namespace jet = platform::jet;

const jet::Value& LireChamp(const jet::Recordset& rs, const std::string& champ) {
  // Static because a reference to it is returned and must stay valid after the call.
  static const jet::Value kNull;
  const int i = rs.FieldIndex(champ);
  return i < 0 ? kNull : rs.GetField(i);
}

std::string LireValeurQuestion(std::int16_t question, const jet::Recordset& rs, const SeparateursExport& sep,
                               bool enNumeros, bool dansBoucle) {
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(question)];
  // Fields are named by question code and answer rank: the second answer to question 12 is in
  // "12;2".
  const std::string prefixe = std::to_string(q.CodeQuestion) + ";";
  switch (q.TypeQuestion) {
    case 1:
    case 6:
    case 7: {
      std::vector<std::string> libelles;
      std::vector<std::int32_t> codes;
      std::int16_t n = 0;
      DonnerModalites(question, libelles, codes, n);
      libelles.resize(static_cast<std::size_t>(n));
      codes.resize(static_cast<std::size_t>(n));
      std::vector<std::optional<std::int32_t>> slots;
      // A Null still takes a slot, because outside loops an answer's place among the delimiters
      // has to be kept.
      for (int r = 1; r <= q.NbMaxReponse; ++r) {
        const jet::Value& v = LireChamp(rs, prefixe + std::to_string(r));
        slots.push_back(v.IsNull() ? std::nullopt : std::optional<std::int32_t>(v.ToLong(0)));
      }
      return TexteReponseFermee(slots, libelles, codes, sep, enNumeros, dansBoucle, LireTexteRessource(4));
    }
    case 4: {
      const jet::Value& v = LireChamp(rs, prefixe + "1");
      return TexteReponseOuverte(v.IsNull() ? std::nullopt : std::optional<std::string>(v.ToText()), sep);
    }
    case 5: {
      const jet::Value& v = LireChamp(rs, prefixe + "1");
      return TexteReponseNumerique(v.IsNull() ? std::nullopt : std::optional<double>(v.ToDouble(0)), sep);
    }
    case 3:
    case 8: {
      if (q.PictureType == 2) return {};  // a loop, not a date
      const jet::Value& v = LireChamp(rs, prefixe + "1");
      return TexteReponseDate(v.IsNull() ? std::nullopt : std::optional<double>(v.ToDouble(0)), sep);
    }
    default:
      return {};
  }
}

// Recurses from the last loop of the list to the first, so the keys pile up outermost first.
// `cles` is shared by the levels and is back at its entry length when a level returns. With 3
// outer and 2 inner iterations, outer index 1 and inner index 0 make combination 2.
void ExtraireValeursBoucle(std::int16_t question, std::size_t niveau, const std::vector<std::int16_t>& boucles,
                           std::vector<jet::Recordset>& tables, std::int32_t cle, std::vector<std::int32_t>& cles,
                           std::vector<std::string>& valeurs, const VariablesExport& variables, std::size_t position,
                           std::int16_t& combinaison, const SeparateursExport& sep, bool enNumeros) {
  if (niveau > 0) {
    std::vector<std::string> libelles;
    std::vector<std::int32_t> codes;
    std::int16_t n = 0;
    DonnerModalites(boucles[niveau - 1], libelles, codes, n);
    const std::size_t posees = cles.size();
    for (std::int16_t r = 0; r < n; ++r) {
      cles.resize(posees);
      cles.push_back(codes[static_cast<std::size_t>(r)]);
      ExtraireValeursBoucle(question, niveau - 1, boucles, tables, cle, cles, valeurs, variables, position,
                            combinaison, sep, enNumeros);
    }
    cles.resize(posees);
    return;
  }
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(question)];
  // Counted before the early returns: a combination without a row must still use up its number, or
  // the later ones would land in the wrong columns.
  const std::int16_t c = combinaison++;
  if (q.NroTableReponse < 1 || static_cast<std::size_t>(q.NroTableReponse) > tables.size()) return;
  jet::Recordset& rs = tables[static_cast<std::size_t>(q.NroTableReponse - 1)];
  // A true result ends this combination with its column untouched; otherwise `rs` supplies the row
  // read below.
  if (ChercherCleReponse(rs, cle, cles, static_cast<std::int16_t>(cles.size()))) return;
  const std::vector<std::int16_t>& colonnes = variables.premieresColonnes[position];
  if (c < 0 || static_cast<std::size_t>(c) >= colonnes.size()) return;
  const std::size_t colonne = static_cast<std::size_t>(colonnes[static_cast<std::size_t>(c)]);
  if (colonne >= valeurs.size()) return;
  // Open answers keep the caller's value when Null, as outside loops.
  if (q.TypeQuestion == 4 && LireChamp(rs, std::to_string(q.CodeQuestion) + ";1").IsNull()) return;
  valeurs[colonne] = LireValeurQuestion(question, rs, sep, enNumeros, true);
}

}  // namespace zuzevi
