#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TScreen.h"

#include "MensajesPrueba.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString CRLF = "\r\n";

// What the detail viewer was asked to show.
QStringList detalles;

class TfGENEDETAPrueba : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TfGENEDETAPrueba(TComponent* owner) : QObject(nullptr), TComponent(this, owner) {}
    Q_INVOKABLE void MostrarDetalle(const QString& Texto, const QString& Titulo, const QString& Opciones)
    {
        detalles << Titulo + "|" + Texto + "|" + Opciones;
    }
};

// The dialog of a template: what it was given, and the answer it returns.
QString parametrosDialogo, respuestaDialogo;
QString DialogoPrueba(const QString& Parametros, const QString& Datos)
{
    parametrosDialogo = Parametros + "#" + Datos;
    return respuestaDialogo;
}

// The record search: the options it was given and the code it picks.
QString opcionesBusqueda;
Variant eleccionBusqueda;
bool BusquedaPrueba(const QString& Tabla, int, const QString&, const QString& PorDefecto, const QString&,
                    Variant& Valores)
{
    opcionesBusqueda = Tabla + "|" + PorDefecto;
    Valores = eleccionBusqueda;
    return !Valores.IsNull();
}

// A message box that translates what it shows, as the frame's does.
void MensajeTraducido(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisos << Tipo + "|" + TModuloDatos::GetMsgIdioma(Texto, QString(), QString());
    Respuesta.clear();
}

// A data folder with GENERAL and EMPRESA1, the frame with its connections
// open on them, and the installation's structure file, so TXIDIOMA and
// TEXTO are created the first time they are used.
class Traducciones : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterSqliteProvider();
        SetSqlDateFormat("mm/dd/yyyy");
        GradoSilencioProceso.clear();
        avisos.clear();
        detalles.clear();
        AliasBaseDatosGeneral = "GENERAL";
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        IntercalacionBaseDatosGeneral.clear();
        CacheTraducciones.Clear();
        IdiomaAplicacion = "English";

        for (const char* base : {"GENERAL", "EMPRESA1"}) {
            TADOConnection master;
            master.SetConnectionString(Cadena("master"));
            master.Open();
            master.Execute(QString("CREATE DATABASE ") + base);
        }
        marco = new TfGENEINIC(Application());
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        general = Conexion("DatabaseGeneral", "GENERAL");
        Conexion("Database", "EMPRESA1");
        // no user fields: the tables are created as the structure file has them
        TModuloDatos::EjecutarSentenciaSQL("CREATE TABLE CAMPOUSR (NombreTabla VARCHAR(20), OrdenCampo SMALLINT, "
                                           "NombreCampo VARCHAR(25), TipoCampo VARCHAR(15), LongitudCampo SMALLINT, "
                                           "NombreTablaConexion VARCHAR(20))",
                                           "DatabaseGeneral", "");

        const QList<QPair<QString, QString>> ingles = {
            {"Aceptar", "Accept"},
            {"Código", "Code"},
            {"Cliente", "Customer"},
            {"Fecha", "Date"},
            {"de", "of"},
            {"Alta", "Registration"},
            {"QRTitulo", "Title"},
            {"Se han grabado \\X1 registros de \\X2", "\\X1 records of \\X2 have been saved"},
            {"Recibido \\X1. Gracias", "Received \\ X1. Thanks"},
            {"Accept", "WRONG"},
            {"Pulse \"Aceptar\" y 'Salir'", "Press \"Accept\" and 'Exit'"},
            {"Dos líneas\r\nde texto", "Two lines\r\nof text"},
            {"Salir", "E&xit"},
        };
        for (const auto& [clave, texto] : ingles)
            Traduccion("English", clave, texto);
        Traduccion("Français", "Aceptar", "Accepter");
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        TModuloDatos::ServicioMantenimientoRegistro = nullptr;
        OnBuscarDatosFiltrados = nullptr;
        delete marco;
        IdiomaAplicacion.clear();
        IntercalacionBaseDatosGeneral.clear();
        CacheTraducciones.Clear();
        PathBaseDatosGeneral.clear();
        AliasBaseDatosGeneral.clear();
        SetSqlDateFormat(QString());
    }

    QString Cadena(const QString& catalogo) const
    {
        return "Provider=SQLite;Initial Catalog=" + catalogo + ";Data Source=" + dir.path();
    }
    TKVODatabase* Conexion(const QString& nombre, const QString& catalogo)
    {
        auto* db = new TKVODatabase(marco);
        db->SetName(nombre);
        db->SetDriverName("SQLite");
        db->SetServerName(dir.path());
        db->SetDatabaseName(catalogo);
        db->Open();
        return db;
    }
    static QString Literal(QString texto) { return "'" + texto.replace("'", "''") + "'"; }
    static void Traduccion(const QString& idioma, const QString& clave, const QString& texto)
    {
        ASSERT_EQ(TModuloDatos::EjecutarSentenciaSQL("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES (" +
                                                         Literal(idioma) + ", " + Literal(clave) + ", " +
                                                         Literal(texto) + ")",
                                                     "DatabaseGeneral", "XML"),
                  "");
    }
    static void Texto(const QString& codigo, const QString& descripcion, const QString& texto, const QString& tipo)
    {
        ASSERT_EQ(TModuloDatos::EjecutarSentenciaSQL("INSERT INTO TEXTO (Codigo, Descripcion, Texto, Tipo) VALUES (" +
                                                         Literal(codigo) + ", " + Literal(descripcion) + ", " +
                                                         Literal(texto) + ", " + Literal(tipo) + ")",
                                                     "Database", ""),
                  "");
    }
    static QString Traducir(const QString& texto, const QString& valores = "", const QString& idioma = "")
    {
        return TModuloDatos::GetMsgIdioma(texto, valores, idioma);
    }

    QTemporaryDir dir;
    TfGENEINIC* marco = nullptr;
    TKVODatabase* general = nullptr;
    TServicioMensaje servicioAnterior = nullptr;
    MensajesSimples simples;
};

} // namespace

