// Line counters, numbering series, named locks and the command queue on an
// installation of the embedded engine (structure file of the installation).
#include "RegistrosPrueba.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <sys/stat.h>

namespace {

// Shared fixture: every test gets a user, a workstation name and an open connection to the company
// database EMPRESA1, then calls TModuloDatos and compares both its answers and the rows it leaves
// behind. Tests that expect success also check that the message list stayed empty.
class SeriesYBloqueos : public EntornoModulo {
protected:
    // NombreEquipoActual is a global that outlives the test, so its earlier value is kept here
    // until TearDown puts it back.
    QString equipoAnterior;
    // Obtained by name from marco and not deleted here. The queue test reads its rows through it,
    // and the second process of the lock test points it at another folder.
    TADOConnection* ado = nullptr;

    void SetUp() override
    {
        EntornoModulo::SetUp();
        // Saved before the line below that overwrites it; in the other order TearDown would
        // restore the test's own name.
        equipoAnterior = NombreEquipoActual;
        CodigoUsuarioActual = QStringLiteral("ANA");
        // The queue test expects this name back in the IdFromDevice column of a stored command.
        NombreEquipoActual = QStringLiteral("puesto7");
        Ejecutable(QStringLiteral("/opt/quorix/bin/ZAVUVO"));
        CamposUsuario();
        ado = marco->ConexionADO(QStringLiteral("ADOConnection"));
        ado->SetConnectionString(Cadena(QStringLiteral("EMPRESA1")));
        ado->Open();
        ado->SetCommandTimeout(1); // a refused lock is told after a second
    }
    void TearDown() override
    {
        NombreEquipoActual = equipoAnterior;
        EntornoModulo::TearDown();
    }

    // A table of the company, open.
    static void Abrir(TKVOTable& tabla, const char* nombre)
    {
        tabla.SetDatabaseName("EMPRESA1");
        tabla.SetTableName(nombre);
        tabla.Open();
    }

    // A data module: one program of the installation.
    static std::unique_ptr<TModuloDatos> Programa() { return std::make_unique<TModuloDatos>(Application()); }

    // Creates SERIE and fills it with pairs of code and digit count. A failed ASSERT in here
    // leaves only this helper, so the calling test would still go on.
    void Series(std::initializer_list<std::pair<int, int>> series)
    {
        ASSERT_TRUE(marco->CreacionTablaSQLOk("SERIE", "?EMPRESA1", ""));
        // Both %1 marks take the code in the first arg call, so {12, 6} becomes VALUES (12, 6,
        // 'Serie 12'). GetFuncionSerie later returns that last text.
        for (const auto& [codigo, digitos] : series)
            Ejecutar("EMPRESA1", QStringLiteral("INSERT INTO SERIE VALUES (%1, %2, 'Serie %1')").arg(codigo).arg(digitos));
    }

    // Turns a comma separated list into a set, so that tests don't depend on the order of the
    // codes. An empty list gives an empty set, not a set holding one empty code.
    static QSet<QString> Codigos(const QString& lista)
    {
        const QStringList partes = lista.split(u',', Qt::SkipEmptyParts);
        return QSet<QString>(partes.begin(), partes.end());
    }

    // Asks the engine whether it can evaluate an expression, by running it silently and looking
    // for an answer that starts with "Error.". Tests use it to skip what the embedded dialect
    // lacks.
    static bool MotorCon(const char* expresion)
    {
        return !TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT ") + QLatin1String(expresion), "Database",
                                                   "Silenciosa")
                    .startsWith(QLatin1String("Error."));
    }
};

