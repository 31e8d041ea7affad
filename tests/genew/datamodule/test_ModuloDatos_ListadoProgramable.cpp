// The programmable listing's ways in, up to the designer, which a recording
// form stands in for: what it is handed, the working table and its end.
#include "RegistrosPrueba.h"

#include "genew/frame/GENEINIC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/TForm.h"

#include <QToolButton>

namespace {

struct Llamada {
    QString tabla, alternativo, titulo, opciones;
    bool mismaTabla = false;        // the very table the caller gave
    bool botonPulsado = false, botonActivo = true;
    QStringList campos, filas;      // of the table handed over, walked to its end
};
QList<Llamada> llamadas;
TKVOTable* tablaEsperada = nullptr;

// Stands in for the listing designer: records what it is called with.
class DisenadorGrabador : public TForm {
    Q_OBJECT
public:
    explicit DisenadorGrabador(TComponent* Owner) : TForm(Owner)
    {
        boton = new QToolButton(this);
        boton->setObjectName("pbDatabase_TablaLogica");
        boton->setCheckable(true);
    }
    Q_INVOKABLE void ListadoProgramable(TKVOTable* Tabla, const QString& NombreTablaAlt, const QString& TituloListado,
                                        const QString& Opciones)
    {
        Llamada l{Tabla->TableName(), NombreTablaAlt, TituloListado, Opciones, Tabla == tablaEsperada,
                  boton->isChecked(), boton->isEnabled(), {}, {}};
        for (int i = 0; i < Tabla->FieldCount(); ++i)
            l.campos << Tabla->Fields(i)->FieldName();
        for (Tabla->First(); !Tabla->Eof(); Tabla->Next()) {
            QStringList valores;
            for (int i = 0; i < Tabla->FieldCount(); ++i)
                valores << Tabla->Fields(i)->AsString();
            l.filas << valores.join(u'|');
        }
        llamadas << l;
    }
    QToolButton* boton;
};

QStringList avisos;
QString respuestaPregunta;
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisos << Tipo + "|" + Texto;
    Respuesta = Tipo == "C" ? respuestaPregunta : QString();
}

