// The scheduled mailing's moments on a replaced clock, and test addresses.
#include "mailer/sending/Schedule.h"
#include "platform/jet/Value.h"

#include <gtest/gtest.h>

using namespace postrel;
namespace jet = platform::jet;

TEST(Schedule, MomentsAreTakenToTheMinuteFromTheReplacedClock) {
  const double now = jet::MakeDate(2026, 12, 17, 8, 59, 42).days;
  SetMomentSource([now] { return now; });
  EXPECT_DOUBLE_EQ(CurrentMoment(), now);
  EXPECT_NEAR(ArmedMoment(CurrentMoment()), jet::MakeDate(2026, 12, 17, 9, 59).days, 1e-9);
  EXPECT_NEAR(EarliestMoment(CurrentMoment()), jet::MakeDate(2026, 12, 17, 9, 1).days, 1e-9);
  const double at = jet::MakeDate(2026, 12, 17, 10, 0).days;
  struct {
    int h, m, s;
    bool reached;
  } ticks[] = {{9, 59, 59, false}, {10, 0, 0, true}, {10, 0, 30, true}, {10, 7, 0, true}, {9, 0, 0, false}};
  for (const auto& t : ticks)
    EXPECT_EQ(IsMomentReached(jet::MakeDate(2026, 12, 17, t.h, t.m, t.s).days, at), t.reached) << t.h << ":" << t.m;
  SetMomentSource({});
  EXPECT_GT(CurrentMoment(), jet::MakeDate(2020, 1, 1).days);
}

TEST(Schedule, TestAddressesMustBeOneAddress) {
  struct {
    const char* answer;
    bool ok;
  } cases[] = {{"a@b.c", true},       {"  ann@example.fr ", true}, {"a@bc", false},
               {"ab.c", false},       {"a@.", false},              {"", false},
               {"a@b.c, x@y.z", false}, {"a@b.c\r\nBcc: x@y.z", false}, {"<a@b.c>", false}};
  for (const auto& c : cases) EXPECT_EQ(IsTestAddressAccepted(c.answer), c.ok) << c.answer;
}
