/*
 * Finds the outside interpreters, runs a script in one of them and turns what it prints into
 * doubles. The finders return an empty string when nothing suitable answers, and OraclesRequired
 * tells the test macro whether that skips or fails the test. RunOracle hands the script and its
 * input over through files in a temporary folder, reads standard output through a pipe and reports
 * errors as text.
 */
#include "analysis/multivariate/tests/Oracle.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sys/wait.h>

#include "platform/process/tests/Python.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvtest {

namespace {

bool Works(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

std::string FindPythonWithScipy() {
  // The static probes once per process, and an empty answer is kept as well.
  static const std::string found = PythonWith("numpy, scipy.stats, scipy.cluster");
  return found;
}

std::string FindRscript() {
  static const std::string found = [] {
    for (const char* candidate : {"Rscript", "/usr/bin/Rscript"})
      if (Works(std::string(candidate) + " -e 'invisible(1)'")) return std::string(candidate);
    return std::string();
  }();
  return found;
}

bool OraclesRequired() {
  for (const char* name : {"NUV_REQUIRE_ORACLES", "CI"}) {
    const char* value = std::getenv(name);
    // Unset, empty, "0" and "false" mean not required; other text, such as "no", means required.
    if (value != nullptr && *value != '\0' && std::string(value) != "0" && std::string(value) != "false") return true;
  }
  return false;
}

std::string ExactText(double x) {
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, ec == std::errc() ? end : buf);
}

bool RunOracle(const std::string& interpreter, const std::string& script, const std::string& input,
               std::vector<double>& numbers, std::string& error) {
  numbers.clear();
  CTempFolder folder;
  std::string scriptPath = folder.File("oracle.script"), inputPath = folder.File("oracle.in");
  // The unnamed stream closes at the end of its statement, so the file is complete before the
  // interpreter starts.
  std::ofstream(scriptPath) << script;
  std::ofstream(inputPath) << input;
  // Standard error goes to its own file, which keeps warnings out of the numbers and supplies the
  // failure text below.
  std::string command = "'" + interpreter + "' '" + scriptPath + "' '" + inputPath + "' 2>'" + folder.File("err") + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    error = "cannot start " + interpreter;
    return false;
  }
  std::string out;
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  int status = ::pclose(pipe);
  if (status != 0) {
    std::ifstream err(folder.File("err"));
    error = interpreter + " failed: " + std::string(std::istreambuf_iterator<char>(err), {});
    return false;
  }
  const char* p = out.data();
  const char* end = p + out.size();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r')) ++p;
    if (p == end) break;
    const char* start = p;
    while (p < end && !(*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r')) ++p;
    std::string word(start, p);
    double v = 0;
    if (word == "NA" || word == "nan" || word == "NaN") {
      v = std::numeric_limits<double>::quiet_NaN();
    } else {
      auto [q, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      // The whole word must be consumed: "12abc" parses as 12 but leaves q short of the end, so it
      // is refused.
      if (ec != std::errc() || q != word.data() + word.size()) {
        error = "not a number in the oracle's output: " + word;
        return false;
      }
    }
    numbers.push_back(v);
  }
  return true;
}

}  // namespace nuvtest
