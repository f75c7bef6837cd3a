#pragma once

class QCoreApplication;

// Qt's own Portuguese (Brazil) texts for standard buttons and dialogs
// ("Sim", "Não", "Cancelar"), shared by both programs.
class QtTranslations
{
public:
    // Loads qtbase_pt_BR from Qt's translations folder and installs it on the
    // application. False when the catalogue is not installed (the texts then
    // stay in English); never fails otherwise.
    static bool install(QCoreApplication& app);

private:
    QtTranslations() = delete;
};
