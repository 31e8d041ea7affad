// A header and its lines duplicated under a new key, a described record
// inserted, the snapshot of a record, and the post under a taken number.
#include "RegistrosPrueba.h"

#include "platform/ui/TDBComboBox.h"

namespace {

// Runs record duplication, record snapshots and the guarded post against real tables, then reads
// the outcome back with SQL. The fixture seeds one header with two lines, plus a stray line under
// another code that has to survive every copy. Tests answer prompts in advance through
// respuestasUsuarios and read what the user was told from mensajesUsuarios, as a type letter, "|"
// and the text. A test must place the cursor on the source record before duplicating, because the
// current record is the one copied.
class Duplicacion : public EntornoRegistros {
protected:
    void CrearTablas() override
    {
        Sql("CREATE TABLE CABPED (Codigo INT NOT NULL, Cliente VARCHAR(20) DEFAULT '', HoraAlta DATETIME NULL, "
            "CONSTRAINT CABPED_Clave1 PRIMARY KEY (Codigo))");
        Sql("CREATE TABLE LINPED (Codigo INT NOT NULL, Linea SMALLINT NOT NULL, Articulo VARCHAR(20) DEFAULT '', "
            "Cantidad FLOAT NULL, CONSTRAINT LINPED_Clave1 PRIMARY KEY (Codigo, Linea))");
        // The doubled quote puts an apostrophe in the data, so any statement built from this value
        // must escape it. 12/30/1899 is day zero of TDateTime, which makes HoraAlta a pure time of
        // day.
        Sql("INSERT INTO CABPED VALUES (1, 'Ana O''Neil', '12/30/1899 09:30:00')");
        Sql("INSERT INTO LINPED VALUES (1, 1, 'Tubo', 2.5)");
        Sql("INSERT INTO LINPED VALUES (1, 2, 'Codo', NULL)");
        // Belongs to code 2, which has no header: it shows that a copy of header 1 takes only its
        // own lines.
        Sql("INSERT INTO LINPED VALUES (2, 1, 'Otro', 1)");
        // A SMALLINT and an INT key part give two different digit limits, 4 and 9, for the key
        // checks.
        Sql("CREATE TABLE SERIE2 (Serie SMALLINT NOT NULL, Numero INT NOT NULL, Texto VARCHAR(10) DEFAULT '', "
            "CONSTRAINT SERIE2_Clave1 PRIMARY KEY (Serie, Numero))");
        Sql("INSERT INTO SERIE2 VALUES (1, 1, 'a')");
        // A text key part, unlike a numeric one, can be stored blank.
        Sql("CREATE TABLE CLAVTXT (Grupo VARCHAR(10) NOT NULL, Numero INT NOT NULL, Texto VARCHAR(10) DEFAULT '', "
            "CONSTRAINT CLAVTXT_Clave1 PRIMARY KEY (Grupo, Numero))");
        Sql("INSERT INTO CLAVTXT VALUES ('A', 1, 'a')");
        Sql("CREATE TABLE RESPDOC (NombreTabla VARCHAR(30) NOT NULL, ClaveTabla VARCHAR(136) NOT NULL, "
            "RealizadoPor SMALLINT NULL, FechaRealizacion DATETIME NULL, AprobadoPor SMALLINT NULL, "
            "FechaAprobacion DATETIME NULL, RegistradoPor SMALLINT NULL, FechaRegistro DATETIME NULL, "
            "CONSTRAINT RESPDOC_Clave1 PRIMARY KEY (NombreTabla, ClaveTabla))");
    }
    // The base set-up goes first because the tables must exist before Tabla opens them.
    void SetUp() override
    {
        EntornoRegistros::SetUp();
        cabecera = Tabla("CABPED");
        lineas = Tabla("LINPED");
        // The duplication copies the lines the detail table has in range, so the range must match
        // the header being copied. A test needing other lines has to cancel it first.
        lineas->SetRange({1}, {1});
    }

