/*
 * Turns the saved window placement into bytes and back, plans the frame's first showing and keeps
 * a title's star in step with the modified flag. PlanFirstLayout decodes the saved bytes and
 * decides whether pane sizes start afresh; that answer is meant for the reset argument of the two
 * pane size functions, which fall back to a share of the client area.
 */
#include "campaign/shell/FrameLayout.h"

#include <algorithm>

namespace tide {

namespace {
// Eleven 32-bit values of 4 bytes each, the length itself being the first.
constexpr std::size_t kPlacementSize = 44;

void Put(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::int32_t Get(const std::vector<std::uint8_t>& in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}
}  // namespace

std::vector<std::uint8_t> SWindowPlacement::ToBytes() const {
  std::vector<std::uint8_t> out;
  for (std::int32_t v : {static_cast<std::int32_t>(kPlacementSize), flags, showCmd, minX, minY,
                         maxX, maxY, left, top, right, bottom})
    Put(out, v);
  return out;
}

std::optional<SWindowPlacement> SWindowPlacement::FromBytes(
    const std::vector<std::uint8_t>& bytes) {
  // The size is tested first, so Get never reads past the end of a short or empty buffer.
  if (bytes.size() != kPlacementSize || Get(bytes, 0) != static_cast<std::int32_t>(kPlacementSize))
    return std::nullopt;
  SWindowPlacement p;
  std::int32_t* fields[] = {&p.flags, &p.showCmd, &p.minX, &p.minY,  &p.maxX,
                            &p.maxY,  &p.left,    &p.top,  &p.right, &p.bottom};
  // The fields follow the length, so field 0 is at byte 4 and field 9 at byte 40. The order must
  // match ToBytes.
  for (std::size_t i = 0; i < 10; ++i) *fields[i] = Get(bytes, 4 + 4 * i);
  return p;
}

SFirstLayout PlanFirstLayout(const std::vector<std::uint8_t>& savedPlacement) {
  SFirstLayout plan;
  plan.placement = SWindowPlacement::FromBytes(savedPlacement);
  if (plan.placement && plan.placement->showCmd == SW_SHOWMINIMIZED) {
    plan.placement->showCmd = SW_SHOWNORMAL;
    plan.resetPaneSizes = true;
  }
  return plan;
}

int LeftColumnWidth(int savedWidth, bool reset, int outerClientWidth) {
  // -1 means nothing was saved. A client width of 1000 then gives 200.
  const int width = savedWidth == -1 || reset ? outerClientWidth / 5 : savedWidth;
  return std::max(width, 0);
}

int TopRowHeight(int savedHeight, bool reset, int innerClientHeight, int sashHeight, int border) {
  // With a client height of 700, a sash of 5 and a border of 2 the default is 700 - 5 - 4 - 240 =
  // 451. A small window would go negative and is held at 0.
  const int height =
      savedHeight == -1 || reset ? innerClientHeight - sashHeight - 2 * border - 240 : savedHeight;
  return std::max(height, 0);
}

namespace {
std::string Stripped(std::string title) {
  // Every star goes, including one inside the title itself, then the blanks left at the end.
  title.erase(std::remove(title.begin(), title.end(), '*'), title.end());
  while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.pop_back();
  return title;
}
}  // namespace

void CTitleMarker::SetTitle(const std::string& title) {
  m_title = title;
  RestoreMarker();
}

void CTitleMarker::SetModifiedFlag(bool modified) {
  if (modified == m_modified) return;
  m_modified = modified;
  if (modified && m_title.find('*') == std::string::npos) m_title += " *";
  if (!modified && m_title.find('*') != std::string::npos) m_title = Stripped(m_title);
}

void CTitleMarker::StripMarker() { m_title = Stripped(m_title); }

void CTitleMarker::RestoreMarker() {
  // A star anywhere counts as the marker, so a second one is never added.
  const bool marked = m_title.find('*') != std::string::npos;
  if (m_modified && !marked) m_title += " *";
  if (!m_modified && marked) m_title = Stripped(m_title);
}

}  // namespace tide
