// Internal: the parts of the questionnaire's files for routings, resources,
// screen groups, screens and web settings (rows of the parts table).
#pragma once

#include <string>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"

class CQuestionnaire;

namespace nuv::detail {

void WriteRoutingsPart(const CQuestionnaire& q, CMarkup& xml);
void ReadRoutingsPart(CQuestionnaire& q, CMarkup& xml, int& warnings);
void SerializeRoutingsPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string& folder);
void WriteResourcesPart(const CQuestionnaire& q, CMarkup& xml);
void ReadResourcesPart(CQuestionnaire& q, CMarkup& xml, int& warnings);
void SerializeResourcesPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string& folder);
void WriteScreenGroupsPart(const CQuestionnaire& q, CMarkup& xml);
void ReadScreenGroupsPart(CQuestionnaire& q, CMarkup& xml, int& warnings);
void SerializeScreenGroupsPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string& folder);
void WriteScreensPart(const CQuestionnaire& q, CMarkup& xml);
void ReadScreensPart(CQuestionnaire& q, CMarkup& xml, int& warnings);
void SerializeScreensPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string& folder);
void WriteInternetOptionsPart(const CQuestionnaire& q, CMarkup& xml);
void ReadInternetOptionsPart(CQuestionnaire& q, CMarkup& xml, int& warnings);
void SerializeInternetOptionsPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string& folder);

}  // namespace nuv::detail
