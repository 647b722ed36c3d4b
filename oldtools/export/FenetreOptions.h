// The column layout options window: the identifier, open and numeric
// questions with their widths, the fills of missing closed answers and the
// fill characters of missing numbers, read from and written to NUVRA.INI.
#pragma once

namespace zuzevi {

inline constexpr int kOptColonnageDialogue = 3105;
// Control ids: the three export boxes and their widths, the two groups of
// three fills, the two fill characters.
inline constexpr int kChkExporter = 101;  // + 0, 1, 2
inline constexpr int kTxtTaille = 111;    // + 0, 1, 2
inline constexpr int kOptNR = 121;        // + 0, 1, 2
inline constexpr int kOptNC = 131;        // + 0, 1, 2
inline constexpr int kTxtNonReponse = 141;
inline constexpr int kTxtNonConcerne = 142;

// Shows the window modally; OK writes the eleven keys, Cancel nothing.
// True when OK wrote them.
bool AfficherOptionsColonnage();

}  // namespace zuzevi
