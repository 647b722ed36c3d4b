// The designer's command line: a questionnaire file to open, optionally
// followed by saveas:<target> (after "/" or "-", any case), which converts
// the file into the target's format and ends the program.
#pragma once

#include <string>
#include <vector>

namespace duvodi {

class CQuestionnaireDocument;

struct CCommandLine {
  std::string m_file;    // the file to open; empty for none
  std::string m_saveAs;  // the conversion target; empty for none

  // `args` are the arguments after the program's name.
  static CCommandLine Parse(const std::vector<std::string>& args);
};

enum class ConversionResult { NotAsked, Converted, Failed };

// Opens the file silently, adopts the target path and saves; Converted only
// when the target was written.
ConversionResult ConvertFromCommandLine(CQuestionnaireDocument& document, const CCommandLine& line);

}  // namespace duvodi
