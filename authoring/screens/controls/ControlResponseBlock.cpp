/*
 * Turns the panes of a prepared block element into a grid of child windows and keeps those
 * children in step with the screen's answers. BlockCellsOf reads the panes, LayOutBlock measures
 * their texts and places them, and Build makes the children from the result. The cells, panes,
 * rectangles and children are parallel lists: one pane index addresses all four, and it is also
 * what the key handlers and FindResponseChild pass around. Clicks, space and typed codes meet in
 * Clicked, which changes the answers, copies the ticks to the children and then stores the
 * position. LayOutBlock is shared with LayOutBlockElement, so a layout without a window follows
 * the same measuring.
 */
#include "authoring/screens/controls/ControlResponseBlock.h"

#include <wx/dcmemory.h>
#include <wx/menu.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlCombo.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/controls/ScreenAnswers.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/strings/StringTable.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/TextMeasurer.h"

namespace duvodi {

namespace {

wxRect ToWx(const CRectPixels& r) { return wxRect(r.left, r.top, r.Width(), r.Height()); }

// The response kinds share the 25-pixel indent in the measuring code and the tick refresh in
// RestoreAnswers; a rank entry (9) is not among them.
bool IsResponsePane(std::int16_t kind) { return kind == 2 || kind == 3 || kind == 20; }

// A fitted column still holds a response's indicator.
constexpr int kBlockMinColumn = 30;

}  // namespace

// The boundaries are the distinct top and left edges of the panes, sorted, closed by the furthest
// bottom and right. Two panes spanning 0 to 100 and 100 to 250 give the columns 0, 100, 250, so
// column c runs from entry c to entry c + 1. Without panes the cells end up empty and both
// boundary lists keep what they held.
bool BlockCellsOf(const CElement& e, std::vector<SBlockCell>& cells, std::vector<int>& rowBounds,
                  std::vector<int>& columnBounds) {
  cells.clear();
  std::set<int> rows, columns;
  int right = 0, bottom = 0;
  for (int k = 0; k < e.GetPaneCount(); ++k) {
    const CResponseBlockPane& pane = *e.GetPane(k);
    SBlockCell cell;
    cell.m_pane.m_row = pane.m_row;
    cell.m_pane.m_column = pane.m_column;
    // A pane marked as having a control still needs an element to make it from; otherwise it can
    // only become a label, below.
    cell.m_pane.m_hasControl = pane.m_hasControl && pane.m_element;
    if (pane.m_element) {
      cell.m_pane.m_kind = pane.m_element->GetType();
      cell.m_pane.m_position = pane.m_element->m_interviewPosition;
      cell.m_pane.m_code = pane.m_element->GetCodeModalite();
      cell.m_pane.m_readOnly = pane.m_element->m_readOnly;
      // The engine ticks what the position holds when it prepares the panes.
      cell.m_pane.m_ticked = pane.m_element->m_ticked;
      cell.m_backColour = pane.m_element->m_backColour;
    }
    // Text without a usable control is shown as a label, which counts as a control from here on,
    // so that Build does not pass over the pane.
    if (!cell.m_pane.m_hasControl && pane.m_hasText) {
      cell.m_pane.m_kind = kElemLabel;
      cell.m_pane.m_hasControl = true;
    }
    cell.m_text = pane.m_hasText ? pane.m_html : std::string();
    rows.insert(pane.m_rect.top);
    columns.insert(pane.m_rect.left);
    right = std::max(right, pane.m_rect.right);
    bottom = std::max(bottom, pane.m_rect.bottom);
    cells.push_back(std::move(cell));
  }
  if (cells.empty()) return false;
  rowBounds.assign(rows.begin(), rows.end());
  columnBounds.assign(columns.begin(), columns.end());
  rowBounds.push_back(bottom);
  columnBounds.push_back(right);
  return true;
}

// Works on its own copies, so the caller's cells stay as they were. A caption's height depends on
// the width left for it: with the columns 0, 100, 250, a response in column 1 has 150 - 25 - 10 =
// 115 pixels for its text, and a label there has 130.
SBlockLayout LayOutBlock(std::vector<SBlockCell> cells, std::vector<int> rows, std::vector<int> columns) {
  SBlockLayout layout;
  layout.m_cells = std::move(cells);
  layout.m_rows = std::move(rows);
  layout.m_columns = std::move(columns);
  for (const SBlockCell& c : layout.m_cells) layout.m_panes.push_back(c.m_pane);
  // Panes without text keep a height of 0 and ask nothing of their row.
  std::vector<int> heights(layout.m_cells.size(), 0);
  // Measuring needs a device context with a bitmap selected, not a window; one pixel is enough
  // since nothing is drawn.
  wxBitmap scratch(1, 1, 24);
  wxMemoryDC dc(scratch);
  const CPolice font("Arial", 10);
  for (std::size_t i = 0; i < layout.m_cells.size(); ++i) {
    const SBlockPane& p = layout.m_panes[i];
    if (layout.m_cells[i].m_text.empty() || p.m_column < 0) continue;
    const std::vector<int>& c = layout.m_columns;
    // A column past the boundaries falls back to 0, and one without a right edge to its left edge,
    // so neither index leaves the list; the width then drops to the minimum of 1 below.
    const int left = p.m_column < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(p.m_column)] : 0;
    const int right = p.m_column + 1 < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(p.m_column) + 1] : left;
    // The caption starts after a response's indicator.
    const int indent = IsResponsePane(p.m_kind) ? 25 : 10;
    // The pane's caption box starts lower when the font's accents need it.
    const int top = CaptionRect(0, 0, 0, false, CHTMLDrawer::InkAbove(platform::ui::CWxTextMeasurer(dc), font)).top;
    heights[i] = CHTMLDrawer::FindHeight(dc, layout.m_cells[i].m_text, font,
                                         CRectPixels{0, 0, std::max(1, right - left - indent - 10), 0}) +
                 top - 1;
  }
  // The heights must be complete before this call, as the final rows and the rectangles come out
  // of it.
  LayOutBlockGrid(layout.m_panes, heights, layout.m_rows, layout.m_columns, layout.m_rects);
  NumberBlockResponses(layout.m_panes);
  for (const CRectPixels& r : layout.m_rects) {
    layout.m_width = std::max(layout.m_width, r.right);
    layout.m_height = std::max(layout.m_height, r.bottom);
  }
  return layout;
}

