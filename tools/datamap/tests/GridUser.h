// The user in front of a data map window: clicks with the real pointer on
// its tree and its grid's cells, and a cell's editor opened, typed into and
// ended with the real keys.
#pragma once

#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>

#include "platform/ui/testing/DialogUser.h"

namespace gridtest {

// The pointer brought onto a point of the screen, then a left click.
inline void ClickAt(const wxPoint& at) {
  wxUIActionSimulator hand;
  hand.MouseMove(at.x - 1, at.y);
  nuvtest::PumpRounds(3);
  hand.MouseMove(at);
  nuvtest::PumpRounds(3);
  hand.MouseClick();
}

// The middle of a cell, in the grid window's coordinates.
inline wxPoint CellMiddle(wxGrid& grid, int row, int col) {
  const wxRect cell = grid.CellToRect(row, col);
  return grid.CalcScrolledPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
}

// A left click on a cell, as on a check box of the grid. A click where the
// last one was is moved aside within the cell: the toolkit takes two
// presses further apart than its double-click distance (a few pixels) as two
// clicks, however soon the second comes.
inline void ClickCell(wxGrid& grid, int row, int col) {
  static wxPoint last(-100, -100);
  wxPoint at = grid.GetGridWindow()->ClientToScreen(CellMiddle(grid, row, col));
  if (std::abs(at.x - last.x) <= 12 && std::abs(at.y - last.y) <= 12)
    at.x += at.x - last.x >= 0 ? 14 - (at.x - last.x) : -14 - (at.x - last.x);
  last = at;
  ClickAt(at);
  nuvtest::PumpRounds();
}

// A cell clicked and its editor opened with F2, `typed` over what it holds
// and Enter, as a user edits the grid. False when the cell opens no editor
// (a read-only cell) or the editor did not come to show `shows` (what it
// keeps of the keys typed).
inline bool TypeInCell(nuvtest::CDialogUser& u, wxGrid& grid, int row, int col, const std::string& typed,
                       const std::string& shows) {
  ClickCell(grid, row, col);
  if (!nuvtest::PumpUntil([&] { return grid.GetGridCursorRow() == row && grid.GetGridCursorCol() == col; }))
    return false;
  // A click on the cell that already had the cursor opens its editor itself.
  if (!grid.IsCellEditControlShown()) u.Key(WXK_F2);
  if (!grid.CanEnableCellControl()) {
    nuvtest::PumpRounds();
    return grid.IsCellEditControlShown();
  }
  if (!nuvtest::PumpUntil([&] { return grid.IsCellEditControlShown(); })) return false;
  wxGridCellEditor* editor = grid.GetCellEditor(row, col);
  auto* box = dynamic_cast<wxTextCtrl*>(editor->GetControl());
  editor->DecRef();
  if (!box) return false;
  u.Key('A', wxMOD_CONTROL);
  u.Type(typed);
  const bool shown = nuvtest::PumpUntil([&] { return box->GetValue().utf8_string() == shows; });
  u.Key(WXK_RETURN);
  return nuvtest::PumpUntil([&] { return !grid.IsCellEditControlShown(); }) && shown;
}

// The same where the editor keeps every key typed.
inline bool TypeInCell(nuvtest::CDialogUser& u, wxGrid& grid, int row, int col, const std::string& typed) {
  return TypeInCell(u, grid, row, col, typed, typed);
}

}  // namespace gridtest
