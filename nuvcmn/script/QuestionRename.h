// Renaming a question without breaking the routing scripts that name it.
#pragma once

#include <string_view>

class CQuestionnaire;

// Puts every routing script of `questionnaire` in its by-id form
// (`TranslateScript` mode 1 in the routing's own context): condition scripts,
// the value scripts of types 4 (script mode), 5, 11, 18 and 23, the read-write
// script of type 24. A script that does not translate (a name or response the
// questionnaire lacks) stays as it is. Gives the number of texts changed.
int StoreRoutingScriptsById(CQuestionnaire& questionnaire);

// The same for the scripts of action buttons on the screens (the value a
// click stores, run in the context of the button's question).
int StoreButtonScriptsById(CQuestionnaire& questionnaire);

// Gives question `index` the shortcut `shortcut` after storing the routing
// and button scripts by id, so each keeps naming the same question under its new name,
// in this session and once saved and read again. False for a bad index.
bool RenameQuestion(CQuestionnaire& questionnaire, int index, std::string_view shortcut);
