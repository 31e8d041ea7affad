// The structure-update wizard driven through its buttons and boxes on the
// embedded engine: the checks of each page, the lists it proposes, a run
// from the backups to the end and what it leaves in the INI file.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/tools/GENEACTS.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TRichEdit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Works the TfGENEACTS wizard as a user would, with the script, the databases, the backups and the
// INI file all inside one temporary folder. SetUp points the program's global paths and aliases
// there before a form is built, since the form takes its defaults from them, and TearDown puts
// them back. Avanzar clicks from page to page, which runs the checks and fills the lists on the
// way. Message boxes end in Responder, which logs them here and answers from a queue.
QStringList mensajes;
// Answers for the coming questions, taken from the front, one for each message of whatever type.
std::deque<QString> respuestas;

void Responder(const QString& Tipo, const QString& Texto, const QString& Defecto, QString& Respuesta)
{
    mensajes << Tipo + u'|' + Texto;
    if (!respuestas.empty()) {
        Respuesta = respuestas.front();
        respuestas.pop_front();
    } else {
        // With no answer queued the question's own default is given, so a test need only prepare
        // the answers it cares about.
        Respuesta = Defecto;
    }
}

// The date on a D line decides whether a table is proposed for a given start date. A MAP line
// carries a version, a date of its own and the pair old column,new column. The dates are spread
// from 2022 to 2024 so that different start dates let different lines through.
const char* const kScript =
    "EMPRESA/D/|20240101\r\n"
    "EMPRESA/C/1/Codigo/ftInteger/0/*\r\n"
    "EMPRESA/C/2/Nombre/ftString/40/\r\n"
    "EMPRESA/I/1/<Primary>/Codigo\r\n"
    "ARTICULO/D/|20240301\r\n"
    "ARTICULO/C/1/Codigo/ftString/10/*\r\n"
    "ARTICULO/C/2/Denominacion/ftString/40/\r\n"
    "ARTICULO/I/1/<Primary>/Codigo\r\n"
    "ARTICULO/MAP/26 Wexo/20240301/Nombre,Denominacion\r\n"
    "ARTICULO/MAP/25 Wexo/20230601/Descripcion,Nombre\r\n"
    "CLIENTE/D/|20230101\r\n"
    "CLIENTE/C/1/Codigo/ftInteger/0/*\r\n"
    "CLIENTE/C/2/Nombre/ftString/40/\r\n"
    "CLIENTE/I/1/<Primary>/Codigo\r\n"
    "CLIENTE/MAP/24 Wexo/20220101/RazonSocial,Nombre\r\n";

