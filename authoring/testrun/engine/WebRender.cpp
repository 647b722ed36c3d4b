/*
 * Renders one screen of an interview as an HTML page and turns the posted form back into answers.
 * RenderScreen merges the options, lets RenderElement write the markup of the elements and LayOut
 * arrange it, then assembles head, form and foot. The field names are the contract between the two
 * directions: "P<position>" for an answer, "R<position>_<code>" for a rank and "nuvpos" for a
 * position the page asked about. ReadEntryFromWeb parses those names, so a change on one side
 * needs the same change on the other. StoreUnchecked then writes the answers to the interview,
 * while DisplayPreviousEntries hands the posted texts back to the interview for the next
 * rendering.
 */
#include "authoring/testrun/engine/WebRender.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <cstdio>
#include <map>
#include <set>

#include "authoring/testrun/engine/FixedPages.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/IsapiParameter.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/RectDouble.h"
#include "nuvcmn/interview/Reponse.h"

namespace duvodi::testrun {

namespace {

// A plain pointer, so it cannot be added to a string literal: expressions that would join the two
// first turn one of them into a std::string.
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

// Resolves an interview position to its question in two steps, each checked against its range.
// Null means the position (-1 included) or the question index is out of range; callers use that as
// their test before reading the response at the position. The result points into the questionnaire
// and is not owned.
const CQuestion* QuestionOf(const CQuestionnaire& q, const CMasqueSaisie& m, int position) {
  if (position < 0 || position >= m.GetNbreReponse()) return nullptr;
  int index = m.GetReponse(position).GetQuestionIndex();
  if (index < 0 || index >= q.GetNbreQuestion()) return nullptr;
  return &q.GetQuestion(index);
}

// A response the question offers: its own, or one its link brings.
std::string ResponseCaption(const CQuestion& question, std::int32_t code, std::uint32_t language) {
  // The const_cast is there because GetAdrModalities is called on a non-const question. The
  // caption returned has already been through HtmlText, so callers insert it as it is. A code that
  // none of the responses carries is shown as its number.
  std::vector<CModalite*> responses;
  const_cast<CQuestion&>(question).GetAdrModalities(responses, question.m_linkType != 0);
  for (const CModalite* m : responses)
    if (m->GetCode() == code) return HtmlText(m->GetShortCaption(language));
  return std::to_string(code);
}

// Reads the stored response with no range check of its own: call it only for a position QuestionOf
// has accepted.
bool Ticked(const CMasqueSaisie& m, int position, std::int32_t code) {
  const auto& codes = m.GetReponse(position).GetCodes();
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The caption goes in as markup, so plain text must pass through HtmlText before the call. The
// input must stay a direct child of its label, because FilterScript hides the parent label of an
// input. Choice("radio", 4, 2, true, "Yes") gives an input named P4 with value 2, checked,
// followed by Yes.
std::string Choice(const char* type, int position, std::int32_t code, bool ticked,
                   const std::string& caption) {
  return "<label><input type=\"" + std::string(type) + "\" name=\"P" + std::to_string(position) +
         "\" value=\"" + std::to_string(code) + "\"" + (ticked ? " checked=\"checked\"" : "") +
         " /> " + caption + "</label>";
}

// A text posted earlier under this position's name wins over the stored answer, even when it is
// empty, so the respondent sees again what was typed rather than what was stored. The result has
// been through HtmlText and fits both an attribute and a textarea.
std::string TextValue(const CMasqueSaisie& m, int position) {
  const auto& previous = m.GetPreviousEntries();
  auto it = previous.find("P" + std::to_string(position));
  return HtmlText(it != previous.end() ? it->second : m.GetReponse(position).GetReponse());
}

std::string Text(std::int32_t value) { return std::to_string(value); }

// A visible line for a control the page cannot carry: never silence. Not
// sent to the engine's debug window too: in the designer each message there
// opens the modal run-time box, one for every page holding such a control.
std::string NotShown(const char* what, const CMasqueSaisie&, int) {
  // `what` is joined to a std::string and must not be null: a KindName result that may be null has
  // to be tested first.
  const std::string text = std::string("contr\xC3\xB4le non affich\xC3\xA9 : ") + what;
  return "\t<div class=\"nuvNotShown\">" + text + "</div>" + kCrLf;
}

// Gives the visible name of a kind for NotShown, in UTF-8 bytes. Null means the kind has no name
// here, and RenderElement then shows its number instead.
const char* KindName(std::int16_t kind) {
  switch (kind) {
    case kElemOtherCombo: return "liste des autres r\xC3\xA9ponses";
    case kElemRecording: return "enregistrement sonore";
    case kElemGeoButton: return "bouton g\xC3\xA9ographique";
    case kElemActionButton: return "bouton d'action";
    case kElemBroadcast: return "diffusion";
    case kElemResponseBlock: return "bloc de r\xC3\xA9ponses";
    default: return nullptr;
  }
}

// Each response of a closed question, in the question's order (with the
// ones its link brings).
std::vector<std::int32_t> ResponseCodes(const CQuestion& question, const CElement& e) {
  // Items listed on the element itself take the place of the question's responses; the two lists
  // are not merged.
  std::vector<std::int32_t> codes;
  if (e.GetItemCount() > 0)
    for (int i = 0; i < e.GetItemCount(); ++i) codes.push_back(e.GetItem(i).m_code);
  else
    question.GetAllModalityCodes(codes, question.m_linkType != 0);
  return codes;
}

// A drop-down list of the question's responses, the stored one selected.
std::string Select(const CQuestion& question, const CElement& e, const CMasqueSaisie& m, int p,
                   std::uint32_t language) {
  // The empty first option lets the respondent choose nothing: its value is not a number, so
  // ReadEntryFromWeb adds no code for it. With `multiple`, the browser posts one P pair per chosen
  // option, and these are gathered under the same position.
  std::string out = "<select name=\"P" + Text(p) + "\"" + (question.EstMultiple() ? " multiple=\"multiple\"" : "") +
                    "><option value=\"\"></option>";
  for (std::int32_t code : ResponseCodes(question, e))
    out += "<option value=\"" + Text(code) + "\"" + (Ticked(m, p, code) ? " selected=\"selected\"" : "") + ">" +
           ResponseCaption(question, code, language) + "</option>";
  return out + "</select>";
}

// The levels of a hierarchical question's captions: the distinct texts of
// its first level, in the order the responses give them.
std::vector<std::string> FirstLevels(const CQuestion& question, std::uint32_t language) {
  // With separator "/", the captions "France/Paris", "France/Lyon" and "Spain" give the single
  // level "France". Only the first character of the separator counts. The texts are returned raw,
  // so the caller passes them through HtmlText.
  std::vector<std::string> levels;
  const char separator = question.m_levelSeparator.empty() ? '\0' : question.m_levelSeparator.front();
  for (int k = 0; k < question.GetNbreModalite(); ++k) {
    std::string caption = question.GetModalite(k).GetShortCaption(language);
    // Without a separator neither branch applies and the whole caption is taken as a level.
    if (separator && caption.find(separator) != std::string::npos) caption.resize(caption.find(separator));
    else if (separator) continue;  // a response without a level below
    // A linear search rather than a sorted set, because the levels must keep the order of the
    // responses.
    if (std::find(levels.begin(), levels.end(), caption) == levels.end()) levels.push_back(caption);
  }
  return levels;
}

// The script that narrows the responses of a position to the labels holding
// the filter's text (a response filter) or starting with the chosen level (a
// hierarchical filter). Written once per filter; it reads no outside data.
std::string FilterScript(const std::string& id, int p, bool prefix) {
  // `id` goes into the script unquoted by any function, so it must be made of plain letters,
  // digits and underscores, as the callers build it. The script looks for the filter as soon as it
  // runs and must therefore follow it in the page; the inputs are looked up at each event and may
  // come later. Inputs that are not directly inside a label are passed over. A response hidden
  // this way keeps its tick and is still posted.
  return "\t<script>\r\n"
         "(function () {\r\n"
         "\tvar filter = document.getElementById('" + id + "');\r\n"
         "\tif (!filter) return;\r\n"
         "\tvar apply = function () {\r\n"
         "\t\tvar text = (filter.value || '').toLowerCase();\r\n"
         "\t\tvar inputs = document.getElementsByName('P" + Text(p) + "');\r\n"
         "\t\tfor (var i = 0; i < inputs.length; ++i) {\r\n"
         "\t\t\tvar label = inputs[i].parentNode;\r\n"
         "\t\t\tif (!label || label.tagName !== 'LABEL') continue;\r\n"
         "\t\t\tvar caption = (label.textContent || '').replace(/^\\s+/, '').toLowerCase();\r\n"
         "\t\t\tvar shown = text === '' || " + (prefix ? "caption.indexOf(text) === 0" : "caption.indexOf(text) >= 0") + ";\r\n"
         "\t\t\tlabel.style.display = shown ? '' : 'none';\r\n"
         "\t\t}\r\n"
         "\t};\r\n"
         "\tfilter.addEventListener('input', apply);\r\n"
         "\tfilter.addEventListener('change', apply);\r\n"
         "})();\r\n"
         "\t</script>\r\n";
}

// A response block: a table of its panes, each response an input named by
// the position it answers.
void RenderBlock(std::string& out, const CElement& e, const CQuestionnaire& q, const CMasqueSaisie& m,
                 std::set<int>& positions) {
  // PrepareBlock fills the panes of the element it is called on, so it works on a copy and leaves
  // the screen's element unchanged. The grid below points into this copy, which must live until
  // the table is written.
  CElement block(e);
  block.ClearPanes();
  if (!block.PrepareBlock(q, &m, 1) || block.GetPaneCount() == 0) {
    out += NotShown(KindName(kElemResponseBlock), m, e.m_interviewPosition);
    return;
  }
  // An interview language of 0 means none was chosen, and the questionnaire's current one is used.
  const std::uint32_t language = m.GetLanguage() ? m.GetLanguage() : q.GetCurrentLanguage();
  // Sorts the panes by row, then by column, whatever order they came in. If two panes name the
  // same cell, the later one is kept.
  std::map<int, std::map<int, const CResponseBlockPane*>> grid;
  for (int i = 0; i < block.GetPaneCount(); ++i) grid[block.GetPane(i)->m_row][block.GetPane(i)->m_column] = block.GetPane(i);
  // The table is as wide as its widest row. A row with panes in columns 0, 1 and 3 gives 4
  // columns, and column 2 gets an empty cell so the columns stay aligned.
  int columns = 0;
  for (const auto& [row, cells] : grid)
    if (!cells.empty()) columns = std::max(columns, cells.rbegin()->first + 1);
  out += "\t<table class=\"nuvBlock\" id=\"nuvE" + Text(e.GetCodeElement()) + "\">" + kCrLf;
  for (const auto& [row, cells] : grid) {
    out += "\t\t<tr>";
    for (int c = 0; c < columns; ++c) {
      const auto it = cells.find(c);
      const CResponseBlockPane* pane = it == cells.end() ? nullptr : it->second;
      // The first row and first column are header cells by their place alone, whether or not they
      // hold text.
      const bool header = row == 0 || c == 0;
      out += header ? "<th>" : "<td>";
      if (pane && pane->m_hasText) out += pane->m_html;  // captions are HTML
      const CElement* inner = pane && pane->m_hasControl ? pane->m_element.get() : nullptr;
      const int p = inner ? inner->m_interviewPosition : -1;
      const CQuestion* question = inner ? QuestionOf(q, m, p) : nullptr;
      // A control that is hidden or has no question is left out, but its cell is still written, or
      // the rest of the row would shift left.
      if (inner && question && !inner->m_hidden) {
        switch (inner->GetType()) {
          case kElemSingle:
          case kElemMultiple:
          case kElemNoAnswerButton:
            // The caption heads the column: the input is named after it for
            // those who cannot see the table.
            out += "<input type=\"" +
                   std::string(inner->GetType() == kElemSingle && !question->EstMultiple() ? "radio" : "checkbox") +
                   "\" name=\"P" + Text(p) + "\" value=\"" + Text(inner->GetCodeModalite()) + "\" title=\"" +
                   ResponseCaption(*question, inner->GetCodeModalite(), language) +
                   "\"" + (Ticked(m, p, inner->GetCodeModalite()) ? " checked=\"checked\"" : "") + " />";
            // Recording the position here makes RenderScreen write its nuvpos field; without it, a
            // position with nothing ticked would be missing from the posted form.
            positions.insert(p);
            break;
          case kElemResponseCombo:
            out += Select(*question, *inner, m, p, language);
            positions.insert(p);
            break;
          case kElemNumeric:
          case kElemOpen:
            out += "<input type=\"text\" name=\"P" + Text(p) + "\" value=\"" + TextValue(m, p) + "\" />";
            positions.insert(p);
            break;
          case kElemRank: {
            // The rank of each response: "R<position>_<code>", its stored
            // rank shown.
            const auto& codes = m.GetReponse(p).GetCodes();
            // The rank is the code's place in the stored list, counted from 1. With stored codes
            // 7, 3, 5, code 3 shows rank 2, and code 9, not stored, shows an empty field.
            // ReadEntryFromWeb does the reverse by sorting the codes on the typed ranks.
            const auto at = std::find(codes.begin(), codes.end(), inner->GetCodeModalite());
            const std::string rank = at == codes.end() ? std::string() : Text(static_cast<std::int32_t>(at - codes.begin() + 1));
            out += "<input type=\"text\" name=\"R" + Text(p) + "_" + Text(inner->GetCodeModalite()) + "\" value=\"" +
                   rank + "\" size=\"2\" title=\"" + ResponseCaption(*question, inner->GetCodeModalite(), language) +
                   "\" />";
            positions.insert(p);
            break;
          }
          default:
            break;
        }
      }
      out += header ? "</th>" : "</td>";
    }
    out += std::string("</tr>") + kCrLf;
  }
  out += std::string("\t</table>") + kCrLf;
}

// Appends the element's markup to `out` and the position it answers to `positions`. A hidden or
// deleted element, or a control without its question, returns early and adds nothing, which
// RenderScreen takes as "no block". Cases that end with break go on to the error line at the end,
// so a new case should return only when it has written nothing.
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
      // The id on this div is the one NuvraScript.setLabel looks up to change the text in the
      // browser. The element's own text is taken as HTML; the question's long caption, used when
      // there is none, passes through HtmlText.
      std::string caption = e.GetLibelle();
      if (caption.empty() && question) caption = HtmlText(question->GetLongCaption(language));
      out +=
          "\t<div class=\"nuvLabel\"" + id + ">" + caption + "</div>" + kCrLf;  // captions are HTML
      break;
    }
    case kElemSingle:
    case kElemMultiple:
      // One element draws one response. The elements of a question share the name P<position>,
      // which is what makes the browser treat their radio buttons as one group.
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
      // Whether one or several responses can be ticked follows the question, not the kind of
      // element.
      const char* type = question->EstMultiple() ? "checkbox" : "radio";
      // Items bring their own captions with them; otherwise the codes come from the question, with
      // those of its link, and ResponseCaption finds the texts.
      if (e.GetItemCount() > 0) {
        for (int i = 0; i < e.GetItemCount(); ++i) {
          const CElementItem& item = e.GetItem(i);
          out += "\t\t" +
                 Choice(type, p, item.m_code, Ticked(m, p, item.m_code),
                        HtmlText(item.m_shortCaption)) +
                 "<br />" + kCrLf;
        }
      } else {
        std::vector<std::int32_t> codes;
        question->GetAllModalityCodes(codes, question->m_linkType != 0);
        for (std::int32_t code : codes) {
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
      // The large text area is for open text alone: an open element on a numeric or date question
      // gets a one-line field like the others.
      if (e.GetType() == kElemOpen && !question->EstNumerique() && !question->EstDate())
        field = "<textarea name=\"P" + std::to_string(p) + "\" rows=\"3\" cols=\"40\">" +
                TextValue(m, p) + "</textarea>";
      else
        field = "<input type=\"text\" name=\"P" + std::to_string(p) + "\" value=\"" +
                TextValue(m, p) + "\" />";
      out += "\t<div class=\"nuvEntry\">" + field + "</div>" + kCrLf;
      positions.insert(p);
      break;
    case kElemFastFinder:
      if (!question || p < 0) return;
      out += "\t<div class=\"nuvList\">" + Select(*question, e, m, p, language) + "</div>" + kCrLf;
      positions.insert(p);
      break;
    case kElemHierarchicalCombo:
    // Draws a filter and not the responses, which another element at the same position has to
    // draw. The select has no name, so the browser does not post it, and the position is not
    // recorded here.
    case kElemHierarchicalList: {
      if (!question || p < 0) return;
      // The first level chosen narrows the position's responses.
      const std::string filter = "nuvH" + std::to_string(e.GetCodeElement()) + "_" + std::to_string(p);
      const bool list = e.GetType() == kElemHierarchicalList;
      out += "\t<div class=\"nuvFilter\"><select id=\"" + filter + "\"" + (list ? " size=\"5\"" : "") +
             "><option value=\"\"></option>";
      for (const std::string& level : FirstLevels(*question, language))
        out += "<option value=\"" + HtmlText(level) + "\">" + HtmlText(level) + "</option>";
      // The script comes right after the select because it looks for it at once. `true` asks for
      // captions that start with the chosen level.
      out += "</select></div>" + std::string(kCrLf) + FilterScript(filter, p, true);
      break;
    }
    case kElemResponseFilter: {
      // As with the hierarchical filter, the field has no name and posts nothing. `false` makes
      // the script look for the typed text anywhere in a caption.
      if (!question || p < 0) return;
      const std::string filter = "nuvF" + std::to_string(e.GetCodeElement()) + "_" + std::to_string(p);
      out += "\t<div class=\"nuvFilter\"><input type=\"search\" id=\"" + filter + "\" value=\"\" /></div>" +
             kCrLf + FilterScript(filter, p, false);
      break;
    }
    case kElemGauge: {
      if (!question || p < 0) return;
      // The slider gives the answer itself: its bounds are the question's.
      const bool bounded = question->m_minimum != nuv::kNotSet && question->m_maximum != nuv::kNotSet;
      // If either bound is not set, both are dropped and the slider runs from 0 to 100.
      const double low = bounded ? question->m_minimum : 0, high = bounded ? question->m_maximum : 100;
      double step = 1;
      // Divides the step by ten for each unit of m_length: 0 leaves 1, and 2 gives 0.01. It stops
      // after six divisions, so the step does not go below 0.000001.
      for (int d = 0; d < question->m_length && d < 6; ++d) step /= 10;
      std::string value = TextValue(m, p);
      auto format = [](double v) {
        char number[32];
        // to_chars ignores the locale and writes a dot, as the HTML number attributes require. It
        // adds no terminating zero, so the string is built from the range. The shortest form of a
        // double fits well within 32 characters.
        auto [end, ec] = std::to_chars(number, number + sizeof number, v, std::chars_format::general);
        return std::string(number, end);
      };
      // A range input has no empty state: with nothing stored it stands at the low bound, and the
      // browser posts that value even if the slider is never moved.
      if (value.empty()) value = format(low);
      // Hides the outer `id`, which holds a whole attribute; the label for `output` needs the bare
      // name.
      const std::string id = "nuvG" + std::to_string(e.GetCodeElement()) + "_" + std::to_string(p);
      out += "\t<div class=\"nuvSlider\"><input type=\"range\" name=\"P" + std::to_string(p) + "\" id=\"" + id +
             "\" min=\"" + format(low) + "\" max=\"" + format(high) + "\" step=\"" + format(step) + "\" value=\"" +
             value + "\" /><output for=\"" + id + "\">" + value + "</output></div>" + kCrLf;
      positions.insert(p);
      break;
    }
    case kElemStopwatch: {
      if (!question || p < 0) return;
      // The seconds spent on the page, counted by the browser and posted.
      const std::string id = "nuvS" + std::to_string(e.GetCodeElement()) + "_" + std::to_string(p);
      // The count resumes from the value shown. With 12 in the field, the script sets its start 12
      // seconds back and the next tick writes 13, so coming back to the page adds to the time
      // already spent.
      std::string value = TextValue(m, p);
      if (value.empty()) value = "0";
      // The field is readonly and not disabled, because browsers do not post disabled fields.
      out += "\t<div class=\"nuvStopwatch\"><input type=\"text\" name=\"P" + std::to_string(p) + "\" id=\"" + id +
             "\" value=\"" + value + "\" readonly=\"readonly\" size=\"6\" /></div>" + kCrLf +
             "\t<script>\r\n"
             "(function () {\r\n"
             "\tvar field = document.getElementById('" + id + "');\r\n"
             "\tif (!field) return;\r\n"
             "\tvar start = Date.now() - (parseFloat(field.value) || 0) * 1000;\r\n"
             "\tsetInterval(function () { field.value = Math.round((Date.now() - start) / 1000); }, 1000);\r\n"
             "})();\r\n"
             "\t</script>\r\n";
      positions.insert(p);
      break;
    }
    // The box is named after the position itself, so beside a text entry both post under the same
    // name. ReadEntryFromWeb settles this by taking the first value that is not empty.
    case kElemNoAnswerButton: {
      if (!question || p < 0) return;
      const std::string caption = e.GetLibelle().empty() ? ResponseCaption(*question, e.GetCodeModalite(), language)
                                                         : e.GetLibelle();
      out += "\t<div class=\"nuvNoAnswer\">" + Choice("checkbox", p, e.GetCodeModalite(),
                                                        Ticked(m, p, e.GetCodeModalite()), caption) +
             "</div>" + kCrLf;
      positions.insert(p);
      break;
    }
    case kElemPictureCapture:
    case kElemVideoCapture:
    case kElemSoundCapture: {
      if (!question || p < 0) return;
      // The three kinds differ just in the media type offered to the browser.
      const char* accept = e.GetType() == kElemPictureCapture ? "image/*"
                           : e.GetType() == kElemVideoCapture ? "video/*"
                                                              : "audio/*";
      out += "\t<div class=\"nuvCapture\"><label>" + e.GetLibelle() + " <input type=\"file\" name=\"P" +
             std::to_string(p) + "\" accept=\"" + accept + "\" capture=\"capture\" /></label></div>" + kCrLf;
      positions.insert(p);
      break;
    }
    // RenderBlock records the positions of its panes itself, since a block can answer several.
    case kElemResponseBlock:
      RenderBlock(out, e, q, m, positions);
      break;
    case kElemBroadcast:
      // The break inside the condition leaves the switch; a resource index out of range falls
      // through to the "not shown" line.
      if (e.GetResource() >= 0 && e.GetResource() < q.GetResourceCount()) {
        const CMediaResource& media = q.GetResource(e.GetResource());
        const std::string source = HtmlText(media.GetURL().empty() ? "??ResPath??" + media.GetFileName() : media.GetURL());
        const char* tag = media.GetType() == CMediaResource::kSound ? "audio" : "video";
        out += "\t<div class=\"nuvBroadcast\"><" + std::string(tag) + " controls=\"controls\" src=\"" + source +
               "\"></" + tag + "></div>" + kCrLf;
        break;
      }
      out += NotShown(KindName(kElemBroadcast), m, p);
      break;
    default: {
      const char* name = KindName(e.GetType());
      // A kind without a name shows as "type" and its number. The temporary string behind c_str()
      // lives until the call has returned, which is long enough as NotShown copies the text.
      out += name ? NotShown(name, m, p) : NotShown(("type " + std::to_string(e.GetType())).c_str(), m, p);
      break;
    }
  }
  // RenderScreen recognises this exact markup at the end of the element's HTML in order to remove
  // or wrap it. It must stay the last thing written, and identical to `plain` there, or the error
  // would be left where it stands.
  if (!e.m_entryError.empty())
    out += "\t<div class=\"nuvError\">" + HtmlText(e.m_entryError) + "</div>" + kCrLf;
}

// The closing tag of an opening tag's text ("<td class=x>" gives "</td>");
// "" when the text holds no tag.
std::string CloseTag(const std::string& open) {
  // Reads the name of the first tag only: "<table><tr>" gives "</table>". A character that is
  // neither a letter, a digit nor a colon ends the name, so a comment such as "<!-- x -->" gives
  // an empty string.
  std::size_t lt = open.find('<');
  if (lt == std::string::npos) return {};
  std::size_t b = lt + 1, e = b;
  while (e < open.size() && (std::isalnum(static_cast<unsigned char>(open[e])) || open[e] == ':'))
    ++e;
  return e > b ? "</" + open.substr(b, e - b) + ">" : std::string();
}

std::string OrDefault(const std::string& text, const char* fallback) {
  return text.empty() ? fallback : text;
}

// The search goes on after the inserted text, so a replacement that contains the searched text
// does not loop. `from` must not be empty, since an empty text is found everywhere and the loop
// would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A theme value inside a CSS declaration: what could end it goes.
std::string CssValue(std::string text) {
  // Drops the characters and keeps the rest: "red;}" becomes "red". A value made of nothing else
  // becomes empty, and both callers then leave its declaration out.
  std::erase_if(text, [](char c) {
    return std::string_view("<>{};\\\r\n\"").find(c) != std::string_view::npos;
  });
  return text;
}

// "PrimaryColor" gives "--nuv-primary-color".
std::string CssName(std::string_view key) {
  // A hyphen goes before each capital, so a run of capitals is split letter by letter: "MainURL"
  // gives "--nuv-main-u-r-l".
  std::string name = "--nuv";
  for (char c : key) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      name += '-';
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      name += c;
    }
  }
  return name;
}

