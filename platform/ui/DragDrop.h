// Drag and drop of the clipboard's registered formats, inside a window and
// between windows and programs. The decision (which effect a drop has) and
// the data are worked out by CDropTargetCore, apart from the mouse loop, so
// a test drives a drop without a real drag; the wx target only feeds it.
#pragma once

#include "platform/ui/Clipboard.h"

#include <memory>

class wxWindow;

namespace platform::ui {

inline constexpr unsigned DROPEFFECT_NONE = 0;
inline constexpr unsigned DROPEFFECT_COPY = 1;
inline constexpr unsigned DROPEFFECT_MOVE = 2;
inline constexpr unsigned DROPEFFECT_LINK = 4;

inline constexpr unsigned MK_LBUTTON = 0x01;
inline constexpr unsigned MK_RBUTTON = 0x02;
inline constexpr unsigned MK_SHIFT = 0x04;
inline constexpr unsigned MK_CONTROL = 0x08;

// The usual choice from the keys held: Ctrl+Shift links, Ctrl copies,
// Shift moves, no key moves when the source allows it and copies
// otherwise. What the source does not allow gives no effect.
unsigned StandardDropEffect(unsigned allowed, unsigned keyState);

// What is being dragged, by format.
class CDragData {
 public:
  CDragData() = default;
  explicit CDragData(std::vector<CClipboardItem> items) : m_items(std::move(items)) {}
  bool Has(unsigned format) const;
  // The bytes of a format; null when the drag does not hold it.
  const std::vector<std::uint8_t>* Get(unsigned format) const;
  std::vector<unsigned> Formats() const;
  const std::vector<CClipboardItem>& Items() const { return m_items; }

 private:
  std::vector<CClipboardItem> m_items;
};

// What a window does with a drag: the effect it would take at a point, and
// the drop itself. `offered` holds only the formats the window accepts
// (at least one); the data of a drop likewise.
class CDropHandler {
 public:
  virtual ~CDropHandler() = default;
  virtual unsigned OnDragOver(const std::vector<unsigned>& offered, int x, int y, unsigned keyState,
                              unsigned allowed) {
    (void)offered, (void)x, (void)y;
    return StandardDropEffect(allowed, keyState);
  }
  virtual void OnDragLeave() {}
  // True when the drop was taken with `effect`.
  virtual bool OnDrop(const CDragData& data, unsigned effect, int x, int y) = 0;
};

// The decision and delivery of one window's drops.
class CDropTargetCore {
 public:
  CDropTargetCore(CDropHandler& handler, std::vector<unsigned> acceptedFormats);

  // The effect over a point: none when no accepted format is offered or
  // the handler's effect is one the source does not allow.
  unsigned Over(const std::vector<unsigned>& offered, int x, int y, unsigned keyState, unsigned allowed);
  void Leave();
  // The effect of the drop: none when nothing accepted is in the data, when
  // the effect would be none, or when the handler refuses it.
  unsigned Drop(const CDragData& data, int x, int y, unsigned keyState, unsigned allowed);

  const std::vector<unsigned>& Accepted() const { return m_accepted; }

 private:
  std::vector<unsigned> Offered(const std::vector<unsigned>& formats) const;

  CDropHandler& m_handler;
  std::vector<unsigned> m_accepted;
  bool m_inside = false;
};

// Makes `window` a drop target of those formats (the window owns the
// target; the handler must outlive the window or be removed first).
void RegisterDropTarget(wxWindow& window, CDropHandler& handler, std::vector<unsigned> acceptedFormats);
void RevokeDropTarget(wxWindow& window);

// Starts a drag of the items from `source` and returns the effect the
// target took (DROPEFFECT_NONE when cancelled). Runs the mouse loop.
unsigned DoDragDrop(wxWindow& source, const std::vector<CClipboardItem>& items, unsigned allowed);

}  // namespace platform::ui
