// The opening of a record's electronic documentation goes to the frame's
// service, found by name, with the table and key as given.
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class MarcoDocumentos : public TfGENEINIC {
    Q_OBJECT
public:
    using TfGENEINIC::TfGENEINIC;
    Q_INVOKABLE void TratamientoDocumentacionElectronica(const QString& NombreTabla, const QString& ClaveTabla)
    {
        llamadas << NombreTabla + "#" + ClaveTabla;
    }
    QStringList llamadas;
};

TEST(DocumentacionElectronica, OpensThroughTheFramesService)
{
    MarcoDocumentos marco(Application());
    TModuloDatos::DocumentacionElectronica("dbo.CLIENTES", "1|A7");
    EXPECT_EQ(marco.llamadas, QStringList{"dbo.CLIENTES#1|A7"});
}

} // namespace

#include "test_ModuloDatos_Documentacion.moc"