TEST_F(Traducciones, CasosDeTraduccion)
{
    struct Caso {
        QString clave, valores, idioma, esperado;
    };
    const QList<Caso> casos = {
        {"Aceptar", "", "", "Accept"},
        // a caption's hot key: the translator's own, else on the first
        // letter when it was there, else on the same letter, else the first
        {"&Aceptar", "", "", "&Accept"},
        {"  Acep&tar ", "", "", "Accep&t"},
        {"A&ceptar", "", "", "A&ccept"},
        {"Acepta&r", "", "", "&Accept"},
        {"&Salir", "", "", "E&xit"},
        {"Sa&lir", "", "", "E&xit"},
        {"&Fecha de Alta", "", "", "&Date of Regi"},
        {"Acep&tar $N", "N=7", "", "Accep&t 7"},
        {"A", "", "", "A"},
        {"&A", "", "", "&A"},
        {"", "N=1", "", ""},
        // component names of reports and labels, even with a translation
        {"QRTitulo", "", "", "QRTitulo"},
        {"LBCodigo", "", "", "LBCodigo"},
        // word by word, no word longer than the Spanish one
        {"Fecha de Alta", "", "", "Date of Regi"},
        {"Código  Cliente", "", "", "Code Custome"},
        // no translation at all: the text as it came, hot key included
        {"Sin traducción alguna", "", "", "Sin traducción alguna"},
        {"&Nada aquí", "", "", "&Nada aquí"},
        {"Pérez && Cía", "", "", "Pérez && Cía"},
        // quotes of both kinds stay inside the literals; line breaks in the text
        {"Pulse \"Aceptar\" y 'Salir'", "", "", "Press \"Accept\" and 'Exit'"},
        {"Dos líneas\r\nde texto", "", "", "Two lines\r\nof text"},
        // templates: a number stays, a name goes through the translation
        {"Se han grabado 25 registros de Juan Pérez", "", "", "25 records of Juan Pérez have been saved"},
        {"Se han grabado 3 registros de Cliente", "", "", "3 records of Customer have been saved"},
        {"Recibido 12/05/2026. Gracias", "", "", "Received 12/05/2026. Thanks"},
        // values, each looked up in the table too
        {"Ficha $Tipo número $N", "Tipo=Cliente\r\nN=7", "", "Ficha Customer número 7"},
        {"Aceptar $N", "N=7", "", "Accept 7"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave.toStdString());
        EXPECT_EQ(Traducir(c.clave, c.valores, c.idioma), c.esperado);
    }
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
    EXPECT_TRUE(simples.mensajes.isEmpty()) << simples.mensajes.join("\n").toStdString();
}

