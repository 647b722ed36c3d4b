// The colour picker: frmColorHexa, the one modal window over the two colour
// pages, and CHexaColor, the object each calling window owns to drive it.
// The picker window stays loaded (its width, pane and status label kept)
// after a pick until Cancel, a close or HexaClose unloads it.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class wxWebView;

namespace postrel {

class CColorHexaWindow : public platform::ui::CDialog {
 public:
  enum { IDD = 3720, kFirstColor = 1001, kSecondColor, kStatusFirst, kMore };
  static constexpr const char* kCaption = "Color Hexadecimal";
  static constexpr int kCollapsedTwips = 6060, kExpandedTwips = 10575;

  explicit CColorHexaWindow(wxWindow* parent);

  // Whether the picker window is loaded, and its state while it is.
  static bool IsLoaded();
  static bool IsExpanded();
  // m_isCancel: the last showing ended with Cancel (or the close box).
  static bool IsCancel();

  wxWebView* Pane(int which) const;  // 1 or 2
  // What a pane's status text says, as a page sets it.
  void OnStatusText(const std::string& text);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  friend class CHexaColor;
  static void Load();
  static void Unload();
  void Arrange();
  void OnMore();
  void OnCancelPressed();
};

class CHexaColor {
 public:
  // Writes both pages, loads the picker window when it is not, shows it
  // modally with `title` as its caption (an empty title keeps the caption).
  // A page that cannot be written throws std::runtime_error before any window.
  void ShowColor(const std::string& title, wxWindow* parent = nullptr);
  std::string GetColorCode() const;
  std::string GetColorName() const;
  bool isCancel() const;
  // Unloads the picker window, which deletes both pages.
  void HexaClose();
};

}  // namespace postrel
