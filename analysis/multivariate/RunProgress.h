// How a long run of an engine tells its progress and learns that the user
// wants it stopped: Continue with the share done (0 to 1) between steps;
// false ends the run, which then leaves no results.
#pragma once

namespace zizuzoz {

class IRunProgress {
 public:
  virtual ~IRunProgress() = default;
  virtual bool Continue(double done) = 0;
};

}  // namespace zizuzoz
