// The frame's list exchanger and option search: each creates its form by
// class name, fills it, shows it modally, reads the answer and frees it.
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Dialogos.h"

#include "genew/common/RutinasOpciones.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"

#include <memory>

namespace {

template <typename T>
T* Componente(TForm* Form, const char* Nombre)
{
    // A missing component and one of another class both come back as null, so callers need a
    // single test.
    return dynamic_cast<T*>(Form->FindComponent(QLatin1String(Nombre)));
}

void CargarLista(TListBox* Lista, const QString& Texto)
{
    Lista->clear();
    Lista->addItems(TStringList::TextLines(Texto));
}

// The items one per line, each ending with CR LF.
QString TextoLista(const TListBox* Lista)
{
    TStringList lineas;
    for (int i = 0; i < Lista->count(); ++i)
        lineas.Add(Lista->item(i)->text());
    return lineas.Text();
}

} // namespace

// Each number is stored only if it parses, and anything past the second is ignored. "400,abc" sets
// Ancho to 400 and leaves Alto alone; an empty text changes neither.
void LeerFormatoTamano(const QString& Formato, int& Ancho, int& Alto)
{
    const QStringList numeros = Formato.split(u',');
    int* valores[] = {&Ancho, &Alto};
    for (int i = 0; i < 2 && i < numeros.size(); ++i) {
        bool ok = false;
        const int valor = numeros[i].trimmed().toInt(&ok);
        if (ok)
            *valores[i] = valor;
    }
}

// A zero size means the default one. The order matters: the size is scaled first, then cut to the
// main form's height, and only the final size goes to AplicarGeometriaDialogo.
void PrepararDialogoTamano(TForm* Form, int Ancho, int Alto, int AnchoDefecto, int AltoDefecto)
{
    Form->resize(Ancho != 0 ? Ancho : AnchoDefecto, Alto != 0 ? Alto : AltoDefecto);
    if (fGENEINIC) {
        fGENEINIC->EscalaFormulario(Form, DPIAplicacion, true);
        fGENEINIC->ConfigurarAspecto(Form);
        TfGENEINIC::SetInternacionalizacion(Form, QString());
    }
    auto* principal = dynamic_cast<QWidget*>(Application()->MainForm());
    if (principal && principal != Form) {
        // With a main form 700 high and a scaled margin of 20 the limit is 680, so a dialog of 900
        // shrinks to 680. A main form lower than the margin gives no positive limit and cuts
        // nothing.
        const int limite = principal->height() - TfGENEINIC::ScaleValue(20);
        if (Form->height() > limite && limite > 0)
            Form->resize(Form->width(), limite);
    }
    AplicarGeometriaDialogo(Form, {0, 0, Form->width(), Form->height()});
}

void TfGENEINIC::IntercambiarListas(const QString& Parametros, QString& ListaA, QString& ListaB)
{
    // A size missing from Formato keeps the value these variables already had.
    LeerFormatoTamano(LeerValorTexto(QStringLiteral("Formato"), Parametros), AnchoGENEXLIS, AltoGENEXLIS);
    std::unique_ptr<TForm> form = CrearFormularioRegistrado(QStringLiteral("TfGENEXLIS"), true);
    if (!form)
        return;
    auto* listaA = Componente<TListBox>(form.get(), "ListaA");
    auto* listaB = Componente<TListBox>(form.get(), "ListaB");
    if (!listaA || !listaB)
        return;
    form->SetCaption(LeerValorTexto(QStringLiteral("Titulo"), Parametros));
    if (auto* titulo = Componente<TLabel>(form.get(), "TituloListaA"))
        titulo->SetCaption(LeerValorTexto(QStringLiteral("TituloListaA"), Parametros));
    if (auto* titulo = Componente<TLabel>(form.get(), "TituloListaB"))
        titulo->SetCaption(LeerValorTexto(QStringLiteral("TituloListaB"), Parametros));
    CargarLista(listaA, ListaA);
    CargarLista(listaB, ListaB);
    // Any answer but mrOk leaves both of the caller's lists as they came.
    if (form->ShowModal() != mrOk)
        return;
    ListaA = TextoLista(listaA);
    ListaB = TextoLista(listaB);
}

QString TfGENEINIC::BuscarYSeleccionarOpcion(const QString& Parametros, const QString& Lista)
{
    LeerFormatoTamano(LeerValorTexto(QStringLiteral("Formato"), Parametros), AnchoGENEBOPC, AltoGENEBOPC);
    std::unique_ptr<TForm> form = CrearFormularioRegistrado(QStringLiteral("TfGENEBOPC"), true);
    // The cast also gives null for a form that could not be created. datos points into the object
    // that form owns, so it is valid only while form lives.
    auto* datos = dynamic_cast<TDatosBusquedaOpcion*>(form.get());
    if (!datos)
        return QString();
    form->SetCaption(LeerValorTexto(QStringLiteral("Titulo"), Parametros));
    datos->ListaInicial.SetText(Lista);
    // Cleared before showing, so an answer can only come from this run.
    datos->Resultado.clear();
    if (form->ShowModal() != mrOk)
        return QString();
    return datos->Resultado;
}
