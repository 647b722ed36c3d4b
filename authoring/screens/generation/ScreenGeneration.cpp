/*
 * Builds the screens of a screen group from its questions, laid out and styled by the group's
 * settings. GenerateAll walks the groups, GenerateGroup the visible questions, and
 * GenerateQuestionScreen picks a layout by question type and returns the new screen's index, or -1
 * for none. As a rule an Add method creates an element, styles it, sets its rectangle, grows it to
 * its text where needed, then gives it to the screen and moves y below it.
 * GenerateFromExistingGroup copies another group's screens instead. m_settings is borrowed for one
 * group or one copied screen, and the styling methods need it set.
 */
#include "authoring/screens/generation/ScreenGeneration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ResponseGeometry.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {
// As the live screen draws them: a label's caption starts 10 pixels in, a
// response's indicator is 200 twips wide.
constexpr int kLabelCaptionLeft = 10;
constexpr int kResponseIndicatorTwips = 200;
}  // namespace


namespace {
constexpr unsigned IDS_OTHER_SPECIFY = 63482;
constexpr unsigned IDS_NO_ANSWER = 63483;
// Short names for the control types that index the generation settings: each selects one set of
// font, colours, size and HTML fragments.
constexpr int kScreen = GenerationScreen, kCaption = GenerationCaption, kResponse = GenerationResponse,
              kOpen = GenerationOpen, kNumeric = GenerationNumerical, kLabel = GenerationLabel,
              kCombo = GenerationCombo, kButton = VorcallButton;

// The string table comes first; the fallback keeps a caption from being blank when the table gives
// an empty string.
std::string Text(unsigned id, const char* fallback) {
  std::string t = platform::strings::LoadString(id);
  return t.empty() ? fallback : t;
}
}  // namespace

// A null questionnaire is accepted here, and CopyScreen and ApplyPresentation then use -1 as the
// resource. Generating screens from questions needs a real one.
CScreenGeneration::CScreenGeneration(CQuestionnaire* questionnaire, const CTextHeightSource& heights)
    : m_questionnaire(questionnaire), m_heights(heights) {
  if (m_questionnaire != nullptr) m_questionnaire->PreparerSaisie();
}

CScreenGeneration::~CScreenGeneration() = default;

// Copies the look of control type t from the settings to the element, leaving out the groups named
// in skip. It never touches m_rect, which is why CopyScreen can restyle an element without moving
// it. Callers that want a fixed value in a field set here must assign it after this call, or the
// settings replace it.
void CScreenGeneration::ApplyPresentation(CElement& e, int t, unsigned skip) const {
  const CGenerationSettings& s = *m_settings;
  e.m_border = s.GetGenerationBorderStyle(t);
  e.m_police = s.GetPolice(t);
  if (!(skip & kSkipHtmlWrap)) {
    e.SetHTMLCell(s.GetGenerationHTMLCell(t));
    e.SetHTMLBefore(s.GetGenerationHTMLBefore(t));
    e.SetHTMLAfter(s.GetGenerationHTMLAfter(t));
  }
  e.m_transparent = s.IsGenerationControlTransparent(t) ? 1 : 0;
  e.m_backColour = s.GetGenerationControlBackColour(t);
  e.m_textColour = s.GetGenerationControlForeColour(t);
  if (!(skip & kSkipAutoHeight)) e.m_auto = s.IsEditAutoHeight(t);
  e.SetHTMLControl(s.GetGenerationHTMLControl(t));
  e.SetHTMLLine(s.GetGenerationHTMLLine(t));
  if (!(skip & kSkipInputType)) e.SetHTMLInputType(s.GetGenerationHTMLInputType(t));
  if (!(skip & kSkipMedia)) {
    // A path that matches no resource gives a negative index, as does having no questionnaire. The
    // picture and playback fields below are then left as they were in the element. An index of
    // zero or more also proves that m_questionnaire is not null for the next lookup.
    int resource = m_questionnaire != nullptr ? m_questionnaire->FindResourceByPath(s.GetResource(t)) : -1;
    e.SetResource(resource);
    if (resource >= 0) {
      if (m_questionnaire->GetResource(resource).GetType() == CMediaResource::kPicture) {
        e.m_stretch = s.IsStretch(t);
        e.m_keepRatio = s.IsKeepRatio(t);
        e.m_justification = static_cast<std::int16_t>(s.GetPositionBitmap(t));
      } else {
        e.m_fullScreen = s.IsFullScreen(t);
        e.m_repeatCount = s.GetPlayCount(t);
        e.m_startWhenLoaded = s.IsStartOnLoad(t);
      }
    }
    e.m_dynamicResource = s.GetDynamicCode(t);
    e.m_errorControl = s.IsGenerationErrorControl(t);
    e.m_htmlFont = s.IsGenerationHTMLFont(t);
  }
  if (!(skip & kSkipEditSize)) {
    e.m_lines = s.GetEditHeight(t);
    e.m_columns = s.GetEditWidth(t);
  }
}

