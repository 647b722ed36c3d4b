// CGaugeDlg: the modeless progress window of the tools' long operations: a
// text above a bar of 0..32767 and "Annuler". Annuler, or a request to
// close, asks the operation to stop; its owner destroys the window. The bar
// repaints as it moves, a few times a second at most. While it is up it
// alone takes input; when it goes, a window a modal dialog still covers
// stays disabled until that dialog ends.
#pragma once

#include <wx/weakref.h>

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/shell/Progress.h"

class wxGauge;

namespace nuvratools {

using platform::ui::CDataExchange;
using platform::ui::CDialog;
using platform::ui::CDialogControl;

class CGaugeDlg : public CDialog, public IProgress {
 public:
  explicit CGaugeDlg(wxWindow* parent = nullptr);
  ~CGaugeDlg() override;

  void SetText(const std::string& text) override;
  void SetRange(int lower, int upper) override;
  void SetPos(int position) override;
  bool IsCancelRequested() const override { return m_cancelled; }
  void AllowCancel(bool allow) override;
  int GetBarPosition() const;
  const std::string& GetText() const { return m_text; }

  std::string m_text;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const CDialogControl& control, wxWindow* parent) override;
  void OnCancel() override;
  void OnOK() override {}

 private:
  int m_lower = 0;
  int m_upper = 0;
  wxGauge* m_bar = nullptr;
  bool m_cancelled = false;
  long long m_paintedAt = 0;  // steady clock, ms
  std::vector<wxWeakRef<wxWindow>> m_disabled;  // by this window, to give back
};

// Gives `windows` back their input, except those an open modal dialog (other
// than `closing`) covers: they come back when that dialog ends, under the
// same rule. A progress window's end calls it.
void EnableUnlessCovered(std::vector<wxWeakRef<wxWindow>> windows, wxWindow* closing = nullptr);

// Runs the window messages waiting in the queue; 0 once the main window's
// close has set AppServices().IsClosing(), else 1. `InstallPump` makes it the pump of AppServices().
int PumpMessages();
void InstallPump();

}  // namespace nuvratools
