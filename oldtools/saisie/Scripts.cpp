/*
 * Answers script conditions for the walk. InstallerEvaluateurScripts registers a function whose
 * CEvaluateur loads the questionnaire found at CheminBaseEnquete, compiles the condition, and runs
 * it with a CHoteParcours bound to the asking entry. During the run the host turns a question
 * index into a code, then into a walk entry, and hands back that entry's answer. The host reads
 * the global Parcours and TabQuestions, so a result holds for the walk as it stands at the call.
 */
#include "oldtools/saisie/Scripts.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "nuvcmn/script/ScriptHost.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/shell/Module.h"

namespace zuzevi {

namespace {

// Reads the number a text starts with, after any spaces: " 12;7;" gives 12. Text with no leading
// number gives 0, as do infinity and NaN.
double NombreDebut(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const char* d = s.c_str() + i;
  char* f = nullptr;
  const double v = std::strtod(d, &f);
  return f == d || !std::isfinite(v) ? 0 : v;
}

// The walk seen from one entry.
class CHoteParcours : public IScriptHost {
 public:
  CHoteParcours(const CQuestionnaire& modele, std::int32_t entree)
      : m_modele(modele), m_entree(entree) {}

  CTokenRunValue GetQuestionValue(int index, const LoopItems&, EForm form) override {
    if (index < 0 || index >= m_modele.GetNbreQuestion()) return {};
    const std::int32_t code = m_modele.GetQuestion(index).GetCodeQuestion();
    std::int32_t e = ChercherEntreeParCode(code, 0, m_entree);
    // The second search runs only when the first finds no entry, so a hit in direction 0 wins.
    if (e < 0) e = ChercherEntreeParCode(code, 1, m_entree);
    if (e < 0) return {};
    const EntreeParcours& p = Parcours[static_cast<std::size_t>(e)];
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(p.IndiceQuestion)];
    const bool repondue = EstRepondue(p.Etat);
    // Tested before TypeQuestion, so a question of this kind gives a set whatever its type, the
    // form asked for or its entry's state.
    if (q.PictureType == 2) {
      std::vector<double> codes;
      for (const std::int32_t c : DecouperCodes(DonnerReponsesQuestion(e)))
        if (c != -1) codes.push_back(c);
      return CTokenRunValue::Set(std::move(codes));
    }
    switch (q.TypeQuestion) {
      case 1:
      case 6:
      case 7: {
        std::vector<double> codes;
        if (repondue)
          for (const std::int32_t c : DecouperCodes(p.Reponse))
            if (c != -1) codes.push_back(c);
        // For "4;7;" kValue gives the number 4 and the other forms the set {4, 7}. With no code
        // left, kValue gives an empty value, the others an empty set.
        if (form == kValue)
          return codes.empty() ? CTokenRunValue() : CTokenRunValue::Number(codes.front());
        return CTokenRunValue::Set(std::move(codes));
      }
      case 5:
        // Emptiness has to be tested apart, since NombreDebut turns an empty text into 0, a valid
        // answer.
        if (!repondue || p.Reponse.empty() || NombreDebut(p.Reponse) == kValeurAbsente) return {};
        return CTokenRunValue::Number(NombreDebut(p.Reponse));
      case 4:
        return CTokenRunValue::String(repondue ? p.Reponse : std::string());
      default:
        return {};
    }
  }

 private:
  const CQuestionnaire& m_modele;
  std::int32_t m_entree;
};

struct CEvaluateur {
  std::string chemin;
  std::unique_ptr<CQuestionnaire> modele;
  // Compiled once per departure question and text; none when it does not compile.
  std::map<std::pair<std::int32_t, std::string>, std::shared_ptr<CPrecompiledScript>> scripts;

  bool Charger() {
    if (modele && chemin == CheminBaseEnquete) return true;
    // The cache keys hold no path, so scripts of the previous survey must go with its model.
    scripts.clear();
    modele = std::make_unique<CQuestionnaire>();
    chemin = CheminBaseEnquete;
    CDBStructure magasin(chemin);
    const bool ok = magasin.Open(true) && magasin.LireQuestions(*modele, false) &&
                    magasin.LireModalites(*modele, false);
    magasin.Close();
    // Dropping the model makes the next call try the load again, even for the same path.
    if (!ok) modele.reset();
    return ok;
  }

  std::optional<bool> Evaluer(const std::string& condition, std::int32_t entree) {
    if (!Charger()) return std::nullopt;
    const std::int32_t depart =
        entree >= 0 && entree < NbEntreesParcours
            ? TabQuestions[static_cast<std::size_t>(
                               Parcours[static_cast<std::size_t>(entree)].IndiceQuestion)]
                  .CodeQuestion
            : -1;
    CMasqueLanguage langage(modele.get(), depart);
    CHoteParcours hote(*modele, entree);
    langage.SetHost(&hote);
    // The reference stays empty when compilation fails, so that text is compiled again at the next
    // call.
    auto& script = scripts[{depart, condition}];
    int erreur = 0, debut = 0, longueur = 0;
    if (!script) {
      auto s = std::make_shared<CPrecompiledScript>();
      if (!langage.Compile(condition, 1, *s, false, erreur, debut, longueur)) return std::nullopt;
      script = s;
    }
    CTokenRunValue resultat;
    if (!langage.Run(*script, resultat, erreur, debut, longueur)) return std::nullopt;
    return resultat.IsTrue();
  }
};

}  // namespace

void InstallerEvaluateurScripts() {
  auto evaluateur = std::make_shared<CEvaluateur>();
  nuvsai::NUVDefinirEvaluateurScript(
      [evaluateur](const std::string& condition, std::int32_t entree) {
        return evaluateur->Evaluer(condition, entree);
      });
}

}  // namespace zuzevi
