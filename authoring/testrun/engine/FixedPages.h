// The fixed texts of the local survey web server: the status pages, the
// survey-name escapes, the identity page and the addresses of an interview.
#pragma once

#include <string>
#include <string_view>

#include "authoring/testrun/engine/PageResult.h"

namespace duvodi::testrun {

inline constexpr const char* kHtmlType = "text/html; charset=utf-8";

// Text and attribute values in a page (&, <, >, quotes).
std::string HtmlText(std::string_view text);
// "<html><head><title>404 Not Found</title>..." for 400, 404, 500 and 501.
std::string StatusPageText(int status);
PageResult StatusPage(int status);
// The survey name as the addresses and `init` carry it (blanks, brackets,
// quotes, backslashes ... escaped; "%" kept).
std::string EscapeSurveyName(std::string_view name);
// Every byte of the UTF-8 text that is not an ASCII letter or digit as "%XX".
std::string PercentEncodeAll(std::string_view text);
// "NuvraExt.dll?Action=DoInterview&Survey=<name>&Intvw=<n>".
std::string InterviewAddress(const std::string& surveyName, long number);
// The page after StartSurvey: measures the browser and posts SetIdentity.
std::string IdentityPage(const std::string& surveyName, long number);
// The page of a completed interview: the settings' final page as given, or
// else its text, and a link to a new one (none in a page file, whose window
// asks for a new interview itself).
std::string CompletedPage(const std::string& surveyName, const std::string& text,
                          const std::string& finalPage = {}, bool withLink = true);
// The page of a paused interview: the settings' pause page as given, or else
// a short text, and a link back to the interview (none in a page file, whose
// window steps back itself).
std::string PausedPage(const std::string& surveyName, long number, const std::string& pausePage,
                       bool withLink = true);

}  // namespace duvodi::testrun
