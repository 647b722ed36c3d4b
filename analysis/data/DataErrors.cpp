/*
 * Turns an exception caught while working on a survey file into a message for the user. The
 * failure case carried by a JetError picks the sentence, and the exception's text goes along as
 * detail. OpenFailure wraps LayerFailure, while StepFailure words known file cases through the
 * shared platform messages.
 */
#include "analysis/data/DataErrors.h"

#include "platform/jet/Error.h"
#include "platform/ui/FileCases.h"

namespace zizuzoz {

namespace {

constexpr unsigned kStrNotADatabase = 64333, kStrCannotOpen = 64337, kStrDamaged = 64488, kStrLocked = 64490,
                   kStrDiskFull = 64491, kStrNoAccess = 64492, kStrNotFound = 64493;

// Told by the case the layer set where it met the failure.
unsigned CaseOf(const std::exception& e) {
  using platform::jet::FailCase;
  // An exception from outside the database layer carries no case, so it gets the general
  // cannot-open sentence.
  const auto* jet = dynamic_cast<const platform::jet::JetError*>(&e);
  if (!jet) return kStrCannotOpen;
  switch (jet->Case()) {
    case FailCase::kNotSurvey: return kStrNotADatabase;
    case FailCase::kDamaged: return kStrDamaged;
    case FailCase::kHeld:
    case FailCase::kCancelled: return kStrLocked;
    case FailCase::kDiskFull: return kStrDiskFull;
    case FailCase::kReadOnly: return kStrNoAccess;
    case FailCase::kMissing: return kStrNotFound;
    case FailCase::kNewer:
    case FailCase::kOther: break;
  }
  return kStrCannotOpen;
}

}  // namespace

// The layer's own words follow the case, in French where the program speaks it.
SMessage LayerFailure(const std::exception& e) {
  const auto* jet = dynamic_cast<const platform::jet::JetError*>(&e);
  // French needs both a JetError and a French program; otherwise the detail is what() unchanged.
  const std::string detail =
      jet && platform::ui::ProgramSpeaksFrench() ? platform::jet::texts::FrenchDescription(*jet) : std::string(e.what());
  return {kStrFailureWithDetail, {detail}, {SMessage{CaseOf(e)}}};
}

SMessage OpenFailure(const std::string& path, const std::exception& e) {
  return {kStrCannotOpenSurvey, {path}, {LayerFailure(e)}};
}

SMessage StepFailure(const std::exception& e, const std::string& file, unsigned what) {
  const auto* jet = dynamic_cast<const platform::jet::JetError*>(&e);
  // kOther says nothing about the file, so it falls through to the sentence built from `what`, as
  // does an exception that is no JetError.
  if (jet && jet->Case() != platform::jet::FailCase::kOther) {
    const bool french = platform::ui::ProgramSpeaksFrench();
    // The file named by the error wins over `file`, which serves only when the error names none.
    return LayerText(platform::ui::FileFailureMessage(french, jet->Case(), jet->File().empty() ? file : jet->File(),
                                                      jet->Holder(),
                                                      french ? platform::jet::texts::FrenchDescription(*jet)
                                                             : jet->Description()));
  }
  return {kStrStepFailed, {e.what(), file}, {SMessage{what}}};
}

}  // namespace zizuzoz
