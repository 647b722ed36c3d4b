// The application's screens: the web controls and pages it knows, the screen groups'
// generation and checks, the Internet settings, the screen and resource windows, the screens
// list and the resources pane.
#include "authoring/shell/app/DesignApp.h"

#include <wx/docview.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "authoring/document/LeftPanes.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/library/DBLibrary.h"
#include "authoring/media/MediaDlg.h"
#include "authoring/propertybar/ResourceView.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/document/ScreenDoc.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/generation/dialog/GenerateFromExistingDlg.h"
#include "authoring/screens/generation/dialog/VerifyDlg.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/AppShared.h"
#include "authoring/shell/app/RunTextMeasurer.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/TextMeasurer.h"

namespace duvodi {

namespace {

constexpr unsigned kScreensName = 63447;
// Asked before one group's screens are replaced; the answer comes before anything is cleared,
// closed or deleted.
constexpr unsigned kReplaceScreens = 63480;
// "Générer tout" is one undo step: its question says so.
constexpr unsigned kReplaceAllScreens = 67200;
constexpr unsigned kGeneratingScreens = 64300;
constexpr unsigned kGenerateNow = 64185;
// The gauge's line: questions done, of all, and the time left.
constexpr unsigned kGaugeLine = 67202;
// The string must take two int arguments, the whole seconds and then the tenths, as TimeLeftText
// passes them.
constexpr unsigned kSecondsAndTenths = 67203;

// The time left as the gauge reads it: h:mm:ss, and tenths of a second in
// the last ten, where whole seconds would be too coarse to be right.
std::string TimeLeftText(double seconds) {
  // Written as a negation so that a NaN becomes 0 as well as a negative figure: rounding a NaN has
  // no defined result.
  if (!(seconds > 0)) seconds = 0;
  const long tenths = std::lround(seconds * 10);
  // The choice is made on the rounded tenths, so the short form never reads 10.0: 9.94 s gives 99
  // tenths and reads as 9 and 9, while 9.96 s gives 100 and goes on to read 0:00:10.
  if (tenths < 100)
    return wxString::Format(wxString::FromUTF8(platform::strings::LoadString(kSecondsAndTenths)),
                            static_cast<int>(tenths / 10), static_cast<int>(tenths % 10))
        .utf8_string();
  // For example 3725.4 s rounds to 3725, which is 1 hour, 62 % 60 = 2 minutes and 5 seconds:
  // 1:02:05.
  const long whole = std::lround(seconds);
  return wxString::Format("%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60).utf8_string();
}

}  // namespace

// Takes ownership and returns the control's position in the list, the index the Find methods give
// and GetKvcControl takes.
int CDesignApp::AddKvcControl(std::unique_ptr<CKvcControl> control) {
  m_kvcControls.push_back(std::move(control));
  return GetKvcControlCount() - 1;
}

int CDesignApp::AddKvxPage(std::unique_ptr<CKvxPage> page) {
  m_kvxPages.push_back(std::move(page));
  return GetKvxPageCount() - 1;
}

// The first control whose name matches wins. The index is written only on a match, so a caller
// that reads it after false must have set it beforehand.
bool CDesignApp::FindKvcControlByName(const std::string& name, int& index) const {
  for (int i = 0; i < GetKvcControlCount(); ++i)
    if (SameText(m_kvcControls[static_cast<std::size_t>(i)]->GetName(), name)) return index = i, true;
  return false;
}

// The link between a resource and an installed control is the file name, not the name shown; as in
// the search by name, a miss leaves the index alone.
bool CDesignApp::FindKvcControlOfResource(const CMediaResource& resource, int& index) const {
  const std::string fileName = resource.GetFileName();
  for (int i = 0; i < GetKvcControlCount(); ++i)
    if (SameText(m_kvcControls[static_cast<std::size_t>(i)]->GetFileName(), fileName)) return index = i, true;
  return false;
}

bool CDesignApp::FindKvxPageByName(const std::string& name, int& index) const {
  for (int i = 0; i < GetKvxPageCount(); ++i)
    if (SameText(m_kvxPages[static_cast<std::size_t>(i)]->GetName(), name)) return index = i, true;
  return false;
}

namespace {
// Whether a screen still there names the package in its own web settings.
bool ScreenUsesPackage(const CQuestionnaire& q, const std::string& name) {
  // Looks at the screens' own settings only, not at the questionnaire's. OnInternetSettings asks
  // this before it drops the package that was the main one.
  for (int i = 0; i < q.GetNbreEcran(); ++i) {
    const CEcran& screen = q.GetEcran(i);
    if (!screen.IsDeleted() && SameText(screen.GetWebOptions().MainKvp, name)) return true;
  }
  return false;
}
}  // namespace

// Searches the packages the questionnaire carries, whereas FindKvxPageByName searches the
// installed ones. The name compared is the one inside the package, which may differ from the
// resource's.
bool CDesignApp::FindPageResource(const std::string& name, int& index) {
  const CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q) return false;
  for (int i = 0; i < q->GetResourceCount(); ++i) {
    const CMediaResource& resource = q->GetResource(i);
    // A package without its object has no inner name to compare and is passed over, as are deleted
    // resources, which keep their place in the list so that indexes stay valid.
    if (resource.GetType() != CMediaResource::kKvp || resource.IsDeleted() || !resource.GetKvxObject()) continue;
    if (SameText(resource.GetKvxObject()->GetName(), name)) return index = i, true;
  }
  return false;
}

// Takes the first folder that is set: the library path as it stands, then "controls/" under the
// script path, then "scripts/controls/" under the program's folder. A script path of "/opt/s"
// gives "/opt/s/controls/".
std::string CDesignApp::GetKvcFolder() const {
  CIniFile ini;
  auto withSeparator = [](std::string folder) {
    // File names are appended directly to the result, so it must end with a separator. An empty
    // folder stays empty: a lone "/" would point at the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
  };
  std::string library = ini.GetKvxLibraryPath();
  if (!library.empty()) return withSeparator(library);
  std::string scripts = ini.GetScriptPath();
  if (!scripts.empty()) return withSeparator(scripts) + "controls/";
  return withSeparator(platform::files::ProgramFolder()) + "scripts/controls/";
}

int CDesignApp::AddKvcControlResource(int control) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  return q ? AddKvcControlResourceTo(control, *q) : -1;
}