std::string ThemeStyle(const CInternetTheme& theme) {
  std::string css = "<style>:root {";
  for (int id = 0; id < CInternetTheme::PropCount; ++id) {
    std::string value;
    if (CInternetTheme::IsPropertyColor(id)) {
      // The lowest byte is red, so the bytes are printed in the reverse of their order in the
      // number: 0x00336699 gives #996633. The buffer holds exactly the hash, six digits and the
      // terminating zero.
      const std::uint32_t c = theme.GetPropertyColor(id);  // 0x00BBGGRR
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
      value = hex;
    } else {
      value = CssValue(theme.GetPropertyString(id));
    }
    // An empty property is not declared at all, so that a var() with a fallback in the style
    // sheets uses that fallback.
    if (!value.empty())
      css += " " + CssName(CInternetTheme::GetPropertyName(id)) + ": " + value + ";";
  }
  return css + " }</style>" + kCrLf;
}

// The main extension package's settings for the page's scripts, as CSS
// custom properties ("Vitesse" gives "--nuv-kvp-Vitesse"): each property of
// the package the questionnaire carries at its value in the settings, else
// at its default; without the package's description, the settings' values.
std::string PackageStyle(const CInternetOptions& o, const CQuestionnaire& questionnaire) {
  if (o.MainKvp.empty()) return {};
  // Filled in two passes whose order matters: the package's defaults first, then the settings over
  // them. A setting the package does not describe is kept as well.
  std::map<std::string, std::string> values;
  const int resource = questionnaire.FindSurveyKvp();
  if (const CKvxObject* package = resource >= 0 ? questionnaire.GetResource(resource).GetKvxObject() : nullptr)
    for (int i = 0; i < package->GetPropertyCount(); ++i)
      values[package->GetProperty(i).m_name] = package->GetProperty(i).m_defaultValue;
  for (const auto& [name, value] : o.KvpProperties) values[name] = value;
  // Names keep their case, unlike those of the theme, but lose characters such as spaces and dots:
  // "Ma couleur" gives "--nuv-kvp-Macouleur". If no property remains, no style element is written.
  std::string css;
  for (const auto& [name, value] : values) {
    std::string key;
    // Only what a custom property's name may hold.
    for (char c : name)
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') key += c;
    const std::string text = CssValue(value);
    if (!key.empty() && !text.empty()) css += " --nuv-kvp-" + key + ": " + text + ";";
  }
  return css.empty() ? std::string() : "<style>:root {" + css + " }</style>" + kCrLf;
}

