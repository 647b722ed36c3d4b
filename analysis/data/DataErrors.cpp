#include "analysis/data/DataErrors.h"

#include "platform/jet/Error.h"

namespace zizuzoz {

namespace {

constexpr unsigned kStrNotADatabase = 64333, kStrCannotOpen = 64337, kStrDamaged = 64488, kStrLocked = 64490,
                   kStrDiskFull = 64491, kStrNoAccess = 64492, kStrNotFound = 64493;

unsigned CaseOf(const std::exception& e) {
  namespace err = platform::jet::err;
  const auto* jet = dynamic_cast<const platform::jet::JetError*>(&e);
  if (!jet) return kStrCannotOpen;
  switch (jet->Number()) {
    case err::UnrecognizedFormat: return kStrNotADatabase;
    case err::CannotOpenDatabase: return kStrDamaged;
    case err::FileInUse:
    case 3218: return kStrLocked;
    case 3026: return kStrDiskFull;
    case err::ReadOnly: return kStrNoAccess;
    case err::FileNotFound:
    case err::InvalidPath: return kStrNotFound;
    default: return kStrCannotOpen;
  }
}

}  // namespace

SMessage LayerFailure(const std::exception& e) { return {kStrFailureWithDetail, {e.what()}, {SMessage{CaseOf(e)}}}; }

SMessage OpenFailure(const std::string& path, const std::exception& e) {
  return {kStrCannotOpenSurvey, {path}, {LayerFailure(e)}};
}

}  // namespace zizuzoz
