#include <gtest/gtest.h>
TEST(Outils, Placeholder) {}
