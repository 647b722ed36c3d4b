// CMediaSubPage: what the picture and other-media sub-pages share, a child
// dialog without a frame placed inside the media page (element mode) or
// inside a generation defaults page (defaults mode), with the HTML settings
// group (element mode only): the text inside the control (a capture password
// shown masked), the code after the control and the code choosing the
// control by id, each editable in the enlarged editor. After an edit the
// sub-page tells its parent with WM_PROPERTY_ITEM_CHANGED.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CElement;

namespace duvodi {

// The defaults a sub-page edits in defaults mode, held by its parent page.
struct SMediaDefaults {
  int mode = 1;  // 1: the general defaults page, 2: the element defaults page
  std::int32_t* justification = nullptr;
  bool* stretch = nullptr;
  bool* keepRatio = nullptr;
  bool* fullScreen = nullptr;
  bool* startWhenLoaded = nullptr;
  std::int32_t* repeatCount = nullptr;
  std::function<void()> setModified;
};

class CMediaSubPage : public platform::ui::CDialog {
 public:
  enum : int {
    IDC_IN_CONTROL = 1106,
    IDC_AFTER = 1320,
    IDC_DYNAMIC = 1083,
    IDC_ENLARGE_IN_CONTROL = 1096,
    IDC_ENLARGE_AFTER = 1095,
  };

  // The size (dialog units) of a sub-page in defaults mode, which has no
  // HTML settings group: those texts have no default to be kept in.
  static constexpr int kDefaultsWidth = 150, kDefaultsHeight = 56;

  // 0 in element mode, else the defaults' mode.
  int Mode() const { return m_elementMode ? 0 : m_defaults.mode; }
  const std::vector<CElement*>& Copies() const { return m_copies; }
  // The HTML settings group's controls, from `top` down (dialog units).
  static std::vector<platform::ui::CDialogControl> HtmlGroup(int top, int width);

 protected:
  // Element mode: the copies of the media page's edit set.
  CMediaSubPage(platform::ui::CDialogTemplate pageTemplate, std::vector<CElement*> copies,
                wxWindow* parent);
  // Defaults mode.
  CMediaSubPage(platform::ui::CDialogTemplate pageTemplate, SMediaDefaults defaults,
                wxWindow* parent);

  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

  // Writes `change` into every copy and tells the parent (element mode).
  void EditCopies(const std::function<void(CElement&)>& change);
  // A default changed (defaults mode).
  void DefaultChanged();
  void NotifyParent();
  // A flag over the copies: 0, 1, or 2 when they differ.
  int FlagState(const std::function<bool(const CElement&)>& get) const;
  bool IsInitialising() const { return m_initialising; }

  bool m_elementMode;
  std::vector<CElement*> m_copies;
  SMediaDefaults m_defaults;

 private:
  void LoadTexts();
  void TextChanged(int id);
  void Enlarge(int id, bool multiLine);
  bool m_initialising = true;
};

}  // namespace duvodi
