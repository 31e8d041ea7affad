/*
 * Checks how the frame picks a printed layout and its printer for a document type. The fixture
 * fills two tables, gives this computer a fixed name and scripts the selection form, while fakes
 * answer the print dialog. Each case then compares the returned "code|printer" text, or
 * "Cancelar", with the lines offered and the number of print dialogs shown.
 */
#include "genew/tools/GENESELE.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TListBox.h"
#include "test_GENEINIC_Estructura.h"
#include "tests/platform/os/FakesOs.h"
#include "tests/platform/os/ImpresorasFalsas.h"

#include <gtest/gtest.h>

namespace {

// Layouts of two document types, one with a printer for this computer and
// one with a printer for another computer only.
class SeleccionImpreso : public EntornoEstructura {
protected:
    TScriptedModalDialogs formularios;
    TDialogosFalsos dialogos;
    TImpresorasFalsas impresoras;
    // Read when the fixture is built, before SetUp changes the global, so TearDown can put it
    // back.
    QString equipoAnterior = NombreEquipoActual;
    QStringList ofrecidas;

    void SetUp() override
    {
        // The base comes first because the Ejecutar calls below need the database it prepares.
        EntornoEstructura::SetUp();
        RegisterClass<TfGENESELE>();
        NombreEquipoActual = "PUESTO-1";
        Ejecutar("EMPRESA1", "CREATE TABLE IMPRESO (Codigo VARCHAR(10), Descripcion VARCHAR(60), "
                             "TipoDocumento VARCHAR(30))");
        Ejecutar("EMPRESA1", "CREATE TABLE QMIMPRES (CodigoImpreso VARCHAR(10), IdFromDevice VARCHAR(60), "
                             "IdImpresora VARCHAR(60))");
        Ejecutar("EMPRESA1", "INSERT INTO IMPRESO VALUES ('FAC1', 'Factura con logotipo', 'Factura'), "
                             "('FAC2', 'Factura O''Brien', 'Factura'), ('ALB1', 'Albarán', 'Albaran')");
        // FAC1 has a printer on PUESTO-1, this computer; FAC2 has one only on PUESTO-2, so
        // choosing it here has to ask.
        Ejecutar("EMPRESA1", "INSERT INTO QMIMPRES VALUES ('FAC1', 'PUESTO-1', 'Almacén'), "
                             "('FAC2', 'PUESTO-2', 'Oficina')");
    }
    void TearDown() override
    {
        NombreEquipoActual = equipoAnterior;
        UnRegisterClass("TfGENESELE");
        EntornoEstructura::TearDown();
    }

    // The option form picks the line that begins with Inicio (none: cancels).
    void Elegir(const QString& Inicio)
    {
        // Emptied at once as well as inside the callback, so that if no form appears the list does
        // not keep lines from an earlier case.
        ofrecidas.clear();
        formularios.Add([this, Inicio](TForm& f) {
            auto* lista = dynamic_cast<TListBox*>(f.FindComponent("ListBox1"));
            ofrecidas.clear();
            for (int i = 0; i < lista->count(); ++i) {
                ofrecidas << lista->item(i)->text();
                // The empty check matters because every text starts with an empty string, so a
                // cancelling case would otherwise select all lines.
                lista->item(i)->setSelected(!Inicio.isEmpty() && lista->item(i)->text().startsWith(Inicio));
            }
            f.SetModalResult(Inicio.isEmpty() ? mrCancel : mrOk);
        });
    }
};

TEST_F(SeleccionImpreso, TheLayoutComesWithItsPrinterOrTheOneChosen)
{
    struct Caso {
        const char* nombre;
        QString tipo, linea;        // the document type and the line picked (empty: cancel)
        bool aceptarDialogo;        // the print dialog's answer, when it shows
        QString resultado;
        int dialogosImpresora;
    } casos[] = {
        {"impresora de este equipo", "Factura", "FAC1", false, "FAC1|Almacén", 0},
        {"sin impresora: el diálogo", "Factura", "FAC2", true, "FAC2|Almacén", 1},
        {"diálogo cancelado", "Factura", "FAC2", false, "Cancelar", 1},
        {"nada elegido", "Factura", "", true, "Cancelar", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        dialogos.impresoras.clear();
        dialogos.aceptarImpresora = c.aceptarDialogo;
        dialogos.impresoraElegida = "Almacén";
        Elegir(c.linea);
        EXPECT_EQ(marco->SeleccionarImpreso(c.tipo), c.resultado);
        // Both invoices are offered whatever their printer, and the delivery note ALB1 never is.
        EXPECT_EQ(ofrecidas, QStringList({"FAC1 - Factura con logotipo", "FAC2 - Factura O'Brien"}));
        EXPECT_EQ(dialogos.impresoras.size(), c.dialogosImpresora);
    }
    // A quote in the document type stays inside its literal.
    Elegir("");
    // If the quote closed the literal, the condition would hold for all three rows and lines would
    // be offered.
    EXPECT_EQ(marco->SeleccionarImpreso("Factura' OR '1'='1"), "Cancelar");
    EXPECT_TRUE(ofrecidas.isEmpty());
}

} // namespace