// Returns false with `layout` untouched when the preparation leaves no panes, which BlockCellsOf
// detects; that is why the result of PrepareBlock is not looked at here.
bool LayOutBlockElement(const CElement& block, const CQuestionnaire& questionnaire, SBlockLayout& layout) {
  // The panes are run state: the element itself keeps none.
  CElement prepared(block);
  // The copy may have brought panes along, and these must not mix with the ones prepared next.
  prepared.ClearPanes();
  prepared.PrepareBlock(questionnaire, nullptr, 1);
  std::vector<SBlockCell> cells;
  std::vector<int> rows, columns;
  if (!BlockCellsOf(prepared, cells, rows, columns)) return false;
  layout = LayOutBlock(std::move(cells), std::move(rows), std::move(columns));
  return true;
}

// Measures on a prepared copy and writes the widths to the block itself. A response whose longest
// word takes 60 pixels asks for 60 + 25 + 10 + 1 = 96; a label with a 5-pixel word asks for 26 and
// gets the minimum of 30.
bool FitBlockColumns(CElement& block, const CQuestionnaire& questionnaire) {
  CElement prepared(block);
  prepared.ClearPanes();
  if (!prepared.PrepareBlock(questionnaire, nullptr, 1)) return false;
  wxBitmap scratch(1, 1, 24);
  wxMemoryDC dc(scratch);
  const platform::ui::CWxTextMeasurer measurer(dc);
  const SElementLook look;  // the panes' labels draw in its font
  std::map<int, int> needed;
  for (int k = 0; k < prepared.GetPaneCount(); ++k) {
    const CResponseBlockPane& pane = *prepared.GetPane(k);
    if (!pane.m_hasText || pane.m_html.empty() || pane.m_column < 0) continue;
    // A one-pixel box puts each word on a line of its own: the widest line
    // is the longest word.
    const CHTMLLayout words = CHTMLDrawer::Layout(measurer, pane.m_html, look.m_font, 0, CRectPixels{0, 0, 1, 1 << 16},
                                                  CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak);
    // These are raw panes, not yet cells, so the kind comes from the element; a pane without one
    // is measured as a label.
    const int indent = pane.m_element && IsResponsePane(pane.m_element->GetType()) ? 25 : 10;
    // The label's caption box keeps 10 pixels on the right; one more for
    // the edges cut toward zero.
    const int width = words.m_width + indent + 10 + 1;
    // A column seen for the first time starts at 0 in the map, so its first width is taken as it
    // is and later ones can only widen it.
    needed[pane.m_column] = std::max(needed[pane.m_column], width);
  }
  for (const auto& [column, width] : needed) block.SetRBColumnWidth(column, std::max(width, kBlockMinColumn));
  return true;
}

