// The steps every import command shares: the source asked through the
// common dialog, and the end (the status line hidden, a failure shown).
#pragma once

#include <cstdint>
#include <string>

namespace platform::ui::forms {
class CCommonDialog;
}

namespace zuzevi::detail {

bool ChoisirSource(platform::ui::forms::CCommonDialog& dialogue, std::int32_t filtre, std::string& chemin);
bool TerminerImport(bool ok, const std::string& erreur);

}  // namespace zuzevi::detail
