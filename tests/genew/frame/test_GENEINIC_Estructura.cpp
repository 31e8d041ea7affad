// Reading and merging the structure files, the table and column lists,
// and the foreign-key map.
#include "test_GENEINIC_Estructura.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString Fixture(const QString& nombre)
{
    return CarpetaFixturesEstructura() + nombre;
}

// Column lines of a table as the readers take them (first block only).
QStringList Columnas(const QString& tabla, const QString& texto)
{
    // Only "Campos" is asked for, so index, SQL and user-field lines stay out of the comparison.
    return Lineas(TfGENEINIC::GetScriptCfgTabla(tabla, texto, "Campos"));
}

class ArchivosEstructura : public EntornoEstructura {
protected:
    // Creates the table that holds user-defined columns, keyed by table name and order. Tests that
    // ask for the default parts of a table need it; those that name only "Campos", "Indices" or
    // "SQL" run without it.
    void CrearCAMPOUSR() const
    {
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                            "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, OrdenCampo))");
    }
};

// Which definition of each table wins when the base, special and
// complementary files are merged.
TEST_F(ArchivosEstructura, MergePrecedenceOfTheThreeFiles)
{
    const QString base = Fixture("DATABASE.TXT");
    const QString especial = Fixture("DATABASE.ESP");
    const QString complementario = Fixture("DATABASE.VRT");
    struct Caso {
        const char* nombre;
        QString especial, complementarios;
        QStringList cliente, articulo, proveedor, tablas;
    };
    // The lists show the two ways of winning. A complementary block extends the table, so CLIENTE
    // keeps its two columns and gains Telefono. A special block replaces it whole, so ARTICULO
    // takes its Descripcion of 80 instead of 60, along with Familia.
    const QStringList clienteBase = {"CLIENTE/C/1/Codigo/ftInteger/0/*", "CLIENTE/C/2/Nombre/ftString/40/"};
    const QStringList clienteVRT = clienteBase + QStringList{"CLIENTE/C/3/Telefono/ftString/20/"};
    const QStringList articuloBase = {"ARTICULO/C/1/Codigo/ftString/20/*", "ARTICULO/C/2/Descripcion/ftString/60/"};
    const QStringList articuloESP = {"ARTICULO/C/1/Codigo/ftString/20/*", "ARTICULO/C/2/Descripcion/ftString/80/",
                                     "ARTICULO/C/3/Familia/ftString/10/"};
    const QStringList proveedor = {"PROVEEDR/C/1/Codigo/ftInteger/0/*"};
    const Caso casos[] = {
        {"base", "", "", clienteBase, articuloBase, {}, {"ARTICULO", "CLIENTE", "EMPRESA"}},
        {"base+ESP", especial, "", clienteBase, articuloESP, {}, {"ARTICULO", "CLIENTE", "EMPRESA"}},
        {"base+VRT", "", complementario, clienteVRT, articuloBase, proveedor, {"ARTICULO", "CLIENTE", "EMPRESA", "PROVEEDR"}},
        {"base+ESP+VRT", especial, complementario, clienteVRT, articuloESP, proveedor,
         {"ARTICULO", "CLIENTE", "EMPRESA", "PROVEEDR"}},
        {"ESP missing, VRT list with a missing file", Fixture("NOEXISTE.ESP"), Fixture("NOEXISTE.VRT") + "," + complementario,
         clienteVRT, articuloBase, proveedor, {"ARTICULO", "CLIENTE", "EMPRESA", "PROVEEDR"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The complementary argument is a comma-separated list. In the last case its first name
        // does not exist, and the second must still be merged.
        const QString texto = TfGENEINIC::GetArchivoCfg(base, c.especial, c.complementarios);
        EXPECT_EQ(Columnas("CLIENTE", texto), c.cliente);
        EXPECT_EQ(Columnas("ARTICULO", texto), c.articulo);
        EXPECT_EQ(Columnas("PROVEEDR", texto), c.proveedor);
        // A table defined in several of the files is listed once, and the names come out sorted
        // whatever the order of the blocks.
        EXPECT_EQ(Lineas(TfGENEINIC::GetTablasArchivoCfg(texto, "")), c.tablas);
    }
    // Missing special and complementary files are skipped without a message, unlike a missing base
    // file.
    EXPECT_TRUE(ListaMensajes.isEmpty());
}

// Position is what gives the special file its precedence: readers take the first block of a table,
// so its text goes before the base. The line break between the two is written even when the
// special part is empty, hence the leading empty line. With no files at all, nothing is written.
TEST_F(ArchivosEstructura, TheBaseFileAloneComesAfterAnEmptyLineAndTheSpecialOneFirst)
{
    const QString base = LeerTexto(Fixture("DATABASE.TXT"));
    const QString especial = LeerTexto(Fixture("DATABASE.ESP"));
    EXPECT_EQ(TfGENEINIC::GetArchivoCfg(Fixture("DATABASE.TXT"), "", ""), CRLF + base);
    EXPECT_EQ(TfGENEINIC::GetArchivoCfg(Fixture("DATABASE.TXT"), Fixture("DATABASE.ESP"), ""), especial + CRLF + base);
    EXPECT_EQ(TfGENEINIC::GetArchivoCfg("", "", ""), "");
}

TEST_F(ArchivosEstructura, AMissingBaseFileIsReportedAndTheRestStays)
{
    const QString falta = Fixture("FALTA.TXT");
    // When the base cannot be read, no separator is added either: the result is the special file's
    // text and nothing more.
    EXPECT_EQ(TfGENEINIC::GetArchivoCfg(falta, Fixture("DATABASE.ESP"), ""), LeerTexto(Fixture("DATABASE.ESP")));
    EXPECT_EQ(Mensajes(), QStringList({"No está disponible el archivo " + falta}));
}

TEST_F(ArchivosEstructura, TheComplementaryBlockGoesInFrontWithoutEmptyLines)
{
    const QString texto = TfGENEINIC::GetArchivoCfg(Fixture("DATABASE.TXT"), "", Fixture("DATABASE.VRT"));
    // Telefono goes after the last base column, not at the end of the block, so columns, indexes
    // and SQL stay grouped. An empty line closes the merged block before PROVEEDR begins.
    EXPECT_EQ(Lineas(texto).mid(0, 9),
              QStringList({"CLIENTE/C/1/Codigo/ftInteger/0/*", "CLIENTE/C/2/Nombre/ftString/40/",
                           "CLIENTE/C/3/Telefono/ftString/20/", "CLIENTE/I/1/<Primary>/Codigo", "CLIENTE/I/2/Clave2/Nombre",
                           "CLIENTE/I/3/Clave3/Telefono", "CLIENTE/SQL/1/20240301/UPDATE CLIENTE SET Nombre = $SEPARADOR$",
                           "", "PROVEEDR/D/0/|06/06/2024"}));
    // the lines after the second header are new definitions
    EXPECT_TRUE(texto.contains("PROVEEDR/I/1/<Primary>/Codigo\r\n\r\n\r\n"));
}

// A second complementary file is merged after the first, so its blocks end
// up in front and start from what the first one made.
TEST_F(ArchivosEstructura, LaterComplementaryFilesWin)
{
    // The second file adds a column to CLIENTE and redefines PROVEEDR. After the first file
    // CLIENTE has columns 1 to 3, and merging the second onto that result gives 1 to 4. PROVEEDR
    // is replaced, so its Codigo goes from ftInteger to ftString of 15.
    const QString segundo = carpeta.filePath("SEGUNDO.VRT");
    QFile f(segundo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Definiciones Complementarias]\r\nCLIENTE/D/0/|07/07/2024\r\nCLIENTE/C/4/Movil/ftString/20/\r\n"
            "[Definiciones Nuevas o Sustitutivas]\r\nPROVEEDR/D/0/|07/07/2024\r\nPROVEEDR/C/1/Codigo/ftString/15/*\r\n");
    // Closing flushes the text to disk; the merge opens the file by its path.
    f.close();
    const QString texto =
        TfGENEINIC::GetArchivoCfg(Fixture("DATABASE.TXT"), "", Fixture("DATABASE.VRT") + "," + segundo);
    EXPECT_EQ(Columnas("CLIENTE", texto),
              QStringList({"CLIENTE/C/1/Codigo/ftInteger/0/*", "CLIENTE/C/2/Nombre/ftString/40/",
                           "CLIENTE/C/3/Telefono/ftString/20/", "CLIENTE/C/4/Movil/ftString/20/"}));
    EXPECT_EQ(Columnas("PROVEEDR", texto), QStringList({"PROVEEDR/C/1/Codigo/ftString/15/*"}));
}

// A merged block and a new block of the same table in one file: the merged
// block is the one read, never the two run together.
TEST_F(ArchivosEstructura, AMergedBlockHidesANewBlockOfTheSameTable)
{
    const QString script = "T/D/0/|01/01/2024\r\nT/C/1/A/ftInteger/0/*\r\n";
    const QString vrt = "[Definiciones Nuevas o Sustitutivas]\r\nT/D/0/|02/02/2024\r\nT/C/1/Z/ftInteger/0/*\r\n"
                        "[Definiciones Complementarias]\r\nT/D/0/|02/02/2024\r\nT/C/2/B/ftString/5/\r\n";
    // Works on plain texts, without files. Column B joins A from the script, and Z from the new
    // block must not appear, although the new block comes first in the file.
    const QString texto = FusionarDefinicionesComplementarias(script, vrt);
    EXPECT_EQ(Columnas("T", texto), QStringList({"T/C/1/A/ftInteger/0/*", "T/C/2/B/ftString/5/"}));
}

TEST_F(ArchivosEstructura, OnlyTheFirstBlockOfATableIsRead)
{
    // The fixture has a second CLIENTE block further down, holding SegundoBloque. Filtering
    // through GetScriptCfgTabla first is what hides it; given the whole text, the column reader
    // lists it with the others.
    const QString texto = LeerTexto(Fixture("DATABASE.TXT"));
    // a later block, after another table, is never read
    EXPECT_EQ(TfGENEINIC::GetCamposTablaFromScript("CLIENTE", TfGENEINIC::GetScriptCfgTabla("CLIENTE", texto, "Campos"), ""),
              "Codigo\r\nNombre\r\n");
    // but GetCamposTablaFromScript itself takes every line of the table it is given
    EXPECT_EQ(TfGENEINIC::GetCamposTablaFromScript("CLIENTE", texto, "IncluirTipo"),
              "Codigo/ftInteger\r\nNombre/ftString\r\nSegundoBloque/ftString\r\n");
    // an empty line cuts a block
    const QString cortado = "T/C/1/A/ftInteger/0/*\r\nT/C/2/B/ftString/5/\r\n\r\nT/C/3/C/ftString/5/\r\n";
    // Column C belongs to the same table but follows the empty line, so it is lost. Text added to
    // a structure file must not leave empty lines inside a block.
    EXPECT_EQ(Columnas("T", cortado), QStringList({"T/C/1/A/ftInteger/0/*", "T/C/2/B/ftString/5/"}));
    // names are compared exactly
    EXPECT_TRUE(Columnas("cliente", texto).isEmpty());
}

TEST_F(ArchivosEstructura, GetScriptCfgTablaChoosesItsParts)
{
    const QString texto = LeerTexto(Fixture("DATABASE.TXT"));
    struct Caso {
        const char* opciones;
        QStringList lineas;
    };
    const QString c1 = "CLIENTE/C/1/Codigo/ftInteger/0/*", c2 = "CLIENTE/C/2/Nombre/ftString/40/";
    const QString i1 = "CLIENTE/I/1/<Primary>/Codigo", i2 = "CLIENTE/I/2/Clave2/Nombre";
    const QString sql = "CLIENTE/SQL/1/20240301/UPDATE CLIENTE SET Nombre = $SEPARADOR$";
    // Options choose the parts but not their order: "SQL,Campos" still gives columns before SQL.
    // "Indice" selects nothing, because an option has to match the whole word and not just the
    // beginning of "Indices".
    const Caso casos[] = {
        {"Indices", {i1, i2}},
        {"Campos", {c1, c2}},
        {"SQL,Campos", {c1, c2, sql}},
        {"Indice", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opciones);
        EXPECT_EQ(Lineas(TfGENEINIC::GetScriptCfgTabla("CLIENTE", texto, c.opciones)), c.lineas);
    }
}

TEST_F(ArchivosEstructura, UserFieldsComeAfterTheColumnsFromCAMPOUSR)
{
    CrearCAMPOUSR();
    // OrdenCampo plus 1000 becomes the column number, so Peso with order 1 is column 1001, clear
    // of the columns from the file. The type words are turned into field types, such as Numerico
    // into ftFloat.
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 1, 'Peso', 'Numerico', 0)");
    // Booleano has no matching field type, so this row is left out. Its number 1002 is not reused:
    // the next row is still 1003.
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 2, 'Raro', 'Booleano', 0)");
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 3, 'Zona', 'Alfanumerico', 10)");
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 4, 'Alta', 'Fecha', 0)");
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 5, 'Notas', 'Texto', 10)");
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 6, 'Visitas', 'Entero', 0)");
    // A row of another table, which must not show up among the CLIENTE columns.
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('ARTICULO', 1, 'Color', 'Alfanumerico', 5)");
    const QString texto = LeerTexto(Fixture("DATABASE.TXT"));
    EXPECT_EQ(Lineas(TfGENEINIC::GetScriptCfgTabla("CLIENTE", texto, "")),
              QStringList({"CLIENTE/C/1/Codigo/ftInteger/0/*", "CLIENTE/C/2/Nombre/ftString/40/",
                           "CLIENTE/C/1001/Peso/ftFloat/0/", "CLIENTE/C/1003/Zona/ftString/10/",
                           "CLIENTE/C/1004/Alta/ftDateTime/0/", "CLIENTE/C/1005/Notas/ftMemo/10/",
                           "CLIENTE/C/1006/Visitas/ftInteger/0/", "CLIENTE/I/1/<Primary>/Codigo",
                           "CLIENTE/I/2/Clave2/Nombre", "CLIENTE/SQL/1/20240301/UPDATE CLIENTE SET Nombre = $SEPARADOR$"}));
    // Six rows were stored for CLIENTE and one has an unknown type, which leaves five. With this
    // option the columns of the file are not included.
    EXPECT_EQ(Lineas(TfGENEINIC::GetScriptCfgTabla("CLIENTE", texto, "CamposUsuario")).size(), 5);
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

