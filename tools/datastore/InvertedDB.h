// CInvertedDB: the folder of a column-wise survey store beside its
// questionnaire file: its storage mode, its main file, the name of every
// vector file, and vector reads and writes under those names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datastore/Vectors.h"

class CQuestion;

namespace nuvratools {

class CInvertedDB {
 public:
  CInvertedDB(const std::string& surveyPath, std::int32_t mode);
  virtual ~CInvertedDB();
  CInvertedDB(const CInvertedDB&) = delete;
  CInvertedDB& operator=(const CInvertedDB&) = delete;

  // demo.qes gives demo.dat (a three-letter extension becomes "dat"); any
  // other name gets ".dat" appended, so no other file's name is clipped.
  static std::string FolderOf(const std::string& surveyPath);
  // Where a swap puts the live folder while the new one moves in.
  static std::string AsideFolderOf(const std::string& folder) { return folder + "-old"; }
  // Finishes what a swap killed part-way left in `folder`'s place: the
  // folder put aside comes back when the live one is missing, and is
  // removed once the live one is in place. Every open of the store goes
  // through here first.
  static void SettleSwap(const std::string& folder);
  // A survey file and its folder replaced together wait under these fixed
  // names; the pending file appears only once both are complete.
  static std::string PendingFileOf(const std::string& surveyPath) { return surveyPath + "-new"; }
  static std::string PendingFolderOf(const std::string& folder) { return folder + "-new"; }
  // Finishes a replacement of the survey file and its folder killed
  // part-way: once the pending file is complete the new pair is moved in,
  // else the old pair stays. Then settles the folder as above.
  static void SettleSurveySwap(const std::string& surveyPath);

  // From here on, the vector reads come from the folder as it is now: it is
  // held open and its files are opened inside it, so a swap that puts
  // another folder in its place meanwhile cannot mix the two. Without a
  // hold (or with no folder there) the reads go by path.
  void HoldFolder();
  void ReleaseFolder();
  // Whether the folder held is still the one at the folder's path: after a
  // swap the held one is gone or going, and what was read must be read
  // again. With no folder there when held: true while there is still none
  // (neither live nor put aside by a swap).
  bool HeldFolderIsLive() const;
  // Whether `path`, a file of the folder, is there (in the held folder).
  bool FileInFolder(const std::string& path) const;
  // Called after each vector file read; tests change the folder there.
  static void (*g_afterVectorRead)(const std::string& path);

  const std::string& GetFolder() const { return m_folder; }
  std::int32_t GetStorageMode() const { return m_mode; }
  const std::string& GetLastError() const { return m_lastError; }
  void ClearLastError() { m_lastError.clear(); }

  bool CreateFolder();
  // Replaces the main file atomically; false with the reason in the last error.
  bool WriteStoreHeader(std::int32_t interviewCount);
  void DeleteStoreHeader();
  // False (mode 2) when the main file cannot be opened; a missing or zero
  // mode reads as 1.
  static bool ReadStoreHeader(const std::string& surveyPath, std::int32_t& count, std::int32_t& mode);

  std::string GetMainPath() const { return m_folder + "/Nuvra.dat"; }
  std::string GetResponseVectorPath(const CQuestion& q, std::int32_t width, std::int32_t code) const;
  std::string GetResponseVectorPathAtLevels(const CQuestion& q, std::int32_t width,
                                            const std::vector<std::int32_t>& codes) const;
  std::string GetNumericVectorPath(const CQuestion& q, const std::vector<std::int32_t>& codes) const;
  std::string GetOpenVectorPath(const CQuestion& q, const std::vector<std::int32_t>& codes) const;
  // Mode 1 suffix: width - 1.
  std::string GetLevelIdVectorPath(std::int32_t questionId, std::int32_t width) const;
  std::string GetSystemVectorPath(std::int16_t number) const;
  // Whether `name` (no folder) is one of the names this store writes.
  static bool IsStoreFileName(const std::string& name);

  // The cells hold response indexes: responses, other, don't know.
  static std::int32_t ResponseLimit(const CQuestion& q);

  bool ReadLevelIdVector(std::int32_t questionId, std::int32_t width, CVectorLevelID& v);
  bool ReadResponseVector(const CQuestion& q, CVectorResponse& v, std::int32_t code = -1);
  // Loop questions use width 1 in the name, written and read alike.
  bool ReadLoopResponseVector(const CQuestion& q, CVectorResponse& v, std::int32_t code = -1);
  bool ReadNumericVector(const CQuestion& q, CVectorNumeric& v, std::int32_t code = -1);
  bool ReadOpenVector(const CQuestion& q, CVectorOpen& v, std::int32_t code = -1);
  // Any vector file of the folder, by its path; the reason in the last error.
  bool ReadVectorFile(const std::string& path, CVectorLong& v);
  bool ReadVectorFile(const std::string& path, CVectorNumeric& v);
  bool ReadVectorFile(const std::string& path, CVectorOpen& v);

  bool WriteLevelIdVector(std::int32_t questionId, std::int32_t width, const CVectorLevelID& v);
  bool WriteResponseVectorAtLevels(const CQuestion& q, const CVectorResponse& v,
                                   const std::vector<std::int32_t>& codes);
  bool WriteResponseVectorAtLevel(const CQuestion& q, const CVectorResponse& v, std::int32_t code = -1);
  bool WriteLoopResponseVector(const CQuestion& q, const CVectorResponse& v);
  bool WriteNumericVectorAtLevels(const CQuestion& q, const CVectorNumeric& v,
                                  const std::vector<std::int32_t>& codes);
  bool WriteNumericVectorAtLevel(const CQuestion& q, const CVectorNumeric& v, std::int32_t code = -1);
  bool WriteOpenVectorAtLevels(const CQuestion& q, const CVectorOpen& v, const std::vector<std::int32_t>& codes);
  bool WriteOpenVectorAtLevel(const CQuestion& q, const CVectorOpen& v, std::int32_t code = -1);

 protected:
  std::string m_folder;
  std::string m_lastError;
  std::string m_lastReadPath;  // the file the last Read*Vector read
  // Whether the last vector file read was not there when it was opened: a
  // writer beside us may create it a moment later, so asking again is wrong.
  bool LastReadFoundNoFile(const std::string& path) const {
    return path == m_lastImagePath ? m_lastImageMissing : !FileInFolder(path);
  }
  std::int32_t m_mode;
  // The held folder's descriptor (-1 when none is held).
  int HeldFolder() const { return m_held; }

 private:
  // The file's decoded image, from the held folder when there is one.
  bool ReadImage(const std::string& path, std::string& image, bool& compressed);
  std::string m_lastImagePath;
  bool m_lastImageMissing = false;
  int m_held = -1;            // the folder's descriptor while held
  bool m_holding = false;     // HoldFolder called, even with no folder there
  unsigned long long m_heldDevice = 0, m_heldInode = 0;
};

}  // namespace nuvratools
