// The automatic save of the questionnaire being edited, and its recovery
// after a crash. Each running designer has its own automatic-save file, with
// an unpredictable name, in the user's own data folder; the profile lists
// the files of every running designer, and an instance only ever removes its
// own entry. A file is recovered only when its owner is no longer running.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace duvodi {

class CQuestionnaireDocument;

class CAutoSave {
 public:
  CAutoSave() = default;
  // Told the path of this run's file when it is made (the caller marks it in use).
  std::function<void(const std::string&)> m_created;
  // A normal end: the entry and the file go.
  ~CAutoSave();
  CAutoSave(const CAutoSave&) = delete;
  CAutoSave& operator=(const CAutoSave&) = delete;

  // The folder of the automatic-save files ($XDG_DATA_HOME/Quorlen/Duvodi/AutoSave/,
  // else ~/.local/share/...), made private to the user; with a trailing separator.
  static std::string Folder();
  // The files listed in the profile (Settings/AutoSavePath).
  static std::vector<std::string> Entries();

  // Writes the working copy when it changed and `delayMinutes` have passed
  // since the last automatic save (0 switches it off). `nowSeconds` is any
  // steady clock in seconds.
  bool SaveIfDue(CQuestionnaireDocument& document, int delayMinutes, long long nowSeconds);
  void Start(long long nowSeconds) { m_lastSave = nowSeconds; }
  // Writes the working copy now, whatever the delay (the test commands).
  bool SaveNow(CQuestionnaireDocument& document, long long nowSeconds);
  // Takes a recovered file as this run's own, so it stays recoverable until
  // this run ends normally.
  // `questionnaire`: the path the recovered questionnaire had.
  void Adopt(const std::string& path, const std::string& questionnaire = {});
  // Ends this run's hold on its file but leaves the file and its entry, for
  // the next start to offer (an end that keeps unsaved work).
  void Keep();
  // The file of this run, once made.
  const std::string& Path() const { return m_path; }

  // The first listed file whose owner has ended (`ownerRunning` answers for a
  // file) and that lies in the folder above; it leaves the list. Listed
  // files that no longer exist, or lie elsewhere, are dropped.
  // `questionnaire` receives the path the questionnaire had when saved ("" if it had none).
  static std::string TakeRecoverable(const std::function<bool(const std::string&)>& ownerRunning,
                                     std::string* questionnaire = nullptr);
  static void RemoveEntry(const std::string& path);

 private:
  std::string m_path;
  std::string m_original;  // the recovered questionnaire's path
  long long m_lastSave = 0;
};

}  // namespace duvodi
