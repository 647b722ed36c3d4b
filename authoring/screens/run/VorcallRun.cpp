/*
 * Hands the interview's state to the outside program in geoparam.dta and polls georetour.dta for
 * one number in return. StartIfNeeded and Finish go through WriteParameters, which has
 * BuildParameters compose the lines, and then StartProgram; WaitForResult repeats ReadResult until
 * there is an answer or the program has ended. Settings, writing, starting, waiting and messages
 * go through one shared set of services, so it must be installed before a run. A hook left empty
 * is skipped or counts as a failure.
 */
#include "authoring/screens/run/VorcallRun.h"

#include <cstdio>
#include <string_view>

#include "authoring/screens/run/NuvraEntryInfo.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace duvodi {

namespace {

CVorcallServices& Services() {
  static CVorcallServices services;
  return services;
}

constexpr std::int16_t kGeographicKind = 4;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One line of text: carriage returns dropped, line feeds become spaces.
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    // "A\r\nB" becomes "A B", so a caption cannot break its LibelleQuestion entry into two lines.
    if (c == '\r') continue;
    out += c == '\n' ? ' ' : c;
  }
  return out;
}

bool IsGeographic(const CQuestion& q) { return q.EstNumeriqueLibre() && q.m_numericKind == kGeographicKind; }

}  // namespace

void InstallVorcallServices(CVorcallServices services) { Services() = std::move(services); }
const CVorcallServices& VorcallServices() { return Services(); }

