// CQuestionnaireDocument: the questionnaire the designer edits, headless. It
// holds the main questionnaire and its working copy, the file path and
// format, the part-modified flags, the undo list and the temporary folder,
// and opens and saves the four formats. The application object owns one
// and wires its windows to the hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Types.h"
#include "platform/files/Files.h"
#include "platform/ui/DocumentViews.h"
#include "authoring/document/ModifiedFlags.h"
#include "authoring/document/QuestionnaireFiles.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/UndoList.h"

class CDBStructure;
class CQuestionnaire;
namespace nuvra_wave {
class CCampaign;
class CModality;
}  // namespace nuvra_wave

namespace nuv::library {
struct ImportPlan;
struct ImportApplied;
}  // namespace nuv::library

namespace duvodi {

class CQuestionnaireDocument : public CScreenActionHost {
 public:
  // `language`: the program's language, passed to every .qes read.
  explicit CQuestionnaireDocument(std::uint32_t language = 0);
  ~CQuestionnaireDocument() override;
  CQuestionnaireDocument(const CQuestionnaireDocument&) = delete;
  CQuestionnaireDocument& operator=(const CQuestionnaireDocument&) = delete;

  // Asked before an open replaces a modified questionnaire; false cancels.
  std::function<bool()> m_saveAllModified;
  // Save As, for a save the user sends elsewhere (a file in use or changed
  // by another program); true when written.
  std::function<bool()> m_saveElsewhere;
  // Told after an open, a close and a mode switch, for the windows.
  std::function<void()> m_questionnaireChanged;
  // Lays out a mode's windows for an undo record (the application's mode
  // switch, without validation); without it only the mode changes.
  std::function<void(int mode)> m_switchMode;

  bool OpenQuestionnaire(std::string path, bool silent);
  // The main questionnaire edits `language`; the working copy follows.
  void SetCurrentLanguage(std::uint32_t language);
  // An empty, untitled questionnaire (the New command).
  void NewQuestionnaire();
  // An untitled questionnaire made elsewhere (an import), modified.
  void NewQuestionnaire(std::unique_ptr<CQuestionnaire> filled);
  // Writes the working copy in the format of the file path.
  bool SaveQuestionnaire();
  // Takes `path`'s lock as an open does, in place of the one held; false when
  // another Duvodi holds it.
  bool LockFile(const std::string& path);
  // Another process holds `path`'s lock: a Duvodi edits it. A campaign file
  // is Tide's to lock and never counts.
  static bool IsHeldByAnotherDuvodi(const std::string& path);
  // Save As: adopts the path; the next save writes every part into it.
  bool ChangeFilePath(const std::string& path, bool silent);
  // Records the question and response ids the file holds now, so that the
  // ones gone from the working copy can be told at the next save.
  void CreateMapQuestionResponseToDelete();
  // Ids in the file that the working copy no longer has, ascending.
  std::vector<std::int32_t> GetQuestionsToDelete() const;
  std::vector<std::int32_t> GetResponsesToDelete() const;
  void CloseQuestionnaire();
  // A recovered copy has no file of its own yet: the next save asks for one
  // and writes every part.
  // `originalPath`: the file it came from, whose name it keeps and which the
  // first Save As proposes.
  void MakeUntitled(const std::string& originalPath = {});
  // What Save As proposes: the recovered file's path, else the file name.
  std::string GetSuggestedPath() const { return m_suggestedPath.empty() ? m_fileName : m_suggestedPath; }
  // Reads any of the four formats into `questionnaire`; messages on failure.
  bool ReadQuestionnaireFile(const std::string& path, CQuestionnaire& questionnaire);
  bool ReadVadFile(const std::string& path, CQuestionnaire& questionnaire, std::string& error);
  // `oneTransaction`: every change commits together or not at all.
  bool WriteVadFile(const std::string& path, CQuestionnaire& questionnaire, std::string& error,
                    bool oneTransaction = false);
  // Writes the working copy as an exchange file elsewhere (automatic save).
  bool ExportWorkingCopy(const std::string& path);

