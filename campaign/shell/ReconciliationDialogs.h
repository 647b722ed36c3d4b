// What the reconciliation page needs of the dialogs it opens: their
// inputs, their modal answer and what they give back. The real dialogs
// plug in here; tests script the answers.
#pragma once

#include "campaign/model/Guid.h"

namespace tide {

// Modal answers, as the dialogs give them.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

// Fix all differences: the dialog applies the fixes it is told to as
// commands of `group`, through the application.
class IFixAllDialog {
 public:
  virtual ~IFixAllDialog() = default;
  virtual int DoModal(const nuvra_wave::SGuid& group) = 0;
};

// The caption-library dialog; mode 1 applies the libraries.
class ICaptionLibraryDialog {
 public:
  virtual ~ICaptionLibraryDialog() = default;
  virtual int DoModal(int mode) = 0;
};

}  // namespace tide
