/*
 * Adds a new wave to a campaign from the command line, without a window, and writes a report of
 * the reconciliation. RunUnattendedJob parses the arguments into CWaveCmdLineInfo and hands them
 * to a CJob, which opens or creates the campaign, adds one volume for each source, reconciles the
 * wave, writes the report and then saves. Changes go through commands run by the application core,
 * as they depend on its open campaign and database. A report-only run works on a file in a scratch
 * folder and ends before the save. The exit code is 0 for success or help and 1 for failure.
 */
#include "campaign/shell/Unattended.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "campaign/commands/MetaCommands.h"
#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignPaths.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/Validation.h"
#include "campaign/shell/CommandLine.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/shell/WaveAppCore.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"

namespace fs = std::filesystem;

namespace tide {

namespace {

// Keys of texts loaded through Text(). The placeholders in a text are filled in the order of the
// values at the call: kLinkMissing, for example, receives the link question's shortcut first and
// the source second.
constexpr unsigned kWaveName = 63276, kWaveDescription = 63277, kVolumeName = 63278;
constexpr unsigned kUnreadableTarget = 63286, kSaveFailed = 63130, kSourceMissing = 63290;
constexpr unsigned kSourceUnreadable = 63309, kLinkMissing = 63310, kVolumeFailed = 63374;
constexpr unsigned kCreated = 63398, kReconcileFailed = 63285;

std::string Upper(std::string text) {
  // Without the cast a byte above 127 could reach toupper as a negative number, which is
  // undefined.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One %s or %d filled.
std::string Fill(const std::string& pattern, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Both marks are handled alike because the values are already text. A mark without a value
    // vanishes: "Volume %d of %s" with the single value 2 gives "Volume 2 of ". Inserted values
    // are not scanned again, so a path that contains %s stays as it is.
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
      if (next < values.size()) out += values[next++];
      ++i;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

std::string Text(unsigned id, const std::vector<std::string>& values = {}) {
  return Fill(platform::strings::LoadString(id), values);
}

// A letter's position in the table is its method code. With "ISCL UO" the letters SCIS give 1, 2,
// 0: the order typed is kept and the second S is dropped. A repeated switch adds to the methods
// already there.
void AddMethods(nuvra_wave::IdArray& methods, const std::string& letters, const char* table) {
  // `table`: the letters by code, a space where a code has no letter.
  for (char letter : Upper(letters)) {
    const char* found = std::strchr(table, letter);
    // The table's own space would otherwise be found and added as a method code.
    if (!found || letter == ' ') continue;
    const auto code = static_cast<std::uint32_t>(found - table);
    if (std::find(methods.begin(), methods.end(), code) == methods.end()) methods.push_back(code);
  }
}

// The test hook: NUV_TIDE_FAIL names a step that is to fail ("save", "backup").
bool Injected(const char* step) {
  const char* value = std::getenv("NUV_TIDE_FAIL");
  return value && std::string(value) == step;
}

// One unattended run, meant to be used once. It keeps a reference to the caller's command-line
// object, which must outlive it, and owns the application core and the scratch folder.
class CJob {
 public:
  CJob(CWaveCmdLineInfo& info, std::string commandLine, std::FILE* out)
      : m_info(info), m_commandLine(std::move(commandLine)), m_out(out) {}
  // Runs on every way out of Run. The campaign is closed before the folder that may hold its file
  // is deleted, and the error code keeps a failed deletion from throwing out of the destructor.
  ~CJob() {
    m_core.CloseCampaign();
    std::error_code ec;
    if (!m_scratch.empty()) fs::remove_all(m_scratch, ec);
  }
  int Run();

 private:
  void Say(const std::string& line) {
    std::fprintf(m_out, "%s\n", line.c_str());
    // Flushed line by line, so that a message is visible at once even when the output is a pipe or
    // a file.
    std::fflush(m_out);
  }
  bool OpenTarget();
  bool CreateCampaign();
  std::string ScratchFile(const std::string& name);
  // A command that fails stays with the caller, so its error can be read.
  bool Execute(std::unique_ptr<CCmdVirtual> command) {
    // A failed command is destroyed when this returns. Where its error or report is needed
    // afterwards, ExecuteKept is the one to call.
    std::unique_ptr<CCmdVirtual> kept = std::move(command);
    return ExecuteKept(kept);
  }
  bool ExecuteKept(std::unique_ptr<CCmdVirtual>& command);
  std::string ReportPath(const std::string& waveName) const;

  CWaveCmdLineInfo& m_info;
  std::string m_commandLine;
  std::FILE* m_out;
  // Declared after the references it does not need, but closed explicitly in the destructor
  // because the scratch folder must go last.
  CWaveAppCore m_core;
  std::string m_campaignPath;  // the file the user named or that the run creates
  std::string m_scratch;       // the report-only run's working folder
  // Set when the run starts a new campaign; it goes into the reconcile options and chooses the
  // closing message.
  bool m_created = false;
};

// A source the reader made absolute against `from` is made absolute against
// `to` instead, keeping its path relative to the campaign file.
void RebaseRelativeSources(nuvra_wave::CCampaign& campaign, const std::string& from,
                           const std::string& to) {
  const std::string target = fs::absolute(to).lexically_normal().string();
  auto rebase = [&](nuvra_wave::VolumeSourceInfo& info) {
    // Sources with any other path format do not depend on where the campaign file lies.
    if (info.SourceFilePathFormat != nuvra_wave::VolumeSourceInfo::kPathRelative) return;
    // With the copy at /tmp/run/c.vad, the source /tmp/run/w1.qes is w1.qes in relative form;
    // against /study/c.vad it becomes /study/w1.qes. An empty result means no relative path was
    // found, and the source is left alone.
    const std::string relative = nuvra_wave::GetRelativeFilePath(from, info.SourceString);
    if (!relative.empty()) info.SourceString = nuvra_wave::MakeAbsoluteFilePath(target, relative);
  };
  for (const auto& wave : campaign.Waves)
    for (const auto& volume : wave->Volumes) {
      rebase(volume->MetaData);
      rebase(volume->CaseData);
    }
}

std::string CJob::ScratchFile(const std::string& name) {
  // The folder is created on first need, and the destructor uses the non-empty name as the sign
  // that there is one to delete.
  if (m_scratch.empty()) {
    m_scratch = platform::files::CreateTempFolder("tide-unattended");
  }
  return (fs::path(m_scratch) / name).string();
}

bool CJob::ExecuteKept(std::unique_ptr<CCmdVirtual>& command) {
  // Each command gets a fresh delegates object, as it is handed to the core together with the
  // command.
  std::unique_ptr<CPostExecuteDelegatesBase> delegates = std::make_unique<CPostExecuteDelegates>();
  return m_core.ExecuteCommand(command, delegates, nullptr, nullptr, false);
}

// The checks run from the cheapest to the one that changes the file: open without upgrading,
// refuse a later version, refuse structural damage, back up, upgrade, validate. A false return
// means the user has already been told why, so Run only has to return 1.
bool CJob::OpenTarget() {
  std::string path = m_campaignPath;
  if (m_info.reportOnly) {
    // The run works on a copy: no campaign file changes.
    path = ScratchFile(fs::path(m_campaignPath).filename().string());
    std::error_code ec;
    if (!fs::copy_file(m_campaignPath, path, fs::copy_options::overwrite_existing, ec)) {
      Say(Text(kUnreadableTarget, {ec.message()}));
      return false;
    }
  }
  // The upgrade cannot be undone: it waits for the backup.
  auto upgrade = std::move(m_core.Hooks().makeUpgradeCommand);
  // A moved-from callable is not guaranteed to be empty, so the hook is cleared by hand; opening
  // must not find an upgrade to run.
  m_core.Hooks().makeUpgradeCommand = nullptr;
  std::string error;
  const bool opened = m_core.OpenCampaignForCommandLine(path, error);
  // Put back whether or not the opening worked. It is copied, not moved, because the local one is
  // still called below.
  m_core.Hooks().makeUpgradeCommand = upgrade;
  // The user knows their file, not the run's working copy.
  const auto named = [&](std::string text) {
    // The search goes on behind the inserted text, so a user path that itself contains the working
    // path cannot make the loop run for ever. Without a working copy both paths are equal and the
    // text stays unchanged.
    for (std::size_t at = 0; path != m_campaignPath && (at = text.find(path, at)) != std::string::npos;
         at += m_campaignPath.size())
      text.replace(at, path.size(), m_campaignPath);
    return text;
  };
  if (!opened) {
    // A campaign in use already has a complete message from the core; other errors are wrapped in
    // the general text.
    Say(m_core.CampaignInUse() ? error : Text(kUnreadableTarget, {named(error)}));
    return false;
  }
  nuvra_wave::CCampaign& campaign = *m_core.GetCampaign();
  // Sources stored relative to the campaign file are the user's, beside
  // their file, not beside the working copy.
  if (path != m_campaignPath) RebaseRelativeSources(campaign, path, m_campaignPath);
  // A file from a later Tide may hold what this one cannot keep: the window
  // warns, a run without one refuses.
  if (CompareVersionStrings(nuvra_wave::kProgramVersion, campaign.VersionNumber)) {
    // Reached when the program's version is the earlier of the two. The inner text takes the
    // program's version first, then the campaign's.
    Say(Text(kUnreadableTarget,
             {m_campaignPath + ": " +
              Fill(platform::strings::LoadString(IDS_NEWER_VERSION), {nuvra_wave::kProgramVersion, campaign.VersionNumber})}));
    return false;
  }
  // Damage the window's views would trip over is never built upon.
  if (const std::string fault = FindStructuralFault(campaign); !fault.empty()) {
    Say(Text(kUnreadableTarget, {m_campaignPath + ": " + fault}));
    return false;
  }
  if (upgrade && CompareVersionStrings(campaign.VersionNumber, kCurrentDatabaseVersion)) {
    // A report-only run upgrades its own copy, so there is nothing of the user's to back up.
    if (!m_info.reportOnly) {
      std::string backup;
      // Only a zip file counts as a backup. The call may succeed and still leave a file of another
      // kind, which is then deleted and the upgrade refused.
      const bool zipped = !Injected("backup") && m_core.BackupCampaign(backup, error) &&
                          fs::path(backup).extension() == ".zip";
      if (!zipped) {
        if (!backup.empty()) {
          std::error_code ec;
          fs::remove(backup, ec);
        }
        Say("The campaign could not be backed up before its upgrade, so it was not changed. " + error);
        return false;
      }
    }
    if (!Execute(upgrade(campaign, m_core.GetDatabase()))) {
      Say(Text(kUnreadableTarget, {"The campaign could not be upgraded."}));
      return false;
    }
    m_core.CampaignFileWrittenByTide();
  }
  ValidationFindings findings;
  // The campaign is validated after the upgrade, in the form the new wave will be added to. The
  // findings decide between the message about source files and the general one.
  if (!ValidateCampaign(nullptr, campaign, findings)) {
    Say(Text(kUnreadableTarget,
             {findings.unusableVolumes.empty()
                  ? "The campaign could not be validated. Open the VAD file in Tide to see details."
                  : "The campaign contains volume source files that either do not exist or could not be opened. "
                    "Open the campaign file in Tide for more details."}));
    return false;
  }
  return true;
}

bool CJob::CreateCampaign() {
  m_created = true;
  // Without a target the campaign is named after the first source: /data/w3.qes gives
  // /data/w3.vad, then w3_1.vad and w3_2.vad while files of those names exist. There must be at
  // least one source. Source lists are not expanded yet, so a list wave3.txt gives wave3.vad.
  if (m_campaignPath.empty()) {
    const fs::path first(m_info.sources.front());
    fs::path candidate = fs::path(first).replace_extension(".vad");
    std::string stem = (first.parent_path() / first.stem()).string();
    for (int n = 1; fs::exists(candidate); ++n) candidate = stem + "_" + std::to_string(n) + ".vad";
    m_campaignPath = candidate.string();
  }
  m_core.NewCampaign();
  // A report-only run creates no file where the user looks.
  const std::string path =
      m_info.reportOnly ? ScratchFile(fs::path(m_campaignPath).filename().string()) : m_campaignPath;
  CDBAccessDAO* database = m_core.GetDatabase();
  // The database needs its path before it can create the file.
  database->SetDatabasePath(path);
  if (!database->CreateDatabase()) {
    Say(Text(kSaveFailed, {database->GetLastErrorText()}));
    return false;
  }
  // The core learns the path only once the file exists. In a report-only run this is the scratch
  // file, while m_campaignPath keeps the name shown to the user.
  m_core.SetCampaignPath(path);
  return true;
}

// Works from m_campaignPath and not from the core's path, so the report of a report-only run does
// not land in the scratch folder and disappear with it.
std::string CJob::ReportPath(const std::string& waveName) const {
  const fs::path folder = fs::path(m_campaignPath).parent_path();
  if (!m_info.output.empty()) {
    const fs::path output(m_info.output);
    // The switch's value is kept as typed. A name with a folder is used as it is, and a bare
    // report.html goes beside the campaign file.
    return output.has_parent_path() ? output.string() : (folder / output).string();
  }
  std::string name = m_core.GetCampaign() ? m_core.GetCampaign()->Name : std::string();
  if (name.empty()) name = fs::path(m_campaignPath).stem().string();
  // Names made safe, so the report stays in the campaign's folder.
  const std::string base = MakeSafeFileName(name) + "_" + MakeSafeFileName(waveName) + "_";
  // Takes the first free number, so earlier reports are kept: a campaign Study with the wave W4
  // gives Study_W4_1.html, then Study_W4_2.html.
  for (int n = 1;; ++n) {
    const fs::path candidate = folder / (base + std::to_string(n) + ".html");
    if (!fs::exists(candidate)) return candidate.string();
  }
}

// Each failure returns 1 at once, after a message in most cases, and the destructor cleans up.
// Nothing before SaveCampaign at the end asks the core to save the new wave.
int CJob::Run() {
  std::string message;
  m_info.Validate(message);
  if (m_info.help) {
    Say(UnattendedUsageText());
    return 0;
  }
  InstallRuleCommands(m_core.Hooks());
  m_core.SetUnattended(true);
  m_core.SetProgramLanguage(platform::strings::kLangEnglish);
  m_campaignPath = m_info.target;
  // A target that names no existing file is not an error: the campaign is created under that name.
  if (!m_info.target.empty() && fs::exists(m_info.target)) {
    if (!OpenTarget()) return 1;
  } else if (!CreateCampaign()) {
    return 1;
  }
  // Comes after the campaign has its name and before the sources are first listed in the wave's
  // description.
  m_info.ExpandSourceLists();
  nuvra_wave::CCampaign& campaign = *m_core.GetCampaign();

  // An OLE date counts days from 30 December 1899, where 1 January 1970 is day 25569. A time of
  // 43200 seconds gives 25569 + 0.5, noon of that day in UTC.
  const double now = 25569.0 + static_cast<double>(std::time(nullptr)) / 86400.0;
  const nuvra_wave::SOleDate date{now, 0};
  auto newWave = std::make_unique<CCmdNewWave>(&campaign, -1, "New Wave",
                                               Text(kWaveDescription, {JoinTexts(m_info.sources)}), date, date, date);
  // The command is moved away on the next line, so this pointer is the way to its result. It
  // relies on the core keeping an executed command alive.
  CCmdNewWave* waveCommand = newWave.get();
  if (!Execute(std::move(newWave)) || !waveCommand->GetNewWave()) return 1;
  nuvra_wave::CWave* wave = waveCommand->GetNewWave();
  // The final name contains the wave's ID, which is read from the wave the command has made; until
  // then it is called "New Wave".
  wave->Name = Text(kWaveName, {std::to_string(wave->WaveID)});

  // The wave before the new one: its volumes pass their matchings on, each to
  // the new volume at its own position, as the new-volume wizard offers.
  const nuvra_wave::CWave* preceding = nullptr;
  // Picks the highest order below the new wave's: with orders 1, 2 and 3 before a new 4 it is 3.
  // In a campaign without earlier waves it stays null and no volume inherits.
  for (const auto& w : campaign.Waves)
    if (w.get() != wave && w->WaveOrder < wave->WaveOrder && (!preceding || w->WaveOrder > preceding->WaveOrder))
      preceding = w.get();

  // The link question of the first volume as a negated question code; 0 means that there is no
  // link.
  std::int32_t mainLink = 0;
  // The order of the sources matters: the first becomes the main volume that later ones link to,
  // and the position also selects the ancestor.
  for (std::size_t n = 0; n < m_info.sources.size(); ++n) {
    const std::string& source = m_info.sources[n];
    if (!fs::exists(source)) {
      Say(Text(kSourceMissing, {source}));
      return 1;
    }
    SNewVolumeValues values;
    values.name = Text(kVolumeName, {std::to_string(n + 1)});
    values.questionMethods = m_info.GetQuestionMatchingMethods();
    values.responseMethods = m_info.GetResponseMatchingMethods();
    values.questionSource.SourceStorageType = 0;
    // Stored relative to the campaign file, as the wizard's default does, so
    // the study's folder can move as a whole.
    values.questionSource.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathRelative;
    values.questionSource.SourceString = source;
    // Copied once the question source is complete, so both refer to the same file with the same
    // path format.
    values.interviewSource = values.questionSource;
    values.interviewSource.IsUseLegacySQLFormat = 1;
    // The first volume takes method 1, and so do the others when no link question is given; with
    // one, later volumes take 2.
    values.interviewMergeMethod = n == 0 ? 1 : (m_info.linkQuestion.empty() ? 1 : 2);
    values.caseSensitive = 1;
    // Every source is read before it is added: one that cannot be read, or
    // that gives a code twice, is named and the campaign stays as it was.
    CQuestionnaire questionnaire;
    if (!ReadVolumeSource(questionnaire, values.questionSource, 0, 3,
                          static_cast<std::uint16_t>(platform::strings::kLangEnglish))) {
      Say(Text(kSourceUnreadable, {source}));
      return 1;
    }
    if (const std::string duplicate = RefusedSourceText(source, questionnaire); !duplicate.empty()) {
      Say(duplicate);
      return 1;
    }
    // Each source must contain the link question, not only the first. A negative index means the
    // shortcut was not found.
    if (!m_info.linkQuestion.empty()) {
      const int linkIndex = questionnaire.FindQuestionByShortcut(m_info.linkQuestion);
      const ::CQuestion* link = linkIndex < 0 ? nullptr : &questionnaire.GetQuestion(linkIndex);
      if (!link) {
        Say(Text(kLinkMissing, {m_info.linkQuestion, source}));
        return 1;
      }
      // If the link question has code 7 in the first source and 9 in the second, mainLink is -7
      // and the second volume is given "9" as its own link and -7 as the main one.
      if (n == 0) mainLink = -static_cast<std::int32_t>(link->GetCodeQuestion());
      else values.thisVolumeLinkQuestionId = std::to_string(link->GetCodeQuestion());
    }
    // The first volume is itself the main one, so it is created with 0 and gets its link after the
    // command has run.
    values.mainVolumeLinkQuestionId = n == 0 ? 0 : mainLink;
    // Matched by position: with two volumes in the wave before, a third source starts without an
    // ancestor. A volume that already has an inheritor is not given a second one.
    if (preceding && n < preceding->Volumes.size() && preceding->Volumes[n]->Inheritors.empty()) {
      values.ancestorId = preceding->Volumes[n]->VolumeID;
      // As the wizard does for an inheriting volume: matchings carried from
      // the ancestor are judged against the ancestor's own source texts.
      values.ancestorValues = 1;
    }
    // The test for an empty list protects the calls of back() below.
    if (!Execute(std::make_unique<CCmdNewVolume>(&campaign, wave, values)) || wave->Volumes.empty()) {
      Say(Text(kVolumeFailed, {values.name}));
      return 1;
    }
    // The last volume is the one just added, here the first of the wave.
    if (n == 0 && mainLink != 0) wave->Volumes.back()->MainVolumeLinkQuestionID = mainLink;
    Execute(std::make_unique<CCmdAddVolAnalyseMatching>(&campaign, wave->Volumes.back().get(),
                                                        platform::strings::kLangEnglish));
  }

  SUnattendedOptions options;
  options.addQuestions = m_info.allowNewQuestions;
  options.addResponses = m_info.allowNewResponses;
  options.ignoreQuestions = m_info.ignoreUnmatchedQuestions;
  options.ignoreResponses = m_info.ignoreUnmatchedResponses;
  options.breakQuestions = m_info.breakQuestionMatchings;
  options.breakResponses = m_info.breakResponseMatchings;
  options.commandLine = m_commandLine;
  options.createdCampaignFile = m_created;
  // The user's file, even when the run works on a copy, so the scratch path stays out of the
  // options.
  options.campaignPath = m_campaignPath;
  auto composite = std::make_unique<CMetaReconcileWaveCmd>(IDS_RECONCILE_WAVE_DESCRIPTION, wave);
  auto reconcile = std::make_unique<CCmdReconcileWave>(MakeReconcileContext(m_core), wave, false, false, &options,
                                                       nullptr, false, false);
  // Kept because the command moves into the composite, while its report is read after execution
  // whether it worked or not.
  CCmdReconcileWave* reconcileRaw = reconcile.get();
  // Commands are added in the order they are to run: the reconciliation, then the default
  // language.
  composite->AddCommand(std::move(reconcile));
  composite->AddCommand(std::make_unique<CCmdPrepDefLang>(&campaign));
  std::unique_ptr<CCmdVirtual> held = std::move(composite);
  // A failed composite stays in held, and with it the command reconcileRaw points to; Execute
  // would have destroyed both before the report was written.
  const bool reconciled = ExecuteKept(held);
  const std::string reportPath = ReportPath(wave->Name);
  std::error_code ec;
  // Deletes the file of a previous run with the same /output, so an old report cannot pass for
  // this one if writing fails. That there is usually no such file is covered by the ignored error
  // code.
  fs::remove(reportPath, ec);
  if (!reconciled) {
    Say(platform::strings::LoadString(kReconcileFailed));
    // A command that failed before it built a report still has its error description, which
    // becomes the page.
    const std::string page =
        reconcileRaw->ReportText().empty() ? reconcileRaw->GetErrorDescription() : reconcileRaw->ReportText();
    WriteTextFileUtf8(page, reportPath);
    return 1;
  }
  // Written before the save, so the report exists even if the campaign cannot be stored.
  WriteTextFileUtf8(reconcileRaw->ReportText(), reportPath);
  if (m_info.reportOnly) {
    Say("The new wave was added successfully but the VAD was not updated. Check the report for details.");
    return 0;
  }
  std::string error;
  // With the hook set to "save" the real save is not attempted at all.
  const bool saved = !Injected("save") && m_core.SaveCampaign(error);
  if (!saved) {
    const std::string reason = Injected("save") ? "the save was made to fail" : m_core.GetDatabase()->GetLastErrorText();
    Say(Text(kSaveFailed, {reason}));
    return 1;
  }
  Say(m_created ? Text(kCreated, {m_campaignPath})
                : "The VAD file has been updated and a new wave added. Check the report for details.");
  return 0;
}

}  // namespace

void CWaveCmdLineInfo::ParseParam(const std::string& parameter, bool flag, bool /*last*/) {
  // Every file name is taken from the current folder as soon as it is read:
  // the campaign stores its sources relative to its own file.
  if (!flag) {
    // Only the first bare file name counts; further ones are ignored.
    if (fileToOpen.empty()) fileToOpen = nuvra_wave::AbsoluteFilePath(parameter);
    return;
  }
  const std::size_t colon = parameter.find(':');
  // The first colon splits the switch, so a value such as C:\w3.qes keeps its own. With nothing
  // after the colon, the key keeps the colon: "TARGET:" matches none of the names below and has no
  // effect.
  const bool valued = colon != std::string::npos && colon + 1 < parameter.size();
  const std::string key = Upper(valued ? parameter.substr(0, colon) : parameter);
  const std::string value = valued ? parameter.substr(colon + 1) : std::string();
  const std::string upper = Upper(value);
  const bool q = upper.find('Q') != std::string::npos, r = upper.find('R') != std::string::npos;
  if (key == "?") help = true;
  else if (key == "LINKQ") linkQuestion = value;
  else if (key == "SOURCE") sources.push_back(nuvra_wave::AbsoluteFilePath(value));
  else if (key == "TARGET") target = nuvra_wave::AbsoluteFilePath(value);
  else if (key == "OUTPUT") output = value;
  else if (key == "A") allowNewQuestions = q, allowNewResponses = r;
  else if (key == "I") ignoreUnmatchedQuestions = q, ignoreUnmatchedResponses = r;
  else if (key == "X") breakQuestionMatchings = q, breakResponseMatchings = r;
  else if (key == "M") AddMethods(questionMethods, value, "ISCL UO");
  else if (key == "N") AddMethods(responseMethods, value, "IECO U");
  else if (key == "C") cFlag = true;
  else if (key == "R") reportOnly = true;
}

void CWaveCmdLineInfo::Parse(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool flag = IsCommandLineSwitch(argument);
    // The switch character is cut off here, so ParseParam sees target:campaign.vad and not
    // /target:campaign.vad.
    ParseParam(flag ? argument.substr(1) : argument, flag, i + 1 == arguments.size());
  }
}

// Replaces each list file by the files it names, at the list's own position, so volumes are
// created in the order the user gave.
void CWaveCmdLineInfo::ExpandSourceLists() {
  std::vector<std::string> expanded;
  for (const std::string& source : sources) {
    // Judged by the last three letters in either case: waves.TXT is a list, wave3.qes is a source.
    const bool list = source.size() >= 3 && Upper(source.substr(source.size() - 3)) == "TXT";
    if (!list) {
      expanded.push_back(source);
      continue;
    }
    std::string content;
    if (!platform::files::ReadFile(source, content)) continue;
    // Text that is not valid UTF-8 is taken as ANSI, so that accented file names are converted
    // before they become paths.
    if (!platform::encoding::IsValidUtf8(content)) content = platform::encoding::AnsiToUtf8(content);
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
      // A file with Windows line ends leaves a carriage return on each line, which would otherwise
      // become part of the file name.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      expanded.push_back(nuvra_wave::AbsoluteFilePath(line));
    }
  }
  // Assigned after the loop, which still reads the old list.
  sources = std::move(expanded);
}

const nuvra_wave::IdArray& CWaveCmdLineInfo::GetQuestionMatchingMethods() {
  // The defaults are shortcut, short caption and long caption, by their positions in "ISCL UO".
  // They are stored in the member, so the returned reference lives as long as this object.
  if (questionMethods.empty()) questionMethods = {1, 2, 3};
  return questionMethods;
}

const nuvra_wave::IdArray& CWaveCmdLineInfo::GetResponseMatchingMethods() {
  // Short caption first, then entry code, by the positions in "IECO U".
  if (responseMethods.empty()) responseMethods = {2, 1};
  return responseMethods;
}

// The letters after /M and /N have to agree with the tables that ParseParam passes to AddMethods.
std::string UnattendedUsageText() {
  return "Starts NuvraTide, optionally adding a new wave to an existing NuvraTide \n"
         "campaign without showing the user-interface.\n"
         "\n"
         "USAGE:\n"
         "  Tide /source:\"path\" [+ /source:\"path\" [+ ...]]\n"
         "       [/target:\"path\"] [/output:\"path\"]\n"
         "       [/LINKQ:\"shortcut\"]\n"
         "       [/A:[Q|R]] [/X:[Q|R]] [/I:[Q|R]]\n"
         "       [/M:[I|S|C|L|U|O]] [/N:[I|E|C|O|U]] [/R]\n"
         "\n"
         "where\n"
         "  /source  Specifies the source QES file(s) to add to the campaign\n"
         "  /target  Specifies the VAD to add the new wave to. If one is not \n"
         "           specified, a new VAD will be created \n"
         "  /output  Specifies the file where results of the (attempted) \n"
         "           reconciliation will be saved\n"
         "  /LINKQ   Identifies the link question for the volumes \n"
         "  /A       Specifies that new questions and/or responses may be added \n"
         "           to the campaign\n"
         "             Q  Allow new questions \n"
         "             R  Allow new reponses \n"
         "  /X       Specifies that existing question and/or response matchings may \n"
         "           be broken\n"
         "             Q  Break question matchings \n"
         "             R  Break response matchings\n"
         "  /I       Ignore unmatched source questions and/or responses\n"
         "             Q  Ignore unmatched questions \n"
         "             R  Ignore unmatched responses\n"
         "  /M       Specify question matching methods, in order\n"
         "             I  Internal code \n"
         "             S  Shortcut\n"
         "             C  Short caption \n"
         "             L  Long caption\n"
         "             U  User data\n"
         "             O  Question order\n"
         "  /N       Specify response matching methods, in order\n"
         "             I  Internal code \n"
         "             E  Entry code\n"
         "             C  Short caption \n"
         "             O  Response order\n"
         "             U  User data\n"
         "  /R       Do not save changes to the VAD, generate a report only\n"
         "\n"
         "Example:\n"
         "  Tide /target:\"campaign.vad\" /source:\"wave3.qes\" /output:\"report.html\" /A:QR\n"
         "\n"
         "Note: do *not* specify an extension to the application filename; use 'Tide'.";
}

int RunUnattendedJob(const std::vector<std::string>& arguments, std::FILE* out) {
  // The user's locale, as the windows take it: the report's dates in the
  // user's order; numbers in files and SQL stay in the C form.
  std::setlocale(LC_ALL, "");
  // Must follow the call for LC_ALL, which sets the number format as well; a decimal comma would
  // otherwise get into numbers written as text.
  std::setlocale(LC_NUMERIC, "C");
  // Registered before the job exists, since even its first error message is loaded from the table.
  RegisterTideStrings();
  // Sources are .qes files, read through the survey store.
  CDBStructure::InstallQuestionnaireReader();
  CWaveCmdLineInfo info;
  info.Parse(arguments);
  // Rebuilt with single spaces for the reconcile options; quotes removed by the shell are not
  // restored.
  std::string commandLine = "Tide";
  for (const std::string& argument : arguments) commandLine += " " + argument;
  // Declared after info, so the job is destroyed first and its reference stays valid.
  CJob job(info, commandLine, out);
  return job.Run();
}

}  // namespace tide
