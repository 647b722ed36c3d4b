/*
 * Turns drag events into one effect and one delivery to a CDropHandler. On the receiving side
 * CWxDropTarget converts formats, keys and effects from wx and passes them to its CDropTargetCore,
 * which filters the formats, asks the handler and masks the answer with what the source allows. A
 * drag runs through Over repeatedly and then ends in Leave or Drop; m_inside remembers between
 * those calls whether the handler still has to hear OnDragLeave. DoDragDrop is the sending side
 * and maps the wx result back to the same effect bits.
 */
#include "platform/ui/DragDrop.h"

#include "platform/ui/ClipboardData.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>

namespace platform::ui {

// The keys pick one wish and the mask may then cancel it; there is no fallback to another effect.
// With allowed = 1 (copy), no key gives copy, but Shift wants move and 2 & 1 leaves 0, no effect.
unsigned StandardDropEffect(unsigned allowed, unsigned keyState) {
  bool ctrl = keyState & MK_CONTROL, shift = keyState & MK_SHIFT;
  unsigned wanted;
  if (ctrl && shift)
    wanted = DROPEFFECT_LINK;
  else if (ctrl)
    wanted = DROPEFFECT_COPY;
  else if (shift)
    wanted = DROPEFFECT_MOVE;
  else
    wanted = (allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  return wanted & allowed;
}

bool CDragData::Has(unsigned format) const { return Get(format) != nullptr; }

// The pointer goes into m_items, so it is valid only as long as this object. If a format occurs
// twice, the first item is returned.
const std::vector<std::uint8_t>* CDragData::Get(unsigned format) const {
  for (const auto& item : m_items)
    if (item.format == format) return &item.bytes;
  return nullptr;
}

std::vector<unsigned> CDragData::Formats() const {
  std::vector<unsigned> formats;
  for (const auto& item : m_items) formats.push_back(item.format);
  return formats;
}

CDropTargetCore::CDropTargetCore(CDropHandler& handler, std::vector<unsigned> acceptedFormats)
    : m_handler(handler), m_accepted(std::move(acceptedFormats)) {}

// The result follows the order of m_accepted, not the source's, so a handler can take the first
// entry as the window's preferred format.
std::vector<unsigned> CDropTargetCore::Offered(const std::vector<unsigned>& formats) const {
  std::vector<unsigned> offered;
  for (unsigned f : m_accepted)
    if (std::find(formats.begin(), formats.end(), f) != formats.end()) offered.push_back(f);
  return offered;
}

unsigned CDropTargetCore::Over(const std::vector<unsigned>& formats, int x, int y, unsigned keyState,
                               unsigned allowed) {
  auto offered = Offered(formats);
  if (offered.empty()) {
    // A drag that no longer offers an accepted format counts as having left, so the handler can
    // remove any feedback it drew.
    Leave();
    return DROPEFFECT_NONE;
  }
  m_inside = true;
  // The handler may return several bits; the loop below takes the first in the order move, copy,
  // link. An answer of 3 with allowed = 3 becomes 2, move.
  unsigned effect = m_handler.OnDragOver(offered, x, y, keyState, allowed);
  // One effect, and only one the source allows.
  for (unsigned e : {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_LINK})
    if (effect & e) return e & allowed;
  return DROPEFFECT_NONE;
}

void CDropTargetCore::Leave() {
  // The handler hears OnDragLeave only after an Over that reached it, and a repeated Leave does
  // nothing.
  if (!m_inside) return;
  m_inside = false;
  m_handler.OnDragLeave();
}

unsigned CDropTargetCore::Drop(const CDragData& data, int x, int y, unsigned keyState, unsigned allowed) {
  // The effect is worked out again from the delivered data and the current point and keys, not
  // carried over from the last drag-over.
  unsigned effect = Over(data.Formats(), x, y, keyState, allowed);
  // The drop ends the visit, so a Leave that arrives afterwards does not reach the handler.
  m_inside = false;
  if (effect == DROPEFFECT_NONE) {
    m_handler.OnDragLeave();
    return DROPEFFECT_NONE;
  }
  // The handler gets copies of the accepted items only, in the order of the source data.
  std::vector<CClipboardItem> kept;
  for (const auto& item : data.Items())
    if (std::find(m_accepted.begin(), m_accepted.end(), item.format) != m_accepted.end()) kept.push_back(item);
  return m_handler.OnDrop(CDragData(std::move(kept)), effect, x, y) ? effect : DROPEFFECT_NONE;
}

namespace {

// The wx drop callbacks carry no key state, so the keys and buttons are read at the moment of the
// call.
unsigned KeyState() {
  wxMouseState mouse = wxGetMouseState();
  unsigned keys = 0;
  if (mouse.LeftIsDown()) keys |= MK_LBUTTON;
  if (mouse.RightIsDown()) keys |= MK_RBUTTON;
  if (mouse.ShiftDown()) keys |= MK_SHIFT;
  if (mouse.ControlDown()) keys |= MK_CONTROL;
  return keys;
}

// wx decides the allowed effects at the source; the target sees its
// suggestion, from which the allowed set is taken back.
unsigned AllowedFrom(wxDragResult suggested) {
  return suggested == wxDragNone || suggested == wxDragError || suggested == wxDragCancel
             ? DROPEFFECT_NONE
             : DROPEFFECT_COPY | DROPEFFECT_MOVE;
}

wxDragResult WxEffect(unsigned effect) {
  switch (effect) {
    case DROPEFFECT_COPY: return wxDragCopy;
    case DROPEFFECT_MOVE: return wxDragMove;
    case DROPEFFECT_LINK: return wxDragLink;
    default: return wxDragNone;
  }
}

class CWxDropTarget : public wxDropTarget {
 public:
  CWxDropTarget(CDropHandler& handler, std::vector<unsigned> formats) : m_core(handler, std::move(formats)) {
    // The composite takes over each receiver, and SetDataObject takes over the composite;
    // m_composite is kept only to ask later which format arrived.
    auto composite = std::make_unique<wxDataObjectComposite>();
    for (unsigned f : m_core.Accepted())
      if (IsKnownFormat(f)) composite->Add(MakeReceiver(f).release());
    m_composite = composite.get();
    SetDataObject(composite.release());
  }

  wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override { return OnDragOver(x, y, def); }
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
    return WxEffect(m_core.Over(OfferedNow(), x, y, KeyState(), AllowedFrom(def)));
  }
  void OnLeave() override { m_core.Leave(); }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
    // GetData has to succeed first: it fills the composite, and the received format and its bytes
    // mean nothing before that.
    if (!GetData()) return wxDragNone;
    wxDataFormat received = m_composite->GetReceivedFormat();
    for (unsigned f : m_core.Accepted()) {
      // Of accepted formats that share one wx format the first listed wins, so a drop through wx
      // delivers a single item.
      if (WxFormat(f) != received) continue;
      auto* simple = m_composite->GetObject(received);
      if (!simple) break;
      CDragData data({{f, ReceivedBytes(*simple)}});
      return WxEffect(m_core.Drop(data, x, y, KeyState(), AllowedFrom(def)));
    }
    return wxDragNone;
  }

 private:
  std::vector<unsigned> OfferedNow() {
    wxDataFormat match = GetMatchingPair();
    std::vector<unsigned> offered;
    for (unsigned f : m_core.Accepted())
      if (WxFormat(f) == match) offered.push_back(f);
    return offered;
  }

  CDropTargetCore m_core;
  wxDataObjectComposite* m_composite = nullptr;  // owned by the target
};

}  // namespace

