// The capture settings of a media-capture element: a property list in the
// element's text inside the control, read by the web interview. The password
// stays in that text as typed, since the interview reads it there; whatever
// shows the text to a user shows the password masked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CElement;

namespace duvodi {

// Where the captured file is stored ("CAPType").
enum ECaptureStore : int { kCaptureInInterview = 0, kCaptureAmazon = 1, kCaptureFtps = 2 };

// The four texts of the settings, in the page's order.
enum ECaptureText : int {
  kCaptureUrl,
  kCaptureUser,
  kCapturePassword,
  kCapturePort,
  kCaptureTextCount
};
const char* CaptureKey(ECaptureText text);

// What the capture page edits over the selected elements: the type (-1 when
// they differ and it was not chosen) and each text with its to-write flag
// (set when every element has the same value or the user edited it).
struct SCaptureEdit {
  int type = kCaptureInInterview;
  std::array<std::string, kCaptureTextCount> texts;
  std::array<bool, kCaptureTextCount> toWrite{};
};

// The edit as the page opens on `elements` (empty: the defaults).
SCaptureEdit ReadCaptureEdit(const std::vector<const CElement*>& elements);
// The stored value of `text` on `element` ("" when absent).
std::string CaptureText(const CElement& element, ECaptureText text);
std::int16_t CaptureType(const CElement& element);

// Why an apply was refused: the message id and the text whose edit gets the focus.
struct SCaptureRefusal {
  unsigned message = 0;  // 0: accepted
  ECaptureText field = kCaptureUrl;
  explicit operator bool() const { return message != 0; }
};
inline constexpr unsigned kIdsEnterUrl = 64181, kIdsEnterLogin = 64182, kIdsEnterPort = 64183;

// Rewrites the element's list from the edit; entries the page does not name
// are kept. An undecided type (-1) keeps the element's own.
SCaptureRefusal ApplyCaptureEdit(const SCaptureEdit& edit, CElement& element);

// The text inside a control as a user may see it: a "CAPPwd" value masked.
std::string MaskedInControl(const std::string& text);
// The text a user typed over the masked form, back to what is stored: a
// password still masked keeps the one in `stored`.
std::string UnmaskedInControl(const std::string& typed, const std::string& stored);
// What a masked password shows.
const std::string& PasswordMask();

}  // namespace duvodi