namespace {
// A new resource for an installed extension file, prepared and read into memory.
std::unique_ptr<CMediaResource> ExtensionResource(const CKvxObject& object, std::int16_t type,
                                                  const std::string& folder, const std::string& tempFolder) {
  auto resource = std::make_unique<CMediaResource>();
  resource->SetName(object.GetName());
  // The folder is joined without a separator, so it must already end with one, as the result of
  // GetKvcFolder does.
  resource->SetPath(folder + object.GetFileName());
  resource->m_type = type;
  // The file is read where it is installed; preparing unpacks it into the temporary folder.
  resource->ReadToMemory(folder);
  resource->PrepareKvxObject(tempFolder);
  return resource;
}
}  // namespace

// Returns the resource that carries the control's file, adding it only if there is none, so
// several screens using one control share one resource. No undo record is made here.
int CDesignApp::AddKvcControlResourceTo(int control, CQuestionnaire& questionnaire) {
  const CKvcControl& kvc = GetKvcControl(control);
  for (int i = 0; i < questionnaire.GetResourceCount(); ++i) {
    const CMediaResource& r = questionnaire.GetResource(i);
    // A deleted resource with the same file is not revived: a new one is added after it.
    if (r.GetType() == CMediaResource::kKvc && !r.IsDeleted() && SameText(r.GetFileName(), kvc.GetFileName())) return i;
  }
  int index = questionnaire.AddResource(
      ExtensionResource(kvc, CMediaResource::kKvc, GetKvcFolder(), m_document->GetTempFolder()));
  // The resources pane is told only about the current questionnaire; an index into another one
  // would refresh the wrong item.
  if (&questionnaire == GetCurrentQuestionnaire()) RefreshResourceItem(index);
  return index;
}

// Adds the package without looking for one already there: the caller checks that first. The undo
// record goes into the caller's list, and the caller must put that list into its own undo step.
int CDesignApp::AddKvcPageResource(int page, std::vector<std::unique_ptr<CScreenAction>>& records) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q) return -1;
  int index = q->AddResource(
      ExtensionResource(GetKvxPage(page), CMediaResource::kKvp, GetKvcFolder(), m_document->GetTempFolder()));
  // Undoing the caller's group brings back the state before: no resource there.
  auto before = std::make_unique<CMediaResource>();
  before->SetDeleted(true);
  // The record carries the index the new resource received, so it can only be made after the
  // resource has been added.
  records.push_back(std::make_unique<CScreenAction>(CScreenAction::kMedia, std::move(before), index));
  RefreshResourceItem(index);
  return index;
}

// Returns the new group's index, or -1 without a questionnaire. No undo record is made here;
// GenerateAllScreens makes its own when it calls this.
int CDesignApp::AddScreenGroup() {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q) return -1;
  auto group = std::make_unique<CScreenGroup>();
  group->CreateID(q);
  ApplyDefaultTemplate(*group);
  // The default template may have named the group already, so the general name is only a fallback
  // and must come after it.
  if (group->GetName().empty()) group->SetName(platform::strings::LoadString(kScreensName));
  int index = q->AddScreenGroup(std::move(group));
  m_document->SetScreensModified();
  return index;
}

namespace {

// A default named in the settings: "<library>=<record>", the first of the
// items separated by ";". Library 1 is the local one, 2 the global one.
// False for anything else (no default).
bool DefaultRecord(const std::string& setting, std::string& library, std::int32_t& record) {
  // Without a ";" the whole setting is taken. "2=15;1=3" keeps "2=15": the global library, record
  // 15. What follows the first ";" is not tried if the first item fails.
  const std::string first = setting.substr(0, setting.find(';'));
  const std::size_t equals = first.find('=');
  // Exactly one "=" is accepted, so "1=2=3" gives no default.
  if (equals == std::string::npos || first.find('=', equals + 1) != std::string::npos) return false;
  // Accepts a whole number with blanks around it, " 7 " for instance, and nothing else: "12a"
  // leaves characters unread, a number too big for a long reports an error, and a leading "+" is
  // not taken by from_chars.
  const auto number = [](std::string text, long& value) {
    text.erase(0, text.find_first_not_of(' '));
    // On a blank-only text the first erase has emptied it; the search then gives npos, and npos +
    // 1 wraps to 0, so this erase is still valid.
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [at, error] = std::from_chars(begin, end, value);
    return error == std::errc() && at == end;
  };
  long selector = 0, id = 0;
  if (!number(first.substr(0, equals), selector) || !number(first.substr(equals + 1), id)) return false;
  if (id < INT32_MIN || id > INT32_MAX) return false;  // long is wider on Linux
  const CIniFile ini;
  if (selector == 1) library = ini.GetLibraryPath();
  else if (selector == 2) library = ini.GetGlobalLibraryPath();
  else return false;
  record = static_cast<std::int32_t>(id);
  // A library whose path is not set counts as no default, although both outputs have been written
  // by then; callers use them only on true.
  return !library.empty();
}

}  // namespace

// Gives the group the settings and name of the default template. If the setting is unusable, the
// library does not open or the record is not found, the group keeps its name and gets both
// Internet and Windows screens.
void CDesignApp::ApplyDefaultTemplate(CScreenGroup& group) {
  std::string path;
  std::int32_t id = 0;
  if (DefaultRecord(CIniFile().GetDefaultTemplates(), path, id)) {
    CDBLibrary library(path);
    CGenerationSettings settings;
    if (library.Open(true) && library.GetGenerationSettingsTemplate(id, settings)) {
      group.CopyGenerationSettings(settings);
      group.SetName(settings.GetTemplateName());
      // Leaves before the fallback below, which would switch on both kinds of screens over the
      // template's own choice.
      return;
    }
  }
  group.GetGenerationSettings().SetInternetScreens(true);
  group.GetGenerationSettings().SetWindowsScreens(true);
}

