#include "authoring/testrun/engine/LocalRun.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "authoring/testrun/engine/FixedPages.h"
#include "authoring/testrun/engine/MasqueSaisieZelphi.h"
#include "authoring/testrun/engine/PageProduction.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"

namespace duvodi::testrun {

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Written beside, then renamed over: a reader never sees half a page.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::remove(part.c_str());
      return false;
    }
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

double NowAsDate() { return static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0; }

std::string CompletedMessage() {
  std::string text;
  if (!platform::strings::LoadString(63652, text))
    text =
        "Ce questionnaire est compl\xC3\xA9t\xC3\xA9. Souhaitez-vous commencer un nouveau "
        "questionnaire ?";
  return text;
}

bool WholeNumber(const std::string& text, int& value) {
  if (text.empty() || !CStaticTools::EstLong(text)) return false;
  value = static_cast<int>(CStaticTools::ToLong(text));
  return true;
}

}  // namespace

std::string PageFilePostScript() {
  // The clicked button goes with the form, as a browser's post would send it.
  // A long form goes in chunks, one navigation after the other is cancelled.
  return "<script>\n"
         "(function () {\n"
         "  var f = document.forms.FormNuvra;\n"
         "  if (!f) return;\n"
         "  var pressed = null;\n"
         "  f.addEventListener('click', function (e) {\n"
         "    var t = e.target, k = t && (t.type || '').toLowerCase();\n"
         "    if (k === 'submit' || k === 'image') pressed = t;\n"
         "  }, true);\n"
         "  f.addEventListener('submit', function (e) {\n"
         "    e.preventDefault();\n"
         "    var d = new FormData(f);\n"
         "    if (pressed && pressed.name) d.append(pressed.name, pressed.value || '');\n"
         "    pressed = null;\n"
         "    var body = new URLSearchParams(d).toString(), size = 1800;\n"
         "    if (body.length <= size) { location.href = 'kvmsg_' + body; return; }\n"
         "    var id = Date.now() % 1000000000, n = Math.ceil(body.length / size), i = 0;\n"
         "    (function next() {\n"
         "      var part = body.substr(i * size, size);\n"
         "      location.href = (i ? 'kvchnk_' + id + '_' + (i + 1) : 'kvstart_' + id + '_' + n) +\n"
         "                      '_' + part;\n"
         "      if (++i < n) setTimeout(next, 0);\n"
         "    })();\n"
         "  });\n"
         "})();\n"
         "</script>\n";
}

CLocalInterviewRun::CLocalInterviewRun(
    std::function<std::unique_ptr<CQuestionnaire>()> makeQuestionnaire,
    std::function<int()> nextNumber, SLocalRunSettings settings)
    : m_makeQuestionnaire(std::move(makeQuestionnaire)),
      m_nextNumber(std::move(nextNumber)),
      m_settings(std::move(settings)) {}

CLocalInterviewRun::~CLocalInterviewRun() {
  m_interview.reset();
  if (!m_pagePath.empty()) std::remove(m_pagePath.c_str());
}

CMasqueSaisie* CLocalInterviewRun::GetInterview() const { return m_interview.get(); }

std::string CLocalInterviewRun::WriteIdentityPage() {
  m_interview.reset();
  const std::string path = m_settings.m_tempFolder + "nuvFindRes.htm";
  // The refresh sends the identity message when detection.js posts nothing.
  const std::string page =
      "<!DOCTYPE HTML>\r\n<html>\r\n<head>\r\n"
      "<meta http-equiv=\"refresh\" content=\"1; url=kvmsg_findidentity?nuvraidentity=false\">\r\n"
      "</head>\r\n<body>\r\n<form method=\"post\" action=\"identity\">\r\n"
      "<input type=\"hidden\" name=\"Action\" value=\"findidentity\" />\r\n"
      "<input type=\"hidden\" name=\"nuvraidentity\" id=\"identity\" />\r\n"
      "<input type=\"hidden\" name=\"nuvraresolution\" id=\"resolution\" />\r\n"
      "<input type=\"hidden\" name=\"nuvracapabilities\" id=\"capabilities\" />\r\n"
      "</form>\r\n<script src=\"" +
      HtmlText(m_settings.m_detectionFolder) +
      "detection.js\">alert('here');</script>\r\n</body>\r\n</html>\r\n";
  return WriteWhole(path, page) ? path : std::string();
}

