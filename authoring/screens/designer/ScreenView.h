// CScreenView: the designer's editor of one screen. It paints the screen as
// the respondent sees it (background, grid, then each element in tab order)
// with one tracker per element, and edits the elements with the mouse:
// click, Ctrl+click and rubber band select; dragging the selection (snapped
// to the grid when asked) moves it, a handle of a lone selected element
// resizes it. Each finished drag is one undo step on the application's list.
#pragma once

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/elements/ElementEdits.h"
#include "authoring/propertybar/ScreenSelectionView.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/RectDouble.h"
#include "nuvcmn/Types.h"

class CEcran;
class CKvcControl;
class wxMenu;
class wxPrintout;
class CElement;
class CQuestion;

namespace duvodi {

class CScreenDoc;
struct SBlockLayout;

// The grid of the options (Settings), read at every drag and paint.
struct SDesignerGrid {
  int m_width = 5, m_height = 5;
  bool m_snap = true, m_show = false;
};

class CScreenView : public wxScrolledCanvas, public IScreenSelectionView {
 public:
  using GridSource = std::function<SDesignerGrid()>;
  using PictureSource = std::function<wxBitmap(int resource)>;
  CScreenView(wxWindow* parent, CScreenDoc& document, GridSource grid, PictureSource picture = {});
  ~CScreenView() override;

  CEcran* GetScreen() const;
  // The trackers again from the elements; the selection is emptied.
  void RebuildView();
  // The selection in order; entry 0 is the dominant element.
  const std::vector<int>& GetSelection() const { return m_selection; }
  void SetSelection(std::vector<int> selection);
  // The tracker's rectangle in screen pixels (not scrolled).
  CRectPixels GetTrackerRect(int index) const {
    return m_rects.at(static_cast<std::size_t>(index));
  }
  bool IsTrackerVisible(int index) const { return m_visible.at(static_cast<std::size_t>(index)); }
  int GetTrackerCount() const { return static_cast<int>(m_rects.size()); }
  // The element under a client point whose nearest edge is closest to it
  // (the first in index order on a tie); trackers of deleted elements are
  // never hit. -1 when none.
  int HitTestElement(const wxPoint& client) const;
  // A response block's panes as the live block lays them out (their
  // rectangles inside its one-pixel border), or null for another element
  // or a block whose question is unknown.
  const SBlockLayout* GetBlockLayout(int index) const;
  // The whole picture of the screen at its scroll position.
  void DrawScreen(wxDC& dc, const wxSize& area);
  // The screen as printed: its background and elements from its top left
  // corner, without grid or selection.
  wxBitmap RenderForPrint();
  // One page: the rendered screen fitted to the page's margins.
  wxPrintout* MakePrintout();
  // Runs a print job (`prompt`: through the print dialog); true when printed.
  using PrintJob = std::function<bool(wxWindow* parent, wxPrintout& printout, bool prompt)>;
  static PrintJob& PrintJobHook();

