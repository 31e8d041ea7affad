// The users form on a fixture general database: a new user's defaults, the
// category and profile checks, the company lists, the password (stored only
// as a hash, never shown), the masked SMTP passwords and the failed-login
// counter, the program marks and the hidden-controls tree.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "manager/GENEUSER.h"
#include "platform/db/TField.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TTreeView.h"
#include "support/PixelesPrueba.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>

namespace {

// Returns an absolute path for a screenshot in a folder beside the test binary's own. mkpath
// creates the missing parent folders and is content when they exist, so a first run needs no
// preparation.
QString CapturaManager(const QString& Nombre)
{
    const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/../test-artifacts/manager");
    QDir().mkpath(carpeta);
    return QDir(carpeta).absoluteFilePath(Nombre);
}

// Stands in for the user in front of the message service. Everything is static so that Servicio
// can be installed without an object; the state therefore outlives a test, and SetUp has to empty
// it.
struct Respuestas {
    static inline QStringList textos;
    // Answers still to be given, first one first. Each question of type C or P uses up one, so a
    // test must queue them in the order the form will ask.
    static inline std::deque<QString> guion;
    // Records every call as "type: text", whether or not it wants an answer. For types other than
    // C and P, Respuesta is left as the caller passed it.
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            // With the script empty, a C question gets its own default and a P question gets an
            // empty string, so an unscripted question never blocks a test. A queued answer wins
            // over both.
            Respuesta = guion.empty() ? (Tipo == QLatin1String("C") ? ValorDefecto : QString()) : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

// Gives each test the users form over a general database with two companies and two users: ANA, an
// administrator with company 1, and BLOQ, who has three failed accesses and a company that has no
// row. The form is driven through its handlers, and results are mostly read back from the database
// rather than from the form.
class Usuarios : public EntornoEstructura {
protected:
    std::unique_ptr<TModuloDatos> modulo;
    // The service found at SetUp, put back in TearDown so that later fixtures don't keep calling
    // Respuestas.
    TServicioMensaje servicioAnterior = nullptr;
    QString nivelAnterior;
    std::unique_ptr<TfGENEUSER> form;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        // The installation's key file for protected passwords goes there, not
        // into the folder the tests run from.
        DirectorioTrabajo = carpeta.path() + u'/';
        modulo.reset(new TModuloDatos(Application()));
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Respuestas::Servicio;
        ASSERT_TRUE(marco->CreacionTablaSQLOk("CAMPOUSR", "?GENERAL", ""));
        // OBJECT_ID yields nothing for a table that doesn't exist, so these two are created just
        // when absent. Tables that were already there may hold rows, which is why both are emptied
        // next.
        for (const char* tabla : {"EMPRESA", "USUARIO"}) {
            if (Filas("GENERAL", QStringLiteral("SELECT OBJECT_ID('%1')").arg(tabla)).value(0).isEmpty()) {
                ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?GENERAL", "")) << Mensajes().join('\n').toStdString();
            }
        }
        Ejecutar("GENERAL", "DELETE FROM EMPRESA");
        Ejecutar("GENERAL", "DELETE FROM USUARIO");
        Ejecutar("GENERAL", "INSERT INTO EMPRESA (Codigo, Nombre) VALUES (1, 'Uno SA')");
        Ejecutar("GENERAL", "INSERT INTO EMPRESA (Codigo, Nombre) VALUES (2, 'Dos SL')");
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria, Empresas, ClaveAcceso) "
                            "VALUES ('ANA', 'Ana', 'Administrador', '1', '')");
        // The company list holds one code per line, separated by CR LF. Code 7 is deliberately
        // missing from EMPRESA, and ContadorAccesos=3 is the starting point of the counter test.
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria, Empresas, Configuracion) "
                            "VALUES ('BLOQ', 'Bloqueado', 'Normal', '1\r\n7', 'ContadorAccesos=3')");
        // The rows must exist before the form is made: the tests count ANA and BLOQ in its profile
        // combo and move to them without refreshing the table.
        form = std::make_unique<TfGENEUSER>(Application());
        form->show();
        // Emptied after the form is shown, so that whatever it said while opening is not counted
        // against the test, nor anything left by an earlier one.
        Respuestas::textos.clear();
        Respuestas::guion.clear();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of creation: the form goes while the data module and the
        // scripted message service are still in place.
        form.reset();
        modulo.reset();
        ServicioMensaje = servicioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        EntornoEstructura::TearDown();
    }
    QString Valor(const char* campo) const { return form->Table1->FieldByName(campo)->AsString(); }
    // Asks the database directly, so it sees what was really written and not what the form has
    // pending. columna is pasted into the SELECT, so an expression such as ISNULL(Favoritos, '')
    // works too. A missing user gives an empty string, the same as an empty column.
    QString Columna(const QString& codigo, const QString& columna) const
    {
        const QStringList f = Filas("GENERAL", "SELECT " + columna + " FROM USUARIO WHERE Codigo = '" + codigo + "'");
        return f.isEmpty() ? QString() : f.first();
    }
    // The items' stored texts in list order. For the company lists these are bare codes such as
    // "1"; the name beside them comes from TextoEmpresa.
    static QStringList Textos(const TListBox* l)
    {
        QStringList t;
        for (int i = 0; i < l->count(); ++i)
            t << l->item(i)->text();
        return t;
    }
    // Moves the form's own table, so the form reacts as it does when the user changes row. Going
    // to another user and back is how the tests make it load stored data again.
    void IrA(const QString& codigo) { ASSERT_TRUE(form->Table1->Locate("Codigo", Variant(codigo))); }
    void EscribirCategoria(const QString& texto)
    {
        form->EditCategoria->setFocus();
        form->EditCategoria->lineEdit()->selectAll();
        QTest::keyClicks(form->EditCategoria, texto);
    }
};

