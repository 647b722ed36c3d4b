/*
 * Turns a questionnaire holding markers into a filled one. FillTemplate runs the sequence: collect
 * the parameters from the markers, let the caller's answers object fill them in, then instantiate.
 * Text markers are replaced in the questionnaire's XML before it is read back, whereas conditions,
 * response lists and media files are handled afterwards on the resulting objects. The parameter
 * vector links the phases, and its entries are looked up by name without regard to ASCII case.
 */
#include "authoring/library/TemplateParameters.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace nuv::library {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTextMark = "##";
constexpr std::string_view kConditionMark = "&&";
// The collecting pass scans serialized XML, where each ampersand is escaped; conditions are
// evaluated later on decoded text, with the plain mark.
constexpr std::string_view kConditionMarkXml = "&amp;&amp;";
constexpr std::string_view kListMark = "@@";
constexpr std::string_view kResourceMark = "~~";
constexpr std::string_view kResourcePrompt = "Veuillez uploader une ressource";

// Folds only A to Z, byte by byte, so accented letters must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

const TemplateParameter* Find(const std::vector<TemplateParameter>& parameters,
                              std::string_view name) {
  for (const auto& p : parameters)
    if (SameName(p.name, name)) return &p;
  return nullptr;
}

// The pointer leads into the vector and is good only until the next push_back.
TemplateParameter* Find(std::vector<TemplateParameter>& parameters, std::string_view name) {
  for (auto& p : parameters)
    if (SameName(p.name, name)) return &p;
  return nullptr;
}

// The text between the first pair of `mark` in `text`, with the pair's span.
bool FirstPair(std::string_view text, std::string_view mark, std::size_t& begin, std::size_t& end,
               std::string_view& inner) {
  // For "a##X##b" this gives begin 1, end 6 and inner "X". The inner view refers to the caller's
  // text, which must outlive it. An opening mark without a closing one counts as no pair.
  begin = text.find(mark);
  if (begin == std::string_view::npos) return false;
  const std::size_t close = text.find(mark, begin + mark.size());
  if (close == std::string_view::npos) return false;
  inner = text.substr(begin + mark.size(), close - begin - mark.size());
  end = close + mark.size();
  return true;
}

// Decodes in a single pass, so "&amp;lt;" becomes "&lt;" and not "<". Other entities, numeric ones
// included, are copied as they are.
std::string UnescapeXml(std::string_view s) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    bool matched = false;
    if (s[i] == '&')
      for (const auto& [entity, c] : kEntities)
        if (s.substr(i, entity.size()) == entity) {
          out += c, i += entity.size(), matched = true;
          break;
        }
    if (!matched) out += s[i++];
  }
  return out;
}

std::string EscapeXmlText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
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
      default:
        out += c;
    }
  }
  return out;
}

// "##" or "&amp;&amp;" markers of the questions' XML, from the left; false
// when one holds markup.
bool CollectMarkers(std::string_view xml, std::string_view mark,
                    std::vector<TemplateParameter>& parameters) {
  std::size_t from = 0;
  while (true) {
    const std::size_t open = xml.find(mark, from);
    if (open == std::string_view::npos) return true;
    const std::size_t close = xml.find(mark, open + mark.size());
    if (close == std::string_view::npos) return true;
    const std::string_view inner = xml.substr(open + mark.size(), close - open - mark.size());
    // A raw angle bracket means the pair spans a tag; replacing it would break the XML, so
    // collecting stops with false.
    if (inner.find_first_of("<>") != std::string_view::npos) return false;
    // Continues past the closing mark, so that it is not taken as the opening of another pair.
    from = close + mark.size();
    TemplateToken token = ParseTemplateToken(UnescapeXml(inner));
    if (TemplateParameter* known = Find(parameters, token.name)) {
      // A marker repeated elsewhere adds its values to the known choices, and the longest prompt
      // is kept.
      known->choices.insert(token.values.begin(), token.values.end());
      if (token.prompt.size() > known->prompt.size()) known->prompt = token.prompt;
      continue;
    }
    TemplateParameter p;
    p.name = token.name;
    p.prompt = token.prompt;
    p.kind = kTemplateText;
    p.choices.insert(token.values.begin(), token.values.end());
    parameters.push_back(std::move(p));
  }
}

std::string ListName(std::string_view inner) {
  const std::size_t bar = inner.find('|');
  return std::string(bar == std::string_view::npos ? inner : inner.substr(0, bar));
}

// Resources are keyed by position, not by their text. The same index is used on the source when
// collecting and on the target when instantiating, so both must list the resources in the same
// order.
std::string ResourceName(int index) { return "Res_" + std::to_string(index); }