TEST_F(Traducciones, SinIdiomaNiBaseDatosSoloLosValores)
{
    IdiomaAplicacion.clear();
    EXPECT_EQ(Traducir("Aceptar"), "Aceptar");
    EXPECT_EQ(Traducir("Registro $N de $Total: $Tipo", "N=3\r\nTotal=10\r\nTipo=Cliente"), "Registro 3 de 10: Cliente");
    EXPECT_EQ(Traducir("Aceptar", "", "English"), "Accept") << "a language passed translates";

    // Before the general database is connected nothing is translated, and
    // nothing is cached that would keep the text untranslated afterwards.
    IdiomaAplicacion = "English";
    CacheTraducciones.Clear();
    general->Close();
    EXPECT_EQ(Traducir("Código"), "Código");
    EXPECT_EQ(Traducir("Código $N", "N=5"), "Código 5");
    EXPECT_EQ(CacheTraducciones.Count(), 0);
    general->Open();
    EXPECT_EQ(Traducir("Código"), "Code");
}

TEST_F(Traducciones, LaCacheEvitaConsultas)
{
    // A text without translation is cached as itself; one with a translation
    // as key and translation.
    EXPECT_EQ(Traducir("Sin traducción alguna"), "Sin traducción alguna");
    EXPECT_EQ(Traducir("Código"), "Code");
    EXPECT_EQ(CacheTraducciones.Values("Sin traducción alguna"), "Sin traducción alguna");
    EXPECT_EQ(CacheTraducciones.Values("Código"), "Code");
    const int lineas = CacheTraducciones.Count();
    Traducir("Sin traducción alguna");
    Traducir("Código");
    EXPECT_EQ(CacheTraducciones.Count(), lineas) << "nothing added twice";

    // The cache answers before the table; a text that is already the
    // translation of a cached key comes back as it is ("Accept" has a row).
    Traduccion("English", "Grabar", "Save");
    CacheTraducciones.Add("Grabar=Store");
    CacheTraducciones.Add("Aceptar=Accept");
    EXPECT_EQ(Traducir("Grabar"), "Store");
    EXPECT_EQ(Traducir("Accept"), "Accept");
    EXPECT_EQ(BuscarTraduccion("Grabar", "English", "BuscarEnBD"), "Save");
    EXPECT_EQ(BuscarTraduccion("", "English", ""), "");
    EXPECT_EQ(BuscarTraduccion("Inexistente", "English", ""), "");
    EXPECT_LT(CacheTraducciones.IndexOfName("Inexistente"), 0) << "a lookup does not cache a miss";
    EXPECT_EQ(TModuloDatos::GetMsgIdiomaRecursivo("Otra sin traducir", "", "", ""), "Otra sin traducir");
    EXPECT_LT(CacheTraducciones.IndexOfName("Otra sin traducir"), 0);
}

TEST_F(Traducciones, LaCacheSeRecortaPorLasLineasMasAntiguas)
{
    for (int i = 0; i < 10000; ++i)
        CacheTraducciones.Add(QString("k%1=v%1").arg(i));
    EXPECT_EQ(BuscarTraduccion("Código", "English", ""), "Code");
    ASSERT_EQ(CacheTraducciones.Count(), 9000);
    EXPECT_EQ(CacheTraducciones.Strings(0), "k1001=v1001");
    EXPECT_EQ(CacheTraducciones.Strings(8999), "Código=Code");
}