// One button: a picture when one is given, else a submit button.
std::string Button(const char* name, const char* caption, const std::string& bitmap,
                   const std::string& properties) {
  // `properties` is inserted as further attributes of the tag, as written in the settings. The
  // name must be one ReadEntryFromWeb tests for; a picture button posts it with ".x" and ".y"
  // added, which is handled there.
  const std::string extra = properties.empty() ? std::string() : " " + properties;
  if (!bitmap.empty())
    return "<input type=\"image\" name=\"" + std::string(name) + "\" src=\"" + HtmlText(bitmap) +
           "\" alt=\"" + caption + "\"" + extra + " />";
  return "<input type=\"submit\" name=\"" + std::string(name) + "\" value=\"" + caption + "\"" +
         extra + " />";
}

std::string Buttons(const CInternetOptions& o) {
  // Next comes first in the form, so Enter in a field goes forward.
  std::vector<std::string> shown{Button("Next", "Suivant", o.NextBitmap, o.NextProperties)};
  // The caption is cut into several literals because a hexadecimal escape takes every hexadecimal
  // digit that follows: joined up, the "c" and "d" after the accents would be read as part of the
  // escapes.
  if (o.PreviousVisible)
    shown.push_back(Button("Previous",
                           "Pr\xC3\xA9"
                           "c\xC3\xA9"
                           "dent",
                           o.PreviousBitmap, o.PreviousProperties));
  if (o.PauseVisible) shown.push_back(Button("Pause", "Pause", o.PauseBitmap, o.PauseProperties));
  // The settings' texts go in as markup: one before the buttons, one after, and one between
  // neighbours, where a space stands in for an empty setting.
  std::string inner = o.BeforeButtons;
  for (std::size_t i = 0; i < shown.size(); ++i)
    inner += (i ? (o.BetweenButtons.empty() ? std::string(" ") : o.BetweenButtons) : "") + shown[i];
  inner += o.AfterButtons;
  std::string style;
  // The layer coordinates apply unless ButtonPosition is 2, and both at 0 mean no placement, so
  // the buttons stay in the flow of the page.
  if (o.ButtonPosition != 2 && (o.LayerX || o.LayerY))
    style = " style=\"position:absolute;left:" + std::to_string(o.LayerX) +
            "px;top:" + std::to_string(o.LayerY) + "px\"";
  return "\t<div class=\"nuvButtons\"" + style + ">" + inner + "</div>" + kCrLf;
}