TEST_F(Usuarios, TheFormChecksCategoryAndProfileAndStartsNewUsersPlain)
{
    TfGENEUSER& f = *form;
    EXPECT_EQ(f.Caption(), "Configuración de Usuarios");
    EXPECT_EQ(f.Table1->DatabaseName(), "GENERAL");
    EXPECT_TRUE(f.EditClaveAcceso->isVisible());
    EXPECT_EQ(f.EditCodigoUsuarioPerfil->itemText(0), "");
    EXPECT_EQ(f.EditCodigoUsuarioPerfil->count(), 3) << "empty, ANA, BLOQ";

    // A new user: "Normal", no password, no companies.
    f.AgregarClick();
    EXPECT_EQ(Valor("Categoria"), "Normal");
    EXPECT_TRUE(f.EditClaveAcceso->Text().isEmpty());
    EXPECT_TRUE(Textos(f.ListBoxAccesibles).isEmpty());
    // With no company granted, both existing ones must be offered on the other side.
    EXPECT_EQ(Textos(f.ListBoxNoAccesibles), QStringList({"1", "2"}));
    f.EditCodigo->setText("NUEVO");
    f.Table1->FieldByName("Codigo")->SetAsString("NUEVO");
    EXPECT_TRUE(f.GrabarDatos());
    EXPECT_EQ(Columna("NUEVO", "Categoria"), "Normal");
    // ISNULL makes a NULL and an empty password read alike, since either means that no password
    // was set.
    EXPECT_EQ(Columna("NUEVO", "ISNULL(ClaveAcceso, '')"), "");

    struct Caso {
        const char* nombre;
        QString categoria, perfil;
        bool grabado;
        bool rojo;
    };
    // The two refusals differ in how they show: an unknown category also colours its edit, while
    // an unknown profile leaves the category's colour alone. An empty profile is valid.
    const Caso casos[] = {
        {"typed category", "Jefe", "", false, true},
        {"profile that is no user", "Normal", "NADIE", false, false},
        {"empty profile", "Configurador", "", true, false},
        {"profile of a user", "Normal", "ANA", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        IrA("NUEVO");
        f.Table1->Edit();
        f.Table1->FieldByName("Categoria")->SetAsString(c.categoria);
        f.Table1->FieldByName("CodigoUsuarioPerfil")->SetAsString(c.perfil);
        QApplication::processEvents();
        EXPECT_EQ(f.EditCategoria->palette().color(QPalette::Base) == ColorToQColor(0xD5D5FF), c.rojo);
        Respuestas::textos.clear();
        EXPECT_EQ(f.GrabarDatos(), c.grabado);
        // A refusal must say something and a successful save must stay silent, so "no messages"
        // has to equal "saved".
        EXPECT_EQ(Respuestas::textos.isEmpty(), c.grabado) << Respuestas::textos.join('\n').toStdString();
        // Drops the refused values, so that the next case starts from the stored row and not from
        // a pending edit.
        if (!c.grabado)
            f.pbCancelarClick();
        EXPECT_EQ(Columna("NUEVO", "Categoria"), c.grabado ? c.categoria : Columna("NUEVO", "Categoria"));
    }
}

TEST_F(Usuarios, CompaniesMoveBetweenTheListsAndAreDrawnWithTheirNames)
{
    TfGENEUSER& f = *form;
    IrA("ANA");
    EXPECT_EQ(Textos(f.ListBoxAccesibles), QStringList({"1"}));
    EXPECT_EQ(Textos(f.ListBoxNoAccesibles), QStringList({"2"}));
    EXPECT_EQ(f.TextoEmpresa("1"), "1 - Uno SA");
    // A code without a company row still gets a text, so a user who holds it can be shown and
    // edited.
    EXPECT_EQ(f.TextoEmpresa("7"), "7 - No Definida");

    f.ListBoxAccesibles->item(0)->setSelected(true);
    f.pb_ANoAccesiblesClick();
    EXPECT_TRUE(Textos(f.ListBoxAccesibles).isEmpty());
    EXPECT_EQ(Textos(f.ListBoxNoAccesibles), QStringList({"1", "2"}));
    // A pair of buttons is enabled only while the list it takes from has items: with nothing
    // accessible left, both buttons that take away go off and both that grant stay on.
    EXPECT_FALSE(f.pb_ANoAccesibles->isEnabled());
    EXPECT_FALSE(f.pb_ANoAccesiblesTodo->isEnabled());
    EXPECT_TRUE(f.pb_AAccesibles->isEnabled());
    EXPECT_TRUE(f.pb_AAccesiblesTodo->isEnabled());
    f.pb_AAccesiblesTodoClick();
    EXPECT_EQ(Textos(f.ListBoxAccesibles), QStringList({"1", "2"}));
    EXPECT_FALSE(f.pb_AAccesibles->isEnabled());
    ASSERT_TRUE(f.GrabarDatos());
    // Codes are joined by CR LF with none after the last one, the same shape SetUp stores for
    // BLOQ.
    EXPECT_EQ(Columna("ANA", "Empresas"), "1\r\n2");

    // A company code with no company row.
    IrA("BLOQ");
    EXPECT_EQ(Textos(f.ListBoxAccesibles), QStringList({"1", "7"}));
    EXPECT_EQ(f.TextoEmpresa(f.ListBoxAccesibles->item(1)->text()), "7 - No Definida");
}

TEST_F(Usuarios, ATypedPasswordIsStoredOnlyAsAHashAndAnEmptyEditKeepsIt)
{
    TfGENEUSER& f = *form;
    IrA("ANA");
    f.Table1->Edit();
    QTest::keyClicks(f.EditClaveAcceso, "s3creta!");
    // displayText is what the edit paints: one mask character for each of the eight typed.
    EXPECT_EQ(f.EditClaveAcceso->displayText(), "********");
    ASSERT_TRUE(f.GrabarDatos());
    const QString hash = Columna("ANA", "ClaveAcceso");
    // Checked through the login's comparison function instead of against a fixed value, so the
    // test doesn't depend on how the hash is built.
    EXPECT_TRUE(TModuloDatos::ClaveAccesoCoincide("s3creta!", hash)) << hash.toStdString();
    // The edit must be emptied by the save, because an empty edit is what later means "leave the
    // password as it is".
    EXPECT_TRUE(f.EditClaveAcceso->Text().isEmpty());
    // Looks at whole rows of all users, so the clear text would be found in whatever column it had
    // slipped into. The messages shown and logged get the same check.
    for (const QString& fila : Filas("GENERAL", "SELECT * FROM USUARIO"))
        EXPECT_FALSE(fila.contains("s3creta!"));
    for (const QString& t : Respuestas::textos + Mensajes())
        EXPECT_FALSE(t.contains("s3creta!"));

    // Another row and back: the edit is empty; saving it empty keeps the hash.
    IrA("BLOQ");
    // Typed on BLOQ and never saved. If it survived the change of row, the next save would give
    // ANA a password meant for somebody else.
    QTest::keyClicks(f.EditClaveAcceso, "otra");
    IrA("ANA");
    EXPECT_TRUE(f.EditClaveAcceso->Text().isEmpty());
    f.Table1->Edit();
    // Changes another column so that the save has something to write while the password edit is
    // empty.
    f.Table1->FieldByName("Nombre")->SetAsString("Ana María");
    ASSERT_TRUE(f.GrabarDatos());
    EXPECT_EQ(Columna("ANA", "ClaveAcceso"), hash);
    EXPECT_EQ(Columna("ANA", "Nombre"), "Ana María");
}

TEST_F(Usuarios, SmtpPasswordsAreMaskedAndStoredProtected)
{
    TfGENEUSER& f = *form;
    // Written behind the form's back; leaving ANA's row and coming back makes the memo load it.
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "ClaveAccesoSMTP", "correo1");
    IrA("BLOQ");
    IrA("ANA");
    const QStringList memo = f.EditConfiguracion->toPlainText().split('\n');
    // The memo has one line for each known key, also for those the user has never set, so its
    // length is fixed by the key list and not by what is stored.
    ASSERT_EQ(memo.size(), TfGENEUSER::ClavesConfiguracion().size());
    // ANA has no counter stored, so the line shows the default 0. The index ties this check to the
    // order of ClavesConfiguracion: a key inserted before it moves the line.
    EXPECT_EQ(memo.at(3), "ContadorAccesos=0");
    // A stored password appears as the mask and one never set as an empty value, so the user can
    // tell them apart without seeing either.
    EXPECT_TRUE(memo.contains("ClaveAccesoSMTP=" + TfGENEUSER::MascaraClave()));
    EXPECT_TRUE(memo.contains("ClaveAccesoSMTP(Masivo)="));
    EXPECT_FALSE(f.EditConfiguracion->toPlainText().contains("correo1"));
    // The stored form of the first password, kept to prove at the end that the replacement really
    // changed what is stored.
    const QString protegida = TModuloDatos::LeerConfiguracionUsuario("ANA", "ClaveAccesoSMTP", "");

    struct Caso {
        const char* nombre;
        QString linea;       // replaces the normal SMTP password's line
        QString esperada;    // what the sender reads back
    };
    // The order matters: the mask case needs "correo1" still stored, and the second case replaces
    // it.
    const Caso casos[] = {
        {"unchanged mask keeps the stored one", "ClaveAccesoSMTP=" + TfGENEUSER::MascaraClave(), "correo1"},
        {"a typed one replaces it", "ClaveAccesoSMTP=nueva2", "nueva2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        f.Table1->Edit();
        QStringList l = f.EditConfiguracion->toPlainText().split('\n');
        // The prefix includes the equals sign, so the line of "ClaveAccesoSMTP(Masivo)=" is left
        // as it is.
        for (QString& linea : l)
            if (linea.startsWith("ClaveAccesoSMTP="))
                linea = c.linea;
        f.EditConfiguracion->setPlainText(l.join('\n'));
        ASSERT_TRUE(f.GrabarDatos());
        const QString almacenada = TModuloDatos::LeerConfiguracionUsuario("ANA", "ClaveAccesoSMTP", "");
        // Two readings of the same value: the raw configuration must not contain the clear
        // password, while the mail configuration handed to the sender must.
        EXPECT_FALSE(almacenada.contains(c.esperada)) << "stored protected";
        EXPECT_TRUE(modulo->GetCfgCorreoElectronico("ANA", "").contains("ClaveAccesoSMTP=" + c.esperada));
        EXPECT_TRUE(f.EditConfiguracion->toPlainText().contains("ClaveAccesoSMTP=" + TfGENEUSER::MascaraClave()));
    }
    EXPECT_NE(TModuloDatos::LeerConfiguracionUsuario("ANA", "ClaveAccesoSMTP", ""), protegida);
}

TEST_F(Usuarios, CancellingTheConfigurationEditorLeavesTheMemo)
{
    TfGENEUSER& f = *form;
    TModuloDatos::GrabarConfiguracionUsuario("BLOQ", "ClienteSMTP", "Outlook");
    IrA("ANA");
    IrA("BLOQ");
    // Taken after the row has been loaded again, so it already includes the Outlook setting
    // written above.
    const QString antes = f.EditConfiguracion->toPlainText();
    TScriptedModalDialogs dialogos; // no script: the editor is closed unanswered
    f.EditConfiguracionDblClick();
    EXPECT_EQ(dialogos.Captions(), QStringList({"Datos de Configuración del Usuario"}));
    EXPECT_EQ(f.EditConfiguracion->toPlainText(), antes);
    EXPECT_TRUE(antes.contains("ClienteSMTP=Outlook"));
    // Opening the editor puts the row in edit mode and closing it unanswered doesn't undo that, so
    // the edit is cancelled here.
    EXPECT_EQ(f.Table1->State(), dsEdit);
    f.pbCancelarClick();
}

TEST_F(Usuarios, ImportReadsEachUsersFileAndCreatesMissingOnesInsideTheFolder)
{
    TfGENEUSER& f = *form;
    QTemporaryDir carpeta;
    // A subfolder, so that the user code "../FUERA" would resolve to FUERA.cfg in the temporary
    // folder itself. A file written outside cfg would then land where the test can look for it and
    // be removed with the rest.
    TfGENEUSER::CarpetaArchivosConfiguracion = carpeta.path() + "/cfg";
    QDir().mkpath(TfGENEUSER::CarpetaArchivosConfiguracion);
    // ANA has a value but no file: the import must create ANA.cfg, and the old value must not
    // remain.
    Ejecutar("GENERAL", "UPDATE USUARIO SET ProgramasActivos = 'Viejo' WHERE Codigo = 'ANA'");
    Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('../FUERA', 'Fuera', 'Normal')");
    QFile bloq(TfGENEUSER::CarpetaArchivosConfiguracion + "/BLOQ.cfg");
    ASSERT_TRUE(bloq.open(QIODevice::WriteOnly));
    // Covers two conversions: the comma list becomes one program per line in its column, and
    // "DatosBusqueda=CLIENTE=1" must be split at the first equals sign only, keeping "CLIENTE=1"
    // as the value.
    bloq.write("ProgramasActivos=Ventas,Compras\r\nContadorAccesos=2\r\nDatosBusqueda=CLIENTE=1\r\n");
    bloq.close();
    // The rows were changed by direct SQL, so the form's table has to read them again before it
    // can move among them.
    f.Table1->Refresh();
    IrA("BLOQ");

    Respuestas::guion = {"SI"};
    f.CopiarDatosUsuariosDesdeArchivoConfiguracionClick();
    // The folder is a static of the form class; left set, it would point later tests at a
    // temporary folder that no longer exists.
    TfGENEUSER::CarpetaArchivosConfiguracion.clear();

    EXPECT_EQ(Valor("Codigo"), "BLOQ") << "the current row again";
    EXPECT_TRUE(QFile::exists(carpeta.path() + "/cfg/ANA.cfg"));
    EXPECT_EQ(Columna("ANA", "ISNULL(ProgramasActivos, '')"), "");
    EXPECT_EQ(Columna("BLOQ", "ProgramasActivos"), "Ventas\r\nCompras");
    EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("BLOQ", "ContadorAccesos", "0"), "2");
    EXPECT_TRUE(Columna("BLOQ", "Configuracion").contains("DatosBusqueda=CLIENTE=1"));
    // A code that is no plain file name is skipped, told, and nothing is made outside.
    EXPECT_FALSE(QFile::exists(carpeta.path() + "/FUERA.cfg"));
    EXPECT_TRUE(Respuestas::textos.join('\n').contains("«../FUERA»"));
}