  // The folder of this questionnaire's resource files, made on first use;
  // with a trailing separator.
  std::string GetTempFolder();
  // Removes the temporary folder, only when this document made it.
  void DeleteTempFolder();
  // The first message a silent open or save kept back since the last call
  // ("" when none), taken.
  static std::string TakeSilentMessage();
  // The open adds this sitting's revision; a conversion writes none.
  void DropSittingRevision();
  // Lets go of the file, its lock and its temporary folder, leaving the
  // questionnaire in memory (an end with no return to the windows).
  void ReleaseFile();

  bool IsOpen() const { return m_main != nullptr; }
  CQuestionnaire* GetMainQuestionnaire() override { return m_main.get(); }
  CQuestionnaire* GetWorkingCopy() { return m_workingCopy.get(); }
  CQuestionnaire* GetCurrentQuestionnaire() override;
  CQuestionnaire* GetEditedQuestionnaire() { return GetCurrentQuestionnaire(); }
  const std::string& GetFilePath() const { return m_filePath; }
  const std::string& GetFileName() const { return m_fileName; }
  FileFormat GetFormat() const { return m_format; }
  int GetMode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  bool IsDataInFile() const { return m_dataInFile; }
  // Opened while another Duvodi held the file: saves go to another file.
  bool IsReadOnly() const { return m_readOnly; }
  // Written by a newer version of the program: open read-only, and its
  // sentence naming the file and both versions (`id`: another sentence
  // with the same %1 file, %2 its version, %3 this program's).
  bool IsNewerFile() const { return m_newerFile; }
  // The file opened is never written: a newer version's, or one this user may not write.
  bool KeepsItsFileUnwritten() const { return m_newerFile || m_unwritable; }
  // Why it is not written, naming it, in the program's language.
  std::string UnwrittenFileText() const;
  // The open salvaged what it could of a damaged exchange file (and said so).
  bool WasReadDamaged() const { return m_readDamaged; }
  std::string NewerFileText(unsigned id = 0) const;
  // The lock's holder word, so the others can tell a Duvodi window.
  static constexpr const char* kLockHolder = "duvodi";
  CModifiedFlags& Flags() { return m_flags; }
  CUndoList& UndoList() { return m_undo; }
  int AddUndoAction(std::unique_ptr<CScreenAction> record) { return m_undo.AddUndoAction(std::move(record)); }
  // Brings the section of `tree` at `selected` (a question and those under
  // it) up to date from `source`; `tree` holds the main questionnaire's
  // questions under the same ids, in the tree's order. `confirm` is shown
  // the plan (the validation dialog) before anything changes; on its yes the
  // changes go in as one undo step. False, nothing changed, when the section
  // is not in the source, a source shortcut names a question outside the
  // section (both shown) or `confirm` refuses. `applied` gives the tree the
  // section's indexes and levels and the added questions.
  // `treePositions`: the places the tree pane's items under the section had
  // (CTreePosition objects), brought back by the same undo step.
  bool ImportChanges(const CQuestionnaire& tree, int selected, const CQuestionnaire& source,
                     const std::function<bool(const nuv::library::ImportPlan&)>& confirm,
                     nuv::library::ImportApplied& applied, ObArray<CObjet> treePositions = {});
  // The copy of the main questionnaire that saves write, rebuilt from it in
  // question mode before a save and on leaving question mode; its questions
  // come in tree order when the tree pane gives them.
  // `freeLater`: the copy replaced is kept until ReleaseRetiredCopy, so that
  // a mode switch shows its page before a large questionnaire is freed.
  void RefreshWorkingCopy(bool freeLater = false);
  void ReleaseRetiredCopy();
  // The working copy takes the main questionnaire's revisions, where every
  // change is noted.
  void SyncRevisions();
  // For each question of the working copy, its index in the main questionnaire.
  const std::vector<int>& GetQuestionOrder() const { return m_questionOrder; }
  int GetNextTestInterviewNumber() { return ++m_testInterview; }
  int PeekNextTestInterviewNumber() const { return m_testInterview + 1; }
  void ResetTestInterviewNumber(int firstSeed) { m_testInterview = firstSeed; }

