// The users form on a fixture general database: a new user's defaults, the
// category and profile checks, the company lists, the password (stored only
// as a hash, never shown), the masked SMTP passwords and the failed-login
// counter.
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

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>

namespace {

struct Respuestas {
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            Respuesta = guion.empty() ? (Tipo == QLatin1String("C") ? ValorDefecto : QString()) : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

class Usuarios : public EntornoEstructura {
protected:
    std::unique_ptr<TModuloDatos> modulo;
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
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria, Empresas, Configuracion) "
                            "VALUES ('BLOQ', 'Bloqueado', 'Normal', '1\r\n7', 'ContadorAccesos=3')");
        form = std::make_unique<TfGENEUSER>(Application());
        form->show();
        Respuestas::textos.clear();
        Respuestas::guion.clear();
    }
    void TearDown() override
    {
        form.reset();
        modulo.reset();
        ServicioMensaje = servicioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        EntornoEstructura::TearDown();
    }
    QString Valor(const char* campo) const { return form->Table1->FieldByName(campo)->AsString(); }
    QString Columna(const QString& codigo, const QString& columna) const
    {
        const QStringList f = Filas("GENERAL", "SELECT " + columna + " FROM USUARIO WHERE Codigo = '" + codigo + "'");
        return f.isEmpty() ? QString() : f.first();
    }
    static QStringList Textos(const TListBox* l)
    {
        QStringList t;
        for (int i = 0; i < l->count(); ++i)
            t << l->item(i)->text();
        return t;
    }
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
    EXPECT_EQ(Textos(f.ListBoxNoAccesibles), QStringList({"1", "2"}));
    f.EditCodigo->setText("NUEVO");
    f.Table1->FieldByName("Codigo")->SetAsString("NUEVO");
    EXPECT_TRUE(f.GrabarDatos());
    EXPECT_EQ(Columna("NUEVO", "Categoria"), "Normal");
    EXPECT_EQ(Columna("NUEVO", "ISNULL(ClaveAcceso, '')"), "");

    struct Caso {
        const char* nombre;
        QString categoria, perfil;
        bool grabado;
        bool rojo;
    };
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
        EXPECT_EQ(Respuestas::textos.isEmpty(), c.grabado) << Respuestas::textos.join('\n').toStdString();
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
    EXPECT_EQ(f.TextoEmpresa("7"), "7 - No Definida");

    f.ListBoxAccesibles->item(0)->setSelected(true);
    f.pb_ANoAccesiblesClick();
    EXPECT_TRUE(Textos(f.ListBoxAccesibles).isEmpty());
    EXPECT_EQ(Textos(f.ListBoxNoAccesibles), QStringList({"1", "2"}));
    EXPECT_FALSE(f.pb_ANoAccesibles->isEnabled());
    EXPECT_FALSE(f.pb_ANoAccesiblesTodo->isEnabled());
    EXPECT_TRUE(f.pb_AAccesibles->isEnabled());
    EXPECT_TRUE(f.pb_AAccesiblesTodo->isEnabled());
    f.pb_AAccesiblesTodoClick();
    EXPECT_EQ(Textos(f.ListBoxAccesibles), QStringList({"1", "2"}));
    EXPECT_FALSE(f.pb_AAccesibles->isEnabled());
    ASSERT_TRUE(f.GrabarDatos());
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
    EXPECT_EQ(f.EditClaveAcceso->displayText(), "********");
    ASSERT_TRUE(f.GrabarDatos());
    const QString hash = Columna("ANA", "ClaveAcceso");
    EXPECT_TRUE(TModuloDatos::ClaveAccesoCoincide("s3creta!", hash)) << hash.toStdString();
    EXPECT_TRUE(f.EditClaveAcceso->Text().isEmpty());
    for (const QString& fila : Filas("GENERAL", "SELECT * FROM USUARIO"))
        EXPECT_FALSE(fila.contains("s3creta!"));
    for (const QString& t : Respuestas::textos + Mensajes())
        EXPECT_FALSE(t.contains("s3creta!"));

    // Another row and back: the edit is empty; saving it empty keeps the hash.
    IrA("BLOQ");
    QTest::keyClicks(f.EditClaveAcceso, "otra");
    IrA("ANA");
    EXPECT_TRUE(f.EditClaveAcceso->Text().isEmpty());
    f.Table1->Edit();
    f.Table1->FieldByName("Nombre")->SetAsString("Ana María");
    ASSERT_TRUE(f.GrabarDatos());
    EXPECT_EQ(Columna("ANA", "ClaveAcceso"), hash);
    EXPECT_EQ(Columna("ANA", "Nombre"), "Ana María");
}

