/*
 * Rewrites the scripts of routings and action buttons so that they name questions by id, which
 * lets a shortcut change without cutting them off. RenameQuestion runs both passes before it sets
 * the new shortcut, because the old names must still resolve while the scripts are translated.
 * Each pass translates a copy of the text in the context of the routing's or button's own question
 * and writes it back when it differs.
 */
#include "nuvcmn/script/QuestionRename.h"

#include <memory>
#include <string>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/MasqueLanguage.h"

namespace {

bool ConditionIsScript(std::int16_t kind) { return kind == 11 || kind == 5 || kind == 9; }

// Translates `text` to its by-id form; true when it changed.
bool StoreById(const CQuestionnaire& q, std::int32_t start, bool readWrite, std::string& text) {
  if (text.empty()) return false;
  std::unique_ptr<CMasqueLanguage> lang = readWrite ? std::make_unique<CMasqueRWLanguage>(&q, start)
                                                    : std::make_unique<CMasqueLanguage>(&q, start);
  std::string stored = text;
  std::string error;
  // A failed translation and an unchanged text both give false, and the caller's text is left as
  // it was.
  if (!lang->TranslateScript(stored, 1, error) || stored == text) return false;
  text = std::move(stored);
  return true;
}

}  // namespace

int StoreRoutingScriptsById(CQuestionnaire& questionnaire) {
  int changed = 0;
  for (int i = 0; i < questionnaire.GetNbreFiltre(); ++i) {
    CFiltre& f = *questionnaire.GetAdrFiltre(i);
    const std::int32_t start = f.GetCodeQuestionDepart();
    auto store = [&](const std::string& current, bool readWrite,
                     void (CFiltre::*set)(std::string_view)) {
      std::string text = current;
      if (!StoreById(questionnaire, start, readWrite, text)) return;
      (f.*set)(text);
      // Counts texts, not routings: one whose condition and two values all change adds 3.
      ++changed;
    };
    if (ConditionIsScript(f.m_conditionKind))
      store(f.GetCondition(), false, &CFiltre::SetCondition);
    switch (f.GetTypeFiltre()) {
      case CFiltre::kIgnorerReponses:
        // In list mode the value is left alone, as it is not translated as a script.
        if (!f.m_listMode) store(f.GetValueIfTrue(), false, &CFiltre::SetValueIfTrue);
        break;
      case CFiltre::kSpecifierValeur:
      case CFiltre::kValeurEtCacher:
        store(f.GetValueIfTrue(), false, &CFiltre::SetValueIfTrue);
        store(f.GetValueIfFalse(), false, &CFiltre::SetValueIfFalse);
        break;
      case CFiltre::kChangeOrdre:
      case CFiltre::kChangerOrdreReponses:
        store(f.GetValueIfTrue(), false, &CFiltre::SetValueIfTrue);
        break;
      case CFiltre::kScriptNuvra:
        // The one routing type translated with the read-write language, since its script may set
        // answers.
        store(f.GetValueIfTrue(), true, &CFiltre::SetValueIfTrue);
        break;
      default:
        break;
    }
  }
  return changed;
}

int StoreButtonScriptsById(CQuestionnaire& questionnaire) {
  int changed = 0;
  for (int s = 0; s < questionnaire.GetNbreEcran(); ++s) {
    CEcran* screen = questionnaire.GetAdrEcran(s);
    // The null test is part of the loop condition, so a missing screen gives no passes.
    for (int e = 0; screen && e < screen->GetNbreElement(); ++e) {
      CElement* element = screen->GetAdrElement(e);
      if (!element || element->GetType() != kElemActionButton) continue;
      std::string text = element->m_dynamicResource;
      if (!StoreById(questionnaire, element->GetCodeQuestion(), false, text)) continue;
      element->SetDynamicResource(text);
      ++changed;
    }
  }
  return changed;
}

bool RenameQuestion(CQuestionnaire& questionnaire, int index, std::string_view shortcut) {
  CQuestion* question = questionnaire.GetAdrQuestion(index);
  if (!question) return false;
  // An unchanged name succeeds before any script is touched.
  if (question->GetShortcut() == shortcut) return true;
  // The counts are ignored: a script that cannot be translated does not stop the rename.
  StoreRoutingScriptsById(questionnaire);
  StoreButtonScriptsById(questionnaire);
  question->SetShortcut(shortcut);
  return true;
}
