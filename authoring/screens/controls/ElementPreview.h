// What an element looks like, for the live screen's controls and for the
// designer's trackers alike: one function reads an element's look, and one
// drawing function per tracker kind draws the element without a window, as
// its live control shows it (sample texts stand for entered values, the
// responses are drawn ticked). The response block's preview lays its panes
// out with the live block's own layout (ControlResponseBlock.h).
#pragma once

#include <wx/bitmap.h>

#include <cstdint>
#include <functional>
#include <string>

#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlStatic.h"

class CElement;
class CQuestionnaire;
class wxDC;

namespace duvodi {

struct SBlockLayout;

// The looks an element's control is made with.
struct SElementLooks {
  SElementLook m_element;
  SResponseLook m_response;
  SEntryLook m_entry;
};
// `picture` gives a picture resource's bitmap (none: no picture is drawn).
SElementLooks LooksOf(const CElement& element, int index, const CQuestionnaire* questionnaire,
                      const std::function<wxBitmap(int resource)>& picture);

enum class TrackerKind {
  kNone,
  kStatic,
  kResponse,
  kEdit,
  kCombo,
  kList,
  kGauge,
  kRecording,
  kButton,
  kStopWatch,
  kResponseBlock,
  kBroadcast
};
// The tracker of an element kind; kNone outside 1 to 26.
TrackerKind TrackerKindOf(std::int16_t kind);
// The text an entry tracker shows ("99999", "Abcde", "01/01/2001"...), or null.
const char* TrackerSampleText(std::int16_t kind);
// The stopwatch's counter before it starts.
inline constexpr const char* kStopWatchSample = "00:00.000";
// The combo's box height and its arrow's width.
inline constexpr int kComboBoxHeight = 17, kComboArrowWidth = 16;
// The broadcast and recording icons: two of 32 x 32 side by side.
inline constexpr int kMediaIconSize = 32;

// Each draws the element in (0, 0, size), clipped there by the caller.
void DrawStaticTracker(wxDC& dc, const wxSize& size, const SElementLook& look, SCaptionCache* cache = nullptr);
void DrawResponseTracker(wxDC& dc, const wxSize& size, const SResponseLook& look, SCaptionCache* cache = nullptr);
void DrawEditTracker(wxDC& dc, const wxSize& size, const SElementLook& look, const char* sample,
                     SCaptionCache* cache = nullptr);
void DrawComboTracker(wxDC& dc, const wxSize& size, const SElementLook& look);
void DrawListTracker(wxDC& dc, const wxSize& size, const SElementLook& look);
void DrawGaugeTracker(wxDC& dc, const wxSize& size, const SElementLook& look);
void DrawButtonTracker(wxDC& dc, const wxSize& size, const SElementLook& look);
void DrawStopWatchTracker(wxDC& dc, const wxSize& size, const SElementLook& look);
// Broadcast: play then stop; recording: record then stop.
void DrawMediaTracker(wxDC& dc, const wxSize& size, const SElementLook& look, bool recording);
// The block's frame, then each pane as the live block's child shows it.
// Without a layout (its question is unknown) only the frame.
void DrawResponseBlockTracker(wxDC& dc, const wxSize& size, const SElementLook& look, const SBlockLayout* layout);

// The drawing of `kind` with the element's looks.
void DrawTracker(wxDC& dc, std::int16_t kind, const wxSize& size, const SElementLooks& looks,
                 SCaptionCache* cache = nullptr, const SBlockLayout* block = nullptr);

}  // namespace duvodi
