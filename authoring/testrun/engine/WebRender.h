// The web rendering of a prepared screen and the reading of a posted page:
// what the interview engine's pages are made of in the test run. Every
// answer field of a slot is named "P<slot>"; each slot on the page also
// posts "nuvpos" = <slot>, so a page whose boxes are all unticked still
// says which slots it showed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "nuvcmn/interview/MasqueSaisie.h"

class CEcran;
class CInternetOptions;
class CIsapiParameter;
class CQuestionnaire;
class CScreenGroup;

namespace duvodi::testrun {

struct SRenderedScreen {
  std::string m_title;  // the screen's caption
  std::string m_page;   // the whole page
  std::string m_head, m_form, m_foot;
};

using EntryErrors = std::vector<CMasqueSaisie::ErrorPtr>;

// The settings a screen's page is drawn with: the questionnaire's, with each
// group of the screen's own settings whose "use default" flag is clear.
CInternetOptions EffectiveWebOptions(const CInternetOptions& questionnaire, const CEcran& screen);
// `text` with "??ResPath??" replaced by the resource path (the test path in
// a local test).
std::string WithResourcePath(std::string text, const CInternetOptions& options);

// The page of `screen` (prepared by the engine) with the form header the
// caller gives (its hidden fields) first inside the form. It is drawn as the
// settings say: the html, head and body tags, header and footer, main style
// sheet and script, the theme as CSS custom properties ("--nuv-primary-color"),
// the main extension package's settings likewise ("--nuv-kvp-<name>"),
// the buttons, the content around each question, the page type and the
// error display.
SRenderedScreen RenderScreen(const CInternetOptions& options, const CEcran& screen,
                             const CScreenGroup* group, const EntryErrors& messages,
                             const std::string& formHeader, const CQuestionnaire& questionnaire,
                             const CMasqueSaisie& interview);

// A posted page: 2 forward (Next), 0 back (Previous), 4 pause (Pause), 1 stay
// (nuvraStay or no button); a picture button counts by its ".x". Only the screen's own entry
// positions are read.
struct SWebEntry {
  int m_navigation = 1;
  std::vector<CMasqueSaisie::SScreenAnswer> m_answers;  // in slot order
  std::vector<int> m_positions;                         // the positions read, ascending
  bool m_noGoingBack = false;
  int First() const { return m_positions.empty() ? -1 : m_positions.front(); }
  int Last() const { return m_positions.empty() ? -1 : m_positions.back(); }
};
void ReadEntryFromWeb(const CIsapiParameter& parameters, const CEcran& screen,
                      const CMasqueSaisie& interview, SWebEntry& entry);
// Stores the answers without checks (a live evaluation, a page that stays).
void StoreUnchecked(CMasqueSaisie& interview, const SWebEntry& entry);
// The posted texts shown again on a page with errors.
void DisplayPreviousEntries(CMasqueSaisie& interview, const CIsapiParameter& parameters);

}  // namespace duvodi::testrun
