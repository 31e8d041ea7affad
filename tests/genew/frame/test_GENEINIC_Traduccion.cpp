/*
 * Checks how the frame translates a form's captions, menus, hints and grid titles, using rows
 * inserted into TXIDIOMA. The fixture creates a SQLite database in a temporary folder, opens it on
 * the frame under the name the SQL helper uses, and loads English and French texts. Each test then
 * builds the sample form, usually after choosing a language in the global IdiomaAplicacion, and
 * runs ConfigurarForm or SetInternacionalizacion on it. The set-up changes global state, so the
 * tear-down first checks that no message was raised and then puts the saved values back.
 */
#include "FormularioPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TBitBtn.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"

#include "genew/kvo/KVODatabase.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>

namespace {

// Plain messages recorded instead of shown.
class DialogosPrueba : public TDialogos {
public:
    // SetDialogos returns the handler it replaces; keeping it lets the destructor put it back, so
    // the recorder is active exactly as long as the object lives.
    DialogosPrueba() : m_anteriores(SetDialogos(this)) {}
    ~DialogosPrueba() override { SetDialogos(m_anteriores); }
    void MostrarMensaje(const QString& texto) override { mensajes << texto; }
    QStringList mensajes;

private:
    TDialogos* m_anteriores;
};

// The translations come from TXIDIOMA of a general database on the
// embedded engine, created from the installation's structure file.
class Traduccion : public AspectoPrueba {
protected:
    void SetUp() override
    {
        AspectoPrueba::SetUp();
        ASSERT_TRUE(carpeta.isValid());
        RegisterSqliteProvider();
        SetSqlDateFormat("mm/dd/yyyy");
        // Alias and path are globals shared with other tests; they are kept here and TearDown
        // restores them.
        aliasAnterior = AliasBaseDatosGeneral;
        pathAnterior = PathBaseDatosGeneral;
        AliasBaseDatosGeneral = "GENERAL";
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        // A separate connection to master creates the GENERAL database in the temporary folder; it
        // has to run before the component below can open that database.
        TADOConnection master;
        master.SetConnectionString("Provider=SQLite;Initial Catalog=master;Data Source=" + carpeta.path());
        master.Open();
        master.Execute("CREATE DATABASE GENERAL");
        auto* general = new TKVODatabase(&marco);
        // Ejecutar passes this same name to reach the connection, so the two must stay equal.
        general->SetName("DatabaseGeneral");
        general->SetDriverName("SQLite");
        general->SetServerName(carpeta.path());
        general->SetDatabaseName("GENERAL");
        general->Open();
        // Messages are collected from here on, which lets TearDown claim that neither the set-up
        // nor the test left one.
        marco.InicializarListaMensajes("ON");
        Ejecutar("CREATE TABLE CAMPOUSR (NombreTabla VARCHAR(20), OrdenCampo SMALLINT, NombreCampo VARCHAR(25), "
                 "TipoCampo VARCHAR(15), LongitudCampo SMALLINT, NombreTablaConexion VARCHAR(20))");
        // Each entry is key=translation, split at the first "=": "Código=Code" gives the key
        // "Código" and the text "Code". The keys carry no "&", although some captions do. "Cambio"
        // is left out on purpose of the later checks, which expect it unchanged.
        for (const char* linea : {"Ficha de Artículos=Item record", "Código=Code", "Descripción=Description",
                                  "Precio=Price", "Precios=Prices", "Grabar=Save", "Salir=Exit", "Ficha=Record",
                                  "Campos de Usuario=User fields", "Tornillo=Screw",
                                  "Filtrar Registros por Valor Contiene a...=Filter records containing...",
                                  "Pulse para ver las opciones disponibles=Click to see the options"}) {
            const QString texto = QString::fromUtf8(linea);
            Traducir("English", texto.section('=', 0, 0), texto.section('=', 1));
        }
        // A shorter list than the English one: "Precios" and "Ficha" have no French row, and
        // OtroIdiomaDesdeLaTabla counts on that.
        for (const char* linea : {"Ficha de Artículos=Fiche d'articles", "Código=Code", "Descripción=Désignation",
                                  "Precio=Prix", "Grabar=Enregistrer"}) {
            const QString texto = QString::fromUtf8(linea);
            Traducir("Français", texto.section('=', 0, 0), texto.section('=', 1));
        }
    }
    void TearDown() override
    {
        // Checked before the "OFF" call below, while the list still holds what the test produced.
        EXPECT_EQ(ListaMensajes, "");
        EXPECT_EQ(dialogos.mensajes, QStringList());
        marco.InicializarListaMensajes("OFF");
        AliasBaseDatosGeneral = aliasAnterior;
        PathBaseDatosGeneral = pathAnterior;
        SetSqlDateFormat(QString());
        AspectoPrueba::TearDown();
    }
    // An ASSERT returns only from the function it stands in, so after a failed statement the
    // caller goes on; the failure is still recorded.
    static void Ejecutar(const QString& sql)
    {
        ASSERT_EQ(TModuloDatos::EjecutarSentenciaSQL(sql, "DatabaseGeneral", "XML"), "");
    }
    // Quotes inside the text are doubled: Fiche d'articles becomes 'Fiche d''articles'. The
    // parameter is a copy, so replace leaves the caller's string alone.
    static QString Literal(QString texto) { return "'" + texto.replace("'", "''") + "'"; }
    static void Traducir(const QString& idioma, const QString& clave, const QString& texto)
    {
        Ejecutar("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES (" + Literal(idioma) + ", " +
                 Literal(clave) + ", " + Literal(texto) + ")");
    }

