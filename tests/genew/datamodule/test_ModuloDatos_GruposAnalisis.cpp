// Analysis groups on a company of the embedded engine: the profiles'
// categories, the SQL restriction of a range selection, the record test,
// reading and assigning a record's groups, copying them over a table, and
// the range dialog and saved selections.
#include "RegistrosPrueba.h"

#include "platform/db/TADOQuery.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/TDBGrid.h"

#include <deque>

namespace {

// These lists and queues are globals because the services are plain function pointers and cannot
// carry a test's state. SetUp empties them.
QStringList avisos;
std::deque<QString> respuestas;
// Takes the place of the message service: notes the type and text, then answers with the next
// scripted reply. With none left it gives the default of the question, so a test scripts only the
// replies it cares about.
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    avisos << Tipo + ":" + Texto;
    if (respuestas.empty()) {
        Respuesta = ValorDefecto;
    } else {
        Respuesta = respuestas.front();
        respuestas.pop_front();
    }
}

// The scripted list and option dialogs: what each was given, and the answers.
QStringList dialogoParametros, dialogoDatos;
std::deque<QString> dialogoRespuestas;
// Serves both dialog hooks. With no answer scripted it returns an empty string, which the callers
// treat as nothing chosen. The front is copied before pop_front, which destroys it.
QString DialogoPrueba(const QString& Parametros, const QString& Datos)
{
    dialogoParametros << Parametros;
    dialogoDatos << Datos;
    if (dialogoRespuestas.empty())
        return QString();
    const QString r = dialogoRespuestas.front();
    dialogoRespuestas.pop_front();
    return r;
}

// One profile per line with its categories in order; the first is the default. Articulo and
// Proveedor have equal lists, Equipo and Personal share Turno, and Zona belongs to four profiles.
// The expectations below lean on these overlaps.
const char* const Perfiles = "Articulo=Familia,Zona\r\nCliente=Zona,Sector\r\nProveedor=Familia,Zona\r\n"
                             "Equipo=Turno\r\nProceso=Fase,Zona\r\nPersonal=Turno";

class GruposAnalisis : public EntornoModulo {
protected:
    QString pathActualAnterior;