TEST_F(Usuarios, ResettingTheCounterLetsARevokedUserBackIn)
{
    TfGENEUSER& f = *form;
    IrA("BLOQ");
    EXPECT_TRUE(f.EditConfiguracion->toPlainText().contains("ContadorAccesos=3"));
    struct Caso {
        const char* respuesta;
        QString contador;
    };
    // NO goes first because it must find the 3 still there; SI then brings it to 0. Nothing is
    // saved between the click and the check: the button itself writes the counter.
    for (const Caso& c : {Caso{"NO", "3"}, Caso{"SI", "0"}}) {
        SCOPED_TRACE(c.respuesta);
        Respuestas::guion = {c.respuesta};
        f.pbReinicializarClick();
        EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("BLOQ", "ContadorAccesos", "0"), c.contador);
    }
    EXPECT_TRUE(f.EditConfiguracion->toPlainText().contains("ContadorAccesos=0"));

    // Favourites are emptied with the row, only after a yes.
    Ejecutar("GENERAL", "UPDATE USUARIO SET Favoritos = 'X' WHERE Codigo = 'BLOQ'");
    f.Table1->Refresh();
    Respuestas::guion = {"SI"};
    f.pbLimpiarClick();
    ASSERT_TRUE(f.GrabarDatos());
    EXPECT_EQ(Columna("BLOQ", "ISNULL(Favoritos, '')"), "");
}

