/*
 * Draws a preview of an element without creating its control. LooksOf first copies the element's
 * settings into plain look structures; DrawTracker then maps the element kind to a tracker kind
 * and passes the matching look to one drawing function. The drawing functions work from (0, 0),
 * which lets the response block reuse the label and response drawing for its cells by moving the
 * device origin. Caption layouts are kept by the caller or in the block layout, while media icons
 * are shared by all previews.
 */
#include "authoring/screens/controls/ElementPreview.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>
#include <map>
#include <utility>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlMedia.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

namespace {

wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Alignment 1 centres, 2 aligns right, and any other value falls back to left. Word breaking is on
// in every case.
int TextFormatOf(std::int16_t alignment) {
  const int h = alignment == 1 ? CHTMLDrawer::kCenter : alignment == 2 ? CHTMLDrawer::kRight : CHTMLDrawer::kLeft;
  return h | CHTMLDrawer::kWordBreak;
}

// Edges as one-pixel fills: lines would be smoothed across two pixels.
void Bevel(wxDC& dc, const wxRect& r, const wxColour& topLeft, const wxColour& bottomRight) {
  // An empty rectangle has no edges to draw. For the others GetRight() and GetBottom() are
  // inclusive, so x = 0 with width 10 puts the right edge on pixel 9, still inside.
  if (r.width <= 0 || r.height <= 0) return;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(topLeft));
  dc.DrawRectangle(r.x, r.y, r.width, 1);
  dc.DrawRectangle(r.x, r.y, 1, r.height);
  dc.SetBrush(wxBrush(bottomRight));
  dc.DrawRectangle(r.x, r.GetBottom(), r.width, 1);
  dc.DrawRectangle(r.GetRight(), r.y, 1, r.height);
}

void Sunken(wxDC& dc, const wxRect& r) {
  Bevel(dc, r, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW),
        wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
}

void Raised(wxDC& dc, const wxRect& r) {
  Bevel(dc, r, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT),
        wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
}

void Fill(wxDC& dc, const wxRect& r, const wxColour& colour) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(colour));
  dc.DrawRectangle(r);
}

// Drawn once: a paint would otherwise draw every icon again.
const wxBitmap& Icon(MediaIcon icon, int size) {
  static std::map<std::pair<int, int>, const wxBitmap*> icons;
  // The reference is to the map's own slot, which starts out null, so the assignment below fills
  // the cache. The bitmaps are held by pointer and never deleted here, so a returned reference
  // stays valid while other icons are added.
  const wxBitmap*& made = icons[{static_cast<int>(icon), size}];
  if (!made) made = new wxBitmap(DrawMediaIcon(icon, size));
  return *made;
}

// The play icon of a sound or an animation, where the live control puts its play button.
void DrawMediaMark(wxDC& dc, const wxSize& size, int mediaType) {
  if (!MediaGetsPlayButton(mediaType)) return;
  const CRectPixels r = PlayButtonRect(size.x, size.y);
  dc.DrawBitmap(Icon(MediaIcon::kPlay, r.Width()), r.left, r.top, true);
}