// The counter is the highest line of the current record's document plus the increment. The limits
// narrow which existing lines are looked at, and -1 leaves that side open.
TEST_F(SeriesYBloqueos, ContadorDeLineasPorDocumentoYLimites)
{
    Ejecutar("EMPRESA1", "CREATE TABLE LINEAS (Documento VARCHAR(10) NOT NULL, Linea INTEGER NOT NULL, "
                         "Texto VARCHAR(20) NULL, CONSTRAINT LINEAS_Clave1 PRIMARY KEY (Documento, Linea))");
    for (const char* fila : {"('A', 1, 'a1')", "('A', 2, 'a2')", "('A', 5, 'a5')", "('B', 7, 'b7')"})
        Ejecutar("EMPRESA1", QStringLiteral("INSERT INTO LINEAS VALUES ") + QLatin1String(fila));
    TKVOTable lineas(marco);
    Abrir(lineas, "LINEAS");

    struct Caso {
        const char* documento;
        int incremento, minimo, maximo, esperado;
    } casos[] = {
        {"A", 1, -1, -1, 6}, {"A", 1, -1, 4, 3},  {"A", 1, 3, -1, 6}, {"A", 1, 6, -1, 1},
        {"A", 10, -1, -1, 15}, {"A", 1, 2, 4, 3}, {"B", 1, -1, -1, 8}, {"B", 1, -1, 6, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 +%2 [%3,%4]").arg(c.documento).arg(c.incremento).arg(c.minimo).arg(c.maximo)
                         .toStdString());
        // ContadorLinea takes the document from the record the table stands on, so the table must
        // be positioned before each call.
        ASSERT_TRUE(lineas.Locate("Documento", Variant(QString::fromLatin1(c.documento))));
        EXPECT_EQ(TModuloDatos::ContadorLinea(&lineas, c.incremento, c.minimo, c.maximo), c.esperado);
    }
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
}

// The column order is turned round on purpose: Linea comes first in the table but last in the key.
// Document 1 must give 4 + 1 = 5; counting on Cantidad would give 901, and ignoring the document
// would give 10.
TEST_F(SeriesYBloqueos, ElContadorEsElUltimoCampoDeLaClaveAunqueLaTablaLoPongaAntes)
{
    Ejecutar("EMPRESA1", "CREATE TABLE LINEAS2 (Linea INTEGER NOT NULL, Cantidad INTEGER NULL, "
                         "Documento INTEGER NOT NULL, CONSTRAINT LINEAS2_Clave1 PRIMARY KEY (Documento, Linea))");
    Ejecutar("EMPRESA1", "INSERT INTO LINEAS2 VALUES (4, 900, 1)");
    Ejecutar("EMPRESA1", "INSERT INTO LINEAS2 VALUES (9, 800, 2)");
    TKVOTable lineas(marco);
    Abrir(lineas, "LINEAS2");
    ASSERT_TRUE(lineas.Locate("Documento", Variant(1)));
    EXPECT_EQ(TModuloDatos::ContadorLinea(&lineas, 1, -1, -1), 5);
}

// Among '10', '9' and 'X' a text comparison would not pick 10 as the highest. Only numeric values
// count, and by value, so the next line is 11; the 50 of document B must not enter.
TEST_F(SeriesYBloqueos, ContadorDeLineasDeTextoCuentaSoloLosNumeros)
{
    Ejecutar("EMPRESA1", "CREATE TABLE LINTEXTO (Documento VARCHAR(10) NOT NULL, Linea VARCHAR(10) NOT NULL, "
                         "CONSTRAINT LINTEXTO_Clave1 PRIMARY KEY (Documento, Linea))");
    for (const char* fila : {"('A', '10')", "('A', '9')", "('A', 'X')", "('B', '50')"})
        Ejecutar("EMPRESA1", QStringLiteral("INSERT INTO LINTEXTO VALUES ") + QLatin1String(fila));
    TKVOTable lineas(marco);
    Abrir(lineas, "LINTEXTO");
    ASSERT_TRUE(lineas.Locate("Documento", Variant(QStringLiteral("A"))));
    const int valor = TModuloDatos::ContadorLinea(&lineas, 1, -1, -1);
    // a text counter is read silently: a failure counts as 0
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
    // Without ISNUMERIC the inner query fails, the failure counts as 0 and the result is 0 + 1 =
    // 1. That much is checked before the rest is skipped.
    if (!MotorCon("ISNUMERIC('1')")) {
        EXPECT_EQ(valor, 1);
        GTEST_SKIP() << "the embedded engine's dialect has no ISNUMERIC";
    }
    EXPECT_EQ(valor, 11);
}