TEST_F(Traducciones, IntercalacionSinAcentos)
{
    IntercalacionBaseDatosGeneral = TModuloDatos::EjecutarSentenciaSQL(
        "SELECT TOP 1 collation_name   FROM information_schema.columns   WHERE table_name = 'TXIDIOMA'",
        "DatabaseGeneral", "");
    ASSERT_FALSE(IntercalacionBaseDatosGeneral.isEmpty());
    EXPECT_EQ(Traducir("Codigo"), "Code");
    // What was read is no collation name: the lookups run without it.
    CacheTraducciones.Clear();
    IntercalacionBaseDatosGeneral = "Error. No es posible ejecutar la sentencia SQL. Motivo: x";
    EXPECT_EQ(Traducir("Código"), "Code");
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
}

TEST_F(Traducciones, UnaConsultaFallidaNoTraduceNiSeRepite)
{
    // The message box translates its texts: the failure of a lookup must not
    // start another lookup.
    ServicioMensaje = &MensajeTraducido;
    TModuloDatos::EjecutarSentenciaSQL("DROP TABLE TXIDIOMA", "DatabaseGeneral", "");
    PathBaseDatosGeneral = dir.path() + "/"; // no structure file: the table cannot come back
    EXPECT_EQ(BuscarTraduccion("Código", "English", ""), "");
    EXPECT_FALSE(avisos.isEmpty());
    EXPECT_EQ(CacheTraducciones.Count(), 0) << "a failed lookup caches nothing";
    EXPECT_EQ(Traducir("Código $N", "N=2"), "Código 2");
}

TEST_F(Traducciones, CamposIdiomaYSeparacionPorLineas)
{
    // The cache holds the run's language: a language passed is asked for
    // only what the cache does not hold yet ("Código" stays cached as itself).
    EXPECT_EQ(TModuloDatos::GetCamposIdioma("Aceptar;Código", "Français"), "Accepter;Código");
    EXPECT_EQ(TModuloDatos::GetCamposIdioma("Código;Cliente;Otro campo;Aceptar", ""), "Código;Customer;Otro campo;Accepter");
    EXPECT_EQ(TModuloDatos::GetCamposIdioma("", ""), "");
    EXPECT_EQ(SepararPorLineas("a.b. c", ".", "Directo"), "a\r\n.\r\nb\r\n.\r\n c");
    EXPECT_EQ(SepararPorLineas("a\r\n.\r\nb\r\n.\r\n c", ".", "Inverso"), "a.b. c");
    EXPECT_EQ(SepararPorLineas("a.b", ".", "Otro"), "a.b");
}

TEST_F(Traducciones, AvisosDeUnTexto)
{
    const QString texto = "Aviso de Ventas:\r\n  Revisar el precio\r\nY el descuento\r\n"
                          "Aviso de Compras:\r\nPedir antes del lunes\r\nObservaciones de Almacén:\r\nNada\r\n";
    struct Caso {
        QString tipo, texto, esperado;
    };
    const QList<Caso> casos = {
        {"Aviso de Ventas:", texto, "Revisar el precio\r\nY el descuento"},
        {"Aviso de Compras:", texto, "Pedir antes del lunes"},
        {"Observaciones de Almacén:", texto, "Nada"},
        {"Aviso de Otros:", texto, ""},
        {"Aviso de Otros:", "Sin cabecera\r\nAviso de Ventas:\r\nx", "Sin cabecera"},
        {"Aviso de Ventas:", "   \r\n ", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo.toStdString());
        EXPECT_EQ(TModuloDatos::ExtraerAviso(c.tipo, c.texto), c.esperado);
    }

    RegisterClass("TfGENEDETA", [](TComponent* owner) -> TComponent* { return new TfGENEDETAPrueba(owner); });
    TModuloDatos::MostrarAviso("Aviso de Compras:", texto);
    TModuloDatos::MostrarAviso("Aviso de Otros:", texto);
    UnRegisterClass("TfGENEDETA");
    EXPECT_EQ(detalles, QStringList({"Aviso de Compras|Pedir antes del lunes|"}));
}

