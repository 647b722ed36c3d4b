/*
 * Builds the condition and the action of one routing as French text, in two independent calls
 * whose results can be joined into a sentence. The condition side first decides from the start
 * question whether the closed or the numeric wording applies, then switches on the routing's
 * condition kind. The action side switches on the routing's type and looks up the target's
 * shortcut where the wording names one. Script texts pass through the questionnaire's script
 * translator before they are inserted. Nothing is kept between calls, and kinds without a case
 * give an empty string.
 */
#include "authoring/export/RoutingDescription.h"

#include <charconv>
#include <vector>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/script/MasqueLanguage.h"

namespace duvodi {

namespace {

// %g in the C form, whatever the user's locale.
std::string G(double value) {
  // Six significant digits with a sign and exponent fit easily in 32 characters. 2.50 gives "2.5"
  // and 1000000 gives "1e+06".
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Replaces the first "%s" with a and the second, if there is one, with b. A pattern with a single
// placeholder simply leaves b unused.
std::string Fill(std::string_view pattern, const std::string& a, const std::string& b = {}) {
  std::string out(pattern);
  if (auto at = out.find("%s"); at != std::string::npos) {
    out.replace(at, 2, a);
    // The search resumes after the inserted text, so a message or shortcut that itself contains
    // "%s" is not mistaken for the second placeholder.
    if (auto next = out.find("%s", at + a.size()); next != std::string::npos)
      out.replace(next, 2, b);
  }
  return out;
}

// The text is taken by value because TranslateScript works on it in place; the routing's own
// script stays as it was. The start question's code gives the translator its context.
std::string Translated(const CQuestionnaire& questionnaire, const CFiltre& routing,
                       std::string text) {
  CMasqueLanguage language(&questionnaire, routing.GetCodeQuestionDepart());
  language.TranslateScript(text, 0);
  return text;
}

// Kinds 0 to 4 and 12 to 16 are two numberings of the same five comparisons. The numbers are not
// shared with NumericCondition: kind 0 is "= " here but "< " there.
std::string ClosedCondition(const CQuestionnaire& questionnaire, const CQuestion& start,
                            const CFiltre& routing) {
  // A lambda, so the code list is built just for the kinds that print it and not for scripts,
  // "Toujours" or "Non interrogé".
  const auto codes = [&] { return FormatCodeList(routing.GetModalites(), start); };
  switch (routing.m_conditionKind) {
    case 0:
    case 12:
      return "= " + codes();
    case 1:
    case 13:
      return "<> " + codes();
    case 2:
    case 14:
      return "= (toutes) " + codes();
    case 3:
    case 15:
      return "= (et aucune autres)" + codes();
    case 4:
    case 16:
      return "= (toutes et aucune autres)" + codes();
    case 5:
    case 11:
      return Translated(questionnaire, routing, routing.GetCondition());
    case 10:
      return "Toujours";
    case 26:
      return "Non interrogé";
    default:
      return {};
  }
}

std::string NumericCondition(const CQuestionnaire& questionnaire, const CFiltre& routing) {
  // The comparison value and the range are the routing's two bounds, read
  // from its responses text ("low@high") when not read yet.
  double a = routing.m_borne1, b = routing.m_borne2;
  // Both bounds unset means the responses text may not have been parsed yet. ReadBornes fills the
  // bounds of the object it is called on, so it runs on a copy and the const routing is left
  // untouched.
  if (a == nuv::kNotSet && b == nuv::kNotSet && !routing.GetModalites().empty()) {
    CFiltre read(routing);
    if (read.ReadBornes()) a = read.m_borne1, b = read.m_borne2;
  }
  // Single comparisons use the low bound; the two range kinds use both. Bounds 18 and 65 give
  // "Entre 18 et 65" for kind 6 and "< 18" for kind 0.
  const double v = a;
  switch (routing.m_conditionKind) {
    case 0:
    case 5:
    case 17:
    case 22:
      return "< " + G(v);
    case 1:
    case 18:
      return "<= " + G(v);
    case 2:
    case 19:
      return "> " + G(v);
    case 3:
    case 20:
      return ">= " + G(v);
    case 4:
    case 21:
      return "= " + G(v);
    case 6:
    case 23:
      return "Entre " + G(a) + " et " + G(b);
    case 7:
    case 24:
      return "Hors de " + G(a) + " et " + G(b);
    case 8:
    case 25:
      return "NR";
    case 9:
    case 11:
      return Translated(questionnaire, routing, routing.GetCondition());
    case 10:
      return "Toujours";
    case 26:
      return "Non interrogé";
    default:
      return {};
  }
}

}  // namespace

// The codes are converted as a whole list, in place, before any text is made, so the numbers
// printed are positions and not the stored codes. An empty list gives an empty string.
std::string FormatCodeList(std::string_view codes, const CQuestion& question) {
  std::vector<std::int32_t> list;
  for (long code : CStaticTools::FindTokensLong(codes, ';'))
    list.push_back(static_cast<std::int32_t>(code));
  question.TransformCodeIntoOrder(list);
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(list[i]);
  }
  return out;
}

std::string GetTargetShortcut(const CQuestionnaire& questionnaire, std::int32_t id) {
  // Tested before the lookup, since -1 marks the end of the interview and is not a question to
  // search for.
  if (id == -1) return "{Fin}";
  const CQuestion* question = nullptr;
  return questionnaire.FindQuestionById(id, question) ? question->GetShortcut() : "{Inconnu}";
}

std::string FormatRoutingCondition(const CQuestionnaire& questionnaire, const CQuestion& start,
                                   const CFiltre& routing) {
  // Numeric wording needs a free numeric question without responses; everything else, open text
  // included, takes the closed wording. The choice matters because the kinds overlap: kind 1 reads
  // "<> " for one and "<= " for the other.
  const bool closed = start.EstAModalite() || !start.EstNumeriqueLibre();
  const std::string condition = closed ? ClosedCondition(questionnaire, start, routing)
                                       : NumericCondition(questionnaire, routing);
  // The trailing comma and space let the action follow directly, as in "Si = 1, 2, aller à 'Q12'".
  return "Si " + condition + ", ";
}

std::string FormatRoutingAction(const CQuestionnaire& questionnaire, const CQuestion& start,
                                const CFiltre& routing) {
  // Called from the cases that name a question, so messages, programs, SQL queries and language
  // changes do no lookup.
  const auto target = [&] {
    return GetTargetShortcut(questionnaire, routing.GetCodeQuestionArrivee());
  };
  switch (routing.GetTypeFiltre()) {
    case 0:
      return Fill("aller à '%s'", target());
    case 1:
    case 13:
      return Fill("ne pas poser '%s'", target());
    case 2:
      return Fill("lire le message suivant '%s'", routing.GetMessageW());
    case 3:
      return Fill("aller à '%s' (et ne pas conserver le questionnaire)", target());
    case 4:
      return Fill("ignorer les réponse '%s' de la question '%s'",
                  FormatCodeList(routing.GetIgnoredReponses(), start), target());
    case 5:
    case 18: {
      std::string text =
          Fill("spécifier la valeur '%s' à la question '%s'",
               Translated(questionnaire, routing, routing.GetValueIfTrue()), target());
      // The else part is optional: without a false value the sentence stops after the question,
      // with one it ends like "à la question 'Q5' sinon '2'".
      if (!routing.GetValueIfFalse().empty())
        text += Fill(" sinon '%s'", Translated(questionnaire, routing, routing.GetValueIfFalse()));
      return text;
    }
    case 6:
      return "Démarrer une requête SQL";
    case 7:
      return "Démarrer programme";
    case 8:
      return Fill("continuer l'interview en %s", CLanguage(routing.m_languageId).GetName());
    case 15:
      return Fill(" Revenir à '%s'", target());
    case 17:
      return Fill("Ne poser '%s' que si", target());
    case 22:
      return Fill("Aller à '%s' et marquer en tant qu\u2019incomplet", target());
    default:
      return {};
  }
}

}  // namespace duvodi
