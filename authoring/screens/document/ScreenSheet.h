// The screen properties sheet ("Propriétés de l'écran"): the "Général" page
// then the screen's web pages, over copies of the screens' properties. Every
// page edits the same copies; once the sheet is applied (OK or Apply) with a
// page changed, the owner gets them once, so the whole sheet is one undo step.
#pragma once

#include <functional>
#include <vector>

class CEcran;
class CQuestionnaire;
class wxWindow;

namespace duvodi {

using ScreenSheetApply = std::function<void(const std::vector<CEcran*>& copies)>;

// `designer`: the designer's sheet of its one screen, whose web pages start
// with the CSS page; else the screen list's sheet of several. The sheet opens
// on the page a screen sheet last showed, or its last page.
void RunScreenSheet(CQuestionnaire& questionnaire, const std::vector<CEcran*>& copies,
                    bool designer, wxWindow* parent, const ScreenSheetApply& apply);

}  // namespace duvodi
