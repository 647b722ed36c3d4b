// The task dialog's layout without a window: which controls it has, where
// they lie in pixels and dialog units, its style and its default button,
// measured through a CTextMeasurer so the same numbers come on any machine.
// The flag, button, icon and notification names and values are the ones
// programs written for the system task dialog pass.
#pragma once

#include "platform/ui/TextMeasurer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum : std::uint32_t {
  TDF_ENABLE_HYPERLINKS = 0x0001,
  TDF_USE_HICON_MAIN = 0x0002,
  TDF_USE_HICON_FOOTER = 0x0004,
  TDF_ALLOW_DIALOG_CANCELLATION = 0x0008,
  TDF_USE_COMMAND_LINKS = 0x0010,
  TDF_USE_COMMAND_LINKS_NO_ICON = 0x0020,
  TDF_EXPAND_FOOTER_AREA = 0x0040,
  TDF_EXPANDED_BY_DEFAULT = 0x0080,
  TDF_VERIFICATION_FLAG_CHECKED = 0x0100,
  TDF_SHOW_PROGRESS_BAR = 0x0200,
  TDF_SHOW_MARQUEE_PROGRESS_BAR = 0x0400,
  TDF_CALLBACK_TIMER = 0x0800,
  TDF_POSITION_RELATIVE_TO_WINDOW = 0x1000,
  TDF_RTL_LAYOUT = 0x2000,
  TDF_NO_DEFAULT_RADIO_BUTTON = 0x4000,
  TDF_CAN_BE_MINIMIZED = 0x8000,
};

enum : std::uint32_t {
  TDCBF_OK_BUTTON = 1,
  TDCBF_YES_BUTTON = 2,
  TDCBF_NO_BUTTON = 4,
  TDCBF_CANCEL_BUTTON = 8,
  TDCBF_RETRY_BUTTON = 16,
  TDCBF_CLOSE_BUTTON = 32,
};

enum : int { TD_WARNING_ICON = 0xFFFF, TD_ERROR_ICON = 0xFFFE, TD_INFORMATION_ICON = 0xFFFD, TD_SHIELD_ICON = 0xFFFC };

enum : int {
  TDN_CREATED = 0,
  TDN_NAVIGATED = 1,
  TDN_BUTTON_CLICKED = 2,
  TDN_HYPERLINK_CLICKED = 3,
  TDN_TIMER = 4,
  TDN_DESTROYED = 5,
  TDN_RADIO_BUTTON_CLICKED = 6,
  TDN_DIALOG_CONSTRUCTED = 7,
  TDN_VERIFICATION_CLICKED = 8,
  TDN_HELP = 9,
  TDN_EXPANDO_BUTTON_CLICKED = 10,
};

// The template style bits the layout sets.
enum : std::uint32_t {
  TD_WS_POPUP = 0x80000000u,
  TD_WS_VISIBLE = 0x10000000u,
  TD_WS_CAPTION = 0x00C00000u,
  TD_WS_SYSMENU = 0x00080000u,
  TD_WS_MINIMIZEBOX = 0x00020000u,
  TD_DS_MODALFRAME = 0x80u,
  TD_DS_CENTER = 0x800u,
  TD_WS_EX_RIGHT = 0x1000u,
  TD_WS_EX_RTLREADING = 0x2000u,
};

enum : int { TD_IDOK = 1, TD_IDCANCEL = 2, TD_IDRETRY = 4, TD_IDYES = 6, TD_IDNO = 7, TD_IDCLOSE = 8 };

struct CTaskDialogButton {
  int id = 0;
  std::string text;  // command links: title, "\n", note
};

// What a caller describes (the configuration record's fields that shape
// the layout). Icons: 0 none, a TD_..._ICON, or any other non-zero number
// for an icon of the caller's own.
struct CTaskDialogConfig {
  std::uint32_t flags = 0;
  std::uint32_t commonButtons = 0;
  std::string windowTitle, mainInstruction, content, expandedInformation;
  std::string expandedControlText, collapsedControlText, verificationText, footer;
  int mainIcon = 0, footerIcon = 0;
  std::vector<CTaskDialogButton> buttons, radioButtons;
  int defaultButton = 0, defaultRadioButton = 0;
  int width = 0;  // dialog units, 0 for the default
};

// One row of the common-button table, in display order: the caption shown
// is the program's own string, the default the one without it.
struct CTaskDialogCommonButton {
  std::string_view defaultCaption;
  std::string_view caption;
  std::uint32_t flag;
  int id;
};
const std::vector<CTaskDialogCommonButton>& TaskDialogCommonButtons();

// Link markup removed for measuring: every "</A>", then each "<A HREF=" up
// to the next ">" (the scan stops at one without ">").
std::string StripTaskDialogLinks(std::string text);

enum class ETaskItemKind { Icon, PushButton, Edit, Text, CheckBox, ProgressBar, LinkText, RadioButton };

// Which element an item shows, for the tests and the window that builds it.
enum class ETaskElement {
  MainIcon, MainInstruction, Content, ExpandedInformation, ProgressBar, RadioButton, CommandLink,
  Button, ExpandoButton, Verification, FooterIcon, Footer,
};

struct CTaskRect {
  int x = 0, y = 0, width = 0, height = 0;
  int Bottom() const { return y + height; }
  bool operator==(const CTaskRect&) const = default;
};

struct CTaskItem {
  ETaskItemKind kind = ETaskItemKind::Text;
  ETaskElement element = ETaskElement::Content;
  int id = 0;
  std::string text;
  CTaskRect pixels;
  CTaskRect dialogUnits;
  bool visible = true;
  bool group = false;
};

struct CTaskDialogMetrics {
  CTextFont normalFont;       // the large font is this one at 1.5 times the size
  int baseUnitX = 8, baseUnitY = 16;  // the dialog base units
  int monitorWidth = 1280;
};

struct CTaskDialogLayout {
  std::vector<CTaskItem> items;
  int clientWidth = 0, clientHeight = 0;
  int dialogWidth = 0, dialogHeight = 0;  // dialog units
  std::vector<int> separators;            // y of each separator line
  std::uint32_t style = 0, exStyle = 0;
  int defaultButton = 0;
  std::string windowTitle, expandedCaption, collapsedCaption;
  const CTaskItem* Find(ETaskElement element, int nth = 0) const;
};

// programName stands in for an empty window title.
CTaskDialogLayout LayoutTaskDialog(const CTaskDialogConfig& config, const CTaskDialogMetrics& metrics,
                                   const CTextMeasurer& measurer, bool expanded,
                                   std::string_view programName);

}  // namespace platform::ui