  CEcran* GetLiveScreen(int index) override;
  CElement* GetLiveElement(int screen, int element) override;
  CMediaResource* GetLiveResource(int index) override;
  CScreenGroup* GetLiveScreenGroup(int index) override;
  CFiltre* GetLiveRouting(int index) override;
  CInternetOptions* GetLiveWebSettings() override;
  // An undo record's switch: through m_switchMode when set, else ChangeMode.
  void SwitchMode(int mode) override;
  // The mode changes; leaving question mode rebuilds the working copy,
  // unless the caller has just done so (`copyRefreshed`).
  void ChangeMode(int mode, bool copyRefreshed = false);
  void SetScreensModified() override { m_flags.m_screens = true; }
  // The windows undo records refresh (the application's); none when null.
  void SetUndoWindows(CUndoWindows* windows) { m_windows = windows; }
  bool FindScreenWindow(int screen, bool open) override { return m_windows && m_windows->FindScreenWindow(screen, open); }
  void RefreshScreenWindow(int screen) override { if (m_windows) m_windows->RefreshScreenWindow(screen); }
  void CloseScreenWindow(int screen) override { if (m_windows) m_windows->CloseScreenWindow(screen); }
  bool FindMediaWindow(int resource, bool open) override {
    return m_windows && m_windows->FindMediaWindow(resource, open);
  }
  void RepaintMediaWindow(int resource) override { if (m_windows) m_windows->RepaintMediaWindow(resource); }
  void CloseMediaWindow(int resource) override { if (m_windows) m_windows->CloseMediaWindow(resource); }
  void AddScreenToScreenList(int screen) override { if (m_windows) m_windows->AddScreenToScreenList(screen); }
  void RemoveScreenFromScreenList(int screen) override {
    if (m_windows) m_windows->RemoveScreenFromScreenList(screen);
  }
  void AddScreenGroupToScreenList(int group, bool select) override {
    if (m_windows) m_windows->AddScreenGroupToScreenList(group, select);
  }
  void RemoveScreenGroupFromScreenList(int group) override {
    if (m_windows) m_windows->RemoveScreenGroupFromScreenList(group);
  }
  void RefreshScreenList() override { if (m_windows) m_windows->RefreshScreenList(); }
  void RebuildScreenList() override { if (m_windows) m_windows->RebuildScreenList(); }
  void RemoveRoutingRow(int routing) override { if (m_windows) m_windows->RemoveRoutingRow(routing); }
  void AddRoutingRow(int routing) override { if (m_windows) m_windows->AddRoutingRow(routing); }
  void FillRoutingList() override { if (m_windows) m_windows->FillRoutingList(); }
  void SelectRouting(int routing, bool show) override { if (m_windows) m_windows->SelectRouting(routing, show); }
  void ShowResourceInList(int resource) override { if (m_windows) m_windows->ShowResourceInList(resource); }
  void HideResourceInList(int resource) override { if (m_windows) m_windows->HideResourceInList(resource); }
  void RepaintResourceView() override { if (m_windows) m_windows->RepaintResourceView(); }
  // The document's views. What it tells them (hints and their objects):
  enum : long {
    // STreePositionsHint: the tree pane moves the items of a tree undo record.
    kHintApplyTreePositions = 1,
    // int (a question index): the tree pane shows a restored question.
    kHintSelectQuestion,
    // SOrderHint: the tree pane, while it shows the main questionnaire, fills
    // an empty question list in the tree's order and nesting, and for each of
    // its questions the main questionnaire's index (else the order is kept).
    kHintOrderQuestions,
    // int (a question index or -1): the tree's selection, sent by the tree pane.
    kHintSelectionChanged,
  };
  struct STreePositionsHint {
    std::vector<CTreePosition*>& positions;
    bool applied = true;
  };
  struct SOrderHint {
    CQuestionnaire& target;
    std::vector<int>& order;
    bool ordered = false;
  };
  platform::ui::CViewList& Views() { return m_views; }
  bool ApplyTreePositions(std::vector<CTreePosition*>& positions) override {
    STreePositionsHint hint{positions};
    m_views.UpdateAllViews(nullptr, kHintApplyTreePositions, &hint);
    return hint.applied;
  }
  void SelectQuestion(int index) override { m_views.UpdateAllViews(nullptr, kHintSelectQuestion, &index); }