    void SetUp() override
    {
        EntornoModulo::SetUp();
        pathActualAnterior = PathBaseDatosActual;
        // Saved selections are written under this path, so it points to the test's own folder; the
        // former value is kept for TearDown.
        PathBaseDatosActual = carpeta.path();
        Ejecutable(QStringLiteral("/opt/quorix/bin/VENTAS"));
        CamposUsuario();
        for (const char* tabla : {"PARAGENE", "MONEDA", "OPERARIO", "GRANTAB", "GRANALIS", "ARTICULO", "PARACONT"})
            ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla;
        ASSERT_TRUE(marco->CreacionTablaSQLOk("EMPRESA", "?GENERAL", ""));
        ASSERT_TRUE(marco->CreacionTablaSQLOk("USUARIO", "?GENERAL", ""));
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre) VALUES ('ANA', 'Ana')");
        Ejecutar("EMPRESA1", QString("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, PerfilesCategoriasGA) "
                                     "VALUES (1, 1, '%1')")
                                 .arg(QString::fromLatin1(Perfiles)));
        Ejecutar("EMPRESA1", "INSERT INTO MONEDA VALUES (1, 2, 1, 'EUR', 'Euro')");
        // groups; one code holds a quote
        for (const char* fila : {"'F1', 'Familia', 'Tornillos'", "'F2', 'Familia', 'Tuercas'",
                                 "'N''A', 'Zona', 'Norte'", "'S1', 'Zona', 'Sur'", "'C1', 'Fase', 'Corte'",
                                 "'C2', 'Fase', 'Pulido'", "'X1', 'Sector', 'Industria'"})
            Ejecutar("EMPRESA1", QString("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES (%1)")
                                     .arg(QString::fromLatin1(fila)));
        CodigoUsuarioActual = QStringLiteral("ANA");
        CodigoEmpresaActual = 1;
        // Created after the tables, the parameter row and the current user and company. Its
        // parameter table keeps the row it has read, so a later change of PARAGENE needs a close
        // and a reopen.
        modulo.reset(new TModuloDatos(Application()));
        ServicioMensaje = &AnotarMensaje;
        TModuloDatos::DialogoMantenimientoLista = &DialogoPrueba;
        TModuloDatos::DialogoSeleccionOpciones = &DialogoPrueba;
        avisos.clear();
        respuestas.clear();
        dialogoParametros.clear();
        dialogoDatos.clear();
        dialogoRespuestas.clear();
        // This is the global string, which shares its name with the module's method; the method
        // leaves its result in it.
        SeleccionGruposAnalisis.clear();
    }
    void TearDown() override
    {
        // The module goes first, while the services and the database it works with are still in
        // place.
        modulo.reset();
        ServicioMensaje = servicioAnterior;
        TModuloDatos::DialogoMantenimientoLista = nullptr;
        TModuloDatos::DialogoSeleccionOpciones = nullptr;
        PathBaseDatosActual = pathActualAnterior;
        SeleccionGruposAnalisis.clear();
        // The currency settings are globals too. They go back to neutral values so that the next
        // test does not start with this company's; the neutral rate is 1, not 0.
        DecimalesMonedaBase = 0;
        CambioMonedaBase = 1;
        AbreviaturaMonedaBase.clear();
        DescripcionMonedaBase.clear();
        FormatoImporte.clear();
        EntornoModulo::TearDown();
    }

    void Asignar(const char* tabla, const char* clave, const char* grupo) const
    {
        // Doubles the quotes of the group, so N'A is stored as such. The table and the key are put
        // in as given and must hold no quote.
        Ejecutar("EMPRESA1", QString("INSERT INTO GRANTAB VALUES ('%1', '%2', '%3')")
                                 .arg(QString::fromUtf8(tabla), QString::fromUtf8(clave),
                                      QString::fromUtf8(grupo).replace("'", "''")));
    }
    QStringList GruposDe(const char* tabla, const char* clave) const
    {
        // Ordered by code, so the comparisons do not depend on the order in which the groups were
        // assigned.
        return Filas("EMPRESA1", QString("SELECT GrupoAnalisis FROM GRANTAB WHERE NombreTabla = '%1' AND "
                                         "ClaveTabla = '%2' ORDER BY GrupoAnalisis")
                                     .arg(QString::fromUtf8(tabla), QString::fromUtf8(clave)));
    }
};

} // namespace