// Leaves the options as they are if there is no default or it cannot be read.
void CDesignApp::ApplyDefaultInternetSettings(CInternetOptions& options) {
  std::string path;
  std::int32_t id = 0;
  if (!DefaultRecord(CIniFile().GetDefaultInternet(), path, id)) return;
  CDBLibrary library(path);
  // Read into a separate object, so that a failed read cannot leave the caller's options half
  // changed.
  CInternetOptions loaded;
  if (!library.Open(true) || !library.GetInternetTemplate(id, loaded)) return;
  options = loaded;
  // Stored with the questionnaire, never over the library's record.
  options.TemplateId = 0;
}

namespace {
// Caption heights as the screens show them: the HTML drawer on the screen's metrics.
class CScreenTextHeights : public CTextHeightSource {
 public:
  int FindHeight(std::string_view text, const CPolice& font, const CRectPixels& rect) const override {
    return CHTMLDrawer::FindHeight(m_measurer, text, font, rect);
  }
  int FindWordWidth(std::string_view text, const CPolice& font) const override {
    // The rectangle is 1 pixel wide and 65536 high, so the width returned comes from the text
    // itself and not from the room a caption has.
    return CHTMLDrawer::Layout(m_measurer, text, font, 0, CRectPixels{0, 0, 1, 1 << 16}).m_width;
  }
  int InkAbove(const CPolice& font) const override { return CHTMLDrawer::InkAbove(m_measurer, font); }

 private:
  // All three methods share this measurer, so a word measured for one is already known to the
  // others. What it keeps lasts as long as this object, which the commands create anew for each
  // run.
  CRunTextMeasurer m_measurer;
};

// The application's installed extension controls, for the generator.
class CAppKvcCatalogue : public CKvcCatalogue {
 public:
  explicit CAppKvcCatalogue(CDesignApp& app) : m_app(app) {}
  const CKvcControl* Find(const std::string& name, int& index) const override {
    // FindKvcControlByName writes the index only on a match, so it is set here: a control not
    // found, or an empty name, gives null and -1.
    index = -1;
    if (name.empty() || !m_app.FindKvcControlByName(name, index)) return nullptr;
    return &m_app.GetKvcControl(index);
  }
  // The resource goes into the questionnaire being generated, which need not be the current one:
  // the check before a save works on the working copy in every mode.
  int ResourceOf(int index, CQuestionnaire& questionnaire) override {
    return m_app.AddKvcControlResourceTo(index, questionnaire);
  }

 private:
  CDesignApp& m_app;
};
}  // namespace