// Grows the element until its text fits, first in width, then in height. The width step has to
// come first because the wrapped height depends on it. indent is the left margin of the first
// height measure, liveLeft the caption's start in the live control; both are in pixels, while
// m_rect is in twips. The font must already be applied, since each measure reads m_police.
void CScreenGeneration::FitHeightToText(int indent, const std::string& text, CElement& e, int liveLeft) const {
  // As wide as the longest word in the live control's caption box (its right
  // margin of 10 pixels, one more for the edges cut toward zero).
  if (const int word = text.empty() ? 0 : m_heights.FindWordWidth(text, e.m_police); word > 0) {
    // With liveLeft 10 and a longest word of 80 pixels, needed is 10 + 80 + 10 + 1 = 101. An
    // element 90 pixels wide grows by 11 pixels, converted to twips; one of 101 or more keeps its
    // width. Empty text counts as a word of 0 and skips this.
    const int width = ElementRectToPixels(e.m_rect).Width(), needed = liveLeft + word + 10 + 1;
    if (width < needed) e.m_rect.m_width += (needed - width) * CRectDouble::kTwipsPerPixel;
  }
  CRectPixels r = e.m_rect.ToRect();
  const int height = r.Height();
  CRectPixels inner = r;
  inner.left += indent;
  int needed = m_heights.FindHeight(text, e.m_police, inner);
  // The live control wraps the caption in a narrower box (clear of its
  // indicator and of the right edge): the caption is never cut there either.
  const CRectPixels pixels = ElementRectToPixels(e.m_rect);
  const CRectPixels box = CaptionRect(liveLeft, pixels.Width(), pixels.Height(), false, m_heights.InkAbove(e.m_police));
  if (!text.empty() && box.Width() > 0) {
    const CRectPixels live{r.left + box.left, r.top + box.top, r.left + box.right, r.top + box.bottom};
    // The live caption starts box.top below the element's top, so that offset is added to its text
    // height. The larger of the two measures wins.
    needed = std::max(needed, m_heights.FindHeight(text, e.m_police, live) + box.top);
  }
  // The rectangle never shrinks; its top stays.
  r.bottom = r.top + std::max(height, needed);
  e.m_rect = CRectDouble::FromPixels(r);
}

// Moves y to the element's bottom plus the gap, then adds the element to the screen. For a top of
// 1200, a height of 375 and a gap of 150, y becomes 1725. The rectangle must therefore be final
// before this call: growing it later would not push down what follows. The pointer comes back so
// that callers can still set other fields.
CElement* CScreenGeneration::Add(CEcran& screen, CElement* element, int& y, int gap) {
  y = static_cast<int>(element->m_rect.GetTop() + element->m_rect.m_height) + gap;
  screen.AddElement(element);
  return element;
}

// Restyles an existing element as a button and resets its size to the settings' button size at x,
// y. Its input type and its media fields are kept.
void CScreenGeneration::ApplyButtonSettings(CElement& e, double x, double y) const {
  ApplyPresentation(e, kButton, kSkipEditSize | kSkipInputType | kSkipMedia);
  e.m_rect = CRectDouble(x, y, m_settings->GetGenerationControlWidth(kButton),
                         m_settings->GetGenerationControlHeight(kButton));
}

// The label counterpart of ApplyButtonSettings; here the input type and the media fields do come
// from the settings.
void CScreenGeneration::ApplyLabelSettings(CElement& e, double x, double y) const {
  ApplyPresentation(e, kLabel, kSkipEditSize);
  e.m_rect = CRectDouble(x, y, m_settings->GetGenerationControlWidth(kLabel),
                         m_settings->GetGenerationControlHeight(kLabel));
}

namespace {
// The element is a bare pointer that no one else holds yet, so the caller must pass it on to a
// screen, as the Add methods do. A response of 0 is the default for elements that stand for no
// particular response.
CElement* NewElement(std::int16_t kind, std::int32_t question, std::int32_t response = 0) {
  auto* e = new CElement(kind);
  e->SetCodeQuestion(question);
  e->SetCodeModalite(response);
  return e;
}
}  // namespace

// t selects the settings, so the same code makes question captions and chapter titles. Styling
// comes before fitting because the text is measured in the font it sets. On return y is 150 twips
// below the label's final height, not below the height in the settings.
CElement* CScreenGeneration::AddLabel(CEcran& screen, int t, const std::string& caption, std::int32_t question,
                                      int& y, int x) {
  CElement* e = NewElement(kElemLabel, question);
  e->SetLibelle(caption);
  ApplyPresentation(*e, t, kSkipEditSize);
  e->m_rect = CRectDouble(x, y, m_settings->GetGenerationControlWidth(t), m_settings->GetGenerationControlHeight(t));
  FitHeightToText(10, caption, *e, kLabelCaptionLeft);
  return Add(screen, e, y, 150);
}

// Reuses AddLabel and sets the response code afterwards, which is fine because the code has no
// part in the layout.
CElement* CScreenGeneration::AddResponseCaption(CEcran& screen, const std::string& caption, std::int32_t question,
                                                std::int32_t response, int& y, int x) {
  CElement* e = AddLabel(screen, kCaption, caption, question, y, x);
  e->SetCodeModalite(response);
  return e;
}