// Duplicates are judged by a profile's whole list. Cliente,Articulo gives the lists Zona,Sector
// and Familia,Zona; they differ, so both stay and Zona appears twice. Sorting puts the list that
// starts with Familia first, although its profile was named second.
TEST_F(GruposAnalisis, CategoriesOfProfilesAndTheDefaultGroup)
{
    // two profiles with the same list give it once
    EXPECT_EQ(modulo->ListaCategoriasGAPerfil("Articulo,Proveedor"), "Familia\r\nZona\r\n");
    // lists are kept sorted; the first empty name ends the profiles
    EXPECT_EQ(modulo->ListaCategoriasGAPerfil("Cliente,Articulo"), "Familia\r\nZona\r\nZona\r\nSector\r\n");
    // The empty name between the commas ends the reading, so Cliente's categories are missing from
    // the result.
    EXPECT_EQ(modulo->ListaCategoriasGAPerfil("Equipo,,Cliente"), "Turno\r\n");
    EXPECT_EQ(modulo->ListaCategoriasGAPerfil("Nadie"), "");

    EXPECT_EQ(modulo->CategoriaGrupoPorDefecto("Cliente"), "Zona");
    EXPECT_EQ(modulo->CategoriaGrupoPorDefecto("Proceso"), "Fase");
    EXPECT_EQ(modulo->CategoriaGrupoPorDefecto("Nadie"), "");
    // One term for each category, in the order of the profile.
    EXPECT_EQ(modulo->FiltroGrupoAnalisis("Cliente"), "(CategoriaGrupo = 'Zona') OR (CategoriaGrupo = 'Sector')");

    // a category by whole names only ("Zon" is none)
    EXPECT_EQ(modulo->PerfilDeCategoria("Zona"), "Articulo,Cliente,Proveedor,Proceso,");
    EXPECT_EQ(modulo->PerfilDeCategoria("Zon"), "");
    // The tables follow the order of the profiles and do not always have their names: Proveedor
    // gives PROVEEDR. The comma after the last one is part of the result.
    EXPECT_EQ(modulo->TablaDeCategoria("Zona"), "ARTICULO,CLIENTE,PROVEEDR,PROCESO,");
    EXPECT_EQ(modulo->TablaDeCategoria("Turno"), "EQUIPO,PERSONAL,");
    // the key field is the first profile's
    EXPECT_EQ(modulo->CampoClaveDeCategoria("Turno"), "CodigoEquipo");
    EXPECT_EQ(modulo->CampoClaveDeCategoria("Zona"), "Codigo");
    EXPECT_EQ(modulo->CampoClaveDeCategoria("Nada"), "");

    // a category with a quote stays inside its literal
    Ejecutar("EMPRESA1", "UPDATE PARAGENE SET PerfilesCategoriasGA = 'Articulo=O''Brien,Zona'");
    // The module still holds the old parameter row; reopening makes it read the changed one.
    modulo->ParamGenerales->Close();
    modulo->ParamGenerales->Open();
    EXPECT_EQ(modulo->FiltroGrupoAnalisis("Articulo"), "(CategoriaGrupo = 'O''Brien') OR (CategoriaGrupo = 'Zona')");
}