// Holds the two catalogs GENERAL and EMP1 and a copy of each global it changes. Forms are not
// members: each test builds its own once the globals are in place.
class Asistente : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TADOConnection conexion;
    TServicioMensaje servicioAnterior = nullptr;
    QString ini, ruta, general, modelo, ejecutable;

    void SetUp() override
    {
        RegisterSqliteProvider();
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Responder;
        mensajes.clear();
        respuestas.clear();
        ini = ArchivoINI;
        ruta = PathBaseDatosGeneral;
        general = AliasBaseDatosGeneral;
        modelo = AliasBaseDatosModelo;
        ejecutable = DirectorioEjecutable;
        // The file does not exist at first, so a form starts without remembered settings, and what
        // a run saves stays in the temporary folder.
        ArchivoINI = dir.filePath("ZAVUVO.INI");
        PathBaseDatosGeneral = dir.path();
        AliasBaseDatosGeneral = "GENERAL";
        AliasBaseDatosModelo = "EMP";
        QDir(dir.path()).mkpath("datos");
        QDir(dir.path()).mkpath("copias");
        // The tests never choose a backup folder for a successful run; the backups land here
        // because the wizard falls back on this directory.
        DirectorioEjecutable = dir.filePath("copias");
        Escribir("DATABASE.TXT", kScript);

        conexion.SetConnectionString("Provider=SQLite;User ID=sa;Password=;Initial Catalog=master;Data Source=" +
                                     dir.filePath("datos"));
        conexion.Open();
        conexion.Execute("CREATE DATABASE GENERAL CREATE DATABASE EMP1");
        // The CAMPOUSR row is needed to get through the last page quietly: with no user field
        // defined, the wizard asks whether to go on.
        conexion.Execute("USE GENERAL; CREATE TABLE EMPRESA (Codigo INTEGER NOT NULL PRIMARY KEY, Nombre VARCHAR(20)) "
                         "INSERT INTO EMPRESA VALUES (1, 'Uno') "
                         "CREATE TABLE CAMPOUSR (NombreTabla VARCHAR(20), OrdenCampo SMALLINT, NombreCampo VARCHAR(25), "
                         "TipoCampo VARCHAR(15), LongitudCampo SMALLINT) "
                         "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 1, 'Zona', 'Texto', 10)");
        // Has Nombre where the script wants Denominacion, so the values survive only if the MAP
        // line for that pair is applied. CLIENTE is left out so that a run has a table to create.
        conexion.Execute("USE EMP1; CREATE TABLE ARTICULO (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Nombre VARCHAR(20)) "
                         "INSERT INTO ARTICULO VALUES ('A', 'Alfa')");
    }
    void TearDown() override
    {
        // Closed here, while the folder with the database files still exists; dir removes it when
        // the fixture is destroyed.
        conexion.Close();
        ServicioMensaje = servicioAnterior;
        ArchivoINI = ini;
        PathBaseDatosGeneral = ruta;
        AliasBaseDatosGeneral = general;
        AliasBaseDatosModelo = modelo;
        DirectorioEjecutable = ejecutable;
    }
    // Replaces a file that already exists. It returns nothing because ASSERT_TRUE can only be used
    // in a void function.
    void Escribir(const QString& nombre, const QByteArray& datos)
    {
        QFile f(dir.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(datos);
    }
    static TButton* Boton(TfGENEACTS& w, const QString& nombre) { return w.findChild<TButton*>(nombre); }
    // Through the "Siguiente" of each page up to the given one.
    static void Avanzar(TfGENEACTS& w, TTabSheet* hasta)
    {
        // Button names count from 1 and page indexes from 0, so page 0 is left through
        // pbSiguiente_1. Three clicks lead from the first page to PagActualizacion. A page that
        // refuses to move on fails at once with the messages so far, and nothing is clicked if the
        // wanted page is already showing.
        for (int i = 1; w.PageControl->ActivePage() != hasta && i <= 3; ++i) {
            const int antes = w.PageControl->ActivePageIndex();
            Boton(w, QStringLiteral("pbSiguiente_%1").arg(antes + 1))->click();
            ASSERT_NE(w.PageControl->ActivePageIndex(), antes) << mensajes.join('\n').toStdString();
        }
    }
    // An unselected entry gets " (no)" after its text, so comparing with plain names also proves
    // that every entry is selected.
    static QStringList Items(const TListBox* l)
    {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            r << l->item(i)->text() + (l->item(i)->isSelected() ? "" : " (no)");
        return r;
    }
    // Adds no catalog of its own: the caller starts the statement with USE. An SQL error is not
    // caught here and fails the test.
    QString Filas(const QString& sql)
    {
        const SqlResult r = conexion.Session()->Execute(sql, {}, 0);
        QStringList filas;
        for (const SqlRow& fila : r.Rows) {
            QStringList campos;
            for (const Variant& v : fila)
                campos << (v.IsNull() ? QStringLiteral("NULL") : v.AsString());
            filas << campos.join(u'|');
        }
        return filas.join(u'\n');
    }
};