// Numbers start at 1 and are padded with zeros to the digits of count, so codes in one list have
// equal length. For count 12, log10 is about 1.08, giving 2 digits: position 0 is "01" and
// position 11 is "12". For count 9 the codes have one digit. A count of zero or less is treated as
// one digit.
std::string CScreenGeneration::EntryCode(int position, int count) {
  std::size_t digits = count > 0 ? static_cast<std::size_t>(std::log10(count)) + 1 : 1;
  std::string code = std::to_string(position + 1);
  if (code.size() < digits) code.insert(0, digits - code.size(), '0');
  return code;
}

// Where a live response control's caption starts: clear of its indicator.
int CScreenGeneration::ResponseCaptionLeft(const CElement& e, std::int16_t style, const std::string& text) {
  const CRectPixels pixels = ElementRectToPixels(e.m_rect);
  return ResponseGeometry(kResponseIndicatorTwips, pixels.Width(), pixels.Height(), !text.empty(), e.m_alignment, style)
      .m_captionX;
}

// The left margin, in pixels, that a response's text keeps for its button. Styles other than 0 and
// 1 get a plain 10. Otherwise the button size follows the response height: a height of 900 gives
// 20 before the limits and, if they allow it, an indent of 40. The inner max keeps the upper limit
// from falling below the lower one, which std::clamp requires.
int CScreenGeneration::ButtonIndent(std::int16_t style) const {
  if (style != 0 && style != 1) return 10;
  int size = m_settings->GetGenerationControlHeight(kResponse) / 45;
  return std::clamp(size, m_minButton, std::max(m_minButton, m_maxButton)) + 20;
}

CElement* CScreenGeneration::AddResponse(CEcran& screen, const std::string& caption, std::int32_t question,
                                         std::int32_t response, std::int16_t kind, std::int16_t style, int position,
                                         int count, bool ranked, int& y, int x) {
  CElement* e = NewElement(kind, question, response);
  e->SetLibelle(caption);
  e->m_responseStyle = style;
  e->m_ranked = ranked;
  e->SetCodeSaisie(EntryCode(position, count));
  e->m_showEntryCode = m_settings->IsGenerationEntryCode();
  ApplyPresentation(*e, kResponse, kSkipEditSize);
  e->m_rect = CRectDouble(x, y, m_settings->GetGenerationControlWidth(kResponse),
                          m_settings->GetGenerationControlHeight(kResponse));
  // The entry code is part of what is measured, as in "01-Yes" for the caption "Yes"; measuring
  // the caption alone could leave the element too small. This needs m_codeSaisie and
  // m_showEntryCode set above. ResponseCaptionLeft in turn reads the rectangle, so that is set
  // before fitting.
  std::string text = e->m_showEntryCode ? e->m_codeSaisie + "-" + caption : caption;
  FitHeightToText(ButtonIndent(style), text, *e, ResponseCaptionLeft(*e, style, text));
  return Add(screen, e, y, m_responseGap);
}

CElement* CScreenGeneration::AddExclusiveRankResponse(CEcran& screen, const std::string& caption,
                                                      std::int32_t question, std::int32_t response, int& y, int x) {
  CElement* e = NewElement(kElemNoAnswerButton, question, response);
  e->SetLibelle(caption);
  e->m_showEntryCode = false;
  e->m_responseStyle = 1;
  ApplyPresentation(*e, kResponse, kSkipEditSize | kSkipAutoHeight);
  // Set after ApplyPresentation, which would otherwise put the settings' transparency back.
  e->m_transparent = 0;
  e->m_rect = CRectDouble(x, y, m_settings->GetGenerationControlWidth(kResponse),
                          m_settings->GetGenerationControlHeight(kResponse));
  FitHeightToText(10, caption, *e, ResponseCaptionLeft(*e, 1, caption));
  return Add(screen, e, y, 150);
}

namespace {
CRectDouble TypeRect(const CGenerationSettings& s, int t, int x, int y) {
  return CRectDouble(x, y, s.GetGenerationControlWidth(t), s.GetGenerationControlHeight(t));
}
}  // namespace

CElement* CScreenGeneration::AddNumericEntry(CEcran& screen, std::int32_t question, int& y, int x) {
  CElement* e = NewElement(kElemNumeric, question);
  ApplyPresentation(*e, kNumeric, kSkipNone);
  e->m_rect = TypeRect(*m_settings, kNumeric, x, y);
  return Add(screen, e, y, 150);
}

CElement* CScreenGeneration::AddOpenEntry(CEcran& screen, std::int32_t question, int& y, int x) {
  CElement* e = NewElement(kElemOpen, question);
  ApplyPresentation(*e, kOpen, kSkipNone);
  e->m_rect = TypeRect(*m_settings, kOpen, x, y);
  return Add(screen, e, y, 150);
}

