// The rules of the screen-generation default pages that need no window: the
// font height, the lines and columns fields, and the text of the default
// response blocks and extension controls.
#pragma once

#include <array>
#include <string>
#include <string_view>

class CPropertyList;
class CResponseBlock;

namespace duvodi::defaults {

// The LOGFONT height of a font chosen at `tenths` of a point: whole points
// times 4/3, rounded half up (10.5 points give 13).
int FontHeight(int tenths);

// Whether the text of "Lignes:" (at most 20) or "Colonnes:" (at most 140) is
// taken as typed: empty, or a whole number from 1 to `maximum`.
bool CountTextAccepted(std::string_view text, int maximum);
// The number a lines or columns field saves: 0 when empty.
int CountTextValue(std::string_view text);

// A response block's value as the defaults keep it: the block's text plus
// its name under "Name" when it has one. Empty for a block without content.
std::string BlockValueText(const CResponseBlock& block);
// The block a value text describes (name from "Name").
void BlockFromValueText(std::string_view text, CResponseBlock& block);

// The keys, in the order the page shows them: single, multiple, table.
inline constexpr std::array<const char*, 3> kBlockKeys = {"RBSingle", "RBMultiple", "RBTable"};
inline constexpr std::array<const char*, 3> kControlKeys = {"KVCSingle", "KVCMultiple", "KVCTable"};

// The settings' response-block text after a save: `current` with the three
// blocks' values and the three control lists set, or removed when empty (a
// control list without "KvcName" is removed); other keys are kept.
std::string ComposeBlockDefaults(std::string_view current, const std::array<std::string, 3>& blocks,
                                 const std::array<const CPropertyList*, 3>& controls);

}  // namespace duvodi::defaults