SElementLook BlockLabelLook(const SBlockCell& cell) {
  SElementLook look;
  look.m_caption = cell.m_text;
  look.m_backColour = cell.m_backColour;
  return look;
}

// The entry code comes from `pane` and not from the cell's own copy of it: LayOutBlock numbers the
// separate pane list, and the cells do not follow. `index` is the pane's index when Build calls
// this.
SResponseLook BlockResponseLook(const SBlockCell& cell, const SBlockPane& pane, int index) {
  SResponseLook look;
  look.m_style = pane.m_kind == 2 ? 0 : 1;
  look.m_caption = cell.m_text;
  look.m_entryCode = pane.m_entryCode;
  look.m_readOnly = pane.m_readOnly;
  look.m_backColour = cell.m_backColour;
  look.m_elementIndex = index;
  return look;
}

// The bottom is held at least one pixel below the top: a cell from 100 to 120 gives 103 to 117,
// while one from 100 to 104 gives 103 to 104 instead of a negative height.
CRectPixels BlockEntryRect(const CRectPixels& cell) {
  return CRectPixels{cell.left, cell.top + 3, cell.right, std::max(cell.top + 4, cell.bottom - 3)};
}

// Starts at one pixel because the size is known only after LayOut. LayOut has to come before
// Build, which reads the rectangles and the numbered panes. The handlers bound here receive what
// the children send to their parent.
CControlResponseBlock::CControlResponseBlock(wxWindow* parent, int elementIndex, const wxPoint& origin,
                                             std::vector<SBlockCell> cells, std::vector<int> rows,
                                             std::vector<int> columns, SBlockScreen screen)
    : wxWindow(parent, 1000 + elementIndex, origin, wxSize(1, 1), wxBORDER_SIMPLE | wxTAB_TRAVERSAL),
      m_cells(std::move(cells)),
      m_rows(std::move(rows)),
      m_columns(std::move(columns)),
      m_screen(std::move(screen)) {
  for (const SBlockCell& c : m_cells) m_panes.push_back(c.m_pane);
  LayOut();
  Build();
  // Fitted to the panes.
  int right = 0, bottom = 0;
  for (const CRectPixels& r : m_rects) {
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
  }
  // The rectangles are in client pixels, so the border is added around them; otherwise it would
  // cover part of the last row and column.
  SetSize(wxSize(right, bottom) + GetWindowBorderSize());
  // Answers 1 when the sender is one of the block's children and 0 when it is not, whether or not
  // the click changed an answer.
  platform::ui::BindMessage(*this, CControlResponse::kMsgClicked, [this](platform::ui::WPARAM, platform::ui::LPARAM l) {
    const int pane = PaneOf(platform::ui::FromParam<wxWindow>(l));
    if (pane < 0) return platform::ui::LRESULT(0);
    Clicked(pane);
    return platform::ui::LRESULT(1);
  });
  platform::ui::BindMessage(*this, CControlResponse::kMsgContextMenu, [this](platform::ui::WPARAM, platform::ui::LPARAM l) {
    // The menu's command arrives without saying which pane it concerns, so the pane is remembered
    // before the menu opens.
    m_menuTarget = PaneOf(platform::ui::FromParam<wxWindow>(l));
    wxMenu menu;
    // When the menu cannot be built from the command table, a single item with the same command id
    // stands in, and the handler bound below serves both.
    if (!platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(), 165, 0))
      menu.Append(platform::ui::WxId(kClearAnswers), wxString::FromUTF8("&Effacer les réponses"));
    PopupMenu(&menu);
    return platform::ui::LRESULT(0);
  });
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ClearAnswersAt(m_menuTarget); }, platform::ui::WxId(kClearAnswers));
  // `w` carries the chosen code; 0 changes nothing. The new code is set and marked as changed
  // before the position is stored, so the store sees the new answer.
  platform::ui::BindMessage(*this, CControlCombo::kMsgSelected, [this](platform::ui::WPARAM w, platform::ui::LPARAM l) {
    const int pane = PaneOf(platform::ui::FromParam<wxWindow>(l));
    if (pane < 0 || m_panes[static_cast<std::size_t>(pane)].m_kind != 7 || w == 0 || !m_screen.m_answers)
      return platform::ui::LRESULT(0);
    const int position = m_panes[static_cast<std::size_t>(pane)].m_position;
    m_screen.m_answers->SetAnswer(position, static_cast<std::int32_t>(w));
    m_screen.m_answers->MarkChanged(position);
    if (m_screen.m_storePosition) m_screen.m_storePosition(position, false);
    return platform::ui::LRESULT(0);
  });
  platform::ui::BindMessage(*this, CControlOpen::kMsgCommitted, [this](platform::ui::WPARAM, platform::ui::LPARAM l) {
    if (auto* open = platform::ui::FromParam<CControlOpen>(l); open && m_screen.m_textChanged) m_screen.m_textChanged(*open);
    return platform::ui::LRESULT(0);
  });
  // The pane is found from the focused window, not from the message, and must hold an entry. A
  // refused answer keeps the focus where it is; without a store function the focus moves on at
  // once. With `w` equal to 0, the last question leads on to the next screen.
  platform::ui::BindMessage(*this, CControlOpen::kMsgEnterOrTab, [this](platform::ui::WPARAM w, platform::ui::LPARAM) {
    const int pane = PaneOf(wxWindow::FindFocus());
    if (pane < 0 || !dynamic_cast<CControlOpen*>(m_children[static_cast<std::size_t>(pane)]))
      return platform::ui::LRESULT(0);
    const int position = m_panes[static_cast<std::size_t>(pane)].m_position;
    if (!m_screen.m_storePosition || m_screen.m_storePosition(position, true)) FocusNextQuestion(pane, w == 0);
    return platform::ui::LRESULT(0);
  });
}

