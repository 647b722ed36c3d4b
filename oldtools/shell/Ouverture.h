// What the tools window does first with the survey it is handed: a survey
// database made on Windows (read-only) is offered a conversion to a new one,
// used from then on; then the questionnaire is loaded.
#pragma once

#include <string>

namespace platform::ui::forms {
class CCommonDialog;
}

namespace zuzevi {

// Asks, through the main window's dialog, for the path of a survey database
// to create (".qes" added to a name without extension, a file that exists
// confirmed first); false with `chemin` unchanged when the user cancelled.
bool SelectionnerFichierQES(platform::ui::forms::CCommonDialog& dialogue, const std::string& titre,
                            std::string& chemin);

// True once the questionnaire of CheminBaseEnquete is in memory; false with
// the message to show (empty when the user gave up the conversion).
bool OuvrirEnquete(platform::ui::forms::CCommonDialog& dialogue, std::string& message);

}  // namespace zuzevi