void RegisterDropTarget(wxWindow& window, CDropHandler& handler, std::vector<unsigned> acceptedFormats) {
  // The window deletes the target it held before, so registering again replaces the earlier
  // handler and formats.
  window.SetDropTarget(new CWxDropTarget(handler, std::move(acceptedFormats)));
}

void RevokeDropTarget(wxWindow& window) { window.SetDropTarget(nullptr); }

unsigned DoDragDrop(wxWindow& source, const std::vector<CClipboardItem>& items, unsigned allowed) {
  if (allowed == DROPEFFECT_NONE) return DROPEFFECT_NONE;
  auto data = MakeDataObject(items);
  // wxDropSource only refers to the data object, so `data` must stay alive until the drag loop
  // returns.
  wxDropSource drag(*data, &source);
  int flags = (allowed & DROPEFFECT_MOVE) ? wxDrag_AllowMove : wxDrag_CopyOnly;
  switch (drag.DoDragDrop(flags)) {
    // The result is masked once more, so the caller is never told of an effect outside `allowed`:
    // a copy reported with allowed = 2 comes back as 0.
    case wxDragCopy: return DROPEFFECT_COPY & allowed;
    case wxDragMove: return DROPEFFECT_MOVE & allowed;
    case wxDragLink: return DROPEFFECT_LINK & allowed;
    default: return DROPEFFECT_NONE;
  }
}

}  // namespace platform::ui