// ------------------------------------------------------------------ programs

// The form made again over a help-topic map (and a program map) of its own.
class ProgramasUsuario : public Usuarios {
protected:
    QStringList mapaAnterior, programasAnterior;

    void SetUp() override
    {
        Usuarios::SetUp();
        mapaAnterior = ListaZAVUVOMAP.Lines();
        programasAnterior = ListaQuorixERPMAP.Lines();
        // PERF takes its programs from ANA's profile, which lets a test see in whose row the marks
        // end up.
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria, CodigoUsuarioPerfil) "
                            "VALUES ('PERF', 'Con perfil', 'Normal', 'ANA')");
    }
    void TearDown() override
    {
        // The form goes first, so it doesn't live on over maps that change under it. The base
        // TearDown resets the same pointer again, which does nothing once it is empty.
        form.reset();
        ListaZAVUVOMAP.SetText(mapaAnterior.join("\r\n"));
        ListaQuorixERPMAP.SetText(programasAnterior.join("\r\n"));
        TfGENEUSER::NombreEjecutable.clear();
        Usuarios::TearDown();
    }
    // Makes the form anew over the given maps. Both maps and the executable name have to be set
    // before construction, since they decide which programs are listed and whether they are
    // grouped. Without a second argument there is no program map.
    void Crear(const QStringList& mapa, const QStringList& programas = {}, const QString& ejecutable = "zavuvo")
    {
        form.reset();
        ListaZAVUVOMAP.SetText(mapa.join("\r\n"));
        ListaQuorixERPMAP.SetText(programas.join("\r\n"));
        TfGENEUSER::NombreEjecutable = ejecutable;
        form = std::make_unique<TfGENEUSER>(Application());
        form->show();
        form->PageControl1->SetActivePage(form->PagProgramas);
    }
    // Selects exactly the lines whose text is in titulos and deselects the others, so a call
    // doesn't add to an earlier selection.
    void Seleccionar(const QStringList& titulos)
    {
        form->LBProgramas->clearSelection();
        for (int i = 0; i < form->LBProgramas->count(); ++i)
            form->LBProgramas->item(i)->setSelected(titulos.contains(form->LBProgramas->item(i)->text()));
    }
    // Bold, italic and the text's left edge of one line as drawn.
    struct Dibujo {
        bool negrita, cursiva;
    };
    // Runs the form's own draw handler on an off-screen image and reads the font it leaves in the
    // canvas. This relies on the handler not restoring the font after drawing the line.
    Dibujo Dibujar(int linea)
    {
        QImage imagen(300, 18, QImage::Format_RGB32);
        QPainter p(&imagen);
        TCanvas canvas(p, form->LBProgramas->font(), clBlack, clWhite);
        form->LBProgramasDrawItem(form->LBProgramas, canvas, linea, QRect(0, 0, 300, 18), 0);
        return {canvas.Font().bold(), canvas.Font().italic()};
    }
};

