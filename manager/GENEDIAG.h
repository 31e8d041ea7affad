#pragma once
// The installation diagnostics: a holder for DiagnosticoInstalacionOK,
// which the frame calls at start-up by class name. It looks for settings
// the suite needs on this machine and on the database server, and shows
// the anomalies found in one report.
#include "platform/rtl/DateTime.h"
#include "platform/ui/TForm.h"

#include <QString>

class TfGENEDIAG : public TForm {
    Q_OBJECT
public:
    explicit TfGENEDIAG(TComponent* owner = nullptr);
    ~TfGENEDIAG() override;

    // Opciones holds the groups to check: "Configuracion", "RegistroDLL",
    // "MotorBaseDatos". True when nothing was found; otherwise the report
    // has been shown and the result is false.
    Q_INVOKABLE bool DiagnosticoInstalacionOK(const QString& Opciones);
    // The embedded browser needs no registry values on this system.
    Q_INVOKABLE void RegistrarBrowser(const QString& Opciones);

    // The report DiagnosticoInstalacionOK would show (empty: nothing found).
    static QString Informe(const QString& Opciones);
    // The line of each database of BasesDatos ("·"-separated) whose newest
    // "<database>_*.bak" in Carpeta (or below it) is more than a day older
    // than Hoy's date; each line ends with CR LF.
    static QString LineasCopiasSeguridad(const QString& Carpeta, const QString& BasesDatos, TDateTime Hoy);

public slots:
    void FormActivate(TComponent* Sender);
};

inline TfGENEDIAG* fGENEDIAG = nullptr;