wxWindow* CControlResponseBlock::Child(int pane) const {
  if (pane < 0 || pane >= static_cast<int>(m_children.size())) return nullptr;
  return m_children[static_cast<std::size_t>(pane)];
}

// The null test matters: panes without a control hold null in the list, and a null `child` would
// otherwise match the first of them.
int CControlResponseBlock::PaneOf(const wxWindow* child) const {
  for (std::size_t i = 0; i < m_children.size(); ++i)
    if (child && m_children[i] == child) return static_cast<int>(i);
  return -1;
}

// Hands over copies because Build still needs the cells for their texts and colours. The first
// boundaries are replaced by the final ones.
void CControlResponseBlock::LayOut() {
  SBlockLayout layout = LayOutBlock(m_cells, m_rows, m_columns);
  m_panes = std::move(layout.m_panes);
  m_rows = std::move(layout.m_rows);
  m_columns = std::move(layout.m_columns);
  m_rects = std::move(layout.m_rects);
}

// The children belong to this window, which destroys them with itself; the list only refers to
// them. A pane without a control, or of a kind not handled here, keeps a null slot so that the
// indexes stay aligned.
void CControlResponseBlock::Build() {
  m_children.assign(m_panes.size(), nullptr);
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    const SBlockPane& p = m_panes[i];
    if (!p.m_hasControl) continue;
    const int index = static_cast<int>(i);
    const wxRect rect = ToWx(m_rects[i]);
    wxWindow* child = nullptr;
    switch (p.m_kind) {
      case 1:
        child = new CControlStatic(this, index, rect, BlockLabelLook(m_cells[i]));
        break;
      case 2:
      case 3:
      case 20: {
        const SResponseLook look = BlockResponseLook(m_cells[i], p, index);
        auto* response = new CControlResponse(this, 1000 + index, rect, look);
        response->SetTicked(p.m_ticked);
        // The keys are caught on the child, since it has the focus; `index` is captured by value,
        // as it must outlive the loop.
        response->Bind(wxEVT_KEY_DOWN, [this, index](wxKeyEvent& e) { OnChildKey(index, e); });
        response->Bind(wxEVT_CHAR, [this, index](wxKeyEvent& e) { OnChildChar(index, e); });
        child = response;
        break;
      }
      case 4:
      case 5:
      case 9: {
        const CRectPixels r = BlockEntryRect(m_rects[i]);
        const wxRect field(r.left, r.top, r.Width(), std::max(1, r.Height()));
        child = new CControlOpen(this, index, field, SEntryLook{m_cells[i].m_backColour, 0, CPolice("Arial", 10)},
                                 p.m_kind != 5, false);
        break;
      }
      case 7: {
        auto* combo = new CControlCombo(this, 1000 + index, rect, 7);
        if (m_screen.m_fillCombo) m_screen.m_fillCombo(*combo, index);
        child = combo;
        break;
      }
      default:
        break;
    }
    m_children[i] = child;
  }
}