TEST_F(Usuarios, SmtpPasswordsAreMaskedAndStoredProtected)
{
    TfGENEUSER& f = *form;
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "ClaveAccesoSMTP", "correo1");
    IrA("BLOQ");
    IrA("ANA");
    const QStringList memo = f.EditConfiguracion->toPlainText().split('\n');
    ASSERT_EQ(memo.size(), TfGENEUSER::ClavesConfiguracion().size());
    EXPECT_EQ(memo.at(3), "ContadorAccesos=0");
    EXPECT_TRUE(memo.contains("ClaveAccesoSMTP=" + TfGENEUSER::MascaraClave()));
    EXPECT_TRUE(memo.contains("ClaveAccesoSMTP(Masivo)="));
    EXPECT_FALSE(f.EditConfiguracion->toPlainText().contains("correo1"));
    const QString protegida = TModuloDatos::LeerConfiguracionUsuario("ANA", "ClaveAccesoSMTP", "");

    struct Caso {
        const char* nombre;
        QString linea;       // replaces the normal SMTP password's line
        QString esperada;    // what the sender reads back
    };
    const Caso casos[] = {
        {"unchanged mask keeps the stored one", "ClaveAccesoSMTP=" + TfGENEUSER::MascaraClave(), "correo1"},
        {"a typed one replaces it", "ClaveAccesoSMTP=nueva2", "nueva2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        f.Table1->Edit();
        QStringList l = f.EditConfiguracion->toPlainText().split('\n');
        for (QString& linea : l)
            if (linea.startsWith("ClaveAccesoSMTP="))
                linea = c.linea;
        f.EditConfiguracion->setPlainText(l.join('\n'));
        ASSERT_TRUE(f.GrabarDatos());
        const QString almacenada = TModuloDatos::LeerConfiguracionUsuario("ANA", "ClaveAccesoSMTP", "");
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
    const QString antes = f.EditConfiguracion->toPlainText();
    TScriptedModalDialogs dialogos; // no script: the editor is closed unanswered
    f.EditConfiguracionDblClick();
    EXPECT_EQ(dialogos.Captions(), QStringList({"Datos de Configuración del Usuario"}));
    EXPECT_EQ(f.EditConfiguracion->toPlainText(), antes);
    EXPECT_TRUE(antes.contains("ClienteSMTP=Outlook"));
    EXPECT_EQ(f.Table1->State(), dsEdit);
    f.pbCancelarClick();
}

TEST_F(Usuarios, ImportReadsEachUsersFileAndCreatesMissingOnesInsideTheFolder)
{
    TfGENEUSER& f = *form;
    QTemporaryDir carpeta;
    TfGENEUSER::CarpetaArchivosConfiguracion = carpeta.path() + "/cfg";
    QDir().mkpath(TfGENEUSER::CarpetaArchivosConfiguracion);
    Ejecutar("GENERAL", "UPDATE USUARIO SET ProgramasActivos = 'Viejo' WHERE Codigo = 'ANA'");
    Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('../FUERA', 'Fuera', 'Normal')");
    QFile bloq(TfGENEUSER::CarpetaArchivosConfiguracion + "/BLOQ.cfg");
    ASSERT_TRUE(bloq.open(QIODevice::WriteOnly));
    bloq.write("ProgramasActivos=Ventas,Compras\r\nContadorAccesos=2\r\nDatosBusqueda=CLIENTE=1\r\n");
    bloq.close();
    f.Table1->Refresh();
    IrA("BLOQ");

    Respuestas::guion = {"SI"};
    f.CopiarDatosUsuariosDesdeArchivoConfiguracionClick();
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

} // namespace