TEST_F(GruposAnalisis, TheSQLRestrictionOfARangeSelectionRunsAndKeepsQuotesInLiterals)
{
    // The four lines point to A1 to A4. A4 gets no group, so an inner join over the groups must
    // not return its line.
    Ejecutar("EMPRESA1", "CREATE TABLE LINEAS (Id INT PRIMARY KEY, CodigoArticulo VARCHAR(20))");
    for (const char* a : {"A1", "A2", "A3", "A4"})
        Ejecutar("EMPRESA1", QString("INSERT INTO ARTICULO (Codigo) VALUES ('%1')").arg(a));
    Ejecutar("EMPRESA1", "INSERT INTO LINEAS VALUES (1, 'A1'), (2, 'A2'), (3, 'A3'), (4, 'A4')");
    // A1 and A2 have a group of Zona, A3 one of Familia. No article has both, which the test of
    // two categories relies on.
    Asignar("ARTICULO", "A1", "N'A");
    Asignar("ARTICULO", "A2", "S1");
    Asignar("ARTICULO", "A3", "F1");

    QString join, where;
    // a line without From and To is dropped and takes no alias
    modulo->AsignaCondicionesSQLGA("Sector||\r\nZona|N'A|N'A\r\n", "dbo.ARTICULO=LINEAS.CodigoArticulo,EQUIPO=X.Eq",
                                   join, where);
    // The spaces are part of the expected text. The Sector line has no limits and is dropped, so
    // Zona takes number 0. EQUIPO gives no join because Zona is not one of its categories. The
    // prefix dbo. stays on the joined table but not in the NombreTabla literal.
    EXPECT_EQ(join, "  JOIN dbo.ARTICULO TAB0     ON LINEAS.CodigoArticulo =  TAB0.Codigo JOIN GRANTAB GRT0     ON "
                    "GRT0.NombreTabla = 'ARTICULO'     AND GRT0.ClaveTabla = TAB0.Codigo JOIN GRANALIS GRA0     ON "
                    "GRT0.GrupoAnalisis = GRA0.Codigo      AND GRA0.CategoriaGrupo = 'Zona' ");
    // Equal limits become a single equality instead of a range.
    EXPECT_EQ(where, " ( (GRA0.Codigo = 'N''A')) ");
    // Both fragments bring their own blanks, so they can be put straight between FROM, WHERE and
    // ORDER BY.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT LINEAS.Id FROM LINEAS" + join + "WHERE" + where + "ORDER BY 1"),
              QStringList({"1"}));

    // two categories: both must hold
    modulo->AsignaCondicionesSQLGA("Zona|A|T\r\nFamilia|F1|F9", "ARTICULO=LINEAS.CodigoArticulo", join, where);
    // The second category gets its own set of aliases, numbered 1. Each set is an inner join, so
    // an article needs a group in both categories, and none has.
    EXPECT_TRUE(join.contains(" TAB1 ") && join.contains("GRA1.CategoriaGrupo = 'Familia'")) << join.toStdString();
    EXPECT_EQ(Filas("EMPRESA1", "SELECT LINEAS.Id FROM LINEAS" + join + "WHERE" + where), QStringList());
    modulo->AsignaCondicionesSQLGA("Zona|A|T", "ARTICULO=LINEAS.CodigoArticulo", join, where);
    // N'A and S1 both lie between A and T; A3 has no group of Zona and drops out.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT LINEAS.Id FROM LINEAS" + join + "WHERE" + where + "ORDER BY 1"),
              QStringList({"1", "2"}));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();

    // no selection, or only empty lines: nothing
    join = where = "x";
    // Both strings were set to "x" beforehand, so this shows that the call empties them and does
    // not merely leave them alone.
    modulo->AsignaCondicionesSQLGA("", "ARTICULO=LINEAS.CodigoArticulo", join, where);
    EXPECT_EQ(join + where, "");
    modulo->AsignaCondicionesSQLGA("Zona||", "ARTICULO=LINEAS.CodigoArticulo", join, where);
    EXPECT_EQ(join + where, "");

    // connection names that are not plain identifiers never reach the SQL
    for (const char* conexion : {"ARTICULO=LINEAS.CodigoArticulo OR 1=1", "dbo.ARTICULO=LINEAS.Id;DROP TABLE LINEAS"}) {
        // Cleared in each pass, so the count below belongs to one connection.
        avisos.clear();
        modulo->AsignaCondicionesSQLGA("Zona|A|T", conexion, join, where);
        // A refused connection gives the same empty fragments as an empty selection, which means
        // no restriction. The notice is what tells the two apart.
        EXPECT_EQ(join + where, "") << conexion;
        ASSERT_EQ(avisos.size(), 1) << conexion;
        EXPECT_TRUE(avisos[0].contains("no son nombres válidos")) << avisos[0].toStdString();
    }
}

TEST_F(GruposAnalisis, ARecordPassesTheRangesOfItsProfilesCategories)
{
    // A1 gets one group of Zona and one of Familia; A9 is never assigned any and stands for a
    // record without groups.
    Asignar("ARTICULO", "A1", "N'A");
    Asignar("ARTICULO", "A1", "F2");
    struct Caso {
        const char* clave;
        const char* rango;
        bool cumple;
    };
    // In the third case N'A fits Zona but F2 lies below F3, so the whole test fails. In the
    // fourth, Sector is not a category of Articulo and is ignored. An empty From leaves the lower
    // end open, so F2 passes up to F2. A record without a group counts as an empty code: inside a
    // range with an empty From, outside one that starts at A.
    const Caso casos[] = {
        {"A1", "Zona|N'A|N'A", true},
        {"A1", "Zona|S1|S9", false},
        {"A1", "Zona|N'A|Z\r\nFamilia|F3|F9", false}, // every line must hold
        {"A1", "Zona||\r\nSector|X1|X1", true},       // empty line, category of another profile
        {"A1", "Familia||F2", true},
        {"A9", "Zona||S9", true}, // no group and an empty From
        {"A9", "Zona|A|S9", false},
        {"A1", "", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.clave) + " " + c.rango);
        EXPECT_EQ(modulo->CumpleCondicionesRangoGA("dbo.ARTICULO", c.clave, c.rango, ""), c.cumple);
    }
    // through the module's tables: an empty From holds only without any group
    EXPECT_TRUE(modulo->CumpleCondicionesRangoGA("ARTICULO", "A1", "Zona|N'A|N'A", "Filtro"));
    // "Filtro" takes the other way of testing. These two ranges and the one above are also in the
    // table of cases, and both ways must agree on them.
    EXPECT_FALSE(modulo->CumpleCondicionesRangoGA("ARTICULO", "A1", "Zona|S1|S9", "Filtro"));
    EXPECT_TRUE(modulo->CumpleCondicionesRangoGA("ARTICULO", "A9", "Zona||S9", "Filtro"));
    EXPECT_FALSE(modulo->CumpleCondicionesRangoGA("ARTICULO", "A1", "Familia||F1", "Filtro"));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
}

