// The private messages between the fast-entry form, its bottom page and its
// question pages (platform/ui messages, sent from a child to its parent;
// the form posts 1124 and 1133 to itself).
#pragma once

#include "platform/ui/PrivateMessages.h"

namespace duvodi::fastentry {

inline constexpr unsigned kFocusInput = platform::ui::WM_USER + 100;       // 1124
inline constexpr unsigned kCodeComplete = platform::ui::WM_USER + 101;     // 1125, wParam box
inline constexpr unsigned kNext = platform::ui::WM_USER + 102;             // 1126
inline constexpr unsigned kBack = platform::ui::WM_USER + 103;             // 1127
inline constexpr unsigned kBoxFocused = platform::ui::WM_USER + 104;       // 1128, wParam box
inline constexpr unsigned kInterviewDeleted = platform::ui::WM_USER + 105; // 1129
inline constexpr unsigned kFirstUnanswered = platform::ui::WM_USER + 106;  // 1130
inline constexpr unsigned kSetBookmark = platform::ui::WM_USER + 107;      // 1131, lParam slot
inline constexpr unsigned kGotoBookmark = platform::ui::WM_USER + 108;     // 1132
inline constexpr unsigned kFilterEmpty = platform::ui::WM_USER + 109;      // 1133

}  // namespace duvodi::fastentry
