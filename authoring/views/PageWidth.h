// What a scrolled page of the document window tells the main frame: how
// much wider it would need to be to show every control without a sideways
// bar (negative: the room it has to spare). The frame narrows its docked
// pane by that much before a page scrolls sideways, and widens it back.
#pragma once

namespace duvodi {

class CPageWidth {
 public:
  virtual ~CPageWidth() = default;
  virtual int GetWidthShortfall() const = 0;
};

}  // namespace duvodi