// This overload gets just a table name and counts over the whole table: 1 when it is empty, then 8
// + 1 = 9. A dbo. prefix is accepted, as 8 + 5 = 13 shows.
TEST_F(SeriesYBloqueos, ContadorPorNombreDeTabla)
{
    Ejecutar("EMPRESA1", "CREATE TABLE CTRLIMPR (Id INTEGER NOT NULL, Nombre VARCHAR(10) NULL, "
                         "CONSTRAINT CTRLIMPR_Clave1 PRIMARY KEY (Id))");
    EXPECT_EQ(TModuloDatos::ContadorLinea("CTRLIMPR", 1), 1);
    Ejecutar("EMPRESA1", "INSERT INTO CTRLIMPR VALUES (3, 'a')");
    Ejecutar("EMPRESA1", "INSERT INTO CTRLIMPR VALUES (8, 'b')");
    EXPECT_EQ(TModuloDatos::ContadorLinea("CTRLIMPR", 1), 9);
    EXPECT_EQ(TModuloDatos::ContadorLinea("dbo.CTRLIMPR", 5), 13);
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();

    // a name that is not one runs nothing
    for (const char* nombre : {"CTRLIMPR; DELETE FROM CTRLIMPR", "CTRLIMPR WHERE 1=0", "", "[CTRLIMPR]"}) {
        SCOPED_TRACE(nombre);
        EXPECT_THROW(TModuloDatos::ContadorLinea(QString::fromLatin1(nombre), 1), EDatabaseError);
    }
    // Both rows must still be there, which shows that the DELETE inside the first rejected name
    // never ran.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT COUNT(*) FROM CTRLIMPR"), QStringList({"2"}));
}

// A range is the code filled up to its digit count, with zeros for the minimum and nines for the
// maximum: 12 with 6 digits gives 120000 to 129999. A code that already has all its digits gives a
// range of one number.
TEST_F(SeriesYBloqueos, RangosYFuncionDeLasSeries)
{
    Series({{12, 6}, {1, 5}, {123456, 6}, {3, 9}});
    // Code 0 stands for the whole span up to 999999999. A code not found in SERIE comes back as
    // both ends of its own range, without an error.
    struct Caso {
        int codigo, minimo, maximo;
    } casos[] = {
        {12, 120000, 129999},  {1, 10000, 19999},          {0, 0, 999999999},
        {123456, 123456, 123456}, {3, 300000000, 399999999}, {99, 99, 99}, // 99: no such series
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        // Start values that no case expects, so an output parameter left unwritten makes the
        // comparison fail.
        int minimo = -5, maximo = -5;
        TModuloDatos::GetRangoSerie(c.codigo, minimo, maximo);
        EXPECT_EQ(minimo, c.minimo);
        EXPECT_EQ(maximo, c.maximo);
    }
    EXPECT_EQ(TModuloDatos::GetFuncionSerie(12), "Serie 12");
    EXPECT_EQ(TModuloDatos::GetFuncionSerie(99), "");
}

TEST_F(SeriesYBloqueos, SeriesSolapadasPorSuRangoDeNumeros)
{
    // 12: 120000..129999; 1 with 5 digits (10000..19999) lies below it,
    // 1 with 6 digits would cover it
    Series({{12, 6}, {1, 5}, {13, 6}, {125, 6}, {2, 7}, {11, 4}});
    // 125 covers 125000 to 125999, inside the range of 12. A series is not reported as overlapping
    // itself.
    EXPECT_EQ(Codigos(TModuloDatos::GetSerieSolapada("12")), QSet<QString>({"125"}));
    EXPECT_EQ(Codigos(TModuloDatos::GetSerieSolapada("125")), QSet<QString>({"12"}));
    EXPECT_EQ(TModuloDatos::GetSerieSolapada("13"), "");
    // With 6 digits series 1 grows to 100000 to 199999 and takes in 12, 13 and 125, while 12 and
    // 13 still don't touch each other.
    Ejecutar("EMPRESA1", "UPDATE SERIE SET NumeroDigitos = 6 WHERE Codigo = 1");
    EXPECT_EQ(Codigos(TModuloDatos::GetSerieSolapada("12")), QSet<QString>({"1", "125"}));
    EXPECT_EQ(Codigos(TModuloDatos::GetSerieSolapada("1")), QSet<QString>({"12", "13", "125"}));
    // 2 with 7 digits: 2000000..2999999, and 11 with 4 digits: 1100..1199
    EXPECT_EQ(TModuloDatos::GetSerieSolapada("2"), "");
    EXPECT_EQ(TModuloDatos::GetSerieSolapada("11"), "");
    // a series that does not exist, or given without digits, overlaps nothing
    EXPECT_EQ(TModuloDatos::GetSerieSolapada("77"), "");
    EXPECT_EQ(TModuloDatos::GetSerieSolapada("12", 0), "");
    // the overload with digits: a series not yet stored
    EXPECT_EQ(TModuloDatos::GetSerieSolapada("1", 4), "11");
    // The quotes must be treated as part of a code that matches nothing, and the check below
    // requires that no message was raised either.
    EXPECT_EQ(TModuloDatos::GetSerieSolapada("1' OR '1'='1"), "");
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
}

