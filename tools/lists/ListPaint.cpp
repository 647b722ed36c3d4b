// Owner drawing and custom drawing of the list engine: what a row looks
// like, laid out from the engine's own rectangles.
#include <algorithm>

#include "tools/lists/ListBase.h"

namespace nuvratools {

// Check boxes are the state images: 1 unticked, 2 ticked.
unsigned CListBase::ItemStateImage(long item) const {
  if (!(m_extendedStyle & kExCheckBoxes) || item < 0 || item >= GetItemCount()) return 0;
  // Shifted to where StateImageIndex reads it: ticked gives 0x2000. A result of 0 means no state
  // image.
  return (GetCheck(item) ? 2u : 1u) << 12;
}

void CListBase::DrawSmallIcon(CListPainter& dc, const SDrawItem& item, const SListRect& rect) {
  int width = 0, height = 0;
  // The size is asked for only to learn whether the image exists; without one nothing is drawn.
  if (item.image < 0 || !dc.ImageSize(EImageList::kSmall, item.image, width, height)) return;
  // m_drawEnv is what DrawItem stored for the current row, so this relies on being called during
  // that pass.
  const bool blend = !m_drawEnv.themed && (item.state & kStateSelected) && m_drawEnv.hasFocus;
  dc.DrawImage(EImageList::kSmall, item.image,
               static_cast<int>((item.state & kStateOverlayMask) >> 8), rect.left, rect.top, rect,
               blend);
}

void CListBase::DrawStateIcon(CListPainter& dc, const SDrawItem& item, const SListRect& rect) {
  const int index = StateImageIndex(item.state);
  int width = 0, height = 0;
  // Image numbers count from 1 but the list from 0: ticked, number 2, draws image 1.
  if (index == 0 || !dc.ImageSize(EImageList::kState, index - 1, width, height)) return;
  int top = rect.top;
  // Centred only with at least 3 pixels to spare: a 16 high image in a 20 high row moves down 2,
  // in an 18 high row it stays at the top.
  if (rect.Height() >= height + 3) top += (rect.Height() - height) / 2;
  const bool blend = !m_drawEnv.themed && (item.state & kStateSelected) && m_drawEnv.hasFocus;
  dc.DrawImage(EImageList::kState, index - 1, 0, rect.left, top, rect, blend);
}

void CListBase::DrawSubItemText(CListPainter& dc, const SDrawItem& cell, const SListColumn& column,
                                const SListRect& rect) {
  // In a narrow column the margins can use up the whole cell, which leaves a zero or negative
  // width.
  if (cell.text.empty() || rect.Width() <= 0) return;
  dc.DrawText(cell.text, rect, column.format & kFormatAlignMask);
}

namespace {

// A rectangle `width` wide inside `area`, placed by an alignment.
SListRect Placed(const SListRect& area, int width, int alignment) {
  SListRect r = area;
  switch (alignment & kFormatAlignMask) {
    case kFormatRight:
      r.left = area.right - width;
      break;
    case kFormatCenter:
      r.left = area.left + (area.Width() - width) / 2;
      break;
    default:
      break;
  }
  // The right edge is set before either side is clipped, so a width too large for the area ends as
  // the area itself: 80 centred in 0..50 gives -15..65, then 0..50.
  r.right = r.left + width;
  r.left = std::max(r.left, area.left);
  r.right = std::min(r.right, area.right);
  return r;
}

}  // namespace

// Paints in layers: first the highlight of a full-row selection, then each shown column from left
// to right with background, icons and text, and the focus mark last. rowPainted and painted record
// that a background is already there, so that a cell does not wipe out the highlight.
void CListBase::DrawItem(CListPainter& dc, long item, unsigned state, const SDrawEnv& env) {
  if (!m_window || item < 0 || item >= GetItemCount()) return;
  m_drawEnv = env;
  SListRect bounds;
  if (!m_window->ItemBounds(item, bounds)) return;

  SDrawItem row;
  row.item = item;
  row.text = GetItemText(item, 0);
  row.image = CellImage(item, 0);
  // The caller's state image bits are replaced by the engine's own check state; the overlay,
  // selection and focus bits pass through.
  row.state = (state & ~kStateImageMask) | ItemStateImage(item);
  const bool selected = (state & kStateSelected) != 0;
  const bool focusSelected = selected && env.hasFocus;
  // This can be true together with focusSelected, so the choices below test focusSelected first.
  const bool shownSelected = selected && env.showSelectionAlways;
  const bool highlighted = focusSelected || shownSelected;
  const bool focusItem = (state & kStateFocused) && env.hasFocus;
  const bool themed = env.themed;
  const bool fullRow = (m_extendedStyle & kExFullRowSelect) != 0;
  const bool themedHot = themed && item == m_themedHotItem;

  // A themed row keeps the window colour here, and it serves only as the background given with the
  // text colours.
  SListColour highlight = dc.System(EListColour::kWindow);
  if (!themed) {
    if (focusSelected && item == m_hotItem)
      highlight = dc.System(EListColour::kHot);
    else if (focusSelected)
      highlight = dc.System(EListColour::kHighlight);
    else if (shownSelected)
      highlight = dc.System(EListColour::kButtonFace);
  }
  const bool underline = ((m_extendedStyle & kExTwoClickActivate) && selected) ||
                         ((m_extendedStyle & kExOneClickActivate) &&
                          (m_extendedStyle & kExUnderlineHot) && item == m_hotItem);
  // The text colour on a highlight.
  const SListColour onHighlight = focusSelected ? dc.System(EListColour::kHighlightText)
                                  : underline   ? dc.System(EListColour::kHot)
                                                : dc.System(EListColour::kWindowText);
  // The last case also catches rows neither selected nor hot, but the state is used only for a
  // highlighted or hot row.
  const int themeState = themedHot && highlighted ? kThemeHotSelected
                         : focusSelected          ? kThemeSelected
                         : themedHot              ? kThemeHot
                                                  : kThemeSelectedNotFocus;

  // The logical numbers of physical column 0 and of the column shown first; these can be different
  // columns.
  const int physical0 = LogicalIndex(0);
  const int firstShown = LogicalOfWindow(0);
  SListRect focusRect;
  bool haveFocusRect = false;
  bool rowPainted = false;
  if (fullRow) {
    focusRect = bounds;
    haveFocusRect = true;
    if (themed) {
      if (highlighted || themedHot) {
        dc.DrawThemedItem(bounds, themeState);
        dc.SetTextColours(focusSelected ? dc.System(EListColour::kHighlightText)
                                        : dc.System(EListColour::kWindowText),
                          highlight);
        rowPainted = true;
      }
    } else {
      SListRect area = bounds;
      SListRect label;
      // When the label column is fixed but not shown first, the highlight starts at the row's left
      // edge. Otherwise it starts at the label, though no further right than the first column's
      // width: a label at 120 in a column 100 wide starts it at 100.
      const bool keepLeft = WindowIndex(physical0) != 0 && !m_movable;
      if (!keepLeft && GetLabelRect(item, LabelColumn(), label))
        area.left = std::min(label.left, bounds.left + m_window->GetWindowColumnWidth(0));
      focusRect.left = area.left;
      if (highlighted) {
        // The strip left of the highlight must be erased here, because rowPainted stops the cells
        // from painting any background.
        dc.Erase({bounds.left, bounds.top, area.left, bounds.bottom});
        dc.Fill(area, highlight);
        dc.SetTextColours(onHighlight, highlight);
        rowPainted = true;
      }
    }
  }

  const int shown = static_cast<int>(GetColumnOrderArray().size());
  // Cells are laid end to end from the row's left edge, which may be negative when scrolled: from
  // -30, widths 80 and 50 give -30..50 and 50..100.
  int x = bounds.left;
  for (int at = 0; at < shown; ++at) {
    const int logical = LogicalOfWindow(at);
    if (logical < 0) break;
    const int width = m_window->GetWindowColumnWidth(at);
    const SListRect cell{x, bounds.top, x + width, bounds.bottom};
    x += width;
    // With a movable label the role belongs to whichever column is shown first; otherwise it stays
    // with physical column 0.
    const bool isLabel = m_movable ? at == 0 : logical == physical0;
    const int image = logical == 0 ? row.image : CellImage(item, logical);

    SListRect text = cell;
    SListRect label = cell;
    if (isLabel) {
      GetLabelRect(item, logical, label);
      text = label;
      if (env.scrollX + text.left > 2) text.left += 2;
      text.right -= logical == physical0 ? 2 : 6;
    } else {
      text.left += 6;
      text.right -= 6;
      SListRect icon;
      // The same test decides below whether the icon is drawn, so the text makes room just where
      // an icon goes.
      if (!m_movable && (m_extendedStyle & kExSubItemImages) && image > 0 &&
          GetIconRect(item, logical, icon))
        text.left += icon.Width();
    }
    SListRect band;
    if (!GetCellTextRect(item, logical, band)) band = text;

    bool painted = rowPainted;
    // Without full-row selection only the label cell carries the mark. Focus alone also enters, to
    // set the focus rectangle without a highlight.
    if (!fullRow && isLabel && (highlighted || focusItem)) {
      SListRect mark = cell;
      if (!themed) {
        SListColumn first;
        GetColumn(firstShown, first);
        const int alignment =
            logical == physical0 ? m_labelAlignment : first.format & kFormatAlignMask;
        // Unthemed, the mark is only as wide as the text band; themed, it stays the whole cell.
        mark = Placed(label, band.Width(), alignment);
      }
      focusRect = mark;
      haveFocusRect = true;
      if (highlighted) {
        // Both sides of the mark are erased, since painted then skips the cell's own background.
        // For a themed mark both strips are empty.
        dc.Erase({cell.left, cell.top, mark.left, cell.bottom});
        dc.Erase({mark.right, cell.top, cell.right, cell.bottom});
        if (themed) {
          dc.DrawThemedItem(mark, themeState);
          dc.SetTextColours(focusSelected ? dc.System(EListColour::kHighlightText)
                                          : dc.System(EListColour::kWindowText),
                            highlight);
        } else {
          dc.Fill(mark, highlight);
          dc.SetTextColours(onHighlight, highlight);
        }
        painted = true;
      }
    }
    if (!painted) {
      // m_sortColumn counts from 1 and carries a sign, with 0 for none: 3 and -3 both tint logical
      // column 2.
      const bool tinted = m_tintOn && m_sortColumn != 0 && std::abs(m_sortColumn) - 1 == logical;
      const SListColour back = tinted ? m_tint : m_window->BackgroundColour();
      if (tinted)
        dc.Fill(cell, m_tint);
      else
        dc.Erase(cell);
      dc.SetTextColours(
          underline && !themed ? dc.System(EListColour::kHot) : dc.System(EListColour::kWindowText),
          back);
    }
    // Set anew for each cell, because the painter keeps it: without full-row selection only the
    // label is underlined.
    dc.SetUnderline(underline && (fullRow || isLabel));

    // The copy carries the row's state, from which the icon functions take selection, overlay and
    // check image.
    SDrawItem drawn = row;
    drawn.subItem = logical;
    drawn.image = image;
    if (isLabel) {
      SListRect stateRect, icon;
      if (GetStateImageRect(item, stateRect)) DrawStateIcon(dc, drawn, stateRect);
      if (GetIconRect(item, logical, icon)) DrawSmallIcon(dc, drawn, icon);
    } else if (!m_movable && (m_extendedStyle & kExSubItemImages) && image > 0) {
      SListRect icon;
      if (GetIconRect(item, logical, icon)) DrawSmallIcon(dc, drawn, icon);
    }
    drawn.text = logical == 0 ? row.text : GetItemText(item, logical);
    SListColumn column;
    GetColumn(logical, column);
    DrawSubItemText(dc, drawn, column, text);
  }

  // Drawn after the cells, whose backgrounds would otherwise cover it. Themed, it moves in by 1 on
  // each side, so 0..100 becomes 1..99.
  if (focusItem && haveFocusRect) {
    SListRect r = focusRect;
    if (themed && r.Width() > 1 && r.Height() > 1)
      r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    dc.DrawFocusRect(r);
  }
  dc.SetUnderline(false);
}

// ---- custom drawing -----------------------------------------------------

unsigned CListBase::OnCustomDraw(SCustomDraw& draw) {
  if (m_explorer) return kDrawDoDefault;
  switch (draw.stage) {
    case kDrawPrePaint:
      return kDrawNotifyItemDraw;
    // The post-paint stage is requested only for the upkeep of m_repaint, which matters with a
    // background image and no double buffering.
    case kDrawItemPrePaint:
      return kDrawNotifySubItemDraw |
             (m_backgroundImage && !(m_extendedStyle & kExDoubleBuffer) ? kDrawNotifyPostPaint : 0);
    case kDrawItemPostPaint: {
      // Items painted selected over a background image are repainted whole
      // once they are no longer selected.
      if (!m_window) return kDrawDoDefault;
      auto inView = [&](long i, SListRect& r) {
        return m_window->ItemBounds(i, r) && r.bottom > draw.clientTop && r.top < draw.clientBottom;
      };
      // This iterator is used only in the unselected branch; the other one replaces the list's
      // contents and would invalidate it.
      const auto listed = std::find(m_repaint.begin(), m_repaint.end(), draw.item);
      if (draw.selected) {
        const std::vector<long> selected = m_window->SelectedItems();
        // The list is rebuilt: items still selected and in view stay, deselected ones in view are
        // refreshed and dropped, and those out of view are just dropped. With 3 and 5 listed, 5
        // deselected and 7 now painted selected, 5 is refreshed and the list becomes 3, 7.
        std::vector<long> kept;
        for (long i : m_repaint) {
          SListRect r;
          if (i == draw.item) {
            kept.push_back(i);
          } else if (inView(i, r)) {
            if (std::find(selected.begin(), selected.end(), i) != selected.end())
              kept.push_back(i);
            else
              m_window->RefreshItem(i);
          }
        }
        m_repaint = std::move(kept);
        if (std::find(m_repaint.begin(), m_repaint.end(), draw.item) == m_repaint.end())
          m_repaint.push_back(draw.item);
      } else if (listed != m_repaint.end()) {
        // The item has to leave the list, or the repaint requested here would come back to this
        // branch and request another.
        m_repaint.erase(listed);
        SListRect r;
        if (inView(draw.item, r)) m_window->RefreshItem(draw.item);
      }
      return kDrawDoDefault;
    }
    case kDrawSubItemPrePaint: {
      // The notification counts physical columns, while the sort column and the cell images go by
      // logical ones.
      const int logical = LogicalIndex(draw.subItem);
      unsigned result = kDrawDoDefault;
      if (m_tintOn && m_sortColumn != 0 && std::abs(m_sortColumn) - 1 == logical &&
          IsShown(logical)) {
        draw.textBackground = m_tint;
        result = kDrawNewFont | kDrawNotifyPostPaint;
      } else if (m_window && m_window->IsWindowEnabled()) {
        draw.textBackground = m_window->BackgroundColour();
      }
      // Physical column 0 asks for post-paint whatever its image; other columns need sub-item
      // images switched on and an image, where 0 counts as one.
      if (draw.subItem == 0 ||
          ((m_extendedStyle & kExSubItemImages) && CellImage(draw.item, logical) >= 0))
        result |= kDrawNotifyPostPaint;
      return result;
    }
    default:
      return kDrawDoDefault;
  }
}

}  // namespace nuvratools