// Generates one group's screens, replacing those it has after a confirmation. Returns false if
// there is nothing to work on or the user declines; nothing has changed then.
bool CDesignApp::GenerateScreens(CScreenGroup* group) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || !group) return false;
  if (group->GetScreensCount() > 0) {
    if (AfxMessageBox(kReplaceScreens, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    // Undo records and open windows refer to the screens, so both go before the screens are
    // deleted. They go after the question, so that a refusal costs no undo history.
    m_document->UndoList().ClearUndoList();
    CloseScreenDocuments();
    group->DeleteScreens(q, true);
  }
  // The generation works with these two helpers and does not own them. They are declared before it
  // so that they are destroyed after it; the other commands keep the same order.
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  generation.GenerateGroup(*group);
  m_document->SetScreensModified();
  RebuildScreenList();
  return true;
}

// Checks the screens as the setting asks: 0 does nothing, 2 asks the user along the way, another
// value goes ahead without asking. A questionnaire without screens gets them generated instead.
void CDesignApp::VerifyScreens() {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  const std::int16_t option = CIniFile().GetVerifyScreen();
  if (!q || option == 0) return;
  const bool ask = option == 2;
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  if (q->GetNbreEcran() == 0) {
    // A refusal returns before the verified flag is set, so the question comes back at the next
    // call.
    if (ask && AfxMessageBox(kGenerateNow, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    AddScreenGroup();
    std::vector<CScreenGroup*> groups;
    // The list is read after the new group has been added, so it holds that group along with the
    // live ones that were there before.
    generation.GetLiveGroups(groups);
    for (CScreenGroup* group : groups) generation.GenerateGroup(*group);
    RebuildScreenList();
    m_document->SetScreensModified();
  } else if (!m_document->Flags().m_screensVerified) {
    bool cancelled = false;
    if (generation.VerifyAll(ask, false, cancelled, MakeVerifyDialogReview(q))) {
      // Repairs replace what undo records point at.
      m_document->UndoList().ClearUndoList();
      m_document->SetScreensModified();
      RebuildScreenList();
    }
  }
  // VerifyScreensBeforeSave reads the same flag: while it stays set, a save does not repeat this
  // check.
  m_document->Flags().m_screensVerified = true;
}

namespace {
constexpr unsigned kIdVerifyAll = 32965;
constexpr unsigned kIdGenerateFromExisting = 32966;
constexpr unsigned kIdGenerateActiveGroup = 32973;
constexpr unsigned kIdVerifyActiveGroup = 32974;
constexpr unsigned kIdGenerateAll = 32975;

// A group's entries may name deleted screens, so the number of entries alone does not tell whether
// it has a screen to show.
bool HasLiveScreens(const CScreenGroup& group, const CQuestionnaire& q) {
  for (int i = 0; i < group.GetScreensCount(); ++i) {
    // The range is tested before the screen is read, so an entry that matches no screen is
    // skipped.
    const int screen = group.GetScreenIndex(i);
    if (screen >= 0 && screen < q.GetNbreEcran() && !q.GetEcran(screen).IsDeleted()) return true;
  }
  return false;
}
}  // namespace

// Tells whether a command makes sense now, and only in screen mode. OnScreenCommand asks it again
// before it acts, so a condition added here also guards the command itself. An unknown id is
// refused.
bool CDesignApp::CanScreenCommand(unsigned id) {
  CQuestionnaire* q = GetWorkingCopy();
  if (!q || GetMode() != 2) return false;
  const int active = GetCurrentScreenGroup();
  switch (id) {
    // Needs questions but no active group: GenerateAllScreens adds a group when none is live.
    case kIdGenerateAll: return q->GetNbreQuestion() > 0;
    case kIdGenerateActiveGroup: return active >= 0;
    // Needs a group to fill and some screens in the questionnaire to take as a source.
    case kIdGenerateFromExisting: return active >= 0 && q->GetScreensCount() > 0;
    case kIdVerifyActiveGroup:
      return q->GetScreensCount() > 0 && active >= 0 && HasLiveScreens(q->GetScreenGroup(active), *q);
    case kIdVerifyAll: return q->GetScreensCount() > 0 && CountLiveScreenGroups(*q) > 0;
    default: return false;
  }
}

void CDesignApp::CloseScreenDocuments() {
  if (!m_screenTemplate || !m_docManager) return;
  // The second argument forces the close, so no document can keep a window open on a screen about
  // to be replaced.
  for (wxDocument* document : m_screenTemplate->GetOpenDocuments()) m_docManager->CloseDocument(document, true);
}

// Replaces all the screens in one undoable run. The old screens are not removed but marked
// deleted, the new ones are added after them, and the undo step holds the earlier state of both.
// Returns false only if there is nothing to work on or the user declines; a cancelled run returns
// true.
bool CDesignApp::GenerateAllScreens() {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || !m_document) return false;
  // The run, finished or cancelled, is one undo step: the screens there
  // were as they stood, the screens made as deleted placeholders.
  ObArray<CObjet> states;
  // Runs parallel to the states: entry k is the index of the screen that state k restores. The two
  // must grow together.
  CDWordArray positions;
  int madeGroup = -1;
  if (CountLiveScreenGroups(*q) == 0) {
    madeGroup = AddScreenGroup();
  } else {
    if (AfxMessageBox(kReplaceAllScreens, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    // Older records point at the screens replaced here.
    m_document->UndoList().ClearUndoList();
    CloseScreenDocuments();
    // Each live screen is copied before it is marked, so the copy holds it as not deleted. Screens
    // deleted earlier are left out: an undo must not bring them back.
    for (int i = 0; i < q->GetNbreEcran(); ++i) {
      CEcran& screen = *q->GetAdrEcran(i);
      if (screen.IsDeleted()) continue;
      auto saved = std::make_unique<CEcran>(q);
      saved->CopyProperties(screen);
      states.push_back(std::move(saved));
      positions.push_back(static_cast<std::uint32_t>(i));
      screen.SetDeleted();
    }
  }
  // Screens are only added at the end, so an index from here on belongs to this run: with 40
  // screens before and 30 made, the new ones are 40 to 69.
  const int firstMade = q->GetNbreEcran();
  std::vector<std::vector<std::int32_t>> lists;
  // Kept before the generator changes the groups' lists, and after a group may have been added, so
  // that the new group has its entry too.
  for (int g = 0; g < q->GetScreenGroupCount(); ++g) lists.push_back(q->GetScreenGroup(g).m_screens);
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  // Thousands of questions take seconds: their gauge shows from the first
  // question, and moves a few times a second; each move lets the windows be
  // painted. Fewer are done in a blink, with no gauge. Its Cancel stops the
  // run: the screens made so far stay. The gauge also covers the screen
  // list's refill after the run, so that its time left holds to the end: the
  // refill costs about a fifth of the generation, and of that a fifth goes
  // to adding the items, the rest to opening their group once they are in.
  constexpr int kGaugeFrom = 1000;
  constexpr double kRefillShare = 0.2;
  constexpr double kItemsShareOfRefill = 0.2;
  std::unique_ptr<wxProgressDialog> gauge;
  int questions = 0;
  bool stopped = false;
  auto started = std::chrono::steady_clock::now();
  auto shown = started;
  // The toolkit's own time left counts whole seconds and smooths its
  // figure, far off on a run of a few seconds: the line gives ours, the
  // elapsed time over the share done.
  auto line = [&](int value, int done) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Example: with a range of 2400, value 600 reached after 3 s leaves 3 * 1800 / 600 = 9 s. At
    // value 0 there is no rate yet, and the test avoids the division by zero.
    const double left = value > 0 ? elapsed * (gauge->GetRange() - value) / value : 0;
    return wxString::Format(wxString::FromUTF8(platform::strings::LoadString(kGaugeLine)), done, questions,
                            wxString::FromUTF8(TimeLeftText(left)));
  };
  auto step = [&](int value, int done) {
    const auto now = std::chrono::steady_clock::now();
    // At most one update every 200 ms; in between the run is told to go on. A Cancel is therefore
    // noticed at the next update, not at once.
    if (now - shown < std::chrono::milliseconds(200)) return true;
    shown = now;
    return gauge->Update(value, line(value, done));
  };
  // The generator calls this as it advances, and a false return stops it. The gauge is made here,
  // at the first report, because the number of questions is not known earlier.
  generation.SetProgress([&](int done, int total) {
    if (done >= total || total < kGaugeFrom) return true;
    if (!gauge) {
      questions = total;
      // The steps past the questions stand for the list's refill: 2000 questions give 2000 + 400 =
      // 2400, so the generation ends at five sixths of the gauge.
      const int range = total + static_cast<int>(kRefillShare * total);
      // Its time runs from before it is made: its making is part of the wait.
      started = std::chrono::steady_clock::now();
      // Made with its line's widest figures, so that it need not grow.
      gauge = std::make_unique<wxProgressDialog>(
          wxString::FromUTF8(platform::strings::LoadString(kGeneratingScreens)),
          wxString::Format(wxString::FromUTF8(platform::strings::LoadString(kGaugeLine)), total, total, "0:00:00"),
          range, m_mainFrame, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_CAN_ABORT);
      shown = std::chrono::steady_clock::now();
      return true;
    }
    // Remembered outside the callback too: the code after the run must know that it was cancelled.
    stopped = !step(done, done);
    return !stopped;
  });
  {
    wxBusyCursor busy;
    generation.GenerateAll();
  }
  // After a cancel the gauge goes at once, and with it the reporting refill below: the list is
  // then rebuilt the plain way.
  if (stopped) gauge.reset();
  // A group keeps the screens it had, now deleted, before those made: an
  // undo brings them back in their order, and a save drops the deleted ones.
  for (int g = 0; g < q->GetScreenGroupCount() && g < static_cast<int>(lists.size()); ++g) {
    // Example with 40 screens before: a group that held 3 and 5 and now lists 40 and 41 ends as 3,
    // 5, 40, 41. Only indexes from this run are appended, so an old screen is not listed twice.
    std::vector<std::int32_t>& screens = q->GetAdrScreenGroup(g)->m_screens;
    std::vector<std::int32_t> kept = lists[static_cast<std::size_t>(g)];
    for (std::int32_t s : screens)
      if (s >= firstMade) kept.push_back(s);
    screens = std::move(kept);
  }
  for (int i = firstMade; i < q->GetNbreEcran(); ++i) {
    // Before the run these screens did not exist. A copy marked deleted stands for that state, so
    // that an undo hides the screen without moving the indexes after it.
    auto placeholder = std::make_unique<CEcran>(q);
    placeholder->CopyProperties(q->GetEcran(i));
    placeholder->SetDeleted(true);
    states.push_back(std::move(placeholder));
    positions.push_back(static_cast<std::uint32_t>(i));
  }
  ObArray<CObjet> records;
  if (!states.empty())
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(states), std::move(positions), 0));
  if (madeGroup >= 0) {
    // The same idea for a group this run added: its earlier state is a deleted group.
    auto before = std::make_unique<CScreenGroup>();
    before->SetDeleted(true);
    before->GetGenerationSettings().m_first = true;
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreenGroup, std::move(before), madeGroup));
  }
  // Empty only if no live screen was there, none was made and no group was added; an undo step
  // would then do nothing.
  if (!records.empty())
    m_document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  CScreenListPane* list = m_mainFrame ? m_mainFrame->GetScreenListPane() : nullptr;
  // The gauge still exists here only if the run was long enough to have one and was not cancelled.
  if (gauge && list) {
    // Counts the live screens of this run, the number of items the refill's progress is measured
    // against.
    int made = 0;
    for (int i = firstMade; i < q->GetNbreEcran(); ++i)
      if (!q->GetEcran(i).IsDeleted()) ++made;
    const int range = gauge->GetRange();
    wxBusyCursor busy;
    // The refill is not cancelled: the list must show what the run made.
    list->RefillReporting([&](int added) {
      // With no screen made the adding counts as complete, which also avoids a division by zero.
      const double share = made > 0 ? static_cast<double>(added) / made : 1.0;
      // With 2000 questions, a range of 2400 and 1500 of 3000 items added, the value is 2000 + 0.2
      // * 0.5 * 400 = 2040. It is held below the range because an auto-hiding gauge disappears on
      // reaching its maximum, before the list is ready.
      step(std::min(range - 1, questions + static_cast<int>(kItemsShareOfRefill * share * (range - questions))), questions);
    });
    // RebuildScreenList would refill the list a second time; only its other half, the property
    // refresh, is still needed.
    RequestPropertyRefresh();
  } else {
    RebuildScreenList();
  }
  gauge.reset();
  m_document->SetScreensModified();
  m_document->Flags().m_changedSinceAutoSave = true;
  return true;
}

