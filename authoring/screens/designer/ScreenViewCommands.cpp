// The screen view's commands: one table of each command's id, what runs it
// and when it is offered. The menus, bars and popup reach them through it.
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/designer/ScreenViewParts.h"

#include <wx/menu.h>

#include <algorithm>

#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/screens/designer/ControlClipboard.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

using namespace screen_view;

// Builds one static table whose rows tie a command id to the function that runs it and the test
// that says when it is offered. BindCommands connects each row to a window, FindCommand looks a
// row up, and CanDo runs its test against the view's current state. Do checks CanDo again before
// running the row. Several ids share one runner, so the id is passed along for the runner to tell
// them apart. The table is filled on the first call and then kept, so pointers to its rows stay
// valid.
const std::vector<CScreenView::SCommandRow>& CScreenView::CommandRows() {
  using V = CScreenView;
  // When a command is offered.
  const auto several = [](const V& v) { return v.m_selection.size() > 1; };
  // Strictly more than two: with two elements selected the align and same-size commands are
  // offered, but spacing and tightening are not.
  const auto three = [](const V& v) { return v.m_selection.size() > 2; };
  const auto anySelected = [](const V& v) { return !v.m_selection.empty(); };
  const auto onScreen = [](const V& v) { return v.GetScreen() != nullptr; };
  const auto selectedOnScreen = [](const V& v) { return v.GetScreen() != nullptr && !v.m_selection.empty(); };
  // Looks at the clipboard alone, so a plain paste is offered with nothing selected, while
  // pasteOnto below also requires a screen and a selection.
  const auto copied = [](const V&) { return platform::ui::IsClipboardFormatAvailable(ControlClipboardFormat()); };
  const auto pasteOnto = [](const V& v) {
    return v.GetScreen() != nullptr && !v.m_selection.empty() &&
           platform::ui::IsClipboardFormatAvailable(ControlClipboardFormat());
  };
  const auto oneList = [](const V& v) {
    const CEcran* screen = v.GetScreen();
    // The size test comes before front(), which is undefined on an empty vector.
    return screen && v.m_selection.size() == 1 &&
           screen->GetAdrElement(v.m_selection.front())->GetType() == kElemResponseList;
  };
  const auto ofQuestion = [](const V& v) {
    const CEcran* screen = v.GetScreen();
    // Only the first selected element decides, even when the selection spans several questions. A
    // question code of 0 means the element belongs to none.
    return screen && !v.m_selection.empty() && screen->GetAdrElement(v.m_selection.front())->GetCodeQuestion() != 0;
  };
  // Greyed for elements until their sheet has a page.
  const auto sheet = [](const V& v) {
    const CEcran* screen = v.GetScreen();
    // With a screen but no selection the command stays on, because Properties then opens the
    // screen's own sheet. Without a screen it is off.
    if (!screen || v.m_selection.empty()) return screen != nullptr;
    std::vector<std::int16_t> kinds;
    for (int index : v.m_selection) kinds.push_back(screen->GetAdrElement(index)->GetType());
    // One registered page among those for the selected kinds is enough.
    for (EElementPage page : ElementSheetPages(kinds))
      if (IsElementPageRegistered(page)) return true;
    return false;
  };
  // Tests that a toggle is set. Do makes the same test before running the row, so m_toggleGrid is
  // not called while unset.
  const auto grid = [](const V& v) { return static_cast<bool>(v.m_toggleGrid); };
  // What runs it.
  const auto layout = [](V& v, unsigned c) { v.Layout(c); };
  const auto convert = [](V& v, unsigned c) { v.ConvertSelection(c); };
  const auto replace = [](V& v, unsigned c) { v.ReplaceByOne(c); };
  const auto table = [](V& v, unsigned c) { v.LayOutQuestionTable(c == kTableVertical); };
  const auto ranking = [](V& v, unsigned c) { v.ApplyRankingStyle(c); };
  const auto pasteOntoSelection = [](V& v, unsigned c) { v.PasteOntoSelection(c); };
  const auto forQuestion = [](V& v, unsigned c) { v.InsertForQuestion(c); };
  const auto fontFlag = [](V& v, unsigned c) { v.ToggleFontFlag(c); };
  const auto colour = [](V& v, unsigned c) { v.ApplyColour(c == kTextColour); };
  const auto moreColours = [](V& v, unsigned c) {
    const bool text = c == kMoreTextColours;
    // The view's colours are signed 64-bit so that a negative marker can sit beside every 32-bit
    // colour. A negative value such as -1 cannot seed the dialog, which then starts from 0.
    const std::int64_t current = text ? v.m_textColour : v.m_backColour;
    std::uint32_t chosen = current < 0 ? 0 : static_cast<std::uint32_t>(current);
    // When the dialog returns false, neither the view's colour nor the elements change.
    if (!platform::ui::Prompter().ColourDialog(chosen)) return;
    (text ? v.m_textColour : v.m_backColour) = chosen;
    // Only the text-or-background flag is passed; the colour itself was stored in the view just
    // before.
    v.ApplyColour(text);
  };
  const auto autoColour = [](V& v, unsigned c) {
    const bool text = c == kAutoTextColour;
    (text ? v.m_textColour : v.m_backColour) = text ? kAutomaticText : kAutomaticBack;
    v.ApplyColour(text);
  };
  const auto print = [](V& v, unsigned c) { v.Print(c == kPrint); };
  // Always offered, the conversions and Styles: a selection that does not
  // fit is refused with a message.
  static const std::vector<SCommandRow> rows = {
      {kAlignLeft, layout, several},
      {kAlignTop, layout, several},
      {kAlignRight, layout, several},
      {kAlignBottom, layout, several},
      {kSameWidth, layout, several},
      {kSameHeight, layout, several},
      {kSameSize, layout, several},
      {kSpaceAcross, layout, three},
      {kSpaceDown, layout, three},
      {kTighten, layout, three},
      {kSelectQuestion, [](V& v, unsigned) { v.SelectQuestion(); }, ofQuestion},
      {kSelectAll,
       [](V& v, unsigned) {
         // Rebuilt from empty so that no index appears twice, in ascending order and leaving out
         // the trackers flagged as not visible.
         v.m_selection.clear();
         for (int i = 0; i < v.GetTrackerCount(); ++i)
           if (v.m_visible[static_cast<std::size_t>(i)]) v.m_selection.push_back(i);
         v.Refresh();
       },
       onScreen},
      {kCopy, [](V& v, unsigned) { v.CopySelection(); }, anySelected},
      {kPaste, [](V& v, unsigned) { v.Paste(); }, copied},
      {kDelete, [](V& v, unsigned) { v.DeleteSelection(); }, anySelected},
      {kInsertLabel, [](V& v, unsigned) { v.InsertLabel(); }, onScreen},
      {kInsertQuestionLabel, forQuestion, ofQuestion},
      {kInsertActionButton, forQuestion, ofQuestion},
      {kInsertBroadcast, forQuestion, ofQuestion},
      {kInsertNoAnswer, [](V& v, unsigned) { v.InsertNoAnswer(); }, onScreen},
      {kInsertResponseFilter, [](V& v, unsigned) { v.InsertFilter(kElemResponseFilter); }, oneList},
      {kInsertHierarchicalCombo, [](V& v, unsigned) { v.InsertFilter(kElemHierarchicalCombo); }, onScreen},
      {kInsertHierarchicalList, [](V& v, unsigned) { v.InsertFilter(kElemHierarchicalList); }, oneList},
      {kBold, fontFlag, anySelected},
      {kItalic, fontFlag, anySelected},
      {kUnderline, fontFlag, anySelected},
      {kTextColour, colour, anySelected},
      {kBackColour, colour, anySelected},
      {kMoreTextColours, moreColours, onScreen},
      {kMoreBackColours, moreColours, onScreen},
      {kAutoTextColour, autoColour, onScreen},
      {kAutoBackColour, autoColour, onScreen},
      {kToggleGrid,
       [](V& v, unsigned) {
         v.m_toggleGrid();
         v.Refresh();
       },
       grid},
      {kPrint, print, onScreen},
      {kPrintDirect, print, onScreen},
      {kPrintPreview, [](V& v, unsigned) { v.OpenPreview(); }, onScreen},
      {kProperties,
       [](V& v, unsigned) {
         // One command serves both sheets, matching the two cases of its test above.
         if (v.m_selection.empty())
           v.OpenScreenProperties();
         else
           v.OpenElementProperties();
       },
       sheet},
      {kClassicResponses, convert, onScreen},
      {kComboStyle, convert, onScreen},
      {kListStyle, convert, onScreen},
      {kCapturePicture, convert, onScreen},
      {kCaptureVideo, convert, onScreen},
      {kCaptureSound, convert, onScreen},
      {kPastePresentation, pasteOntoSelection, pasteOnto},
      {kPasteKvcProperties, pasteOntoSelection, pasteOnto},
      {kSplitScreen, [](V& v, unsigned) { v.SplitScreen(); }, selectedOnScreen},
      {kFastFinder, replace, onScreen},
      {kResponseBlock, replace, onScreen},
      {kSlider, replace, onScreen},
      {kStopWatch, replace, onScreen},
      {kTableVertical, table, onScreen},
      {kTableHorizontal, table, onScreen},
      {kRankingEntries, [](V& v, unsigned) { v.AddRankingEntries(); }, onScreen},
      {kRankingDragDrop, ranking, onScreen},
      {kRankingNumbers, ranking, onScreen},
      {kRankingButtons, ranking, onScreen},
      {kRankingList, ranking, onScreen},
      {kSliderBlueCurve, [](V& v, unsigned) { v.ApplySliderTheme("blueCurve"); }, onScreen},
      {kSliderLuna, [](V& v, unsigned) { v.ApplySliderTheme("luna"); }, onScreen},
      {kSliderWinXP, [](V& v, unsigned) { v.ApplySliderTheme("winXP"); }, onScreen},
      {kSliderBlueCurveToo, [](V& v, unsigned) { v.ApplySliderTheme("blueCurve"); }, onScreen},
  };
  return rows;
}

