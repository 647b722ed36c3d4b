// What the random interviews' walk reads from a survey and its sources: the
// tokens of routing statements, command lines and import queries, answer
// codes, and the filters' lists and bounds handed to the condition engine.
// Oracles: a statement's markers stand one for one for its values, and the
// plain substitution is the same pieces joined with the values.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/shell/Module.h"

namespace {

void Questionnaire() {
  using zuzevi::QuestionQuestionnaire;
  auto question = [](std::int32_t code, const char* court, std::int16_t picture, std::int16_t type,
                     std::int16_t indent) {
    QuestionQuestionnaire q;
    q.CodeQuestion = code;
    q.LibelleCourt = court;
    q.PictureType = picture;
    q.TypeQuestion = type;
    q.Indent = indent;
    q.EstVisible = -1;
    q.EstSauvegarde = -1;
    q.NbMaxReponse = 3;
    return q;
  };
  zuzevi::TabQuestions = {question(1, "AGE", 1, 5, 1), question(2, "NOM", 1, 4, 1), question(3, "CHOIX", 1, 1, 1),
                          question(4, "FOIS", 2, 4, 1), question(5, "DUREE", 1, 5, 2), QuestionQuestionnaire{}};
  zuzevi::NbQuestions = 5;
}

std::vector<std::string> Parties(const std::string& s, std::size_t n) {
  std::vector<std::string> out;
  std::size_t debut = 0;
  while (out.size() + 1 < n) {
    const std::size_t fin = s.find('\n', debut);
    if (fin == std::string::npos) break;
    out.push_back(s.substr(debut, fin - debut));
    debut = fin + 1;
  }
  out.push_back(s.substr(std::min(debut, s.size())));
  out.resize(n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A fixed clock: "??heure??" read twice across a minute's turn would differ.
  static const bool pret = (Questionnaire(), zuzevi::HorlogeJetons = [] { return std::time_t{1766143200}; }, true);
  (void)pret;
  if (size < 3 || size > 8192) return 0;
  const std::int16_t genre = static_cast<std::int16_t>(data[0] % 30);
  const std::int16_t type = static_cast<std::int16_t>(data[1] % 25);
  const std::int32_t position = data[2] % 16;
  const std::vector<std::string> p = Parties(std::string(reinterpret_cast<const char*>(data) + 3, size - 3), 6);

  zuzevi::EstFiltrageActif = 0;
  zuzevi::InitialiserParcours(false);
  for (std::int32_t e = 0; e < zuzevi::NbEntreesParcours && e < 3; ++e) {
    zuzevi::Parcours[static_cast<std::size_t>(e)].Reponse = p[static_cast<std::size_t>(e)];
    zuzevi::Parcours[static_cast<std::size_t>(e)].Etat = 4;
  }
  zuzevi::EnregistrerReponse(3, p[5].substr(0, 8), true);

  NUV_FUZZ_CHECK(!zuzevi::DecouperCodes(p[0]).empty() || p[0].find_first_not_of(' ') != std::string::npos);
  const std::int32_t pos = position < zuzevi::NbEntreesParcours ? position : -1;
  const zuzevi::TexteAJetons t = zuzevi::DecouperJetons(p[4], pos);
  NUV_FUZZ_CHECK(t.morceaux.size() == t.valeurs.size() + 1);
  std::string joint = t.morceaux[0];
  for (std::size_t i = 0; i < t.valeurs.size(); ++i) joint += t.valeurs[i] + t.morceaux[i + 1];
  std::string plain = p[4];
  zuzevi::SubstituerJetons(plain, pos);
  NUV_FUZZ_CHECK(plain == joint);
  std::vector<std::string> valeurs;
  const std::string sql = zuzevi::SubstituerJetonsRequete(p[4], pos, valeurs);
  NUV_FUZZ_CHECK(valeurs == t.valeurs);
  std::size_t marques = 0, marquesTexte = 0;
  for (char c : sql) marques += c == '?';
  for (const std::string& m : t.morceaux)
    for (char c : m) marquesTexte += c == '?';
  NUV_FUZZ_CHECK(marques == marquesTexte + valeurs.size());

  // A filter of any kind and list at any entry: the engine ends, routing on.
  zuzevi::FiltreQuestionnaire f;
  f.TypeFiltre = type == 6 || type == 7 ? 0 : type;
  f.TypeCondition = genre;
  f.CodeQuestionDepart = pos < 0 ? -1 : zuzevi::TabQuestions[static_cast<std::size_t>(
                                             zuzevi::Parcours[static_cast<std::size_t>(pos)].IndiceQuestion)]
                                             .CodeQuestion;
  f.CodeQuestionArrivee = static_cast<std::int32_t>(data[2] % 7) - 1;
  f.ModalitesFiltres = p[3];
  f.ModalitesNePasPoser = p[3];
  f.SpecifierValeur = p[4];
  zuzevi::TabFiltres = {f};
  zuzevi::NbFiltres = 1;
  zuzevi::EstFiltrageActif = -1;
  (void)zuzevi::EvaluerCondition(pos, 0);
  zuzevi::PositionCourante = -1;
  for (int pas = 0; pas < 64 && zuzevi::PositionCourante < zuzevi::NbEntreesParcours; ++pas) zuzevi::AvancerQuestion();
  NUV_FUZZ_CHECK(zuzevi::PositionCourante <= zuzevi::NbEntreesParcours);
  return 0;
}
