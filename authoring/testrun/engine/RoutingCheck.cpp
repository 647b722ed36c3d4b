/*
 * Examines the questionnaire's routings in order and stops at the first one that could not run,
 * giving its index and a French message in UTF-8. For each routing the start question and the
 * moment of running are tested first, then the values its action type needs, and its scripts last.
 * Deleted routings take no part.
 */
#include "authoring/testrun/engine/RoutingCheck.h"

#include "authoring/routing/RoutingModel.h"

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi::testrun {

namespace {

// A code of -1 means no question and fails here, so callers that allow an absent target must test
// for -1 themselves.
bool HasQuestion(const CQuestionnaire& q, std::int32_t code) {
  int index = -1;
  return code != -1 && q.FindQuestionById(code, index) && index >= 0;
}

// The reason a routing is not fit for a run, "" when it is.
std::string Fault(CQuestionnaire& q, CFiltre& f) {
  const CQuestion* start = nullptr;
  // A routing without a start question (-1) is accepted; one that names a missing question is not.
  if (f.m_codeQuestionDepart != -1) {
    if (!q.FindQuestionById(f.m_codeQuestionDepart, start) || !start)
      return "La question de d\xC3\xA9part n'est pas d\xC3\xA9"
             "finie";
    const int kind = f.m_conditionKind;
    // Kinds 0 to 4 and 12 to 16 need chosen answers when the start question has them: kind 3 with
    // an empty list is refused, kind 7 passes.
    if (start->EstAModalite() && ((kind >= 0 && kind <= 4) || (kind >= 12 && kind <= 16)) &&
        f.m_modalites.empty())
      return "S\xC3\xA9lectionner au moins une r\xC3\xA9ponse";
  }
  if (!f.m_avant && !f.m_pendant && !f.m_apres && !f.m_edits)
    return "Vous devez sp\xC3\xA9"
           "cifier quand le filtre doit s'ex\xC3\xA9"
           "cuter";
  // The unsigned cast lets one comparison catch both ends: -1 becomes 65535 and is refused like
  // 25.
  const auto type = static_cast<std::uint16_t>(f.m_typeFiltre);
  if (type > 24) return "Le type d'action du filtre n'est pas d\xC3\xA9" "fini";
  // The literals are split where a hex digit follows an escape: written in one piece, \xA9 and the
  // f of "finir" would be read as a single escape.
  const std::string noTarget = "Vous devez d\xC3\xA9"
                               "finir une question cible";
  const std::int32_t target = f.m_codeQuestionArrivee;
  switch (type) {
    // The target is optional for these types: -1 passes, but a code that is given must exist.
    case 0: case 3: case 15: case 19: case 22:
      if (target != -1 && !HasQuestion(q, target)) return noTarget;
      if (type == 19 && f.m_valueIfTrue.empty())
        return "Vous devez sp\xC3\xA9"
               "cifier un pr\xC3\xA9"
               "fixe pour l'enregistrement";
      break;
    // The target is required for these types, so -1 is refused as well.
    case 1: case 4: case 5: case 11: case 13: case 17: case 18: case 23:
      if (!HasQuestion(q, target)) return noTarget;
      if (type == 4 && f.m_listMode && f.m_ignoredReponses.empty())
        return "Vous devez s\xC3\xA9lectionner au moins une modalit\xC3\xA9 \xC3\xA0 ignorer";
      break;
    case 2:
      // Only the message in the questionnaire's current language is looked at, so the outcome can
      // change with that language.
      if (f.GetLocalisedMessage(q.GetCurrentLanguage()).empty())
        return "Vous devez entrer un message de confirmation";
      break;
    case 6:
      if (f.m_valueIfTrue.empty()) return "Vous devez sp\xC3\xA9" "cifier une DSN";
      if (f.m_valueIfFalse.empty()) return "Vous devez sp\xC3\xA9" "cifier une requ\xC3\xAAte SQL";
      break;
    case 7:
      if (f.m_valueIfTrue.empty()) return "Veuillez entrer un chemin valide";
      break;
    case 8: {
      // The language must be one the questionnaire has; with an empty language list no routing of
      // this type passes.
      bool found = false;
      for (int i = 0; i < q.GetLanguageCount(); ++i)
        found = found || q.GetLanguage(i).GetId() == f.m_languageId;
      if (!found) return "S\xC3\xA9lectionnez une langue";
      break;
    }
    case 10: {
      // The mail's fields are packed as a property list in m_valueIfTrue, so they are unpacked
      // before each is tested.
      CPropertyList mail;
      mail.SetString(f.m_valueIfTrue);
      if (mail.GetPropertyString("To").empty())
        return "Veuillez entrer une valeur pour le champ 'A'";
      if (mail.GetPropertyString("From").empty())
        return "Veuillez entrer une valeur pour le champ 'De'";
      break;
    }
    case 12:
      if (q.FindVersionById(f.m_versionId) < 0) return "Veuillez s\xC3\xA9lectionner un sc\xC3\xA9nario";
      break;
    // Types 9, 14, 16, 20, 21 and 24 have no values tested here and go straight to the scripts.
    default:
      break;
  }
  // The scripts the routing runs must compile against this questionnaire.
  if (!f.Preparer(q)) return "Erreur dans la condition : le script ne se compile pas";
  return {};
}

}  // namespace

// Both outputs are written only when false is returned; on success they keep what the caller put
// in them.
bool CheckRoutingsForTest(CQuestionnaire& questionnaire, std::string& message, int& index) {
  for (int i = 0; i < questionnaire.GetNbreFiltre(); ++i) {
    CFiltre* f = questionnaire.GetAdrFiltre(i);
    if (!f || f->IsDeleted()) continue;
    std::string fault = Fault(questionnaire, *f);
    if (!fault.empty()) {
      // Named as the routing list's check names it.
      message = routing::RoutingName(questionnaire, *f) + " : " + fault;
      index = i;
      return false;
    }
  }
  return true;
}

}  // namespace duvodi::testrun
