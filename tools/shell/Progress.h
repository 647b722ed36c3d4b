// The progress an engine reports, without a window: the tools' long
// operations take an IProgress, which the progress dialog implements, so
// engines and their tests run without a display.
#pragma once

#include <string>

namespace nuvratools {

class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetRange(int lower, int upper) = 0;
  virtual void SetPos(int position) = 0;
  // True once the user asked to stop; the engines' loops then end with the
  // target as it was.
  virtual bool IsCancelRequested() const { return false; }
  // Whether Annuler can still stop the operation (false once it runs to its end).
  virtual void AllowCancel(bool) {}
};

// The bar's place (0..32767) of `position` in lower..upper; -1 when the
// range is empty (the bar then does not move).
int GaugePosition(int lower, int upper, int position);

}  // namespace nuvratools
