// The link style block a mail's head carries: decoration, transform and
// colour of the three link states, and where the block goes in the source.
#pragma once

#include <array>
#include <string>

namespace postrel {

// Per state (0 link and active, 1 visited, 2 hover): indexes as decimal text, colour as typed.
struct SLinkStyles {
  std::array<std::string, 3> deco{"1", "1", "1"};
  std::array<std::string, 3> transform{"0", "0", "0"};
  std::array<std::string, 3> colour{"blue", "#d02090", "red"};
};

// "0" to "3" as the CSS keyword of a decoration (isDeco) or a transform; "" otherwise.
std::string GetArrayTranscription(bool isDeco, const std::string& index);
// The lists from the mail's members ("a;b;c"), the defaults where a member is empty.
SLinkStyles StylesFromMembers(const std::string& colour, const std::string& deco,
                              const std::string& transform);
std::string JoinStates(const std::array<std::string, 3>& parts);
// The "<style info="ForLink">" block, without a line break after it.
std::string LinkStyleBlock(const SLinkStyles& styles);
// The source with the block in its head (replacing a block there), or a head
// put in front of it; the markers are texts 319, 320, 323 and 324.
std::string ApplyLinkStyle(const std::string& source, const std::string& block);

}  // namespace postrel
