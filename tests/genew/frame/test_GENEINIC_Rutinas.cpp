/*
 * Exercises the frame's free functions: registry access, recognising missing-table errors,
 * reaching properties and methods by name, finding an owner form, and converting values and texts.
 * Registry calls are redirected to a JSON file in a temporary directory, and warnings are caught
 * by fake dialogs, so a test can check both what was stored and what the user was told. Access by
 * name runs against a small control declared here, whose slots leave their calls in a shared list.
 * Many of the functions answer bad input with an empty or zero value, and the tests fix which of
 * them warn or throw instead.
 */
#include "genew/frame/GENEINIC_Rutinas.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/component/TComponent.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/TRegistro.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TForm.h"
#include "support/TestSupport.h"
#include "tests/platform/os/FakesOs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// ---- Registry ----

class RegistroUnidad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The path is only named here and the file is not created, so its existence later shows
        // whether something was written.
        archivo = dir.filePath("registro.json");
        SetArchivoRegistro(archivo);
        // A silence level left by another test would suppress the warnings that these tests count.
        GradoSilencioProceso.clear();
    }
    void TearDown() override { SetArchivoRegistro(QString()); }

    // Builds the options text as Name=value lines joined by CRLF, with no break at the end. The
    // Opciones line is left out when there are no options.
    static QString Opciones(const QString& raiz, const QString& clave, const QString& nombre, const QString& tipo,
                            const QString& opciones = QString())
    {
        QString texto = "RootKey=" + raiz + CRLF + "Clave=" + clave + CRLF + "NombreValor=" + nombre + CRLF
                        + "Tipo=" + tipo;
        if (!opciones.isEmpty())
            texto += CRLF + "Opciones=" + opciones;
        return texto;
    }

    QTemporaryDir dir;
    QString archivo;
    TDialogosFalsos dialogos;
};

TEST_F(RegistroUnidad, LosTresTiposSeGrabanEnElArchivoDeAjustesYSeLeen)
{
    // The key is written with backslashes at both ends and opened below without them, so both
    // forms must lead to the same key.
    const QString clave = "\\Software\\Quorix\\Pruebas\\";
    GrabarValorRegistro("HKEY_CURRENT_USER", clave, "Entero", "1234", "dword");
    // A text that is not a number is stored as 0 and not refused, so the value exists afterwards.
    GrabarValorRegistro("HKEY_CURRENT_USER", clave, "NoNumero", "abc", "dword");
    GrabarValorRegistro("HKEY_CURRENT_USER", clave, "Texto", "Año 2024", "string");
    GrabarValorRegistro("HKEY_CURRENT_USER", clave, "Byte", "300", "binary");
    // A type the writer does not know stores nothing, without an error. This matches the reader's
    // behaviour below.
    GrabarValorRegistro("HKEY_CURRENT_USER", clave, "Otro", "1", "qword");

    EXPECT_TRUE(QFile::exists(archivo));
    TRegistro registro;
    // The values are first checked through TRegistro, so that an error shared by the writing and
    // reading functions cannot hide.
    ASSERT_TRUE(registro.AbrirClave("HKEY_CURRENT_USER", "Software\\Quorix\\Pruebas", false));
    EXPECT_EQ(registro.LeerEntero("Entero"), 1234);
    EXPECT_EQ(registro.LeerEntero("NoNumero"), 0);
    EXPECT_EQ(registro.LeerBinario("Byte"), QByteArray(1, char(44))); // 300 mod 256
    EXPECT_FALSE(registro.ExisteValor("Otro"));

    EXPECT_EQ(LeerValorRegistro(Opciones("HKEY_CURRENT_USER", clave, "Entero", "dword")), "1234");
    EXPECT_EQ(LeerValorRegistroClave("HKEY_CURRENT_USER", clave, "Texto", "string"), "Año 2024");
    // A binary value is read as the decimal text of its byte, not as the byte itself.
    EXPECT_EQ(LeerValorRegistroClave("HKEY_CURRENT_USER", clave, "Byte", "binary"), "44");
    // A type the reader does not know reads nothing, and says nothing.
    EXPECT_EQ(LeerValorRegistroClave("HKEY_CURRENT_USER", clave, "Entero", "qword"), "");
    EXPECT_TRUE(dialogos.mensajes.isEmpty());
}

