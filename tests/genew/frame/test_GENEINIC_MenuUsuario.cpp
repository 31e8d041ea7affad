// The user's own menu entries (saved queries and custom reports), what they
// open, the personal configuration and the record's electronic documents,
// on a company database with users and recording stand-ins for the forms.
#include "../datamodule/UsuariosPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TForm.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What the stand-ins were asked: "<form>:<what>".
QStringList abiertos;

// Stands in for any of the forms that the frame opens. Its properties and slots are visible to
// Qt's meta-object system, so they can be reached by name without knowing this class.
class TfRegistroPrueba : public TForm {
    Q_OBJECT
    Q_PROPERTY(QString NombreTabla MEMBER NombreTabla)
    Q_PROPERTY(QString ClaveTabla MEMBER ClaveTabla)
public:
    TfRegistroPrueba(TComponent* owner, const QString& nombre) : TForm(owner)
    {
        SetName(nombre);
        // For the reports form the selected report is noted during construction, which proves that
        // it was set before the form was created.
        abiertos << nombre + ":creado" + (nombre == "fGENEUINF" ? " " + InformeSeleccionado : QString());
    }
    QString NombreTabla, ClaveTabla;

public slots:
    // Writes down the table and key held at the time of the call, so they must have been set
    // before it: "fGENEDOCE:lista CLIENTE 7|A".
    void MostrarListaDocumentos() { abiertos << Name() + ":lista " + NombreTabla + " " + ClaveTabla; }
    void EjecutarConsultaSQL(const QString& Titulo) { abiertos << Name() + ":consulta " + Titulo; }
};

void Registrar(const QString& clase, const QString& nombre)
{
    // The name is captured by value because the factory runs later, when the form is asked for.
    // One C++ class can thus serve under several registered names.
    RegisterClass(clase, [nombre](TComponent* owner) -> TComponent* { return new TfRegistroPrueba(owner, nombre); });
}

QStringList Captions(const TMenuItem* item)
{
    QStringList r;
    for (int i = 0; i < item->Count(); ++i)
        r << item->Items(i)->Caption();
    return r;
}

// Works on two menus that the frame finds by name, "Adicional1" and "Informes1", each with one
// entry of its own that must survive. ADMIN may use everything tested here; ANA is denied three
// options.
class MenuUsuario : public ::testing::Test {
protected:
    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    TForm principal;
    QMdiArea* area = nullptr;
    TMainMenu* menu = nullptr;
    TMenuItem *adicional = nullptr, *informes = nullptr;
    QString modos;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        modos = ModosAplicacion;
        ModosAplicacion = "ADO,evo";
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        usuarios->Alta("ADMIN", "Administrador");
        usuarios->Alta("ANA", "Usuario");
        // One denied option per line, written as its caption.
        usuarios->Fijar("ANA", "ProgramasNoAccesibles",
                        "Configuración Personal\r\nDocumentación Electrónica\r\nConfiguración de Informes Personalizados");
        usuarios->CrearModulo();
        EntornoUsuarios::Sql("CREATE TABLE FILTRO (NombreTabla VARCHAR(30), Descripcion VARCHAR(60), "
                             "Instrucciones TEXT)",
                             "Database");
        CodigoUsuarioActual = "ADMIN";
        area = new QMdiArea(&principal);
        (new QVBoxLayout(&principal))->addWidget(area);
        Application()->SetMainForm(&principal);
        menu = new TMainMenu(&principal);
        adicional = Item(menu->Items(), "&Adicional", "Adicional1");
        Item(adicional, "Calculadora");
        informes = Item(menu->Items(), "&Informes", "Informes1");
        Item(informes, "Listados");
        // Both are globals shared by all the tests, so what an earlier one left is wiped.
        abiertos.clear();
        InformeSeleccionado.clear();
    }
    void TearDown() override
    {
        for (const char* clase : {"TfGENEDOCE", "TfGENEUINF", "TfGENEUSQL", "TfGENECUSR", "TfGENECINF"})
            UnRegisterClass(clase);
        // The main form is a member and is destroyed after this method, so the application must
        // let go of it here.
        Application()->SetMainForm(nullptr);
        usuarios.reset();
        ModosAplicacion = modos;
    }
    TMenuItem* Item(TMenuItem* padre, const QString& caption, const QString& nombre = QString())
    {
        auto* item = new TMenuItem(&principal);
        item->SetName(nombre);
        item->SetCaption(caption);
        padre->Add(item);
        return item;
    }
    // Saves an entry for program "ZAVUVO". The type decides the menu: "SQL" goes to "Adicional"
    // and "GeneradorInformes" to "Informes".
    static void Guardado(const QString& tipo, const QString& titulo)
    {
        EntornoUsuarios::Sql("INSERT INTO FILTRO VALUES ('" + tipo + "', '" + titulo +
                                 "', 'AplicacionesContenedoras=ZAVUVO')",
                             "Database");
    }
    // Compares the whole caption, "&" included, among the direct entries only, and gives null when
    // there is none.
    TMenuItem* Entrada(TMenuItem* padre, const QString& caption)
    {
        for (int i = 0; i < padre->Count(); ++i)
            if (padre->Items(i)->Caption() == caption)
                return padre->Items(i);
        return nullptr;
    }
};

