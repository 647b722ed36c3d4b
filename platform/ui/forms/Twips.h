// Form geometry is in twips (1440 to the inch); the screen is taken at
// 96 pixels to the inch, 15 twips to the pixel, as the forms run time did.
#pragma once

namespace platform::ui::forms {

inline constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) {
  return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                    : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
constexpr int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace platform::ui::forms
