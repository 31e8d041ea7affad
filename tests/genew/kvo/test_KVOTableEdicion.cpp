// Editing on the embedded engine: Post with Null values replaced and its one
// retry, Delete that stands on the following record, Append at the end, the
// whole-table operations and bookmarks by key.
#include "test_KVOTableSoporte.h"

#include <gtest/gtest.h>

class KVOTableEdicion : public ::testing::Test {
protected:
    static constexpr int kFilas = 200;
    void SetUp() override
    {
        e.CrearClientes(kFilas);
        t = e.Tabla(QStringLiteral("CLIENTE"));
    }
    QString Codigo() { return t->Valor(QStringLiteral("Codigo")); }
    QString Servidor(const QString& sql) { return ConsultaATexto(sql, e.database, QString()); }
    // A change made by another connection of the same catalog.
    void OtraConexion(const QString& sql) { e.carpeta.Ejecutar(QStringLiteral("EMPRESA1"), sql); }
    template <typename F>
    static QString ErrorDe(F f)
    {
        try {
            f();
        } catch (const Exception& ex) {
            return ex.Message();
        }
        return QString();
    }

    EntornoTablas e;
    TTablaPrueba* t = nullptr;
};

TEST_F(KVOTableEdicion, PostEscribeTextosVaciosYCerosEnLugarDeNulos)
{
    e.Ejecutar(QStringLiteral("CREATE TABLE dbo.NULOS (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(40) NULL, Cantidad "
                              "INTEGER NULL, Importe DECIMAL(28,8) NULL, Alta DATETIME NULL, "
                              "CONSTRAINT NULOS_Clave1 PRIMARY KEY (Codigo))"));
    TTablaPrueba* n = e.Tabla(QStringLiteral("NULOS"));
    n->Open();
    n->Append();
    n->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(1);
    n->Post();
    EXPECT_EQ(Servidor(QStringLiteral("SELECT COUNT(*) FROM NULOS WHERE Nombre = '' AND Cantidad = 0 AND Importe = 0 "
                                      "AND Alta = '12/30/1899'")),
              QStringLiteral("1"));
    EXPECT_EQ(n->State(), dsBrowse);
}

TEST_F(KVOTableEdicion, UnRegistroCambiadoPorOtraConexionSeEscribeOtraVezConLosValoresDelUsuario)
{
    t->Open();
    ASSERT_TRUE(t->FindKey({30}));
    t->FieldByName(QStringLiteral("Importe"))->SetReadOnly(true);
    t->Edit();
    t->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("USUARIO"));
    OtraConexion(QStringLiteral("UPDATE CLIENTE SET Nombre = 'OTRO', Importe = 999 WHERE Codigo = 30"));
    const auto leidas = t->Recordset();
    t->Post();
    EXPECT_NE(t->Recordset(), leidas); // read again for the second attempt
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(Codigo(), QStringLiteral("30"));
    // The user's value wins; a read-only field keeps what was read again.
    EXPECT_EQ(Servidor(QStringLiteral("SELECT Nombre, Importe FROM CLIENTE WHERE Codigo = 30")),
              QStringLiteral("USUARIO|999"));
    EXPECT_TRUE(t->AutoCalcFields());
}

TEST_F(KVOTableEdicion, SiElRegistroYaNoExisteSeLanzaElPrimerError)
{
    t->Open();
    ASSERT_TRUE(t->FindKey({30}));
    t->Edit();
    t->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("USUARIO"));
    OtraConexion(QStringLiteral("DELETE FROM CLIENTE WHERE Codigo = 30"));
    EXPECT_EQ(ErrorDe([&] { t->Post(); }), ADOText::RowNotFound);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
}

TEST_F(KVOTableEdicion, UnRegistroNuevoOUnAbortNoSeReintentan)
{
    t->Open();
    t->Append();
    t->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(5);
    const QString error = ErrorDe([&] { t->Post(); });
    EXPECT_TRUE(error.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(t->State(), dsInsert);
    t->Cancel();

    int antes = 0;
    t->BeforePost = [&](TDataSet*) {
        ++antes;
        Abort();
    };
    t->Edit();
    t->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("X"));
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(antes, 1);
    EXPECT_EQ(t->State(), dsEdit);
}