// The page's questions laid out as the page type says: each block is the
// elements of one question (or one element on its own).
struct SBlock {
  // The markup of a run of elements at one position. m_first points to the screen's own element,
  // which the fixed layout asks for its place; it is not owned and is valid as long as the screen
  // is.
  std::string m_html;
  const CElement* m_first = nullptr;
};

// Puts the blocks in order into the frame the page type asks for, with BeforeContent and
// AfterContent around each of them. Tags from the settings are closed by CloseTag, so they may
// carry attributes.
std::string LayOut(const CInternetOptions& o, const std::vector<SBlock>& blocks) {
  std::string out;
  auto wrapped = [&](const SBlock& b) { return o.BeforeContent + b.m_html + o.AfterContent; };
  switch (o.PageType) {
    case 0: {  // an HTML table, one row per block
      const std::string table = OrDefault(o.TableTag, "<table>");
      const std::string td = OrDefault(o.DefaultTD, "<td>");
      const std::string headTd = OrDefault(o.HeaderColumnTD, "<td>");
      out += table + kCrLf;
      for (const auto& b : blocks) {
        out += "<tr>";
        // The header cell repeats the same text on each row, before the cell that holds the block.
        if (o.HeaderColumn) out += headTd + o.HeaderColumnText + CloseTag(headTd);
        out += td + kCrLf + wrapped(b) + CloseTag(td) + "</tr>" + kCrLf;
      }
      out += CloseTag(table) + kCrLf;
      break;
    }
    case 1: {  // fixed: each block where the designer put its first element
      out += "<div class=\"nuvFixed\" style=\"position:relative\">" + std::string(kCrLf);
      for (const auto& b : blocks) {
        // Converts the designer's units to whole pixels, cutting off fractions. Only the corner of
        // the first element is used; whatever else the block holds follows inside it.
        const auto& r = b.m_first->m_rect;
        out += "<div style=\"position:absolute;left:" +
               std::to_string(static_cast<int>(r.m_x / CRectDouble::kTwipsPerPixel)) +
               "px;top:" + std::to_string(static_cast<int>(r.m_y / CRectDouble::kTwipsPerPixel)) +
               "px\">" + kCrLf + wrapped(b) + "</div>" + kCrLf;
      }
      out += "</div>" + std::string(kCrLf);
      break;
    }
    default: {  // flow (and an XML field), each block in the flow tag
      static const char* const kOpen[] = {"", "", "<p>", "<span>", "<div>", "<table><tr><td>"};
      static const char* const kClose[] = {"",        "<br />", "</p>",
                                           "</span>", "</div>", "</td></tr></table>"};
      // The flow tag counts for page type 2 alone and must be from 0 to 5; anything else gets tag
      // 0, which writes nothing around the block. The two tables above are read with the same
      // index and must stay in step: tag 1 opens with nothing and closes with a line break.
      const int tag = o.PageType == 2 && o.FlowTag >= 0 && o.FlowTag <= 5 ? o.FlowTag : 0;
      for (const auto& b : blocks) out += kOpen[tag] + wrapped(b) + kClose[tag] + kCrLf;
      break;
    }
  }
  return out;
}