// An entry for the rank of one response, styled as a numeric entry but always opaque and white.
// Both overrides have to follow ApplyPresentation.
CElement* CScreenGeneration::AddRankEntry(CEcran& screen, std::int32_t question, std::int32_t response, int& y,
                                          int x) {
  CElement* e = NewElement(kElemRank, question, response);
  ApplyPresentation(*e, kNumeric, kSkipAutoHeight);
  e->m_transparent = 0;
  e->m_backColour = 0xFFFFFF;
  e->m_rect = TypeRect(*m_settings, kNumeric, x, y);
  FitHeightToText(10, e->m_libelle, *e, kLabelCaptionLeft);
  return Add(screen, e, y, 150);
}

// Takes its look and size from the open entry settings, since it accompanies an open question, but
// leaves the HTML cell, before and after fragments alone.
CElement* CScreenGeneration::AddRecording(CEcran& screen, std::int32_t question, int& y, int x) {
  CElement* e = NewElement(kElemRecording, question);
  ApplyPresentation(*e, kOpen, kSkipHtmlWrap | kSkipEditSize);
  e->m_rect = TypeRect(*m_settings, kOpen, x, y);
  return Add(screen, e, y, 150);
}

// Uses the question caption's style with a fixed size of 2100 by 375 twips. From y = 1000 it
// leaves y at 1000 + 375 + 150 = 1525, where a time entry of the same question then goes.
CElement* CScreenGeneration::AddDateEntry(CEcran& screen, std::int32_t question, int& y, int x) {
  CElement* e = NewElement(kElemDate, question);
  ApplyPresentation(*e, kCaption, kSkipHtmlWrap | kSkipEditSize);
  e->m_rect = CRectDouble(x, y, 2100, 375);
  return Add(screen, e, y, 150);
}

CElement* CScreenGeneration::AddTimeEntry(CEcran& screen, std::int32_t question, int& y, int x) {
  CElement* e = NewElement(kElemTime, question);
  ApplyPresentation(*e, kCaption, kSkipHtmlWrap | kSkipEditSize);
  e->m_rect = CRectDouble(x, y, 2100, 375);
  return Add(screen, e, y, 150);
}

// Copies just the button's border, font, colours and automatic height, so no HTML fragment, input
// type or media reaches this element. The width is fixed at 800 twips and only the height follows
// the settings. The caption is a literal, hence the flag that it does not come from the
// questionnaire.
CElement* CScreenGeneration::AddVorcallButton(CEcran& screen, std::int32_t question, int& y, int x) {
  CElement* e = NewElement(kElemGeoButton, question);
  e->SetLibelle("Vorcall...");
  e->m_captionFromQuestionnaire = false;
  const CGenerationSettings& s = *m_settings;
  e->m_border = s.GetGenerationBorderStyle(kButton);
  e->m_police = s.GetPolice(kButton);
  e->m_transparent = s.IsGenerationControlTransparent(kButton) ? 1 : 0;
  e->m_backColour = s.GetGenerationControlBackColour(kButton);
  e->m_textColour = s.GetGenerationControlForeColour(kButton);
  e->m_auto = s.IsEditAutoHeight(kButton);
  e->m_rect = CRectDouble(x, y, 800, s.GetGenerationControlHeight(kButton));
  return Add(screen, e, y, 150);
}

// Takes three times the height in the settings: 375 becomes 1125. y is moved past that full
// height, so a caller that wants the next element closer must pass a separate y, as AddResponses
// does.
CElement* CScreenGeneration::AddOtherCombo(CEcran& screen, std::int32_t question, int& y, int x) {
  CElement* e = NewElement(kElemOtherCombo, question);
  ApplyPresentation(*e, kCombo, kSkipNone);
  e->m_rect = CRectDouble(x, y, m_settings->GetGenerationControlWidth(kCombo),
                          3.0 * m_settings->GetGenerationControlHeight(kCombo));
  return Add(screen, e, y, 150);
}

// Moves x and y to the slot of item i, with p items per column of width w; p = 0 leaves them
// alone, giving one endless column. The first column records its row tops, and later columns reuse
// them so that rows line up. With p = 3, items 0 to 2 go down the first column, item 3 moves x by
// w + 100 and takes row 0, and item 4 takes row 1. Items must come in order from 0, with the same
// rowTops throughout.
void CScreenGeneration::PlaceInColumns(int p, int i, int w, std::vector<int>& rowTops, int& y, int& x) {
  if (p == 0) return;
  if (i < p) rowTops.push_back(y);
  if (i == 0 || i % p != 0) {
    y = rowTops[static_cast<std::size_t>(i % p)];
  } else {
    x += w + 100;
    y = rowTops[0];
  }
}