bool CVorcallRun::BuildParameters(char procedure, int position, std::vector<std::string>& lines) const {
  lines.clear();
  if (m_engine == nullptr) return false;
  CQuestionnaire* questionnaire = m_engine->GetQuestionnaire();
  const CQuestion* question = nullptr;
  // A position outside the answers is no error: question stays null, [Question] and [Data] are
  // left out, and the other sections are still written. A slot inside the range without a valid
  // question does fail.
  if (position >= 0 && position < m_engine->GetNbreReponse()) {
    int index = m_engine->GetReponse(position).GetQuestionIndex();
    if (index < 0 || questionnaire == nullptr || index >= questionnaire->GetNbreQuestion()) return false;
    question = &questionnaire->GetQuestion(index);
  }
  lines.push_back("[Fonctionnement]");
  lines.push_back(std::string("Procedure=") + procedure);
  lines.push_back("AgentId=" + std::to_string(m_engine->GetAgentId()));
  lines.push_back("Seed=" + std::to_string(m_engine->GetSeed()));
  if (question != nullptr) {
    if (procedure == 'a') {
      lines.push_back("[Question]");
      lines.push_back("CodeQuestion=" + std::to_string(question->GetCodeQuestion()));
      std::string caption = m_engine->TraduireLibelle(question->GetLongCaption(), position, 0, -1, nullptr, nullptr);
      lines.push_back("LibelleQuestion=" + OneLine(caption));
    }
    lines.push_back("[Data]");
    std::string_view list = question->m_stringProperty;
    // The property is a comma list of shortcuts. " S , N,missing,S" gives S, N and S again when
    // "missing" names no question; an empty list makes one pass and adds nothing.
    while (true) {
      std::size_t comma = list.find(',');
      std::string_view name = Trim(list.substr(0, comma));
      int found = name.empty() ? -1 : questionnaire->FindQuestionByShortcut(name);
      if (found >= 0) {
        const CQuestion& data = questionnaire->GetQuestion(found);
        int at = m_engine->TrouverCodeQuestion(data.GetCodeQuestion(), 2, -1);
        if (at >= 0) {
          std::string value;
          const CReponse& r = m_engine->GetReponse(at);
          // An unreadable answer, or a question neither closed nor numeric, still gets its line
          // with nothing after "=". Closed answers are converted by TransformCodeIntoOrder and
          // joined, as in "S=2,3".
          if (r.EstTypeReponseLisible()) {
            if (data.EstFermee()) {
              std::vector<std::int32_t> codes;
              r.GetReponseAModalite(codes);
              data.TransformCodeIntoOrder(codes);
              for (std::size_t i = 0; i < codes.size(); ++i) value += (i ? "," : "") + std::to_string(codes[i]);
            } else if (data.EstNumerique()) {
              value = r.GetReponse();
            }
          }
          lines.push_back(data.GetShortcut() + "=" + value);
        }
      }
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  lines.push_back("[Reponses]");
  // Goes through the whole interview, not just the given position, and adds each geographic answer
  // that is not empty as it stands, without a name.
  for (int i = 0; questionnaire != nullptr && i < m_engine->GetNbreReponse(); ++i) {
    const CReponse& r = m_engine->GetReponse(i);
    int index = r.GetQuestionIndex();
    if (index < 0 || index >= questionnaire->GetNbreQuestion()) continue;
    if (IsGeographic(questionnaire->GetQuestion(index)) && !r.GetReponse().empty()) lines.push_back(r.GetReponse());
  }
  return true;
}

// A failed build returns false silently; a failed write also shows a message. No separator is
// added between folder and file name, so the setting must end with one.
bool CVorcallRun::WriteParameters(char procedure, int position) {
  std::vector<std::string> lines;
  if (!BuildParameters(procedure, position, lines)) return false;
  const CVorcallServices& s = Services();
  std::string dir = s.vorcallDir ? s.vorcallDir() : std::string();
  if (!s.writeLines || !s.writeLines(dir + "geoparam.dta", lines)) {
    if (s.message) s.message(IDS_VORCALL_NO_PARAMETERS);
    return false;
  }
  return true;
}

void CVorcallRun::StartProgram() {
  const CVorcallServices& s = Services();
  std::string exe = s.vorcallExe ? s.vorcallExe() : std::string();
  // No program in the settings means nothing to start, and no message either.
  if (exe.empty()) return;
  if (s.start && s.start(exe)) {
    // Set on success alone, so after a failed start the next StartIfNeeded tries again.
    if (m_info != nullptr) m_info->m_programStarted = 1;
  } else if (s.message) {
    s.message(IDS_VORCALL_NOT_STARTED);
  }
}

void CVorcallRun::StartIfNeeded(int position) {
  if (m_info != nullptr && m_info->m_programStarted != 0) return;
  if (WriteParameters('i', position)) StartProgram();
}

void CVorcallRun::Finish(int position) {
  // Does not look at m_programStarted: the program is started again to receive the finish request.
  if (WriteParameters('f', position)) StartProgram();
}

CVorcallRun::Result CVorcallRun::ReadResult(const std::string& path, long& value) {
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (f == nullptr) return Result::kNone;
  std::string line;
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n' && line.size() < 4096) line += static_cast<char>(c);
  std::fclose(f);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return Result::kNone;
  // Removed before the number is parsed, so the same answer cannot be read twice. A first line
  // without "=" has already returned above and stays for a later poll. "x=12\r\n" gives 12.
  std::remove(path.c_str());
  return CStaticTools::EstLong(std::string_view(line).substr(eq + 1), value) ? Result::kValue : Result::kNotInteger;
}

bool CVorcallRun::WaitForResult(long& value) {
  const CVorcallServices& s = Services();
  std::string path = (s.vorcallDir ? s.vorcallDir() : std::string()) + "georetour.dta";
  auto wait = [&](int ms) {
    if (s.wait) s.wait(ms);
  };
  wait(3000);
  wait(1000);
  for (;;) {
    long v = 0;
    Result r = ReadResult(path, v);
    if (r == Result::kValue) {
      value = v;
      return true;
    }
    if (r == Result::kNotInteger) return false;
    // Sampled before the wait and the last read: a program that writes its answer and exits during
    // that second is still heard. Asking after the read could miss it.
    bool running = s.stillRunning && s.stillRunning();
    wait(1000);
    if (!running) {
      r = ReadResult(path, v);
      if (r == Result::kValue) value = v;
      return r == Result::kValue;
    }
  }
}

}  // namespace duvodi