// The display type decides two things: 1 and 2 write a block in the page, 3 and 4 an alert; 1 and
// 3 give all messages, 2 and 4 the first. Any other type returns nothing, and RenderScreen then
// places the messages itself.
std::string ErrorSummary(const CInternetOptions& o, const EntryErrors& messages) {
  std::vector<std::string> texts;
  for (const auto& m : messages)
    if (m && !m->m_message.empty()) texts.push_back(m->m_message);
  // Returning on an empty list also keeps the resize below from adding an empty message.
  if (texts.empty() || o.ErrorDisplayType <= 0 || o.ErrorDisplayType > 4) return {};
  if (o.ErrorDisplayType == 2 || o.ErrorDisplayType == 4) texts.resize(1);
  if (o.ErrorDisplayType >= 3) {
    std::string all;
    for (std::size_t i = 0; i < texts.size(); ++i) all += (i ? "\n" : "") + texts[i];
    return "\t<script>alert('" + CInternetOptions::FormatStringForXHTML(all) + "');</script>" +
           kCrLf;
  }
  std::string out = "\t<div class=\"nuvErrors\">" + o.BeforeError;
  for (std::size_t i = 0; i < texts.size(); ++i)
    out += (i ? o.BetweenError : std::string()) + "<span class=\"nuvError\">" + HtmlText(texts[i]) +
           "</span>";
  return out + o.AfterError + "</div>" + kCrLf;
}

}  // namespace