// Lays out the responses of a closed question, then the other-specify entry, then the no-answer
// entry. position runs on through all three, so they share one column grid and one series of entry
// codes. Each element is also appended to out, in layout order.
void CScreenGeneration::AddResponses(std::vector<CElement*>& out, const CQuestion& q, int y, CEcran& screen,
                                     bool multiple) {
  const CGenerationSettings& s = *m_settings;
  // A linked question's responses are its own, then those its link brings:
  // the engine withholds, at run time, those the link excludes.
  std::vector<CModalite*> responses;
  q.DonnerModalites(responses, q.m_linkType != 0);
  const int n = static_cast<int>(responses.size());
  const bool noAnswer = s.IsGenerationDK() && q.m_allowDK;
  // Used for the width of the entry codes, so it includes the added entries: 9 responses plus an
  // other-specify entry make at least 10, and the first code becomes "01".
  const int count = n + (q.m_semiOpen ? 1 : 0) + (s.IsGenerationDK() ? 1 : 0);
  const int perColumn = s.GetGenerationMaxResponses();
  const int width = s.GetGenerationControlWidth(kResponse);
  const std::int16_t style = multiple ? 1 : 0;
  const std::int32_t id = q.GetCodeQuestion();
  int x = m_controlLeft, position = 0;
  std::vector<int> rows;
  // A column is as wide as the widest element laid out in it (a response
  // grown to its longest word, the other-specify combo beside its response),
  // never narrower than the settings' width: the next column starts clear.
  int widest = width;
  // A change of x means a new column has begun, so its width is measured afresh from the settings'
  // minimum. The old width must first be used to step over the finished column.
  auto place = [&] {
    const int left = x;
    PlaceInColumns(perColumn, position, widest, rows, y, x);
    if (x != left) widest = width;
  };
  auto laidOut = [&](CElement* e) {
    // Width is counted from the column's left edge, not the element's, so a combo placed beside a
    // response widens the column by both. With x = 1000 and a right edge at 4200.3, the column is
    // 4201 - 1000 = 3201 wide; rounding up keeps the fraction inside.
    widest = std::max(widest, static_cast<int>(std::ceil(e->m_rect.GetRight())) - x);
    out.push_back(e);
  };
  for (; position < n; ++position) {
    const CModalite& m = *responses[static_cast<std::size_t>(position)];
    place();
    // In a multiple question an exclusive response becomes a single-choice element but keeps the
    // multiple style, so it looks like its neighbours.
    std::int16_t kind = multiple && !m.IsExclusive() ? kElemMultiple : kElemSingle;
    laidOut(AddResponse(screen, m.GetShortCaption(), id, m.GetCode(), kind, style, position, count,
                        multiple && q.m_ranked, y, x));
  }
  // The loop reads captions and codes through these pointers, so they are released only once it
  // has ended.
  CObjet::DeleteArray(responses);
  if (q.m_semiOpen) {
    place();
    // AddResponse moves y on, so the row's top is saved for the combo. AddOtherCombo then advances
    // this copy, and the next response follows the response above it rather than the taller combo.
    int at = y;
    CElement* other = AddResponse(screen, Text(IDS_OTHER_SPECIFY, "Autre(s) (spécifier)"), id, -3,
                                  multiple ? kElemMultiple : kElemSingle, style, position, count,
                                  multiple && q.m_ranked, y, x);
    laidOut(other);
    int comboX = static_cast<int>(other->m_rect.GetRight()) + 100;
    CElement* combo = AddOtherCombo(screen, id, at, comboX);
    laidOut(combo);
    // With one item per column the next item goes to the right, so its step is measured from the
    // combo's left edge instead of the response's.
    if (perColumn == 1) {
      x = comboX;
      widest = width;
    }
    ++position;
  }
  if (noAnswer) {
    place();
    // Always single and never ranked, even in a multiple question, because it stands for having no
    // answer.
    laidOut(AddResponse(screen, Text(IDS_NO_ANSWER, "Non-Réponse"), id, -1, kElemSingle, style, position, count,
                        false, y, x));
  }
}

void CScreenGeneration::AddMultipleResponses(std::vector<CElement*>& out, const CQuestion& q, int y, CEcran& screen) {
  AddResponses(out, q, y, screen, true);
}
void CScreenGeneration::AddSingleResponses(std::vector<CElement*>& out, const CQuestion& q, int y, CEcran& screen) {
  AddResponses(out, q, y, screen, false);
}

// Creates a screen with the group's colours, toolbar position and background, and adds it to the
// questionnaire. index receives its place there, which is how the group later refers to it.
CEcran* CScreenGeneration::NewScreen(const std::string& caption, std::int16_t subFormMode, int& index) {
  auto screen = std::make_unique<CEcran>(m_questionnaire);
  screen->SetCaption(caption, false);
  const CGenerationSettings& s = *m_settings;
  screen->m_backColour = s.GetGenerationBackColour();
  screen->m_foreColour = s.GetGenerationForeColour();
  screen->m_toolbarPosition = s.GetGenerationToolbarPosition();
  screen->m_subFormMode = subFormMode;
  screen->m_backgroundPicture = m_questionnaire->FindResourceByPath(s.GetResource(kScreen));
  screen->m_backgroundPlacement = static_cast<std::int16_t>(s.GetPositionBitmap(kScreen));
  // Taken before the move, which leaves the unique_ptr empty.
  CEcran* raw = screen.get();
  index = m_questionnaire->AddEcran(std::move(screen));
  return raw;
}