void CDesignApp::OnScreenCommand(unsigned id) {
  if (!CanScreenCommand(id)) return;
  CQuestionnaire* q = GetCurrentQuestionnaire();
  // Stays null without an active group. The branches that work on one group test it before they
  // use it.
  CScreenGroup* group = GetCurrentScreenGroup() >= 0 ? q->GetAdrScreenGroup(GetCurrentScreenGroup()) : nullptr;
  if (id == kIdGenerateAll) {
    GenerateAllScreens();
  } else if (id == kIdGenerateFromExisting && group) {
    GenerateScreensOfGroup(group);
  } else if (id == kIdGenerateActiveGroup && group) {
    if (group->GetScreensCount() > 0) {
      if (AfxMessageBox(kReplaceScreens, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      // Same order as in GenerateScreens: the answer first, then the undo records and windows, and
      // only then the screens they refer to.
      m_document->UndoList().ClearUndoList();
      CloseScreenDocuments();
      group->DeleteScreens(q, true);
    }
    CScreenTextHeights heights;
    CAppKvcCatalogue catalogue(*this);
    CScreenGeneration generation(q, heights);
    generation.SetKvcCatalogue(&catalogue);
    generation.GenerateGroup(*group);
    RebuildScreenList();
    m_document->SetScreensModified();
    m_document->Flags().m_changedSinceAutoSave = true;
  } else if (id == kIdVerifyActiveGroup || id == kIdVerifyAll) {
    CScreenTextHeights heights;
    CAppKvcCatalogue catalogue(*this);
    CScreenGeneration generation(q, heights);
    generation.SetKvcCatalogue(&catalogue);
    // Only the check of all groups can set this; after the check of one group it is still false.
    bool cancelled = false;
    // Repairs replace what undo records point at.
    const bool applied = id == kIdVerifyActiveGroup && group
                             ? generation.VerifyGroup(*group, MakeVerifyDialogReview(q))
                             : generation.VerifyAll(true, true, cancelled, MakeVerifyDialogReview(q));
    if (applied) {
      m_document->UndoList().ClearUndoList();
      m_document->SetScreensModified();
    }
    // The list is rebuilt even if no repair was made, except when the check of all groups was
    // cancelled.
    if (id == kIdVerifyActiveGroup || !cancelled) RebuildScreenList();
  }
}

// Fills the group from another one the user picks in a dialog. Leaving the dialog, choosing no
// source or refusing the replacement returns false before anything is touched.
bool CDesignApp::GenerateScreensOfGroup(CScreenGroup* group) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || !group) return false;
  CGenerateScreensFromexistingDlg dialog(*q, *group, m_mainFrame);
  if (dialog.DoModal() != IDOK || !dialog.GetSource()) return false;
  // The group's screens go for good: asked first, and nothing points at them afterwards.
  if (HasLiveScreens(*group, *q)) {
    if (AfxMessageBox(kReplaceScreens, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    m_document->UndoList().ClearUndoList();
    CloseScreenDocuments();
  }
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  // If this fails, the modified marks are not set and the list is not rebuilt.
  if (!generation.GenerateFromExistingGroup(*dialog.GetSource(), *group)) return false;
  m_document->SetScreensModified();
  m_document->Flags().m_changedSinceAutoSave = true;
  RebuildScreenList();
  return true;
}

// Regenerates only the screens given. Their windows may stay open, so they are updated afterwards
// instead of being closed first as in a group's replacement.
void CDesignApp::RegenerateSelectedScreens(const std::vector<const CEcran*>& screens) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || screens.empty()) return;
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  if (generation.RegenerateScreens(screens)) {
    // Regenerated screens replace what undo records point at.
    m_document->UndoList().ClearUndoList();
    m_document->SetScreensModified();
    UpdateScreenDocuments();
  }
  RebuildScreenList();
}

