// The question-library database (.bib): its categories, response blocks,
// screen-generation and web-settings templates, and the folder of category
// questionnaires beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/ResponseBlock.h"
#include "platform/jet/Database.h"

class CQuestionnaire;

// One category of a library; its questions are those of its questionnaire
// file (CategoryFile).
class CLibCategory : public CObjet {
 public:
  CLibCategory();
  ~CLibCategory() override;
  std::int32_t m_categoryId = 0;  // 0 until saved
  std::string m_name;
  std::string m_description;
  std::unique_ptr<CQuestionnaire> m_questionnaire;  // once read
  bool m_local = false;                             // from the local library
};
using CLibCategoryList = std::vector<std::unique_ptr<CLibCategory>>;

class CDBLibrary {
 public:
  explicit CDBLibrary(std::string path);
  virtual ~CDBLibrary();
  CDBLibrary(const CDBLibrary&) = delete;
  CDBLibrary& operator=(const CDBLibrary&) = delete;

  // Opens the file shared; false with the engine's text as the last error.
  bool Open(bool readOnly);
  // A new library file at the path, left open and writable, with its
  // Categories table; false with the last error.
  bool Create();
  void Close();
  bool IsOpen() const { return m_open; }
  bool IsReadOnly() const { return m_readOnly; }
  const std::string& GetPath() const { return m_path; }
  const std::string& GetLastError() const { return m_lastError; }
  platform::jet::Database& GetDatabase() { return m_db; }

  bool HasCategoryTable() const;
  // The Categories table; false with the last error.
  bool CreateCategoryTable();

  // Every record operation answers false with the last error on a database
  // error, a closed library, or a write to a read-only one.
  bool GetCategoryList(CLibCategoryList& out);
  // Id 0, or an id without a row, adds a row whose id goes back into the
  // category. Names take at most 50 characters.
  bool SaveCategory(CLibCategory& category);
  // Deletes the row of the category's id; none is not an error. The
  // category's files stay.
  bool DeleteCategory(const CLibCategory& category);

  bool HasResponseBlockTable() const;
  // Reopens the library writable when needed, makes the ResponseBlocks table
  // and, with `addDefaults`, its rows "Normal", "Tableau vertical" and
  // "Tableau horizontal".
  bool CreateResponseBlockTable(bool addDefaults);
  bool GetResponseBlockList(std::vector<CResponseBlock>& out);
  // The list as the pages that offer blocks read it: a local library without
  // the table gets it with the default rows first.
  bool ReadResponseBlocks(bool local, std::vector<CResponseBlock>& out);
  // Makes the table (without defaults) when missing.
  bool SaveResponseBlock(CResponseBlock& block);
  // Marks the block deleted once its row is gone.
  bool DeleteResponseBlock(CResponseBlock& block);

  bool GetGenerationSettingsTemplateList(std::vector<CGenerationSettings>& out);
  // False when no row has `id` (the last error stays empty then).
  bool GetGenerationSettingsTemplate(std::int32_t id, CGenerationSettings& out);
  bool SaveGenerationSettingsTemplate(CGenerationSettings& settings);
  bool DeleteGenerationSettingsTemplate(const CGenerationSettings& settings);
  // True when a row other than `id` has exactly this name; its id goes into
  // `id`.
  bool IsGenerationSettingsExisting(const std::string& name, std::int32_t& id);

  // The web-settings templates. Each answers false with the last error on a
  // database error (a missing table, a read-only or damaged file), so a
  // template that was never stored is never taken as saved.
  // Appends one template per row; a row whose settings do not read is left
  // out and named in the last error once the others are read.
  bool GetInternetTemplateList(std::vector<CInternetOptions>& out);
  // False when no row has `id` (the last error stays empty then).
  bool GetInternetTemplate(std::int32_t id, CInternetOptions& out);
  // Creates the table when missing; TemplateId 0, or an id without a row,
  // adds a row whose id goes back into TemplateId.
  bool SaveInternetTemplate(CInternetOptions& options);
  // Deletes the row of TemplateId; none is not an error.
  bool DeleteInternetTemplate(const CInternetOptions& options);

  // Brings the library at `path` up to date: the category table when it is
  // missing, the template tables to the current layout. Each failing step is
  // shown and the next one still runs. With `reportOpenError` a file that
  // cannot be opened is shown too, else it is passed over silently. An empty
  // path does nothing.
  static bool UpgradeLibrary(const std::string& path, bool reportOpenError);

  // "<stem>Lib" of the library file.
  std::string GetLibraryFolderName() const;
  // "<folder>/<stem>Lib/" of `path`, made when missing; ends with a slash.
  static std::string GetLibraryFolder(const std::string& path);

 private:
  bool m_readOnly = false;
  bool m_open = false;
  std::string m_path;
  std::string m_lastError;
  // Runs `body` on the open database; an engine error becomes the last
  // error under `label`, and false.
  template <class F>
  bool Guarded(const char* label, bool writes, F&& body);

  int m_fileVersion;
  platform::jet::Database m_db;
};

// The start-up check of one library; an empty path does nothing.
void CheckLibraryDatabase(const std::string& path);

// "Ne peut pas ouvrir le fichier de bibliothèque. Erreur '%s'".
std::string CannotOpenLibraryText(const std::string& error);
// A French sentence naming the library file and what failed ("ne peut pas
// être ouvert"), then the
// database's own text.
std::string LibraryErrorText(const std::string& path, const std::string& failed,
                             const std::string& error);

// A library file that is not there yet: the user is asked to create it
// (Yes: a new library with its category table and the three default response
// blocks). True when the file exists or was made; false when the user said
// No or the creation failed, and was told.
bool OfferLibraryCreation(const std::string& path);
// Before the browser opens: the text naming the missing libraries and where
// to set them, empty when both are set and there.
std::string MissingLibraryText(const std::string& local, const std::string& global);

// The questionnaire file of category `id`: "<library folder>/<id>.<extension>".
std::string CategoryFile(const std::string& libraryPath, std::int32_t id,
                         const char* extension = "qex");
// The category's questionnaire: its .qex, else its older .qes form, else an
// empty one; never null.
std::unique_ptr<CQuestionnaire> ReadCategoryQuestionnaire(const std::string& libraryPath,
                                                          std::int32_t id, std::uint32_t language);
// Writes the questionnaire as the category's .qex with its N.tmp/ resource
// folder, through a temporary renamed over the file: a save that dies leaves
// the old file whole.
bool SaveCategoryQuestionnaire(CQuestionnaire& questionnaire, const std::string& libraryPath,
                               std::int32_t id);
// A new, empty category questionnaire in `language`.
std::unique_ptr<CQuestionnaire> NewCategoryQuestionnaire(std::uint32_t language);
// Adds category `name` to the library with an empty questionnaire file.
// Null with the text to show on failure (nothing made then).
std::unique_ptr<CLibCategory> MakeCategory(const std::string& libraryPath, const std::string& name,
                                           bool local, std::uint32_t language, std::string& error);
