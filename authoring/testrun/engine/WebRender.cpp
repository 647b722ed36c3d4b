#include "authoring/testrun/engine/WebRender.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "authoring/testrun/engine/FixedPages.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/IsapiParameter.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"

namespace duvodi::testrun {

namespace {

constexpr const char* kCrLf = "\r\n";

// The page's own script: the functions the server's answers call.
constexpr const char* kPageScript =
    "var NuvraScript = {\r\n"
    "\tupdateChapters: function (chapters) { NuvraScript.chapters = chapters; },\r\n"
    "\tsetLabel: function (code, text) {\r\n"
    "\t\tvar e = document.getElementById('nuvE' + code);\r\n"
    "\t\tif (e) e.innerHTML = text;\r\n"
    "\t},\r\n"
    "\tchapters: []\r\n"
    "};\r\n";

const CQuestion* QuestionOf(const CQuestionnaire& q, const CMasqueSaisie& m, int position) {
  if (position < 0 || position >= m.GetNbreReponse()) return nullptr;
  int index = m.GetReponse(position).GetQuestionIndex();
  if (index < 0 || index >= q.GetNbreQuestion()) return nullptr;
  return &q.GetQuestion(index);
}

std::string ResponseCaption(const CQuestion& question, std::int32_t code, std::uint32_t language) {
  for (int k = 0; k < question.GetNbreModalite(); ++k)
    if (question.GetModalite(k).GetCode() == code)
      return HtmlText(question.GetModalite(k).GetShortCaption(language));
  return std::to_string(code);
}

bool Ticked(const CMasqueSaisie& m, int position, std::int32_t code) {
  const auto& codes = m.GetReponse(position).GetCodes();
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string Choice(const char* type, int position, std::int32_t code, bool ticked,
                   const std::string& caption) {
  return "<label><input type=\"" + std::string(type) + "\" name=\"P" + std::to_string(position) +
         "\" value=\"" + std::to_string(code) + "\"" + (ticked ? " checked=\"checked\"" : "") +
         " /> " + caption + "</label>";
}

std::string TextValue(const CMasqueSaisie& m, int position) {
  const auto& previous = m.GetPreviousEntries();
  auto it = previous.find("P" + std::to_string(position));
  return HtmlText(it != previous.end() ? it->second : m.GetReponse(position).GetReponse());
}

void RenderElement(std::string& out, const CElement& e, const CQuestionnaire& q,
                   const CMasqueSaisie& m, std::set<int>& positions) {
  if (e.m_hidden || e.EstSupprime()) return;
  int p = e.m_interviewPosition;
  const CQuestion* question = QuestionOf(q, m, p);
  std::uint32_t language = m.GetLanguage() ? m.GetLanguage() : q.GetCurrentLanguage();
  std::string id = " id=\"nuvE" + std::to_string(e.GetCodeElement()) + "\"";
  std::string field;
  switch (e.GetType()) {
    case kElemLabel: {
      std::string caption = e.GetLibelle();
      if (caption.empty() && question) caption = HtmlText(question->GetLongCaption(language));
      out +=
          "\t<div class=\"nuvLabel\"" + id + ">" + caption + "</div>" + kCrLf;  // captions are HTML
      break;
    }
    case kElemSingle:
    case kElemMultiple:
      if (!question || p < 0) return;
      out +=
          "\t<div class=\"nuvResponse\">" +
          Choice(e.GetType() == kElemSingle && !question->EstMultiple() ? "radio" : "checkbox", p,
                 e.GetCodeModalite(), Ticked(m, p, e.GetCodeModalite()),
                 e.GetLibelle().empty() ? ResponseCaption(*question, e.GetCodeModalite(), language)
                                        : e.GetLibelle()) +
          "</div>" + kCrLf;
      positions.insert(p);
      break;
    case kElemResponseList:
    case kElemResponseCombo:
    case kElemRank: {
      if (!question || p < 0) return;
      out += "\t<div class=\"nuvList\">" + std::string(kCrLf);
      const char* type = question->EstMultiple() ? "checkbox" : "radio";
      if (e.GetItemCount() > 0) {
        for (int i = 0; i < e.GetItemCount(); ++i) {
          const CElementItem& item = e.GetItem(i);
          out += "\t\t" +
                 Choice(type, p, item.m_code, Ticked(m, p, item.m_code),
                        HtmlText(item.m_shortCaption)) +
                 "<br />" + kCrLf;
        }
      } else {
        for (int k = 0; k < question->GetNbreModalite(); ++k) {
          std::int32_t code = question->GetModalite(k).GetCode();
          out += "\t\t" +
                 Choice(type, p, code, Ticked(m, p, code),
                        ResponseCaption(*question, code, language)) +
                 "<br />" + kCrLf;
        }
      }
      out += "\t</div>" + std::string(kCrLf);
      positions.insert(p);
      break;
    }
    case kElemNumeric:
    case kElemOpen:
    case kElemDate:
    case kElemTime:
      if (!question || p < 0) return;
      if (e.GetType() == kElemOpen && !question->EstNumerique() && !question->EstDate())
        field = "<textarea name=\"P" + std::to_string(p) + "\" rows=\"3\" cols=\"40\">" +
                TextValue(m, p) + "</textarea>";
      else
        field = "<input type=\"text\" name=\"P" + std::to_string(p) + "\" value=\"" +
                TextValue(m, p) + "\" />";
      out += "\t<div class=\"nuvEntry\">" + field + "</div>" + kCrLf;
      positions.insert(p);
      break;
    default:
      break;
  }
  if (!e.m_entryError.empty())
    out += "\t<div class=\"nuvError\">" + HtmlText(e.m_entryError) + "</div>" + kCrLf;
}

}  // namespace

SRenderedScreen RenderScreen(const CInternetOptions& /*options*/, const CEcran& screen,
                             const CScreenGroup* /*group*/, const EntryErrors& messages,
                             const std::string& formHeader, const CQuestionnaire& questionnaire,
                             const CMasqueSaisie& interview) {
  SRenderedScreen r;
  r.m_title = HtmlText(screen.GetCaption(questionnaire));
  r.m_head = std::string("<meta charset=\"utf-8\" />") + kCrLf + "<title>" + r.m_title +
             "</title>" + kCrLf + "<script>" + kCrLf + kPageScript + "</script>" + kCrLf;
  std::string body;
  std::set<int> positions;
  for (const auto& e : screen.GetElements())
    RenderElement(body, *e, questionnaire, interview, positions);
  std::string errors;
  // Messages about a slot of this page stand beside its element; the others
  // (the last page's, a whole page's) above the questions.
  for (const auto& message : messages) {
    if (!message) continue;
    bool onElement = false;
    for (const auto& e : screen.GetElements())
      onElement = onElement || (!e->m_hidden && e->m_interviewPosition == message->m_position &&
                                message->m_position >= 0 && e->m_entryError == message->m_message);
    if (!onElement)
      errors += "\t<div class=\"nuvError\">" + HtmlText(message->m_message) + "</div>" + kCrLf;
  }
  r.m_form = formHeader + errors + body;
  for (int p : positions)
    r.m_form +=
        "\t<input type=\"hidden\" name=\"nuvpos\" value=\"" + std::to_string(p) + "\" />" + kCrLf;
  // Next comes first in the form, so Enter in a field goes forward.
  r.m_form += std::string(
                  "\t<div class=\"nuvButtons\"><input type=\"submit\" name=\"Next\" "
                  "value=\"Suivant\" /> ") +
              "<input type=\"submit\" name=\"Previous\" value=\"Pr\xC3\xA9"
              "c\xC3\xA9"
              "dent\" /></div>" +
              kCrLf + "</form>" + kCrLf;
  r.m_foot = std::string("<div class=\"nuvFoot\"></div>") + kCrLf;
  r.m_page = std::string("<!DOCTYPE html>") + kCrLf + "<html>" + kCrLf + "<head>" + kCrLf +
             r.m_head + "</head>" + kCrLf + "<body>" + kCrLf + r.m_form + r.m_foot + "</body>" +
             kCrLf + "</html>" + kCrLf;
  return r;
}

void ReadEntryFromWeb(const CIsapiParameter& parameters, const CEcran& screen,
                      const CMasqueSaisie& interview, SWebEntry& entry) {
  entry = SWebEntry();
  if (parameters.Has("Next"))
    entry.m_navigation = 2;
  else if (parameters.Has("Previous"))
    entry.m_navigation = 0;
  else
    entry.m_navigation = 1;

  CListeTriee onScreen;
  screen.FindEntryPositions(onScreen, &interview);
  std::set<int> read;
  std::map<int, std::vector<std::string>> values;
  for (const auto& [name, value] : parameters.GetPairs()) {
    if (name == "nuvpos") {
      int p = -1;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), p);
      if (ec == std::errc() && ptr == value.data() + value.size() && onScreen.EstElement(p))
        read.insert(p);
    } else if (name.size() > 1 && name[0] == 'P') {
      int p = -1;
      auto [ptr, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), p);
      if (ec == std::errc() && ptr == name.data() + name.size() && onScreen.EstElement(p)) {
        read.insert(p);
        values[p].push_back(value);
      }
    }
  }
  const CQuestionnaire* q = interview.GetQuestionnaire();
  for (int p : read) {
    entry.m_positions.push_back(p);
    CMasqueSaisie::SScreenAnswer a;
    a.position = p;
    const CQuestion* question = q ? QuestionOf(*q, interview, p) : nullptr;
    const auto& texts = values[p];
    if (question && question->EstFermee()) {
      for (const auto& t : texts) {
        std::int32_t code = 0;
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), code);
        if (ec == std::errc() && ptr == t.data() + t.size()) a.codes.push_back(code);
      }
    } else if (!texts.empty()) {
      a.text = texts.front();
    }
    entry.m_answers.push_back(std::move(a));
  }
}

void StoreUnchecked(CMasqueSaisie& interview, const SWebEntry& entry) {
  const CQuestionnaire* q = interview.GetQuestionnaire();
  if (!q) return;
  for (const auto& a : entry.m_answers) {
    const CQuestion* question = QuestionOf(*q, interview, a.position);
    if (!question) continue;
    CMasqueSaisie::ErrorPtr error;
    if (question->EstFermee())
      interview.StockerReponseModalite(a.position, false, a.codes, error);
    else if (question->EstDate())
      interview.StockerReponseDate(a.position, a.text, false, error);
    else if (question->EstNumerique())
      interview.StockerReponseNumerique(a.position, a.text, false, error);
    else
      interview.StockerReponseOuverte(a.position, a.text, false, error);
  }
}

void DisplayPreviousEntries(CMasqueSaisie& interview, const CIsapiParameter& parameters) {
  std::map<std::string, std::string> entries;
  for (const auto& [name, value] : parameters.GetPairs())
    if (name.size() > 1 && name[0] == 'P' && !entries.count(name)) entries[name] = value;
  interview.SetPreviousEntries(entries);
}

}  // namespace duvodi::testrun
