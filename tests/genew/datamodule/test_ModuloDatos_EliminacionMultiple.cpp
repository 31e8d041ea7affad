// Deleting every active record after the confirmations, collecting what
// could not be deleted, and the rows other tables keep about a record.
#include "RegistrosPrueba.h"

namespace {

// Checks the deletion of all active records, from tables and from queries, and the clean-up of
// rows that other tables keep about a record. Each confirmation takes its reply from
// respuestasUsuarios, and the prompts are compared word for word, with "C|" marking a question. A
// table asks at least twice and deletes what its range leaves active; a query asks once and then
// takes a range from a replaceable selection function. False is returned when something could not
// be deleted, not when the user declines.
const QString Primera = "C|¡Esta opción elimina todos los registros activos de la tabla!. Puede utilizar previamente "
                        "la opción Filtrar Registros del Menú Ficha para limitar los registros a eliminar. ¿Desea "
                        "continuar?";
const QString Segunda = "C|¿Está Vd. realmente seguro de querer eliminar todos los registros activos de la tabla?";
// Asked only when some record could not be deleted.
const QString Incidencias =
    "C|Han ocurrido incidencias en el proceso de eliminación.¿Desea ver el detalle de las mismas?";

// Creates a small article table and the tables that refer to a record by table name and key text.
// Their column names differ: CodigoTabla in CONTACTO, FKey names in EXTRADATA, and two sides in
// RELACION, so each needs its own condition when deleting.
class EliminacionMultiple : public EntornoRegistros {
protected:
    void CrearTablas() override
    {
        Sql("CREATE TABLE ARTIC (Codigo INT NOT NULL, Nombre VARCHAR(40) DEFAULT '', "
            "CONSTRAINT ARTIC_Clave1 PRIMARY KEY (Codigo))");
        for (int i = 1; i <= 4; ++i)
            Sql(QString("INSERT INTO ARTIC VALUES (%1, 'Articulo %1')").arg(i));
        for (const char* tabla : {"RESPDOC", "DOCUTRON", "BLOBTAB", "GRANTAB"})
            Sql(QString("CREATE TABLE %1 (NombreTabla VARCHAR(30), ClaveTabla VARCHAR(136))").arg(tabla));
        Sql("CREATE TABLE CONTACTO (NombreTabla VARCHAR(30), CodigoTabla VARCHAR(136))");
        Sql("CREATE TABLE RELACION (NombreTablaA VARCHAR(30), ClaveTablaA VARCHAR(136), NombreTablaB VARCHAR(30), "
            "ClaveTablaB VARCHAR(136))");
        Sql("CREATE TABLE EXTRADATA (FKeyNombreTabla VARCHAR(30), FKeyClaveRegistro VARCHAR(136))");
    }
    // Joins the remaining codes with commas, so a whole table state reads as "1,2,3,4".
    QString Codigos() { return Sql("SELECT Codigo FROM ARTIC ORDER BY Codigo").replace("\r\n", ","); }
};

TEST_F(EliminacionMultiple, DecliningAnyConfirmationDeletesNothing)
{
    // The third case reaches the caller's own extra question, which comes after the two fixed
    // ones. The last has no answer ready, and an unanswered question counts as a no.
    const QList<QStringList> respuestas = {{"NO"}, {"SI", "NO"}, {"SI", "SI", "NO"}, {}};
    TKVOTable* articulos = Tabla("ARTIC");
    for (const QStringList& r : respuestas) {
        SCOPED_TRACE(r.join(",").toStdString());
        mensajesUsuarios.clear();
        respuestasUsuarios = r;
        // Declining is not a failure, so the result is true.
        EXPECT_TRUE(Modulo().EliminacionMultipleRegistros(articulos, "¿Seguro del todo?"));
        // Each question follows only a "SI", so there are as many prompts as answers. With no
        // answers the first prompt still appears, hence 1.
        EXPECT_EQ(mensajesUsuarios.size(), r.isEmpty() ? 1 : r.size());
        EXPECT_EQ(Codigos(), "1,2,3,4");
    }
    EXPECT_EQ(mensajesUsuarios.value(0), Primera);
}

TEST_F(EliminacionMultiple, ConfirmedEveryActiveRecordGoes)
{
    TKVOTable* articulos = Tabla("ARTIC");
    // Active means within the current range: 2 and 3 go, 1 and 4 stay.
    articulos->SetRange({2}, {3});
    respuestasUsuarios << "SI" << "SI";
    EXPECT_TRUE(Modulo().EliminacionMultipleRegistros(articulos));
    EXPECT_EQ(mensajesUsuarios, (QStringList{Primera, Segunda}));
    EXPECT_EQ(Codigos(), "1,4");
    // Both flags are switched on for the run only. Left set, they would affect later single
    // deletions and messages.
    EXPECT_FALSE(Modulo().EsEliminacionMultiple);
    EXPECT_FALSE(ListaMensajesActivada);
}

TEST_F(EliminacionMultiple, ARecordThatCannotGoStaysAndItsReasonIsOffered)
{
    bool multipleDurante = false;
    TKVOTable* articulos = Tabla("ARTIC");
    // Refuses record 2 alone, and notes the flag from inside the deletion, the only moment at
    // which it should be on.
    articulos->BeforeDelete = [&](TDataSet* d) {
        multipleDurante = Modulo().EsEliminacionMultiple;
        if (d->FieldByName("Codigo")->AsInteger() == 2)
            throw EDatabaseError("registro bloqueado");
    };
    respuestasUsuarios << "SI" << "SI" << "NO";
    EXPECT_FALSE(Modulo().EliminacionMultipleRegistros(articulos));
    EXPECT_TRUE(multipleDurante);
    // The exception costs only its own record: 1, 3 and 4 are deleted, including those after the
    // refused one.
    EXPECT_EQ(Codigos(), "2");
    EXPECT_EQ(mensajesUsuarios, (QStringList{Primera, Segunda, Incidencias}));
    EXPECT_FALSE(ListaMensajesActivada);
}

TEST_F(EliminacionMultiple, TheRowsKeptAboutARecordGoWithIt)
{
    // "30" begins with the same digit as key 3, so it catches a deletion that matches by prefix
    // instead of by whole key.
    for (const char* tabla : {"RESPDOC", "DOCUTRON", "BLOBTAB", "GRANTAB"})
        for (const char* clave : {"3", "3|", "30"})
            Sql(QString("INSERT INTO %1 VALUES ('ARTIC', '%2')").arg(tabla, clave));
    Sql("INSERT INTO CONTACTO VALUES ('ARTIC', '3')");
    // Same key under another table name: it must stay.
    Sql("INSERT INTO CONTACTO VALUES ('CLIENTE', '3')");
    Sql("INSERT INTO RELACION VALUES ('ARTIC', '3', 'CLIENTE', '9')");
    // The record may stand on either side of a relation, so both sides have to be searched.
    Sql("INSERT INTO RELACION VALUES ('CLIENTE', '9', 'ARTIC', '3')");
    Sql("INSERT INTO RELACION VALUES ('CLIENTE', '9', 'ARTIC', '4')");
    Sql("INSERT INTO EXTRADATA VALUES ('ARTIC', '3')");
    TKVOTable* articulos = Tabla("ARTIC");
    ASSERT_TRUE(articulos->FindKey({3}));
    // Only the associated rows go. The article itself remains, and the second half of the test
    // uses it again.
    EXPECT_TRUE(TModuloDatos::EliminarRegistrosAsociados(articulos));
    // A responsibility key written with a final "|" goes too; only there.
    EXPECT_EQ(Sql("SELECT ClaveTabla FROM RESPDOC"), "30");
    EXPECT_EQ(Sql("SELECT ClaveTabla FROM DOCUTRON ORDER BY ClaveTabla").replace("\r\n", ","), "30,3|");
    EXPECT_EQ(Sql("SELECT NombreTabla FROM CONTACTO"), "CLIENTE");
    EXPECT_EQ(Sql("SELECT ClaveTablaB FROM RELACION"), "4");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM EXTRADATA"), "0");

    // A table that refuses its deletion is told about; the others still run.
    Sql("INSERT INTO EXTRADATA VALUES ('ARTIC', '3')");
    Sql("DROP TABLE GRANTAB");
    Sql("CREATE TABLE GRANTAB (NombreTabla VARCHAR(30), Otra VARCHAR(136))"); // no ClaveTabla: the delete fails
    mensajesUsuarios.clear();
    // One failure makes the whole result false, but does not end the run: EXTRADATA is emptied all
    // the same.
    EXPECT_FALSE(TModuloDatos::EliminarRegistrosAsociados(articulos));
    ASSERT_EQ(mensajesUsuarios.size(), 1);
    EXPECT_TRUE(mensajesUsuarios[0].startsWith("A|El registro de G.A. de Tablas asociado a la tabla ARTIC con clave 3 "
                                               "no ha sido eliminado. Motivo: "))
        << mensajesUsuarios[0].toStdString();
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM EXTRADATA"), "0");
}

// Analysis groups keep a record's key joined by ";", the other tables by "|":
// each goes by its own form, and a record with a longer key keeps nothing.
TEST_F(EliminacionMultiple, TheGroupsOfATwoFieldKeyGoWithTheirRecord)
{
    Sql("CREATE TABLE ARTPROV (Proveedor VARCHAR(10) NOT NULL, Articulo INT NOT NULL, "
        "CONSTRAINT ARTPROV_Clave1 PRIMARY KEY (Proveedor, Articulo))");
    Sql("INSERT INTO ARTPROV VALUES ('P1', 7)");
    // Of the three, only "P1;7" is this record's group key. "P1;70" is a longer number, and "P1|7"
    // uses the separator of the other tables.
    for (const char* clave : {"P1;7", "P1;70", "P1|7"})
        Sql(QString("INSERT INTO GRANTAB VALUES ('ARTPROV', '%1')").arg(clave));
    Sql("INSERT INTO DOCUTRON VALUES ('ARTPROV', 'P1|7')");
    TKVOTable* articulos = Tabla("ARTPROV");
    ASSERT_TRUE(articulos->FindKey({"P1", 7}));
    EXPECT_TRUE(TModuloDatos::EliminarRegistrosAsociados(articulos));
    EXPECT_EQ(Sql("SELECT ClaveTabla FROM GRANTAB ORDER BY ClaveTabla").replace("\r\n", ","), "P1;70,P1|7");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM DOCUTRON"), "0");
}

TEST_F(EliminacionMultiple, AQueryDeletesTheRowsOfTheChosenRange)
{
    TKVOQuery consulta(&marco);
    consulta.SetDatabaseName("EMPRESA1");
    consulta.SQL().SetText("SELECT Codigo, Nombre FROM ARTIC ORDER BY Codigo");
    consulta.Open();
    // Static, so the lambda below can read it without capturing, and each case can change it.
    static QString rango;
    // Takes the place of the range selection; its answer is "from|to" and a line break, or
    // "Cancelar".
    TModuloDatos::SeleccionDesdeHasta = [](const QString&, const QString&) { return rango; };
    struct Caso {
        QStringList respuestas;
        QString rango;
        const char* quedan;
    };
    // The first case offers a valid range, yet the "NO" stops everything before it is used. The
    // second confirms and then cancels the selection. Only the third deletes, codes 2 to 3
    // inclusive.
    const Caso casos[] = {
        {{"NO"}, "2|3\r\n", "1,2,3,4"},
        {{"SI"}, "Cancelar\r\n", "1,2,3,4"},
        {{"SI"}, "2|3\r\n", "1,4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rango.toStdString());
        respuestasUsuarios = c.respuestas;
        rango = c.rango;
        EXPECT_TRUE(Modulo().EliminacionMultipleRegistros(&consulta));
        EXPECT_EQ(Codigos(), c.quedan);
    }
    // The function is shared by the whole program, so it is cleared before other tests run.
    TModuloDatos::SeleccionDesdeHasta = nullptr;
    EXPECT_EQ(mensajesUsuarios.value(0), "C|¿Está Vd.realmente seguro de querer realizar una eliminación múltiple?");
}

} // namespace
