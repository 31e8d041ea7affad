#pragma once
// The central data module. Its services that work without an instance (the
// frame calls them before the module is created) are static.
#include "platform/component/TComponent.h"
#include "platform/rtl/TStringList.h"

#include <QObject>
#include <QString>

class TField; // form configuration

class TModuloDatos : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TModuloDatos(TComponent* owner = nullptr);
    ~TModuloDatos() override;

    // ClaveTexto (a Spanish text) in language Idioma (empty: IdiomaAplicacion),
    // with every "$" + name of Valores (Name=Value lines) replaced by its value.
    static QString GetMsgIdioma(const QString& ClaveTexto, const QString& Valores, const QString& Idioma);

    // --- What the form configuration uses (ModuloDatos_Formularios.cpp) ---
    // The name as used in SQL: unchanged with "dbo." in it, or for a working
    // table when AliasBaseDatosTemporales holds "\" or ":"; else "dbo." + name.
    static QString NombreTablaReal(const QString& NombreTabla);
    // Text handlers of time and date fields: a bare hour gets ":00:00" (an
    // empty text "00:00:00"); the zero date and dates of 1899 show nothing
    // (a time of day shows only its time).
    static void SetTextHora(TField* Sender, const QString& Text);
    static void GetTextHora(TField* Sender, QString& Text, bool DisplayText);
    static void GetTextFecha(TField* Sender, QString& Text, bool DisplayText);
    // Users and rights come with the login. Until then no right is known, so
    // access is "Ninguno", and a user's settings are those written in this
    // run (ValorPorDefecto when missing or empty).
    QString TipoAccesoPrograma(const QString& CodUsuario, const QString& TituloPrograma, const QString& Opciones);
    static QString LeerConfiguracionUsuario(const QString& CodUsuario, const QString& NombreVariable,
                                            const QString& ValorPorDefecto);
    static void GrabarConfiguracionUsuario(const QString& CodUsuario, const QString& NombreVariable,
                                           const QString& Valor);

    // --- INI files (ModuloDatos_INI.cpp); an empty file name is ArchivoINI ---
    // The value of the first line "NombreCampo=..." anywhere in the file;
    // ValorPorDefecto when missing or empty (an unreadable file is empty).
    static QString LeerValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreCampo,
                                       const QString& ValorPorDefecto);
    // The key of the section; ValorPorDefecto when missing or empty.
    static QString LeerValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreSeccion,
                                       const QString& NombreCampo, const QString& ValorPorDefecto);
    // Writes the key (a new section after an empty line; a new file holds
    // the section and the key). Raises the file's error when it cannot be written.
    static void GrabarValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreSeccion,
                                      const QString& NombreCampo, const QString& Valor);
    // Every section line preceded by an empty line; no empty line at the start.
    static QString NormalizarArchivoINI(const QString& Datos);

    // --- SQL statements (ModuloDatos_SQL.cpp) ---
    // Runs one statement on the frame's connection NombreDatabase ("Database"
    // or empty, "DatabaseGeneral", "DatabaseAlt"; "master" is the company's),
    // or on the database of that name ("?" + catalog: a private connection).
    // A SELECT or WITH (any statement with "Query" in Opciones) answers its
    // rows: fields joined by "|", rows by CR LF, no final CR LF unless
    // "NoEliminarUltimoCRLF"; others answer the empty text. A failure answers
    // "Error. No es posible ejecutar la sentencia SQL. Motivo: " and the
    // engine's text, shown to the user unless "Silenciosa". Raises nothing.
    static QString EjecutarSentenciaSQL(const QString& SentenciaSQL, const QString& NombreDatabase,
                                        const QString& Opciones);

    // --- Incidents (ModuloDatos_Incidencias.cpp) ---
    // Records an incident of the application in the general database;
    // nothing with NivelCapturaIncidencias "Ninguno". An incident that cannot
    // be stored shows a warning and the caller goes on.
    static void GeneracionIncidenciaAplicacion(const QString& Descripcion, const QString& Condiciones,
                                               QObject* Sender);

    // --- Tables created on demand (ModuloDatos_CreacionTablas.cpp) ---
    // The part after the last "." of a table name (the whole name without one).
    static QString NombreTablaOriginal(const QString& NombreTabla);
    // The registered short name (table NOMBTTEM of the general database) of
    // working table NInstancia of a form or data module: at most 20 characters.
    static QString NombreTablaTemporal(QObject* Sender, int NInstancia);
    // Creates, from the structure files, the tables named after FROM, JOIN,
    // UPDATE, INTO and DELETE FROM that the target database lacks; true when
    // the last creation attempted succeeded or none was needed.
    static bool CreacionTablasSentenciaSQL(const QString& SentenciaSQL, const QString& NombreDataBase);
};

inline TModuloDatos* ModuloDatos = nullptr;

// The translation cache: lines of a Spanish text, "=" and its translation
// into the language of the run (the frame creates it empty).
inline TStringList CacheTraducciones;