    DialogosPrueba dialogos;
    QTemporaryDir carpeta;
    QString aliasAnterior, pathAnterior;
    // Being the last member it is destroyed first, before the folder that holds the database files
    // is removed.
    TfGENEINIC marco{Application()}; // the data-access components find its connections through it
};

} // namespace

TEST_F(Traduccion, LosTextosDelFormularioConfigurado)
{
    IdiomaAplicacion = "English";
    TfArticulosPrueba f;
    marco.ConfigurarForm(&f);
    EXPECT_EQ(f.Caption(), "Item record");
    EXPECT_EQ(f.LabelCodigo->Caption(), "Code");
    EXPECT_EQ(f.LabelDescripcion->Caption(), "Description");
    EXPECT_EQ(f.TabPrecios->Caption(), "Prices");
    EXPECT_EQ(f.PageControl1->tabText(1), "Prices");
    EXPECT_EQ(f.pbGrabar2->Caption(), "Save");
    EXPECT_EQ(f.Ficha1->Caption(), "&Record") << "«&Ficha»: found, and keeps its hot key";
    EXPECT_EQ(f.Grabar1->Caption(), "Save");
    EXPECT_EQ(f.Ficha1->Items(0)->Caption(), "User fields");
    // This popup is no member of the sample form, so it is looked up by name. Its entries carry
    // the same texts as the main menu and have to be translated as well.
    auto* popup = dynamic_cast<TPopupMenu*>(f.FindComponent("PopupMainMenu1"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Items()->Items(0)->Caption(), "User fields");
    EXPECT_EQ(popup->Items()->Items(2)->Caption(), "Save");
    EXPECT_EQ(f.PopupMenu1->Items()->Items(1)->Caption(), "Filter records containing...");
    auto* boton = dynamic_cast<TSpeedButton*>(f.FindComponent("pbContextMenuPanelControl"));
    EXPECT_EQ(boton->toolTip(), "Click to see the options");
    // The title row of a grid; never its data nor edit texts.
    EXPECT_EQ(f.GridLineas->Cells(0, 0), "Code");
    EXPECT_EQ(f.GridLineas->Cells(2, 0), "Price");
    // TXIDIOMA does hold a row "Tornillo=Screw", so the unchanged cell proves that data rows are
    // skipped rather than merely lacking a translation.
    EXPECT_EQ(f.GridLineas->Cells(1, 1), "Tornillo");
    EXPECT_EQ(f.DBGrid1->Columns()->Items(0)->Title().Caption(), "Price");
    EXPECT_EQ(f.DBGrid1->Columns()->Items(1)->Title().Caption(), "Cambio") << "no translation: as designed";
    EXPECT_EQ(f.EditDescripcion->Text(), "Tornillo de acero");
}

TEST_F(Traduccion, UnIdiomaSinTraduccionesConservaLasTeclasRapidas)
{
    // The rows are stored under "English", and "EN" does not match them: a language is found by
    // its full stored name, and every text looked up falls back to itself.
    IdiomaAplicacion = "EN";
    TfArticulosPrueba f;
    marco.ConfigurarForm(&f);
    EXPECT_EQ(f.Caption(), "Ficha de Artículos");
    EXPECT_EQ(f.Ficha1->Caption(), "&Ficha");
    EXPECT_EQ(f.Grabar1->Caption(), "Grabar");
}

TEST_F(Traduccion, SinIdiomaNadaCambia)
{
    // No language is chosen here, so both ways in, the full configuration and the direct call with
    // an empty language, must leave the Spanish texts as they are.
    TfArticulosPrueba f;
    marco.ConfigurarForm(&f);
    EXPECT_EQ(f.Caption(), "Ficha de Artículos");
    EXPECT_EQ(f.LabelCodigo->Caption(), "Código");
    EXPECT_EQ(f.GridLineas->Cells(0, 0), "Código");
    EXPECT_EQ(f.Ficha1->Items(0)->Caption(), "Campos de Usuario");
    marco.SetInternacionalizacion(&f, "");
    EXPECT_EQ(f.pbGrabar2->Caption(), "Grabar");
}

TEST_F(Traduccion, ElIdiomaPasadoSoloTraduceElTitulo)
{
    // Only the form's own caption is asked for in the language passed; the
    // rest goes to the translation service's default language (none here).
    TfArticulosPrueba f;
    marco.SetInternacionalizacion(&f, "English");
    EXPECT_EQ(f.Caption(), "Item record");
    EXPECT_EQ(f.LabelCodigo->Caption(), "Código");
}

TEST_F(Traduccion, RejillasConYSinFilaDeTitulos)
{
    IdiomaAplicacion = "English";
    TfArticulosPrueba f;
    // The number of fixed rows decides whether row 0 counts as titles. With none, its "Código" is
    // data and stays, even though a translation exists.
    f.GridLineas->SetFixedRows(0);
    marco.SetInternacionalizacion(&f, "");
    EXPECT_EQ(f.GridLineas->Cells(0, 0), "Código") << "no fixed row: no titles";
    f.GridLineas->SetFixedRows(1);
    marco.SetInternacionalizacion(&f, "");
    EXPECT_EQ(f.GridLineas->Cells(0, 0), "Code");
    // Row 1 lies below the fixed row, so it stays as data.
    EXPECT_EQ(f.GridLineas->Cells(0, 1), "A001");
    // A second call passes the translated texts to the service again.
    marco.SetInternacionalizacion(&f, "");
    // "Code" and "Item record" are not keys in the table, so asking for them again returns them
    // unchanged and repeating the call does no harm.
    EXPECT_EQ(f.GridLineas->Cells(0, 0), "Code");
    EXPECT_EQ(f.Caption(), "Item record");
}

TEST_F(Traduccion, OtroIdiomaDesdeLaTabla)
{
    IdiomaAplicacion = "Français";
    TfArticulosPrueba f;
    marco.SetInternacionalizacion(&f, "");
    EXPECT_EQ(f.Caption(), "Fiche d'articles");
    EXPECT_EQ(f.LabelDescripcion->Caption(), "Désignation");
    EXPECT_EQ(f.pbGrabar2->Caption(), "Enregistrer");
    EXPECT_EQ(f.TabPrecios->Caption(), "Precios") << "no row in this language";
    EXPECT_EQ(f.Ficha1->Caption(), "&Ficha") << "nor here: the hot key stays";
    // "Código" is "Code" in French too, so this cell alone cannot tell the languages apart; the
    // "Prix" beside it does.
    EXPECT_EQ(f.GridLineas->Cells(0, 0), "Code");
    EXPECT_EQ(f.GridLineas->Cells(2, 0), "Prix");
    EXPECT_EQ(f.DBGrid1->Columns()->Items(0)->Title().Caption(), "Prix");
    // The cache stores a missing text as its own translation, which makes a miss look like a hit
    // the next time.
    EXPECT_EQ(CacheTraducciones.Values("Precios"), "Precios") << "a text without translation is asked once";
}
