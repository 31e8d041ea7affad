#include "genew/frame/GENEINIC.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TStringGrid.h"

#include <QMetaProperty>

using namespace aspecto;

namespace {

QString Traducir(const QString& Texto) { return TModuloDatos::GetMsgIdioma(Texto, QString(), QString()); }

} // namespace

void TraducirPropiedadComponentes(TComponent* Componente, const QString& Propiedad)
{
    const QByteArray nombre = Propiedad.toLatin1();
    ParaCadaComponente(Componente, [&nombre](TComponent* c) {
        const QMetaObject* meta = c->AsQObject()->metaObject();
        const int indice = meta->indexOfProperty(nombre.constData());
        if (indice < 0)
            return;
        const QMetaProperty propiedad = meta->property(indice);
        if (propiedad.metaType() != QMetaType::fromType<QString>() || !propiedad.isWritable())
            return;
        const QString texto = propiedad.read(c->AsQObject()).toString();
        const QString traducido = Traducir(texto);
        if (traducido != texto)
            propiedad.write(c->AsQObject(), traducido);
    });
}

void TfGENEINIC::SetInternacionalizacion(TComponent* Componente, const QString& Idioma)
{
    const QString idioma = Idioma.isEmpty() ? IdiomaAplicacion : Idioma;
    if (!Componente || idioma.isEmpty())
        return;
    if (auto* form = dynamic_cast<TForm*>(Componente))
        form->SetCaption(TModuloDatos::GetMsgIdioma(form->Caption(), QString(), idioma));
    for (const QString& propiedad : {QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("ReportTitle")})
        TraducirPropiedadComponentes(Componente, propiedad);
    ParaCadaComponente(Componente, [](TComponent* c) {
        if (auto* datos = dynamic_cast<TDBGrid*>(c)) {
            for (int i = 0; i < datos->Columns()->Count(); ++i) {
                TColumnTitle& titulo = datos->Columns()->Items(i)->Title();
                const QString traducido = Traducir(titulo.Caption());
                if (traducido != titulo.Caption())
                    titulo.SetCaption(traducido);
            }
        } else if (auto* rejilla = dynamic_cast<TStringGrid*>(c)) {
            // Only the title row; the data cells stay as they are.
            if (rejilla->FixedRows() >= 1)
                for (int columna = 0; columna < rejilla->ColCount(); ++columna) {
                    const QString titulo = rejilla->Cells(columna, 0);
                    const QString traducido = Traducir(titulo);
                    if (traducido != titulo)
                        rejilla->SetCells(columna, 0, traducido);
                }
        }
    });
}
