#include "mailer/sending/Schedule.h"

#include "mailer/sending/CommandLine.h"
#include "platform/jet/Value.h"

#include <cmath>

namespace postrel {

namespace {
MomentSource& Source() {
  static MomentSource source;
  return source;
}
constexpr double kMinute = 1.0 / (24 * 60);
}  // namespace

void SetMomentSource(MomentSource source) { Source() = std::move(source); }

double CurrentMoment() { return Source() ? Source()() : platform::jet::Now().days; }

double ToMinute(double moment) { return std::floor(moment / kMinute + 1e-7) * kMinute; }

double ArmedMoment(double now) { return ToMinute(now + 60 * kMinute); }

double EarliestMoment(double now) { return ToMinute(now + 2 * kMinute); }

bool IsMomentReached(double now, double moment) { return ToMinute(now) + kMinute / 2 >= ToMinute(moment); }

bool IsTestAddressAccepted(const std::string& answer) {
  const size_t a = answer.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  const std::string t = answer.substr(a, answer.find_last_not_of(' ') - a + 1);
  if (t.find('@') == std::string::npos || t.find('.') == std::string::npos || answer.size() < 5) return false;
  return IsSingleAddress(t);
}

}  // namespace postrel
