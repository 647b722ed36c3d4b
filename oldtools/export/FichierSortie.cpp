/*
 * Buffers converted lines into a temporary file beside the target, then puts it in the target's
 * place. The calls go Ouvrir, Ligne as often as needed, then Terminer. Ligne reports nothing: a
 * failed write sets m_erreur, which Terminer turns into its result. While m_temp is not empty, the
 * destructor has a file to remove.
 */
#include "oldtools/export/FichierSortie.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "oldtools/shell/Ansi.h"
#include "platform/files/Files.h"

namespace zuzevi {

namespace files = platform::files;

CFichierSortie::~CFichierSortie() {
  if (m_fichier) std::fclose(m_fichier);
  if (!m_temp.empty()) files::RemoveFile(m_temp);
}

bool CFichierSortie::Ouvrir(const std::string& cible, std::string* erreur) {
  const std::filesystem::path p(cible);
  std::string dossier = p.parent_path().string();
  // A bare file name has no parent path; the current folder is then meant.
  if (dossier.empty()) dossier = ".";
  // What a killed export left beside the target goes first; the process
  // id in the name tells whose a temporary is.
  files::RemoveDeadTemporaries(cible);
  // The same folder keeps the final rename within one file system. Target "a.txt" and process 42
  // give the prefix ".a.txt.42.".
  m_temp = files::CreateTempFile("." + p.filename().string() + "." + std::to_string(::getpid()) + ".", ".tmp",
                                 dossier);
  if (m_temp.empty() || !(m_fichier = std::fopen(m_temp.c_str(), "wb"))) {
    if (erreur) *erreur = "Impossible d'écrire dans le dossier de " + cible + ".";
    if (!m_temp.empty()) files::RemoveFile(m_temp);
    m_temp.clear();
    return false;
  }
  // Temporary files are private; the export is an ordinary file.
  ::fchmod(fileno(m_fichier), 0644);
  m_cible = cible;
  return true;
}

void CFichierSortie::Ligne(std::string_view texte) {
  m_tampon += VersAnsi(texte, '#');
  m_tampon += "\r\n";
  // Writes go out in blocks of at least 65536 bytes rather than line by line.
  if (m_tampon.size() >= (1u << 16)) {
    if (m_fichier && std::fwrite(m_tampon.data(), 1, m_tampon.size(), m_fichier) != m_tampon.size()) m_erreur = true;
    m_tampon.clear();
  }
}

bool CFichierSortie::Terminer(std::string* erreur) {
  if (!m_fichier) {
    if (erreur) *erreur = "Fichier non ouvert.";
    return false;
  }
  if (!m_tampon.empty() && std::fwrite(m_tampon.data(), 1, m_tampon.size(), m_fichier) != m_tampon.size())
    m_erreur = true;
  m_tampon.clear();
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (std::fflush(m_fichier) != 0 || ::fsync(fileno(m_fichier)) != 0) m_erreur = true;
  if (std::fclose(m_fichier) != 0) m_erreur = true;
  m_fichier = nullptr;
  if (m_erreur) {
    if (erreur) *erreur = "Écriture de " + m_cible + " impossible.";
    return false;
  }
  // On failure m_temp keeps its name, so the destructor still removes the temporary.
  if (!files::ReplaceFile(m_temp, m_cible, erreur)) return false;
  m_temp.clear();
  return true;
}

}  // namespace zuzevi