void CDesignApp::VerifyScreenGroup(int group) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  // The index is checked here because it comes from the caller, not from GetCurrentScreenGroup,
  // which checks its own.
  if (!q || group < 0 || group >= q->GetScreenGroupCount()) return;
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  if (generation.VerifyGroup(*q->GetAdrScreenGroup(group), MakeVerifyDialogReview(q))) {
    m_document->UndoList().ClearUndoList();
    m_document->SetScreensModified();
    UpdateScreenDocuments();
  }
}

// Deleted groups keep their place in the list so that indexes stay valid, hence the count by hand.
int CDesignApp::CountLiveScreenGroups(const CQuestionnaire& questionnaire) {
  int count = 0;
  for (int i = 0; i < questionnaire.GetScreenGroupCount(); ++i)
    if (!questionnaire.GetScreenGroup(i).IsDeleted()) ++count;
  return count;
}

void CDesignApp::ResetImageContainer(CQuestionnaire* questionnaire) {
  m_imageContainer = std::make_unique<CImageContainer>();
  m_imageContainer->SetQuestionnaire(questionnaire);
}

// ---- Screen and resource windows ----

namespace {

wxView* ActivatedView(wxDocument* document) {
  if (!document) return nullptr;
  // Gives null both for a document without a view and for a view that is not a frame view; callers
  // must be ready for it.
  auto* view = dynamic_cast<platform::ui::CFrameView*>(document->GetFirstView());
  if (view) view->ActivateFrame();
  return view;
}

}  // namespace

// A document is identified by its kind and the screen's index, so asking twice for a screen brings
// its window forward instead of opening a second one. Without create, a screen that is not open
// gives null.
wxView* CDesignApp::GetScreenView(int screen, bool create) {
  if (!m_screenTemplate) return nullptr;
  const platform::ui::SDocumentArgument argument{kArgumentScreen, screen};
  if (wxDocument* open = m_screenTemplate->FindArgumentDocument(argument)) return ActivatedView(open);
  return create ? ActivatedView(m_screenTemplate->OpenDocumentArgument(argument)) : nullptr;
}

// Lets the user edit a copy of the resource and puts it in place only once everything that can
// fail has succeeded. A cancelled dialog or a failed file copy returns false with the
// questionnaire unchanged.
bool CDesignApp::EditResource(int resource, wxWindow* parent) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || resource < 0 || resource >= q->GetResourceCount()) return false;
  CMediaResource copy(q->GetResource(resource));
  media::CMediaDlg dialog(copy, *q, parent);
  if (dialog.DoModal() != IDOK) return false;
  // This is a reference to the resource still in place, not a copy: it holds the old values only
  // until the edited copy is assigned.
  const CMediaResource& before = q->GetResource(resource);
  // Only a resource kept with the questionnaire, and whose file has changed, needs its file
  // copied. The paths are compared without regard to case.
  if (!copy.m_storedExternally && !CStaticTools::EqualsNoCase(copy.GetPath(), before.GetPath())) {
    // The chosen file joins the questionnaire's own files under its name.
    const std::string target = platform::files::WithSeparator(m_document->GetTempFolder()) + copy.GetFileName();
    std::string bytes, error;
    // The write is tried only if the read succeeded, so the error text belongs to the step that
    // failed.
    if (!platform::files::ReadFile(copy.GetPath(), bytes, &error) ||
        !platform::files::WriteFileAtomic(target, bytes, &error)) {
      AfxMessageBox("Impossible de copier le fichier " + copy.GetPath() + (error.empty() ? "" : " : " + error),
                    MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // From here on the resource refers to the questionnaire's own copy, and the file the user
    // chose is no longer needed.
    copy.SetPath(target);
    // Bytes kept in memory are what a save writes: they follow the new file.
    if (copy.HasMemory()) copy.SetMemory(std::move(bytes));
  }
  // Must come before the assignment: the record copies the old resource through the reference that
  // the assignment overwrites.
  m_document->AddUndoAction(
      std::make_unique<CScreenAction>(CScreenAction::kMedia, std::make_unique<CMediaResource>(before), resource));
  *q->GetAdrResource(resource) = copy;
  if (copy.GetType() == 0 && m_imageContainer) m_imageContainer->ReloadImage(resource);
  // Works on the resource in the questionnaire, not on the dialog's copy, and so must follow the
  // assignment.
  if (copy.GetType() == 5 || copy.GetType() == 6) q->GetAdrResource(resource)->PrepareKvxObject(m_document->GetTempFolder());
  if (m_mainFrame) m_mainFrame->RefreshProperties();
  return true;
}

// Same rule as for screens: one window for each resource. The kind in the argument keeps resource
// 3 apart from screen 3.
wxView* CDesignApp::GetMediaView(int resource, bool create) {
  if (!m_mediaTemplate) return nullptr;
  const platform::ui::SDocumentArgument argument{kArgumentResource, resource};
  if (wxDocument* open = m_mediaTemplate->FindArgumentDocument(argument)) return ActivatedView(open);
  return create ? ActivatedView(m_mediaTemplate->OpenDocumentArgument(argument)) : nullptr;
}

void CDesignApp::CloseScreenView(int screen) {
  if (!m_screenTemplate || !m_docManager) return;
  if (wxDocument* open = m_screenTemplate->FindArgumentDocument({kArgumentScreen, screen}))
    m_docManager->CloseDocument(open, true);
}

void CDesignApp::CloseMediaView(int resource) {
  if (!m_mediaTemplate || !m_docManager) return;
  if (wxDocument* open = m_mediaTemplate->FindArgumentDocument({kArgumentResource, resource}))
    m_docManager->CloseDocument(open, true);
}

// Brings an open window in line with its screen, closing it if the screen is gone or deleted.
// RefreshScreenWindow updates without this test, so it suits a screen known to exist.
void CDesignApp::RefreshScreenView(int screen) {
  if (!m_screenTemplate) return;
  auto* open = dynamic_cast<CScreenDoc*>(m_screenTemplate->FindArgumentDocument({kArgumentScreen, screen}));
  if (!open) return;
  const CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || screen >= q->GetNbreEcran() || q->GetEcran(screen).IsDeleted())
    CloseScreenView(screen);
  else
    open->UpdateScreen();
}

