// The column layout window: twelve rows over the layout (caption, exported
// box, start, length, binary box) with a scroll bar; generate, repack,
// options, map export, and OK which checks and saves.
#pragma once

namespace zuzevi {

inline constexpr int kColonnageDialogue = 3104;
inline constexpr int kNbLignesColonnage = 12;
// Control ids of row r: + r.
inline constexpr int kLblQuestion = 200;
inline constexpr int kChkExporte = 220;
inline constexpr int kTxtDebut = 240;
inline constexpr int kTxtLongueur = 260;
inline constexpr int kChkBinaire = 280;
inline constexpr int kVscScroll = 300;
inline constexpr int kCmdAjuster = 310;
inline constexpr int kCmdGenerer = 311;
inline constexpr int kCmdOption = 312;
inline constexpr int kCmdMap = 313;

// Shows the window modally over the current survey; true when OK saved the
// layout.
bool AfficherColonnage();

}  // namespace zuzevi
