/*
 * Runs the modal sheet that edits screen properties, and hands the edited copies to the caller
 * once per apply. RunScreenSheet takes each copy's web options into a local vector that the web
 * pages edit through pointers. A changed web page writes that vector back to the copies and raises
 * a shared flag, which the general page raises too. The sheet's applied handler then tests the
 * flag, so several changed pages still give one call.
 */
#include "authoring/screens/document/ScreenSheet.h"

#include <memory>
#include <string>
#include <utility>

#include "authoring/screens/document/ScreenPage.h"
#include "authoring/websettings/WebPages.h"
#include "authoring/websettings/ui/WebPageWnd.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/InternetOptions.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PropertySheet.h"

namespace duvodi {

namespace {

constexpr unsigned kIdsScreenProperties = 63453;

// A web page over the screens' own settings (which fall back on the
// questionnaire's, hence the "Utiliser défaut" boxes). Applied after a
// change, its settings go into the screen copies.
class CScreenWebPage : public CWebPageWnd {
 public:
  CScreenWebPage(const websettings::SPageRules& rules, std::vector<CInternetOptions*> options,
                 std::function<void()> applied)
      : CWebPageWnd(rules, std::move(options), true), m_applied(std::move(applied)) {
    State().m_notify = [this] { SetModified(true); };
  }

 protected:
  bool OnInitDialog() override {
    CWebPageWnd::OnInitDialog();
    LoadFromOptions();
    return true;
  }
  bool OnSetActive() override {
    // The page can be made active without a sheet around it, so the index is recorded only when
    // there is one.
    if (GetSheet()) websettings::SetLastSheetPage(GetSheet()->GetActiveIndex());
    return CWebPageWnd::OnSetActive();
  }
  bool OnApply() override {
    if (State().Apply()) m_applied();
    return CWebPageWnd::OnApply();
  }

 private:
  std::function<void()> m_applied;
};

}  // namespace

void RunScreenSheet(CQuestionnaire& questionnaire, const std::vector<CEcran*>& copies,
                    bool designer, wxWindow* parent, const ScreenSheetApply& apply) {
  if (copies.empty()) return;
  // The web pages edit these, one per screen; a changed page puts them back.
  std::vector<CInternetOptions> options;
  options.reserve(copies.size());
  for (const CEcran* copy : copies) options.push_back(copy->GetWebOptions());
  // These pointers go into the vector's storage, so options must not grow from here on.
  std::vector<CInternetOptions*> targets;
  for (CInternetOptions& o : options) targets.push_back(&o);

  bool changed = false;
  platform::ui::CPropertySheet sheet(platform::strings::LoadString(kIdsScreenProperties), parent,
                                     websettings::LastSheetPage());
  CScreenPage general(questionnaire, copies, [&](const std::vector<CEcran*>&) { changed = true; });
  sheet.AddPage(&general);
  // The sheet is given raw page pointers; holding each page by unique_ptr keeps its address fixed
  // while this vector grows.
  std::vector<std::unique_ptr<CScreenWebPage>> web;
  for (const websettings::SPageRules* rules : websettings::ScreenWebPages(designer)) {
    web.push_back(std::make_unique<CScreenWebPage>(*rules, targets, [&] {
      for (std::size_t i = 0; i < copies.size(); ++i) copies[i]->SetWebOptions(options[i]);
      changed = true;
    }));
    sheet.AddPage(web.back().get());
  }
  sheet.SetAppliedHandler([&] {
    if (!changed) return;
    // Cleared before the call, so pressing Apply and then OK with no further edit delivers the
    // copies once, not twice.
    changed = false;
    apply(copies);
  });
  sheet.DoModal();
}

}  // namespace duvodi