TEST_F(SeriesYBloqueos, LaSerieDeUnNumeroSinSerieEsCero)
{
    Series({{12, 6}});
    // GetSerie may fail inside the engine here, so messages are silenced for this call and the
    // globals are put back right after it. The caller sees 0 in either case.
    marco->InicializarListaMensajes(QStringLiteral("OFF"));
    GradoSilencioProceso = QStringLiteral("Silenciosa");
    EXPECT_EQ(TModuloDatos::GetSerie(555, "Facturas"), 0);
    GradoSilencioProceso.clear();
    MensajeProceso.clear();
    // Number 120001 lies in 120000 to 129999, the range of series 12, but it can only be resolved
    // where the engine has the function.
    if (!MotorCon("dbo.fnQuorix_GetSerie(120001, 'Serie 12')"))
        GTEST_SKIP() << "the embedded engine has no fnQuorix_GetSerie";
    EXPECT_EQ(TModuloDatos::GetSerie(120001, "Serie 12"), 12);
}

TEST_F(SeriesYBloqueos, ComandosEncoladosEnOrden)
{
    Ejecutar("EMPRESA1", "CREATE TABLE X (A INTEGER)");
    auto programa = Programa();
    programa->CodigoOperario = 7;
    CodigoUsuarioActual = QStringLiteral("ANA");
    // Cleared so that the later check sees only messages raised by the three inserts. Each insert
    // returns the Id of its new row as text.
    ListaMensajes.clear();
    // QMANAGER is created by the first command
    EXPECT_EQ(programa->InsertarComando("Recalcular", "Modulo.Recalcular", "Desde=1\r\nHasta=9", "Ventas", "", "",
                                        "QM1"),
              "1");
    // The state comes from the parameters argument: "EstadoFinalizado" stores the row as
    // Finalizado instead of the usual Encolado. The third command carries similar words in its
    // command text, and there they must not change the state.
    EXPECT_EQ(programa->InsertarComando("UPDATE X SET A = 'b'; DELETE FROM X", "ModuloDatos.EjecutarSentenciaSQL",
                                        "EstadoFinalizado", "", "06/30/2026", "10:15:00", ""),
              "2");
    EXPECT_EQ(programa->InsertarComando("Se dice 'hola'\r\nEstado=Finalizado", "Modulo.Saludar", "", "", "", "Auto",
                                        ""),
              "3");
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();

    TADOQuery q;
    q.SetConnection(ado);
    q.SQL().SetText("SELECT * FROM QMANAGER ORDER BY Id");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    // Looks the field up again at each call, so after q.Next() the same lambda reads the new row.
    const auto campo = [&](const char* nombre) { return q.FieldByName(QString::fromLatin1(nombre)); };
    EXPECT_EQ(campo("Comando")->AsString(), "Recalcular");
    EXPECT_EQ(campo("Funcion")->AsString(), "Modulo.Recalcular");
    EXPECT_EQ(campo("Parametros")->AsString(), "Desde=1\r\nHasta=9");
    EXPECT_EQ(campo("Estado")->AsString(), "Encolado");
    EXPECT_EQ(campo("CodigoUsuario")->AsString(), "ANA");
    EXPECT_EQ(campo("CodigoOperario")->AsInteger(), 7);
    EXPECT_EQ(campo("IdFromDevice")->AsString(), "puesto7");
    EXPECT_EQ(campo("Origen")->AsString(), "Ventas");
    EXPECT_EQ(campo("IdInstanciaQM")->AsString(), "QM1");
    // An empty date argument is stored as today.
    EXPECT_EQ(DateOf(campo("Fecha")->AsDateTime()), Date());
    // the time of day on the empty date
    EXPECT_EQ(DateOf(campo("Hora")->AsDateTime()), 0);
    // Date values count in days, so 5.0 / 86400 is five seconds, the slack allowed between
    // queueing the command and this comparison.
    EXPECT_LT(std::abs(campo("Hora")->AsDateTime() - TimeOf(Now())), 5.0 / 86400);

    q.Next();
    // a queued statement keeps its quotes; ";" travels as "·"
    EXPECT_EQ(campo("Comando")->AsString(), QString("UPDATE X SET A = 'b'\u00B7 DELETE FROM X"));
    EXPECT_EQ(campo("Estado")->AsString(), "Finalizado");
    // The date text is read month first, so 06/30/2026 is the 30th of June.
    EXPECT_EQ(campo("Fecha")->AsDateTime(), EncodeDate(2026, 6, 30));
    EXPECT_EQ(campo("Hora")->AsDateTime(), EncodeTime(10, 15, 0, 0));
    EXPECT_EQ(campo("Origen")->AsString(), "");

    q.Next();
    // other commands lose their single quotes; a line of the command stays in it
    EXPECT_EQ(campo("Comando")->AsString(), "Se dice hola\r\nEstado=Finalizado");
    EXPECT_EQ(campo("Estado")->AsString(), "Encolado");
    EXPECT_EQ(DateOf(campo("Hora")->AsDateTime()), 0);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT COUNT(*) FROM X"), QStringList({"0"}));
}

