/*
 * Unpacks the help pages held in byte arrays into a temporary folder and opens the page with id 1.
 * The folder name outlives the call, so later calls write the same files again.
 */
#include "oldtools/shell/Aide.h"

#include <string_view>

#include "platform/files/Files.h"

extern const int kAideZuzevi_ids[];
extern const unsigned char* const kAideZuzevi_bytes[];
extern const std::size_t kAideZuzevi_sizes[];
extern const std::size_t kAideZuzevi_count;

namespace zuzevi {

bool OuvrirAide(std::string* erreur) {
  // One folder of our own per run, so no other user's file is ever opened.
  static std::string dossier;
  // Empty means no folder yet, so a failed creation is tried again on the next call.
  if (dossier.empty()) dossier = platform::files::CreateTempFolder("zuzevi-aide-");
  if (dossier.empty()) {
    if (erreur) *erreur = "Cannot create the folder of the help pages";
    return false;
  }
  std::string page;
  for (std::size_t i = 0; i < kAideZuzevi_count; ++i) {
    // Id 1 becomes index.html, id 12 becomes 12.html; the folder name must bring its own
    // separator.
    const std::string chemin =
        dossier +
        (kAideZuzevi_ids[i] == 1 ? std::string("index") : std::to_string(kAideZuzevi_ids[i])) +
        ".html";
    const std::string_view contenu(reinterpret_cast<const char*>(kAideZuzevi_bytes[i]),
                                   kAideZuzevi_sizes[i]);
    if (!platform::files::WriteFileAtomic(chemin, contenu, erreur)) return false;
    if (kAideZuzevi_ids[i] == 1) page = chemin;
  }
  if (page.empty()) {
    if (erreur) *erreur = "The help pages are missing";
    return false;
  }
  return platform::files::OpenWithAssociatedProgram(page, erreur);
}

}  // namespace zuzevi