    TKVOTable* cabecera = nullptr;
    TKVOTable* lineas = nullptr;
};

TEST_F(Duplicacion, AHeaderAndItsLinesGoUnderTheNewKey)
{
    ASSERT_TRUE(cabecera->FindKey({1}));
    EXPECT_EQ(Modulo().DuplicarCabecerasLineas(cabecera, lineas, "20"), "");
    // The time is read back as well, to prove that a date field with no day part survives the
    // copy.
    EXPECT_EQ(Sql("SELECT Codigo, Cliente, CONVERT(VARCHAR(8), HoraAlta, 108) FROM CABPED ORDER BY Codigo"),
              "1|Ana O'Neil|09:30:00\r\n20|Ana O'Neil|09:30:00");
    EXPECT_EQ(Sql("SELECT Codigo, Linea, Articulo, Cantidad FROM LINPED ORDER BY Codigo, Linea"),
              "1|1|Tubo|2,5\r\n1|2|Codo|\r\n2|1|Otro|1\r\n20|1|Tubo|2,5\r\n20|2|Codo|0"); // the table posts no NULL number
    EXPECT_EQ(cabecera->FieldByName("Codigo")->AsInteger(), 20); // left on the new header
    // Controls left disabled would keep bound screens from following the table after the copy.
    EXPECT_FALSE(lineas->ControlsDisabled());
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
}

TEST_F(Duplicacion, TheNewKeyIsAskedWithTheNextNumberProposed)
{
    ASSERT_TRUE(cabecera->FindKey({1}));
    // Answers 7 although 2 is proposed, so the typed number, not the proposal, must reach the
    // lines.
    respuestasUsuarios << "7";
    // The null entry in the list of line tables has to be skipped, not followed.
    EXPECT_EQ(Modulo().DuplicarCabecerasLineasX(cabecera, {nullptr, lineas}), "");
    ASSERT_EQ(mensajesUsuarios.size(), 1);
    EXPECT_TRUE(mensajesUsuarios[0].startsWith("P|Introduzca el nuevo ")) << mensajesUsuarios[0].toStdString();
    // The highest Codigo is 1, so the proposal after the last "|" is 2.
    EXPECT_TRUE(mensajesUsuarios[0].endsWith(":|2")) << mensajesUsuarios[0].toStdString(); // the next number
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM LINPED WHERE Codigo = 7"), "2");
}

TEST_F(Duplicacion, ATakenKeyIsRefusedAndNothingIsCopied)
{
    ASSERT_TRUE(cabecera->FindKey({1}));
    // Key 1 is the source record's own key. The server's refusal comes back as text starting with
    // "Error: " instead of as an exception.
    const QString resultado = Modulo().DuplicarCabecerasLineas(cabecera, lineas, "1");
    EXPECT_TRUE(resultado.startsWith("Error: ")) << resultado.toStdString();
    EXPECT_TRUE(resultado.contains("PRIMARY KEY")) << resultado.toStdString();
    // Still the three seeded lines: a refused header stops the copy before its lines.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM LINPED"), "3");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM CABPED"), "1");
}

// Key values arrive joined by ";", one for each key field in order. A value that fails gives one
// warning and "Cancelada", and leaves the table as it was. For example, "12345;5" fails on its
// first part, five digits where four are allowed, while "2;0" passes the first part and fails the
// range of the second.
TEST_F(Duplicacion, EachKeyValueIsCheckedBeforeAnythingIsWritten)
{
    struct Caso {
        const char* tabla;
        const char* valores;
        const char* aviso; // empty: accepted
    };
    // "x;5" gets the same range warning as "0;5", so text in a numeric part is reported as out of
    // range. The marker $ValorEnBlanco$ is how a caller asks for a blank text part on purpose; a
    // part merely left out, as in "2;", is refused.
    const Caso casos[] = {
        {"SERIE2", "0;5", "¡ El valor debe estar entre 1 y 9999 !"},
        {"SERIE2", "12345;5", "¡El valor introducido es demasiado grande (el máximo es de 4 dígitos)!"},
        {"SERIE2", "2;1234567890", "¡El valor introducido es demasiado grande (el máximo es de 9 dígitos)!"},
        {"SERIE2", "2;", "¡Debe introducir algún valor!"},
        {"SERIE2", "2;0", "¡ El valor debe estar entre 1 y 999999999 !"},
        {"SERIE2", "x;5", "¡ El valor debe estar entre 1 y 9999 !"},
        {"CLAVTXT", "$ValorEnBlanco$;5", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + " " + c.valores);
        mensajesUsuarios.clear();
        TKVOTable* t = Tabla(c.tabla);
        t->First();
        const QString resultado = Modulo().DuplicarCabecerasLineas(t, nullptr, c.valores);
        // Tests the first character: a case with no expected warning takes the accepted branch.
        if (*c.aviso) {
            EXPECT_EQ(resultado, "Cancelada");
            EXPECT_EQ(mensajesUsuarios, QStringList{QString("A|") + c.aviso});
            EXPECT_EQ(Sql(QString("SELECT COUNT(*) FROM ") + c.tabla), "1");
        } else {
            EXPECT_EQ(resultado, "");
            EXPECT_TRUE(mensajesUsuarios.isEmpty());
            // Grupo is stored blank, Numero takes the 5 and Texto is copied from the source row.
            EXPECT_EQ(Sql("SELECT Grupo, Numero, Texto FROM CLAVTXT WHERE Numero = 5"), "|5|a");
        }
    }
    // Asked: the first value accepted, the second refused, no more questions and nothing created.
    mensajesUsuarios.clear();
    // The 3 answers Serie and the 0 answers Numero, which is out of range. The 9 must stay unread,
    // since a refusal ends the questions.
    respuestasUsuarios << "3" << "0" << "9";
    TKVOTable* t = Tabla("SERIE2");
    t->First();
    EXPECT_EQ(Modulo().DuplicarCabecerasLineas(t, nullptr), "Cancelada");
    // Two questions and one warning.
    EXPECT_EQ(mensajesUsuarios.size(), 3);
    EXPECT_EQ(mensajesUsuarios.value(2), "A|¡ El valor debe estar entre 1 y 999999999 !");
    EXPECT_EQ(respuestasUsuarios, QStringList{"9"});
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM SERIE2"), "1");
}

TEST_F(Duplicacion, ResponsibilityRowsFollowTheHeaderAndEachLine)
{
    Sql("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor) VALUES ('CABPED', '1', 7)");
    Sql("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor) VALUES ('LINPED', '1|2|', 8)");
    // Responsibility rows are copied in this test with the switch on, so it has to be set before
    // duplicating.
    ResponsabilidadDocumentalActivada = true;
    ASSERT_TRUE(cabecera->FindKey({1}));
    EXPECT_EQ(Modulo().DuplicarCabecerasLineas(cabecera, lineas, "20"), "");
    // The line's key becomes "20|2|". Followed by the column separator and the 8, it reads
    // "20|2||8", which is why two bars stand together.
    EXPECT_EQ(Sql("SELECT NombreTabla, ClaveTabla, RealizadoPor FROM RESPDOC WHERE ClaveTabla LIKE '20%' "
                  "ORDER BY NombreTabla"),
              "CABPED|20|7\r\nLINPED|20|2||8");
}

// The first text describes the source record and the second the new one, each with the table name
// on its first line and Field=value after it. The unknown field NoExiste in the source text does
// not stop the insert.
TEST_F(Duplicacion, ADescribedRecordIsInsertedWithItsQuotesAndLineBreaks)
{
    EXPECT_EQ(TModuloDatos::DuplicarRegistro("CABPED\r\nCodigo=1\r\nCliente=Ana\r\nNoExiste=x\r\n\r\n",
                                             "CABPED\r\nCodigo=5\r\nCliente=Bar O'Hara·Sur"),
              "");
    // The "·" in the description has become a line break and the apostrophe is stored once.
    EXPECT_EQ(Sql("SELECT Cliente FROM CABPED WHERE Codigo = 5"), "Bar O'Hara\r\nSur");
    // A table name that is not a plain name runs nothing.
    EXPECT_EQ(TModuloDatos::DuplicarRegistro("CABPED\r\nCodigo=9", "CABPED; DROP TABLE LINPED\r\nCodigo=9"), "");
    // Counting the lines also proves that LINPED still exists. The empty result alone would not
    // tell, because a description that runs nothing returns the same as a successful insert.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM LINPED"), "3");
    EXPECT_EQ(TModuloDatos::DuplicarRegistro("", "CABPED\r\nCodigo=9"), "");
}

TEST_F(Duplicacion, TheSnapshotTellsWhichFieldsChanged)
{
    ASSERT_TRUE(cabecera->FindKey({1}));
    const Variant antes = TModuloDatos::GuardaValoresAnterioresRegistro(cabecera);
    ASSERT_TRUE(antes.IsArray());
    // A snapshot is an array of "Field=value" texts in field order, so index 2 is the third
    // column. With day zero as its date, only the time is written.
    EXPECT_EQ(antes.Items()[2].AsString(), "HoraAlta=09:30:00");
    // The field name is matched without regard to case.
    EXPECT_EQ(TModuloDatos::ValorAnteriorCampo("cliente", antes), "Ana O'Neil");
    EXPECT_EQ(TModuloDatos::ValorAnteriorCampo("Otro", antes), "");

    cabecera->Edit();
    cabecera->FieldByName("Cliente")->SetAsString("Luis");
    // One changed field in the list is enough: Codigo is the same, Cliente is not.
    EXPECT_TRUE(TModuloDatos::HaCambiadoValorCampo(cabecera, "Codigo;Cliente", antes));
    EXPECT_FALSE(TModuloDatos::HaCambiadoValorCampo(cabecera, "Codigo;HoraAlta", antes));
    // With no snapshot, or with something that is not an array, there is nothing to compare
    // against and the field counts as changed.
    EXPECT_TRUE(TModuloDatos::HaCambiadoValorCampo(cabecera, "Codigo", Variant()));
    EXPECT_TRUE(TModuloDatos::HaCambiadoValorCampo(cabecera, "Codigo", Variant("texto")));
    cabecera->Cancel();
    cabecera->Append();
    // A record being inserted has no earlier values, so a snapshot taken from another record must
    // not make it look unchanged.
    EXPECT_TRUE(TModuloDatos::HaCambiadoValorCampo(cabecera, "Codigo", antes)); // inserting
    cabecera->Cancel();
}

// The value is all that follows the first "=". "Cliente=a=b" must give "a=b", and the trailing
// space of the last value must survive too.
TEST_F(Duplicacion, ASnapshotValueMayHoldEqualSigns)
{
    for (const char* valor : {"a=b", "=", "x==y=", "a=b "}) {
        SCOPED_TRACE(valor);
        Sql(QString("UPDATE CABPED SET Cliente = '%1' WHERE Codigo = 1").arg(valor));
        // The UPDATE went round the open table, which could otherwise still show the earlier
        // value.
        cabecera->Refresh();
        ASSERT_TRUE(cabecera->FindKey({1}));
        const Variant antes = TModuloDatos::GuardaValoresAnterioresRegistro(cabecera);
        EXPECT_EQ(TModuloDatos::ValorAnteriorCampo("Cliente", antes), valor);
        cabecera->Edit();
        EXPECT_FALSE(TModuloDatos::HaCambiadoValorCampo(cabecera, "Cliente", antes));
        // "a" is what a snapshot of "a=b" would yield if it were cut at the second "=", and the
        // change would then go unnoticed.
        cabecera->FieldByName("Cliente")->SetAsString("a");
        EXPECT_TRUE(TModuloDatos::HaCambiadoValorCampo(cabecera, "Cliente", antes));
        cabecera->Cancel();
    }
}

TEST_F(Duplicacion, ASecondUserSavingTheSameNumberGetsTheNextFreeOne)
{
    // Plays the other user: number 2 is taken before this record is posted with it.
    Sql("INSERT INTO CABPED (Codigo, Cliente) VALUES (2, 'Otro usuario')");
    cabecera->Append();
    cabecera->FieldByName("Codigo")->SetAsInteger(2);
    cabecera->FieldByName("Cliente")->SetAsString("Mio");
    // The post meets the taken key, moves the number on to 3 and saves. The user is told, since
    // the number on screen is no longer the one stored.
    TModuloDatos::GrabarRegistroSeguro(cabecera, "Codigo");
    EXPECT_EQ(Sql("SELECT Codigo, Cliente FROM CABPED ORDER BY Codigo"), "1|Ana O'Neil\r\n2|Otro usuario\r\n3|Mio");
    EXPECT_EQ(mensajesUsuarios, QStringList{"I|El Codigo ha sido reasignado con el número 3"});
}

// A taken key that no number cures: the post stops with the server's error,
// the record still being inserted with the number it was given.
TEST_F(Duplicacion, ANumberOutsideTheKeyStopsWithTheServersError)
{
    // Numero is not part of the key, so raising it can never cure a duplicate Referencia.
    Sql("CREATE TABLE ALBARAN (Referencia VARCHAR(10) NOT NULL, Numero SMALLINT NOT NULL, "
        "CONSTRAINT ALBARAN_Clave1 PRIMARY KEY (Referencia))");
    Sql("INSERT INTO ALBARAN VALUES ('R1', 5)");
    Sql("INSERT INTO ALBARAN VALUES ('R2', 32766)");
    TKVOTable* albaranes = Tabla("ALBARAN");
    struct Caso {
        int numero;
        const char* nota;
    };
    // From 5 there is ample room to go on raising, so the limit on tries ends it. From 32766 only
    // 32767 is left before SMALLINT runs out.
    for (const Caso& c : {Caso{5, "raised until the tries run out"}, Caso{32766, "the field's range ends first"}}) {
        SCOPED_TRACE(c.nota);
        TransaccionActiva = true;
        CambiosEnTransaccion = false;
        albaranes->Append();
        albaranes->FieldByName("Referencia")->SetAsString("R1");
        albaranes->FieldByName("Numero")->SetAsInteger(c.numero);
        try {
            TModuloDatos::GrabarRegistroSeguro(albaranes, "Numero");
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("PRIMARY KEY", Qt::CaseInsensitive)) << e.what();
        }
        EXPECT_EQ(albaranes->State(), dsInsert);
        // After the failure the record is still open for the user to correct, with its first
        // number back in place of the last one tried.
        EXPECT_EQ(albaranes->FieldByName("Numero")->AsInteger(), c.numero);
        EXPECT_TRUE(CambiosEnTransaccion);
        // Leaves insert state so that the next case starts with its own Append.
        albaranes->Cancel();
        TransaccionActiva = false;
    }
    EXPECT_EQ(Sql("SELECT Referencia, Numero FROM ALBARAN ORDER BY Referencia"), "R1|5\r\nR2|32766");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
}

