#include "authoring/testrun/engine/FixedPages.h"

namespace duvodi::testrun {

std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string StatusPageText(int status) {
  const char* line = status == 404   ? "404 Not Found"
                     : status == 500 ? "500 Internal Server Error"
                     : status == 501 ? "501 Not Implemented"
                     : status == 503 ? "503 Service Unavailable"
                                     : "400 Bad Request";
  return std::string("<html><head><title>") + line + "</title></head><body><h1>" + line +
         "</h1></body></html>";
}

PageResult StatusPage(int status) {
  PageResult r;
  if (status != 404 && status != 500 && status != 501 && status != 503) status = 400;
  r.Set(StatusPageText(status), kHtmlType, status);
  return r;
}

std::string EscapeSurveyName(std::string_view name) {
  std::string out;
  for (char c : name) {
    switch (c) {
      case ' ':
        out += "%20";
        break;
      case '^':
        out += "%5E";
        break;
      case '&':
        out += "%26";
        break;
      case '`':
        out += "%60";
        break;
      case '{':
        out += "%7B";
        break;
      case '}':
        out += "%7D";
        break;
      case '|':
        out += "%7C";
        break;
      case '[':
        out += "%5B";
        break;
      case ']':
        out += "%5D";
        break;
      case '"':
        out += "%22";
        break;
      case '<':
        out += "%3C";
        break;
      case '>':
        out += "%3E";
        break;
      case '\\':
        out += "%5C";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string PercentEncodeAll(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string InterviewAddress(const std::string& surveyName, long number) {
  return "NuvraExt.dll?Action=DoInterview&Survey=" + surveyName +
         "&Intvw=" + std::to_string(number);
}

std::string IdentityPage(const std::string& surveyName, long number) {
  const std::string n = std::to_string(number);
  // The survey name reaches the page escaped for addresses; in attribute
  // values it is written as XHTML text as well, so a quote cannot end them.
  const std::string value = HtmlText(surveyName);
  std::string p;
  p += "<!DOCTYPE html>\r\n";
  p += "<html>\r\n";
  p += "\t<head>\r\n";
  // The address is an attribute value: its "&" are written as "&amp;".
  p += "\t\t<meta http-equiv=\"refresh\" content=\"1; url=NuvraExt.dll?Action=SetIdentity&amp;Survey=" +
       PercentEncodeAll(surveyName) + "&amp;Intvw=" + n + "&amp;nuvraidentity=false\" />\r\n";
  p += "\t</head>\r\n";
  p += "\t<body>\r\n";
  p += "\t\t<form name=\"FormNuvra\" id=\"FormNuvra\" action=\"NuvraExt.dll\" method=\"post\">\r\n";
  p += "\t\t\t<input type=\"hidden\" name=\"Action\" value=\"SetIdentity\" />\r\n";
  p += "\t\t\t<input type=\"hidden\" name=\"Survey\" value=\"" + value + "\" />\r\n";
  p += "\t\t\t<input type=\"hidden\" name=\"Intvw\" value=\"" + n + "\" />\r\n";
  p += "\t\t\t<input type=\"hidden\" name=\"nuvraidentity\" id=\"identity\" value=\"\" />\r\n";
  p += "\t\t\t<input type=\"hidden\" name=\"nuvraresolution\" id=\"resolution\" value=\"\" />\r\n";
  p += "\t\t\t<input type=\"hidden\" name=\"nuvracapabilities\" id=\"capabilities\" value=\"\" "
       "/>\r\n";
  p += "\t\t\t<input type=\"hidden\" name=\"nuvratime\" id=\"time\" value=\"\" />\r\n";
  p += "\t\t</form>\r\n";
  p += "\t\t<script>\r\n";
  p += "\t\t\t(function () {\r\n";
  p += "\t\t\t\tfunction two(v) { return (v < 10 ? '0' : '') + v; }\r\n";
  p += "\t\t\t\tvar d = new Date();\r\n";
  p += "\t\t\t\tdocument.getElementById('time').value = d.getFullYear() + '-' + two(d.getMonth() + "
       "1) + '-' + "
       "two(d.getDate()) + 'T' + two(d.getHours()) + ':' + two(d.getMinutes()) + ':' + "
       "two(d.getSeconds());\r\n";
  p += "\t\t\t})();\r\n";
  p += "\t\t</script>\r\n";
  p += "\t\t<script src=\"../Scripts/detection.js\"></script>\r\n";
  p += "\t</body>\r\n";
  p += "</html>\r\n";
  return p;
}

std::string CompletedPage(const std::string& surveyName, const std::string& text,
                          const std::string& finalPage, bool withLink) {
  std::string p;
  p += "<!DOCTYPE html>\r\n<html>\r\n<head><meta charset=\"utf-8\" "
       "/><title>Nuvra</title></head>\r\n<body>\r\n";
  if (finalPage.empty())
    p += "<p id=\"nuvCompleted\">" + HtmlText(text) + "</p>\r\n";
  else
    p += "<div id=\"nuvCompleted\">" + finalPage + "</div>\r\n";
  if (withLink)
    p += "<p><a id=\"nuvNewInterview\" href=\"NuvraExt.dll?Action=StartSurvey&amp;Survey=" +
         HtmlText(surveyName) + "\">" + "Nouvelle interview" + "</a></p>\r\n";
  p += "</body>\r\n</html>\r\n";
  return p;
}

std::string PausedPage(const std::string& surveyName, long number, const std::string& pausePage,
                       bool withLink) {
  std::string p;
  p += "<!DOCTYPE html>\r\n<html>\r\n<head><meta charset=\"utf-8\" "
       "/><title>Nuvra</title></head>\r\n<body>\r\n";
  if (pausePage.empty())
    p += "<p id=\"nuvPaused\">L'interview est en pause.</p>\r\n";
  else
    p += "<div id=\"nuvPaused\">" + pausePage + "</div>\r\n";
  if (withLink)
    p += "<p><a id=\"nuvResume\" href=\"" + HtmlText(InterviewAddress(surveyName, number)) +
         "\">Reprendre</a></p>\r\n";
  p += "</body>\r\n</html>\r\n";
  return p;
}

}  // namespace duvodi::testrun