// Works on a copy, so neither set of options changes. What is not assigned here, such as the
// theme, the package settings and the resource paths, stays the questionnaire's whatever the
// screen says; an option a screen should be able to override needs its own line here.
CInternetOptions EffectiveWebOptions(const CInternetOptions& questionnaire, const CEcran& screen) {
  CInternetOptions o = questionnaire;
  const CInternetOptions& own = screen.GetWebOptions();
  // A screen's own settings replace the questionnaire's group by group,
  // where their "use default" flag is clear.
  if (!own.UseDefaultHtmlTag) o.HtmlTag = own.HtmlTag;
  if (!own.UseDefaultHeadTag) o.HeadTag = own.HeadTag;
  if (!own.UseDefaultBodyTag) o.BodyTag = own.BodyTag;
  if (!own.UseDefaultHeader) o.Header = own.Header;
  if (!own.UseDefaultFooter) o.Footer = own.Footer;
  if (!own.UseDefaultMainCss) o.MainCss = own.MainCss;
  if (!own.UseDefaultMainJavaScript) o.MainJavaScript = own.MainJavaScript;
  if (!own.UseDefaultPrevious) {
    o.PreviousVisible = own.PreviousVisible;
    o.PreviousBitmap = own.PreviousBitmap;
    o.PreviousProperties = own.PreviousProperties;
  }
  if (!own.UseDefaultPause) {
    o.PauseVisible = own.PauseVisible;
    o.PauseBitmap = own.PauseBitmap;
    o.PauseProperties = own.PauseProperties;
  }
  // There is no visibility setting to copy: Buttons always shows Next.
  if (!own.UseDefaultNext) {
    o.NextBitmap = own.NextBitmap;
    o.NextProperties = own.NextProperties;
  }
  if (!own.UseDefaultButtonPosition) {
    o.BeforeButtons = own.BeforeButtons;
    o.BetweenButtons = own.BetweenButtons;
    o.AfterButtons = own.AfterButtons;
    o.ButtonPosition = own.ButtonPosition;
    o.LayerX = own.LayerX;
    o.LayerY = own.LayerY;
  }
  if (!own.UseDefaultBeforeContent) o.BeforeContent = own.BeforeContent;
  if (!own.UseDefaultAfterContent) o.AfterContent = own.AfterContent;
  if (!own.UseDefaultHtmlGeneration) {
    o.PageType = own.PageType;
    o.FlowTag = own.FlowTag;
  }
  // A group is taken whole, empty values included. A screen with its own table settings but no
  // TableTag does not fall back on the questionnaire's tag; LayOut then uses a bare table tag.
  if (!own.UseDefaultTable) {
    o.TableTag = own.TableTag;
    o.DefaultTD = own.DefaultTD;
    o.HeaderColumn = own.HeaderColumn;
    o.HeaderColumnText = own.HeaderColumnText;
    o.HeaderColumnTD = own.HeaderColumnTD;
  }
  if (!own.UseDefaultErrorDisplay) {
    o.ErrorDisplayType = own.ErrorDisplayType;
    o.BeforeError = own.BeforeError;
    o.BetweenError = own.BetweenError;
    o.AfterError = own.AfterError;
  }
  if (!own.UseDefaultErrorControl) {
    o.ErrorControlBefore = own.ErrorControlBefore;
    o.ErrorControlAfter = own.ErrorControlAfter;
  }
  return o;
}

