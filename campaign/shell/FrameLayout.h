// The main frame's remembered layout and the document's title marker,
// without windows: the 44-byte window placement of "Layout"/"WindowPlacement",
// the first pane sizes, and the " *" after a modified campaign's title.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tide {

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;

// The window placement record: length, flags, show command, minimised and
// maximised positions, normal rectangle; 44 bytes little-endian.
struct SWindowPlacement {
  std::int32_t flags = 0;
  std::int32_t showCmd = SW_SHOWNORMAL;
  std::int32_t minX = -1, minY = -1, maxX = -1, maxY = -1;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;

  std::vector<std::uint8_t> ToBytes() const;
  // None unless exactly 44 bytes with the length field 44.
  static std::optional<SWindowPlacement> FromBytes(const std::vector<std::uint8_t>& bytes);
};

// What the first showing of the frame does with a saved placement: a
// minimised one reopens normal with the default pane sizes.
struct SFirstLayout {
  std::optional<SWindowPlacement> placement;
  bool resetPaneSizes = false;
};
SFirstLayout PlanFirstLayout(const std::vector<std::uint8_t>& savedPlacement);
// Column 0 of the outer splitter: the saved width, else a fifth.
int LeftColumnWidth(int savedWidth, bool reset, int outerClientWidth);
// Row 0 of the inner splitter: the saved height, else what leaves the
// summary pane 240 pixels.
int TopRowHeight(int savedHeight, bool reset, int innerClientHeight, int sashHeight, int border);

// The " *" marker after the title of a modified document.
class CTitleMarker {
 public:
  const std::string& Title() const { return m_title; }
  void SetTitle(const std::string& title);
  bool IsModified() const { return m_modified; }
  // A flag equal to the stored one changes nothing.
  void SetModifiedFlag(bool modified);
  // Around a save: the plain title while the dialogs show it, then the
  // marker as the flag says.
  void StripMarker();
  void RestoreMarker();

 private:
  std::string m_title;
  bool m_modified = false;
};

}  // namespace tide