TEST_F(SeriesYBloqueos, ComandoQueNoSePuedeEncolar)
{
    // a queue table without the columns written: the same failure each time
    Ejecutar("EMPRESA1", "CREATE TABLE QMANAGER (Id INTEGER NOT NULL, CONSTRAINT QMANAGER_Clave1 PRIMARY KEY (Id))");
    auto programa = Programa();
    ListaMensajes.clear();
    // Keeps the expected failure out of the message list and lets its text gather in
    // MensajeProceso, where it can be counted.
    marco->InicializarListaMensajes(QStringLiteral("OFF"));
    GradoSilencioProceso = QStringLiteral("Silenciosa");
    MensajeProceso.clear();
    EXPECT_EQ(programa->InsertarComando("Recalcular", "Modulo.Recalcular", "", "", "", "", ""), "Error");
    // Copied before the globals are reset, since the reset empties the text that is checked below.
    const QString avisos = MensajeProceso;
    GradoSilencioProceso.clear();
    MensajeProceso.clear();
    // The failure must be told once, even if the insert is tried more than once; the caller learns
    // of it from the returned "Error".
    EXPECT_EQ(avisos.count(QStringLiteral("No es posible ejecutar la sentencia SQL")), 1) << avisos.toStdString();
    EXPECT_EQ(Filas("EMPRESA1", "SELECT COUNT(*) FROM QMANAGER"), QStringList({"0"}));
}