// `folder`/`title`, or "stem (n).ext" with the first n no file there has.
fs::path FreeName(const fs::path& folder, const std::string& title) {
  fs::path candidate = folder / title;
  const fs::path stem = fs::path(title).stem(), ext = fs::path(title).extension();
  std::error_code ec;
  // With "logo.png" taken the next try is "logo (2).png". A failed existence check counts as
  // taken, and the bound ends the search with an empty path when that never clears.
  for (int n = 2; fs::exists(candidate, ec) || ec; ++n) {
    if (n > 100000) return {};
    candidate = folder / (stem.string() + " (" + std::to_string(n) + ")" + ext.string());
  }
  return candidate;
}

// Removes question j with its sub-questions and what refers to them. The ids are gathered first
// because routings and screen elements refer to questions by id, which can no longer be read once
// the questions are gone. Routings and questions are removed from the highest index down, so the
// indexes still to visit stay valid.
void RemoveQuestionAndRefs(CQuestionnaire& q, int j) {
  const int n = q.DonnerNbreSousQuestion(j);
  std::vector<std::int32_t> ids;
  for (int k = j; k <= j + n; ++k) ids.push_back(q.GetQuestion(k).GetCodeQuestion());
  auto inSet = [&](std::int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  for (int r = q.GetNbreFiltre() - 1; r >= 0; --r) {
    const CFiltre* f = q.GetAdrFiltre(r);
    if (inSet(f->GetCodeQuestionDepart()) || inSet(f->GetCodeQuestionArrivee())) q.RemoveRouting(r);
  }
  for (int s = 0; s < q.GetNbreEcran(); ++s) {
    CEcran* screen = q.GetAdrEcran(s);
    for (int e = 0; e < screen->GetNbreElement(); ++e) {
      CElement* element = screen->GetAdrElement(e);
      if (element->GetCodeQuestion() != 0 && inSet(element->GetCodeQuestion()))
        element->SetDeleted();
    }
  }
  for (int k = j + n; k >= j; --k) q.RemoveQuestion(k);
  // A screen without question ids is marked deleted, even if it had none before the removal.
  for (int s = 0; s < q.GetNbreEcran(); ++s) {
    CEcran* screen = q.GetAdrEcran(s);
    if (screen->GetUsedQuestionIDs().empty()) screen->SetDeleted();
  }
}

}  // namespace