TEST_F(Duplicacion, AComboBoxValueMustBeOneOfItsItems)
{
    ASSERT_TRUE(cabecera->FindKey({1}));
    TField* cliente = cabecera->FieldByName("Cliente");
    TDBComboBox combo(nullptr, nullptr);
    combo.addItems({"Ana O'Neil", "Luis"});
    // Only an editable combo can hold a text that is not among its items.
    combo.setEditable(true);
    combo.setEditText("Luis");
    EXPECT_TRUE(TModuloDatos::ValidacionPickList(&combo, cliente));
    combo.setEditText("Pepe");
    EXPECT_FALSE(TModuloDatos::ValidacionPickList(&combo, cliente));
    EXPECT_EQ(mensajesUsuarios, QStringList{"A|¡El valor \"Pepe\" del campo \"Cliente\" no es correcto!"});
    // With no combo there is no list to check against, so the value is accepted.
    EXPECT_TRUE(TModuloDatos::ValidacionPickList(nullptr, cliente));
    EXPECT_TRUE(TModuloDatos::ValidacionPickList(cabecera, cliente)); // any other sender
}

TEST_F(Duplicacion, QueriesAreDuplicatedWithStatements)
{
    // With queries the copies are written by SQL statements, so the new rows are looked for in the
    // tables and not in the open queries.
    TKVOQuery cab(&marco), lin(&marco);
    cab.SetDatabaseName("EMPRESA1");
    cab.SQL().SetText("SELECT * FROM CABPED WHERE Codigo = 1");
    cab.Open();
    lin.SetDatabaseName("EMPRESA1");
    lin.SQL().SetText("SELECT * FROM LINPED WHERE Codigo = 1 ORDER BY Linea");
    lin.Open();
    EXPECT_EQ(Modulo().DuplicarCabecerasLineas(&cab, &lin, "30"), "");
    EXPECT_EQ(Sql("SELECT Cliente FROM CABPED WHERE Codigo = 30"), "Ana O'Neil");
    EXPECT_EQ(Sql("SELECT Linea, Articulo FROM LINPED WHERE Codigo = 30 ORDER BY Linea"), "1|Tubo\r\n2|Codo");
    // A taken key: the header is refused (told by the SQL service) and no line is copied.
    mensajesUsuarios.clear();
    // The result is empty even though the header was refused, whereas the table version returns
    // "Error: " and the reason. For queries the message is the only sign of failure.
    EXPECT_EQ(Modulo().DuplicarCabecerasLineas(&cab, &lin, "1;"), "");
    // Three seeded lines plus the two copied under 30.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM LINPED"), "5");
    EXPECT_FALSE(mensajesUsuarios.isEmpty());
    // The list version for queries checks key values as well: 0 is out of range and cancels.
    EXPECT_EQ(Modulo().DuplicarCabecerasLineasX(&cab, QList<TKVOQuery*>{&lin}, "0"), "Cancelada");
}

