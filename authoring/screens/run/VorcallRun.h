// The exchange with the outside geographic interviewing program: a parameter
// file written into the folder the settings name, the program started, and
// one number read back from the result file it leaves there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMasqueSaisie;

namespace duvodi {

struct CNuvraEntryInfo;

// What each program installs at start-up: its two settings, its text-file
// writer, how it starts a program and watches it, how it waits and shows a
// message. Tests install their own (a clock that does not sleep).
struct CVorcallServices {
  std::function<std::string()> vorcallDir;
  std::function<std::string()> vorcallExe;
  // Creates the file anew and writes each line in the ANSI code page followed by CR LF.
  std::function<bool(const std::string& path, const std::vector<std::string>& lines)> writeLines;
  // Runs a program, or opens a document in its associated program.
  std::function<bool(const std::string& exe)> start;
  // Whether the program started last still runs.
  std::function<bool()> stillRunning;
  // Lets the given time pass without freezing the windows.
  std::function<void(int milliseconds)> wait;
  std::function<void(unsigned stringId)> message;
};
void InstallVorcallServices(CVorcallServices services);
const CVorcallServices& VorcallServices();

// String-table ids of the exchange's two messages.
inline constexpr unsigned IDS_VORCALL_NOT_STARTED = 63793;
inline constexpr unsigned IDS_VORCALL_NO_PARAMETERS = 63794;

class CVorcallRun {
 public:
  enum class Result { kNone, kValue, kNotInteger };

  CVorcallRun(CNuvraEntryInfo* info, CMasqueSaisie* engine) : m_info(info), m_engine(engine) {}

  // Procedure 'a' (a button), 'i' (start) or 'f' (finish).
  bool WriteParameters(char procedure, int position);
  void StartProgram();
  void StartIfNeeded(int position);
  void Finish(int position);
  // True with the value once the program's answer was read. An answer that is
  // not a whole number is consumed and reported as no answer.
  bool WaitForResult(long& value);

  // The first line's value after "=": kNone leaves the file, the other two delete it.
  static Result ReadResult(const std::string& path, long& value);
  // The parameter file's lines for the position, false when its slot has no question.
  bool BuildParameters(char procedure, int position, std::vector<std::string>& lines) const;

 private:
  CNuvraEntryInfo* m_info;
  CMasqueSaisie* m_engine;
};

}  // namespace duvodi
