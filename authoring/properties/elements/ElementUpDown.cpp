#include "authoring/properties/elements/ElementUpDown.h"

#include <wx/spinbutt.h>

#include <algorithm>
#include <string>

#include "nuvcmn/StaticTools.h"
#include "platform/ui/Dialog.h"

namespace duvodi {

wxWindow* MakeElementUpDown(platform::ui::CDialog& page, wxWindow* parent, int id, int buddy,
                            int low, int high, int position) {
  // Side by side: GTK draws stacked arrows only in a taller control than an edit's line.
  auto* spin = new wxSpinButton(parent, platform::ui::CDialog::WxIdOf(id), wxDefaultPosition,
                                wxDefaultSize, wxSP_HORIZONTAL | wxSP_ARROW_KEYS);
  spin->SetRange(low, high);
  spin->SetValue(std::clamp(position, low, high));
  // The step starts from the edit's number; an empty or wordy edit (a mixed
  // value, "Tous") starts from the control's own position. The toolkit's own
  // step is let stand: refused, the toolkit steps back, which is a step the
  // other way, and the two follow each other for ever.
  auto step = [&page, spin, buddy](int by) {
    long value = 0;
    if (!CStaticTools::EstLong(page.GetDlgItemText(buddy), value)) value = spin->GetValue();
    value = std::clamp<long>(value + by, spin->GetMin(), spin->GetMax());
    // The page's change puts the arrows at the number.
    page.SetDlgItemText(buddy, std::to_string(value));
  };
  spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step(1); });
  spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step(-1); });
  return spin;
}

}  // namespace duvodi
