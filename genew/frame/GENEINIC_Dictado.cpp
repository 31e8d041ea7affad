// The mark of the control that receives voice dictation: pale rose while
// recording, its own colour back afterwards.
#include "genew/frame/GENEINIC.h"

#include <QMetaProperty>
#include <QWidget>

namespace {

// Red 255, green 235, blue 235.
constexpr TColor ColorMarcaDictado = TColor(0xEBEBFF);

// The meta-object also lists inherited properties, but not dynamic ones; a read-only Color counts
// as none.
bool TieneColor(const QWidget* Control)
{
    const QMetaObject* meta = Control->metaObject();
    const int indice = meta->indexOfProperty("Color");
    return indice >= 0 && meta->property(indice).isWritable();
}

} // namespace

// Any Modo other than exactly "ON" restores. There is one set of saved values, so each "ON" needs
// its restore before the next. The restore works on DictadoControlObjetivo, which the "ON" branch
// does not set.
void TfGENEINIC::MarcarControlDictado(QWidget* Control, const QString& Modo)
{
    if (Modo == QLatin1String("ON")) {
        if (!Control) {
            DictadoControlColorGuardado = false;
            DictadoControlStyleElementsGuardado = false;
            return;
        }
        DictadoControlPaletaOriginal = Control->palette();
        // Noted before colouring, because setting a palette turns this attribute on.
        DictadoControlPaletaPropia = Control->testAttribute(Qt::WA_SetPalette);
        DictadoControlStyleElementsGuardado = true;
        DictadoControlColorGuardado = TieneColor(Control);
        if (DictadoControlColorGuardado) {
            DictadoControlColorOriginal = TColor(Control->property("Color").toInt());
            Control->setProperty("Color", int(ColorMarcaDictado));
        } else {
            ApplyControlColor(Control, QPalette::Base, ColorMarcaDictado);
        }
        return;
    }
    QWidget* objetivo = DictadoControlObjetivo;
    if (objetivo && DictadoControlColorGuardado && TieneColor(objetivo))
        objetivo->setProperty("Color", int(DictadoControlColorOriginal));
    // The palette goes back after Color, so it has the last word if writing Color changed it.
    if (objetivo && DictadoControlStyleElementsGuardado) {
        if (DictadoControlPaletaPropia) {
            objetivo->setPalette(DictadoControlPaletaOriginal);
        } else {
            // An empty palette with the attribute cleared makes the control inherit its parent's
            // colours again.
            objetivo->setPalette(QPalette());
            objetivo->setAttribute(Qt::WA_SetPalette, false);
        }
    }
    DictadoControlColorGuardado = false;
    DictadoControlStyleElementsGuardado = false;
    DictadoControlObjetivo = nullptr;
}
