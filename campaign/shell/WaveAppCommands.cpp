// The front end of the command history and the name checks.
#include "campaign/commands/MetaCmd.h"
#include "campaign/commands/MetaCommands.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveAppInternal.h"

namespace tide {

using namespace detail;
// ---- commands ---------------------------------------------------------

bool CWaveAppCore::ExecuteCommand(std::unique_ptr<CCmdVirtual>& command,
                                  std::unique_ptr<CPostExecuteDelegatesBase>& delegates,
                                  std::unique_ptr<SPreCommandCallbacks> preCallbacks,
                                  std::unique_ptr<SViewSelection> viewSelection, bool post) {
  // While a worker holds the history, a command is refused before anything is touched. Command and
  // delegates come in by reference, so after a refusal they are still the caller's.
  if (m_busy) return false;
  // The history takes the callbacks by reference to their pointer, so a null one is replaced by an
  // empty set before the call.
  if (!preCallbacks) preCallbacks = std::make_unique<SPreCommandCallbacks>();
  const bool ran =
      m_history.ExecuteAndRecordCommand(command, delegates, preCallbacks, viewSelection);
  // The hook is told only of a command that ran, and not in an unattended run. A caller such as
  // OpenCampaignForCommandLine passes post as false to keep its command quiet.
  if (ran && post && !m_unattended && m_hooks.postCommandExecuted) m_hooks.postCommandExecuted();
  return ran;
}

// Hands the command to a new thread and returns at once; true means started, not succeeded. m_busy
// stays set until FinishWorkerCommand, even after the thread has ended. That is also what makes
// the assignment to m_worker valid: assigning over a thread that is still joinable would end the
// program, and m_busy is cleared only after a join.
bool CWaveAppCore::StartWorkerCommand(std::unique_ptr<CCmdVirtual> command,
                                      std::unique_ptr<CPostExecuteDelegatesBase> delegates,
                                      std::function<void()> done) {
  if (m_busy || !command) return false;
  m_busy = true;
  // The results of the previous run are reset before the thread starts. Relaxed order is enough
  // here, because starting a thread already makes earlier writes visible to it.
  m_workerDone.store(false, std::memory_order_relaxed);
  m_workerRan = false;
  m_workerError.clear();
  // The closure owns the command and the delegates. It is mutable because the history takes both
  // by non-const reference and may move them out.
  m_worker = std::thread([this, command = std::move(command), delegates = std::move(delegates),
                          done = std::move(done)]() mutable {
    auto pre = std::make_unique<SPreCommandCallbacks>();
    std::unique_ptr<SViewSelection> selection;
    m_workerRan = m_history.ExecuteAndRecordCommand(command, delegates, pre, selection);
    // After a failure the command is still held here, so it can be asked for its error text.
    if (!m_workerRan) m_workerError = command->GetErrorText();
    // The release store pairs with the acquire load in IsWorkerDone: a thread that reads true
    // there also sees m_workerRan and m_workerError. It comes before done(), so whoever done()
    // notifies already finds the worker marked as done.
    m_workerDone.store(true, std::memory_order_release);
    if (done) done();
  });
  return true;
}

// Gives false both when no worker was started and when its command failed. The join also waits for
// done() to return, so done() must not wait for the thread that calls this, nor call this itself,
// since a thread cannot join itself.
bool CWaveAppCore::FinishWorkerCommand(std::string* error) {
  if (!m_busy) return false;
  if (m_worker.joinable()) m_worker.join();
  // Cleared before the hook runs, so that its handlers can use ReadCampaign, CanUndo and the menu
  // texts again.
  m_busy = false;
  // The text is empty after a command that ran, as StartWorkerCommand cleared it.
  if (error) *error = m_workerError;
  if (m_workerRan) {
    if (!m_unattended && m_hooks.postCommandExecuted) m_hooks.postCommandExecuted();
    UpdateModifiedFromHistory();
  }
  return m_workerRan;
}

bool CWaveAppCore::ReadCampaign(
    const std::function<void(const nuvra_wave::CCampaign&)>& reader) const {
  // False means that the reader was not called, either because a worker has the campaign or
  // because none is open.
  if (m_busy || !m_campaign) return false;
  reader(*m_campaign);
  return true;
}

bool CWaveAppCore::CanUndo() const {
  // m_busy is tested before the history is asked, because the worker may be changing the history
  // at that moment. An open modal dialog blocks undo as well.
  return !m_modal && !m_busy && m_history.CanUndoLastCommandGroup();
}
bool CWaveAppCore::CanRedo() const {
  return !m_modal && !m_busy && m_history.CanRedoLastCommandGroup();
}

namespace {

// The progress window gets this fixed range whatever the number of members; the steps are scaled
// to it.
constexpr int kStepRange = 10000;

// Redo Reconciliation and Merge Waves taken back or done again: their
// members are known, so a progress window follows them member by member
// (and keeps the windows painted) until the object goes.
class CMemberProgress {
 public:
  // Does nothing unless the command is one of the two followed kinds and the hook supplies a
  // window. A null command fails the casts and ends here too. m_composite is set only once there
  // is a window, so the destructor finds either both or neither.
  CMemberProgress(const SWaveAppHooks& hooks, CCmdVirtual* command, const std::string& title, bool undo) {
    auto* composite = dynamic_cast<CMetaCmd*>(command);
    const bool followed =
        dynamic_cast<CMetaReReconcileWaveCmd*>(command) || dynamic_cast<CMetaMergeWavesCmd*>(command);
    if (!composite || !followed || !hooks.makeProgress) return;
    m_window = hooks.makeProgress(title,
                                  undo ? "Taking the campaign back to how it was" : "Doing the step again",
                                  kStepRange);
    if (!m_window) return;
    m_composite = composite;
    CProgressSink* window = m_window.get();
    m_composite->SetMemberSteps([window](int done, int total) {
      // The product is taken in long long, as an int would overflow from 214749 members done.
      // Member 3 of 8 gives 30000 / 8 = 3750. With a total of zero the bar goes straight to its
      // end, which avoids a division by zero.
      window->SetPos(total > 0 ? static_cast<int>(static_cast<long long>(done) * kStepRange / total) : kStepRange);
    });
    // Shown from the first moment, before the first member is done.
    m_window->SetPos(0);
  }
  ~CMemberProgress() {
    // The callback holds a plain pointer to the window, while the command can live on in the
    // history. It is therefore removed before the window closes and is destroyed.
    if (m_composite) m_composite->SetMemberSteps(nullptr);
    if (m_window) m_window->Close();
  }
  CMemberProgress(const CMemberProgress&) = delete;
  CMemberProgress& operator=(const CMemberProgress&) = delete;