// A box of `box` with the drop-down arrow on its last pixels.
void DrawComboBox(wxDC& dc, const wxRect& box, const wxColour& back) {
  Fill(dc, box, back);
  Sunken(dc, box);
  // A box narrower than the arrow becomes all arrow. In a box at 0 of width 100, GetRight() is 99,
  // so the arrow starts at 99 + 1 - 16 = 84 and covers pixels 84 to 99.
  const int arrow = std::min(kComboArrowWidth, box.width);
  const wxRect button(box.GetRight() + 1 - arrow, box.y, arrow, box.height);
  wxRect face = button;
  // The face is one pixel smaller on each side, which leaves the sunken edge of the box visible
  // around it.
  face.Deflate(1);
  Fill(dc, face, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  Raised(dc, face);
  const int cx = button.x + button.width / 2, cy = box.y + box.height / 2;
  // Only the brush is set: Fill has already left the transparent pen in place, so the triangle
  // gets no outline.
  dc.SetBrush(*wxBLACK_BRUSH);
  const wxPoint triangle[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
  dc.DrawPolygon(3, triangle);
}

}  // namespace

// Gathers the element's settings into the three looks, whichever kind the element has; the kind
// matters only later, in DrawTracker. The questionnaire may be null, in which case the look keeps
// media type -1 and no picture.
SElementLooks LooksOf(const CElement& e, int index, const CQuestionnaire* questionnaire,
                      const std::function<wxBitmap(int resource)>& picture) {
  SElementLooks looks;
  SElementLook& look = looks.m_element;
  look.m_backColour = e.m_backColour;
  look.m_textColour = e.m_textColour;
  look.m_transparent = e.m_transparent != 0;
  look.m_borderStyle = e.m_border;
  look.m_caption = e.GetLibelle();
  look.m_font = e.m_police;
  look.m_textFormat = TextFormatOf(e.m_alignment);
  look.m_stretch = e.m_stretch;
  look.m_keepProportions = e.m_keepRatio;
  look.m_imageAlignment = e.m_justification;
  const int resource = e.GetResource();
  // An index outside the questionnaire's resources is treated like no resource at all.
  if (resource >= 0 && questionnaire && resource < questionnaire->GetResourceCount()) {
    look.m_mediaType = questionnaire->GetResource(resource).GetType();
    // The callback is asked only for picture resources, and it is tested first because calling an
    // empty std::function throws.
    if (look.m_mediaType == CMediaResource::kPicture && picture) look.m_picture = picture(resource);
  }
  looks.m_entry.m_backColour = e.m_backColour;
  looks.m_entry.m_textColour = e.m_textColour;
  looks.m_entry.m_font = e.m_police;
  SResponseLook& r = looks.m_response;
  r.m_style = e.m_responseStyle;
  r.m_textColour = e.m_textColour;
  r.m_backColour = e.m_backColour;
  r.m_readOnly = e.m_readOnly;
  r.m_prefixWithCode = e.m_showEntryCode;
  // From here on several fields are copied from the element look, so this part must stay after the
  // caption, picture and media type have been filled in.
  r.m_caption = look.m_caption;
  r.m_entryCode = e.m_codeSaisie;
  r.m_font = e.m_police;
  r.m_picture = look.m_picture;
  r.m_stretch = look.m_stretch;
  r.m_keepProportions = look.m_keepProportions;
  r.m_imageAlignment = look.m_imageAlignment;
  r.m_mediaType = look.m_mediaType;
  r.m_elementIndex = index;
  r.m_alignment = e.m_alignment;
  return looks;
}

// Several element kinds share one tracker. A kind that is not listed gives kNone, for which
// DrawTracker draws nothing.
TrackerKind TrackerKindOf(std::int16_t kind) {
  switch (kind) {
    case kElemLabel: return TrackerKind::kStatic;
    case kElemSingle:
    case kElemMultiple:
    case kElemNoAnswerButton: return TrackerKind::kResponse;
    case kElemNumeric:
    case kElemOpen:
    case kElemRank:
    case kElemDate:
    case kElemTime:
    case kElemFastFinder:
    case kElemResponseFilter: return TrackerKind::kEdit;
    case kElemOtherCombo:
    case kElemResponseCombo:
    case kElemHierarchicalCombo: return TrackerKind::kCombo;
    case kElemResponseList:
    case kElemHierarchicalList: return TrackerKind::kList;
    case kElemGauge: return TrackerKind::kGauge;
    case kElemRecording: return TrackerKind::kRecording;
    case kElemGeoButton:
    case kElemActionButton:
    case kElemPictureCapture:
    case kElemVideoCapture:
    case kElemSoundCapture: return TrackerKind::kButton;
    case kElemStopwatch: return TrackerKind::kStopWatch;
    case kElemResponseBlock: return TrackerKind::kResponseBlock;
    case kElemBroadcast: return TrackerKind::kBroadcast;
    default: return TrackerKind::kNone;
  }
}

// The kinds with a sample are the ones TrackerKindOf maps to kEdit. A new edit kind has to be
// added in both places: without a sample its field is drawn empty.
const char* TrackerSampleText(std::int16_t kind) {
  switch (kind) {
    case kElemNumeric: return "99999";
    case kElemRank: return "999";
    case kElemDate: return "01/01/2001";
    case kElemTime: return "12:00";
    case kElemOpen:
    case kElemFastFinder:
    case kElemResponseFilter: return "Abcde";
    default: return nullptr;
  }
}

void DrawStaticTracker(wxDC& dc, const wxSize& size, const SElementLook& look, SCaptionCache* cache) {
  const bool media = MediaGetsPlayButton(look.m_mediaType);
  // The media flag goes into the caption's rectangle, and the mark is drawn last so that the
  // label's background cannot cover it.
  DrawLabel(dc, size, look, media, cache);
  DrawMediaMark(dc, size, look.m_mediaType);
}

void DrawResponseTracker(wxDC& dc, const wxSize& size, const SResponseLook& look, SCaptionCache* cache) {
  // Drawn ticked: a response tells itself from a label at a glance.
  const bool media = MediaGetsPlayButton(look.m_mediaType);
  DrawResponseLook(dc, size, look, true, media, cache);
  DrawMediaMark(dc, size, look.m_mediaType);
}

void DrawEditTracker(wxDC& dc, const wxSize& size, const SElementLook& element, const char* sample,
                     SCaptionCache* cache) {
  // The entry as the live field shows it: filled, sunken, the sample as the value.
  SElementLook look = element;
  // Works on a copy: the element's own transparency and border style are overridden for the
  // preview, while its colours and font still apply.
  look.m_transparent = false;
  look.m_borderStyle = 2;
  DrawElementBackground(dc, size, look);
  // The text starts 2 pixels from the left, against 10 for a label, and never makes room for a
  // play button.
  if (sample) DrawElementCaption(dc, look, size, 2, sample, false, cache);
}

// Only the closed box is drawn, at the top of the element. An element of 100 x 60 gets a box of
// 100 x 17 and the rest is left untouched; one lower than 17 pixels gets a box of its own height.
void DrawComboTracker(wxDC& dc, const wxSize& size, const SElementLook& look) {
  // Filled even when transparent, as the live box is.
  DrawComboBox(dc, wxRect(0, 0, size.x, std::min(kComboBoxHeight, size.y)), FromRgb(look.m_backColour));
}

void DrawListTracker(wxDC& dc, const wxSize& size, const SElementLook& look) {
  Fill(dc, wxRect(size), FromRgb(look.m_backColour));
  Sunken(dc, wxRect(size));
}

// A gauge shows only its background and border here, so a transparent one without a border draws
// nothing.
void DrawGaugeTracker(wxDC& dc, const wxSize& size, const SElementLook& look) {
  DrawElementBackground(dc, size, look);
}

void DrawButtonTracker(wxDC& dc, const wxSize& size, const SElementLook& look) {
  Fill(dc, wxRect(size), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawLabel(wxString::FromUTF8(look.m_caption), wxRect(size), wxALIGN_CENTRE);
  // The edges come after the caption, so a text too long for the button cannot overwrite them.
  Raised(dc, wxRect(size));
}

void DrawStopWatchTracker(wxDC& dc, const wxSize& size, const SElementLook& look) {
  Fill(dc, wxRect(size), FromRgb(look.m_backColour));
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  dc.SetTextForeground(FromRgb(look.m_textColour));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawLabel(kStopWatchSample, wxRect(size), wxALIGN_CENTRE);
}

// The size is ignored: the icons keep their 32 pixels, the second starting at x = 32, and anything
// beyond the element is left to the caller's clipping.
void DrawMediaTracker(wxDC& dc, const wxSize&, const SElementLook&, bool recording) {
  dc.DrawBitmap(Icon(recording ? MediaIcon::kRecord : MediaIcon::kPlay, kMediaIconSize), 0, 0, true);
  dc.DrawBitmap(Icon(MediaIcon::kStop, kMediaIconSize), kMediaIconSize, 0, true);
}

void DrawResponseBlockTracker(wxDC& dc, const wxSize& size, const SElementLook& look, const SBlockLayout* layout) {
  if (!look.m_transparent) Fill(dc, wxRect(size), FromRgb(look.m_backColour));
  // The live block's simple border.
  Bevel(dc, wxRect(size), *wxBLACK, *wxBLACK);
  if (!layout) return;
  // The caller's origin is saved because each cell is drawn with the origin moved to its own top
  // left corner. It has to be put back after the loop, or whatever is drawn next would be
  // displaced.
  const wxPoint origin = dc.GetDeviceOrigin();
  // One caption cache per pane, kept in the layout from one paint to the next. Resizing to an
  // unchanged count keeps the existing entries, so their layouts are reused.
  layout->m_captions.resize(layout->m_panes.size());
  // The loop stops at the shorter of panes and rectangles. Cells are read with the same index and
  // no test, so the layout must hold a cell for each index reached.
  for (std::size_t i = 0; i < layout->m_panes.size() && i < layout->m_rects.size(); ++i) {
    const SBlockPane& pane = layout->m_panes[i];
    const SBlockCell& cell = layout->m_cells[i];
    const CRectPixels& r = layout->m_rects[i];
    if (!pane.m_hasControl || r.Width() <= 0 || r.Height() <= 0) continue;
    const wxSize cellSize(r.Width(), r.Height());
    // Cell rectangles count from inside the block's border, hence the added border width. The
    // offset always starts from the saved origin, so cells do not accumulate each other's shifts.
    dc.SetDeviceOrigin(origin.x + kBlockBorder + r.left, origin.y + kBlockBorder + r.top);
    switch (pane.m_kind) {
      case kElemLabel:
        DrawLabel(dc, cellSize, BlockLabelLook(cell), false, &layout->m_captions[i]);
        break;
      case kElemSingle:
      case kElemMultiple:
      case kElemNoAnswerButton:
        // The pane index serves as the response's element index. The responses are ticked, as in
        // DrawResponseTracker, and have no play button.
        DrawResponseLook(dc, cellSize, BlockResponseLook(cell, pane, static_cast<int>(i)), true, false,
                         &layout->m_captions[i]);
        break;
      case kElemNumeric:
      case kElemOpen:
      case kElemRank: {
        // The entry field is computed in the cell's own coordinates, since the origin already sits
        // at the cell's corner. It is filled and sunken but shows no sample text.
        const CRectPixels f = BlockEntryRect(CRectPixels{0, 0, r.Width(), r.Height()});
        const wxRect field(f.left, f.top, f.Width(), f.Height());
        Fill(dc, field, FromRgb(cell.m_backColour));
        Sunken(dc, field);
        break;
      }
      case kElemResponseCombo: {
        // Unlike a combo element of its own, this one is centred vertically: in a row 41 pixels
        // high the box is 17 high and starts at (41 - 17) / 2 = 12.
        const int h = std::min(kComboBoxHeight, r.Height());
        DrawComboBox(dc, wxRect(0, (r.Height() - h) / 2, r.Width(), h), FromRgb(cell.m_backColour));
        break;
      }
      default:
        break;
    }
  }
  dc.SetDeviceOrigin(origin.x, origin.y);
}

// The cache is used only by the static, response and edit trackers. The response block ignores it
// and uses the caches in its layout, and `block` matters to that tracker alone.
void DrawTracker(wxDC& dc, std::int16_t kind, const wxSize& size, const SElementLooks& looks, SCaptionCache* cache,
                 const SBlockLayout* block) {
  switch (TrackerKindOf(kind)) {
    case TrackerKind::kStatic: DrawStaticTracker(dc, size, looks.m_element, cache); break;
    case TrackerKind::kResponse: DrawResponseTracker(dc, size, looks.m_response, cache); break;
    case TrackerKind::kEdit: DrawEditTracker(dc, size, looks.m_element, TrackerSampleText(kind), cache); break;
    case TrackerKind::kCombo: DrawComboTracker(dc, size, looks.m_element); break;
    case TrackerKind::kList: DrawListTracker(dc, size, looks.m_element); break;
    case TrackerKind::kGauge: DrawGaugeTracker(dc, size, looks.m_element); break;
    case TrackerKind::kRecording: DrawMediaTracker(dc, size, looks.m_element, true); break;
    case TrackerKind::kButton: DrawButtonTracker(dc, size, looks.m_element); break;
    case TrackerKind::kStopWatch: DrawStopWatchTracker(dc, size, looks.m_element); break;
    case TrackerKind::kResponseBlock: DrawResponseBlockTracker(dc, size, looks.m_element, block); break;
    case TrackerKind::kBroadcast: DrawMediaTracker(dc, size, looks.m_element, false); break;
    case TrackerKind::kNone: break;
  }
}

}  // namespace duvodi
