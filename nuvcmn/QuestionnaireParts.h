// The parts of the questionnaire's files. Each part is one child element of
// <Questionnaire> in the XML and one named block of the archive. The
// routings, screens, screen groups, resources and web settings of the later
// model add their rows to the table in QuestionnaireParts.cpp; readers keep
// the parts they do not know and write them back unchanged.
#pragma once

#include <string>
#include <vector>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"

class CQuestionnaire;
namespace nuv::detail {
class TextSink;
}

struct CQuestionnairePart {
  enum Group { questions, all, screens };  // which GetQuestionsAsXML flag includes it
  const char* name;                        // XML element and archive block name
  Group group;
  // Adds the part's element after the main position (a child of
  // <Questionnaire>; the markup is positioned inside the root) and leaves the
  // main position on it. May add nothing when the part is empty.
  void (*writeXML)(const CQuestionnaire& q, CMarkup& xml);
  // Reads the part from the element at the main position; `warnings` counts
  // skipped or replaced values. Must leave the main position on that element.
  void (*readXML)(CQuestionnaire& q, CMarkup& xml, int& warnings);
  // Writes or reads the part's block (a nested archive of its own).
  void (*serialize)(CQuestionnaire& q, CArchiveVersion& ar, const std::string& folder);
  // The writer of the XML text (the file savers): the same elements as
  // writeXML, as a child of the open element.
  void (*writeText)(const CQuestionnaire& q, nuv::detail::TextSink& out);
};

// The parts in file order.
const std::vector<CQuestionnairePart>& GetQuestionnaireParts();