// True when question i directly follows a loop heading, other than an iteration, and is alone
// under it. With the loop at level 1 and the question at level 2, a next element at level 1 gives
// true and one at level 2 gives false. Being the last element also counts as alone. The first
// element has nothing above it, so 0 gives false.
bool CScreenGeneration::IsSoleLoopQuestion(int i) const {
  if (i <= 0 || i >= m_questionnaire->GetNbreQuestion()) return false;
  const CQuestion& q = m_questionnaire->GetQuestion(i);
  const CQuestion& above = m_questionnaire->GetQuestion(i - 1);
  if (q.GetTypeElement() != nuv::kElementQuestion) return false;
  if (above.GetTypeElement() != nuv::kElementLoop || above.m_typeQuestion == nuv::kLoopIteration) return false;
  if (i == m_questionnaire->GetNbreQuestion() - 1) return true;
  return m_questionnaire->GetQuestion(i + 1).m_level < q.m_level;
}

// The common start of a question's screen: short caption as the screen's title, long caption as a
// label at the top. On return y is where the first entry goes, already clear of the label however
// tall it grew.
CEcran* CScreenGeneration::StartScreen(const CQuestion& q, bool loopSubForm, int& index, int& y) {
  CEcran* screen = NewScreen(q.GetShortCaption(), loopSubForm ? 1 : 0, index);
  y = m_top;
  AddLabel(*screen, kCaption, q.GetLongCaption(), q.GetCodeQuestion(), y, m_captionLeft);
  return screen;
}

// Chooses between a plain list of responses and one response block, which may carry a control from
// the catalogue. Semi-open questions always take the plain list, which has the other-specify
// combo. The settings hold one block definition and one control for each of three cases, and the
// loop case wins over multiple and single. An empty definition at the end means the plain list.
int CScreenGeneration::ClosedScreen(const CQuestion& q, bool loopSubForm, bool multiple) {
  auto plain = [&] {
    int index = -1, y = 0;
    CEcran* screen = StartScreen(q, loopSubForm, index, y);
    std::vector<CElement*> made;
    if (multiple) AddMultipleResponses(made, q, y, *screen);
    else AddSingleResponses(made, q, y, *screen);
    return index;
  };
  if (q.EstSemiOuverte()) return plain();
  const char* rbKey = loopSubForm ? "RBTable" : multiple ? "RBMultiple" : "RBSingle";
  const char* kvcKey = loopSubForm ? "KVCTable" : multiple ? "KVCMultiple" : "KVCSingle";
  CPropertyList list(m_settings->GetResponseBlocksGenerationSettings());
  std::string definition = list.GetPropertyString(rbKey);
  CPropertyList extension(list.GetPropertyString(kvcKey));
  int index = -1;
  const CKvcControl* control = m_catalogue ? m_catalogue->Find(extension.GetPropertyString("KvcName"), index) : nullptr;
  bool detach = false;
  if (control != nullptr) {
    bool usable = multiple ? control->m_multiple : control->m_single;
    // A control that does not support this kind of question is dropped, and the block definition
    // alone then decides the layout.
    if (!usable) {
      control = nullptr;
      index = -1;
    } else if (!control->m_responseBlockA) {
      if (!definition.empty()) {
        // A definition exists but the control lacks m_responseBlockA. Without m_responseBlockB as
        // well it is dropped; with it, the block is built but the control is not attached to it.
        if (!control->m_responseBlockB) {
          control = nullptr;
          index = -1;
        } else {
          detach = true;
        }
      }
    } else if (!control->m_responseBlockB) {
      // This control needs a block to carry it, so an empty definition is replaced. The single
      // space matters: it makes the string non-empty, so the test below does not fall back to the
      // plain list.
      if (definition.empty())
        definition = loopSubForm ? R"(CaptionInHeader = "1" Columns = "0" Rows = "1" VertLoop = "1")" : " ";
    } else if (definition.empty()) {
      detach = true;
    }
  }
  if (definition.empty()) return plain();
  return ResponseBlockScreen(q, definition, control ? index : -1, extension.GetPropertyString("KvcProp"), detach);
}

// Makes a screen with one element standing for the whole response list, sized by the response
// block settings. The control's resource and properties are set after ApplyPresentation, which
// would otherwise overwrite the resource with the one from the settings.
int CScreenGeneration::ResponseBlockScreen(const CQuestion& q, const std::string& definition, int controlIndex,
                                           const std::string& properties, bool detach) {
  int index = -1, y = 0;
  CEcran* screen = StartScreen(q, false, index, y);
  auto* e = new CElement(kElemResponseBlock);
  e->SetResponseBlockFromString(definition);
  e->SetCodeQuestion(q.GetCodeQuestion());
  ApplyPresentation(*e, GenerationRB, kSkipEditSize | kSkipAutoHeight | kSkipInputType);
  e->m_rect = TypeRect(*m_settings, GenerationRB, m_controlLeft, y);
  if (controlIndex >= 0 && !detach && m_catalogue != nullptr) {
    e->SetResource(m_catalogue->ResourceOf(controlIndex, *m_questionnaire));
    e->SetMMInControl(properties);
  }
  screen->AddElement(e);
  return index;
}