TEST_F(MenuUsuario, EntriesAreReplacedOnEveryRun)
{
    Guardado("SQL", "Stock bajo");
    Guardado("GeneradorInformes", "&Ventas por cliente");
    // The second run must take away what the first one added; otherwise each entry would show
    // twice.
    for (int vez = 0; vez < 2; ++vez) {
        marco.PersonalizarMenuUsuario("otro", "ZAVUVO", menu);
        EXPECT_EQ(Captions(adicional), QStringList({"Calculadora", "-", "Stock bajo"}));
        EXPECT_EQ(Captions(informes), QStringList({"Listados", "-", "Configuración de Informes Personalizados", "-",
                                                   "&Ventas por cliente"}));
    }
    EXPECT_EQ(adicional->Items(0)->Tag(), 0);
    // Added entries carry tag 100 and the menu's own keep 0, which tells them apart.
    EXPECT_EQ(adicional->Items(2)->Tag(), 100);

    // nothing saved: no separator in "Adicional"; "Informes" keeps the designer's entry
    EntornoUsuarios::Sql("DELETE FROM FILTRO", "Database");
    marco.PersonalizarMenuUsuario("", "ZAVUVO", menu);
    EXPECT_EQ(Captions(adicional), QStringList({"Calculadora"}));
    EXPECT_EQ(Captions(informes), QStringList({"Listados", "-", "Configuración de Informes Personalizados"}));

    // a menu without "Informes1" gets no report entries
    TMainMenu solo(&principal);
    // It has the caption but no component name, which shows that the name is what counts.
    TMenuItem* otro = Item(solo.Items(), "&Informes");
    marco.PersonalizarMenuUsuario("", "ZAVUVO", &solo);
    EXPECT_EQ(otro->Count(), 0);

    // styled: the menu is owner-drawn and its items measured by the frame
    ModosAplicacion = "ADO,evo,Coat";
    EXPECT_FALSE(menu->OwnerDraw());
    marco.PersonalizarMenuUsuario("", "ZAVUVO", menu);
    EXPECT_TRUE(menu->OwnerDraw());
    EXPECT_TRUE(Entrada(informes, "Configuración de Informes Personalizados")->OnMeasureItem.assigned());
    // "Listados" was there before, so the handler is also given to entries that the frame did not
    // add.
    EXPECT_TRUE(informes->Items(0)->OnMeasureItem.assigned());
}

TEST_F(MenuUsuario, LongMenusBreakIntoColumns)
{
    struct Caso {
        int items, filas;
        QList<int> saltos;
    };
    // With 54 rows, 120 items break at 54 and 108 and make columns of 54, 54 and 12; the 55th
    // item, index 54, opens a second column by itself.
    const Caso casos[] = {
        {120, 54, {54, 108}},
        {54, 54, {}}, // no more items than rows: one column
        {55, 54, {54}},
    };
    for (const Caso& c : casos) {
        TMainMenu largo(&principal);
        TMenuItem* padre = Item(largo.Items(), "Largo");
        for (int i = 0; i < c.items; ++i)
            Item(padre, QString::number(i));
        TfGENEINIC::AsignarSaltosColumna(&largo, c.filas);
        QList<int> saltos;
        for (int i = 0; i < padre->Count(); ++i)
            if (padre->Items(i)->Break() == mbBarBreak)
                saltos << i;
        EXPECT_EQ(saltos, c.saltos) << c.items;
    }
}

