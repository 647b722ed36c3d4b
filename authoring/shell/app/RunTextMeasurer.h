// The screen's measure of text, as platform::ui::CWxTextMeasurer gives it on
// a screen context, for one run of the screen generator or of its check: a
// font of a pixel size costs the toolkit a search of its point sizes, and a
// run measures the same words thousands of times, so the fonts and the
// extents are kept for as long as the measurer lives.
#pragma once

#include <wx/dcscreen.h>
#include <wx/font.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/ui/TextMeasurer.h"

namespace duvodi {

class CRunTextMeasurer : public platform::ui::CTextMeasurer {
 public:
  platform::ui::CTextExtent Measure(std::string_view text, const platform::ui::CTextFont& font) const override;
  int InkAbove(const platform::ui::CTextFont& font) const override { return platform::ui::DrawnInkAbove(font); }

 private:
  struct Face {
    wxFont font;
    std::map<std::string, platform::ui::CTextExtent, std::less<>> extents;
  };
  Face& FaceOf(const platform::ui::CTextFont& font) const;

  mutable wxScreenDC m_dc;
  mutable std::map<std::tuple<std::string, double, bool, bool, bool>, Face> m_faces;
};

}  // namespace duvodi
