// The colour picker's table of 460 colours, the two pages that show it as
// grids of cells, what a page's status text says, and the picker's state
// for the whole run (the pages' paths and the last pick).
#pragma once

#include <string>
#include <string_view>

namespace postrel {

inline constexpr int kColorCount = 460;
// Entries 1 to 140 are page 1's, in rows of 20; the rest page 2's, in rows of 32.
inline constexpr int kFirstPageCount = 140;

// The code and name of entry `number` (1 to 460); any other number leaves
// both as they were.
void GetColorEntry(int number, std::string& code, std::string& name);

// The text of page 1 or 2, lines ended by CR LF.
std::string ColorPageText(int page);

// The address scheme a page's status signals travel by: a page sets its
// status text, its script turns that into a navigation the picker cancels.
inline constexpr std::string_view kColorSignalScheme = "nuvcolor:";

// What a status text T says.
struct SColorSignal {
  enum class Kind { None, Point, Choose } kind = Kind::None;
  int entry = 0;
};
SColorSignal ReadColorStatus(std::string_view text);
// The status text a cancelled navigation carries ("" when it is not one).
std::string ColorStatusOfAddress(std::string_view address);

struct SHexaColorState {
  std::string firstPage, secondPage;  // the pages' paths
  std::string code, name;             // the last pick of this run
};
SHexaColorState& HexaColorState();

// Writes both pages to the state's paths, page 1 first; throws
// std::runtime_error naming the page that could not be written.
void CreateColorPages();
// Deletes both pages; a page already gone is no failure.
void DeleteColorPages();

}  // namespace postrel