TEST_F(GruposAnalisis, AssigningAndReadingTheGroupsOfARecord)
{
    // Record 8 has a group in the same table and is not touched by the assignment to 7, so it
    // shows that the key limits what is replaced.
    Asignar("PROCESO", "7", "C1");
    Asignar("PROCESO", "8", "C2");
    // The answer has the form of the offered lines, category, code and description; the codes are
    // taken from the middle and returned joined by commas.
    dialogoRespuestas = {"Fase - C2 - Pulido\r\nZona - N'A - Norte\r\n"};
    EXPECT_EQ(modulo->SeleccionarYAsignarGruposAnalisis("dbo.PROCESO", "7", ""), "C2,N'A");
    ASSERT_EQ(dialogoParametros.size(), 1);
    // The lines offered below come from Fase and Zona, the categories of Proceso; groups of
    // Familia and Sector do not appear.
    EXPECT_EQ(dialogoParametros[0], "Titulo=Seleccione los Grupos de Análisis\r\nFormato=0,0,300,0\r\nModo=Multiple\r\n"
                                    "Opciones=AccionCancelarON\r\n");
    // the record's current group is marked
    EXPECT_EQ(Lineas(dialogoDatos[0]), QStringList({"*Fase - C1 - Corte", "Fase - C2 - Pulido", "Zona - N'A - Norte",
                                                    "Zona - S1 - Sur"}));
    // The chosen groups replace those the record had: C1 is gone, not kept beside C2.
    EXPECT_EQ(GruposDe("PROCESO", "7"), QStringList({"C2", "N'A"}));
    EXPECT_EQ(GruposDe("PROCESO", "8"), QStringList({"C2"}));

    // read back: one code for one category, all for "Todas", rows verbose
    Asignar("PROCESO", "7", "S1");
    // Record 7 now has N'A and S1 in Zona, yet asking for one category gives a single code.
    EXPECT_EQ(TModuloDatos::GrupoAnalisisDelDato("PROCESO", "Zona", "7", ""), "N'A");
    EXPECT_EQ(TModuloDatos::GrupoAnalisisDelDato("dbo.PROCESO", "Todas", "7", ""), "C2,N'A,S1");
    EXPECT_EQ(Lineas(TModuloDatos::GrupoAnalisisDelDato("PROCESO", "Todas", "7", "Verbose")),
              QStringList({"Fase|C2|Pulido", "Zona|N'A|Norte", "Zona|S1|Sur"}));
    EXPECT_EQ(TModuloDatos::GrupoAnalisisDelDato("PROCESO", "Sector", "7", ""), "");

    // cancelling changes nothing
    dialogoRespuestas = {"Cancelar"};
    EXPECT_EQ(modulo->SeleccionarYAsignarGruposAnalisis("PROCESO", "7", ""), "");
    EXPECT_EQ(GruposDe("PROCESO", "7"), QStringList({"C2", "N'A", "S1"}));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
}