  // The commands, each one undo step when it changes the screen.
  enum Command : unsigned {
    kAlignLeft = 32783,
    kAlignTop = 32784,
    kAlignRight = 32785,
    kAlignBottom = 32786,
    kSameWidth = 32787,
    kSameHeight = 32788,
    kSameSize = 32789,
    kSpaceAcross = 32791,
    kSpaceDown = 32792,
    kTighten = 32834,
    kSelectQuestion = 32830,
    kSelectAll = 32831,
    kCopy = 57634,
    kPaste = 57637,
    kDelete = 32797,
    kInsertLabel = 32796,
    kInsertQuestionLabel = 32823,
    kInsertActionButton = 32924,
    kInsertBroadcast = 33036,
    kInsertNoAnswer = 33055,
    kInsertResponseFilter = 33070,
    kInsertHierarchicalCombo = 33071,
    kInsertHierarchicalList = 33074,
    kBold = 33050,
    kItalic = 33051,
    kUnderline = 33052,
    kTextColour = 33053,
    kBackColour = 33054,
    kMoreTextColours = 63950,
    kMoreBackColours = 63953,
    kAutoTextColour = 63949,
    kAutoBackColour = 63952,
    kToggleGrid = 32777,
    kPrint = 57607,
    kPrintDirect = 57608,
    kPrintPreview = 57609,
    kProperties = 32773,
    kClassicResponses = 33035,
    kComboStyle = 32824,
    kListStyle = 32825,
    kCapturePicture = 33098,
    kCaptureVideo = 33099,
    kCaptureSound = 33104,
    kPastePresentation = 32921,
    kPasteKvcProperties = 33082,
    kSplitScreen = 32799,
    kFastFinder = 32922,
    kResponseBlock = 33015,
    kSlider = 32919,
    kStopWatch = 32923,
    kTableVertical = 32800,
    kTableHorizontal = 32836,
    kRankingEntries = 32832,
    kRankingDragDrop = 33042,
    kRankingNumbers = 33043,
    kRankingButtons = 33044,
    kRankingList = 33045,
    kSliderBlueCurve = 33046,
    kSliderLuna = 33047,
    kSliderWinXP = 33048,
    kSliderBlueCurveToo = 33049,
  };
  // The first screen variable of a caption ("??" name "??"), or the caption
  // itself when it holds none.
  static std::string GetFirstPlaceholder(const std::string& caption);
  // Whether an element of `kind` (and response) gives way to the layout `target`.
  static bool IsConvertibleElement(std::int16_t target, std::int16_t kind, std::int32_t response);
  // The automatic colours: the window's text on the window's background.
  static constexpr std::uint32_t kAutomaticText = 0x000000, kAutomaticBack = 0xFFFFFF;
  // The formatting bar's boxes: a face name (305) or a size in points (4446).
  enum : unsigned { kFontName = 305, kFontSize = 4446 };
  // A font box's choice: false (nothing changed) for a size outside 4 to 99.
  bool ApplyFontChoice(unsigned box, const std::string& value);
  // The property pages' new values for the elements at `positions`, one
  // undo step. Everything is checked first: a missing value or a position
  // outside the screen changes nothing, logs the fault and gives false.
  bool ApplyElementChanges(const std::vector<const CElement*>& values,
                           const std::vector<int>& positions) override;
  CQuestionnaire* GetEditedQuestionnaire() override;
  // The property pane's view of the selection.
  CEcran* SelectionScreen() const override { return GetScreen(); }
  int SelectionScreenIndex() const override;
  std::vector<int> SelectedElements() const override { return m_selection; }
  wxWindow* SelectionWindow() override { return this; }
  // New screen properties (colours, picture and the rest, not the
  // elements) as one undo step; the screen list and property bar follow.
  void ApplyScreenProperties(const CEcran& properties);
  bool CanDo(unsigned command) const;
  void Do(unsigned command);
  // Menu 164's first popup, as a right click shows it.
  void BuildContextMenu(wxMenu& menu) const;
  // Flips the application's show-grid flag (32777); without it the command is disabled.
  std::function<void()> m_toggleGrid;

  // A questionnaire resource or an installed control dropped from the
  // resources pane at a client point: onto an element, or onto free space
  // (after a question) as a new label, it opens the element sheet on
  // "Multimédia" with the resource chosen, and OK makes it the element's.
  // A control onto a response it cannot show turns the question into a
  // response block first. A page resource becomes the screen's.
  void DropResource(int resource, const wxPoint& client);
  void DropKvcControl(int control, const wxPoint& client);
  // The question of the response at `index` shown as one response block
  // for `control` (one undo step): the block's index, or -1 when the
  // element is no response or the control takes no response block.
  int ConvertToKvcResponseBlock(int index, const CKvcControl& control);
  // The element sheet over a copy of the element at `index` holding
  // `resource`, open on its media page; OK applies it as one undo step.
  void ShowResourceElementSheet(int resource, int index);
  // The element nearest to a client point that belongs to a question, or -1.
  int FindNearestQuestionElement(const wxPoint& client) const;
  // The application's installed controls, and the resource a placed one becomes.
  std::function<const CKvcControl*(int control)> m_installedControl;
  std::function<int(int control)> m_addKvcControlResource;