// ---- The screens list and the resources pane ----

namespace {

// These two helpers fold the missing frame and the missing pane into one null, so the methods
// below need a single test and do nothing without a pane.
CScreenListPane* ScreenList(CMainFrame* frame) { return frame ? frame->GetScreenListPane() : nullptr; }
CResourcesPane* Resources(CMainFrame* frame) { return frame ? frame->GetResourcesPane() : nullptr; }

}  // namespace

wxWindow* CDesignApp::GetScreenListView() const { return dynamic_cast<wxWindow*>(ScreenList(m_mainFrame)); }

// Refreshes the items the list has; after screens or groups have been added or removed in bulk,
// RebuildScreenList fills it anew.
void CDesignApp::RefreshScreenList() {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->RefreshItems();
  RequestPropertyRefresh();
}

void CDesignApp::RebuildScreenList() {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->Refill();
  RequestPropertyRefresh();
}

void CDesignApp::AddScreenToScreenList(int screen) {
  // The list takes single new items only in screen mode; SelectScreenInList has the same
  // condition.
  if (CScreenListPane* list = ScreenList(m_mainFrame); list && GetMode() == 2) list->InsertScreenItem(screen);
}

void CDesignApp::RemoveScreenFromScreenList(int screen) {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->RemoveScreenItem(screen);
}

void CDesignApp::AddScreenGroupToScreenList(int group, bool select) {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->InsertScreenGroupItem(group, select);
}

void CDesignApp::RemoveScreenGroupFromScreenList(int group) {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->RemoveScreenGroupItem(group);
}

void CDesignApp::SelectScreenInList(int screen) {
  if (CScreenListPane* list = ScreenList(m_mainFrame); list && GetMode() == 2) list->SelectScreen(screen);
}

void CDesignApp::UpdateScreenInList(int screen) {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->UpdateScreenItem(screen);
}

void CDesignApp::ShowResourceInList(int resource) {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->ShowResource(resource);
}

void CDesignApp::HideResourceInList(int resource) {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->HideResource(resource);
}

void CDesignApp::RepaintResourceView() {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->Redraw();
}

void CDesignApp::RefreshResourceItem(int resource) {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->RefreshResource(resource);
}

void CDesignApp::ReloadResourceItem(int resource) {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->ReloadResource(resource);
}

// With a screens list, its active group decides, and no active group gives -1 even if live groups
// exist. Only without the list is the first live group taken.
int CDesignApp::GetCurrentScreenGroup() const {
  const CQuestionnaire* q = m_document ? m_document->GetCurrentQuestionnaire() : nullptr;
  if (!q) return -1;
  if (const CScreenListPane* list = ScreenList(m_mainFrame)) {
    const int group = list->GetActiveGroup();
    // The list's index is checked against the questionnaire, so callers may use any result that is
    // not negative directly.
    return group >= 0 && group < q->GetScreenGroupCount() ? group : -1;
  }
  for (int i = 0; i < q->GetScreenGroupCount(); ++i)
    if (!q->GetScreenGroup(i).IsDeleted()) return i;
  return -1;
}

// Opens the first live screen of the current group that shows the question. The result is true
// only if a view came up, and false if the group has no such screen.
bool CDesignApp::OpenScreenOfQuestion(int question) {
  const CQuestionnaire* main = GetMainQuestionnaire();
  const CQuestionnaire* q = GetCurrentQuestionnaire();
  const int group = GetCurrentScreenGroup();
  if (!main || !q || group < 0 || question < 0 || question >= main->GetNbreQuestion()) return false;
  // The index counts in the main questionnaire, while the screens are searched in the current one,
  // where the order may differ. The question's code is what ties the two together.
  const std::int32_t id = main->GetQuestion(question).GetCodeQuestion();
  const CScreenGroup& screens = q->GetScreenGroup(group);
  for (int i = 0; i < screens.GetScreensCount(); ++i) {
    const int screen = screens.GetScreenIndex(i);
    if (screen < 0 || screen >= q->GetNbreEcran()) continue;
    const CEcran& candidate = q->GetEcran(screen);
    if (!candidate.IsDeleted() && candidate.EstPourCodeQuestion(id)) return GetScreenView(screen, true) != nullptr;
  }
  return false;
}

void CDesignApp::RefreshScreenWindow(int screen) {
  if (!m_screenTemplate) return;
  if (auto* open = dynamic_cast<CScreenDoc*>(m_screenTemplate->FindArgumentDocument({kArgumentScreen, screen})))
    open->UpdateScreen();
}

void CDesignApp::RepaintMediaWindow(int resource) {
  if (!m_mediaTemplate) return;
  if (wxDocument* open = m_mediaTemplate->FindArgumentDocument({kArgumentResource, resource})) open->UpdateAllViews();
}

