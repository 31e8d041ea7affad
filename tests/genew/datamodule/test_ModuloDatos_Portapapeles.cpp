// The record clipboard: a record copied as one text and pasted into another.
#include "RegistrosPrueba.h"

#include "platform/db/TADOQuery.h"

namespace {

class Portapapeles : public EntornoRegistros {
protected:
    void CrearTablas() override
    {
        Sql("CREATE TABLE ARTIC (Codigo INT NOT NULL PRIMARY KEY, Nombre VARCHAR(40), HoraEntrada DATETIME, "
            "Precio FLOAT)");
        Sql("INSERT INTO ARTIC VALUES (1, 'Tubo|cobre', '12/30/1899 08:15:00', 2.5)");
        Sql("INSERT INTO ARTIC VALUES (2, 'Codo', NULL, NULL)");
    }
    void SetUp() override
    {
        EntornoRegistros::SetUp();
        consulta.SetConnection(marco.ConexionADO("ADOConnection"));
        consulta.SQL().SetText("SELECT Codigo, Nombre, HoraEntrada, Precio FROM ARTIC ORDER BY Codigo");
        consulta.Open();
    }
    void TearDown() override
    {
        consulta.Close();
        EntornoRegistros::TearDown();
    }

    TADOQuery consulta;
};

} // namespace

TEST_F(Portapapeles, CopiarYPegarUnRegistro)
{
    // A "|" in a value becomes a blank; the time field is its time of day.
    EXPECT_EQ(TModuloDatos::CopiarRegistroAlBuffer(&consulta), "1|Tubo cobre|08:15:00|2,5|");
    EXPECT_EQ(BufferRegistroCopiado, "1|Tubo cobre|08:15:00|2,5|");

    consulta.Next();
    TModuloDatos::PegarRegistroDelBuffer(&consulta, QString());
    EXPECT_EQ(consulta.State(), dsEdit); // put in edit mode, not posted
    EXPECT_EQ(consulta.FieldByName("Nombre")->AsString(), "Tubo cobre");
    EXPECT_EQ(FormatDateTime("hh:nn:ss", consulta.FieldByName("HoraEntrada")->AsDateTime()), "08:15:00");
    EXPECT_DOUBLE_EQ(consulta.FieldByName("Precio")->AsFloat(), 2.5);
    consulta.Cancel();

    // A short clipboard empties the fields it does not reach.
    BufferRegistroCopiado = "7|Otro|";
    TModuloDatos::PegarRegistroDelBuffer(&consulta, QString());
    EXPECT_EQ(consulta.FieldByName("Codigo")->AsInteger(), 7);
    EXPECT_TRUE(consulta.FieldByName("Precio")->IsNull());
    consulta.Cancel();
}

TEST_F(Portapapeles, UnaTablaVaciaNoCopiaNada)
{
    Sql("DELETE FROM ARTIC");
    consulta.Close();
    consulta.Open();
    BufferRegistroCopiado = "anterior";
    EXPECT_EQ(TModuloDatos::CopiarRegistroAlBuffer(&consulta), "");
    EXPECT_EQ(BufferRegistroCopiado, "");
}

