// CRTFExportInterview: interviews as an RTF document, in a text layout that
// reads like the filled-in questionnaire (loops as a grid, or a list when
// the grid would be too wide) or a table of facts and answers. Every
// caption and answer is escaped. And the Word export's driver, one document
// for all interviews or one per interview, each written beside its name and
// renamed once whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/export/RTFExport.h"

class CMasqueSaisie;
class CQuestion;
class CQuestionnaire;

namespace duvodi {
class CRTFExportOptions;
}

namespace nuvratools {

class CToolsData;
class IProgress;

// The interview facts the table layout can print first.
enum ESystemQuestion { kStartTime = 0, kEndTime = 1, kCalls = 2, kSeed = 3, kIpAddress = 4 };

class CRTFExportInterview : public duvodi::CRTFExport {
 public:
  explicit CRTFExportInterview(std::string path) : CRTFExport(std::move(path)) {}
  bool WriteInterviewText(const CMasqueSaisie& interview, const duvodi::CRTFExportOptions& options,
                          std::uint32_t language);
  // `mode` 0 caption, 1 entry code and caption, 2 entry code.
  bool WriteInterviewTable(const CMasqueSaisie& interview, int mode, const duvodi::CRTFExportOptions& options,
                           std::uint32_t language, const std::string& separator,
                           const std::vector<int>& systemIds, const std::vector<std::string>& systemLabels);
  void WritePageBreak() { WriteLine("\\plain \\pard \\page \\par"); }

  // The question's caption through the template ("LongCaption", "ShortCaption", "Shortcut").
  static std::string QuestionCaption(const CQuestion& q, const std::string& pattern, std::uint32_t language);
  // An answer's value as both layouts print it.
  static std::string AnswerValue(const CQuestion& q, const std::string& text, std::uint32_t language);
  // Escaped, a line break a paragraph.
  static std::string EscapeLines(const std::string& text);

 private:
  int WriteElements(const CMasqueSaisie& m, int first, int end, int level, const duvodi::CRTFExportOptions& o,
                    std::uint32_t language);
  void WriteQuestion(const CMasqueSaisie& m, int slot, const duvodi::CRTFExportOptions& o, std::uint32_t language);
  void WriteLoop(const CMasqueSaisie& m, int slot, int level, const duvodi::CRTFExportOptions& o,
                 std::uint32_t language);
  bool WriteLoopGrid(const CMasqueSaisie& m, int slot, const duvodi::CRTFExportOptions& o, std::uint32_t language);
  void WriteLoopList(const CMasqueSaisie& m, int slot, int level, const duvodi::CRTFExportOptions& o,
                     std::uint32_t language);
  void Note(const std::string& text);
  void Entry(const std::string& raw);
};

// The file of interview `id` in the one-per-interview mode: the target cut
// before its last '.', "_<id>.rtf".
std::string InterviewFileName(const std::string& target, std::int32_t id);

struct SWordExport {
  std::string target;
  bool filePerInterview = false, asTable = false;
  int responseMode = 0;
  std::vector<int> systemIds;
  std::vector<std::string> systemLabels;
};

// False with `error` (empty when a box has said it).
bool ExportInterviewsToRtf(const CQuestionnaire& working, const CToolsData& source,
                           const std::vector<std::int32_t>& ids, const SWordExport& how,
                           const duvodi::CRTFExportOptions& options, std::uint32_t language, std::string& error,
                           IProgress* progress = nullptr);

}  // namespace nuvratools