TEST_F(GruposAnalisis, CopyingGroupsLeavesTheSourceRecordAlone)
{
    for (const char* a : {"A1", "A2", "A3"})
        Ejecutar("EMPRESA1", QString("INSERT INTO ARTICULO (Codigo) VALUES ('%1')").arg(a));
    // A1 is the record to copy from, with F1 of Familia and N'A of Zona. A2 has a group of
    // Familia; A3 has one of Zona and one of Sector, a category that is not copied.
    Asignar("ARTICULO", "A1", "F1");
    Asignar("ARTICULO", "A1", "N'A");
    Asignar("ARTICULO", "A2", "F2");
    Asignar("ARTICULO", "A3", "S1");
    Asignar("ARTICULO", "A3", "X1");

    auto* articulos = new TKVOTable(marco);
    articulos->SetDatabaseName("EMPRESA1");
    articulos->SetTableName("dbo.ARTICULO");
    articulos->Open();
    // The record the table stands on is the source, so the table must be on A1 before copying.
    ASSERT_TRUE(articulos->FindKey({Variant(QString("A1"))}));
    // the grid over A1's groups, both rows chosen
    auto* grupos = new TADOQuery(marco);
    grupos->SetConnectionString(Cadena("EMPRESA1"));
    grupos->SQL().SetText("SELECT T.GrupoAnalisis, G.CategoriaGrupo AS CategoriaGA FROM GRANTAB T JOIN GRANALIS G "
                          "ON G.Codigo = T.GrupoAnalisis WHERE T.NombreTabla = 'ARTICULO' AND T.ClaveTabla = 'A1'");
    grupos->Open();
    auto* fuente = new TDataSource(marco);
    fuente->SetDataSet(grupos);
    auto* grid = new TDBGrid(marco);
    // The grid must allow several rows before any is marked; the other options are kept.
    grid->SetOptions(grid->Options() | TDBGrid::dgMultiSelect);
    grid->SetDataSource(fuente);
    // Marks the row the query stands on, so the cursor has to walk over both.
    for (grupos->First(); !grupos->Eof(); grupos->Next())
        grid->SelectedRows().SetCurrentRowSelected(true);
    ASSERT_EQ(grid->SelectedRows().Count(), 2);

    // not overwriting: a record keeps the group it has of a category
    respuestas = {"SI", "NO"};
    // The first reply confirms the copy, the second declines overwriting. A2 keeps F2 and gains
    // N'A; A3 keeps S1 and gains F1.
    TModuloDatos::CopiarGAEnTabla(articulos, grid);
    EXPECT_EQ(GruposDe("ARTICULO", "A1"), QStringList({"F1", "N'A"}));
    EXPECT_EQ(GruposDe("ARTICULO", "A2"), QStringList({"F2", "N'A"}));
    EXPECT_EQ(GruposDe("ARTICULO", "A3"), QStringList({"F1", "S1", "X1"}));
    // The copy walks the whole table and must return to A1, because the next call takes its source
    // from the current record again.
    EXPECT_EQ(articulos->FieldByName("Codigo")->AsString(), "A1");

    // overwriting replaces the category's group
    respuestas = {"SI", "SI"};
    // Now F2 gives way to F1 in A2 and S1 to N'A in A3. X1 stays, since no group of Sector was
    // chosen.
    TModuloDatos::CopiarGAEnTabla(articulos, grid);
    EXPECT_EQ(GruposDe("ARTICULO", "A2"), QStringList({"F1", "N'A"}));
    EXPECT_EQ(GruposDe("ARTICULO", "A3"), QStringList({"F1", "N'A", "X1"}));
    EXPECT_EQ(GruposDe("ARTICULO", "A1"), QStringList({"F1", "N'A"}));

    // a refusal does nothing; removal reaches every record, the current one too
    respuestas = {"NO"};
    TModuloDatos::EliminarGADeTabla(articulos, grid);
    EXPECT_EQ(GruposDe("ARTICULO", "A1"), QStringList({"F1", "N'A"}));
    respuestas = {"SI", "NO"};
    TModuloDatos::EliminarGADeTabla(articulos, grid);
    // F1 and N'A are gone from all three articles. X1 was not among the rows chosen in the grid,
    // so it is the one assignment left.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT ClaveTabla, GrupoAnalisis FROM GRANTAB ORDER BY 1"), QStringList({"A3|X1"}));
    EXPECT_EQ(articulos->FieldByName("Codigo")->AsString(), "A1");
}