TEST_F(RegistroUnidad, UnaRaizDesconocidaNiLeeNiEscribeNiAvisa)
{
    EXPECT_EQ(LeerValorRegistro(Opciones("HKLM", "Software", "Valor", "dword")), "");
    GrabarValorRegistro("HKLM", "Software", "Valor", "1", "dword");
    // Root names are compared exactly: neither the short form nor the lower-case spelling is
    // accepted.
    GrabarValorRegistro("hkey_current_user", "Software", "Valor", "1", "dword");
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_TRUE(dialogos.mensajes.isEmpty());
}

TEST_F(RegistroUnidad, UnValorOClaveQueFaltaAvisaSalvoEnModoSilencioso)
{
    // Creates the key with one text value, so the reads below fail because of the missing value
    // and not because of the key.
    GrabarValorRegistro("HKEY_LOCAL_MACHINE", "SOFTWARE\\Quorix", "Otro", "x", "string");

    // The silent option travels in the options text and applies to this call. The same read
    // without it warns.
    EXPECT_EQ(LeerValorRegistro(Opciones("HKEY_LOCAL_MACHINE", "SOFTWARE\\Quorix", "Falta", "dword", "Silenciosa")),
              "");
    EXPECT_TRUE(dialogos.mensajes.isEmpty());

    EXPECT_EQ(LeerValorRegistro(Opciones("HKEY_LOCAL_MACHINE", "SOFTWARE\\Quorix", "Falta", "dword")), "");
    ASSERT_EQ(dialogos.mensajes.size(), 1);
    // The beginning is compared because the rest is the text of the underlying error.
    EXPECT_TRUE(dialogos.mensajes[0].startsWith("Falta en SOFTWARE\\Quorix, presenta el siguiente error: "))
        << dialogos.mensajes[0].toStdString();

    // A value of another type is an error of the same kind.
    EXPECT_EQ(LeerValorRegistroClave("HKEY_LOCAL_MACHINE", "SOFTWARE\\Quorix", "Otro", "dword"), "");
    EXPECT_EQ(dialogos.mensajes.size(), 2);

    // A missing key: nothing is created by reading it.
    EXPECT_EQ(LeerValorRegistroClave("HKEY_LOCAL_MACHINE", "SOFTWARE\\NoExiste", "Valor", "string"), "");
    ASSERT_EQ(dialogos.mensajes.size(), 3);
    EXPECT_TRUE(dialogos.mensajes[2].startsWith("Valor en SOFTWARE\\NoExiste, presenta el siguiente error: "));
    EXPECT_FALSE(TRegistro().ExisteClave("HKEY_LOCAL_MACHINE", "SOFTWARE\\NoExiste"));
}

TEST_F(RegistroUnidad, UnaClaveQueNoSePuedeCrearSeAvisaYNoSeGrabaNada)
{
    // A damaged registry file is never overwritten.
    QFile danado(archivo);
    // Content that is not JSON makes the registry file unusable, which is how the test brings
    // about a key that cannot be created.
    ASSERT_TRUE(danado.open(QIODevice::WriteOnly));
    danado.write("{ no es json");
    danado.close();

    GrabarValorRegistro("HKEY_CURRENT_USER", "Software\\Quorix", "Valor", "1", "dword");
    EXPECT_EQ(dialogos.mensajes, QStringList{"Error creando la clave Software\\Quorix en el registro de Windows."});
    ASSERT_TRUE(danado.open(QIODevice::ReadOnly));
    // The bytes must be exactly as before, so the failed write did not replace the file with a new
    // registry.
    EXPECT_EQ(danado.readAll(), "{ no es json");
}

// ---- Missing-table test ----

