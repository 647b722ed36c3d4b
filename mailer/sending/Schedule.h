// The scheduled mailing's moments, read from a clock that tests replace, and
// the check of a test address.
#pragma once

#include <functional>
#include <string>

namespace postrel {

// The current moment as a date number (days since 30 December 1899).
using MomentSource = std::function<double()>;
void SetMomentSource(MomentSource source);  // empty: the system clock
double CurrentMoment();

double ToMinute(double moment);
// Armed: now plus one hour; the picker accepts from now plus two minutes.
double ArmedMoment(double now);
double EarliestMoment(double now);
// Starts once the moment is reached or passed (a tick may come late).
bool IsMomentReached(double now, double moment);

// An "@", a ".", at least 5 characters, and one address on one line.
bool IsTestAddressAccepted(const std::string& answer);

}  // namespace postrel