  // Copies the media files of `q` into `folder` and points its resources
  // there; files outside the questionnaire's own folders are refused and named.
  void GatherResources(const std::string& folder, CQuestionnaire& q);

 private:
  bool ReadByFormat(const std::string& path, FileFormat format, CQuestionnaire& q, bool silent, bool opening);
  bool ReadQes(const std::string& path, std::unique_ptr<CQuestionnaire>& q, bool silent);
  bool ReadXml(const std::string& path, CQuestionnaire& q, bool silent);
  bool SaveQes();
  bool SaveQesInPlace(const std::function<bool(CDBStructure&)>& writeParts);
  // An error text that names the file.
  std::string FileError(const std::string& error) const;
  bool SaveVad();
  bool SaveXml();
  bool SaveQex();
  bool ConfirmCampaignLosses(const CQuestionnaire& q);
  // What a campaign file would leave out of `q`, by part; empty when nothing.
  static std::vector<std::string> CampaignLosses(const CQuestionnaire& q);
  void RememberVadIds(const CQuestionnaire& q);
  void AfterOpen();
  void PrepareAfterRead(CQuestionnaire& q);
  // Element rectangles a screen cannot place, repaired and named to the user.
  bool RepairElementRects(CQuestionnaire& q);
  bool RepairIds(CQuestionnaire& q);
  // The lock on the file being opened; false when the user declines a
  // read-only copy of a file another Duvodi holds.
  bool LockForOpen(const std::string& path, bool silent);
  // Before writing over the file: false when the user cancels or the save
  // was sent elsewhere (`handled` then holds its result).
  bool CheckFileBeforeSave(bool& handled);
  void AfterSave();

  std::uint32_t m_language;
  std::string m_filePath;
  std::string m_suggestedPath;
  std::string m_fileName;
  std::string m_tempFolder;
  bool m_tempFolderOwned = false;
  std::unique_ptr<CQuestionnaire> m_main;
  std::unique_ptr<CQuestionnaire> m_workingCopy;
  std::unique_ptr<CQuestionnaire> m_retiredCopy;
  std::vector<int> m_questionOrder;
  platform::ui::CViewList m_views;
  CUndoWindows* m_windows = nullptr;
  FileFormat m_format = kFormatQes;
  int m_mode = 0;
  bool m_dataInFile = false;
  bool m_silent = false;
  // The path needs a new .qes file at the next save (Save As).
  bool m_createOnSave = false;
  // The user agreed that the campaign file drops what it cannot hold.
  bool m_campaignLossesAccepted = false;
  int m_testInterview = 0;
  // The file as it was read or last written, and the lock held on it.
  platform::files::SFileStamp m_fileStamp;
  bool m_hasFileStamp = false;
  // The questionnaire part of a .qes as read or last written (see the .cpp).
  std::string m_partStamp;
  // The stamp a .qes save read of what it wrote, for AfterSave; and what
  // the file's status showed when the stamp was taken.
  std::string m_writtenStamp;
  std::string m_writeSignature;
  std::shared_ptr<platform::files::CFileLock> m_fileLock;
  std::string m_lockedPath;
  bool m_readOnly = false;
  bool m_newerFile = false;
  bool m_unwritable = false;
  bool m_readDamaged = false;
  bool m_savingElsewhere = false;
  CModifiedFlags m_flags;
  CUndoList m_undo;
  std::unique_ptr<nuvra_wave::CCampaign> m_campaignHeader;
  std::map<std::int32_t, bool> m_campaignQuestionIds;
  std::map<std::int32_t, bool> m_campaignResponseIds;
  std::vector<std::unique_ptr<nuvra_wave::CModality>> m_deletedCampaignResponses;
};

}  // namespace duvodi