TEST(EsErrorTablaInexistente, ReconoceLosTextosDeLosMotores)
{
    // The engines are told apart by their message text, in Spanish and in English, with or without
    // driver prefixes. The start of a message is not enough: "El nombre de objeto" also opens the
    // errors for an object that already exists or has too many prefixes, and those must give
    // false.
    const struct {
        const char* texto;
        bool esperado;
    } casos[] = {
        {"El nombre de objeto 'X' no es válido.", true},
        {"[Microsoft][ODBC SQL Server Driver][SQL Server]El nombre de objeto 'dbo.CLIENTE' no es válido.", true},
        {"EL NOMBRE DE OBJETO 'X' NO ES VáLIDO.", true},
        {"el nombre de objeto 'x' no es válido.", true},
        {"Invalid object name 'CLIENTE'.", true},
        {"[FreeTDS][SQL Server]Invalid object name 'dbo.CLIENTE'.", true},
        {"[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Invalid object name 'EMPRESA1.dbo.CLIENTE'.", true},
        {"invalid object name 'cliente'.", true},
        {"Invalid column name 'Codigo'.", false},
        {"Cannot open database \"EMPRESA9\" requested by the login. The login failed.", false},
        {"Table does not exist.", true},
        {"table unknown: CLIENTE", true},
        {"El nombre de objeto 'X' ya existe", false},
        {"El nombre de objeto 'a.b.c.d.e' contiene más prefijos de los permitidos.", false},
        // Only a to z are folded: an upper-case accent is another letter.
        {"El nombre de objeto 'X' NO ES VÁLIDO.", false},
        {"El nombre de columna 'X' no es válido.", false},
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EsErrorTablaInexistente(QString::fromUtf8(c.texto)), c.esperado) << c.texto;
}

TEST(SentenciaFormatoFechaSQL, OrdenDeLasLetrasDelFormato)
{
    // The order comes from where d, m and y first appear, in upper or lower case. In "yyyy-mm-dd
    // hh:nn:ss" they are at 5 for m, 8 for d and 0 for y, which gives ymd. A format without date
    // letters gives no statement.
    const struct {
        const char* formato;
        const char* sentencia;
    } casos[] = {
        {"mm/dd/yyyy", "SET DATEFORMAT mdy"},
        {"dd/mm/yyyy", "SET DATEFORMAT dmy"},
        {"DD.MM.YY", "SET DATEFORMAT dmy"},
        {"yyyy-mm-dd hh:nn:ss", "SET DATEFORMAT ymd"},
        {"yyyy/dd/mm", "SET DATEFORMAT ydm"},
        // minutes are "nn": the first "m" is the month
        {"dd/mm/yyyy hh:nn", "SET DATEFORMAT dmy"},
        {"hh:nn:ss", ""},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SentenciaFormatoFechaSQL(c.formato), c.sentencia) << c.formato;
}

// Takes the message from a real failure of the SQLite engine, so a change in the wording of its
// errors shows up here.
TEST(EsErrorTablaInexistente, ReconoceElErrorDelMotorIntegrado)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The provider must be registered before a connection string that names it is opened.
    RegisterSqliteProvider();
    // Builds the connection string for a catalog. The databases live in the temporary directory,
    // so they disappear with it.
    auto texto = [&dir](const QString& catalogo) {
        return "Provider=SQLite;Persist Security Info=False;User ID=sa;Password=;Initial Catalog=" + catalogo
               + ";Data Source=" + dir.path() + ";Application Name=";
    };
    // A database has to exist before it can be opened, so it is created first from a connection to
    // master.
    TADOConnection master;
    master.SetConnectionString(texto("master"));
    master.Open();
    master.Execute("CREATE DATABASE PRUEBAS");
    TADOConnection conexion;
    conexion.SetConnectionString(texto("PRUEBAS"));
    conexion.Open();

    // The message itself is needed, so the exception is caught by hand. If nothing were thrown,
    // the text would stay empty and the check below would fail, since an empty text is not a
    // missing-table error.
    QString error;
    try {
        conexion.Execute("SELECT Codigo FROM dbo.NOEXISTE");
    } catch (const Exception& e) {
        error = e.Message();
    }
    EXPECT_TRUE(EsErrorTablaInexistente(error)) << error.toStdString();

    // The same statement runs twice. The second run fails because the table is there, an error
    // about a table that must not be taken for a missing one.
    conexion.Execute("CREATE TABLE dbo.EXISTE (Codigo INTEGER)");
    error.clear();
    try {
        conexion.Execute("CREATE TABLE dbo.EXISTE (Codigo INTEGER)");
    } catch (const Exception& e) {
        error = e.Message();
    }
    // Without this check the next one would also pass if no exception had come, because an empty
    // text gives false as well.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(EsErrorTablaInexistente(error)) << error.toStdString();
}

// ---- Properties and methods by name ----

QStringList g_llamadas;

