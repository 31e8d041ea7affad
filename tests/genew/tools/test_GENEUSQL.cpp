// The user SQL query window on a company catalog of the embedded engine:
// who may run a query, query or process, the parameter panel and the checks
// of its values, list markers, and the grid's edits written back.
#include "../datamodule/UsuariosPrueba.h"
#include "support/TestSupport.h"

#include "genew/tools/GENEUSQL.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ConsultasUsuario : public ::testing::Test {
protected:
    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    QString aliasAnterior;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = "GENERAL";
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        usuarios->Alta("ADMIN", "Administrador");
        usuarios->Alta("CONF", "Configurador");
        usuarios->Alta("PERFIL", "Usuario");
        usuarios->Alta("ANA", "Usuario", QString(), "PERFIL");
        usuarios->Alta("LUIS", "Usuario");
        usuarios->CrearModulo();
        Sql("CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT NULL, "
            "Filtro TEXT, Instrucciones TEXT, CONSTRAINT FILTRO_Clave1 PRIMARY KEY (NombreTabla, Descripcion))");
        Sql("CREATE TABLE CLIENTE (Codigo INT NOT NULL, Nombre VARCHAR(40), Alta DATETIME, Precio FLOAT, "
            "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        Sql("INSERT INTO CLIENTE VALUES (1, 'O''Neil', '01/15/2024', 2.5)");
        Sql("INSERT INTO CLIENTE VALUES (2, 'Ruiz', '03/01/2024', 1)");
        Sql("INSERT INTO CLIENTE VALUES (3, 'Abad', '05/01/2024', 3)");
        CodigoUsuarioActual = "ADMIN";
    }
    void TearDown() override
    {
        SetClock(nullptr);
        usuarios.reset();
        AliasBaseDatosGeneral = aliasAnterior;
    }
    static QString Sql(const QString& sentencia) { return EntornoUsuarios::Sql(sentencia, "Database"); }
    static void Almacenar(const QString& nombre, const QString& filtro, const QString& instrucciones = QString())
    {
        Sql("DELETE FROM FILTRO WHERE Descripcion = " + EntrecomillarSQL(nombre));
        Sql("INSERT INTO FILTRO VALUES ('SQL', " + EntrecomillarSQL(nombre) + ", " + EntrecomillarSQL(filtro) + ", " +
            EntrecomillarSQL(instrucciones) + ")");
    }
    std::unique_ptr<TfGENEUSQL> Abrir(const QString& nombre)
    {
        mensajesUsuarios.clear();
        auto f = std::make_unique<TfGENEUSQL>(Application());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->EjecutarConsultaSQL(nombre);
        return f;
    }
    static QStringList Filas(TDataSet* d)
    {
        QStringList r;
        if (!d->Active())
            return r;
        for (d->First(); !d->Eof(); d->Next()) {
            QStringList campos;
            for (int i = 0; i < d->FieldCount(); ++i)
                campos << d->Fields(i)->AsString();
            r << campos.join(u'|');
        }
        return r;
    }
    static TEdit* Caja(TfGENEUSQL& f, const QString& nombre) { return f.findChild<TEdit*>("ed" + nombre); }
};

TEST_F(ConsultasUsuario, WhoMayRunAQuery)
{
    struct Caso {
        const char* usuario;
        const char* autorizados;
        bool ejecuta;
    };
    const Caso casos[] = {
        {"LUIS", "ANA,OTRO,", false}, // neither his code nor a profile listed
        {"LUIS", "", true},           // no list: everybody
        {"ANA", "PERFIL,", true},     // her profile listed
        {"ANA", "ANA,", true},        // her own code, though she has a profile
        {"CONF", "OTRO,", true},      // a configurator
        {"ADMIN", "OTRO,", true},     // an administrator
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " " + c.autorizados);
        Sql("DELETE FROM CLIENTE WHERE Codigo = 9");
        Almacenar("Alta", "INSERT INTO CLIENTE (Codigo, Nombre) VALUES (9, 'Nuevo')",
                  QString("UsuariosAutorizados=") + c.autorizados + "\r\nAplicacionesContenedoras=ZAVUVO,");
        CodigoUsuarioActual = c.usuario;
        auto f = Abrir("Alta");
        EXPECT_EQ(f->Cargado, c.ejecuta);
        EXPECT_EQ(mensajesUsuarios.contains("A|Vd. no tiene acceso al programa Alta"), !c.ejecuta);
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM CLIENTE WHERE Codigo = 9"), c.ejecuta ? "1" : "0");
    }
}

