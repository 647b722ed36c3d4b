// A caption as the screen shows it, against the same caption drawn alone
// with room above it and no clip: the window tests of the designer, the
// screen test, the run and NuvraEntry read labels, responses and block
// panes from the screen's pixels with it. An accent cut at a control's top
// shows as ink the caption alone has and the screen lacks.
#pragma once

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/controls/ResponseGeometry.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvtest {

// One caption of a control: where the control is on the screen and how its
// caption is laid out in it.
struct SShownCaption {
  std::string m_text;
  wxPoint m_at;  // the control's top left, in screen pixels
  wxSize m_size;
  CPolice m_font;
  std::uint32_t m_colour = 0;
  CRectPixels m_box;
  int m_format = 0;
};

inline int InkAboveOf(const CPolice& font) {
  wxBitmap scratch(1, 1, 24);
  wxMemoryDC dc(scratch);
  return CHTMLDrawer::InkAbove(platform::ui::CWxTextMeasurer(dc), font);
}

// A label's caption, as DrawLabel places it.
inline SShownCaption LabelCaption(const duvodi::SElementLook& look, wxPoint at, wxSize size) {
  SShownCaption c;
  c.m_text = look.m_caption;
  c.m_at = at;
  c.m_size = size;
  c.m_font = look.m_font;
  c.m_colour = look.m_textColour;
  c.m_format = look.m_textFormat;
  c.m_box = duvodi::CaptionRect(10, size.x, size.y, duvodi::MediaGetsPlayButton(look.m_mediaType),
                                InkAboveOf(look.m_font));
  return c;
}

// A response's caption, as DrawResponseLook places it; no text when the
// response draws none.
inline SShownCaption ResponseCaption(const duvodi::SResponseLook& look, wxPoint at, wxSize size) {
  SShownCaption c;
  c.m_text = duvodi::ResponseText(look.m_caption, look.m_entryCode, look.m_prefixWithCode);
  const duvodi::SResponseGeometry g =
      duvodi::ResponseGeometry(look.m_indicatorTwips, size.x, size.y, !c.m_text.empty(), look.m_alignment, look.m_style);
  if (!g.m_drawsContent) c.m_text.clear();
  c.m_at = at;
  c.m_size = size;
  c.m_font = look.m_font;
  c.m_colour = look.m_textColour;
  c.m_format = CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak | CHTMLDrawer::kVCenter;
  c.m_box = duvodi::CaptionRect(g.m_captionX, size.x, size.y, duvodi::MediaGetsPlayButton(look.m_mediaType),
                                InkAboveOf(look.m_font));
  return c;
}

inline wxImage ReadScreen(wxPoint at, wxSize size) {
  wxBitmap shot(size.x, size.y, 24);
  {
    wxScreenDC screen;
    ForgetScreenCopy(screen);
    wxMemoryDC dc(shot);
    dc.Blit(0, 0, size.x, size.y, &screen, at.x, at.y);
  }
  return shot.ConvertToImage();
}

// Until `host` stays where it is and its pixels stay as they are: a window
// manager may still be placing a window just shown.
inline void WaitStill(wxWindow& host) {
  wxImage last;
  wxPoint lastAt;
  PumpUntil([&] {
    const wxPoint at = host.GetScreenPosition();
    const wxImage now = ReadScreen(at, host.GetSize());
    const bool same = last.IsOk() && at == lastAt && now.GetSize() == last.GetSize() &&
                      std::equal(now.GetData(), now.GetData() + now.GetWidth() * now.GetHeight() * 3, last.GetData());
    last = now;
    lastAt = at;
    return same;
  }, 5000);
}

// Every shown label and response under `root`, a block's panes included.
inline void CollectLiveCaptions(wxWindow& root, std::vector<SShownCaption>& out) {
  for (wxWindow* child : root.GetChildren()) {
    if (!child->IsShownOnScreen()) continue;
    if (auto* label = dynamic_cast<duvodi::CControlStatic*>(child))
      out.push_back(LabelCaption(label->GetLook(), label->GetScreenPosition(), label->GetClientSize()));
    else if (auto* response = dynamic_cast<duvodi::CControlResponse*>(child))
      out.push_back(ResponseCaption(response->GetLook(), response->GetScreenPosition(), response->GetClientSize()));
    CollectLiveCaptions(*child, out);
  }
}


// Ink: a pixel away from the caption's background.
inline bool InkedOn(const wxImage& image, int x, int y, const wxColour& back) {
  return std::abs(image.GetRed(x, y) - back.Red()) + std::abs(image.GetGreen(x, y) - back.Green()) +
             std::abs(image.GetBlue(x, y) - back.Blue()) >
         60;
}

// The caption drawn alone by a window of `host` (shown on the same screen,
// so rendered alike), `above` pixels below the window's top, on `back`.
class CAloneCaption {
 public:
  static constexpr int kAbove = 20;
  CAloneCaption(wxWindow& host, wxPoint where) : m_window(new wxWindow(&host, wxID_ANY, where, wxSize(1, 1), wxBORDER_NONE)) {
    m_window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_window->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(m_window);
      dc.SetBackground(wxBrush(m_back));
      dc.Clear();
      const CHTMLLayout layout = CHTMLDrawer::Layout(platform::ui::CWxTextMeasurer(dc), m_caption.m_text,
                                                     m_caption.m_font, m_caption.m_colour, m_caption.m_box,
                                                     m_caption.m_format);
      for (const CHTMLPiece& p : layout.m_pieces) {
        dc.SetFont(CHTMLDrawer::MakeFont(p.m_font));
        const std::uint32_t k = p.m_font.m_colour;
        dc.SetTextForeground(wxColour(k & 0xFF, (k >> 8) & 0xFF, (k >> 16) & 0xFF));
        dc.DrawText(wxString::FromUTF8(p.m_text), m_caption.m_box.left + p.m_x, kAbove + m_caption.m_box.top + p.m_y);
      }
      ++m_painted;
    });
  }
  ~CAloneCaption() {
    m_window->Destroy();
    PumpRounds(3);
  }
  CAloneCaption(const CAloneCaption&) = delete;
  CAloneCaption& operator=(const CAloneCaption&) = delete;

  wxImage Draw(const SShownCaption& caption, const wxColour& back) {
    m_caption = caption;
    m_back = back;
    const wxSize size(caption.m_size.x, caption.m_size.y + 2 * kAbove);
    m_window->SetSize(size);
    m_window->Raise();
    m_window->Show();
    const int before = m_painted;
    m_window->Refresh();
    PumpUntil([&] { return m_painted > before; }, 3000);
    // Read until two reads agree and its corners show the background: the
    // window drawn, and nothing of its host over it.
    wxImage picture, last;
    auto clear = [&](const wxImage& image) {
      for (const wxPoint p : {wxPoint(0, 0), wxPoint(size.x - 1, 0), wxPoint(0, size.y - 1), wxPoint(size.x - 1, size.y - 1)})
        if (image.GetRed(p.x, p.y) != back.Red() || image.GetGreen(p.x, p.y) != back.Green() ||
            image.GetBlue(p.x, p.y) != back.Blue())
          return false;
      return true;
    };
    PumpUntil([&] {
      picture = ReadScreen(m_window->GetScreenPosition(), size);
      const bool same = last.IsOk() && clear(picture) &&
                        std::equal(picture.GetData(), picture.GetData() + size.x * size.y * 3, last.GetData());
      last = picture;
      return same;
    }, 3000);
    return picture;
  }

 private:
  wxWindow* m_window;
  SShownCaption m_caption;
  wxColour m_back;
  int m_painted = 0;
};

