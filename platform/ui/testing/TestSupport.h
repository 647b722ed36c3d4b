// What tests share: the scripted prompter, the display check, a free port
// and a temporary folder removed at the end of the test.
#pragma once

#include <string>

namespace platform::ui {
class CTestPrompter;
}

namespace nuvtest {

// The prompter installed by the test main; reset before every test.
platform::ui::CTestPrompter& Prompter();
// True when wxWidgets started with a display (GUI tests skip otherwise).
bool HasDisplay();
// The shared fixtures folder (../shared/fixtures beside the checkout), with
// a trailing separator.
std::string SharedFixtures();
// The checkout, and the tests/ folder of the test program's library, with
// trailing separators (set by CTest; empty when run by hand without them).
std::string SourceDir();
std::string TestDir();
// The build folder, with a trailing separator (the sample files made by the
// build are in samples/ there).
std::string BuildDir();
// A value CTest gives the program, such as the path of a program under test:
// never compiled in, so a checkout in any folder compiles the same objects.
// Empty when unset.
std::string EnvValue(const char* name);

// The running test again, in a test program of its own with a display of
// its own, as root without the capabilities that pass over a file's modes
// (a file's modes then bind it as they bind any user), with `variable`=1 in
// its environment; true when it ran and passed. Its output goes to `log`.
bool RerunBoundByModes(const char* variable, const std::string& log);

// `file`, alone in its folder, unwritable while this lives: by its and its
// folder's modes when `byModes`, else made immutable; writable again at the
// end, however the test ends, so the folder can go. Made() is false where
// the file system has no immutable files.
class CUnwritableFile {
 public:
  CUnwritableFile(std::string file, bool byModes);
  ~CUnwritableFile();
  CUnwritableFile(const CUnwritableFile&) = delete;
  CUnwritableFile& operator=(const CUnwritableFile&) = delete;
  bool Made() const { return m_made; }

 private:
  std::string m_file;
  bool m_made = false;
};

// A TCP port no socket holds at the time, at most `highest` (the designer's
// test-run settings take ports up to 32768), and not given before in this
// program. The system gives port 0 binds ports above that range, so the
// search starts at a random port of the upper half: test programs running at
// once (two CI parts, two checkouts) each get their own. -1 when none is free.
int FreePort(int highest = 32768);

class CTempFolder {
 public:
  CTempFolder();
  ~CTempFolder();
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;
  // The folder, with a trailing separator.
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + name; }

 private:
  std::string m_path;
};

}  // namespace nuvtest
