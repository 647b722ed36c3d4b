// fApropos, Zuzevi's about box: the about-box library's picture in a window
// without a border, with the program's name and version near the bottom.
// A click or any key closes it.
#pragma once

#include <string>

namespace zuzevi {

inline constexpr int kAproposDialogue = 487;

// The version line: product name, " (32 bits) ", major.minor.revision, then
// text 492 with nothing between.
std::string LigneVersion();
// Shows the box modally through the prompter.
void MontrerApropos();

}  // namespace zuzevi