 private:
  // A command of the view: its id, what runs it and when it is offered.
  struct SCommandRow {
    unsigned m_id;
    void (*m_run)(CScreenView& view, unsigned command);
    bool (*m_enabled)(const CScreenView& view);
  };
  static const std::vector<SCommandRow>& CommandRows();
  static const SCommandRow* FindCommand(unsigned command);
  // Each command's handler and enabling on the window the menus reach.
  void BindCommands(wxWindow& route);
  // Asks the main window to show the selection in the property pane shortly.
  void RefreshPropertyPane();
  void OnPaint(wxPaintEvent&);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent&);
  void OnKeyDown(wxKeyEvent& event);
  void BeginDrag(int handle, const wxPoint& logical);
  void EndDrag(bool cancelled);
  void UpdateVirtualSize();
  void DrawElement(wxDC& dc, int index, const CElement& element, const CRectPixels& at);
  void DrawTrackerFrame(wxDC& dc, int index, const CRectPixels& at);
  // `damaged` (client pixels, empty for all): only the elements that meet it are drawn.
  void PaintScreen(wxDC& dc, const wxPoint& scroll, const wxSize& area, bool printing,
                   const wxRect& damaged = wxRect());
  // Repaints what the selection covered and covers now, handles included.
  void RefreshSelectionArea(const std::vector<CRectPixels>& before);
  void Print(bool prompt);
  void OpenPreview();
  wxPoint Logical(const wxPoint& client) const;
  // Saves the elements, lets `change` edit them, then records one step.
  void ChangeElements(const std::vector<int>& indices, const std::function<void(CEcran&)>& change);
  // Appends the elements and records their addition as one step; they become the selection.
  void AddElements(std::vector<std::unique_ptr<CElement>> elements);
  void Layout(unsigned command);
  void DeleteSelection();
  void CopySelection();
  void Paste();
  void InsertLabel();
  // A label with the dominant element's question caption, an action button or a
  // broadcast control for that question.
  void InsertForQuestion(unsigned command);
  // A no-answer button beside the last selected answer element of its question.
  void InsertNoAnswer();
  // A response filter (kind 21) or a hierarchical filter (22, 23) below the
  // last selected list of its question.
  void InsertFilter(std::int16_t kind);
  // The question of `element`, or null (with the message when it has no responses).
  CQuestion* QuestionWithResponses(const CElement& element, bool& refused) const;
  void SelectQuestion();
  // The drop of `control` (null for a plain resource) at a client point;
  // `resourceOf` gives the resource, once the drop is taken.
  void DropOnScreen(const CKvcControl* control, const std::function<int()>& resourceOf, const wxPoint& client);
  // The screen's own properties when nothing is selected.
  void OpenScreenProperties();
  // "Propriétés de l'élément" over the selected elements.
  void OpenElementProperties();
  // The one question whose every element is selected, fit for `mode`
  // (0 closed, 1 closed not multiple, 2 multiple, 3 ranked, 4 numeric,
  // 5 open, -1 any); null, after its message, when there is none.
  // `countLabels`: the question's labels must be selected too.
  const CQuestion* GetSelectedQuestion(int mode, bool countLabels = false) const;
  // The selected question's elements shown as `target`: old ones flagged
  // deleted, new ones appended; `saved` holds the copies for the undo step.
  bool ConvertQuestionElements(std::int16_t target, int mode, std::vector<int>& elements,
                               ObArray<CObjet>& saved, CDWordArray& savedPositions);
  // The conversion commands, each one undo step.
  void ConvertSelection(unsigned command);
  // The copied elements' presentation (or extension-control properties)
  // onto the matching selected elements, one undo step.
  void PasteOntoSelection(unsigned command);
  // The selected questions moved to a new screen of the group, one undo step.
  void SplitScreen();
  // Fast finder, response block, slider and stopwatch: the question's
  // elements replaced by one element built here, one undo step.
  void ReplaceByOne(unsigned command);
  // The selected question as a row (vertical) or a column (horizontal) of a
  // question table; the screen becomes a sub-form. One undo step that also
  // holds the screen's properties.
  void LayOutQuestionTable(bool vertical);
  // A question without responses as one row of a vertical question table.
  void LayOutEntryQuestionRow(int questionIndex);
  // Each response of a multiple question followed by its rank entry.
  void AddRankingEntries();
  // The ranking styles of a ranked question: a styled response block, or
  // classic responses with their rank outputs.
  void ApplyRankingStyle(unsigned command);
  // The selected question as a slider marked with a theme's classes.
  void ApplySliderTheme(const char* theme);
  // Records `saved` as one step with the screen's properties as they were.
  void RecordWithScreen(std::unique_ptr<CEcran> before, ObArray<CObjet> saved, CDWordArray positions);
  // The row caption of a question table: the loop's variable inside a loop,
  // else the caption's first screen variable.
  std::string RowCaption(int questionIndex, const std::string& caption) const;
  void OnRightDown(wxMouseEvent& event);
  void ApplyColour(bool text);
  void ToggleFontFlag(unsigned command);
  bool IsFontFlagSet(unsigned command) const;
  // The colours the bar's buttons apply (0x00BBGGRR); -1 when the selection's differ.
  std::int64_t m_textColour = 0, m_backColour = 0xFFFFFF;
  // The tracker's rectangle taken again from its element; a response block
  // is sized to its panes.
  void ResetTracker(int index);
  // While the rubber band is dragged past the top or the bottom, the view
  // scrolls to the row it reaches.
  void ScrollRubberBand(int previousBottom);

  CScreenDoc& m_document;
  GridSource m_grid;
  PictureSource m_picture;
  std::vector<CRectPixels> m_rects;  // per element, screen pixels
  std::vector<bool> m_visible;       // false: deleted or of no known kind
  std::vector<int> m_selection;
  // Per element: its caption laid out between paints, and a block's panes.
  std::vector<SCaptionCache> m_captions;
  std::vector<std::unique_ptr<SBlockLayout>> m_blocks;

  enum class Drag { None, Elements, RubberBand } m_drag = Drag::None;
  int m_handle = -1;
  wxPoint m_dragStart;
  std::vector<CRectPixels> m_startRects;  // the selection's, in selection order
  CRectPixels m_band;
};

}  // namespace duvodi