// Has each open screen document update its screen, for changes to the screens or their settings;
// RedrawScreenDocuments only has the views updated.
void CDesignApp::UpdateScreenDocuments() {
  if (!m_screenTemplate) return;
  for (wxDocument* document : m_screenTemplate->GetOpenDocuments())
    if (auto* screen = dynamic_cast<CScreenDoc*>(document)) screen->UpdateScreen();
}

void CDesignApp::RedrawScreenDocuments() {
  if (!m_screenTemplate) return;
  for (wxDocument* document : m_screenTemplate->GetOpenDocuments()) document->UpdateAllViews();
}

// Edits the web settings in a dialog and applies them as one undo step, together with the package
// that comes in and the one that goes out.
void CDesignApp::OnInternetSettings() {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || !m_document) return;
  if (!EnsureLibraryFile()) return;
  CIniFile ini;
  CInternetSettingsDlg dialog(q->GetInternetOptions(), ini.GetLibraryPath(),
                              ini.GetGlobalLibraryPath(), m_mainFrame);
  // The packages: the installed ones, then those the questionnaire carries.
  SKvpPackages packages;
  for (int i = 0; i < GetKvxPageCount(); ++i) packages.names.push_back(GetKvxPage(i).GetName());
  for (int i = 0; i < q->GetResourceCount(); ++i) {
    const CMediaResource& resource = q->GetResource(i);
    if (resource.IsDeleted()) continue;
    // A package whose object is not there is listed under its resource's name. Extension controls
    // go in neither list; what remains counts as media.
    if (resource.GetType() == CMediaResource::kKvp)
      packages.names.push_back(resource.GetKvxObject() ? resource.GetKvxObject()->GetName()
                                                       : resource.GetName());
    else if (resource.GetType() != CMediaResource::kKvc)
      packages.media.push_back(resource.GetName());
  }
  // A package the questionnaire carries wins over an installed one of the same name. The null at
  // the end tells the dialog that there is none.
  packages.find = [this](const std::string& name) -> const CKvxObject* {
    int index = 0;
    if (FindPageResource(name, index))
      return GetCurrentQuestionnaire()->GetResource(index).GetKvxObject();
    if (FindKvxPageByName(name, index)) return &GetKvxPage(index);
    return nullptr;
  };
  dialog.SetPackages(std::move(packages));
  const std::string previous = q->GetInternetOptions().MainKvp;
  // Accepting the dialog without a change ends here too, so no empty undo step is made.
  if (dialog.DoModal() != IDOK || dialog.GetWorkingCopy() == q->GetInternetOptions()) return;
  // A package the questionnaire lacks comes with it, in the same undo step.
  std::vector<std::unique_ptr<CScreenAction>> records;
  const std::string& main = dialog.GetWorkingCopy().MainKvp;
  int resource = 0, page = 0;
  // Added only if the questionnaire does not carry it and it is installed; a name known nowhere
  // adds nothing, and the settings still take it.
  if (!main.empty() && !FindPageResource(main, resource) && FindKvxPageByName(main, page))
    AddKvcPageResource(page, records);
  // The package left behind goes too unless a screen still renders with it.
  int left = 0;
  // Going from package A to B deletes A's resource, unless a live screen names A in its own
  // settings. A change of case alone is no change of package.
  if (!previous.empty() && !SameText(previous, main) && FindPageResource(previous, left) &&
      !ScreenUsesPackage(*q, previous)) {
    // The record copies the resource before it is marked deleted, so that an undo brings it back
    // live.
    records.push_back(std::make_unique<CScreenAction>(
        CScreenAction::kMedia, std::make_unique<CMediaResource>(q->GetResource(left)), left));
    q->GetAdrResource(left)->SetDeleted(true);
    CloseMediaView(left);
    RefreshResourceItem(left);
  }
  // Holds the settings as they were, and so must be made before the dialog's copy replaces them.
  auto settings = std::make_unique<CScreenAction>(
      CScreenAction::kWebSettings, std::make_unique<CInternetOptions>(q->GetInternetOptions()));
  // A change of settings alone is recorded as it is. With package records it becomes a group, so
  // that one undo takes back all of them.
  if (records.empty()) {
    m_document->AddUndoAction(std::move(settings));
  } else {
    ObArray<CObjet> group;
    for (auto& r : records) group.push_back(std::move(r));
    group.push_back(std::move(settings));
    m_document->AddUndoAction(
        std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(group)));
  }
  q->GetInternetOptions() = dialog.GetWorkingCopy();
  m_document->Flags().m_webSettings = true;
  m_document->Flags().m_changedSinceAutoSave = true;
  UpdateScreenDocuments();
  // The property pane shows the questionnaire's theme.
  if (m_mainFrame) m_mainFrame->RefreshProperties();
}

// Checks the screens, if the setting asks for it, before a save. Returns false only if the user
// cancelled, which tells the caller not to go on.
bool CDesignApp::VerifyScreensBeforeSave() {
  const std::int16_t option = CIniFile().GetVerifyScreen();
  CQuestionnaire* copy = GetWorkingCopy();
  // Nothing to check lets the save go on: the check is switched off, there is no working copy or
  // no screen, or the verified flag is still set.
  if (option == 0 || !copy || copy->GetNbreEcran() == 0 || m_document->Flags().m_screensVerified) return true;
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(copy, heights);
  generation.SetKvcCatalogue(&catalogue);
  bool cancelled = false;
  if (generation.VerifyAll(option == 2, false, cancelled, MakeVerifyDialogReview(copy))) {
    if (GetMode() == 0) {
      // In question mode the repairs were made in the working copy, so the main questionnaire must
      // be given them; otherwise they would stay in the copy alone.
      if (CQuestionnaire* main = GetMainQuestionnaire(); main && main != copy) main->CopyScreenInformation(*copy);
    } else {
      // Repairs replace what the screen records point at.
      m_document->UndoList().ClearUndoList();
      // Repairs change screens that are already listed, so their items are refreshed without
      // filling the list anew.
      RefreshScreenList();
    }
    m_document->SetScreensModified();
  }
  m_document->Flags().m_screensVerified = true;
  return !cancelled;
}

}  // namespace duvodi
