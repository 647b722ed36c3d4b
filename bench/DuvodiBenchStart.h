// What the designer's window benchmarks share (bench_duvodi_open and
// bench_duvodi_generate): their own --dump=PATH taken out of the command
// line, a folder of their own for the designer's settings, the toolkit
// started on the display, and the large questionnaire of --size questions
// written there as a .qex for the application to open.
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "authoring/document/tests/LargeQuestionnaire.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

namespace duvodibench {

struct SBenchStart {
  std::string folder;  // the run's own; the caller removes it at the end
  std::string path;    // the questionnaire's .qex in it
  std::ofstream dump;  // open when --dump=PATH was given
};

// False, said on stderr, when there is no display or the file cannot be
// written.
inline bool Start(int& argc, char** argv, long size, const char* prefix, SBenchStart& start) {
  // --dump=PATH is ours, not the toolkit's.
  int kept = 1;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--dump=", 7) == 0)
      start.dump.open(argv[i] + 7);
    else
      argv[kept++] = argv[i];
  argc = kept;
  argv[argc] = nullptr;
  start.folder = platform::files::CreateTempFolder(prefix);
  // The designer's settings go to the bench's own folder.
  setenv("HOME", start.folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (start.folder + "/config").c_str(), 1);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return false;
  }
  start.path = start.folder + "/large.qex";
  if (!nuvtest::LargeQuestionnaire(size)->SaveToExchangeFormat(start.path, start.folder + "/none/")) {
    std::fprintf(stderr, "cannot write %s\n", start.path.c_str());
    return false;
  }
  return true;
}

}  // namespace duvodibench
