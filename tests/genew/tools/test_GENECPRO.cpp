// The programmable listing's SQL: filter lines by field type, the From/To
// conditions, and the statement (selection order, filters, sorting, the
// analysis-group columns), run on the embedded engine where it matters.
#include "../datamodule/UsuariosPrueba.h"

#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "genew/tools/GENECPRO.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TStringGrid.h"
#include "platform/os/FakesOs.h"
#include "tests/platform/os/ImpresorasFalsas.h"
#include "tests/platform/report/InformePrueba.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CasoLinea {
    const char* nombre;
    QString campo, operador, valor, tipo, formato;
    QString esperada; // empty: no line
};

TEST(LineaFiltroListado, LiteralPorTipoDeCampo)
{
    const CasoLinea casos[] = {
        {"texto", "Nombre", "=", "Ana", "ftString", "mm/dd/yyyy", "(Nombre = 'Ana')"},
        {"comilla doblada", "Nombre", "=", "O'Neil", "ftString", "mm/dd/yyyy", "(Nombre = 'O''Neil')"},
        {"cierre dentro del literal", "Nombre", "<>", "') OR (1=1", "ftString", "mm/dd/yyyy",
         "(Nombre <> ''') OR (1=1')"},
        {"real con punto", "Importe", ">=", "1.5", "ftFloat", "mm/dd/yyyy", "(Importe >= '1.500000')"},
        {"real con coma", "Importe", ">=", "1,5", "ftFloat", "mm/dd/yyyy", "(Importe >= '1.500000')"},
        {"real ilegible cuenta 0", "Importe", "<", "abc", "ftFloat", "mm/dd/yyyy", "(Importe < '0.000000')"},
        {"fecha en formato del servidor", "Fecha", ">", "24/12/2024", "ftDate", "mm/dd/yyyy",
         "(Fecha > '12/24/2024')"},
        {"fecha y hora en modo data set", "Alta", "<=", "24/12/2024", "ftDateTime", "dd/mm/yyyy",
         "(Alta <= '24/12/2024')"},
        {"fecha que no se lee", "Fecha", "=", "32/13/2024", "ftDate", "mm/dd/yyyy", ""},
        {"hora como texto", "Hora", "=", "10:30", "ftTime", "mm/dd/yyyy", "(Hora = '10:30')"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LineaFiltroListado(c.campo, c.operador, c.valor, c.tipo, c.formato), c.esperada) << c.nombre;
}

TEST(AgregarLineaFiltro, AndSoloCuandoSeAgregaLaLinea)
{
    struct {
        const char* nombre;
        QString memo, linea, esperado;
    } casos[] = {
        {"memo vacío", "", "(A = '1')", "(A = '1')"},
        {"segunda línea", "(A = '1')", "(B = '2')", "(A = '1') AND\r\n(B = '2')"},
        {"salto final", "(A = '1')\r\n", "(B = '2')", "(A = '1') AND\r\n(B = '2')"},
        {"fecha no leída: nada", "(A = '1')", "", "(A = '1')"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AgregarLineaFiltro(c.memo, c.linea), c.esperado) << c.nombre;
}

TEST(CondicionRangosListado, DesdeHastaPorTipo)
{
    const QList<TRangoListado> rangos{
        {"Fecha", "ftDate", "01/02/2024", "31/12/2024"},
        {"Nombre", "ftString", "O'B", ""},
        {"Mala", "ftDate", "no", "31/12/2024"},
        {"Codigo", "ftInteger", "", "9"},
    };
    EXPECT_EQ(CondicionRangosListado(rangos, "mm/dd/yyyy"),
              "((Fecha >= '02/01/2024') AND (Fecha <= '12/31/2024') AND (Nombre >= 'O''B') AND (Codigo <= '9'))");
    EXPECT_EQ(CondicionRangosListado(rangos, "dd/mm/yyyy", true),
              "Fecha >= '01/02/2024' AND Fecha <= '31/12/2024' AND Nombre >= 'O''B' AND Codigo <= '9'");
    EXPECT_EQ(CondicionRangosListado({{"Codigo", "ftInteger", "", ""}}, "mm/dd/yyyy"), "");
}

TEST(SentenciaListado, SeleccionFiltrosOrdenYGrupos)
{
    TConsultaListado base;
    base.Seleccionados = {"Nombre", "Codigo", "Notas"};
    base.NoOrdenables = {"Notas", "Foto"};
    base.TablaSQL = "dbo.CLIENTE";

    auto con = [&](auto cambio) {
        TConsultaListado c = base;
        cambio(c);
        return SentenciaListado(c);
    };
    struct {
        const char* nombre;
        QString obtenida, esperada;
    } casos[] = {
        {"orden de la selección, sin memos en el ORDER BY", SentenciaListado(base),
         "SELECT Nombre,Codigo,Notas FROM (SELECT *\r\nFROM dbo.CLIENTE) Tabla\r\nORDER BY Nombre,Codigo"},
        {"sin clasificar", con([](TConsultaListado& c) { c.Clasificado = false; }),
         "SELECT Nombre,Codigo,Notas FROM (SELECT *\r\nFROM dbo.CLIENTE) Tabla"},
        {"filtro y rangos", con([](TConsultaListado& c) {
             c.Clasificado = false;
             c.Filtros = "(Codigo > '1') AND\r\n(Nombre = 'A')";
             c.Rangos = "((Codigo <= '9'))";
         }),
         "SELECT Nombre,Codigo,Notas FROM (SELECT *\r\nFROM dbo.CLIENTE) Tabla\r\nWHERE ((Codigo > '1') AND\r\n"
         "(Nombre = 'A')) AND ((Codigo <= '9'))"},
        {"sólo los diez primeros ordenan", con([](TConsultaListado& c) {
             c.Seleccionados = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
         }),
         "SELECT A,B,C,D,E,F,G,H,I,J,K FROM (SELECT *\r\nFROM dbo.CLIENTE) Tabla\r\nORDER BY A,B,C,D,E,F,G,H,I,J"},
        {"grupos de análisis", con([](TConsultaListado& c) {
             c.Seleccionados = {"Codigo", "GA_ZonaVenta"};
             c.CategoriasGA = {"Zona Venta"};
             c.NombreTablaGA = "CLIENTE";
         }),
         "SELECT Codigo,GA_ZonaVenta FROM (SELECT *\r\n, (SELECT TOP 1 GT.GrupoAnalisis FROM GRANTAB GT    INNER "
         "JOIN GRANALIS GR ON GR.Codigo = GT.GrupoAnalisis AND GR.CategoriaGrupo = 'Zona Venta'   WHERE "
         "GT.NombreTabla = 'CLIENTE' AND GT.ClaveTabla = dbo.CLIENTE.Codigo) AS GA_ZonaVenta\r\nFROM dbo.CLIENTE) "
         "Tabla\r\nORDER BY Codigo,GA_ZonaVenta"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtenida, c.esperada) << c.nombre;
}

TEST(PerfilGrupoAnalisis, SoloCuatroTablas)
{
    const std::pair<QString, QString> casos[] = {
        {"ARTICULO", "Articulo"}, {"cliente", "Cliente"}, {"PROVEEDR", "Proveedor"},
        {"CUENTA", "Cuenta"},     {"FACTURAS", ""},       {"", ""},
    };
    for (const auto& [tabla, perfil] : casos)
        EXPECT_EQ(PerfilGrupoAnalisis(tabla), perfil) << tabla.toStdString();
}

// --- The designer on a company of the embedded engine ---

class DisenadorListado : public ::testing::Test {
protected:
    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    std::unique_ptr<TForm> propietario;
    QString pathAnterior, aliasAnterior;
    TKVOTable* cliente = nullptr;
    std::unique_ptr<TfGENECPRO> disenador;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pathAnterior = PathBaseDatosGeneral;
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = "GENERAL";
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        usuarios->Alta("ADMIN", "Administrador");
        EntornoUsuarios::Sql("CREATE TABLE CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                             "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                             "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY "
                             "(NombreTabla, OrdenCampo))");
        usuarios->CrearModulo();
        Sql("CREATE TABLE FORMLIST (Prefijo VARCHAR(20) NOT NULL, Nombre VARCHAR(60) NOT NULL, Titulo VARCHAR(100), "
            "ListaSeleccionado TEXT, ListaFiltrosSQL TEXT, CONSTRAINT FORMLIST_Clave1 PRIMARY KEY (Prefijo, Nombre))");
        Sql("CREATE TABLE CLIENTE (Codigo VARCHAR(10) NOT NULL, Nombre VARCHAR(40), Alta DATETIME, Notas TEXT, "
            "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        Sql("INSERT INTO CLIENTE (Codigo, Nombre, Alta, Notas) VALUES ('1', 'Ana', '01/15/2024', 'x')");
        Sql("INSERT INTO CLIENTE (Codigo, Nombre, Alta, Notas) VALUES ('2', 'O''Neil', '03/01/2024', 'y')");
        CodigoUsuarioActual = "ADMIN";
        propietario = std::make_unique<TForm>(Application());
        propietario->SetName("fPrueba");
        cliente = new TKVOTable(propietario.get());
        cliente->SetName("Table1");
        cliente->SetTableName("dbo.CLIENTE");
        ASSERT_TRUE(marco.AperturaTablaOK(cliente)) << mensajesUsuarios.join("\n").toStdString();
        disenador = std::make_unique<TfGENECPRO>(Application());
        mensajesUsuarios.clear();
    }
    void TearDown() override
    {
        disenador.reset();
        propietario.reset();
        usuarios.reset();
        PathBaseDatosGeneral = pathAnterior;
        AliasBaseDatosGeneral = aliasAnterior;
    }
    static QString Sql(const QString& sentencia) { return EntornoUsuarios::Sql(sentencia, "Database"); }
    TfGENECPRO& Form() const { return *disenador; }

    // Opens the designer and runs Guion on it while it is shown.
    void Abrir(std::function<void()> Guion, const QString& Alternativo = QString(), bool DataSet = false)
    {
        TScriptedModalDialogs guiones;
        guiones.Add([&](TForm& shown) {
            Guion();
            shown.close();
        });
        Form().pbDatabase_TablaLogica->setChecked(DataSet);
        Form().ListadoProgramable(cliente, Alternativo, QString(), QString());
        EXPECT_EQ(guiones.Shown(), 1) << mensajesUsuarios.join("\n").toStdString();
    }
    QStringList Seleccionados() const
    {
        QStringList l;
        for (int i = 0; i < Form().LBSeleccionado->count(); ++i)
            l << Form().LBSeleccionado->item(i)->text();
        return l;
    }
    bool Dijo(const QString& Texto) const
    {
        for (const QString& m : mensajesUsuarios)
            if (m.contains(Texto))
                return true;
        return false;
    }
};

TEST_F(DisenadorListado, FormatosPorTablaNombreAlternativoYDuplicado)
{
    Abrir([&] {
        EXPECT_EQ(Form().Titulo->text(), "Listado programable de la tabla CLIENTE");
        EXPECT_EQ(Seleccionados(), QStringList({"Alta", "Codigo", "Nombre", "Notas"}));
        delete Form().LBSeleccionado->takeItem(0);
        Form().Titulo->setText("Clientes");
        Form().MemoFiltros->setPlainText("(Nombre = 'Ana')");
        respuestasUsuarios << "Mio";
        Form().pbGuardar2_ComoClick();
        respuestasUsuarios << "Mio";
        Form().pbGuardar2_ComoClick();
    });
    EXPECT_TRUE(Dijo("¡Ya existe el formato!"));
    EXPECT_EQ(Sql("SELECT Prefijo, Nombre, Titulo FROM FORMLIST"), "CLIENTE|Mio|Clientes");
    EXPECT_EQ(Sql("SELECT ListaSeleccionado FROM FORMLIST").replace("\r\n", "|"), "Codigo|Nombre|Notas");

    // The saved format comes back; a field gone from the table is dropped.
    Sql("UPDATE FORMLIST SET ListaSeleccionado = 'Nombre' + CHAR(13) + CHAR(10) + 'Viejo' + CHAR(13) + CHAR(10) + 'Codigo'");
    Abrir([&] {
        EXPECT_EQ(Form().NombreFormato->currentText(), "Mio");
        EXPECT_EQ(Form().Titulo->text(), "Clientes");
        EXPECT_EQ(Seleccionados(), QStringList({"Nombre", "Codigo"}));
        EXPECT_EQ(Form().MemoFiltros->toPlainText(), "(Nombre = 'Ana')");
    });
    // Another name keeps its own formats.
    Abrir([&] { EXPECT_EQ(Form().NombreFormato->count(), 0); }, "CLIENTE_ALT");
}

TEST_F(DisenadorListado, FiltroQueNoEsUnaCondicionNoSeEjecuta)
{
    Abrir([&] {
        Form().MemoFiltros->setPlainText("1=1; DELETE FROM CLIENTE");
        Form().PageControl1->setCurrentWidget(Form().TabAjustar);
        EXPECT_EQ(Form().PageControl1->currentWidget(), Form().TabSeleccion);
    });
    EXPECT_TRUE(Dijo("Imposible ejecutar la sentencia SQL. Motivo: ")) << mensajesUsuarios.join("\n").toStdString();
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM CLIENTE"), "2");
}

TEST_F(DisenadorListado, ConsultaConSeleccionFiltroYRangos)
{
    Abrir([&] {
        Form().LBSeleccionado->clear();
        Form().LBSeleccionado->addItems({"Nombre", "Codigo"});
        Form().ListaCamposFiltros->setCurrentText("Nombre");
        Form().Operador->setCurrentText("=");
        Form().Valor->setText("O'Neil");
        Form().pbAgregarClick();
        EXPECT_EQ(Form().MemoFiltros->toPlainText(), "(Nombre = 'O''Neil')");
        ASSERT_TRUE(Form().AbrirConsultaListado());
        ASSERT_EQ(Form().Query1->FieldCount(), 2);
        EXPECT_EQ(Form().Query1->Fields(0)->FieldName(), "Nombre");
        EXPECT_EQ(Form().Query1->RecordCount(), 1);
        EXPECT_EQ(Form().Query1->FieldByName("Codigo")->AsString(), "2");

        Form().MemoFiltros->clear();
        int fila = 1;
        while (fila < Form().StringGrid->RowCount() && Form().StringGrid->Cells(0, fila) != "Alta")
            ++fila;
        ASSERT_LT(fila, Form().StringGrid->RowCount());
        Form().StringGrid->SetCells(1, fila, "01/02/2024");
        ASSERT_TRUE(Form().AbrirConsultaListado());
        EXPECT_EQ(Form().Query1->RecordCount(), 1);
        EXPECT_EQ(Form().Query1->FieldByName("Nombre")->AsString(), "O'Neil");
    });
}

TEST_F(DisenadorListado, ModoDataSetDevuelveLosFiltrosDelLlamador)
{
    cliente->SetFilter("Codigo = '1'");
    cliente->SetFiltered(false);
    Abrir(
        [&] {
            Form().MemoFiltros->setPlainText("(Codigo = '2')");
            Form().AplicarFiltrosTabla();
            EXPECT_TRUE(cliente->Filtered());
            EXPECT_EQ(cliente->Filter(), "((Codigo = '2'))");
            EXPECT_EQ(Form().LBDisponible->count(), 4); // no "GA_" fields here
        },
        QString(), true);
    EXPECT_EQ(cliente->Filter(), "Codigo = '1'");
    EXPECT_FALSE(cliente->Filtered());
}

TEST_F(DisenadorListado, ImprimeLosCamposElegidosEnSuOrden)
{
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    dialogos.aceptarImpresora = true;
    Abrir(
        [&] {
            Form().LBSeleccionado->clear();
            Form().LBSeleccionado->addItems({"Nombre", "Codigo"});
            Form().Titulo->setText("Mis clientes");
            Form().VisualizacionPrevia->SetChecked(false);
            Form().Clasificado->SetChecked(false);
            Form().pbConformeClick();
        },
        QString(), true);
    ASSERT_EQ(impresoras.trabajos.size(), 1) << mensajesUsuarios.join("\n").toStdString();
    const QString texto = TInformePrueba::TextoPdf(impresoras.trabajos[0].archivo);
    EXPECT_TRUE(texto.contains("Mis clientes")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("O'Neil")) << texto.toStdString();
    for (const char* fuera : {"Notas", "Alta", "15/01/2024"})
        EXPECT_FALSE(texto.contains(fuera)) << fuera << "\n" << texto.toStdString();

    // From the table: the query holds the chosen fields in their order.
    Abrir([&] {
        Form().LBSeleccionado->clear();
        Form().LBSeleccionado->addItems({"Nombre", "Codigo"});
        Form().VisualizacionPrevia->SetChecked(false);
        Form().pbConformeClick();
    });
    ASSERT_EQ(impresoras.trabajos.size(), 2) << mensajesUsuarios.join("\n").toStdString();
    const QString consulta = TInformePrueba::TextoPdf(impresoras.trabajos[1].archivo);
    EXPECT_TRUE(consulta.contains(QRegularExpression("Nombre +Codigo"))) << consulta.toStdString();
    EXPECT_FALSE(consulta.contains("Notas")) << consulta.toStdString();
}

TEST_F(DisenadorListado, ClasificadoMantieneElOrdenDeLasFilasIguales)
{
    Sql("CREATE TABLE LIBRE (Nombre VARCHAR(10), Importe FLOAT, Notas TEXT)");
    Sql("INSERT INTO LIBRE (Nombre, Importe, Notas) VALUES ('B', 1, 'uno'), ('A', 2, 'dos'), ('A', 2, 'tres')");
    auto* libre = new TKVOTable(propietario.get());
    libre->SetName("Table2");
    libre->SetTableName("dbo.LIBRE");
    ASSERT_TRUE(marco.AperturaTablaOK(libre));
    EXPECT_EQ(TfGENECPRO::EstructuraClasificacion(libre),
              "Tabla Temporal 2\r\n/C/1/Nombre/ftString/10/*/\r\n/C/2/Importe/ftFloat/0/*/\r\n"
              "/C/3/ContadorAutoLP/ftInteger/0/*/\r\n/C/4/Notas/ftMemo/0/\r\n/I/1/<Primary>/Nombre;Importe;ContadorAutoLP");
    TScriptedModalDialogs guiones;
    guiones.Add([&](TForm& shown) {
        ASSERT_TRUE(Form().ClasificarRegistros()) << mensajesUsuarios.join("\n").toStdString();
        QStringList filas;
        for (Form().Temporal->First(); !Form().Temporal->Eof(); Form().Temporal->Next())
            filas << Form().Temporal->FieldByName("Notas")->AsString();
        EXPECT_EQ(filas, QStringList({"dos", "tres", "uno"}));
        shown.close();
    });
    Form().pbDatabase_TablaLogica->setChecked(true);
    Form().ListadoProgramable(libre, QString(), QString(), QString());
    EXPECT_EQ(guiones.Shown(), 1);
}

TEST_F(DisenadorListado, FichaHabilitaYRestableceSusAjustes)
{
    EXPECT_FALSE(Form().NumeroColumnasFicha->isEnabled());
    Form().FormatoFicha->SetChecked(true);
    EXPECT_TRUE(Form().NumeroColumnasFicha->isEnabled());
    EXPECT_TRUE(Form().SepararPorPagina->isEnabled());
    Form().NumeroColumnasFicha->setValue(4);
    Form().NumeroLineasMemoFicha->setValue(9);
    Form().FormatoFicha->SetChecked(false);
    EXPECT_EQ(Form().NumeroColumnasFicha->value(), 1);
    EXPECT_EQ(Form().NumeroLineasMemoFicha->value(), 3);
    EXPECT_FALSE(Form().NumeroLineasMemoFicha->isEnabled());
}

TEST_F(DisenadorListado, ArrastrarEntreLasListas)
{
    Abrir([&] {
        Form().LBSeleccionado->clear();
        Form().LBDisponible->item(1)->setSelected(true); // Codigo
        Form().LBDisponible->item(2)->setSelected(true); // Nombre
        Form().ArrastrarCampos(Form().LBDisponible, Form().LBSeleccionado);
        Form().ArrastrarCampos(Form().LBDisponible, Form().LBSeleccionado);
        EXPECT_EQ(Seleccionados(), QStringList({"Codigo", "Nombre"}));
        Form().LBSeleccionado->item(0)->setSelected(true);
        Form().ArrastrarCampos(Form().LBSeleccionado, Form().LBDisponible);
        EXPECT_EQ(Seleccionados(), QStringList({"Nombre"}));
    });
}

} // namespace
