// Script conditions of the survey's filters (condition kind 11), run by the
// common script language over the walk: the survey's questionnaire as the
// common library reads it names the questions, and each value is the answer
// of that question's nearest walk entry.
#pragma once

namespace zuzevi {

// Registers the evaluator with the condition engine for the survey at
// CheminBaseEnquete; the questionnaire is read again when the path changes.
void InstallerEvaluateurScripts();

}  // namespace zuzevi