// Splits "AGE=1;2|Your age" into name "AGE", values "1" and "2" and prompt "Your age". The bar is
// cut first, so '=' and ';' may appear in the prompt. "AGE" alone has no values, while "AGE=" has
// one empty value.
TemplateToken ParseTemplateToken(std::string_view marker) {
  TemplateToken token;
  std::string_view namePart = marker;
  if (const std::size_t bar = marker.find('|'); bar != std::string_view::npos) {
    namePart = marker.substr(0, bar);
    token.prompt = marker.substr(bar + 1);
  }
  const std::size_t eq = namePart.find('=');
  token.name = namePart.substr(0, eq);
  if (eq != std::string_view::npos) {
    std::string_view rest = namePart.substr(eq + 1);
    while (true) {
      const std::size_t semi = rest.find(';');
      token.values.emplace_back(rest.substr(0, semi));
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  return token;
}

// Appends to the vector in a fixed order: text markers, conditions, response lists, resources.
// False means either a marker that holds markup or no parameter at all, and the vector may then be
// partly filled.
bool CollectTemplateParameters(const CQuestionnaire& questionnaire,
                               std::vector<TemplateParameter>& parameters) {
  const std::string xml = questionnaire.GetQuestionsAsXMLText(true, true);
  if (!CollectMarkers(xml, kTextMark, parameters)) return false;
  if (!CollectMarkers(xml, kConditionMarkXml, parameters)) return false;
  for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
    const CQuestion& question = questionnaire.GetQuestion(i);
    for (int r = 0; r < question.GetNbreModalite(); ++r) {
      std::size_t b = 0, e = 0;
      std::string_view inner;
      if (!FirstPair(question.GetModalite(r).GetShortCaption(), kListMark, b, e, inner)) continue;
      const std::size_t bar = inner.find('|');
      TemplateParameter p;
      p.name = bar == std::string_view::npos ? inner : inner.substr(0, bar);
      // Without a bar the list's name also serves as its prompt.
      p.prompt = bar == std::string_view::npos ? inner : inner.substr(bar + 1);
      p.kind = kTemplateResponses;
      // The first use of a name wins; later lists of that name share its answer.
      if (!Find(parameters, p.name)) parameters.push_back(std::move(p));
    }
  }
  for (int i = 0; i < questionnaire.GetResourceCount(); ++i) {
    std::size_t b = 0, e = 0;
    std::string_view inner;
    if (!FirstPair(questionnaire.GetResource(i).GetName(), kResourceMark, b, e, inner)) continue;
    const std::size_t bar = inner.find('|');
    TemplateParameter p;
    p.name = ResourceName(i);
    p.label = inner.substr(0, bar);
    p.prompt = bar == std::string_view::npos ? std::string(kResourcePrompt)
                                             : std::string(inner.substr(bar + 1));
    p.kind = kTemplateResource;
    parameters.push_back(std::move(p));
  }
  return !parameters.empty();
}

// True means the item stays. With SEX answered "2", "Q5&&SEX=1;2&&" becomes "Q5" and stays; with
// "3" the marker is cut as well, but the answer is false. Values are compared exactly, case
// included, and only the first marker is evaluated. A name without a parameter leaves the text
// untouched and keeps the item; a known name without values drops it.
bool EvaluateConditionalText(std::string& text, const std::vector<TemplateParameter>& parameters) {
  std::size_t begin = 0, end = 0;
  std::string_view inner;
  if (!FirstPair(text, kConditionMark, begin, end, inner)) return true;
  const TemplateToken token = ParseTemplateToken(inner);
  const TemplateParameter* p = Find(parameters, token.name);
  if (!p) return true;
  const bool keep =
      std::find(token.values.begin(), token.values.end(), p->value) != token.values.end();
  text.erase(begin, end - begin);
  return keep;
}

// Fails only when the filled XML cannot be read back. A media file that cannot be copied is
// reported in problems, which may be null, and the result is still true.
bool InstantiateTemplate(const CQuestionnaire& source, CQuestionnaire& target,
                         const std::vector<TemplateParameter>& parameters,
                         const std::string& folder, std::vector<std::string>* problems) {
  // 1. Text markers, from the left; the values are not looked at again.
  const std::string xml = source.GetQuestionsAsXMLText(true, true);
  std::string filled;
  filled.reserve(xml.size());
  std::size_t from = 0;
  while (true) {
    const std::size_t open = xml.find(kTextMark, from);
    const std::size_t close =
        open == std::string::npos ? open : xml.find(kTextMark, open + kTextMark.size());
    // An opening mark without a partner ends the loop, and the rest of the text is copied
    // unchanged below.
    if (close == std::string::npos) break;
    filled.append(xml, from, open - from);
    const std::string_view inner(xml.data() + open + kTextMark.size(),
                                 close - open - kTextMark.size());
    const TemplateToken token = ParseTemplateToken(UnescapeXml(inner));
    // The answer goes into XML and must be escaped again. A marker whose name has no parameter is
    // replaced by nothing.
    if (const TemplateParameter* p = Find(parameters, token.name))
      filled += EscapeXmlText(p->value);
    from = close + kTextMark.size();
  }
  filled.append(xml, from);

  // 2. Back into a questionnaire.
  CMarkup markup;
  if (!markup.SetDoc(filled) || !target.FromXML(markup)) {
    if (problems)
      problems->push_back("Les valeurs saisies ne forment pas un questionnaire lisible.");
    return false;
  }

  // 3. Questions, their responses and response lists.
  for (int j = 0; j < target.GetNbreQuestion();) {
    CQuestion* question = target.GetAdrQuestion(j);
    std::string shortcut = question->GetShortcut();
    if (!EvaluateConditionalText(shortcut, parameters)) {
      RemoveQuestionAndRefs(target, j);
      // No increment: the next question has moved into index j.
      continue;
    }
    question->SetShortcut(shortcut);
    // Noted before responses are dropped or inserted, because the comparison with the count would
    // no longer tell whether the question accepted all its responses.
    const bool takesAll =
        question->EstCommeUneMultiple() && question->m_maxResponses == question->GetNbreModalite();
    // Conditions are settled for all responses before any list is expanded, so captions entered by
    // the user are not evaluated as conditions.
    for (int r = 0; r < question->GetNbreModalite();) {
      CModalite* response = question->GetAdrModalite(r);
      std::string caption = response->GetShortCaption();
      if (!EvaluateConditionalText(caption, parameters)) {
        question->RemoveModalite(r);
        continue;
      }
      response->SetShortCaption(caption);
      ++r;
    }
    for (int r = 0; r < question->GetNbreModalite();) {
      std::size_t b = 0, e = 0;
      std::string_view inner;
      const std::string caption = question->GetAdrModalite(r)->GetShortCaption();
      const TemplateParameter* p = nullptr;
      if (FirstPair(caption, kListMark, b, e, inner)) p = Find(parameters, ListName(inner));
      if (!p) {
        ++r;
        continue;
      }
      // The placeholder goes even when no responses were entered; the entered ones take its
      // position in their order.
      question->RemoveModalite(r);
      int at = r;
      for (const TemplateResponse& entered : p->responses) {
        auto copy = std::make_unique<CModalite>(entered.response);
        // Each inserted response gets a fresh id from the target's counter, so a list used in
        // several questions does not repeat ids.
        copy->SetCode(++target.m_lastResponseId);
        // Below 0 means no picture found yet, which both the search and the adding step test.
        copy->m_picture = -1;
        if (!entered.picturePath.empty()) {
          const std::string file = fs::path(entered.picturePath).filename().string();
          // A resource with the same file name is reused, so responses naming one picture share a
          // single entry.
          for (int i = 0; i < target.GetResourceCount() && copy->m_picture < 0; ++i)
            if (SameName(target.GetResource(i).GetFileName(), file)) copy->m_picture = i;
          if (copy->m_picture < 0) {
            auto resource = std::make_unique<CMediaResource>();
            resource->m_id = 0;
            resource->m_type = CMediaResource::kPicture;
            // Cut at the first dot: "logo.v2.png" is named "logo".
            resource->SetName(file.substr(0, file.find('.')));
            resource->SetPath(entered.picturePath);
            copy->m_picture = target.AddResource(std::move(resource));
          }
        }
        question->InsertModalite(at++, std::move(copy));
      }
      // One placeholder became several responses: a maximum of 5 with 3 entered becomes 5 + 3 - 1
      // = 7.
      if (takesAll && !p->responses.empty())
        question->m_maxResponses =
            static_cast<std::int16_t>(question->m_maxResponses + p->responses.size() - 1);
      // Skips the inserted responses, so a list mark in an entered caption is not expanded again.
      r = at;
    }
    ++j;
  }

  // 4. Routings.
  for (int r = 0; r < target.GetNbreFiltre();) {
    // A routing carries its condition in its description.
    CFiltre* routing = target.GetAdrFiltre(r);
    std::string description = routing->GetDescription();
    if (!EvaluateConditionalText(description, parameters)) {
      target.RemoveRouting(r);
      continue;
    }
    routing->SetDescription(description);
    ++r;
  }

  // 5. Chosen media files.
  for (int i = 0; i < target.GetResourceCount(); ++i) {
    CMediaResource* resource = target.GetAdrResource(i);
    std::size_t b = 0, e = 0;
    std::string_view inner;
    if (!FirstPair(resource->GetName(), kResourceMark, b, e, inner)) continue;
    const TemplateParameter* p = Find(parameters, ResourceName(i));
    // Without a chosen file the resource keeps its marked name and its path.
    if (!p || p->kind != kTemplateResource || p->value.empty()) continue;
    const std::string title = fs::path(p->value).filename().string();
    std::error_code ec;
    const fs::path copy = FreeName(fs::path(folder), title);
    // Existing files are not overwritten: with no copy option set, a file that appears under the
    // chosen name in the meantime makes the copy fail.
    if (!copy.empty()) fs::copy_file(p->value, copy, fs::copy_options::none, ec);
    if (copy.empty() || ec) {
      if (problems)
        problems->push_back("Le fichier « " + p->value + " » n'a pas pu être copié dans « " +
                            folder +
                            " » : " + (ec ? ec.message() : std::string("aucun nom libre")));
      continue;
    }
    // The name stays that of the chosen file even when the copy had to be numbered; only the path
    // shows the number.
    resource->SetName(title);
    resource->SetPath(copy.string());
  }
  return true;
}

// A questionnaire that yields no parameters ends before the user is asked, and a cancelled answer
// ends before the target is touched.
TemplateFill FillTemplate(const CQuestionnaire& source, TemplateAnswers& answers,
                          const std::string& folder, CQuestionnaire& filled,
                          std::vector<std::string>* problems) {
  std::vector<TemplateParameter> parameters;
  if (!CollectTemplateParameters(source, parameters)) return TemplateFill::kNoTemplate;
  if (!answers.Answer(parameters)) return TemplateFill::kCancelled;
  if (!InstantiateTemplate(source, filled, parameters, folder, problems))
    return TemplateFill::kUnfilled;
  return TemplateFill::kFilled;
}

}  // namespace nuv::library
