// Qt's own texts (file dialogs, context menus, standard buttons) in Turkish: the
// translations Qt ships for its own widgets, loaded once at start.
#pragma once

class QCoreApplication;

namespace kuta::ui {

// Loads Qt's Turkish translation of its own texts (qtbase_tr) from Qt's translation
// folder and installs it on the application. False when it is not installed on the
// machine; Qt's texts then stay in English.
bool installQtTranslations(QCoreApplication& app);

} // namespace kuta::ui
