// While the electronic-documentation window is open, a form's Table1 makes
// it follow the current record.
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSet.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TForm.h"

#include "support/TestSupport.h"

#include <QMdiArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class TfDocPrueba : public TForm {
    Q_OBJECT
public:
    TfDocPrueba()
    {
        SetName(QStringLiteral("fDOC"));
        Table1 = new TDataSet(this);
        Table1->SetName(QStringLiteral("Table1"));
        auto* doc = new TMenuItem(this);
        doc->SetName(QStringLiteral("DocumentacionElectronica1"));
    }
    TDataSet* Table1;
    int Llamadas = 0;

public slots:
    void DocumentacionElectronica1Click(TComponent*) { ++Llamadas; }
};

} // namespace

TEST(DocumentacionElectronica, SoloConLaVentanaDeDocumentosAbiertaSeSigueAlRegistro)
{
    TfGENEINIC marco(Application());
    TForm principal;
    auto* area = new QMdiArea(&principal);
    (new QVBoxLayout(&principal))->addWidget(area);
    TComponent* anterior = Application()->MainForm();
    // The frame looks for open windows through the application, so the form holding the MDI area
    // has to be the main form before the handler runs.
    Application()->SetMainForm(&principal);

    TfDocPrueba form;
    marco.InstalarManejadoresEstandar(&form, TFaseManejadores::DocumentacionElectronica);
    ASSERT_TRUE(form.Table1->AfterScroll.assigned());

    // The handler is called directly with the table; no records or open dataset are needed.
    TfGENEINIC::TablaAfterScroll(form.Table1);
    EXPECT_EQ(form.Llamadas, 0); // no documentation window open
    EXPECT_FALSE(TModuloDatos::FormActivado("fGENEDOCE"));

    auto* documentos = new TForm;
    // The window is recognised by this name. Once it sits in the MDI area, the same call that did
    // nothing before reaches the slot once.
    documentos->SetName(QStringLiteral("fGENEDOCE"));
    area->addSubWindow(documentos);
    EXPECT_TRUE(TModuloDatos::FormActivado("fGENEDOCE"));
    TfGENEINIC::TablaAfterScroll(form.Table1);
    EXPECT_EQ(form.Llamadas, 1);

    // principal is a local, so the earlier main form is put back before it is destroyed.
    Application()->SetMainForm(anterior);
}

#include "test_GENEINIC_DocumentacionElectronica.moc"