// The panes hold the true ticked state and the children only show it, so this must follow any
// change to the panes' ticks. Null slots and other controls fail the cast and are passed over.
void CControlResponseBlock::SyncTicks() {
  for (std::size_t i = 0; i < m_children.size(); ++i)
    if (auto* response = dynamic_cast<CControlResponse*>(m_children[i])) response->SetTicked(m_panes[i].m_ticked);
}

// A click that the rules turn down ends here, with no repaint and nothing stored. Otherwise the
// whole block is refreshed, as one click may also untick other panes.
void CControlResponseBlock::Clicked(int pane) {
  if (!m_screen.m_answers) return;
  if (!ClickBlockResponse(m_panes, pane, *m_screen.m_answers)) return;
  SyncTicks();
  if (m_screen.m_storePosition) m_screen.m_storePosition(m_panes[static_cast<std::size_t>(pane)].m_position, false);
}

void CControlResponseBlock::ClearAnswersAt(int pane) {
  if (!m_screen.m_answers || !ClearBlockAnswer(m_panes, pane, *m_screen.m_answers)) return;
  SyncTicks();
  if (m_screen.m_storePosition) m_screen.m_storePosition(m_panes[static_cast<std::size_t>(pane)].m_position, false);
}

// Also takes the last branch when the next question's pane has no child to focus.
void CControlResponseBlock::FocusNextQuestion(int from, bool nextIfNone) {
  const int next = NextBlockQuestion(m_panes, from);
  if (next >= 0 && m_children[static_cast<std::size_t>(next)]) {
    m_children[static_cast<std::size_t>(next)]->SetFocus();
    return;
  }
  if (nextIfNone && m_screen.m_doAction) m_screen.m_doAction(1);
}

bool CControlResponseBlock::HasPosition(int position) const {
  return std::any_of(m_panes.begin(), m_panes.end(), [&](const SBlockPane& p) { return p.m_position == position; });
}

// The first match decides, even when read-only: the search stops there and returns false, but
// `pane` is already set. Callers must therefore go by the result and not by `pane`.
bool CControlResponseBlock::FindResponseChild(int position, std::int32_t code, int& pane) const {
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    const SBlockPane& p = m_panes[i];
    const bool response = p.m_kind == 2 || p.m_kind == 3 || p.m_kind == 9 || p.m_kind == 20;
    if (!m_children[i] || !response || p.m_position != position || p.m_code != code) continue;
    pane = static_cast<int>(i);
    return !p.m_readOnly;
  }
  return false;
}

// A matching pane whose child is not an entry is passed over and the search goes on; `text` is
// left alone when nothing is found.
bool CControlResponseBlock::GetEntryText(std::int16_t kind, int position, std::string& text) const {
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    if (m_panes[i].m_kind != kind || m_panes[i].m_position != position) continue;
    if (auto* open = dynamic_cast<CControlOpen*>(m_children[i])) {
      text = open->GetText();
      return true;
    }
  }
  return false;
}

void CControlResponseBlock::SetEntryText(std::int16_t kind, int position, const std::string& text) {
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    if (m_panes[i].m_kind != kind || m_panes[i].m_position != position) continue;
    if (auto* open = dynamic_cast<CControlOpen*>(m_children[i])) {
      open->SetText(text);
      return;
    }
  }
}

