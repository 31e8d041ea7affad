#pragma once
// Qt's own texts (standard buttons, file, colour, font and print dialogs)
// in the program's interface language.
#include <QString>

// Installs Qt's translation for the language: empty is the installation's
// Spanish; a code ("EN", "fr") or a language name ("English", "Français").
// A language Qt has no translation for keeps Spanish. Replaces what an
// earlier call installed. False when not even Spanish could be loaded.
bool InstallQtTranslation(const QString& Language);
