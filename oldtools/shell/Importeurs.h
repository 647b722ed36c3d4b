// The importers the main window's Importer menu calls. Each asks for its
// source and target, creates and fills a new survey database and returns
// true, leaving CheminBaseEnquete and the dialog's FileTitle set; false when
// the user gave up or the import failed (its error shown). They are built in
// oldtools/import.
#pragma once

namespace platform::ui::forms {
class CCommonDialog;
}

namespace zuzevi {

bool ImporterTexte(platform::ui::forms::CCommonDialog& dialogue);
bool ImporterAccess(platform::ui::forms::CCommonDialog& dialogue);
bool ImporterExcel(platform::ui::forms::CCommonDialog& dialogue);
bool ImporterDestin(platform::ui::forms::CCommonDialog& dialogue);
bool ImporterSphinx(platform::ui::forms::CCommonDialog& dialogue);
bool ImporterQuestion(platform::ui::forms::CCommonDialog& dialogue);

}  // namespace zuzevi