// Returns the index of the screen it made, or -1 when the element gets none, such as a hidden
// chapter. Numeric questions and displayed loop counters leave the switch by break and share the
// numeric screen at the end; the other cases return from inside it.
int CScreenGeneration::GenerateQuestionScreen(const CQuestion& q, bool loopSubForm) {
  using namespace nuv;
  const std::int16_t type = q.m_typeQuestion;
  int index = -1, y = 0;
  switch (q.GetTypeElement()) {
    case kElementChapter: {
      if (!q.m_display) return -1;
      CEcran* screen = NewScreen(q.GetShortCaption(), 0, index);
      y = m_top;
      AddLabel(*screen, GenerationChapter, q.GetLongCaption(), q.GetCodeQuestion(), y, m_captionLeft);
      return index;
    }
    case kElementQuestion:
      if (type == kTypeClosed) return ClosedScreen(q, loopSubForm, q.EstMultiple());
      if (type == kTypeClosedNumbers || type == kTypeClosedDates) return ClosedScreen(q, loopSubForm, false);
      if (type == kTypeDate) {
        CEcran* screen = StartScreen(q, loopSubForm, index, y);
        // Kind 0 gets both entries, the time below the date; kind 1 gets the date alone and kind 2
        // the time alone.
        if (q.m_dateKind == 0 || q.m_dateKind == 1) AddDateEntry(*screen, q.GetCodeQuestion(), y, m_controlLeft);
        if (q.m_dateKind == 0 || q.m_dateKind == 2) AddTimeEntry(*screen, q.GetCodeQuestion(), y, m_controlLeft);
        return index;
      }
      if (type == kTypeOpen) {
        CEcran* screen = StartScreen(q, loopSubForm, index, y);
        AddOpenEntry(*screen, q.GetCodeQuestion(), y, m_controlLeft);
        if (q.m_recording) AddRecording(*screen, q.GetCodeQuestion(), y, m_controlLeft);
        return index;
      }
      if (type == kTypeNumeric) break;
      return -1;
    case kElementLoop:
      if (type == kLoopIteration) return ClosedScreen(q, loopSubForm, false);
      if (type == kLoopPreliminary && q.m_display) return ClosedScreen(q, loopSubForm, true);
      if (type == kLoopCounter && q.m_display) {
        loopSubForm = false;
        break;
      }
      return -1;
    default:
      return -1;
  }
  // The numeric screen, with the geographic program's button on the entry's row.
  CEcran* screen = StartScreen(q, loopSubForm, index, y);
  // AddNumericEntry moves y below the entry, so the row is kept for the button, which goes 150
  // twips right of the entry at the same height.
  int row = y;
  CElement* entry = AddNumericEntry(*screen, q.GetCodeQuestion(), y, m_controlLeft);
  if (q.m_importType == 4)
    AddVorcallButton(*screen, q.GetCodeQuestion(), row, static_cast<int>(entry->m_rect.GetRight()) + 150);
  return index;
}

// Finds which settings type restyles a copied element. A label's type depends on its question:
// none gives the label type, a chapter the chapter type, a loop the label type again, and any
// other the caption type, as does a code that finds no question. Kinds not listed use the label
// type.
int CScreenGeneration::ControlTypeForElement(std::int16_t kind, std::int32_t question) const {
  switch (kind) {
    case kElemLabel: {
      if (question <= 0) return GenerationLabel;
      const CQuestion* found = nullptr;
      if (!m_questionnaire || !m_questionnaire->FindQuestionById(question, found) || !found) return GenerationCaption;
      if (found->EstChapitre()) return GenerationChapter;
      return found->EstBoucle() ? GenerationLabel : GenerationCaption;
    }
    case kElemSingle:
    case kElemMultiple:
      return GenerationResponse;
    case kElemNumeric:
    case kElemRank:
      return GenerationNumerical;
    case kElemOpen:
    case kElemFastFinder:
      return GenerationOpen;
    case kElemOtherCombo:
    case kElemResponseCombo:
      return GenerationCombo;
    case kElemResponseList:
      return GenerationListBox;
    case kElemGauge:
    case kElemRecording:
    case kElemGeoButton:
    case kElemStopwatch:
    case kElemActionButton:
      return VorcallButton;
    case kElemDate:
    case kElemTime:
      return GenerationCaption;
    default:
      return GenerationLabel;
  }
}

// Copies a screen with the look of other settings, keeping each element's position and size.
// Screen and element codes are reset to 0 so that the copy does not carry those of its source. The
// copied elements are removed and added again one by one, which leaves out the deleted ones and
// lets each be restyled on the way. Without restyle only the screen's own colours, toolbar and
// background change.
std::unique_ptr<CEcran> CScreenGeneration::CopyScreen(CGenerationSettings& settings, const CEcran& screen,
                                                      bool restyle) {
  auto copy = std::make_unique<CEcran>(screen);
  copy->SetCodeEcran(0);
  copy->DeleteAllElements();
  copy->m_backColour = settings.GetGenerationBackColour();
  copy->m_foreColour = settings.GetGenerationForeColour();
  copy->m_toolbarPosition = settings.GetGenerationToolbarPosition();
  copy->m_backgroundPicture = m_questionnaire ? m_questionnaire->FindResourceByPath(settings.GetResource(GenerationScreen)) : -1;
  copy->m_backgroundPlacement = static_cast<std::int16_t>(settings.GetPositionBitmap(GenerationScreen));
  // ApplyPresentation reads m_settings, so the given settings stand in for the loop and the
  // previous ones are put back after it.
  CGenerationSettings* previous = m_settings;
  m_settings = &settings;
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    const CElement& source = *screen.GetAdrElement(i);
    if (source.EstSupprime()) continue;
    auto element = std::make_unique<CElement>(source);
    element->SetCodeElement(0);
    if (restyle) ApplyPresentation(*element, ControlTypeForElement(source.GetType(), source.GetCodeQuestion()), kSkipEditSize);
    copy->AddElement(std::move(element));
  }
  m_settings = previous;
  return copy;
}

