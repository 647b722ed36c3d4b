// CGaugeDlg: the small modeless progress window (dialog 221, no caption bar)
// that long exports show: a centred text (1031) over a bar (1112, range 0 to
// 32767) between a lower and an upper bound of the work. The user cannot
// close it; the caller destroys it at the end of the work.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxGauge;
class wxStaticText;

namespace zizuzoz {

class CGaugeDlg : public wxDialog {
 public:
  enum { IDD = 221, IDC_TEXT = 1031, IDC_GAUGE = 1112 };
  static constexpr int kRange = 32767;

  // Created and shown at once, modeless, with an empty text.
  explicit CGaugeDlg(wxWindow* parent);

  void SetRange(double lower, double upper);
  // The bar at (value - lower) / (upper - lower) of its range; nothing when the bounds are equal.
  void SetPos(double value);
  void SetText(const std::string& text);
  int GetBarPosition() const;

 private:
  wxStaticText* m_text = nullptr;
  wxGauge* m_gauge = nullptr;
  double m_lower = 0, m_upper = 0;
};

}  // namespace zizuzoz