// A control with one property for each case the functions must handle: text, integer, enumeration,
// set, read-only, and one whose accessors throw. QWidget comes first among the bases because moc
// requires the QObject side there. Since Q_OBJECT is used in a .cpp, the generated .moc has to be
// included at the end.
class TControlPrueba : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(int Ancho READ Ancho WRITE SetAncho)
    Q_PROPERTY(TAlineacion Alineacion READ Alineacion WRITE SetAlineacion)
    Q_PROPERTY(TEstilos Estilos READ Estilos WRITE SetEstilos)
    Q_PROPERTY(QString SoloLectura READ SoloLectura)
    Q_PROPERTY(QString Rota READ Rota WRITE SetRota)

public:
    enum TAlineacion { taIzquierda, taDerecha, taCentro };
    // Registers the key names with the meta-object, without which "taCentro" could not be turned
    // into its value.
    Q_ENUM(TAlineacion)
    enum TEstilo { fsNegrita = 1, fsCursiva = 2, fsSubrayado = 4 };
    // The values are separate bits, so a set is their sum: fsNegrita and fsSubrayado give 1 + 4 =
    // 5, which reads back as the two names.
    Q_DECLARE_FLAGS(TEstilos, TEstilo)
    Q_FLAG(TEstilos)

    TControlPrueba(TComponent* owner, QWidget* parent = nullptr) : QWidget(parent), TComponent(this, owner) {}

    QString DataField() const { return m_campo; }
    void SetDataField(const QString& campo) { m_campo = campo; }
    int Ancho() const { return m_ancho; }
    void SetAncho(int ancho) { m_ancho = ancho; }
    TAlineacion Alineacion() const { return m_alineacion; }
    void SetAlineacion(TAlineacion a) { m_alineacion = a; }
    TEstilos Estilos() const { return m_estilos; }
    void SetEstilos(TEstilos e) { m_estilos = e; }
    QString SoloLectura() const { return "fijo"; }
    // Stands for a property that exists but fails when used, so the tests can tell this case from
    // a missing name.
    QString Rota() const { throw Exception("no se puede leer"); }
    void SetRota(const QString&) { throw Exception("no se puede grabar"); }

public slots:
    // Being slots makes these methods reachable by name. They cover both call forms, without
    // arguments and with a sender.
    void SetOpcionesMenu() { g_llamadas << "SetOpcionesMenu"; }
    // Records the sender's name, which proves that the object arrived and not just that the method
    // ran.
    void FiltrarClick(TComponent* sender) { g_llamadas << "FiltrarClick:" + (sender ? sender->Name() : "nil"); }
    void FallaClick(TComponent*) { throw Exception("fallo"); }

private:
    QString m_campo;
    int m_ancho = 0;
    TAlineacion m_alineacion = taIzquierda;
    TEstilos m_estilos;
};

TEST(PropiedadesPorNombre, LeeYGrabaLasPropiedadesPublicadas)
{
    TControlPrueba control(nullptr);
    EXPECT_TRUE(ExistePropiedad(&control, "DataField"));
    EXPECT_FALSE(ExistePropiedad(&control, "datafield")); // exact name
    EXPECT_FALSE(ExistePropiedad(&control, "NoExiste"));
    EXPECT_FALSE(ExistePropiedad(nullptr, "DataField"));

    GrabarPropiedad(&control, "DataField", Variant("NIF"));
    // The property is an int and the value a text. It is converted on writing, so reading gives
    // the number 42.
    GrabarPropiedad(&control, "Ancho", Variant("42"));
    EXPECT_EQ(LeerPropiedad(&control, "DataField"), Variant("NIF"));
    EXPECT_EQ(LeerPropiedad(&control, "Ancho"), Variant(42));

    // Enumerations and sets read and write as their key names.
    GrabarPropiedad(&control, "Alineacion", Variant("taCentro"));
    EXPECT_EQ(control.Alineacion(), TControlPrueba::taCentro);
    EXPECT_EQ(LeerPropiedad(&control, "Alineacion"), Variant("taCentro"));
    // Qt joins the keys of a set with "|", while these functions use commas in both directions.
    GrabarPropiedad(&control, "Estilos", Variant("fsNegrita,fsSubrayado"));
    EXPECT_EQ(control.Estilos(), TControlPrueba::TEstilos(TControlPrueba::fsNegrita | TControlPrueba::fsSubrayado));
    EXPECT_EQ(LeerPropiedad(&control, "Estilos"), Variant("fsNegrita,fsSubrayado"));
}

