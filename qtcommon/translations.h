// Qt's own texts (standard buttons, file and message dialogs, context
// menus of edits) in the user's language, so that a Russian desktop shows
// "Отмена" beside the programs' Russian texts instead of "Cancel".
#pragma once

class QApplication;

namespace qtc {

// Loads Qt's translations for the default locale (the user's, unless a
// program or test set another) and installs them in `app`; call it from
// main right after the application object is made. False when there are
// none for that language (English needs none), which is no error.
bool InstallTranslations(QApplication& app);

}  // namespace qtc