// What is wrong with `c` as `shown` (the control's pixels) holds it; empty
// when the control shows its caption's ink exactly as the caption drawn
// alone, no row of it above the control.
inline std::string CaptionFault(const SShownCaption& c, const wxImage& shown, CAloneCaption& alone) {
  if (c.m_text.empty() || c.m_size.x < 24 || c.m_size.y < 4) return "";
  // The background: the control's right margin, beside the caption box.
  const wxColour back(shown.GetRed(c.m_size.x - 5, c.m_size.y / 2), shown.GetGreen(c.m_size.x - 5, c.m_size.y / 2),
                      shown.GetBlue(c.m_size.x - 5, c.m_size.y / 2));
  const wxImage picture = alone.Draw(c, back);
  constexpr int kAbove = CAloneCaption::kAbove;
  const int left = std::max(0, c.m_box.left), right = std::min(c.m_size.x, c.m_box.right);
  int reach = -1;
  for (int y = 0; y < picture.GetHeight() && reach < 0; ++y)
    for (int x = left; x < right && reach < 0; ++x)
      if (InkedOn(picture, x, y, back)) reach = y;
  if (reach < 0) return "no ink in its box";
  std::ostringstream fault;
  if (reach < kAbove) fault << "inks " << kAbove - reach << " pixels above its control; ";
  int unlike = 0, firstUnlike = -1;
  for (int y = 0; y < c.m_size.y; ++y) {
    // A border across the box is the control's, not the caption's.
    bool across = true;
    for (int x = left; x < right && across; ++x) across = InkedOn(shown, x, y, back);
    if (across) continue;
    for (int x = left; x < right; ++x)
      if (InkedOn(shown, x, y, back) != InkedOn(picture, x, y + kAbove, back)) {
        ++unlike;
        if (firstUnlike < 0) firstUnlike = y;
      }
  }
  if (unlike > 0)
    fault << unlike << " pixels unlike the caption alone, the first at row " << firstUnlike << " (ink from row "
          << reach - kAbove << "); ";
  return fault.str();
}