std::string WithResourcePath(std::string text, const CInternetOptions& options) {
  const std::string& path = options.LocalTest ? options.ResourceTestPath : options.ResourceLivePath;
  ReplaceAll(text, "??ResPath??", path);
  ReplaceAll(text, "??ResPath ??", path);
  return text;
}

// Builds the page in an order that matters: the elements first, since rendering them fills
// `positions`, then the errors, the hidden fields and the form. `formHeader` must open the form,
// whose end tag is written here. The parts are kept in the result beside the complete page, with
// the resource paths already replaced.
SRenderedScreen RenderScreen(const CInternetOptions& questionnaireOptions, const CEcran& screen,
                             const CScreenGroup* /*group*/, const EntryErrors& messages,
                             const std::string& formHeader, const CQuestionnaire& questionnaire,
                             const CMasqueSaisie& interview) {
  CInternetOptions o = EffectiveWebOptions(questionnaireOptions, screen);
  SRenderedScreen r;
  r.m_title = HtmlText(screen.GetCaption(questionnaire));
  r.m_head = std::string("<meta charset=\"utf-8\" />") + kCrLf + "<title>" + r.m_title +
             "</title>" + kCrLf + ThemeStyle(o.Theme) + PackageStyle(o, questionnaire);
  // The screen's style sheet comes after the theme and package properties, so at equal weight its
  // rules win.
  if (!o.MainCss.empty())
    r.m_head += "<style>" + WithResourcePath(o.MainCss, o) + "</style>" + kCrLf;
  // The page's own script goes before the configured one, which can then use NuvraScript as it
  // loads.
  r.m_head += "<script>" + std::string(kCrLf) + kPageScript + "</script>" + kCrLf;
  if (!o.MainJavaScript.empty())
    r.m_head += "<script>" + WithResourcePath(o.MainJavaScript, o) + "</script>" + kCrLf;

  std::vector<SBlock> blocks;
  std::set<int> positions;
  int lastPosition = -1;
  for (const auto& e : screen.GetElements()) {
    std::string html;
    RenderElement(html, *e, questionnaire, interview, positions);
    // An element that wrote nothing is skipped before lastPosition changes, so a hidden element
    // between two of the same question does not split their block.
    if (html.empty()) continue;
    if (!e->m_entryError.empty()) {
      // The element's own error: left to the summary or the alert when the
      // display type puts it there, otherwise wrapped as the settings say.
      const std::string plain =
          "\t<div class=\"nuvError\">" + HtmlText(e->m_entryError) + "</div>" + kCrLf;
      // With a summary or an alert, the error is taken out of the element so that it is not shown
      // twice; otherwise it goes back in between ErrorControlBefore and ErrorControlAfter.
      const bool summarised = o.ErrorDisplayType >= 1 && o.ErrorDisplayType <= 4;
      if (html.size() >= plain.size() &&
          html.compare(html.size() - plain.size(), plain.size(), plain) == 0)
        html = html.substr(0, html.size() - plain.size()) +
               (summarised ? std::string() : o.ErrorControlBefore + plain + o.ErrorControlAfter);
    }
    // Only neighbours are joined. Elements at positions 3, 3, -1, 3 make three blocks: the first
    // two together, then the other two apart. Elements without a position are not joined even to
    // each other.
    const int p = e->m_interviewPosition;
    if (!blocks.empty() && p >= 0 && p == lastPosition)
      blocks.back().m_html += html;
    else
      blocks.push_back({html, e.get()});
    lastPosition = p;
  }
  std::string body = LayOut(o, blocks);

  // Messages about a slot of this page stand beside its element; the
  // summary above the questions follows the error display type, and a
  // message no element shows is never left out.
  std::string errors = ErrorSummary(o, messages);
  // No summary was written for these display types, so a message is added here unless a visible
  // element at its position already carries the same text. A message with a negative position
  // belongs to no element and is added as well.
  if (o.ErrorDisplayType <= 0 || o.ErrorDisplayType > 4) {
    for (const auto& message : messages) {
      if (!message) continue;
      bool onElement = false;
      for (const auto& e : screen.GetElements())
        onElement =
            onElement || (!e->m_hidden && e->m_interviewPosition == message->m_position &&
                          message->m_position >= 0 && e->m_entryError == message->m_message);
      if (!onElement)
        errors += "\t<div class=\"nuvError\">" + HtmlText(message->m_message) + "</div>" + kCrLf;
    }
  }

  // Browsers post nothing for unticked boxes and radio buttons. This field tells ReadEntryFromWeb
  // that the position was on the page, so that clearing the last tick is read as an empty answer
  // and not as an absent question.
  std::string hidden;
  for (int p : positions)
    hidden +=
        "\t<input type=\"hidden\" name=\"nuvpos\" value=\"" + std::to_string(p) + "\" />" + kCrLf;
  const std::string buttons = WithResourcePath(Buttons(o), o);
  // The hidden fields stay first in the form, whatever the settings add.
  r.m_form = formHeader + hidden + (o.ButtonPosition == 0 ? buttons : std::string()) + errors +
             WithResourcePath(body, o) + (o.ButtonPosition != 0 ? buttons : std::string()) +
             "</form>" + kCrLf;
  r.m_foot = "<div class=\"nuvFoot\">" + WithResourcePath(o.Footer, o) + "</div>" + kCrLf;
  // These settings replace the opening tags alone; the closing tags below are fixed.
  const std::string htmlTag = OrDefault(o.HtmlTag, "<html>");
  const std::string headTag = OrDefault(o.HeadTag, "<head>");
  const std::string bodyTag = OrDefault(o.BodyTag, "<body>");
  r.m_page = std::string("<!DOCTYPE html>") + kCrLf + htmlTag + kCrLf + headTag + kCrLf + r.m_head +
             "</head>" + kCrLf + bodyTag + kCrLf +
             (o.Header.empty() ? std::string() : WithResourcePath(o.Header, o) + kCrLf) + r.m_form +
             r.m_foot + "</body>" + kCrLf + "</html>" + kCrLf;
  return r;
}

