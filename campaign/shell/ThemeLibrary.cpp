/*
 * Answers visual-styles calls with fixed results: no theme handle, a failure code or white. The
 * out-parameters are never written, so a caller's colour or content rectangle keeps its earlier
 * value.
 */
#include "campaign/shell/ThemeLibrary.h"

namespace tide {

HTHEME CThemeLibrary::OpenThemeData(void*, const char*) const { return nullptr; }

HRESULT CThemeLibrary::GetThemeColor(HTHEME, int, int, int, COLORREF&) const {
  return kThemeFail;  // the colour is left as the caller had it
}

HRESULT CThemeLibrary::DrawThemeBackground(HTHEME, void*, int, int, const SThemeRect&,
                                           const SThemeRect*) const {
  return kThemeFail;
}

HRESULT CThemeLibrary::DrawThemeEdge(HTHEME, void*, int, int, const SThemeRect&, unsigned,
                                     unsigned, SThemeRect*) const {
  return kThemeFail;
}

HRESULT CThemeLibrary::CloseThemeData(HTHEME) const { return kThemeFail; }

COLORREF CThemeLibrary::GetThemeSysColor(HTHEME, int) const { return kThemeWhite; }

const CThemeLibrary& ThemeLibrary() {
  // Built on the first call and shared by later callers; it has no state to protect.
  static const CThemeLibrary library;
  return library;
}

}  // namespace tide
