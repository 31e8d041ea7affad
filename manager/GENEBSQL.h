#pragma once
// Scheduled nightly backups of a list of databases, as five weekday jobs of
// the server's agent or as one daily task of the user's crontab that starts
// the backup runner, and the restore of a database from one of its backup
// files. Settings in the INI section "Backup MS SQL Server".
#include "platform/ui/TForm.h"

#include <QString>
#include <QStringList>

class QGroupBox;
class QPlainTextEdit;
class QRadioButton;
class TADOQuery;
class TButton;
class TEdit;
class TLabel;
class TListBox;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TTabSheet;

// --- The daily task of the user's crontab, shared with the status task form ---
// The installation's program of key Clave of section "Aplicaciones" (Defecto
// when missing); a name without a folder is the one beside this program.
QString ProgramaInstalacion(const QString& Clave, const QString& Defecto);
// Raises Exception unless Usuario ("DOMINIO\usuario" or "usuario") is the
// login running this program and Programa an executable file.
void ComprobarTareaDiaria(const QString& Usuario, const QString& Programa);
// Replaces the task Nombre with one that runs Programa with Argumentos daily
// at Hora (a time text), after ComprobarTareaDiaria; the password is never
// needed. Raises Exception with the reason.
void ProgramarTareaDiaria(const QString& Nombre, const QString& Hora, const QString& Usuario, const QString& Programa,
                          const QStringList& Argumentos);
// "·" for the lines of a memo in the INI file, and back.
QString LineasAIni(const QString& Texto);
QString IniALineas(const QString& Valor);

class TfGENEBSQL : public TForm {
    Q_OBJECT
public:
    explicit TfGENEBSQL(TComponent* owner = nullptr);
    ~TfGENEBSQL() override;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* PagCopiaSeguridad = nullptr;
    TTabSheet* PagRestaurar = nullptr;
    QPlainTextEdit* edBasesDatos = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* AgregartodaslasBasesdeDatos1 = nullptr;
    TEdit* edHoraInicio = nullptr;
    TEdit* edUbicacionArchivosCopia = nullptr;
    QGroupBox* GestorTareaCopia = nullptr;
    QRadioButton* AgenteSQLServer = nullptr;
    QRadioButton* TareaProgramadaWindows = nullptr;
    TLabel* lbUsuarioWindows = nullptr;
    TEdit* edUsuarioWindows = nullptr;
    TLabel* lbPasswordWindows = nullptr;
    TEdit* edPasswordWindows = nullptr;
    // Shown on the embedded engine, which has no agent.
    TLabel* lbSinAgente = nullptr;
    TButton* pbEjecutar_CrearCopiaSeguridad = nullptr;
    TListBox* edBasesDatosRestaurar = nullptr;
    TListBox* edCopiasSeguridad = nullptr;
    TButton* pbEjecutar_RestaurarCopiaSeguridad = nullptr;
    TButton* pbSalir = nullptr;
    TButton* pbAyuda = nullptr;
    TADOQuery* Query = nullptr; // on msdb, no time-out

    void LeerConfiguracionCopias();
    void GrabarConfiguracionCopias();
    // The time and, for the scheduled task, the blank user or password question.
    bool ValidacionOK();
    void CrearTareaAgenteSQL();
    void CrearTareaProgramadaWindows();

    // The memo's database names, empty lines left out.
    QStringList BasesDatos() const;
    // The backup file of a database and weekday ("Lunes" ...).
    static QString NombreArchivoCopia(const QString& Carpeta, const QString& BaseDatos, const QString& Dia);
    // The agent statements of one weekday's job (1 Monday .. 5 Friday).
    static QStringList SentenciasAgenteSQL(int Dia, const QStringList& BasesDatos, const QString& Carpeta,
                                           const QString& HoraInicio);
    // The backup runner's configuration: the connection string with its
    // password scrambled, then one backup statement per database ("DiaSemana"
    // stands for the day).
    static QString ConfiguracionCopias(const QString& ConexionTexto, const QStringList& BasesDatos,
                                       const QString& Carpeta);
    // The runner and its configuration file (beside it, ".cfg" added).
    static QString EjecutableCopias();
    static QString ArchivoConfiguracionCopias();

public slots:
    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void PageControl1Change(TComponent* Sender);
    void GestorTareaCopiaClick(TComponent* Sender);
    void AgregartodaslasBasesdeDatos1Click(TComponent* Sender);
    void pbEjecutar_CrearCopiaSeguridadClick(TComponent* Sender);
    void edBasesDatosRestaurarClick(TComponent* Sender);
    void pbEjecutar_RestaurarCopiaSeguridadClick(TComponent* Sender);
    void pbSalirClick(TComponent* Sender);
};