class ListadoProgramable : public EntornoModulo {
protected:
    void SetUp() override
    {
        EntornoModulo::SetUp();
        temporalesAnterior = AliasBaseDatosTemporales;
        AliasBaseDatosTemporales = "GENERAL";
        CamposUsuario();
        Ejecutar("EMPRESA1", "CREATE TABLE CLIENTE (Codigo INTEGER NOT NULL, Nombre VARCHAR(30) NULL, "
                             "Saldo DECIMAL(18,2) NULL, Alta DATETIME NULL, Notas TEXT NULL, "
                             "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        CodigoEmpresaActual = 1;
        modulo.reset(new TModuloDatos(Application()));
        ServicioMensaje = &AnotarMensaje;
        avisos.clear();
        llamadas.clear();
        respuestaPregunta = "NO";
        RegisterClass("TfGENECPRO", [](TComponent* owner) -> TComponent* { return new DisenadorGrabador(owner); });
    }
    void TearDown() override
    {
        tablaEsperada = nullptr;
        UnRegisterClass("TfGENECPRO");
        tabla.reset();
        consulta.reset();
        AliasBaseDatosTemporales = temporalesAnterior;
        EntornoModulo::TearDown();
    }
    void Clientes(int N)
    {
        TADOConnection c;
        c.SetConnectionString(Cadena("EMPRESA1"));
        c.Open();
        c.Execute("INSERT INTO CLIENTE VALUES (1, 'Ana ñu', 1234.5, '01/31/2024 00:00:00', 'una nota')");
        for (int i = 2; i <= N; ++i)
            c.Execute(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Saldo) VALUES (%1, 'Cliente %1', %1)").arg(i));
    }
    TKVOTable* Tabla()
    {
        tabla = std::make_unique<TKVOTable>(marco);
        tabla->SetDatabaseName("Database");
        tabla->SetTableName("CLIENTE");
        tabla->Open();
        return tabla.get();
    }
    TKVOQuery* Consulta(const QString& Sql)
    {
        consulta = std::make_unique<TKVOQuery>(marco);
        consulta->SetDatabaseName("EMPRESA1");
        consulta->SQL().SetText(Sql);
        consulta->Open();
        return consulta.get();
    }
    // Working tables left in the general database.
    QStringList TablasTrabajo() const { return Filas("GENERAL", "SELECT name FROM sysobjects WHERE name LIKE 'TEMP0%'"); }

    QString temporalesAnterior;
    std::unique_ptr<TKVOTable> tabla;
    std::unique_ptr<TKVOQuery> consulta;
};

TEST_F(ListadoProgramable, DataSetCopiadoEnTablaDeTrabajoQueSeBorraDespues)
{
    Clientes(3);
    TKVOQuery* q = Consulta("SELECT Codigo, Nombre, Saldo, Alta, Notas FROM CLIENTE ORDER BY Codigo");
    modulo->ListadoProgramableDataSet(q, "L.Tabla", "Clientes del mes");
    ASSERT_EQ(llamadas.size(), 1) << avisos.join("\n").toStdString();
    const Llamada& l = llamadas[0];
    EXPECT_TRUE(l.tabla.contains("TEMP0")) << l.tabla.toStdString();
    EXPECT_EQ(l.alternativo, "L.Tabla");
    EXPECT_EQ(l.titulo, "Clientes del mes");
    EXPECT_EQ(l.opciones, "CamposOrdenadosOFF");
    // The data-set mode button is down and cannot be moved while the designer works.
    EXPECT_TRUE(l.botonPulsado);
    EXPECT_FALSE(l.botonActivo);
    EXPECT_EQ(l.campos, QStringList({"GENEMLISLinea", "Codigo", "Nombre", "Saldo", "Alta", "Notas"}));
    ASSERT_EQ(l.filas.size(), 3);
    EXPECT_EQ(l.filas[0], "1|1|Ana ñu|1234,5|31/01/2024|una nota");
    EXPECT_TRUE(l.filas[2].startsWith("3|3|Cliente 3|3|")) << l.filas[2].toStdString();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
    EXPECT_TRUE(TablasTrabajo().isEmpty());
    // The caller's data set is where it was, still open.
    EXPECT_TRUE(q->Active());
}

TEST_F(ListadoProgramable, TituloPorDefectoYEntradaPorTabla)
{
    Clientes(2);
    // A query without title: the table after FROM.
    modulo->ListadoProgramableTabla(Consulta("SELECT * FROM CLIENTE WHERE Codigo < 3"));
    ASSERT_EQ(llamadas.size(), 1);
    EXPECT_EQ(llamadas[0].titulo, "Listado programable de la tabla CLIENTE");
    EXPECT_EQ(llamadas[0].alternativo, "");
    EXPECT_EQ(llamadas[0].filas.size(), 2);

    // A table goes to the designer as it is, in its own mode; as a logical
    // table with the button down and its other name.
    tablaEsperada = Tabla();
    modulo->ListadoProgramableTabla(tablaEsperada);
    modulo->ListadoProgramableTablaLogica(tablaEsperada, "CLIENTES2");
    ASSERT_EQ(llamadas.size(), 3);
    for (int i : {1, 2}) {
        EXPECT_TRUE(llamadas[i].mismaTabla) << i;
        EXPECT_EQ(llamadas[i].titulo, "") << i;
        EXPECT_EQ(llamadas[i].opciones, "") << i;
        EXPECT_TRUE(llamadas[i].botonActivo) << i;
    }
    EXPECT_FALSE(llamadas[1].botonPulsado);
    EXPECT_EQ(llamadas[1].alternativo, "");
    EXPECT_TRUE(llamadas[2].botonPulsado);
    EXPECT_EQ(llamadas[2].alternativo, "CLIENTES2");

    // Other data sets are left alone.
    TDataSet otro;
    modulo->ListadoProgramableTabla(&otro);
    EXPECT_EQ(llamadas.size(), 3);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
}

TEST_F(ListadoProgramable, SinRegistrosOSinDisenador)
{
    Clientes(2);
    TKVOQuery* q = Consulta("SELECT * FROM CLIENTE");
    q->Close();
    modulo->ListadoProgramableDataSet(q, "", "");
    modulo->ListadoProgramableDataSet(nullptr, "", "");
    EXPECT_EQ(avisos, QStringList({"I|No hay registros para listar", "I|No hay registros para listar"}));

    // Without the designer every entry stops at its call, with the warning and nothing left behind.
    avisos.clear();
    UnRegisterClass("TfGENECPRO");
    q->Open();
    modulo->ListadoProgramableDataSet(q, "", "");
    modulo->ListadoProgramableTablaLogica(Tabla(), "X");
    const QString aviso = "A|El formulario TfGENECPRO no está disponible en este programa.";
    EXPECT_EQ(avisos, QStringList({aviso, aviso}));
    EXPECT_TRUE(llamadas.isEmpty());
    EXPECT_TRUE(TablasTrabajo().isEmpty());
}

// Over 1000 rows the user is asked first. A table holds only a block of its
// rows: it is counted and copied with its own navigation, to its very end.
TEST_F(ListadoProgramable, MasDeMilRegistrosPreguntaYLaTablaSeCopiaEntera)
{
    Clientes(1001);
    const QString pregunta = "C|El informe tiene más de 1000 registros. ¿Desea continuar?";
    TKVOTable* t = Tabla();
    respuestaPregunta = "NO";
    modulo->ListadoProgramableDataSet(t, "", "");
    EXPECT_EQ(avisos, QStringList({pregunta}));
    EXPECT_TRUE(llamadas.isEmpty());
    EXPECT_TRUE(TablasTrabajo().isEmpty());

    avisos.clear();
    respuestaPregunta = "SI";
    modulo->ListadoProgramableDataSet(t, "", "Todos");
    EXPECT_EQ(avisos, QStringList({pregunta}));
    ASSERT_EQ(llamadas.size(), 1);
    EXPECT_EQ(llamadas[0].titulo, "Todos");
    ASSERT_EQ(llamadas[0].filas.size(), 1001);
    EXPECT_TRUE(llamadas[0].filas.last().startsWith("1001|1001|Cliente 1001|"));
    EXPECT_TRUE(TablasTrabajo().isEmpty());

    // A thousand exactly: no question.
    avisos.clear();
    Ejecutar("EMPRESA1", "DELETE FROM CLIENTE WHERE Codigo = 1001");
    t->Close();
    t->Open();
    modulo->ListadoProgramableDataSet(t, "", "");
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
    ASSERT_EQ(llamadas.size(), 2);
    EXPECT_EQ(llamadas[1].filas.size(), 1000);
}

// A working table of the same name left behind by a listing that never
// ended does not stand in the way, and is gone afterwards.
TEST_F(ListadoProgramable, TablaDeTrabajoQueYaExiste)
{
    Clientes(2);
    const QString nombre = TModuloDatos::NombreTablaTemporal(modulo.get(), 1);
    Ejecutar("GENERAL", "CREATE TABLE " + nombre + " (Otra INTEGER NULL)");
    TKVOQuery* q = Consulta("SELECT * FROM CLIENTE");
    EXPECT_NO_THROW(modulo->ListadoProgramableDataSet(q, "", ""));
    ASSERT_EQ(llamadas.size(), 1) << avisos.join("\n").toStdString();
    EXPECT_EQ(llamadas.last().filas.size(), 2);
    EXPECT_TRUE(llamadas.last().campos.contains("Codigo"));
    EXPECT_FALSE(llamadas.last().campos.contains("Otra"));
    EXPECT_TRUE(TablasTrabajo().isEmpty()) << TablasTrabajo().join(",").toStdString();
    EXPECT_TRUE(q->Active());
}

} // namespace

#include "test_ModuloDatos_ListadoProgramable.moc"