SLocalAnswer CLocalInterviewRun::OnPageMessage(const std::string& text) {
  CIsapiParameter parameters(true);
  std::string action;
  if (SameNoCase(text, "findidentity")) {
    action = "findidentity";
  } else {
    // The refresh's "findidentity?nuvraidentity=false": the word before "?" is the action.
    std::string_view body = text;
    auto q = body.find('?');
    if (q != std::string_view::npos && body.substr(0, q).find('=') == std::string_view::npos) {
      action = std::string(body.substr(0, q));
      body = body.substr(q + 1);
    }
    if (!parameters.Parse(body)) return {};
    if (action.empty()) action = parameters.Get("Action");
  }
  if (action.empty()) return {};
  int position = 0;
  if (action == "NextPage" || action == "EvaluateRouting" || action == "GoTo") {
    if (!m_interview || !WholeNumber(parameters.Get("Position"), position)) return {};
    return Step(action, position, parameters);
  }
  if (action == "getChapters") {
    if (!m_interview) return {};
    if (!WholeNumber(parameters.Get("Position"), position)) position = 0;
    return {SLocalAnswer::Kind::Script,
            "NuvraScript.updateChapters(" + m_interview->GetChaptersToJson(position) + ");"};
  }
  if (SameNoCase(action, "findidentity"))
    return Identity(parameters.Get("nuvraidentity"), parameters.Get("nuvraresolution"),
                    parameters.Get("nuvracapabilities"));
  if (action == "StartStopRecording")
    return {SLocalAnswer::Kind::Script, "alert('Recording started');"};
  if (action == "StartStopBroadcast")
    return {SLocalAnswer::Kind::Script, "alert('Broadcast started');"};
  if (action == "SelectFile") {
    SLocalAnswer a{SLocalAnswer::Kind::SelectFile, {}};
    a.m_mode = static_cast<int>(CStaticTools::ToLong(parameters.Get("Mode")));
    if (!WholeNumber(parameters.Get("Position"), a.m_position)) a.m_position = -1;
    return a;
  }
  return {};
}

SLocalAnswer CLocalInterviewRun::Identity(const std::string& identity,
                                          const std::string& resolution,
                                          const std::string& received) {
  std::string capabilities = received;
  if (!m_detectedCapabilities.empty()) {
    CPropertyList list, detected;
    list.SetStringFromCSV(received);
    detected.SetStringFromCSV(m_detectedCapabilities);
    for (const auto& [name, value] : detected.GetItems()) list.SetProperty(name, value);
    capabilities = list.GetStringAsCSV();
  }
  bool created = false;
  if (!m_interview) {
    m_questionnaire = m_makeQuestionnaire ? m_makeQuestionnaire() : nullptr;
    if (!m_questionnaire) return {};
    m_interview = std::make_unique<CMasqueSaisieZelphi>(m_questionnaire.get());
    m_interview->SetDebugWindow(m_settings.m_debugWindow);
    m_interview->m_enforceMandatory = m_settings.m_enforceMandatory;
    m_interview->SetResourcePath(m_settings.m_resourcePath);
    created = true;
  }
  CMasqueSaisieZelphi& m = *m_interview;
  m.SetWebIdentity(identity);
  int width = 0, height = 0;
  if (std::sscanf(resolution.c_str(), "screen-availWidth:%d,screen-availHeight:%d", &width,
                  &height) == 2 ||
      std::sscanf(resolution.c_str(), "%dx%d", &width, &height) == 2)
    m.SetWebResolution(width, height);
  m.SetWebCapabilities(capabilities);
  if (created) {
    if (m_settings.m_version) m.SetVersion(m_settings.m_version());
    // A failed creation keeps the interview and shows nothing.
    if (!m.Creer(m_nextNumber ? m_nextNumber() : 1, 0, true)) return {};
    m.SetStartTime(NowAsDate());
    m.SetBrowser("Internet Explorer");
  }
  m.EvaluateScreenGroup(0, nullptr);
  return ShowCurrentScreen({});
}