// Each caption's fault, "<text>: <fault>", over all of `captions` once the
// screen under `host` is still; `seen` gathers the texts checked. The
// captions are read first, then drawn alone at `where` in `host`; they
// are collected once `host` is still (WaitStill).
inline std::vector<std::string> CaptionFaults(const std::vector<SShownCaption>& captions, wxWindow& host,
                                              std::vector<std::string>* seen = nullptr, wxPoint where = wxPoint(0, 0)) {
  WaitStill(host);
  std::vector<wxImage> shots;
  for (const SShownCaption& c : captions) shots.push_back(ReadScreen(c.m_at, c.m_size));
  std::vector<std::string> faults;
  CAloneCaption alone(host, where);
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const SShownCaption& c = captions[i];
    if (c.m_text.empty()) continue;
    if (seen) seen->push_back(c.m_text);
    const std::string fault = CaptionFault(c, shots[i], alone);
    if (!fault.empty()) faults.push_back("\"" + c.m_text + "\": " + fault);
  }
  return faults;
}

// The paint events the toolkit hands to `host` and the windows inside it,
// counted by window.
class CPaintCount : public wxEventFilter {
 public:
  explicit CPaintCount(wxWindow& host) : m_host(host) { wxEvtHandler::AddFilter(this); }
  ~CPaintCount() override { wxEvtHandler::RemoveFilter(this); }
  CPaintCount(const CPaintCount&) = delete;
  CPaintCount& operator=(const CPaintCount&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_PAINT)
      for (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject()); w; w = w->GetParent())
        if (w == &m_host) {
          ++m_counts[event.GetEventObject()];
          break;
        }
    return Event_Skip;
  }

  // Until `host` and every window inside it that has painted before have
  // painted again since `host` was refreshed: what the caption drawn alone
  // covered is drawn anew, and a screen just shown has had its first paint.
  void RepaintAndWait() {
    const std::map<wxObject*, int> before = m_counts;
    m_host.Refresh();
    PumpUntil([&] {
      const auto painted = [&](wxObject* w) {
        const auto was = before.find(w);
        const auto now = m_counts.find(w);
        return now != m_counts.end() && (was == before.end() || now->second > was->second);
      };
      if (!painted(&m_host)) return false;
      for (const auto& [w, count] : before)
        if (w != &m_host && IsShownInside(w) && !painted(w)) return false;
      return true;
    }, 5000);
  }

 private:
  // A window that painted once may have gone since, or be hidden.
  bool IsShownInside(wxObject* object) const {
    for (wxWindow* w : AllInside(m_host))
      if (w == object) return w->IsShownOnScreen();
    return false;
  }
  static std::vector<wxWindow*> AllInside(wxWindow& root) {
    std::vector<wxWindow*> all;
    for (wxWindow* child : root.GetChildren()) {
      all.push_back(child);
      const std::vector<wxWindow*> below = AllInside(*child);
      all.insert(all.end(), below.begin(), below.end());
    }
    return all;
  }

  wxWindow& m_host;
  std::map<wxObject*, int> m_counts;
};

// The faults of the captions `collect` gives once `host` is painted and
// still. A read that meets the screen while it still changes (a window
// placed late, a repaint) is read again, twice at most: a caption cut on
// screen is cut every time. Each read waits for `host` to have painted
// after a refresh, since the caption drawn alone of the read before lay
// over its top left until then.
inline std::vector<std::string> StillCaptionFaults(wxWindow& host,
                                                   const std::function<std::vector<SShownCaption>()>& collect,
                                                   std::vector<std::string>* seen = nullptr) {
  std::vector<std::string> faults;
  CPaintCount paints(host);
  for (int attempt = 0; attempt < 3; ++attempt) {
    paints.RepaintAndWait();
    WaitStill(host);
    std::vector<std::string> texts;
    faults = CaptionFaults(collect(), host, &texts);
    if (seen) *seen = texts;
    if (faults.empty()) break;
  }
  return faults;
}

// Pairs of rectangles that meet, named by their indices.
inline std::vector<std::string> Overlaps(const std::vector<wxRect>& rects) {
  std::vector<std::string> meeting;
  for (std::size_t a = 0; a < rects.size(); ++a)
    for (std::size_t b = a + 1; b < rects.size(); ++b)
      if (rects[a].Intersects(rects[b]))
        meeting.push_back(std::to_string(a) + " and " + std::to_string(b));
  return meeting;
}

}  // namespace nuvtest
