// The export for SAS: the fixed-length data file of the column data map and
// two semicolon-separated companions, a guide (columns, range and type of
// each variable) and a labels file (one line per response label), both
// Windows-1252 text with CR LF lines. Each file is written beside its target
// and renamed over it once whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datamap/DataMap.h"

namespace nuvratools {

struct SSasPaths {
  std::string data, guide, labels;
  // The companions' default paths beside a data file: guide_<name>.csv and
  // lib_<name>.csv in its folder.
  static SSasPaths Beside(const std::string& dataPath);
};

// One variable of the guide: its name and the entry occurrence it stands for.
struct SSasVariable {
  std::string name;
  int column = -1;      // index in the map
  int occurrence = 0;   // 0-based
  int response = -1;    // 0-based response of a binary multiple, else -1
  std::int64_t first = 0, last = 0;  // 1-based record positions
  char type = 's';      // s closed, m binary multiple, c numeric, t text or date
  std::string minimum, maximum;
};

struct SSasExportRun {
  bool guideWritten = false, labelsWritten = false;
  SDataMapRun data;
  std::vector<std::string> messages;  // shown through the map's prompter
};

// The guide's variables in map order. Names come from the shortcut without
// ';', spaces or '_', "L<n>" per occurrence of a repeated column and "_<k>"
// per response of a binary multiple; a name already given (Q_1 and Q1) is
// made distinct with "D<n>" and the renaming reported in `renamed`.
std::vector<SSasVariable> SasVariables(const CDataMap& map, std::vector<std::string>& renamed,
                                       bool& skippedMultiples);
// A caption on one line: CR LF, LF, CR and ';' each become one space.
std::string SasCleanCaption(const std::string& caption);

// The three files from a loaded map; `options` get "." as the closed
// no-reply text. A companion that cannot be written is reported and the
// export goes on with the next file. Each message is shown through
// `prompter`, when given, as it arises.
SSasExportRun ExportSasFixed(CDataMap& map, const CToolsData& source, const SSasPaths& paths,
                             CDataMapOption options, IDataMapPrompter* prompter = nullptr);

}  // namespace nuvratools