TEST_F(MenuUsuario, AnEntryClosesItsOpenWindowAndRunsAfresh)
{
    Registrar("TfGENEUINF", "fGENEUINF");
    Registrar("TfGENEUSQL", "fGENEUSQL");
    Guardado("SQL", "Stock bajo");
    Guardado("GeneradorInformes", "&Ventas por cliente");
    marco.PersonalizarMenuUsuario("", "ZAVUVO", menu);
    principal.show();
    // The open window has the entry's caption without the "&", and that is how it is matched.
    auto* vieja = new TForm;
    vieja->SetName("fVENTASCLI");
    vieja->SetCaption("Ventas por cliente");
    area->addSubWindow(vieja)->show();
    // Turns null by itself if the form is deleted, so it can be tested after the click.
    QPointer<TForm> viva(vieja);

    Entrada(informes, "&Ventas por cliente")->Click();
    // No event loop runs here, so deletions put off with deleteLater are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!viva || !viva->isVisible());
    EXPECT_EQ(InformeSeleccionado, "Ventas por cliente");
    // The report form reads its title from InformeSeleccionado as it is created, while the query
    // form is told its title by a call after creation.
    Entrada(adicional, "Stock bajo")->Click();
    EXPECT_EQ(abiertos, QStringList({"fGENEUINF:creado Ventas por cliente", "fGENEUSQL:creado",
                                     "fGENEUSQL:consulta Stock bajo"}));
}

TEST_F(MenuUsuario, PersonalConfigurationAndReportDesignerNeedAccess)
{
    Registrar("TfGENECUSR", "fGENECUSR");
    Registrar("TfGENECINF", "fGENECINF");
    // Built while ADMIN is the user. ANA then clicks this same entry, so access has to be checked
    // at the click and not only when the menu is made.
    marco.PersonalizarMenuUsuario("", "ZAVUVO", menu);
    TMenuItem* disenador = Entrada(informes, "Configuración de Informes Personalizados");
    ASSERT_TRUE(disenador);
    struct Caso {
        const char* usuario;
        QStringList abiertos;
    };
    const Caso casos[] = {
        {"ADMIN", {"fGENECUSR:creado", "fGENECINF:creado"}},
        {"ANA", {}}, // no access to either; and no configurator
    };
    for (const Caso& c : casos) {
        abiertos.clear();
        CodigoUsuarioActual = c.usuario;
        marco.ConfiguracionPersonalManager();
        disenador->Click();
        EXPECT_EQ(abiertos, c.abiertos) << c.usuario;
    }
}

TEST_F(MenuUsuario, ElectronicDocumentsOpenOnTheRecord)
{
    Registrar("TfGENEDOCE", "fGENEDOCE");
    struct Caso {
        const char* usuario;
        QStringList abiertos;
    };
    const Caso casos[] = {
        {"ADMIN", {"fGENEDOCE:creado", "fGENEDOCE:lista CLIENTE 7|A"}},
        {"ANA", {}},
    };
    for (const Caso& c : casos) {
        abiertos.clear();
        CodigoUsuarioActual = c.usuario;
        // the data module's entry leads here
        TModuloDatos::DocumentacionElectronica("EMPRESA1.dbo.CLIENTE", "7|A");
        // The table's qualified name arrives cut to its last part, "EMPRESA1.dbo.CLIENTE" as
        // "CLIENTE", and the key "7|A" arrives whole.
        EXPECT_EQ(abiertos, c.abiertos) << c.usuario;
    }
    // without the documents form in the program: its warning, nothing else
    UnRegisterClass("TfGENEDOCE");
    // Closes the documents form left by the ADMIN case, so that it can't be found still open.
    // subWindowList returns a copy, so deleting while looping is sound.
    for (QMdiSubWindow* w : area->subWindowList())
        delete w;
    CodigoUsuarioActual = "ADMIN";
    mensajesUsuarios.clear();
    marco.TratamientoDocumentacionElectronica("CLIENTE", "7");
    EXPECT_EQ(mensajesUsuarios, QStringList({"A|El programa TfGENEDOCE no está disponible en esta instalación."}));
}

} // namespace

#include "test_GENEINIC_MenuUsuario.moc"