TEST_F(Duplicacion, ANewRecordIsFilledFromThePositionOfAnother)
{
    TKVOQuery lin(&marco);
    lin.SetDatabaseName("EMPRESA1");
    lin.SQL().SetText("SELECT Codigo, Linea, Articulo FROM LINPED ORDER BY Codigo, Linea");
    lin.Open();
    lin.Append();
    lin.FieldByName("Codigo")->SetAsInteger(9);
    TModuloDatos::AgregarConDuplicacion(&lin, "1;2;");
    EXPECT_EQ(lin.FieldByName("Codigo")->AsInteger(), 9); // the key is not copied
    // Linea was never given a value, and it stays null instead of taking the source's 2.
    EXPECT_TRUE(lin.FieldByName("Linea")->IsNull());
    EXPECT_EQ(lin.FieldByName("Articulo")->AsString(), "Codo");
    lin.Cancel();

    // The fixture's range holds only code 1, and the next source, "2;1;", lies outside it.
    lineas->CancelRange();
    lineas->Append();
    TModuloDatos::AgregarConDuplicacion(lineas, "2;1;");
    EXPECT_EQ(lineas->FieldByName("Articulo")->AsString(), "Otro");
    EXPECT_DOUBLE_EQ(lineas->FieldByName("Cantidad")->AsFloat(), 1);
    // Copies a single field from another position over the value just filled in.
    TModuloDatos::DuplicarValorCampo(lineas, "Articulo", "1;1;");
    EXPECT_EQ(lineas->FieldByName("Articulo")->AsString(), "Tubo");
    lineas->Cancel();
}

} // namespace
