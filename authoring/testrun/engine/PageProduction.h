// Interview page production: the page of a screen, a submitted page moving
// the interview on, and the preview of one screen. Each hands back the
// answer of the request; none shows anything to the user.
#pragma once

#include <memory>
#include <string>

#include "authoring/testrun/engine/PageResult.h"
#include "authoring/testrun/engine/WebRender.h"

class CEcran;
class CQuestionnaire;

namespace duvodi::testrun {

// What the server gives page production about itself.
struct SPageContext {
  std::string m_surveyName;
  EntryErrors* m_carried = nullptr;  // the interview's entry messages shown on its next page
  std::string m_completedText;       // the completed interview's text
  bool m_pageFile = false;           // a page file of the in-process run: the local form header
};

PageResult BuildPage(const PendingRequest& request, CMasqueSaisie& interview, const CEcran& screen,
                     int position, const EntryErrors& messages, const SPageContext& context);
PageResult ProcessSubmittedPage(const PendingRequest& request, CMasqueSaisie& interview,
                                int position, SPageContext& context);
// The questionnaire is one that holds what the screen needs (its preview copy).
PageResult BuildScreenPreview(const PendingRequest& request, CQuestionnaire& questionnaire,
                              int screenIndex, int interviewNumber, const std::string& identity,
                              const std::string& resolution, const std::string& capabilities,
                              const SPageContext& context);
bool FindPreviousScreen(CMasqueSaisie& interview, std::unique_ptr<CEcran>& screen);
bool FindNextScreen(CMasqueSaisie& interview, std::unique_ptr<CEcran>& screen);
// "NuvraExt.dll?Action=DoInterview&Survey=..&Intvw=n[&JsonFormat=..]".
std::string RedirectAddress(const PendingRequest& request, const std::string& surveyName,
                            long number);
// The form header of a server page: the form tag and its four hidden inputs.
std::string ServerFormHeader(const std::string& surveyName, long number, int position);
// The form header of a page file (preview, local run): posts to "NuvraExt.dll?"
// with the command, the action the window dispatches on, and the position.
std::string LocalFormHeader(int position);

}  // namespace duvodi::testrun