void ReadEntryFromWeb(const CIsapiParameter& parameters, const CEcran& screen,
                      const CMasqueSaisie& interview, SWebEntry& entry) {
  // Starts from an empty entry, so nothing from an earlier request remains.
  entry = SWebEntry();
  // A picture button posts its name with ".x" and ".y".
  auto pressed = [&](const char* name) {
    return parameters.Has(name) || parameters.Has(std::string(name) + ".x");
  };
  // The tests run in order and the first match decides: 2 for Next, 0 for Previous, 4 for Pause,
  // and 1 when no button was posted.
  if (pressed("Next"))
    entry.m_navigation = 2;
  else if (pressed("Previous"))
    entry.m_navigation = 0;
  else if (pressed("Pause"))
    entry.m_navigation = 4;
  else
    entry.m_navigation = 1;

  // The positions this screen can answer. A field naming any other position is ignored below, so a
  // request cannot write outside its page.
  CListeTriee onScreen;
  screen.FindEntryPositions(onScreen, &interview);
  // A block over a loop answers a position per item: its panes say which.
  if (const CQuestionnaire* q = interview.GetQuestionnaire())
    for (const auto& e : screen.GetElements()) {
      // Prepares the block just as RenderBlock does, on a copy and with the same arguments, so
      // that the positions accepted here match those drawn.
      if (e->EstSupprime() || e->GetType() != kElemResponseBlock) continue;
      CElement block(*e);
      block.ClearPanes();
      if (!block.PrepareBlock(*q, &interview, 1)) continue;
      for (int i = 0; i < block.GetPaneCount(); ++i)
        if (const CElement* inner = block.GetPane(i)->m_element.get(); inner && inner->m_interviewPosition >= 0)
          onScreen.Add(inner->m_interviewPosition);
    }
  // A set, so a position named by several fields gives one answer, and the answers come out in
  // ascending order of position.
  std::set<int> read;
  std::map<int, std::vector<std::string>> values;
  std::map<int, std::multimap<int, std::int32_t>> ranks;  // position -> rank -> code
  for (const auto& [name, value] : parameters.GetPairs()) {
    if (name == "nuvpos") {
      int p = -1;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), p);
      // The whole value must be a number: "12x" is refused, not read as 12.
      if (ec == std::errc() && ptr == value.data() + value.size() && onScreen.EstElement(p))
        read.insert(p);
    } else if (name.size() > 3 && name[0] == 'R') {
      // A rank entry: "R<position>_<code>", its rank typed.
      int p = -1, rank = 0;
      std::int32_t code = 0;
      const char* end = name.data() + name.size();
      auto [ptr, ec] = std::from_chars(name.data() + 1, end, p);
      // The end is tested before the character is read, since the name may stop after the digits.
      // "R12_3" with value "2" gives position 12, code 3 and rank 2.
      if (ec != std::errc() || ptr == end || *ptr != '_' || !onScreen.EstElement(p)) continue;
      auto [codeEnd, codeError] = std::from_chars(ptr + 1, end, code);
      if (codeError != std::errc() || codeEnd != end) continue;
      // Recorded before the rank is parsed, so a rank left blank or mistyped still counts as an
      // answer for the position, with that code left out.
      read.insert(p);
      auto [rankEnd, rankError] = std::from_chars(value.data(), value.data() + value.size(), rank);
      // Sorting on the rank restores the order of the codes: rank 2 for code 7 and rank 1 for code
      // 3 give 3, then 7. Equal ranks are both kept, in the order they were posted.
      if (rankError == std::errc() && rankEnd == value.data() + value.size() && rank > 0) ranks[p].emplace(rank, code);
    } else if (name.size() > 1 && name[0] == 'P') {
      int p = -1;
      auto [ptr, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), p);
      if (ec == std::errc() && ptr == name.data() + name.size() && onScreen.EstElement(p)) {
        read.insert(p);
        // Several values under one name are kept in the order received: ticked boxes of a multiple
        // question, or an entry and its no-answer button.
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
    // For a position known from its nuvpos field alone, this creates an empty list, and the answer
    // goes out with no code and no text.
    const auto& texts = values[p];
    if (question && question->EstFermee()) {
      for (const auto& [rank, code] : ranks[p]) a.codes.push_back(code);
      for (const auto& t : texts) {
        std::int32_t code = 0;
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), code);
        // Values that are not wholly a number, such as the empty option of a drop-down list, add
        // no code.
        if (ec == std::errc() && ptr == t.data() + t.size()) a.codes.push_back(code);
      }
    } else {
      // An entry beside its no-answer button: the first value given.
      for (const auto& t : texts)
        if (!t.empty()) {
          a.text = t;
          break;
        }
    }
    entry.m_answers.push_back(std::move(a));
  }
}

// Passes the answers to the store method for the question's type, in the order closed, date,
// numeric, open. `error` is there because the calls need it; what they put in it is dropped. Empty
// answers are passed on too, while a position without a question is skipped.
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

// Keeps the posted texts for TextValue, so it has to run before RenderScreen to have an effect on
// the page. The first value of each name is kept. Ticks and ranks are not restored from here: they
// are drawn from the stored codes. The names Previous and Pause pass the test as well, but
// TextValue asks only for a P followed by a position.
void DisplayPreviousEntries(CMasqueSaisie& interview, const CIsapiParameter& parameters) {
  std::map<std::string, std::string> entries;
  for (const auto& [name, value] : parameters.GetPairs())
    if (name.size() > 1 && name[0] == 'P' && !entries.count(name)) entries[name] = value;
  interview.SetPreviousEntries(entries);
}

}  // namespace duvodi::testrun