SLocalAnswer CLocalInterviewRun::ShowCurrentScreen(const EntryErrors& messages) {
  std::unique_ptr<CEcran> screen;
  if (!m_interview->AvancerEcran(screen, nullptr, nullptr, true) || !screen) return {};
  m_interview->PreparerEcran(*screen, true, true);
  PendingRequest request;
  SPageContext context{"", nullptr, CompletedMessage(), true};
  PageResult page = BuildPage(request, *m_interview, *screen, m_interview->m_currentPosition,
                              messages, context);
  return WritePage(page.m_message);
}

SLocalAnswer CLocalInterviewRun::WritePage(const std::string& html) {
  if (!m_pagePath.empty()) std::remove(m_pagePath.c_str());
  m_pagePath.clear();
  const auto ticks = static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count()) +
                     m_pageCounter++;
  char name[32];
  std::snprintf(name, sizeof name, "nuv%X.htm", ticks);
  std::string page = html;
  auto end = page.rfind("</body>");
  page.insert(end == std::string::npos ? page.size() : end, PageFilePostScript());
  const std::string path = m_settings.m_tempFolder + name;
  if (!WriteWhole(path, page)) return {SLocalAnswer::Kind::FileError, {}};
  m_pagePath = path;
  return {SLocalAnswer::Kind::Navigate, path};
}

SLocalAnswer CLocalInterviewRun::Step(const std::string& action, int position,
                                      const CIsapiParameter& parameters) {
  PendingRequest request;
  request.m_method = "POST";
  request.m_parameters = parameters;
  EntryErrors carried;
  SPageContext context{"", &carried, CompletedMessage(), true};
  PageResult result = ProcessSubmittedPage(request, *m_interview, position, context);
  if (action == "EvaluateRouting")
    return result.m_message.empty() ? SLocalAnswer{}
                                    : SLocalAnswer{SLocalAnswer::Kind::Script, result.m_message};
  if (m_interview->IsCompleted()) return Completed();
  if (result.m_redirect) return ShowCurrentScreen(carried);
  if (result.m_status == 200 && !result.m_message.empty()) return WritePage(result.m_message);
  return {};
}

SLocalAnswer CLocalInterviewRun::Completed() {
  SLocalAnswer answer{SLocalAnswer::Kind::Completed, CompletedMessage()};
  const SLocalAnswer page = WritePage(CompletedPage(
      "", answer.m_text, m_interview->GetQuestionnaire()->GetInternetOptions().FinalPage, false));
  if (page.m_kind == SLocalAnswer::Kind::Navigate) answer.m_page = page.m_text;
  return answer;
}

SLocalAnswer CLocalInterviewRun::StepBack() {
  if (!m_interview) return {};
  m_interview->ReculerEcran(m_interview->m_currentPosition);
  return ShowCurrentScreen({});
}

SLocalAnswer CLocalInterviewRun::MoveTo(int position) {
  if (!m_interview || position < 0 || position >= m_interview->GetNbreReponse()) return {};
  if (m_interview->m_currentPosition < position)
    m_interview->Reposition(position);
  else
    m_interview->ReculerUpTo(position);
  return ShowCurrentScreen({});
}

bool CLocalInterviewRun::StoreSelectedFile(int position, const std::string& path) {
  if (!m_interview || position < 0 || position >= m_interview->GetNbreReponse()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  auto dot = path.find_last_of('.');
  auto slash = path.find_last_of('/');
  std::string extension =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                             : path.substr(dot);
  CMasqueSaisie::ErrorPtr error;
  return m_interview->StockerReponseOuverte(
      position, extension + ":" + CStaticTools::EncodeFromBinary(bytes), false, error);
}

}  // namespace duvodi::testrun
