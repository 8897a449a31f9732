#pragma once
// Qt's own dialogs (file, colour, font, print) and the standard buttons of
// message boxes speak the tool's language: Qt's Russian translations are
// installed in the application at start.
#include <QString>

class QCoreApplication;
class QTranslator;

// Loads Qt's Russian translations from Qt's translations folder (or from
// folder, when given) and installs them in app, which owns the translator.
// Returns it, or null, quietly, when the translations are not installed: Qt's
// dialogs then stay in English and nothing else changes.
QTranslator* InstallQtTranslations(QCoreApplication& app, const QString& folder = QString());