// Replaces the target group's screens with restyled copies of the source's. It returns false
// before changing anything if there is no questionnaire or it does not know the target group.
bool CScreenGeneration::GenerateFromExistingGroup(const CScreenGroup& source, CScreenGroup& target) {
  if (!m_questionnaire) return false;
  CGenerationSettings& settings = target.GetGenerationSettings();
  const int targetIndex = m_questionnaire->FindScreenGroupById(settings.GetID());
  if (targetIndex < 0) return false;
  // The model's screens, taken before the target's go (the source may be read through it).
  std::vector<const CEcran*> model;
  for (int i = 0; i < source.GetScreensCount(); ++i) {
    const int index = source.GetScreenIndex(i);
    // Deleted screens of the model are not copied.
    if (index >= 0 && index < m_questionnaire->GetNbreEcran() && !m_questionnaire->GetEcran(index).IsDeleted())
      model.push_back(&m_questionnaire->GetEcran(index));
  }
  target.DeleteScreens(m_questionnaire, true);
  // All the copies are made before the first is added, so the model pointers are not read after
  // the questionnaire's list of screens has begun to grow.
  std::vector<std::unique_ptr<CEcran>> copies;
  for (const CEcran* screen : model) copies.push_back(CopyScreen(settings, *screen, true));
  for (auto& copy : copies) {
    copy->SetGroup(targetIndex);
    target.AddScreen(m_questionnaire->AddEcran(std::move(copy)));
  }
  return true;
}

// Appends a screen for each visible question that needs one and ties it to the group both ways:
// the group holds the screen's index, the screen the group's. A group the questionnaire does not
// know gets nothing. Existing screens are not removed here; GenerateAll does that first.
void CScreenGeneration::GenerateGroup(CScreenGroup& group) {
  m_settings = &group.GetGenerationSettings();
  int groupIndex = m_questionnaire->FindScreenGroupById(m_settings->GetID());
  if (groupIndex >= 0) {
    for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
      const CQuestion& q = m_questionnaire->GetQuestion(i);
      if (!q.m_visible) continue;
      if (m_stopped) break;
      int screen = GenerateQuestionScreen(q, IsSoleLoopQuestion(i));
      if (screen >= 0) {
        group.AddScreen(screen);
        m_questionnaire->GetAdrEcran(screen)->SetGroup(groupIndex);
      }
      // Counted for every visible question handled, even one that made no screen, so the count can
      // reach the total. A false return from the callback stops the run before the next visible
      // question. Outside GenerateAll the total is back at 0 and nothing is reported.
      if (m_progress && m_progressTotal > 0 && !m_progress(++m_progressDone, m_progressTotal)) m_stopped = true;
    }
  }
  m_settings = nullptr;
}

// Appends to groups without clearing it; the result tells whether this call found a group that is
// not deleted.
bool CScreenGeneration::GetLiveGroups(std::vector<CScreenGroup*>& groups) const {
  bool any = false;
  for (int i = 0; i < m_questionnaire->GetScreenGroupCount(); ++i) {
    CScreenGroup* g = m_questionnaire->GetAdrScreenGroup(i);
    if (g->IsDeleted()) continue;
    groups.push_back(g);
    any = true;
  }
  return any;
}

// Rebuilds the screens of every live group and returns false if the callback stopped it. A stop
// undoes nothing: finished groups keep their new screens, the current one has those made so far,
// and later groups keep their old ones, since the test comes before the deletion.
bool CScreenGeneration::GenerateAll() {
  std::vector<CScreenGroup*> groups;
  GetLiveGroups(groups);
  m_progressDone = 0;
  m_progressTotal = 0;
  m_stopped = false;
  // One step per visible question in each group: 10 visible questions and 3 groups make 30.
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i)
    if (m_questionnaire->GetQuestion(i).m_visible) m_progressTotal += static_cast<int>(groups.size());
  for (CScreenGroup* g : groups) {
    if (m_stopped) break;
    g->DeleteScreens(false);
    GenerateGroup(*g);
  }
  m_progressTotal = 0;
  // Read before the flag is cleared for the next run. A stop asked for on the very last step also
  // counts as not whole.
  const bool whole = !m_stopped;
  m_stopped = false;
  return whole;
}

}  // namespace duvodi