TEST(PropiedadesPorNombre, LosFallosSeIgnoranYLeenTextoVacio)
{
    TControlPrueba control(nullptr);
    // A missing name, a null object and a getter that throws give the same result, so the caller
    // cannot tell them apart by the value. ExistePropiedad answers that for the first two.
    EXPECT_EQ(LeerPropiedad(&control, "NoExiste"), Variant(QString()));
    EXPECT_EQ(LeerPropiedad(nullptr, "DataField"), Variant(QString()));
    EXPECT_EQ(LeerPropiedad(&control, "Rota"), Variant(QString()));
    EXPECT_NO_THROW(GrabarPropiedad(&control, "Rota", Variant("x")));
    EXPECT_NO_THROW(GrabarPropiedad(&control, "NoExiste", Variant("x")));
    EXPECT_NO_THROW(GrabarPropiedad(nullptr, "DataField", Variant("x")));
    // Writing a property without a setter is ignored, and the old value stays.
    GrabarPropiedad(&control, "SoloLectura", Variant("otro"));
    EXPECT_EQ(LeerPropiedad(&control, "SoloLectura"), Variant("fijo"));
    // An unknown key leaves the enumeration as it was.
    GrabarPropiedad(&control, "Alineacion", Variant("taArriba"));
    EXPECT_EQ(control.Alineacion(), TControlPrueba::taIzquierda);
}

TEST(MetodosPorNombre, LlamaALosMetodosPublicadosQueExisten)
{
    // The list is global, and the exact comparison below depends on starting empty.
    g_llamadas.clear();
    TControlPrueba formulario(nullptr);
    TControlPrueba boton(&formulario);
    boton.SetName("BotonFiltro");

    EXPECT_TRUE(ExisteMetodo(&formulario, "SetOpcionesMenu"));
    EXPECT_TRUE(ExisteMetodo(&formulario, "FiltrarClick"));
    EXPECT_FALSE(ExisteMetodo(&formulario, "NoExiste"));
    EXPECT_FALSE(ExisteMetodo(nullptr, "SetOpcionesMenu"));

    EjecutarMetodoPorNombre(&formulario, "SetOpcionesMenu");
    // An unknown name or a null object does nothing, and this function has no result to report it.
    // EjecutarMetodoConObjeto returns false instead.
    EjecutarMetodoPorNombre(&formulario, "NoExiste");
    EjecutarMetodoPorNombre(nullptr, "SetOpcionesMenu");
    EXPECT_TRUE(EjecutarMetodoConObjeto(&formulario, "FiltrarClick", &boton));
    EXPECT_FALSE(EjecutarMetodoConObjeto(&formulario, "NoExiste", &boton));
    // Two entries for five calls: those with a missing method or object left no trace.
    EXPECT_EQ(g_llamadas, (QStringList{"SetOpcionesMenu", "FiltrarClick:BotonFiltro"}));

    // The method's exception is swallowed and reported as "did not run".
    EXPECT_FALSE(EjecutarMetodoConObjeto(&formulario, "FallaClick", &boton));
}

TEST(FormularioPropietario, SubePorLaCadenaDePropietarios)
{
    TForm formulario;
    TControlPrueba panel(&formulario);
    TControlPrueba boton(&panel);
    // The search climbs two steps here, from the button to the panel and from the panel to the
    // form.
    EXPECT_EQ(FormularioPropietario(&boton), &formulario);
    EXPECT_EQ(FormularioPropietario(&panel), &formulario);
    // The search starts at the owner: a form without one has none.
    EXPECT_EQ(FormularioPropietario(&formulario), nullptr);
    EXPECT_EQ(FormularioPropietario(nullptr), nullptr);
    // The chain ends without reaching a form, so the result is null.
    TControlPrueba suelto(nullptr);
    EXPECT_EQ(FormularioPropietario(&suelto), nullptr);
}

// ---- Conversions ----