 private:
  CMetaCmd* m_composite = nullptr;
  std::unique_ptr<CProgressSink> m_window;
};

}  // namespace

// Restores the view selection recorded with the entry, then takes the command group back.
// Selection, command and menu text are all fetched before the undo, because afterwards the last
// undo entry is a different one.
bool CWaveAppCore::Undo() {
  if (!CanUndo()) return false;
  if (const SViewSelection* selection = m_history.GetLastUndoViewSelection();
      selection && m_hooks.restoreViewSelection)
    m_hooks.restoreViewSelection(*selection);
  {
    // The enclosing block closes the progress window before the modified flag is updated, and also
    // on the early return.
    CMemberProgress progress(m_hooks, m_history.GetLastUndoCommand(), GetUndoMenuText(), true);
    if (!m_history.UndoLastCommandGroup()) return false;
  }
  UpdateModifiedFromHistory();
  return true;
}

// The counterpart of Undo, working on the redo entries. Here too the title and the selection are
// fetched first, while the entry is still the next one to redo.
bool CWaveAppCore::Redo() {
  if (!CanRedo()) return false;
  if (const SViewSelection* selection = m_history.GetLastRedoViewSelection();
      selection && m_hooks.restoreViewSelection)
    m_hooks.restoreViewSelection(*selection);
  {
    CMemberProgress progress(m_hooks, m_history.GetLastRedoCommand(), GetRedoMenuText(), false);
    if (!m_history.RedoLastCommandGroup()) return false;
  }
  UpdateModifiedFromHistory();
  return true;
}

std::string CWaveAppCore::GetUndoMenuText() const {
  // While a worker runs, the plain menu text is given without asking the history.
  const CCmdVirtual* command = m_busy ? nullptr : m_history.GetLastUndoCommand();
  if (!command) return LoadString(IDS_UNDO);
  return FormatS(LoadString(IDS_UNDO_FORMAT), {command->GetDescription()});
}

std::string CWaveAppCore::GetRedoMenuText() const {
  const CCmdVirtual* command = m_busy ? nullptr : m_history.GetLastRedoCommand();
  if (!command) return LoadString(IDS_REDO);
  return FormatS(LoadString(IDS_REDO_FORMAT), {command->GetDescription()});
}

// Removing an entry lowers the undo count, from which the modified flag is derived, so the flag is
// worked out again.
bool CWaveAppCore::DropLastUndoEntry() {
  if (m_busy || !m_history.DiscardLastUndoEntry()) return false;
  UpdateModifiedFromHistory();
  return true;
}

// The result is never null: without a hook it is a default selection.
std::unique_ptr<SViewSelection> CWaveAppCore::CaptureViewSelection() const {
  auto selection = std::make_unique<SViewSelection>();
  if (m_hooks.captureViewSelection) *selection = m_hooks.captureViewSelection();
  return selection;
}

// True as well with no campaign or no volumes, so callers that need a campaign must test for one
// themselves, as CanMaximise does.
bool CWaveAppCore::AreAllVolumesReconciled() const {
  if (!m_campaign) return true;
  for (const auto& wave : m_campaign->Waves)
    for (const auto& volume : wave->Volumes)
      if (volume->Status != nuvra_wave::CVolume::kStatusReconciled) return false;
  return true;
}

// The worker is joined first because it uses the history and the campaign. The history goes before
// the campaign because its commands were made from a reference to it. The settings are saved last.
void CWaveAppCore::Shutdown(CSettingsWriter& writer) {
  if (m_worker.joinable()) m_worker.join();
  m_busy = false;
  WriteLocalDiffsOptions();
  m_history.Clear();
  m_campaign.reset();
  if (m_database) m_database->Close();
  m_database.reset();
  {
    // GetDiffsCache may be called from other threads, so the pointer is changed only under the
    // lock.
    std::lock_guard<std::mutex> lock(m_diffsLock);
    m_diffsCache.reset();
  }
  SaveCaptionLibrary();
  m_settings.Save(writer);
}

bool CWaveAppCore::CanMaximise() const {
  return !m_busy && m_campaign && AreAllVolumesReconciled();
}

namespace {

// After a maximise command ran, was undone or redone: every cached
// difference is stale and the reconciliation page shows the new values.
template <class TRecord>
std::unique_ptr<CPostExecuteDelegatesBase> MaximiseNotifications(CWaveAppCore& app,
                                                                 unsigned messageId) {
  // Shared by the run, the undo and the redo. The null wave clears the differences of all waves;
  // with no cache there is nothing to clear.
  auto refresh = [&app](CallBackInfoPtr) {
    if (CCampaignDiffsCache* cache = app.GetDiffsCache()) cache->InvalidateFromWave(nullptr);
    if (app.Hooks().refreshReconciliationPage) app.Hooks().refreshReconciliationPage();
  };
  return std::make_unique<CPostExecuteDelegates>(
      [refresh, messageId](CallBackInfoPtr info) {
        // The message appears only if the command reported the expected record type, and only
        // after the first run, since undo and redo get the bare refresh.
        const TRecord* record = dynamic_cast<const TRecord*>(info.get());
        const bool tell = record != nullptr;
        // Read before the info is moved into refresh, which may destroy the record.
        const int count = tell ? record->count : 0;
        refresh(std::move(info));
        if (tell) AfxMessageBox(FormatD(LoadString(messageId), {count}), MB_ICONINFORMATION);
      },
      refresh, refresh);
}

}  // namespace

bool CWaveAppCore::CanImproveMetadataSpeed() const {
  return !m_busy && m_campaign && !m_campaign->Waves.empty() && m_hooks.writeMetadataCopies;
}

void CWaveAppCore::OnImproveMetadataSpeed() {
  if (!CanImproveMetadataSpeed()) return;
  // The language ID is narrowed to the 16 bits the hook takes; the default 1033 fits.
  m_hooks.writeMetadataCopies(*m_campaign, m_campaignPath,
                              static_cast<std::uint16_t>(m_programLanguage));
}

void CWaveAppCore::OnUseGlobalOptions() {
  if (m_settings.useGlobalOptions) return;
  m_settings.useGlobalOptions = true;
  if (m_hooks.refreshReconciliationPage) m_hooks.refreshReconciliationPage();
}

void CWaveAppCore::OnUseLocalOptions() {
  // Local options can be chosen only if the campaign has them: OpenCampaign sets that flag from
  // what it could read, and NewCampaign clears it.
  if (!m_settings.useGlobalOptions || !m_settings.localOptionsExist) return;
  m_settings.useGlobalOptions = false;
  if (m_hooks.refreshReconciliationPage) m_hooks.refreshReconciliationPage();
}

void CWaveAppCore::OnMaximiseNumericDecimals() {
  if (!CanMaximise() || !m_hooks.makeMaximiseDecimalsCommand) return;
  // Yes and No both go on and differ only in the keep-higher switch; Cancel leaves before a
  // command is made.
  const int answer = AfxMessageBox(IDS_KEEP_HIGHER_DECIMALS, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return;
  std::unique_ptr<CCmdVirtual> command =
      m_hooks.makeMaximiseDecimalsCommand(*m_campaign, answer == IDYES);
  if (!command) return;
  auto delegates = MaximiseNotifications<CCallBackInfoMaximiseNumericDecimals>(
      *this, IDS_QUESTIONS_UPDATED_DECIMALS);
  // The selection is captured while the arguments are built, so before the command runs, and Undo
  // can bring back the view as it was.
  ExecuteCommand(command, delegates, nullptr, CaptureViewSelection());
}

void CWaveAppCore::OnMaximiseResponseCounts() {
  if (!CanMaximise() || !m_hooks.makeMaximiseResponseCountCommand ||
      !m_hooks.chooseMaximiseResponseCount)
    return;
  // The dialog works on a copy, so Cancel leaves the remembered choice alone.
  int choice = m_settings.lastUsedMaximiseResponseCountType;
  // The modal state is a plain flag, not a count. Leaving it without this test would end the state
  // of an outer dialog that is still open.
  const bool wasModal = m_modal;
  EnterModalState();
  const bool chosen = m_hooks.chooseMaximiseResponseCount(choice);
  if (!wasModal) LeaveModalState();
  if (chosen) OnMaximiseResponseCounts(choice);
}

void CWaveAppCore::OnMaximiseResponseCounts(int choice) {
  if (!CanMaximise() || !m_hooks.makeMaximiseResponseCountCommand || choice < 0 || choice > 2)
    return;
  // Stored before the command is made, so the choice is remembered even if the hook returns no
  // command.
  m_settings.lastUsedMaximiseResponseCountType = choice;
  std::unique_ptr<CCmdVirtual> command =
      m_hooks.makeMaximiseResponseCountCommand(*m_campaign, choice);
  if (!command) return;
  auto delegates =
      MaximiseNotifications<CCallBackInfoMaximiseResponseCnt>(*this, IDS_QUESTIONS_UPDATED_COUNTS);
  ExecuteCommand(command, delegates, nullptr, CaptureViewSelection());
}

void CWaveAppCore::OnLanguages() {
  // The command hooks are checked before the dialog opens, so nobody is asked for a choice that
  // could not be carried out.
  if (!m_campaign || m_busy || !m_hooks.chooseLanguages || !m_hooks.makeChangeLanguageCommand ||
      !m_hooks.makeChangeCampaignCommand || !m_hooks.makePrepDefLangCommand)
    return;
  SLanguageChoice choice;
  EnterModalState();
  const bool chosen = m_hooks.chooseLanguages(*m_campaign, choice);
  LeaveModalState();
  if (chosen) ApplyLanguageChoice(choice);
}

// Builds one undoable command from the choice. Take languages 1033 (default and current) and 1036
// at positions 0 and 1. Choosing 1 for both gives a group of five: clear the old default, set the
// new one, set the campaign's default ID, prepare the captions, set the current language. Default
// 0 with current 1 gives a single campaign change, and 0 for both gives none.
void CWaveAppCore::ApplyLanguageChoice(const SLanguageChoice& choice) {
  if (!m_campaign || m_busy || !m_hooks.makeChangeLanguageCommand ||
      !m_hooks.makeChangeCampaignCommand || !m_hooks.makePrepDefLangCommand)
    return;
  auto& languages = m_campaign->Languages;
  const auto count = static_cast<int>(languages.size());
  // Rejects the -1 that a new SLanguageChoice starts with, and every choice when the list is
  // empty.
  if (choice.defaultIndex < 0 || choice.defaultIndex >= count || choice.currentIndex < 0 ||
      choice.currentIndex >= count)
    return;
  nuvra_wave::CLanguage& chosenDefault = *languages[static_cast<std::size_t>(choice.defaultIndex)];
  const std::int32_t current = languages[static_cast<std::size_t>(choice.currentIndex)]->LanguageID;
  m_languagesChanged = false;
  std::unique_ptr<CCmdVirtual> command;
  // Property numbers for two different hooks: kIsDefault belongs to the language command, the
  // other two to the campaign command, which is why 0 occurs twice.
  constexpr int kIsDefault = 0, kDefaultLanguage = 0, kCurrentLanguage = 1;
  if (!chosenDefault.IsDefault) {
    m_languagesChanged = true;
    auto meta = std::make_unique<CMetaCmd>(IDS_CHANGE_LANGUAGE_DESCRIPTION);
    // Every language marked as default is cleared, so that one alone is left after the next
    // member.
    for (const auto& language : languages)
      if (language->IsDefault)
        meta->AddCommand(m_hooks.makeChangeLanguageCommand(*m_campaign, *language, kIsDefault,
                                                           CValue(std::string("False"))));
    meta->AddCommand(m_hooks.makeChangeLanguageCommand(*m_campaign, chosenDefault, kIsDefault,
                                                       CValue(std::string("True"))));
    meta->AddCommand(m_hooks.makeChangeCampaignCommand(*m_campaign, kDefaultLanguage,
                                                       CValue(chosenDefault.LanguageID)));
    // This command is given only the campaign, so it is added after the members that set the new
    // default.
    meta->AddCommand(m_hooks.makePrepDefLangCommand(*m_campaign));
    if (m_campaign->CurrentLanguageID != current)
      meta->AddCommand(
          m_hooks.makeChangeCampaignCommand(*m_campaign, kCurrentLanguage, CValue(current)));
    command = std::move(meta);
  } else if (m_campaign->CurrentLanguageID != current) {
    m_languagesChanged = true;
    command = m_hooks.makeChangeCampaignCommand(*m_campaign, kCurrentLanguage, CValue(current));
  }
  if (!command) return;
  auto notify = [this](CallBackInfoPtr) {
    if (m_languagesChanged && m_hooks.refreshReconciliationPage)
      m_hooks.refreshReconciliationPage();
  };
  std::unique_ptr<CPostExecuteDelegatesBase> delegates =
      std::make_unique<CPostExecuteDelegates>(notify, notify, notify);
  ExecuteCommand(command, delegates, nullptr, CaptureViewSelection());
}

// The three checks share one helper and differ only in the message they give.
bool ValidateCampaignNameLength(const std::string& text, std::string& message) {
  return ValidateNameLength(IDS_CAMPAIGN_NAME_LENGTH, text, message);
}
bool ValidateWaveNameLength(const std::string& text, std::string& message) {
  return ValidateNameLength(IDS_WAVE_NAME_LENGTH, text, message);
}
bool ValidateVolumeNameLength(const std::string& text, std::string& message) {
  return ValidateNameLength(IDS_VOLUME_NAME_LENGTH, text, message);
}

}  // namespace tide