using Boton = void (TfGENEUSER::*)(TComponent*);
// Handlers as member pointers, so that a case can state a sequence of clicks as data.
const Boton Accesible = &TfGENEUSER::pbMarcaSeleccionadoClick;
const Boton SoloLectura = &TfGENEUSER::pbMarcaSeleccionado2_ReadOnlyClick;
const Boton NoAccesible = &TfGENEUSER::pbMarcaDeseleccionadoClick;
const Boton Activo = &TfGENEUSER::pbMarcaSeleccionado3_ActivosClick;
const Boton Desmarcar = &TfGENEUSER::pbDesmarcarClick;

TEST_F(ProgramasUsuario, MarksAreWrittenAtOnceAndReadBackAsTheAccessType)
{
    // Each line is "title=context". 10999 is listed and 11000 is not, which fixes the upper limit
    // as exclusive.
    Crear({"Clientes=1100", "Cero=0", "Limite=11000", "Facturas=1200", "=1300", "Texto=abc", "Ultimo=10999"});
    TfGENEUSER& f = *form;
    EXPECT_EQ(Textos(f.LBProgramas), QStringList({"Clientes", "Facturas", "Ultimo"}))
        << "contexts 0 and 11000, empty titles and non-numbers are not listed";
    EXPECT_FALSE(f.ModoMapaProgramas());

    struct Caso {
        const char* nombre;
        const char* usuario;
        std::vector<Boton> pulsados; // in this order, on "Clientes"
        QString tipo;
        bool activo;
        QString filaSoloLectura, filaNoAccesibles; // the columns of the row written
    };
    // The marks exclude each other: in the first case Clientes enters the not-accessible column,
    // and the second click moves it to the read-only one, leaving the other empty. Opening at
    // start is separate and leaves the access type at "Total".
    const Caso casos[] = {
        {"read-only over not accessible", "ANA", {NoAccesible, SoloLectura}, "Solo Lectura", false, "Clientes", ""},
        {"not accessible over read-only", "ANA", {SoloLectura, NoAccesible}, "Ninguno", false, "", "Clientes"},
        {"accessible clears both", "ANA", {NoAccesible, Accesible}, "Total", false, "", ""},
        {"opened at start", "ANA", {Activo}, "Total", true, "", ""},
        {"unmark returns to accessible, not at start", "ANA", {SoloLectura, Activo, Desmarcar}, "Total", false, "", ""},
        {"a user with a profile marks the profile's row", "PERF", {NoAccesible}, "Ninguno", false, "", "Clientes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Clears all users and not just the one under test, because the PERF case writes into
        // ANA's row.
        Ejecutar("GENERAL", "UPDATE USUARIO SET ProgramasSoloLectura = '', ProgramasNoAccesibles = '', "
                            "ProgramasActivos = ''");
        f.Table1->Refresh();
        IrA(c.usuario);
        Seleccionar({"Clientes"});
        for (Boton b : c.pulsados)
            (f.*b)(nullptr);
        EXPECT_EQ(modulo->TipoAccesoPrograma(c.usuario, "Clientes", "Silenciosa"), c.tipo);
        EXPECT_EQ(modulo->TipoAccesoPrograma(c.usuario, "Facturas", "Silenciosa"), "Total") << "not selected";
        EXPECT_EQ(modulo->EsProgramaDeActivacionInicial(c.usuario, "Clientes"), c.activo);
        // ANA's row is the one read in every case, PERF's included, since a user with a profile
        // has the marks kept there.
        EXPECT_EQ(Columna("ANA", "ISNULL(ProgramasSoloLectura, '')"), c.filaSoloLectura);
        EXPECT_EQ(Columna("ANA", "ISNULL(ProgramasNoAccesibles, '')"), c.filaNoAccesibles);
        EXPECT_EQ(f.Table1->State(), dsBrowse) << "written without saving the row";
    }
    EXPECT_EQ(Columna("PERF", "ISNULL(ProgramasNoAccesibles, '')"), "");

    // Two programs at once, one title per line; the lists follow the row.
    IrA("ANA");
    Seleccionar({"Clientes", "Ultimo"});
    f.pbMarcaDeseleccionadoClick();
    EXPECT_EQ(Columna("ANA", "ProgramasNoAccesibles"), "Clientes\r\nUltimo");
    IrA("BLOQ");
    EXPECT_TRUE(f.ListaProgramasNoAccesibles.isEmpty());
    IrA("ANA");
    EXPECT_EQ(f.ListaProgramasNoAccesibles, QStringList({"Clientes", "Ultimo"}));
    // Saving the row afterwards keeps the marks.
    f.Table1->Edit();
    f.Table1->FieldByName("Nombre")->SetAsString("Ana María");
    ASSERT_TRUE(f.GrabarDatos());
    EXPECT_EQ(Columna("ANA", "ProgramasNoAccesibles"), "Clientes\r\nUltimo");
}

TEST_F(ProgramasUsuario, TheProgramMapGroupsBlocksAndSkipsItsOwnLinesWhenMarking)
{
    // "Comercial" names two blocks: Ventas brings contexts 100 to 102 and Compras 200 and 201.
    // Suelto=300 belongs to neither, so it is not listed in this mode.
    const QStringList mapa = {"Ventas=100", "Clientes=101", "Facturas=102", "Compras=200", "Proveedores=201",
                              "Fuera=11000", "Suelto=300"};
    const QStringList programas = {"Comercial=Ventas,Compras"};
    struct Modo {
        const char* ejecutable;
        QStringList programas;
        bool mapa;
    };
    // Grouping needs both conditions: the executable's base name is quorixerp, whatever its
    // folder, case or extension, and the program map has lines. The last two cases each fail one
    // of them.
    for (const Modo& m : {Modo{"/opt/q/QUORIXERP.EXE", programas, true}, Modo{"quorixerp", programas, true},
                          Modo{"/opt/q/otro.exe", programas, false}, Modo{"QuorixERP.exe", {}, false}}) {
        SCOPED_TRACE(m.ejecutable);
        Crear(mapa, m.programas, m.ejecutable);
        EXPECT_EQ(form->ModoMapaProgramas(), m.mapa);
    }

    // Needed again because the loop ended on a form with an empty program map.
    Crear(mapa, programas, "QuorixERP.exe");
    TfGENEUSER& f = *form;
    ASSERT_EQ(Textos(f.LBProgramas),
              QStringList({"Comercial", "Ventas", "Clientes", "Facturas", "Compras", "Proveedores"}));
    struct Linea {
        int indice;
        bool cabecera, titulo;
        int sangria;
    };
    // Three levels, each 10 further in: the group caption in bold and without icons, the block
    // title in italics, and the programs plain.
    for (const Linea& l : {Linea{0, true, false, 0}, Linea{1, false, true, 10}, Linea{2, false, false, 20},
                           Linea{4, false, true, 10}, Linea{5, false, false, 20}}) {
        SCOPED_TRACE(l.indice);
        const TfGENEUSER::TFormatoPrograma formato = f.FormatoPrograma(l.indice);
        EXPECT_EQ(formato.Cabecera, l.cabecera);
        EXPECT_EQ(formato.Titulo, l.titulo);
        EXPECT_EQ(formato.Sangria, l.sangria);
        EXPECT_EQ(formato.Iconos, !l.cabecera);
        const Dibujo d = Dibujar(l.indice);
        EXPECT_EQ(d.negrita, l.cabecera);
        EXPECT_EQ(d.cursiva, l.titulo);
    }

    // The group caption is no program: marking it writes nothing of it.
    IrA("ANA");
    Seleccionar({"Comercial", "Clientes"});
    f.pbMarcaSeleccionado2_ReadOnlyClick();
    EXPECT_EQ(Columna("ANA", "ProgramasSoloLectura"), "Clientes");
}

TEST_F(ProgramasUsuario, ReadOnlyAndNotAccessibleProgramsShowTheirIcons)
{
    Crear({"Clientes=1100", "Facturas=1200", "Pedidos=1300"});
    TfGENEUSER& f = *form;
    IrA("ANA");
    Seleccionar({"Facturas"});
    f.pbMarcaSeleccionado2_ReadOnlyClick();
    Seleccionar({"Pedidos"});
    // Pedidos gets two marks, so that its second icon slot is filled as well.
    f.pbMarcaDeseleccionadoClick();
    f.pbMarcaSeleccionado3_ActivosClick();
    // A selected line would be painted with another background, and the comparison below assumes
    // one base colour for all lines.
    f.LBProgramas->clearSelection();
    QApplication::processEvents();
    const QImage imagen = Captura(*f.LBProgramas->viewport());
    const auto icono = [&](int linea, int ranura) {
        const QRect r = f.LBProgramas->visualItemRect(f.LBProgramas->item(linea));
        return imagen.copy(r.left() + 1 + 18 * ranura, r.top() + std::max(0, (r.height() - 16) / 2), 16, 16);
    };
    const QRect primera = f.LBProgramas->visualItemRect(f.LBProgramas->item(0));
    // Sampled near the right end of the first line, clear of the icons and of its short title.
    const QColor base = imagen.pixelColor(primera.right() - 2, primera.top() + 1);
    // Draws the expected icon over the list's background before comparing, so that its transparent
    // pixels match too. The temporary painter ends with its statement, before the image is read.
    const auto igual = [&base](const QImage& a, const QPixmap& b) {
        QImage fondo(16, 16, QImage::Format_RGB32);
        fondo.fill(base);
        QPainter(&fondo).drawPixmap(0, 0, b);
        return a == fondo;
    };
    EXPECT_TRUE(igual(icono(0, 0), f.BMPSelected));
    EXPECT_TRUE(igual(icono(1, 0), f.BMPReadOnly));
    EXPECT_TRUE(igual(icono(2, 0), f.BMPDeSelected));
    EXPECT_TRUE(igual(icono(2, 1), f.BMPOpenActive));
    EXPECT_FALSE(igual(icono(0, 1), f.BMPOpenActive));
    EXPECT_TRUE(f.grab().save(CapturaManager("usuarios_programas.png")));
}

// ------------------------------------------------------------------ hidden controls

TEST_F(Usuarios, HiddenControlsTreeIsPrunedAndTheFormShowsTheControlAgain)
{
    TfGENEUSER& f = *form;
    // Dotted paths from the form down to the control, each followed by a comma, the last one
    // included.
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "ControlesNoVisibles", "fA.Edit1,fA.Grid1.Col2,fB.Button1,");
    f.Table1->Refresh();
    IrA("BLOQ");
    IrA("ANA");
    f.PageControl1->SetActivePage(f.PagControlesNoVisibles);
    f.Expandirlalista1Click();
    const QColor rojo = ColorToQColor(marco->GetStyleSystemColor(clRed));
    // The tree flattened to text: two spaces per level and " *" for a red node. From
    // "fA.Grid1.Col2" come fA, Grid1 and a red Col2, so the leaves, which are the hidden controls,
    // are red and the nodes above them are not.
    QStringList arbol;
    for (QTreeWidgetItem* n : f.TreeView1->Nodes())
        arbol << QString(TTreeView::Level(n) * 2, ' ') + n->text(0)
                     + (n->foreground(0).style() != Qt::NoBrush && n->foreground(0).color() == rojo ? " *" : "");
    EXPECT_EQ(arbol, QStringList({"fA", "  Edit1 *", "  Grid1", "    Col2 *", "fB", "  Button1 *"}))
        << arbol.join('|').toStdString();

    // A fixture form fB: its button is hidden for the user.
    CodigoUsuarioActual = "ANA";
    // exchange hands back the former flag, which is restored at the end together with the active
    // user; both are globals shared with other tests.
    const bool creado = std::exchange(ModuloDatosCreado, true);
    // Builds a form whose names match the stored path fB.Button1 and applies the active user's
    // visibility to it. It asks isHidden because the form is never shown, so isVisible would be
    // false in either case. The button belongs to fB and goes with it.
    const auto botonVisible = [&] {
        TForm fB(Application());
        fB.SetName("fB");
        auto* b = new TButton(&fB, &fB);
        b->SetName("Button1");
        marco->ReasignaVisible(&fB);
        return !b->isHidden();
    };
    EXPECT_FALSE(botonVisible());

    // Looks the node up afresh each time, since removing nodes or loading the row again would
    // leave a kept pointer dangling.
    const auto nodo = [&](const QString& texto) {
        for (QTreeWidgetItem* n : f.TreeView1->Nodes())
            if (n->text(0) == texto)
                return n;
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    // Searching: a match selects, an absent text keeps the selection.
    struct Busqueda {
        QString texto, seleccion;
    };
    // The search takes any part of the text and ignores case: "col" finds Col2 and "BUTTON" finds
    // Button1. The two cases in between must leave Col2 selected.
    for (const Busqueda& b : {Busqueda{"col", "Col2"}, Busqueda{"zz", "Col2"}, Busqueda{"", "Col2"},
                              Busqueda{"BUTTON", "Button1"}}) {
        SCOPED_TRACE(b.texto.toStdString());
        Respuestas::guion = {b.texto};
        f.BuscarunControl1Click();
        EXPECT_EQ(TTreeView::Text(f.TreeView1->Selected()), b.seleccion);
    }

    // A form node with controls under it is refused.
    f.TreeView1->SetSelected(nodo("fA"));
    Respuestas::textos.clear();
    f.Eliminardelalista1Click();
    EXPECT_TRUE(Respuestas::textos.join('\n').contains("No es posible eliminar un nodo cualificado"));
    // The refusal must come before the row is touched, so the table is still browsing and the
    // controls below fA are still there.
    EXPECT_EQ(f.Table1->State(), dsBrowse);
    EXPECT_NE(nodo("Edit1"), nullptr);

    // The last control of fB goes; fB stays a leaf until saved, then is gone.
    f.TreeView1->SetSelected(nodo("Button1"));
    f.Eliminardelalista1Click();
    EXPECT_EQ(nodo("Button1"), nullptr);
    ASSERT_NE(nodo("fB"), nullptr);
    EXPECT_EQ(nodo("fB")->foreground(0).color(), rojo) << "a leaf now";
    ASSERT_TRUE(f.GrabarDatos());
    // Leaving and coming back builds the tree from what was stored, where no path starts with fB
    // any more.
    IrA("BLOQ");
    IrA("ANA");
    EXPECT_EQ(nodo("fB"), nullptr);
    EXPECT_NE(nodo("Col2"), nullptr);
    EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("ANA", "ControlesNoVisibles", ""), "fA.Edit1,fA.Grid1.Col2,");
    // The same form built again now shows its button, so the saved list is what ReasignaVisible
    // goes by.
    EXPECT_TRUE(botonVisible());
    ModuloDatosCreado = creado;
    CodigoUsuarioActual.clear();

    f.Expandirlalista1Click();
    EXPECT_TRUE(f.grab().save(CapturaManager("usuarios_controles_no_visibles.png")));
}

} // namespace
