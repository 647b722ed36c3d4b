/*
 * Turns a request on a test interview into a PageResult: an HTML page, a JSON or script answer, a
 * redirect or an error status. A submitted page has its screen found again from the posted
 * position and its fields read into an entry, then is handled by its action or its navigation
 * code. A move to another screen ends in a redirect, so that a later request draws it, while a
 * blocked or repeated screen is drawn at once through BuildPage. The steps share the interview's
 * m_currentPosition, so their order matters and a temporary move must be put back.
 */
#include "authoring/testrun/engine/PageProduction.h"

#include <ctime>

#include "authoring/testrun/engine/FixedPages.h"
#include "authoring/testrun/engine/MasqueSaisieZelphi.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/AjaxImpact.h"
#include "nuvcmn/interview/Reponse.h"

namespace duvodi::testrun {

namespace {

// Sizes are compared first, so the loop can index b with a's positions: "BYSECTION" matches
// "bySection", "bySectionX" does not.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts keep bytes above 127 from reaching tolower as negative values, for which its
  // behaviour is undefined.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

SRenderedScreen Render(CMasqueSaisie& interview, const CEcran& screen, const EntryErrors& messages,
                       const std::string& header) {
  CQuestionnaire& q = *interview.GetQuestionnaire();
  // A screen with a negative or too large group index is rendered with a null group instead of
  // reading outside the list.
  const CScreenGroup* group = screen.GetGroup() >= 0 && screen.GetGroup() < q.GetScreenGroupCount()
                                  ? &q.GetScreenGroup(screen.GetGroup())
                                  : nullptr;
  // The options are a copy, so these relative paths stay out of the questionnaire. Both the live
  // and the test path are set, so either one leads to the same folder.
  CInternetOptions options = q.GetInternetOptions();
  options.SetResourceLivePath("../Resources/");
  options.SetResourceTestPath("../Resources/");
  return RenderScreen(options, screen, group, messages, header, q, interview);
}

// A screen question slot the respondent can be shown: a question (not a
// chapter, loop or iteration) whose question some screen shows.
bool IsScreenSlot(const CMasqueSaisie& m, int p) {
  const CReponse& r = m.GetReponse(p);
  if (r.GetQuestionIndex() < 0 || r.IsIteration()) return false;
  const CQuestionnaire* q = m.GetQuestionnaire();
  // The index is held against the question count before the question is fetched, as GetQuestion is
  // then called with it directly.
  if (r.GetQuestionIndex() >= q->GetNbreQuestion() ||
      !q->GetQuestion(r.GetQuestionIndex()).EstQuestion())
    return false;
  return m.GetScreenForPosition(p) >= 0;
}

// Gives the caller its own prepared copy of the screen at slot p, leaving the questionnaire's
// screen as it was. When no screen shows the slot it returns false and leaves the screen argument
// untouched.
bool CopyScreenAt(CMasqueSaisie& m, int p, std::unique_ptr<CEcran>& screen) {
  int index = m.GetScreenForPosition(p);
  if (index < 0) return false;
  // The prepare calls are given no slot, so the current position stands in for it while they run.
  // It is restored afterwards because looking at a neighbour must not move the interview.
  int saved = m.m_currentPosition;
  m.m_currentPosition = p;
  screen = std::make_unique<CEcran>(m.GetQuestionnaire()->GetEcran(index));
  m.PrepareScreenForDisplay(*screen, nullptr, nullptr, true);
  m.PreparerEcran(*screen, true, true);
  m.m_currentPosition = saved;
  return true;
}

PageResult Completed(const SPageContext& context, const CMasqueSaisie& interview) {
  PageResult r;
  r.Set(CompletedPage(context.m_surveyName, context.m_completedText,
                      interview.GetQuestionnaire()->GetInternetOptions().FinalPage),
        kHtmlType, 200);
  return r;
}

}  // namespace

// Carries JsonFormat over to the new address, so the page fetched after the redirect comes in the
// same form as the one submitted. The value is encoded because it comes from the request; an empty
// one adds nothing.
std::string RedirectAddress(const PendingRequest& request, const std::string& surveyName,
                            long number) {
  std::string url = InterviewAddress(surveyName, number);
  std::string json = request.m_parameters.Get("JsonFormat");
  if (!json.empty()) url += "&JsonFormat=" + PercentEncodeAll(json);
  return url;
}

// The form tag is left open on purpose: the screen's own fields must follow inside it to be posted
// with the hidden ones.
std::string ServerFormHeader(const std::string& surveyName, long number, int position) {
  auto input = [](const char* name, const std::string& value) {
    return "\t<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
           HtmlText(value) + "\" />\r\n";
  };
  return "<form name=\"FormNuvra\" action=\"NuvraExt.dll\" method=\"post\" "
         "accept-charset=\"UTF-8\">\r\n" +
         input("Action", "NextPage") + input("Survey", surveyName) +
         input("Intvw", std::to_string(number)) + input("Position", std::to_string(position));
}

// Carries neither survey name nor interview number, unlike the server's header, so whoever
// receives the post must already know its interview. The position is a plain number and needs no
// escaping.
std::string LocalFormHeader(int position) {
  return "<form name=\"FormNuvra\" action=\"NuvraExt.dll?\" method=\"post\" "
         "accept-charset=\"UTF-8\">\r\n"
         "\t<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"NextPage\" />\r\n"
         "\t<input type=\"hidden\" name=\"Action\" value=\"NextPage\" />\r\n"
         "\t<input type=\"hidden\" name=\"Position\" value=\"" +
         std::to_string(position) + "\" />\r\n";
}

// The slots before and after are judged by the engine's own states: a
// screen question already reached (answered, stored or not asked) behind,
// one still to ask ahead.
bool FindNextScreen(CMasqueSaisie& m, std::unique_ptr<CEcran>& screen) {
  int current = m.m_currentPosition;
  CListeTriee onPage;
  for (int p = current + 1; p < m.GetNbreReponse(); ++p) {
    // Slots of the current screen are passed over, since one screen can show several questions.
    // With slots 0 to 3 on screens 0, 0, 1, 1 and the current slot 0, slot 1 is skipped and slot 2
    // gives screen 1.
    const CReponse& r = m.GetReponse(p);
    if ((r.GetState() == CReponse::kNotReached || r.GetState() == CReponse::kStored) &&
        IsScreenSlot(m, p) && m.GetScreenForPosition(p) != m.GetScreenForPosition(current))
      return CopyScreenAt(m, p, screen);
  }
  return false;
}

// Walks backwards, so it stops at the nearest earlier screen and at the last of that screen's
// slots that fits. A slot must also have been visited: its state alone does not show that the
// respondent saw it.
bool FindPreviousScreen(CMasqueSaisie& m, std::unique_ptr<CEcran>& screen) {
  int current = m.m_currentPosition;
  for (int p = current - 1; p >= 0; --p) {
    const CReponse& r = m.GetReponse(p);
    std::int16_t s = r.GetState();
    if ((s == CReponse::kNotReached || s == CReponse::kNotAsked || s == CReponse::kAnswered ||
         s == CReponse::kStored) &&
        r.m_visited && IsScreenSlot(m, p) &&
        m.GetScreenForPosition(p) != m.GetScreenForPosition(current))
      return CopyScreenAt(m, p, screen);
  }
  return false;
}

// Picks the answer's form from JsonFormat: the two known values give JSON with the page in parts,
// and any other value, or none, gives the whole HTML page. The position goes into the form header
// and comes back with the next submission.
PageResult BuildPage(const PendingRequest& request, CMasqueSaisie& interview, const CEcran& screen,
                     int position, const EntryErrors& messages, const SPageContext& context) {
  PageResult result;
  const long number = interview.GetSeed();
  std::string header = context.m_pageFile
                           ? LocalFormHeader(position)
                           : ServerFormHeader(context.m_surveyName, number, position);
  SRenderedScreen rendered = Render(interview, screen, messages, header);
  std::string json = request.m_parameters.Get("JsonFormat");
  bool bySection = EqualsNoCase(json, "bySection"),
       beforeAfter = EqualsNoCase(json, "bySectionBeforeAfter");
  if (!bySection && !beforeAfter) {
    result.Set(rendered.m_page, kHtmlType, 200);
    return result;
  }
  CDataObject data = CDataObject::MakeObject();
  data.SetMember("head", rendered.m_head);
  data.SetMember("form", rendered.m_form);
  data.SetMember("foot", rendered.m_foot);
  if (beforeAfter) {
    // The neighbours are drawn without entry messages, which belong to the current screen, and
    // with the current screen's header, so their forms also carry its position. Where there is no
    // neighbour its three members are left out, and the client has to test for them.
    std::unique_ptr<CEcran> other;
    if (FindPreviousScreen(interview, other)) {
      SRenderedScreen prev = Render(interview, *other, {}, header);
      data.SetMember("prevhead", prev.m_head);
      data.SetMember("prevform", prev.m_form);
      data.SetMember("prevfoot", prev.m_foot);
    }
    other.reset();
    if (FindNextScreen(interview, other)) {
      SRenderedScreen next = Render(interview, *other, {}, header);
      data.SetMember("nexthead", next.m_head);
      data.SetMember("nextform", next.m_form);
      data.SetMember("nextfoot", next.m_foot);
    }
  }
  // The parts are wrapped as {"success":true,"data":{"head":..,"form":..,"foot":..}}, with the
  // prev and next members beside them in data.
  CDataObject o = CDataObject::MakeObject();
  o.SetMember("success", true);
  o.SetMember("data", data);
  result.Set(o.ToJson(), "application/json", 200);
  return result;
}

// Position is the slot posted by the form. Each outcome leaves the interview where the next
// request must find it, so a change in the order of storing, rolling back and setting the position
// changes which screen comes next.
PageResult ProcessSubmittedPage(const PendingRequest& request, CMasqueSaisie& interview,
                                int position, SPageContext& context) {
  const std::string& action = request.m_parameters.Get("Action");
  const long number = interview.GetSeed();
  const std::string redirect = RedirectAddress(request, context.m_surveyName, number);
  if (position < 0 || position >= interview.GetNbreReponse()) return StatusPage(400);

  std::unique_ptr<CEcran> screen;
  // Finds the submitted screen again by advancing from its slot. If that gives nothing, the
  // interview is taken back to the slot and tried once more; a second failure is answered with
  // 500.
  interview.m_currentPosition = position;
  if (!interview.AvancerEcran(screen, nullptr, nullptr, true) || !screen) {
    interview.ReculerUpTo(position);
    if (!interview.AvancerEcran(screen, nullptr, nullptr, true) || !screen) return StatusPage(500);
  }
  // Taken after the advance, which may have moved past the posted slot; the later rollbacks return
  // to this slot, not to the posted one.
  const int start = interview.m_currentPosition;
  CListeTriee entryPositions;
  screen->FindEntryPositions(entryPositions, &interview);
  const std::uint32_t language = interview.GetLanguage();
  CMasqueAjaxImpact impact(entryPositions);
  SWebEntry entry;
  ReadEntryFromWeb(request.m_parameters, *screen, interview, entry);

  // Live routing tries the answers without keeping the move: they are stored unchecked, the
  // routings of the page's slots run with their effects collected in impact, and the interview is
  // rolled back to start.
  if (action == "EvaluateRouting" || action == "DoLiveRouting") {
    StoreUnchecked(interview, entry);
    for (int p : entryPositions) interview.IntegrerFiltre(p, true, 1, false, nullptr, &impact);
    interview.ReculerUpToExactly(start);
    // A routing may have switched the language. The screen in hand was prepared in the old one, so
    // it is fetched again before its labels are used.
    if (interview.GetLanguage() != language) {
      interview.m_currentPosition = start;
      if (!interview.AvancerEcran(screen, nullptr, nullptr, true) || !screen)
        return StatusPage(500);
    }
    PageResult result;
    if (action == "EvaluateRouting") {
      std::vector<std::string> texts;
      impact.CreateAjaxCalls(interview, texts);
      interview.RunLiveLabels(*screen, texts, start);
      std::string joined;
      for (const auto& t : texts) joined += t;
      // With no script to send, the result keeps its defaults: status 200 and an empty body.
      if (!joined.empty()) result.Set(joined, "application/javascript", 200);
    } else {
      CDataObject o = CDataObject::MakeObject();
      o.SetMember("success", true);
      o.SetMember("actions", impact.GetJsonObject(interview));
      result.Set(o.ToJson(), "application/json", 200);
    }
    return result;
  }

  // The remaining actions work from the entry's first slot, so an entry without slots is refused
  // before First is called.
  if (entry.m_positions.empty()) return StatusPage(400);
  const int first = entry.First();

  if (action == "GoTo") {
    int index =
        interview.GetQuestionnaire()->FindQuestionByShortcut(request.m_parameters.Get("shortcut"));
    if (index < 0) return StatusPage(400);
    int target = interview.TrouverCodeQuestion(
        interview.GetQuestionnaire()->GetQuestion(index).GetCodeQuestion(), 2, -1);
    if (target < 0) return StatusPage(400);
    // Only a jump backwards rolls the interview back. With first at 8, a target of 5 undoes down
    // to 5, while a target of 12 just moves the current position.
    if (target < first) interview.ReculerUpToExactly(target);
    interview.m_currentPosition = target;
    // The kept messages concern the screen being left, so they must not appear on the one jumped
    // to.
    if (context.m_carried) context.m_carried->clear();
    PageResult r;
    r.SetRedirect(redirect);
    return r;
  }

  PageResult result;
  EntryErrors errors;
  switch (entry.m_navigation) {
    case 0:
      // When going back is barred the interview is not stepped back, but the answer is still the
      // redirect.
      if (!entry.m_noGoingBack) {
        interview.m_currentPosition = first;
        interview.ReculerEcran(first);
      }
      result.SetRedirect(redirect);
      return result;
    case 2: {
      interview.StockerEcran(entry.m_answers, true, errors);
      // A blocking error keeps the respondent on the page. It is answered directly rather than by
      // redirect, because the messages and the typed values are at hand only in this request.
      if (CMasqueSaisie::HasBlockingEntryError(errors)) {
        interview.m_currentPosition = first;
        screen.reset();
        if (!interview.AvancerEcran(screen, &impact, &errors, true) || !screen)
          return StatusPage(500);
        interview.PreparerEcran(*screen, true, true);
        DisplayPreviousEntries(interview, request.m_parameters);
        result =
            BuildPage(request, interview, *screen, interview.m_currentPosition, errors, context);
        // The typed values are needed just while the page is built; clearing them earlier would
        // lose them from it.
        interview.SetPreviousEntries({});
        return result;
      }
      screen.reset();
      // No further screen means the end of the interview, so it is marked completed here and
      // answered with the closing page instead of a redirect.
      if (!interview.AvancerEcran(screen, nullptr, nullptr, true) || !screen) {
        interview.SetCompleted(true);
        return Completed(context, interview);
      }
      // Messages that do not block are handed to the context, since the page that shows them is
      // built by the next request. Without a place to keep them they are dropped.
      if (context.m_carried) *context.m_carried = std::move(errors);
      result.SetRedirect(redirect);
      return result;
    }
    case 1:
    case 3:
      // Both codes redraw the same screen: the entries are stored unchecked and the routings run,
      // then the interview returns to start before the screen is fetched anew. The error list is
      // still empty here, so no messages appear.
      StoreUnchecked(interview, entry);
      for (int p : entryPositions) interview.IntegrerFiltre(p, true, 1, false, nullptr, &impact);
      interview.ReculerUpToExactly(start);
      interview.m_currentPosition = start;
      screen.reset();
      if (!interview.AvancerEcran(screen, nullptr, nullptr, true) || !screen)
        return StatusPage(500);
      interview.PreparerEcran(*screen, true, true);
      return BuildPage(request, interview, *screen, interview.m_currentPosition, errors, context);
    case 4:
      // Pause keeps what was typed and shows the pause page; its link comes
      // back to this screen.
      StoreUnchecked(interview, entry);
      interview.ReculerUpToExactly(start);
      interview.m_currentPosition = start;
      result.Set(PausedPage(context.m_surveyName, number,
                            interview.GetQuestionnaire()->GetInternetOptions().PausePage,
                            !context.m_pageFile),
                 kHtmlType, 200);
      return result;
    // An unlisted navigation code moves nothing further and gives an empty answer with status 200.
    default:
      return result;
  }
}

// Runs on an interview of its own that ends with the call, so previewing leaves no running
// interview changed.
PageResult BuildScreenPreview(const PendingRequest& request, CQuestionnaire& questionnaire,
                              int screenIndex, int interviewNumber, const std::string& identity,
                              const std::string& resolution, const std::string& capabilities,
                              const SPageContext& context) {
  if (screenIndex < 0 || screenIndex >= questionnaire.GetNbreEcran()) return StatusPage(400);
  CMasqueSaisieZelphi interview(&questionnaire);
  if (!interview.Creer(interviewNumber, 1, true)) return StatusPage(400);
  interview.SetWebIdentity(identity);
  interview.SetWebCapabilities(capabilities);
  // The size is set only if both numbers parse: "screen-availWidth:1920,screen-availHeight:1040"
  // gives 1920 and 1040, and a text cut after the width sets nothing.
  int width = 0, height = 0;
  if (std::sscanf(resolution.c_str(), "screen-availWidth:%d,screen-availHeight:%d", &width,
                  &height) == 2)
    interview.SetWebResolution(width, height);
  // Seconds become days with the time of day as the fraction, then are shifted: 129600 seconds
  // give 1.5 + 25569 = 25570.5.
  interview.SetStartTime(static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0);
  interview.m_screenGroup = questionnaire.GetEcran(screenIndex).GetGroup();
  // The preview shows the screen asked, from the first slot it answers.
  const CEcran& wanted = questionnaire.GetEcran(screenIndex);
  std::unique_ptr<CEcran> screen;
  for (int p = 0; p < interview.GetNbreReponse(); ++p) {
    const CReponse& r = interview.GetReponse(p);
    if (r.GetQuestionIndex() < 0 || r.IsIteration()) continue;
    if (!wanted.EstPourCodeQuestion(
            questionnaire.GetQuestion(r.GetQuestionIndex()).GetCodeQuestion()))
      continue;
    interview.m_currentPosition = p;
    screen = std::make_unique<CEcran>(wanted);
    interview.PrepareScreenForDisplay(*screen, nullptr, nullptr, true);
    break;
  }
  // No slot belongs to the wanted screen, so the preview falls back to the screen the interview
  // itself reaches first from its current position.
  if (!screen) {
    if (!interview.AvancerEcran(screen, nullptr, nullptr, true) || !screen) return StatusPage(400);
  }
  interview.PreparerEcran(*screen, true, true);
  return BuildPage(request, interview, *screen, interview.m_currentPosition, {}, context);
}

}  // namespace duvodi::testrun