TEST_F(SeriesYBloqueos, BloqueoTomadoRechazadoYLiberado)
{
    // Two modules in one process stand for two programs: each has its own LockTable, and they
    // compete for the same rows of LOCKTAB.
    auto primero = Programa();
    auto segundo = Programa();
    ASSERT_TRUE(marco->CreacionTablaSQLOk("LOCKTAB", "?EMPRESA1", ""));
    ListaMensajes.clear();

    primero->LockTableON("Facturas");
    ASSERT_NE(primero->LockTable, nullptr);
    EXPECT_TRUE(primero->LockTable->Active());
    // A held lock is a record of LOCKTAB kept open in edit state, so closing the table is what
    // gives it up.
    EXPECT_EQ(primero->LockTable->State(), dsEdit);
    // taken again by the same program: still one lock
    primero->LockTableON("Facturas");
    // A program holds one lock at a time. Asking for "Otro" while "Facturas" is held takes nothing
    // and adds no row, so the caller must release first to change names.
    primero->LockTableON("Otro");
    EXPECT_EQ(Filas("EMPRESA1", "SELECT IdRegistro FROM LOCKTAB"), QStringList({"Facturas"}));

    // another program waits and is refused, also under the name as the database compares it
    for (const char* nombre : {"Facturas", "FACTURAS"}) {
        SCOPED_TRACE(nombre);
        EXPECT_THROW(segundo->LockTableON(QString::fromLatin1(nombre)), EDatabaseError);
        // After a refusal LockTable may be null or closed, so both are tested; it must not stay
        // open as if the lock were held.
        EXPECT_FALSE(segundo->LockTable && segundo->LockTable->Active());
    }
    // a lock of another name is free
    segundo->LockTableON("Albaranes");
    segundo->LockTableOFF();
    EXPECT_FALSE(segundo->LockTable->Active());

    // Releasing closes the table but keeps the object, so LockTable can still be read afterwards.
    primero->LockTableOFF();
    EXPECT_FALSE(primero->LockTable->Active());
    primero->LockTableOFF(); // nothing held: nothing to do
    segundo->LockTableON("Facturas");
    EXPECT_TRUE(segundo->LockTable->Active());
    EXPECT_THROW(primero->LockTableON("Facturas"), EDatabaseError);

    // a program that ends leaves its lock
    segundo.reset();
    primero->LockTableON("Facturas");
    EXPECT_TRUE(primero->LockTable->Active());
    primero->LockTableOFF();
    // Released locks leave their rows behind, and taking a name again reuses its row: several
    // locks on "Facturas" still leave one row.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT IdRegistro FROM LOCKTAB ORDER BY IdRegistro"),
              QStringList({"Albaranes", "Facturas"}));
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
}

// The same lock asked for by a program of another process: this test runs
// itself again as that program, which answers whether it got the lock.
TEST_F(SeriesYBloqueos, BloqueoEntreProcesos)
{
    // The variable tells the two roles apart. It is set only for the child process and holds the
    // parent's folder; the return below keeps the child from starting another child.
    const QString carpetaOtro = qEnvironmentVariable("QUORIX_PRUEBA_BLOQUEO");
    if (!carpetaOtro.isEmpty()) {
        // The child's own SetUp connected it to its own folder. The connection is closed, its path
        // swapped for the parent's folder and then reopened, so both processes meet on the same
        // database.
        ado->Close();
        ado->SetConnectionString(Cadena(QStringLiteral("EMPRESA1")).replace(carpeta.path(), carpetaOtro));
        ado->Open();
        auto otro = Programa();
        EXPECT_NO_THROW(otro->LockTableON("Facturas"));
        return;
    }
    // Runs the child and returns true when it got the lock. A refused lock fails the child's
    // EXPECT_NO_THROW, which makes its exit code non-zero.
    const auto otroPrograma = [&] {
        QProcess proceso;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QUORIX_PRUEBA_BLOQUEO"), carpeta.path());
        proceso.setProcessEnvironment(entorno);
        // The filter limits the child to this one test.
        proceso.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=SeriesYBloqueos.BloqueoEntreProcesos")});
        EXPECT_TRUE(proceso.waitForFinished(60000));
        return proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0;
    };
    auto programa = Programa();
    ASSERT_TRUE(marco->CreacionTablaSQLOk("LOCKTAB", "?EMPRESA1", ""));
    // the lock file is the installation's group's, whatever the umask
    const mode_t mascara = ::umask(022);
    // The file is expected to be created inside this umask window. A mode of 0660 passed only at
    // creation would come out as 0640 under 022, so the check below needs the mode to be set
    // regardless of the umask.
    programa->LockTableON("Facturas");
    ::umask(mascara);
    struct stat datos;
    ASSERT_EQ(::stat(QFile::encodeName(carpeta.path() + "/.locktab").constData(), &datos), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(datos.st_mode & 07777, 0660u);
    EXPECT_FALSE(otroPrograma());
    programa->LockTableOFF();
    // The same child must succeed once the lock is released, which also shows that its earlier
    // refusal came from the lock and not from its setup.
    EXPECT_TRUE(otroPrograma());
}

// LOCKTAB is deliberately not created here. The caller must get the exception, and no open
// LockTable may remain that looks like a held lock.
TEST_F(SeriesYBloqueos, SinTablaDeBloqueosElErrorLlegaAlLlamador)
{
    auto programa = Programa();
    EXPECT_THROW(programa->LockTableON("Facturas"), EDatabaseError);
    EXPECT_FALSE(programa->LockTable && programa->LockTable->Active());
}

} // namespace
