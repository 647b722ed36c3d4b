#include "platform/ui/WxPrompter.h"

#include <gtest/gtest.h>

TEST(Prompter, FiltersLoseTheirClosingBars) {
  EXPECT_EQ(platform::ui::WxFilter("Questionnaire (*.qes)|*.qes||"), "Questionnaire (*.qes)|*.qes");
  EXPECT_EQ(platform::ui::WxFilter("All (*.*)|*.*|"), "All (*.*)|*.*");
}