TEST(ConversionesUnidad, TipoCampoDeNombre)
{
    // Two names lead to ftString, and ftSmallint is accepted in two spellings. Otherwise the case
    // must match, and a name outside the table gives ftUnknown rather than an error.
    const struct {
        const char* nombre;
        TFieldType tipo;
    } casos[] = {
        {"ftString", ftString},   {"ftAnsiString", ftString}, {"ftWideString", ftWideString},
        {"ftSmallint", ftSmallint}, {"ftSmallInt", ftSmallint}, {"ftInteger", ftInteger},
        {"ftDate", ftDate},       {"ftTime", ftTime},         {"ftDateTime", ftDateTime},
        {"ftAutoInc", ftAutoInc}, {"ftFmtMemo", ftFmtMemo},   {"ftTypedBinary", ftTypedBinary},
        {"ftstring", ftUnknown},  {"ftLargeint", ftUnknown},  {"", ftUnknown},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TipoCampoDeNombre(c.nombre), c.tipo) << c.nombre;
}

TEST(ConversionesUnidad, NombresYTextosDeColores)
{
    // Colours are stored as blue, green, red from the high byte down, so 0x0000FF is red.
    EXPECT_EQ(NombreColorVCL(0x0000FF), "clRed");
    // In the VCL this value is also called clGray, and the next one clSilver. The names expected
    // here are the ones this function settles on.
    EXPECT_EQ(NombreColorVCL(0x808080), "clDkGray");
    EXPECT_EQ(NombreColorVCL(0xC0C0C0), "clLtGray");
    EXPECT_EQ(NombreColorVCL(0xF0FBFF), "clCream");
    EXPECT_EQ(NombreColorVCL(0x123456), "");
    // A system colour has no fixed value to name, so the result is empty, as for an unnamed
    // colour.
    EXPECT_EQ(NombreColorVCL(clWindow), "");

    EXPECT_EQ(ColorDeTexto("$00FF8000"), 0xFF8000); // blue FF, green 80, red 00
    EXPECT_EQ(ColorDeTexto("$000000FF"), 0x0000FF);
    EXPECT_EQ(ColorDeTexto("$00a4a0a0"), 0xA4A0A0);
    EXPECT_EQ(ColorDeTexto("clRed"), 0x0000FF);
    // An empty text is read as 0 and does not throw, unlike the malformed texts below.
    EXPECT_EQ(ColorDeTexto(""), 0);
    // The form is "$" and eight hexadecimal digits. The first text has a wrong digit and the
    // second is too short. The third has the right length but a minus sign inside, so checking the
    // length alone would not reject it.
    EXPECT_THROW(ColorDeTexto("$00GG0000"), EConvertError);
    EXPECT_THROW(ColorDeTexto("$00FF"), EConvertError);
    EXPECT_THROW(ColorDeTexto("$001-0000"), EConvertError);
    // Every named colour reads back from its own name.
    for (TColor c : {0x000080, 0x800080, 0xFFFF00, 0xC0DCC0})
        EXPECT_EQ(ColorDeTexto(NombreColorVCL(c)), c);
}

TEST(ConversionesUnidad, VariantAEntero)
{
    EXPECT_EQ(VariantAEntero(Variant(7)), 7);
    EXPECT_EQ(VariantAEntero(Variant("12")), 12);
    EXPECT_EQ(VariantAEntero(Variant("doce")), 0);
    // Fractions are rounded to the nearest integer and not cut off.
    EXPECT_EQ(VariantAEntero(Variant(2.6)), 3);
    // True becomes -1, as in the Variant conversions of Delphi.
    EXPECT_EQ(VariantAEntero(Variant(true)), -1);
    // An array is represented by its first element: "15" gives 15 and the 3 is ignored. An empty
    // array gives 0.
    EXPECT_EQ(VariantAEntero(VarArrayOf({Variant("15"), Variant(3)})), 15);
    EXPECT_EQ(VariantAEntero(VarArrayOf({Variant("x")})), 0);
    EXPECT_EQ(VariantAEntero(Variant(std::vector<Variant>{})), 0);
    EXPECT_EQ(VariantAEntero(Null()), 0);
    EXPECT_EQ(VariantAEntero(Variant()), 0);
    // 2 to the power of 40 does not fit in 32 bits. The result is 0 and there is no exception.
    EXPECT_EQ(VariantAEntero(Variant(int64_t(1) << 40)), 0);
}