// Puts back the codes that a child of the block can take, then derives the ticks from the stored
// list. An unlisted type returns before the ticks are touched.
void CControlResponseBlock::RestoreAnswers(int position, const std::vector<std::int32_t>& codes, int typicalType) {
  if (!m_screen.m_answers) return;
  CScreenAnswers& answers = *m_screen.m_answers;
  auto stored = [&](std::int32_t code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
  // The screen holds each stored code once, whatever it held before.
  auto keep = [&](std::int32_t code) {
    // With 3 already held and 3 and 5 stored, only 5 is appended.
    const std::vector<std::int32_t>& held = answers.Get(position);
    if (std::find(held.begin(), held.end(), code) == held.end()) answers.AppendAnswer(position, code);
  };
  int pane = -1;
  switch (typicalType) {
    case 2:
      for (std::int32_t code : codes)
        if (FindResponseChild(position, code, pane)) keep(code);
      break;
    case 7:
      if (codes.empty()) break;
      // Goes through all the panes, so several combos on one position each show the first stored
      // code.
      for (std::size_t i = 0; i < m_panes.size(); ++i) {
        auto* combo = dynamic_cast<CControlCombo*>(m_children[i]);
        if (!combo || m_panes[i].m_kind != 7 || m_panes[i].m_position != position) continue;
        combo->SelectByData(codes.front());
        answers.SetAnswer(position, codes.front());
      }
      break;
    case 9:
      // The rank is the code's place in the stored list, so the order of `codes` matters: 12, 7, 4
      // puts 1, 2 and 3 in the entries of those codes.
      for (std::size_t k = 0; k < codes.size(); ++k) {
        if (codes[k] < -2 || !FindResponseChild(position, codes[k], pane)) continue;
        keep(codes[k]);
        if (auto* rank = dynamic_cast<CControlOpen*>(m_children[static_cast<std::size_t>(pane)]))
          rank->SetText(std::to_string(k + 1));
      }
      break;
    default:
      return;
  }
  // A response pane shows a tick exactly when its code is stored.
  for (SBlockPane& p : m_panes)
    if (IsResponsePane(p.m_kind) && p.m_position == position) p.m_ticked = stored(p.m_code);
  SyncTicks();
}

bool CControlResponseBlock::CheckRanks(int position, std::vector<std::int32_t>& codes, bool report,
                                       const CQuestion* question, int typicalType, CMasqueSaisie* engine) {
  // One text per pane, empty where there is no entry, so that the check can use the same index for
  // panes and texts.
  std::vector<std::string> texts(m_panes.size());
  for (std::size_t i = 0; i < m_panes.size(); ++i)
    if (auto* open = dynamic_cast<CControlOpen*>(m_children[i])) texts[i] = open->GetText();
  CMasqueSaisie::ErrorPtr error;
  if (CheckBlockRanks(m_panes, texts, position, question, typicalType, engine, codes, error)) return true;
  if (report && error && !error->m_message.empty()) AfxMessageBox(error->m_message, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// Arrow and tab keys move the focus inside the block and are used up here; when there is no pane
// to go to, the focus stays.
void CControlResponseBlock::OnChildKey(int pane, wxKeyEvent& event) {
  int to = -1;
  switch (event.GetKeyCode()) {
    case WXK_TAB:
      to = event.ShiftDown() ? PreviousBlockChild(m_panes, pane) : NextBlockChild(m_panes, pane);
      break;
    case WXK_DOWN:
      to = BlockChildBelow(m_panes, pane);
      break;
    case WXK_UP:
      to = BlockChildAbove(m_panes, pane);
      break;
    case WXK_RIGHT:
      to = BlockChildRight(m_panes, pane);
      break;
    case WXK_LEFT:
      to = BlockChildLeft(m_panes, pane);
      break;
    case WXK_SPACE:
      Clicked(pane);
      return;
    default:
      // A key-down that is not skipped produces no character event, so without this the typed
      // codes would never reach OnChildChar.
      event.Skip();
      return;
  }
  if (to >= 0 && m_children[static_cast<std::size_t>(to)]) m_children[static_cast<std::size_t>(to)]->SetFocus();
}

// Feeds typed characters to one matcher shared by the whole block, so a code may continue after
// the focus has moved to another response.
void CControlResponseBlock::OnChildChar(int pane, wxKeyEvent& event) {
  const int c = event.GetUnicodeKey();
  // The range covers digits and both cases of letters, with the signs between them, and lets the
  // value fit a char. A key without a character gives 0 and is passed on.
  if (c < '0' || c > 'z') {
    event.Skip();
    return;
  }
  const CBlockTypedCode::SMatch match = m_typed.Type(m_panes, pane, static_cast<char>(c));
  if (match.m_pane < 0) return;
  m_children[static_cast<std::size_t>(match.m_pane)]->SetFocus();
  Clicked(match.m_pane);
  // Clicked has stored the answer by now, so it is safe to leave the question. A non-exclusive
  // response keeps the focus, as further codes may follow for the same question.
  if (match.m_exclusive) FocusNextQuestion(match.m_pane, true);
}

}  // namespace duvodi