// Returns null for an id without a row. If an id stood in two rows, the first would win.
const CScreenView::SCommandRow* CScreenView::FindCommand(unsigned command) {
  const std::vector<SCommandRow>& rows = CommandRows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const SCommandRow& r) { return r.m_id == command; });
  return row == rows.end() ? nullptr : &*row;
}

// The handlers capture this, so the view must outlive any call that route can still make to them.
void CScreenView::BindCommands(wxWindow& route) {
  for (const SCommandRow& row : CommandRows()) {
    // Copied so that the handlers capture the id by value and not the loop's row.
    const unsigned command = row.m_id;
    platform::ui::BindCommand(route, command, [this, command] { Do(command); });
    platform::ui::BindUpdate(route, command, [this, command](platform::ui::CCmdUI& cmd) {
      cmd.Enable(CanDo(command));
      if (command == kBold || command == kItalic || command == kUnderline)
        cmd.SetCheck(IsFontFlagSet(command) ? 1 : 0);
      // m_grid is tested before it is called, so the box is simply unchecked while no grid is set.
      if (command == kToggleGrid) cmd.SetCheck(m_grid && m_grid().m_show ? 1 : 0);
      // The colour buttons take the selection's colour, -1 when it differs.
      if ((command == kTextColour || command == kBackColour) && !m_selection.empty())
        if (const CEcran* screen = GetScreen()) {
          const bool text = command == kTextColour;
          auto colourOf = [&](int index) {
            const CElement& e = *screen->GetAdrElement(index);
            return static_cast<std::int64_t>(text ? e.m_textColour : e.m_backColour);
          };
          // Starts from the first element's colour and drops to -1 at the first difference:
          // colours 10, 10, 20 give 10, 10, then -1. The loop can assign nothing but -1, so a
          // mixed selection stays mixed.
          std::int64_t shown = colourOf(m_selection.front());
          for (int index : m_selection)
            if (colourOf(index) != shown) shown = -1;
          (text ? m_textColour : m_backColour) = shown;
        }
    });
  }
}

// An id without a row is refused like one whose test fails.
bool CScreenView::CanDo(unsigned command) const {
  const SCommandRow* row = FindCommand(command);
  return row && row->m_enabled(*this);
}

void CScreenView::Do(unsigned command) {
  // Declared before the early return so that the property pane is refreshed on every way out,
  // refused commands included.
  const CAtScopeEnd pane([this] { RefreshPropertyPane(); });
  // Tested again here because the state may have changed since the menu or button was last
  // updated. Nothing runs in the middle of a drag, when a command could change the selection or
  // the elements under it.
  if (!CanDo(command) || m_drag != Drag::None) return;
  // The lookup cannot give null here, since CanDo has just found the same row.
  FindCommand(command)->m_run(*this, command);
}

// The popup's entries come from the string command table and not from CommandRows, so a new row
// does not appear in the popup by itself.
void CScreenView::BuildContextMenu(wxMenu& menu) const {
  platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(), 164, 0);
}

}  // namespace duvodi
