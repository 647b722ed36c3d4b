/*
 * Covers the input box's handler path without any window, and the rounding of the twips
 * conversion.
 */
#include "platform/ui/forms/InputBox.h"
#include "platform/ui/forms/Twips.h"

#include <gtest/gtest.h>

using namespace platform::ui::forms;

TEST(InputBox, GoesThroughTheInstalledHandlerAndIsCancelledWithoutOne) {
  // The handler is shared by the whole process, so the previous one is kept and put back at the
  // end.
  InputBoxHandler old = SetInputBoxHandler({});
  EXPECT_FALSE(InputBox("p", "t").has_value());
  InputBoxRequest seen;
  SetInputBoxHandler([&](const InputBoxRequest& r) { seen = r; return std::optional<std::string>("answer"); });
  EXPECT_EQ(InputBox("Prompt", "Title", "proposed").value_or(""), "answer");
  EXPECT_EQ(seen.prompt, "Prompt");
  EXPECT_EQ(seen.title, "Title");
  EXPECT_EQ(seen.proposed, "proposed");
  SetInputBoxHandler(std::move(old));
}

TEST(Twips, FifteenToThePixelRounded) {
  static_assert(TwipsToPixels(1440) == 96);
  // Half a pixel, 7 in integer division, is added first: (7 + 7) / 15 is 0 and (8 + 7) / 15 is 1.
  EXPECT_EQ(TwipsToPixels(7), 0);
  EXPECT_EQ(TwipsToPixels(8), 1);
  EXPECT_EQ(TwipsToPixels(-300), -20);
  EXPECT_EQ(PixelsToTwips(20), 300);
}
