#include "mailer/editor/TipOfDay.h"

#include <fstream>
#include <iterator>

#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"

namespace postrel {

namespace {
const char* const kFrench[] = {
    "Vous avez la possibilité de mettre à jour votre base de données durant l'envoi de mails. || Voir dans les options de configurations.",
    "Par défaut à la création d'un nouveau mail,|vous pouvez choisir si son format sera en brut ou en html.",
    "Vous avez la possibilité de supprimer toutes les balises HTML (reconnues) en un clic de souris. ||Dans le menu Edition sélectionnez \"Supprimer toutes les balises\".",
    "Vous pouvez fusionner les informations de la base de données avec le sujet, le texte du mail et même avec les pièces-jointes.||Faites-un clic droit dans la liste des champs de la base et sélectionnez le type de fusion.",
    "De même que les fusions de la base de données avec le texte, vous avez la possibilité de générer des pièces jointes dynamiques. ||Faites un clic droit sur la pièce jointe et sélectionnez \"Pièce jointe dynamique\".",
    "Vous avez la possibilité de visualiser votre mail dans votre client courrier par défaut.||Cliquez sur \"Visualiser l'email(*.eml)\" dans le menu Affichage.",
    "Il est possible de supprimer les anciens fichiers temporaires générés par Postrel.||Cliquez sur \"Supprimer les fichiers temporaires\" dans le menu Zuzevi.",
    "Vous pouvez modifier l'apparence de vos liens Html (Couleur, forme...) avec l'éditeur de liens.||Cliquez sur \"Présentation des liens\" dans le menu Présentation / Styles.",
    "Il est possible d'ajouter des tableaux html avec l'éditeur de tableau.||Cliquez sur \"Insérer un tableau\" dans le menu Présentation / Styles.",
    "Votre source de données pour l'envoi de mails peut-être filtrée.||Cliquez sur le bouton \"Filtrer la source\" dans l'éditeur de mails.",
    "Vous pouvez visualiser le nombre d'enregistrements non-vide que contient votre source de données.||Cliquez sur \"Tester la source de données\" dans l'éditeur de mails.",
    "Postrel sauvegarde vos informations d'en-tête du mail, ainsi que celles concernant votre source de données et vos filtres dans le fichier généré.||Cochez la case \"Enregistrer les informations d'en-tête dans le fichier HTML\" dans la fenêtre d'option.",
    "Lors de l'édition d'un tableau HTML, il vous est possible d'attribuer des propriétés et couleurs différentes pour chaque cellule.",
    "Vous pouvez exporter et importer vos présentation de tableaux.||Cliquez sur \"Bibliothèque\" dans le menu Fichier ou cliquez sur l'icone correspondante à votre choix.",
    "Il est possible de programmer un envoi de mails en automatique.||Cliquez sur \"Envoi automatique\" dans l'éditeur de mail, puis sélectionnez la date et l'heure d'envoi.",
    "Il est possible en langage HTML de mettre des commentaires (texte non-visible à l'écran).||Mettez vos commentaires entre \"<!--\" et \"-->\"||Exemple : <!--Ceci est un commentaire-->",
    "Vous avez la possibilité d'ajouter vos propres balises HTML dans la bibliothèque de balises.||Cliquez sur \"Bibliothèque de balises\" dans le menu Zuzevi, ou sur le bouton \"Bibliothèque de balises\" dans l'éditeur de mails.",
    "A tout moment, vous pouvez visualiser l'état de votre connexion à votre serveur SMTP.||Double-cliquez sur l'icone en bas à droite dans votre barre d'état.",
    "Vous pouvez mettre l'application Postrel en fond de tâche.||Cliquez sur \"Fond de tâche\" dans le menu Fichier.||Pour visualiser de nouveau l'application, double-cliquez sur l'icone Postrel à coté de l'horloge Windows.",
    "Il est possible de soumettre un message de confirmation de réception avec le mail.||Cochez la case \"Accusé de réception\" dans l'éditeur de mails.",
    "Vous pouvez affecter un caractère d'urgence à votre mail.||Sélectionnez le niveau d'urgence dans la liste des priorités de l'éditeur de mails.",
};
const char* const kEnglish[] = {
    "You can to updating your database during sending. || Check this case in Set-up option.",
    "When creating a new mail, you can choose if its format will be raw text or html.",
    "You can delete all the HTML know Tags with a mouse click.||In the edit menu select \"Delete all tags\".",
    "You can merge the informations that the database contains with the subject, the mail body and also the attachments.||Right click on database fields list  and select the type of merging.",
    "As the mergings of the database with the text, you can generate dynamic attachement.||Right click on attachment and select \"Dynamic attachment\".",
    "You can visualise you mail in your Default Mail client.||Click on \"View Email(*.eml)\" in the menu View.",
    "It is possible to delete old temp files that have been generate by Postrel.||Click on \"Delete temporary files\" in the menu Tools.",
    "You can modify the apperance of you Html Links (Color, form) with the link editor.||Click on \"Link presentation\" in the menu Presentation/Styles.",
    "It is possible to add html table with the table editor.||Click on \"Insert table\" in the menu Presentation/Styles.",
    "You database source  for mail sending can be filtered.||Click on the button \"Filter the data source\" in the Mail Editor.",
    "You can view the number of non-empty records that contains your database.||Click on \"Test data source\" in the mail editor.",
    "Postrel saves your mail header informations, as well as the those concerning the Data Source and filters in the generated file.||Check case \"Save header informations in the HTML file\" in the option window.",
    "While editing an HTML Table, you can set up properties and different colors for each cells.",
    "You can export and import your tables presentation.||Click on \"Library\" in the menu File or click on the icon matching your choice.",
    "It is possible to program an automatic mail sending.||Click on \"Automatic sending\" in the mail editor, then select the date and hour of the sending.",
    "It is possible in HTML language to add comments (non visible text).||Place your comments between \"<!--\" and \"-->\"||Exemple : <!--This is a comment-->",
    "You can add your own HTML tag to the Tags library.||Click \"Tags library\" in the tools menu, or on the button \"Tags library\" in the mails editor.",
    "At any time, you can visualise the state of the connection with the SMTP server.||Double-click on the icon on the bottom right in the status bar.",
    "You can set the Postrel application in Hidden Task mode. ||Click on \"Hidden task\" in the menu File.||In order to bring back the application, double-click on the icon Postrel near the Windows clock.",
    "It is possible to submit a received confirmation message with the mails.||Check case \"Read receipt\" in the mail editor.",
    "You can set a priority level to your mails.||Select the priority level in the priority list in the mails editor.",
};
}  // namespace

bool WriteDefaultTips(const std::string& path, int language, std::string* error) {
  std::string text;
  for (const char* tip : language == 1 ? kEnglish : kFrench) {
    std::string ansi;
    platform::encoding::Utf8ToAnsi(tip, ansi);
    text += ansi + "\r\n";
  }
  return platform::files::WriteFileAtomic(path, text, error);
}

std::vector<std::string> BuiltInTips(int language) {
  std::vector<std::string> tips;
  for (const char* tip : language == 1 ? kEnglish : kFrench) tips.emplace_back(tip);
  return tips;
}

bool TipsFileNeedsWriting(const std::string& path, int language) {
  const std::vector<std::string> tips = ReadTips(path);
  if (tips.empty()) return true;
  // the other language's own list, never edited: the user changed language
  return tips == BuiltInTips(language == 1 ? 0 : 1);
}

std::vector<std::string> ReadTips(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(kMaxTipBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  std::vector<std::string> tips;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    tips.push_back(platform::encoding::AnsiToUtf8(line));
    start = end + 1;
  }
  return tips;
}

std::string TipText(const std::string& tip) {
  std::string text;
  for (char c : tip) text += c == '|' ? std::string("\r\n") : std::string(1, c);
  return text;
}

int NextTip(int current, int count) { return count <= 0 || current >= count - 1 ? 0 : current + 1; }
int PreviousTip(int current, int count) { return count <= 0 ? 0 : current <= 0 ? count - 1 : current - 1; }

}  // namespace postrel
