// NuvraTools: with a verb after the survey path, one data operation from a
// script, ended with an exit code; no window and no display are needed.
#include <iostream>
#include <string>
#include <vector>

#include "tools/app/BatchVerbs.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const auto outcome =
      nuvratools::RunBatchCommand(args, nuvratools::StandardBatchOperations(), std::cerr);
  if (outcome.handled) return nuvratools::ProcessExitStatus(outcome.exitCode);
  // The multiple-document window is not part of this build yet.
  std::cerr
      << "NuvraTools: the interactive window is not available; give a survey path and a verb\n";
  return 1;
}
