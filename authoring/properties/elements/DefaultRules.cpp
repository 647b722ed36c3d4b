/*
 * Converts between what the default pages show and what the settings store: a font size to a
 * height, a field's text to a count, a response block to text and back. The block text is a
 * property list carrying the block's name as an extra key, added on the way out and taken off on
 * the way in.
 */
#include "authoring/properties/elements/DefaultRules.h"

#include "nuvcmn/PropertyList.h"
#include "nuvcmn/ResponseBlock.h"
#include "nuvcmn/StaticTools.h"

namespace duvodi::defaults {

// The division by 10 is an integer one, so a half point is lost before scaling: 105 becomes 10,
// then 13.83, then 13, where a true 10.5 would give 14.
int FontHeight(int tenths) { return static_cast<int>((tenths / 10) * 4.0 / 3.0 + 0.5); }

bool CountTextAccepted(std::string_view text, int maximum) {
  if (text.empty()) return true;
  long value = 0;
  return CStaticTools::EstLong(text, value) && value >= 1 && value <= maximum;
}

// Applies no range of its own, so the limits hold only where CountTextAccepted was asked first.
// Text that is no number gives 0, like an empty field.
int CountTextValue(std::string_view text) {
  long value = 0;
  return !text.empty() && CStaticTools::EstLong(text, value) ? static_cast<int>(value) : 0;
}

std::string BlockValueText(const CResponseBlock& block) {
  // A block nobody set reads as none, so "Pas de bloc de réponse" shows.
  if (block.GetRBName().empty() && block.HasDefaultDefinition()) return {};
  CPropertyList list(block.GetResponseBlockAsString());
  if (!block.GetRBName().empty()) list.SetProperty("Name", block.GetRBName());
  return list.GetString();
}

void BlockFromValueText(std::string_view text, CResponseBlock& block) {
  CPropertyList list(text);
  // Starts from a fresh block, so nothing of the caller's former one survives an empty text.
  block = CResponseBlock();
  block.SetName(list.GetPropertyString("Name"));
  // The block's reader takes its own keys only.
  list.RemoveProperty("Name");
  if (list.GetCount() > 0) block.SetResponseBlockFromString(list.GetString());
}

std::string ComposeBlockDefaults(std::string_view current, const std::array<std::string, 3>& blocks,
                                 const std::array<const CPropertyList*, 3>& controls) {
  CPropertyList list(current);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].empty())
      list.RemoveProperty(kBlockKeys[i]);
    else
      list.SetProperty(kBlockKeys[i], blocks[i]);
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (!controls[i] || controls[i]->GetPropertyString("KvcName").empty())
      list.RemoveProperty(kControlKeys[i]);
    else
      list.SetProperty(kControlKeys[i], controls[i]->GetString());
  }
  return list.GetString();
}

}  // namespace duvodi::defaults