TEST_F(KVOTableEdicion, DeleteQuedaEnElRegistroSiguienteOEnElNuevoUltimo)
{
    int despuesDeBorrar = 0;
    t->AfterDelete = [&](TDataSet*) { ++despuesDeBorrar; };
    e.formulario->LoadedAll();
    t->Open();
    t->TDataSet::MoveBy(49);
    t->Delete(); // the last row held
    EXPECT_EQ(Codigo(), QStringLiteral("51"));
    EXPECT_FALSE(t->Borrando());
    EXPECT_EQ(despuesDeBorrar, 1);
    t->Prior();
    EXPECT_EQ(Codigo(), QStringLiteral("49"));
    t->Last();
    t->Delete(); // the last record of the table
    EXPECT_EQ(Codigo(), QString::number(kFilas - 1));
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(Servidor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QString::number(kFilas - 2));

    // A row another user deleted: the error reaches the caller, the flag is clear.
    OtraConexion(QStringLiteral("DELETE FROM CLIENTE WHERE Codigo = %1").arg(kFilas - 1));
    EXPECT_EQ(ErrorDe([&] { t->Delete(); }), ADOText::RowNotFound);
    EXPECT_FALSE(t->Borrando());
}

TEST_F(KVOTableEdicion, BorrarLaUnicaFilaDejaLaTablaEnAmbosExtremos)
{
    t->SetRange({7}, {7});
    t->Open();
    ASSERT_EQ(t->RecordCount(), 1);
    t->Delete();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->Eof());
}

TEST_F(KVOTableEdicion, AppendEmpiezaElRegistroAlFinalDeLaTabla)
{
    t->Open();
    t->Append();
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(t->RecNo(), 51); // after the 50 rows of the last block
    t->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(kFilas + 1);
    t->Post();
    t->TDataSet::Prior();
    EXPECT_EQ(Codigo(), QString::number(kFilas));
    EXPECT_EQ(Servidor(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = %1").arg(kFilas + 1)), QString());
    EXPECT_EQ(Servidor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QString::number(kFilas + 1));
}

TEST_F(KVOTableEdicion, EmptyTableDejaLaTablaAbiertaYVaciaYDeleteTableCerrada)
{
    t->Open();
    t->EmptyTable();
    EXPECT_TRUE(t->Active());
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_EQ(Servidor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringLiteral("0"));
    t->DeleteTable();
    EXPECT_FALSE(t->Active());
    EXPECT_THROW(Servidor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), Exception);
}

TEST_F(KVOTableEdicion, ElBookMarkEsLaClaveYSobreviveACerrarYAbrir)
{
    EXPECT_EQ(t->BookMark(), QStringLiteral("TKVOTable"));
    t->SetBookMark(QStringLiteral("TKVOTable5\r\n")); // closed: nothing happens
    t->Open();
    ASSERT_TRUE(t->FindKey({130}));
    const QString marca = t->BookMark();
    EXPECT_EQ(marca, QStringLiteral("TKVOTable130\r\n"));
    EXPECT_EQ(t->GetBookmark(), QByteArray("1\0" "3\0" "0\0" "\r\0" "\n\0", 10));
    t->Close();
    t->Open();
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
    t->SetBookMark(marca);
    EXPECT_EQ(Codigo(), QStringLiteral("130"));

    // Another table with the same index fields names the same record.
    TTablaPrueba* otra = e.Tabla(QStringLiteral("CLIENTE"));
    otra->Open();
    ASSERT_TRUE(otra->FindKey({77}));
    t->SetBookMark(otra->BookMark());
    EXPECT_EQ(Codigo(), QStringLiteral("77"));
    t->GotoBookmark(otra->GetBookmark());
    EXPECT_EQ(Codigo(), QStringLiteral("77"));

    // A key that no longer exists leaves the table where it was; so does
    // a text that is not the table's, once the rows are read again.
    t->SetBookMark(QStringLiteral("TKVOTable9999\r\n"));
    EXPECT_EQ(Codigo(), QStringLiteral("77"));
    EXPECT_NO_THROW(t->SetBookMark(QStringLiteral("xx")));
}
