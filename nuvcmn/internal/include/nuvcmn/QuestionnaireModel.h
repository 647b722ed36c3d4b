// Internal: the parts of the questionnaire's files for routings, resources,
// screen groups, screens and web settings (rows of the parts table).
#pragma once

#include <string>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Markup.h"

class CQuestionnaire;

namespace nuv::detail {

class TextSink;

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

// <Screen ...><Elements><Element .../>...</Elements></Screen> as a child of
// the open element.
template <class Sink>
void WriteScreen(Sink& out, const CEcran& screen) {
  out.Open("Screen");
  out.Fields(const_cast<CEcran&>(screen));
  if (screen.GetNbreElement() > 0) {
    out.Open("Elements");
    for (int i = 0; i < screen.GetNbreElement(); ++i) {
      out.Open("Element");
      out.Fields(*const_cast<CElement*>(screen.GetAdrElement(i)));
      out.Close();
    }
    out.Close();
  }
  out.Close();
}

// The same writers for the XML text of the file savers.
void WriteRoutingsText(const CQuestionnaire& q, TextSink& out);
void WriteResourcesText(const CQuestionnaire& q, TextSink& out);
void WriteScreenGroupsText(const CQuestionnaire& q, TextSink& out);
void WriteScreensText(const CQuestionnaire& q, TextSink& out);
void WriteInternetOptionsText(const CQuestionnaire& q, TextSink& out);

}  // namespace nuv::detail
