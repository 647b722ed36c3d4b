// The visual-styles functions that painting code may call. There is no
// theme library to load here, so every function gives its fixed answer for
// a missing library and painting takes its plain path.
#pragma once

#include <cstdint>

namespace tide {

using HTHEME = void*;
using HRESULT = std::int32_t;
using COLORREF = std::uint32_t;
inline constexpr HRESULT kThemeFail = static_cast<HRESULT>(0x80004005u);  // E_FAIL
inline constexpr COLORREF kThemeWhite = 0x00FFFFFFu;                     // RGB(255, 255, 255)

struct SThemeRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class CThemeLibrary {
 public:
  // Whether the library was found (never, on this system).
  bool IsLoaded() const { return false; }

  bool IsAppThemed() const { return false; }
  bool IsThemeActive() const { return false; }
  HTHEME OpenThemeData(void* window, const char* classList) const;
  HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF& colour) const;
  HRESULT DrawThemeBackground(HTHEME theme, void* deviceContext, int part, int state,
                              const SThemeRect& rect, const SThemeRect* clip) const;
  HRESULT DrawThemeEdge(HTHEME theme, void* deviceContext, int part, int state,
                        const SThemeRect& rect, unsigned edge, unsigned flags,
                        SThemeRect* contentRect) const;
  HRESULT CloseThemeData(HTHEME theme) const;
  COLORREF GetThemeSysColor(HTHEME theme, int colourId) const;
};

// The process-wide instance.
const CThemeLibrary& ThemeLibrary();

}  // namespace tide