TEST_F(GruposAnalisis, TheRangeDialogAsksAgainWhileFromIsAboveTo)
{
    // The first answer has F2 above F1 and is refused; the second is accepted. Zona comes back
    // without limits and is dropped from the result.
    dialogoRespuestas = {"Familia|F2|F1\r\nZona||\r\n", "Familia|F1|F2\r\nZona||\r\n"};
    EXPECT_EQ(modulo->SeleccionGruposAnalisis("Articulo", "Zona|N|S\r\nOtra|A|B", ""), "Familia|F1|F2");
    ASSERT_EQ(dialogoDatos.size(), 2);
    // the profile's categories, with the initial values of those it has
    EXPECT_EQ(dialogoDatos[0], "Familia||\r\nZona|N|S");
    // The second dialog starts from the refused answer, so what was typed is not lost.
    EXPECT_EQ(dialogoDatos[1], "Familia|F2|F1\r\nZona||\r\n");
    EXPECT_TRUE(dialogoParametros[0].contains("NumeroCampos=3\r\n"));
    EXPECT_EQ(avisos, QStringList({"A:¡El valor Desde es mayor que el valor Hasta en la categoría Familia"}));
    // The result is also left in the global string, and a later empty answer clears it.
    EXPECT_EQ(SeleccionGruposAnalisis, "Familia|F1|F2");

    // an empty answer ends it with nothing
    EXPECT_EQ(modulo->SeleccionGruposAnalisis("Articulo", "", ""), "");
    EXPECT_EQ(SeleccionGruposAnalisis, "");
}

TEST_F(GruposAnalisis, SavedSelectionsAndGroupAccounts)
{
    EXPECT_EQ(TModuloDatos::GestionSeleccionRangos("Etiqueta Recepcion", "Leer", ""), "");
    // Adds a line to the saved ones and returns the whole list, each line ended by CR LF. These
    // functions are static and find their file through PathBaseDatosActual.
    TModuloDatos::GestionSeleccionRangos("Etiqueta Recepcion", "Agregar", "Zona|A|B");
    EXPECT_EQ(TModuloDatos::GestionSeleccionRangos("Etiqueta Recepcion", "Agregar", "Zona|C|D"),
              "Zona|A|B\r\nZona|C|D\r\n");
    // The file name is built from the first four letters of each word, in capitals. Another name
    // such as Otra has its own list, still empty.
    EXPECT_TRUE(QFile::exists(carpeta.path() + "/ETIQRECE.TXT"));
    EXPECT_EQ(TModuloDatos::GestionSeleccionRangos("Otra", "Leer", ""), "");

    // The maintenance dialog gets the saved lines, and its answer is returned as the new list.
    dialogoRespuestas = {"Zona|C|D\r\n"};
    EXPECT_EQ(TModuloDatos::MantenimientoSeleccionRangos("Etiqueta Recepcion", "Titulo=x", ""), "Zona|C|D\r\n");
    EXPECT_EQ(dialogoDatos.value(0), "Zona|A|B\r\nZona|C|D\r\n");
    EXPECT_EQ(TModuloDatos::GestionSeleccionRangos("Etiqueta Recepcion", "Inicializar", ""), "");

    // group accounts are shorter than the accounts' digits; no parameters: none
    EXPECT_FALSE(TModuloDatos::EsGrupo("430"));
    // Sets the accounts to 8 digits: 430 has 3 and is a group, 43000001 has 8 and is not. The call
    // before it found no row and this one is seen at once, so a missing row is not remembered.
    Ejecutar("EMPRESA1", "INSERT INTO PARACONT VALUES (1, 8)");
    EXPECT_TRUE(TModuloDatos::EsGrupo("430"));
    EXPECT_FALSE(TModuloDatos::EsGrupo("43000001"));
}