TEST(ConversionesUnidad, ReemplazarSeccionTexto)
{
    const QString texto = "[A]" + CRLF + "x=1" + CRLF + "[B]" + CRLF + "y=2" + CRLF;
    // The old section is removed with its lines, and the new one goes to the end after one empty
    // line. So y=2 disappears, and the text ends in z=3 without a final break.
    const QString esperado = "[A]" + CRLF + "x=1" + CRLF + CRLF + "[B]" + CRLF + "z=3";
    EXPECT_EQ(ReemplazarSeccionTexto("[B]", texto, "z=3"), esperado);
    EXPECT_EQ(ReemplazarSeccionTexto("B", texto, "z=3"), esperado);
    // Without a section name there is nothing to replace, and the text comes back unchanged.
    EXPECT_EQ(ReemplazarSeccionTexto("", texto, "z=3"), texto);
    // A section in the middle moves to the end; a new one is added.
    EXPECT_EQ(ReemplazarSeccionTexto("A", texto, "x=5"),
              "[B]" + CRLF + "y=2" + CRLF + CRLF + "[A]" + CRLF + "x=5");
    // With no text before it, the section starts at once, without the separating empty line.
    EXPECT_EQ(ReemplazarSeccionTexto("C", "", "w=1"), "[C]" + CRLF + "w=1");
    // Runs of empty lines shrink to one.
    EXPECT_EQ(ReemplazarSeccionTexto("C", "[A]" + CRLF + CRLF + CRLF + CRLF + "x=1" + CRLF, "w=1"),
              "[A]" + CRLF + CRLF + "x=1" + CRLF + CRLF + "[C]" + CRLF + "w=1");
}

TEST(ConversionesUnidad, ListasSeparadas)
{
    // Positions count from the end, starting at 0 for the last element.
    EXPECT_EQ(ExtraerElementoDesdeFinal(0, "a|b|c", "|"), "c");
    EXPECT_EQ(ExtraerElementoDesdeFinal(1, "a|b|c", "|"), "b");
    EXPECT_EQ(ExtraerElementoDesdeFinal(2, "a|b|c", "|"), "a");
    // A position beyond the start stays at the first element: 5 in a list of three gives "a".
    EXPECT_EQ(ExtraerElementoDesdeFinal(5, "a|b|c", "|"), "a");
    // A separator at the end leaves an empty last element, and that is what position 0 returns.
    EXPECT_EQ(ExtraerElementoDesdeFinal(0, "a|b|", "|"), "");
    EXPECT_EQ(ExtraerElementoDesdeFinal(0, "solo", "|"), "solo");

    // Case is ignored and the first spelling is kept, so "a" is dropped in favour of "A" and the
    // order of the rest does not change.
    EXPECT_EQ(EliminarDuplicadosLista("A,b,a,C", ","), "A,b,C");
    EXPECT_EQ(EliminarDuplicadosLista("A,b,a,", ","), "A,b,");
    EXPECT_EQ(EliminarDuplicadosLista("A,b,C", ","), "A,b,C");
    // Accented letters are folded here too, unlike in EsErrorTablaInexistente. The separator after
    // the last kept element remains when the elements behind it are dropped.
    EXPECT_EQ(EliminarDuplicadosLista("Año,AÑO,año", ","), "Año,");
    // The separator may be longer than one character, so a text of CRLF lines works as a list.
    EXPECT_EQ(EliminarDuplicadosLista("x" + CRLF + "y" + CRLF + "X" + CRLF, CRLF), "x" + CRLF + "y" + CRLF);
    EXPECT_EQ(EliminarDuplicadosLista("", ","), "");
    // An empty separator cannot split anything, so the list is returned as it is.
    EXPECT_EQ(EliminarDuplicadosLista("a,b", ""), "a,b");
}

TEST(ConversionesUnidad, ArchivoDATABASETXT)
{
    // The path is a global of the program, so it is saved here and restored at the end.
    const QString anterior = PathBaseDatosGeneral;
    PathBaseDatosGeneral = "/datos/estructura";
    EXPECT_EQ(GetArchivoDATABASETXT(), "/datos/estructura/DATABASE.TXT");
    PathBaseDatosGeneral = "/datos/estructura/";
    // A slash already at the end is not doubled, so both ways of writing the directory give the
    // same file.
    EXPECT_EQ(GetArchivoDATABASETXT(), "/datos/estructura/DATABASE.TXT");
    PathBaseDatosGeneral = anterior;
}

} // namespace

#include "test_GENEINIC_Rutinas.moc"