TEST_F(Traducciones, TextosGuardadosYPlantillas)
{
    Texto("NOTA", "Nota de entrega", "Entregar por la mañana\r\nLlamar antes", "Texto");
    Texto("CARTA", "Carta de pedido", "Cliente: nombre completo\r\n\r\nImporte:", "Plantilla");
    TModuloDatos::ServicioMantenimientoRegistro = &DialogoPrueba;
    OnBuscarDatosFiltrados = &BusquedaPrueba;

    EXPECT_EQ(TModuloDatos::GetTextoFromTEXTO("NOTA"), "Entregar por la mañana\r\nLlamar antes");
    EXPECT_TRUE(opcionesBusqueda.isEmpty()) << "an existing code needs no search";

    respuestaDialogo = "Cliente=Ana Ruiz\r\nImporte=12=50\r\n=\r\n";
    EXPECT_EQ(TModuloDatos::GetTextoFromTEXTO("CARTA"), "Cliente: Ana Ruiz\r\nImporte: 12=50\r\n");
    EXPECT_EQ(parametrosDialogo, "Titulo=Carta de pedido\r\nDefinicionCampos=Cliente,ftString,100;Importe,ftString,100;"
                                 "\r\nOpciones=RespetarNombresCampos\r\n#");
    respuestaDialogo.clear();
    EXPECT_EQ(TModuloDatos::GetTextoFromTEXTO("CARTA"), "") << "cancelled";

    // An unknown code lets the user pick one, starting at it.
    eleccionBusqueda = VarArrayOf({"NOTA"});
    EXPECT_EQ(TModuloDatos::GetTextoFromTEXTO("NO EXISTE"), "Entregar por la mañana\r\nLlamar antes");
    EXPECT_EQ(opcionesBusqueda, "TEXTO|NO EXISTE");
    eleccionBusqueda = Variant::Null();
    EXPECT_EQ(TModuloDatos::GetTextoFromTEXTO(""), "");
    EXPECT_EQ(opcionesBusqueda, "TEXTO|");
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
}

TEST_F(Traducciones, ProgresoTraducido)
{
    Traduccion("English", "Copia de Seguridad", "Backup");
    Traduccion("English", "Copiando", "Copying");
    // The progress window as the frame finds it: a form named fGENEPROG
    // with its text in EditProgreso.
    RegisterClass("TfGENEPROG", [](TComponent* owner) -> TComponent* {
        auto* ventana = new TForm(owner);
        ventana->SetName("fGENEPROGPrueba");
        (new QLabel(ventana))->setObjectName("EditProgreso");
        return ventana;
    });
    const auto ventana = [] {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (Screen()->Forms(i)->Name() == "fGENEPROGPrueba")
                return Screen()->Forms(i);
        return static_cast<TForm*>(nullptr);
    };
    const auto texto = [&ventana] { return ventana()->findChild<QLabel*>("EditProgreso")->text(); };

    // After the "..." comes data: kept as it is up to a second "...".
    TModuloDatos::MensajeProgreso("ON", "Copia de Seguridad", "Copiando...Clientes...resto", "");
    ASSERT_NE(ventana(), nullptr);
    EXPECT_EQ(ventana()->Caption(), "Backup");
    EXPECT_EQ(texto(), "Copying...Clientes");
    TModuloDatos::MensajeProgreso("", "Copia de Seguridad", "Copiando...Artículos", "");
    EXPECT_EQ(texto(), "Copying...Artículos");
    TModuloDatos::MensajeProgreso("", "Copia de Seguridad", "Copiando", "");
    EXPECT_EQ(texto(), "Copying");
    TModuloDatos::MensajeProgreso("OFF", "", "", "");
    EXPECT_EQ(ventana(), nullptr);
    UnRegisterClass("TfGENEPROG");
}

#include "test_ModuloDatos_Traducciones2.moc"
