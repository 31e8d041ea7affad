#pragma once
// Database-structure update: the wizard that backs the databases up, may
// change their collation, rebuilds the chosen tables of each database to the
// merged structure text keeping their rows (one transaction per table) and
// creates the tables a database lacks, logging progress and errors. It runs
// modally while the data module does not exist, or driven unshown.
#include "platform/db/SqlResult.h"
#include "platform/ui/TForm.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class TADOConnection;
class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TListBox;
class TPageControl;
class TRichEdit;
class TTabSheet;

class TfGENEACTS : public TForm {
    Q_OBJECT
public:
    explicit TfGENEACTS(TComponent* owner = nullptr);
    ~TfGENEACTS() override;

    TPageControl* PageControl;
    TTabSheet* PagCopiaSeguridad;
    TTabSheet* PagInstrucciones;
    TTabSheet* PagSeleccion;
    TTabSheet* PagActualizacion;
    TTabSheet* PagFinalizacion;
    TCheckBox* RealizarCopiaSeguridad;
    TEdit* DirectorioCopiaSeguridad;
    TButton* pbExaminar_1;
    TCheckBox* EliminarCopiasAnteriores;
    TEdit* ActualizarDesdeFecha;
    TEdit* NombreArchivoCfg;
    TButton* pbExaminar_2;
    TCheckBox* IncluirArchivoCfgEspecial;
    TEdit* NombreArchivoCfgEspecial;
    TButton* pbExaminar_3;
    TCheckBox* IncluirArchivosCfgComplementarios;
    TEdit* NombresArchivosCfgComplementarios;
    TButton* pbExaminar_4;
    TCheckBox* ActualizarLenguajeIntercalacion;
    TCheckBox* ActualizarComandos;
    // Whether the dated "SQL" lines run after the rebuild, and from which
    // date ("Inicio" or any text that is not a date: all of them).
    TCheckBox* AjustarSentenciasSQL;
    TEdit* ActualizarDesdeFechaSQL;
    TCheckBox* CrearTriggers;
    TListBox* ListaBasesDatos;
    TListBox* ListaTablas;
    TButton* pb_Mapeado;
    TButton* pb_Actualizar;
    TRichEdit* MemoProgreso;
    TRichEdit* ListaErrores;
    TButton* pb_Imprimir;
    TButton* pb_VerErrores;
    TButton* pb_Salir;

    // The checks of a page before moving on (messages as they fail).
    bool ValidarPaso(TTabSheet* Pagina);
    void CargarListaBasesDatos();
    void CargarListaTablas();
    void CargarListaMapeado();
    // The merged structure text of the files named on the instructions page.
    QString ArchivoCfgActual() const;
    void CopiaSeguridadBaseDatos(const QString& BaseDatos);
    void CambiarIntercalacionBaseDatos(const QString& BaseDatos);

public slots:
    void pbSiguienteClick(TComponent* Sender);
    void pbAnteriorClick(TComponent* Sender);
    void pbCancelarClick(TComponent* Sender);
    void pb_SalirClick(TComponent* Sender);
    void pb_ActualizarClick(TComponent* Sender);
    void pb_MapeadoClick(TComponent* Sender);
    void pb_ImprimirClick(TComponent* Sender);
    void pb_VerErroresClick(TComponent* Sender);
    void RealizarCopiaSeguridadClick(TComponent* Sender);
    void IncluirArchivoCfgEspecialClick(TComponent* Sender);
    void IncluirArchivosCfgComplementariosClick(TComponent* Sender);
    void ActualizarLenguajeIntercalacionClick(TComponent* Sender);
    void pbExaminar_1Click(TComponent* Sender);
    void pbExaminar_2Click(TComponent* Sender);
    void pbExaminar_3Click(TComponent* Sender);
    void pbExaminar_4Click(TComponent* Sender);

public:
    // Every statement runs on this connection (the general database's),
    // preceded by "USE [D]; ".
    TADOConnection* Conexion = nullptr;
    // The general database's name: its tables are the general ones.
    QString BaseDatosGeneral;
    // The merged structure text the tables are rebuilt and created to.
    QString ArchivoCfg;
    // The tables chosen for the rebuild, in order.
    QStringList TablasSeleccionadas;
    // Mapping lines "TABLA=CampoViejo,CampoNuevo", maybe behind a "(*...)" prefix.
    QStringList ListaMapeado;

    // What the run wrote: every progress line, and the lines that were errors.
    QStringList Progreso;
    QStringList Errores;
    QStringList Avisos;

    void RegistrarLineaProgreso(const QString& Linea);
    // Runs the statement in the database; false, with an "ERROR:" line
    // unless Opciones holds "SinMensaje", when it fails.
    bool EjecutarSentencia(const QString& BaseDatos, const QString& Sentencia, const QString& Opciones = QString());
    // The rows of a query in the database; nothing (and an "ERROR:" line
    // unless "SinMensaje") when it fails.
    std::optional<SqlResult> AbrirConsulta(const QString& BaseDatos, const QString& Sentencia,
                                           const QString& Opciones = QString());

    void EjecutarActualizacionTablas(const QString& BaseDatos);
    void EjecutarCreacionTablas(const QString& BaseDatos);
    // The product's SQL objects of the command scripts, dropped and made again.
    void EjecutarActualizacionComandos(const QString& BaseDatos);
    // The image trigger of BLOBTAB and the access-log triggers (companies only).
    void EjecutarCreacionTriggers(const QString& BaseDatos);

    // The statements of a command script: "--" lines dropped, one statement
    // from each CREATE or ALTER of an object to the next.
    static QStringList SentenciasComandos(const QString& Texto);
    // The name of the object a command statement makes.
    static QString NombreObjetoComando(const QString& Sentencia);
    // A command statement as it runs: the general database's marker taken
    // out (General says it was there), CREATE made ALTER for an object in
    // Replicados (upper case), Nombre its object's name.
    static QString SentenciaComando(const QString& Sentencia, const QStringList& Replicados, bool& General,
                                    QString& Nombre);
    // The delete, insert and update triggers that log a table's changes in
    // REGACCES, from the table's structure lines.
    static QStringList TriggersRegistroAccesos(const QString& Tabla, const QString& Estructura);
    // The trigger that writes BLOBTAB's image back so replication sends it.
    static QString TriggerImagenBLOBTAB(bool SQLServer2000);
    void DeshacerTransaccion(const QString& BaseDatos, const QString& Tabla);

    // The date of an "SQL" line's date text ("yyyymmdd", "yymmdd", "ymmdd";
    // longer texts cut to 8); a null date, after a warning, for any other.
    QDate FechaLineaSQL(const QString& Texto);

    // "[name]" with "]" doubled: database names reach USE as identifiers.
    static QString IdentificadorBaseDatos(const QString& Nombre);

private:
    void CrearControles();
    void MostrarPagina(int Indice);
    // The backups this run wrote, kept when the old ones are deleted.
    QStringList m_copiasRealizadas;
    QString m_ultimoError;
    bool EsBaseDatosGeneral(const QString& BaseDatos) const;
    // The objects of the database published for replication (upper case).
    QStringList ObjetosReplicados(const QString& BaseDatos);
    // The table's lines of the merged text with the installation's user fields.
    QString EstructuraTabla(const QString& Tabla);
};

inline TfGENEACTS* fGENEACTS = nullptr;
// The last run's progress and, after a line break, its errors; callers
// clear it before a run.
inline QString MensajeActualizacionBD;