TEST_F(Asistente, EachPageChecksWhatItNeeds)
{
    struct Caso {
        const char* nombre;
        std::function<void(TfGENEACTS&)> preparar;
        int pagina; // 0..3
        std::deque<QString> respuestas;
        bool pasa;
        const char* mensaje; // the last message
    };
    const Caso casos[] = {
        {"a backup folder that is not there", [](TfGENEACTS& w) { w.DirectorioCopiaSeguridad->SetText("/no/existe"); },
         0, {}, false, "A|¡El directorio de Copia de Seguridad no existe!"},
        {"no backup, no folder needed",
         [](TfGENEACTS& w) {
             // Same missing folder as in the case before, but the click turns the backup option
             // off, and then the folder no longer matters.
             w.DirectorioCopiaSeguridad->SetText("/no/existe");
             w.RealizarCopiaSeguridad->click();
         },
         0, {}, true, ""},
        {"an empty script",
         [this](TfGENEACTS& w) {
             Escribir("VACIO.TXT", "");
             w.NombreArchivoCfg->SetText(dir.filePath("VACIO.TXT"));
         },
         1, {}, false, "A|¡El archivo de script de la Base de Datos no está disponible!"},
        {"a bad date", [](TfGENEACTS& w) { w.ActualizarDesdeFecha->SetText("31/02/2024"); }, 1, {}, false,
         "A|¡El valor de desde fecha es incorrecto!"},
        {"a bad date of statements", [](TfGENEACTS& w) { w.ActualizarDesdeFechaSQL->SetText("mañana"); }, 1, {}, false,
         "A|¡El valor de desde fecha de sentencias SQL es incorrecto!"},
        {"dates that are dates",
         [](TfGENEACTS& w) {
             w.ActualizarDesdeFecha->SetText("01/03/2024");
             w.ActualizarDesdeFechaSQL->SetText("1/1/24");
         },
         1, {}, true, ""},
        {"no table chosen, not going on", [](TfGENEACTS& w) { w.ListaTablas->clearSelection(); }, 2, {"NO"}, false,
         "C|La Lista de Tablas a actualizar está vacía. Solo se crearán las tablas no existentes. \r\n¿Está seguro de "
         "que desea continuar?"},
        {"no table chosen, going on", [](TfGENEACTS& w) { w.ListaTablas->clearSelection(); }, 2, {"SI"}, true,
         "C|La Lista de Tablas a actualizar está vacía. Solo se crearán las tablas no existentes. \r\n¿Está seguro de "
         "que desea continuar?"},
        {"user fields asked for and none defined",
         [this](TfGENEACTS&) { conexion.Execute("USE GENERAL; DELETE FROM CAMPOUSR"); }, 3, {"NO"}, false,
         "C|¡Se ha detectado que tiene la opción de Permitir Campos de Usuario Personalizados activada y sin embargo aún "
         "no ha definido campos de usuario personalizados!\r\n¿Desea continuar en cualquier caso?"},
        {"user fields defined", [](TfGENEACTS&) {}, 3, {}, true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Restored for each case, because the one without user fields empties the table.
        conexion.Execute("USE GENERAL; DELETE FROM CAMPOUSR INSERT INTO CAMPOUSR VALUES ('CLIENTE', 1, 'Zona', 'Texto', 10)");
        TfGENEACTS w;
        w.Conexion = &conexion;
        // In the order of the tabs, so that pagina serves as index here, as the expected page
        // index and, plus one, as the number in the button's name.
        TTabSheet* paginas[] = {w.PagCopiaSeguridad, w.PagInstrucciones, w.PagSeleccion, w.PagActualizacion};
        Avanzar(w, paginas[c.pagina]);
        c.preparar(w);
        // Cleared, and the answers queued, only after Avanzar, so that messages on the way are not
        // taken for those of the step under test and do not use up its answers.
        mensajes.clear();
        respuestas = c.respuestas;
        if (c.pagina < 3) {
            Boton(w, QStringLiteral("pbSiguiente_%1").arg(c.pagina + 1))->click();
            EXPECT_EQ(w.PageControl->ActivePageIndex(), c.pasa ? c.pagina + 1 : c.pagina);
        } else {
            // The last page has no "Siguiente" to try: its button starts the whole update, so the
            // check is called by itself.
            EXPECT_EQ(w.ValidarPaso(w.PagActualizacion), c.pasa);
        }
        EXPECT_EQ(mensajes.isEmpty() ? QString() : mensajes.last(), QString::fromUtf8(c.mensaje));
    }
}

TEST_F(Asistente, TheCollationOptionClearsTheDate)
{
    TfGENEACTS w;
    w.ActualizarDesdeFecha->SetText("01/01/2024");
    // The click toggles the box. Turning it on empties and locks the date; the second click
    // unlocks it, and no claim is made about the old text returning.
    w.ActualizarLenguajeIntercalacion->click();
    EXPECT_EQ(w.ActualizarDesdeFecha->Text(), "");
    EXPECT_FALSE(w.ActualizarDesdeFecha->isEnabled());
    w.ActualizarLenguajeIntercalacion->click();
    EXPECT_TRUE(w.ActualizarDesdeFecha->isEnabled());
}

TEST_F(Asistente, TheListsFollowTheDate)
{
    struct Caso {
        const char* desde;
        QStringList tablas;
        QStringList mapeado;
    };
    // From 01/02/2024 only ARTICULO (1 March 2024) and its mapping of the same day remain. From
    // 01/01/2023 CLIENTE is included, as its date is exactly that day and the limit counts, while
    // its mapping of 2022 drops out. Tables come sorted by name, not in script order, and mappings
    // of the older versions carry a note in front.
    const Caso casos[] = {
        {"",
         {"ARTICULO", "CLIENTE", "EMPRESA"},
         {"ARTICULO=Nombre,Denominacion", "(*25 Wexo)ARTICULO=Descripcion,Nombre", "(*24 Wexo)CLIENTE=RazonSocial,Nombre"}},
        {"01/02/2024", {"ARTICULO"}, {"ARTICULO=Nombre,Denominacion"}},
        {"01/01/2023", {"ARTICULO", "CLIENTE", "EMPRESA"}, {"ARTICULO=Nombre,Denominacion", "(*25 Wexo)ARTICULO=Descripcion,Nombre"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.desde);
        TfGENEACTS w;
        w.Conexion = &conexion;
        w.ActualizarDesdeFecha->SetText(c.desde);
        Avanzar(w, w.PagSeleccion);
        EXPECT_EQ(Items(w.ListaBasesDatos), QStringList({"GENERAL", "EMP1"}));
        EXPECT_EQ(Items(w.ListaTablas), c.tablas);
        EXPECT_EQ(w.ListaMapeado, c.mapeado);
    }
}

TEST_F(Asistente, ACleanRunBacksUpUpdatesAndRemembers)
{
    // an earlier backup, and one of this run's name pattern in a sub-folder
    Escribir("copias/dbb_EMP1_20200101000000.bak", "viejo");
    QDir(dir.path()).mkpath("copias/sub");
    Escribir("copias/sub/dbb_GENERAL_20200101000000.bak", "viejo");
    Escribir("copias/otro.bak", "ajeno");
    TfGENEACTS w;
    w.Conexion = &conexion;
    Avanzar(w, w.PagActualizacion);
    MensajeActualizacionBD.clear();
    mensajes.clear();
    w.pb_Actualizar->click();
    EXPECT_EQ(w.PageControl->ActivePage(), w.PagFinalizacion);
    EXPECT_TRUE(w.Errores.isEmpty()) << w.Errores.join('\n').toStdString();
    EXPECT_TRUE(w.ListaErrores->toPlainText().isEmpty());
    EXPECT_EQ(w.Progreso.first(), "INICIO DEL PROCESO");
    EXPECT_EQ(w.Progreso.last(), "FIN DEL PROCESO");
    EXPECT_FALSE(w.pb_VerErrores->isVisible());
    EXPECT_TRUE(MensajeActualizacionBD.startsWith("INICIO DEL PROCESO"));
    EXPECT_TRUE(MensajeActualizacionBD.endsWith("FIN DEL PROCESO"));

    // this run's backups stand, the earlier ones are gone, other files stay
    const QStringList copias = QDir(dir.filePath("copias")).entryList({"dbb_*.bak"}, QDir::Files);
    // Asserted before the entries are used by index. They are sorted by name, so EMP1 comes before
    // GENERAL.
    ASSERT_EQ(copias.size(), 2) << copias.join(',').toStdString();
    EXPECT_TRUE(copias[0].startsWith("dbb_EMP1_2") && !copias.contains("dbb_EMP1_20200101000000.bak"));
    EXPECT_TRUE(copias[1].startsWith("dbb_GENERAL_"));
    // The clean-up reaches into sub-folders, but goes by the dbb_ name pattern, which is why
    // otro.bak stays.
    EXPECT_FALSE(QFile::exists(dir.filePath("copias/sub/dbb_GENERAL_20200101000000.bak")));
    EXPECT_TRUE(QFile::exists(dir.filePath("copias/otro.bak")));

    // the mapping of this version renamed the column; the missing table is made
    EXPECT_EQ(Filas("USE EMP1; SELECT Codigo, Denominacion FROM ARTICULO"), "A|Alfa");
    // EMP1 had no CLIENTE. The column Zona comes from CAMPOUSR and not from the script, so
    // creating a table adds the user fields too.
    EXPECT_EQ(Filas("USE EMP1; SELECT COUNT(*) FROM syscolumns WHERE id = OBJECT_ID('CLIENTE') AND name = 'Zona'"), "1");

    // The fallback "?" would show that the key was never written, which an empty fallback would
    // hide.
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(ArchivoINI, "Backup MS SQL Server", "UbicacionArchivosCopia", "?"),
              dir.filePath("copias"));
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(ArchivoINI, "Actualización de la Base de Datos",
                                                "UltimaFechaActualizacion", "?"),
              QFileInfo(dir.filePath("DATABASE.TXT")).lastModified().date().toString("dd/MM/yyyy"));
    // the next wizard starts from that date and that folder
    TfGENEACTS siguiente;
    // The saved value is the script file's modification date and not the time of the run. The two
    // agree here because SetUp has just written the script.
    EXPECT_EQ(siguiente.ActualizarDesdeFecha->Text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(siguiente.DirectorioCopiaSeguridad->Text(), dir.filePath("copias"));
}

TEST_F(Asistente, AFailedBackupStopsTheUpdateAndKeepsTheOldOnes)
{
    Escribir("copias/dbb_EMP1_20200101000000.bak", "viejo");
    TfGENEACTS w;
    w.Conexion = &conexion;
    Avanzar(w, w.PagSeleccion);
    // a database in the list that is not there: its backup fails
    w.ListaBasesDatos->addItem("EMP9");
    w.ListaBasesDatos->item(2)->setSelected(true);
    Avanzar(w, w.PagActualizacion);
    MensajeActualizacionBD.clear();
    mensajes.clear();
    w.pb_Actualizar->click();
    ASSERT_EQ(w.Errores.size(), 1);
    EXPECT_TRUE(w.Errores[0].startsWith("ERROR: Error realizando la Copia de Seguridad de la Base de Datos EMP9: "));
    EXPECT_TRUE(mensajes.contains("A|El proceso de copia de seguridad ha producido errores. No es posible continuar con "
                                  "el proceso de actualización."));
    // Old backups go only after all the new ones have succeeded; with one failure, the earlier
    // copy of EMP1 must remain even though EMP1 itself could be backed up.
    EXPECT_TRUE(QFile::exists(dir.filePath("copias/dbb_EMP1_20200101000000.bak")));
    EXPECT_EQ(w.Progreso.last(), "¡FIN DEL PROCESO CON ERRORES!");
    // The test never shows the form, so isVisible would be false for any button on it. isVisibleTo
    // tells whether it would appear if the form were shown.
    EXPECT_TRUE(w.pb_VerErrores->isVisibleTo(&w));
    EXPECT_FALSE(w.Progreso.contains("Inicio del proceso de Actualización de la Base de Datos EMP1"));
    // Selecting Nombre is a check in itself: had the update run, the column would now be
    // Denominacion and the query would fail.
    EXPECT_EQ(Filas("USE EMP1; SELECT Codigo, Nombre FROM ARTICULO"), "A|Alfa") << "nothing updated";
    EXPECT_TRUE(MensajeActualizacionBD.contains("\r\n" + QString(108, '-')));
}

} // namespace
