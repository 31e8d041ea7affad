#pragma once
// Users for the tests: the frame's connections on the embedded engine in a
// folder of the test (EMPRESA1 for the company, GENERAL), table USUARIO, the
// data module created on them, and the messages of the frame recorded with
// scripted answers to its questions.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"

#include <QPasswordDigestor>
#include <QStringList>
#include <memory>

// "tipo|texto" of each message; questions ("P", "C") take the answers in turn
// (none left: a cancelled question).
inline QStringList mensajesUsuarios;
inline QStringList respuestasUsuarios;

// A question is recorded with its proposed answer: "P|texto|propuesta".
inline void ResponderMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajesUsuarios << Tipo + "|" + Texto + (Tipo == "P" ? "|" + Respuesta : QString());
    if (Tipo == "P" || Tipo == "C")
        Respuesta = respuestasUsuarios.isEmpty() ? QString() : respuestasUsuarios.takeFirst();
    else
        Respuesta.clear();
}

// A password in the stored form with few iterations, so tests stay quick.
inline QString HashRapido(const QString& clave, const QByteArray& sal = "sal-de-la-prueba")
{
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, clave.toUtf8(), sal, 1000, 32);
    return "pbkdf2-sha256$1000$" + QString::fromLatin1(sal.toBase64()) + "$" + QString::fromLatin1(hash.toBase64());
}

// Plain message boxes recorded with the frame's messages: "simple|texto".
class DialogosUsuarios : public TDialogos {
public:
    DialogosUsuarios() : anteriores(SetDialogos(this)) {}
    ~DialogosUsuarios() override { SetDialogos(anteriores); }
    void MostrarMensaje(const QString& Texto) override { mensajesUsuarios << "simple|" + Texto; }

private:
    TDialogos* anteriores;
};

class EntornoUsuarios {
public:
    // Marco: a frame owned by Application(), without connections yet.
    // Crear false: the databases of the folder are there already (another
    // program of the test made them).
    EntornoUsuarios(TfGENEINIC& Marco, const QString& Carpeta, bool Crear = true) : marco(Marco), carpeta(Carpeta)
    {
        RegisterSqliteProvider();
        SetSqlDateFormat("mm/dd/yyyy");
        directorioAnterior = DirectorioTrabajo;
        DirectorioTrabajo = QStringLiteral(QUORIX_FIXTURES "/../../installation/"); // structure files
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &ResponderMensaje;
        mensajesUsuarios.clear();
        respuestasUsuarios.clear();
        if (Crear) {
            TKVODatabase master;
            Configurar(master, "master");
            master.Open();
            master.Execute("CREATE DATABASE EMPRESA1");
            master.Execute("CREATE DATABASE GENERAL");
        }
        Conexion("Database", "EMPRESA1");
        Conexion("DatabaseGeneral", "GENERAL");
        auto* ado = new TADOConnection(&marco);
        ado->SetName("ADOConnection");
        ado->SetConnectionString(marco.ConexionKVO("Database")->GetConnectionString());
        ado->Open();
        if (Crear)
            Sql("CREATE TABLE USUARIO (Codigo VARCHAR(50) NOT NULL, Nombre VARCHAR(40) DEFAULT '', "
                "Categoria VARCHAR(20) DEFAULT '', ClaveAcceso VARCHAR(255) DEFAULT '', "
                "CodigoUsuarioPerfil VARCHAR(50) DEFAULT '', Empresas TEXT DEFAULT '', "
                "ProgramasNoAccesibles TEXT DEFAULT '', ProgramasSoloLectura TEXT DEFAULT '', "
                "ProgramasActivos TEXT DEFAULT '', Favoritos TEXT DEFAULT '', Configuracion TEXT DEFAULT '', "
                "CONSTRAINT USUARIO_Clave1 PRIMARY KEY (Codigo))");
    }
    ~EntornoUsuarios()
    {
        modulo.reset();
        ServicioMensaje = servicioAnterior;
        DirectorioTrabajo = directorioAnterior;
        CodigoUsuarioActual.clear();
        ClaveAccesoUsuarioActual.clear();
        ListaCamposNoVisiblesUsuario.clear();
        CodigoUsuarioParametro.clear();
        ClaveUsuarioParametro.clear();
        AutenticacionWindows = false;
        ModuloDatosCreado = false;
        ListaQuorixERPMAP.Clear();
        SetSqlDateFormat(QString());
    }

    // The data module, as the program creates it once the frame is up.
    void CrearModulo()
    {
        modulo = std::make_unique<TModuloDatos>(Application());
        mensajesUsuarios.clear();
    }

    void Alta(const QString& Codigo, const QString& Categoria, const QString& Clave = QString(),
              const QString& Perfil = QString())
    {
        Sql("INSERT INTO USUARIO (Codigo, Nombre, Categoria, ClaveAcceso, CodigoUsuarioPerfil) VALUES (" +
            EntrecomillarSQL(Codigo) + ", " + EntrecomillarSQL("Nombre de " + Codigo) + ", " +
            EntrecomillarSQL(Categoria) + ", " + EntrecomillarSQL(Clave) + ", " + EntrecomillarSQL(Perfil) + ")");
    }
    void Fijar(const QString& Codigo, const QString& Columna, const QString& Valor)
    {
        Sql("UPDATE USUARIO SET " + Columna + " = " + EntrecomillarSQL(Valor) + " WHERE Codigo = " +
            EntrecomillarSQL(Codigo));
    }
    // A column of a row as stored, each CR LF shown as "|".
    QString Columna(const QString& Codigo, const QString& Columna) const
    {
        return Sql("SELECT " + Columna + " FROM USUARIO WHERE Codigo = " + EntrecomillarSQL(Codigo))
            .replace("\r\n", "|");
    }
    static QString Sql(const QString& Sentencia, const QString& Base = "DatabaseGeneral")
    {
        return TModuloDatos::EjecutarSentenciaSQL(Sentencia, Base, "");
    }

    // The company's TEXTO with the one text "PIE".
    static void TablaTextos()
    {
        Sql("CREATE TABLE TEXTO (Codigo VARCHAR(20) NOT NULL PRIMARY KEY, Descripcion VARCHAR(60), Texto TEXT, "
            "Tipo VARCHAR(20))",
            "Database");
        Sql("INSERT INTO TEXTO (Codigo, Descripcion, Texto, Tipo) VALUES ('PIE', 'Pie', 'Gracias por su confianza', '')",
            "Database");
    }

    std::unique_ptr<TModuloDatos> modulo;

private:
    void Configurar(TKVODatabase& Db, const QString& Catalogo)
    {
        Db.Params().SetText("DRIVER NAME=SQLite\r\nSERVER NAME=" + carpeta + "\r\nDATABASE NAME=" + Catalogo + "\r\n");
    }
    void Conexion(const QString& Nombre, const QString& Catalogo)
    {
        auto* db = new TKVODatabase(&marco);
        db->SetName(Nombre);
        Configurar(*db, Catalogo);
        db->FormatoFechaSQL = "mm/dd/yyyy";
        db->Open();
    }

    DialogosUsuarios dialogos;
    TfGENEINIC& marco;
    QString carpeta;
    QString directorioAnterior;
    TServicioMensaje servicioAnterior = nullptr;
};