TEST_F(ConsultasUsuario, QueriesFillTheGridAndProcessesRunToTheirEnd)
{
    struct Caso {
        const char* sentencia;
        bool consulta;
    };
    const Caso casos[] = {
        {"SELECT Codigo FROM CLIENTE ORDER BY Codigo", true},
        {"  \r\n\tselect Codigo FROM CLIENTE ORDER BY Codigo", true},
        {"\r\nWITH C AS (SELECT Codigo FROM CLIENTE) SELECT Codigo FROM C ORDER BY Codigo", true},
        {"UPDATE CLIENTE SET Precio = Precio WHERE Codigo = 1", false},
        {"\r\n  EXEC sp_help", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sentencia);
        EXPECT_EQ(TfGENEUSQL::EsSentenciaConsulta(c.sentencia), c.consulta);
    }
    Almacenar("Lista", casos[1].sentencia);
    auto f = Abrir("Lista");
    EXPECT_EQ(f->Caption(), "Lista");
    EXPECT_EQ(Filas(f->ClientDataSet1), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(f->pbExportar->isEnabled());
    EXPECT_TRUE(f->pbImprimir->isEnabled());
    EXPECT_FALSE(f->QryConsultasSQL->Active()) << "the rows live in the client data set";

    Almacenar("Subida", "UPDATE CLIENTE SET Precio = Precio + 1 WHERE Codigo = 2");
    auto g = Abrir("Subida");
    EXPECT_EQ(mensajesUsuarios, QStringList({"I|El proceso ha finalizado correctamente"}));
    EXPECT_EQ(Sql("SELECT Precio FROM CLIENTE WHERE Codigo = 2"), "2");

    auto h = Abrir("No existe");
    EXPECT_FALSE(h->Cargado);
    EXPECT_TRUE(mensajesUsuarios.isEmpty());
}

TEST_F(ConsultasUsuario, TheParameterPanelAndItsChecks)
{
    Almacenar("Desde", "SELECT Codigo FROM CLIENTE WHERE Codigo >= :#Desde OR Codigo = :#Desde ORDER BY Codigo");
    auto f = Abrir("Desde");
    ASSERT_TRUE(f->EsConsultaInteractiva);
    // A repeated marker shows one box; one visible box gives the narrow panel.
    int visibles = 0;
    for (TEdit* e : f->edParametros)
        visibles += e->isVisibleTo(f.get());
    EXPECT_EQ(visibles, 1);
    EXPECT_EQ(f->PanelInterior->width(), TfGENEINIC::ScaleValue(325));
    EXPECT_EQ(f->LabelParametros->text(), "Introduzca los valores para la consulta");
    EXPECT_FALSE(f->ClientDataSet1->Active()) << "nothing runs before Aplicar";

    struct Caso {
        const char* valor;
        bool valido;
    };
    const Caso casos[] = {{"2", true}, {"1,5", true}, {"1.5", true}, {"abc", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        mensajesUsuarios.clear();
        Caja(*f, "Desde")->SetText(c.valor);
        EXPECT_EQ(f->ValidarParametros(), c.valido);
        EXPECT_EQ(mensajesUsuarios.join(";").contains("Desde"), !c.valido);
    }
    Caja(*f, "Desde")->SetText("2");
    f->pbAplicar->click();
    EXPECT_EQ(Filas(f->ClientDataSet1), QStringList({"2", "3"}));
    EXPECT_EQ(Caja(*f, "Desde_0")->Text(), "2") << "the repeat takes the first box's value";

    // Two and three visible markers: even and odd widths.
    Almacenar("Dos", "SELECT Codigo FROM CLIENTE WHERE Codigo BETWEEN :#Desde AND :#Hasta");
    EXPECT_EQ(Abrir("Dos")->PanelInterior->width(), TfGENEINIC::ScaleValue(573));
    Almacenar("Tres", "SELECT Codigo FROM CLIENTE WHERE Codigo BETWEEN :#Desde AND :#Hasta OR Nombre = :$Nombre");
    EXPECT_EQ(Abrir("Tres")->PanelInterior->width(), TfGENEINIC::ScaleValue(494));

    // A process asks for data, without grid.
    Almacenar("Precio", "UPDATE CLIENTE SET Precio = :#Precio WHERE Codigo = 3");
    auto p = Abrir("Precio");
    EXPECT_EQ(p->LabelParametros->text(), "Introduzca los datos para realizar el proceso");
    Caja(*p, "Precio")->SetText("7");
    mensajesUsuarios.clear();
    p->pbAplicar->click();
    EXPECT_EQ(mensajesUsuarios, QStringList({"I|El proceso ha finalizado correctamente"}));
    EXPECT_EQ(Sql("SELECT Precio FROM CLIENTE WHERE Codigo = 3"), "7");
}

TEST_F(ConsultasUsuario, DefaultsTextsAndLists)
{
    SetClock([] { return EncodeDate(2024, 3, 1); });
    Almacenar("Altas", "SELECT Codigo FROM CLIENTE WHERE Alta <= :&Hasta(DiaActual) ORDER BY Codigo");
    auto f = Abrir("Altas");
    EXPECT_EQ(Caja(*f, "Hasta")->Text(), DateToStr(EncodeDate(2024, 3, 1)));
    f->pbAplicar->click();
    EXPECT_EQ(Filas(f->ClientDataSet1), QStringList({"1", "2"}));

    Almacenar("Nombre", "SELECT Codigo FROM CLIENTE WHERE Nombre = :$Nombre");
    auto g = Abrir("Nombre");
    Caja(*g, "Nombre")->SetText("O'Neil");
    g->pbAplicar->click();
    EXPECT_EQ(Filas(g->ClientDataSet1), QStringList({"1"}));

    struct Caso {
        const char* valor;
        QStringList codigos;
    };
    const QList<Caso> casos = {
        {"Ruiz, ,Abad,", {"2", "3"}},
        {"O'Neil", {"1"}},
        {"", {}}, // the empty literal: the statement still runs
    };
    Almacenar("Varios", "SELECT Codigo FROM CLIENTE WHERE Nombre IN (:*Nombres ) ORDER BY Codigo");
    auto h = Abrir("Varios");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        mensajesUsuarios.clear();
        Caja(*h, "Nombres")->SetText(c.valor);
        EXPECT_EQ(h->EjecutarConsulta(h->SentenciaSQL, h->Instrucciones), "");
        EXPECT_EQ(Filas(h->ClientDataSet1), c.codigos);
        EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join(";").toStdString();
    }
}

TEST_F(ConsultasUsuario, EditedCellsReachTheirTableWhenTheUserMay)
{
    Almacenar("Precios", "SELECT Codigo, Precio FROM CLIENTE ORDER BY Codigo");
    struct Caso {
        const char* usuario;
        const char* configuracion; // column, value
        bool modifica;
        bool escribe;
    };
    const Caso casos[] = {
        {"LUIS", "", true, true},
        {"LUIS", "ProgramasSoloLectura|Precios", false, false},
        {"LUIS", "Configuracion|TablasNoAccesibles=CLIENTE", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.configuracion);
        Sql("UPDATE CLIENTE SET Precio = 2 WHERE Codigo = 1");
        usuarios->Fijar("LUIS", "ProgramasSoloLectura", "");
        usuarios->Fijar("LUIS", "Configuracion", "");
        if (*c.configuracion)
            usuarios->Fijar(c.usuario, QString(c.configuracion).section('|', 0, 0),
                            QString(c.configuracion).section('|', 1));
        CodigoUsuarioActual = c.usuario;
        auto f = Abrir("Precios");
        f->pbEditar->click();
        EXPECT_EQ(f->pbEditar->isChecked(), c.modifica);
        EXPECT_EQ(mensajesUsuarios.join(";").contains("debe volver a ejecutar la consulta"), c.modifica);
        f->pbEjecutarClick();
        if (!c.modifica)
            continue;
        EXPECT_TRUE(f->pbGuardar_Cambios->isEnabled());
        f->ClientDataSet1->First();
        f->ClientDataSet1->Edit();
        f->ClientDataSet1->FieldByName("Precio")->SetAsFloat(5);
        f->ClientDataSet1->Post();
        f->pbGuardar_Cambios->click();
        EXPECT_EQ(Sql("SELECT Precio FROM CLIENTE WHERE Codigo = 1"), c.escribe ? "5" : "2");
    }
}

} // namespace