TEST_F(ArchivosEstructura, TableListsAndTheirDates)
{
    const QString texto = LeerTexto(Fixture("DATABASE.TXT"));
    // the first dated line of a table gives its date; undated blocks are no tables
    EXPECT_EQ(TfGENEINIC::GetTablasArchivoCfg(texto, "IncluirFecha"),
              "ARTICULO|02/03/2024\r\nCLIENTE|01/03/2024\r\nEMPRESA|01/01/2024\r\n");
    // Sorting and duplicates ignore case: b and B are one table, kept as it was first written, and
    // A comes before it.
    EXPECT_EQ(TfGENEINIC::GetTablasArchivoCfg("b/D/|1\r\nA/D/|2\r\nB/D/|3\r\n", ""), "A\r\nb\r\n");

    // The default structure files are looked up in this folder, so from here the lists come from
    // the merged fixtures, and PROVEEDR appears from the complementary file.
    PathBaseDatosGeneral = CarpetaFixturesEstructura();
    struct Caso {
        const char* opciones;
        const char* tablas;
    };
    // EMPRESA is the one table that belongs to the general database, so the two single filters
    // split the full list between them.
    const Caso casos[] = {
        {"", "ARTICULO\r\nCLIENTE\r\nEMPRESA\r\nPROVEEDR\r\n"},
        {"ExcluirTablasBDGeneral", "ARTICULO\r\nCLIENTE\r\nPROVEEDR\r\n"},
        {"IncluirSoloTablasBDGeneral", "EMPRESA\r\n"},
        {"ExcluirTablasBDGeneral,IncluirFecha", "ARTICULO\r\nCLIENTE\r\nEMPRESA\r\nPROVEEDR\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opciones);
        EXPECT_EQ(TfGENEINIC::GetTablasFromArchivoCfg(c.opciones), c.tablas);
    }
}

TEST_F(ArchivosEstructura, ColumnsAndColumnLinesOfTheDefaultFiles)
{
    CrearCAMPOUSR();
    PathBaseDatosGeneral = CarpetaFixturesEstructura();
    // Familia comes from the special file and Telefono, below, from the complementary one, which
    // shows that the default files are merged before the columns are read.
    EXPECT_EQ(TfGENEINIC::GetCamposTablaFromArchivoCfg("ARTICULO", ""), "Codigo\r\nDescripcion\r\nFamilia\r\n");
    EXPECT_EQ(TfGENEINIC::GetCamposTablaFromArchivoCfg("CLIENTE", "IncluirTipo"),
              "Codigo/ftInteger\r\nNombre/ftString\r\nTelefono/ftString\r\n");
    EXPECT_EQ(TfGENEINIC::GetScriptCampo("ARTICULO", "Descripcion", ""), "ARTICULO/C/2/Descripcion/ftString/80/");
    EXPECT_EQ(TfGENEINIC::GetScriptCampo("ARTICULO", "Descripcion", "TipoCampo"), "ftString");
    // Field names are compared with their case, and a name that is not found gives an empty
    // string, not an error.
    EXPECT_EQ(TfGENEINIC::GetScriptCampo("ARTICULO", "descripcion", ""), "");
    // The name is also matched against index lines: Clave3 is an index, and its whole line is
    // returned.
    EXPECT_EQ(TfGENEINIC::GetScriptCampo("CLIENTE", "Clave3", ""), "CLIENTE/I/3/Clave3/Telefono");
}

TEST_F(ArchivosEstructura, ForeignKeysOfBothFiles)
{
    DirectorioTrabajo = CarpetaFixturesEstructura();
    // An old entry that must be gone after loading, since CargarClavesForaneas replaces the lists
    // and does not add to them.
    ListaClavesForaneas.Add("antigua=linea");
    TfGENEINIC::CargarClavesForaneas();
    // Order and repeats are part of the result: FACTURA.CodigoArticulo appears twice, once from
    // each file. A key such as PEDIDO.Linea can have several lines, each leading to its own
    // reference name.
    EXPECT_EQ(ListaClavesForaneas.Lines(),
              QStringList({"*.CodigoCliente=FACTURA.CodigoCliente", "*.CodigoCliente=ALBARAN.CodigoCliente",
                           "PEDIDO.CodigoAgente=CodigoAgente", "FACTURA.CodigoArticulo=CodigoArticulo",
                           "*.Moneda=Moneda", "CLIENTE.Moneda=Moneda", "FACTURA.CodigoArticulo=CodigoArticulo",
                           "PEDIDO.Linea=LineaA", "PEDIDO.Linea=LineaC"}));
    EXPECT_EQ(ListaReferenciasForaneas.Lines(),
              QStringList({"*.CodigoCliente=TfCLIENTES", "FACTURA.CodigoCliente=TfCLIENTES",
                           "ALBARAN.CodigoCliente=TfCLIENTES2", "FACTURA.CodigoArticulo=TfARTICULO:CodigoEmpresa",
                           "*.Moneda=TfMONEDA", "CLIENTE.Moneda=NIL", "FACTURA.CodigoArticulo=TfARTICULOESPECIAL",
                           "LineaA=TfA,,,TfC", "LineaC=TfC"}));
    // lookups by upper-case name: the line of FORGKEYS.TXT wins
    EXPECT_EQ(ListaReferenciasForaneas.Values("FACTURA.CODIGOARTICULO"), "TfARTICULO:CodigoEmpresa");
    // The key is in the first list but has no reference line, so the lookup gives an empty string.
    // Lookups ignore case and stop at the first match, so a repeated name further down is never
    // reached.
    EXPECT_EQ(ListaReferenciasForaneas.Values("PEDIDO.CODIGOAGENTE"), "");
    EXPECT_EQ(ListaReferenciasForaneas.Values("*.MONEDA"), "TfMONEDA");

    // With a folder that has no key files, loading must empty both lists; otherwise the keys of
    // the previous folder would stay in force.
    DirectorioTrabajo = carpeta.path();
    TfGENEINIC::CargarClavesForaneas();
    EXPECT_TRUE(ListaClavesForaneas.IsEmpty());
    EXPECT_TRUE(ListaReferenciasForaneas.IsEmpty());
}

} // namespace
