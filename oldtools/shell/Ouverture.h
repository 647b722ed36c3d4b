// What the tools window does first with the survey it is handed: a survey
// database made on Windows (read-only) is offered a conversion to a new one,
// used from then on; then the questionnaire is loaded.
#pragma once

#include <string>

namespace platform::ui::forms {
class CCommonDialog;
}

namespace zuzevi {

// True once the questionnaire of CheminBaseEnquete is in memory; false with
// the message to show (empty when the user gave up the conversion).
bool OuvrirEnquete(platform::ui::forms::CCommonDialog& dialogue, std::string& message);

}  // namespace zuzevi
