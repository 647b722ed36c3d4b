// What the screen view's source files share: the look generation gives an
// element, the texts of the messages several commands show, and the
// screen's own text measure.
#pragma once

#include <wx/dcscreen.h>

#include <functional>
#include <string_view>
#include <utility>

#include "authoring/screens/designer/StylesLayout.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/TextMeasurer.h"

namespace duvodi::screen_view {

// The border, font, HTML fragments and colours the group's settings give an
// element of generation kind `kind`.
inline void ApplyGeneratedLook(CElement& element, const CGenerationSettings& settings, int kind) {
  element.m_border = settings.GetGenerationBorderStyle(kind);
  element.m_police = settings.GetPolice(kind);
  element.SetHTMLCell(settings.GetGenerationHTMLCell(kind));
  element.SetHTMLBefore(settings.GetGenerationHTMLBefore(kind));
  element.SetHTMLAfter(settings.GetGenerationHTMLAfter(kind));
  element.SetHTMLControl(settings.GetGenerationHTMLControl(kind));
  element.SetHTMLLine(settings.GetGenerationHTMLLine(kind));
  element.m_transparent = settings.IsGenerationControlTransparent(kind) ? 1 : 0;
  element.m_backColour = settings.GetGenerationControlBackColour(kind);
  element.m_textColour = settings.GetGenerationControlForeColour(kind);
}

// Runs its action when the scope ends, whichever way it ends.
class CAtScopeEnd {
 public:
  explicit CAtScopeEnd(std::function<void()> action) : m_action(std::move(action)) {}
  ~CAtScopeEnd() { m_action(); }
  CAtScopeEnd(const CAtScopeEnd&) = delete;
  CAtScopeEnd& operator=(const CAtScopeEnd&) = delete;

 private:
  std::function<void()> m_action;
};

inline constexpr const char* kPasteRefused = "Impossible de coller";
inline constexpr unsigned kIdsSplitRefused = 63463, kIdsSplitCaption = 63464;
inline constexpr const char* kNoAnswerRefused = "La question doit autoriser les non-r\xC3\xA9ponses !";
inline constexpr const char* kNoAnswerTwice =
    "Il y a d\xC3\xA9j\xC3\xA0 un contr\xC3\xB4le \"Non-R\xC3\xA9ponse\" pour cette question !";
inline constexpr const char* kNeedsResponses = "La question doit-\xC3\xAAtre \xC3\xA0 modalit\xC3\xA9s";
inline constexpr const char* kFilterTwice =
    "Il y a d\xC3\xA9j\xC3\xA0 un contr\xC3\xB4le filtre pour cette question !";

// Captions measured as the live label lays them out, with the screen's
// own text measure.
class CLabelCaptionMeasure : public CCaptionMeasure {
 public:
  explicit CLabelCaptionMeasure(wxDC& dc) : m_measurer(dc) {}
  SSize Layout(const std::string& text, const CPolice& font, std::uint32_t colour, const CRectPixels& box) const override {
    const auto laid = CHTMLDrawer::Layout(m_measurer, text, font, colour, box, CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak);
    return {laid.m_width, laid.m_height};
  }
  int InkAbove(const CPolice& font) const override { return CHTMLDrawer::InkAbove(m_measurer, font); }

 private:
  platform::ui::CWxTextMeasurer m_measurer;
};

// Caption heights as the screens show them.
class CScreenTextHeights : public CTextHeightSource {
 public:
  int FindHeight(std::string_view text, const CPolice& font,
                 const CRectPixels& rect) const override {
    wxScreenDC dc;
    platform::ui::CWxTextMeasurer measurer(dc);
    return CHTMLDrawer::FindHeight(measurer, text, font, rect);
  }
  int FindWordWidth(std::string_view text, const CPolice& font) const override {
    wxScreenDC dc;
    platform::ui::CWxTextMeasurer measurer(dc);
    return CHTMLDrawer::Layout(measurer, text, font, 0, CRectPixels{0, 0, 1, 1 << 16}).m_width;
  }
  int InkAbove(const CPolice& font) const override {
    wxScreenDC dc;
    return CHTMLDrawer::InkAbove(platform::ui::CWxTextMeasurer(dc), font);
  }
};

}  // namespace duvodi::screen_view
