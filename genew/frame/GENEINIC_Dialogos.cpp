#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Dialogos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasTexto.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"

#include <QPlainTextEdit>

#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool Contiene(const QString& Texto, const char* Palabra) { return Texto.contains(QLatin1String(Palabra)); }

// A dialog form of the record tools, made by its registered class name.
std::unique_ptr<TForm> CrearDialogo(const QString& Clase)
{
    TComponent* creado = CreateByName(Clase, Application());
    auto* form = dynamic_cast<TForm*>(creado);
    if (!form) {
        delete creado;
        MensajeAviso(QStringLiteral("El formulario %1 no está disponible en este programa.").arg(Clase));
        return nullptr;
    }
    return std::unique_ptr<TForm>(form);
}

template <typename T>
T* Componente(TForm* Form, const char* Nombre)
{
    return dynamic_cast<T*>(Form->FindComponent(QLatin1String(Nombre)));
}

} // namespace

void LeerFormatoDialogo(const QString& Formato, TGeometriaDialogo& Geometria)
{
    QString texto = Formato.trimmed();
    if (texto.endsWith(u';'))
        texto.chop(1);
    const QStringList numeros = texto.split(u',');
    int* valores[] = {&Geometria.Left, &Geometria.Top, &Geometria.Width, &Geometria.Height};
    for (int i = 0; i < 4 && i < numeros.size(); ++i) {
        bool ok = false;
        const int valor = numeros[i].trimmed().toInt(&ok);
        if (ok)
            *valores[i] = valor;
    }
}

void AplicarGeometriaDialogo(TForm* Form, const TGeometriaDialogo& Geometria, bool EnPantalla)
{
    Form->resize(Geometria.Width != 0 ? Geometria.Width : Form->width(),
                 Geometria.Height != 0 ? Geometria.Height : Form->height());
    if (Geometria.Left != 0 || Geometria.Top != 0) {
        Form->move(Geometria.Left, Geometria.Top);
        return;
    }
    QRect zona;
    auto* principal = EnPantalla ? nullptr : dynamic_cast<QWidget*>(Application()->MainForm());
    if (principal)
        zona = principal->frameGeometry();
    else if (QScreen* pantalla = QGuiApplication::primaryScreen())
        zona = pantalla->availableGeometry();
    if (zona.isValid())
        Form->move(zona.left() + (zona.width() - Form->width()) / 2,
                   zona.top() + (zona.height() - Form->height()) / 2);
}

void GuardarGeometriaDialogo(const TForm* Form, TGeometriaDialogo& Geometria)
{
    Geometria = {Form->x(), Form->y(), Form->width(), Form->height()};
}

QString TfGENEINIC::SeleccionOpciones(const QString& Parametros, const QString& Datos)
{
    const QString opciones = LeerValorTexto(QStringLiteral("Opciones"), Parametros);
    const QString cancelado = Contiene(opciones, "AccionCancelarON") ? QStringLiteral("Cancelar") : QString();

    const QString formato = LeerValorTexto(QStringLiteral("Formato"), Parametros);
    if (!formato.isEmpty())
        LeerFormatoDialogo(formato, GeometriaGENESELE);
    std::unique_ptr<TForm> form = CrearDialogo(QStringLiteral("TfGENESELE"));
    auto* lista = form ? Componente<TListBox>(form.get(), "ListBox1") : nullptr;
    if (!lista)
        return cancelado;

    form->SetCaption(LeerValorTexto(QStringLiteral("Titulo"), Parametros));
    if (auto* descripcion = Componente<TLabel>(form.get(), "Descripcion")) {
        const QString texto = LeerValorTexto(QStringLiteral("Descripcion"), Parametros);
        descripcion->SetCaption(texto);
        descripcion->setVisible(!texto.isEmpty());
    }
    const bool multiple = Contiene(LeerValorTexto(QStringLiteral("Modo"), Parametros), "Multiple");
    lista->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (Contiene(opciones, "MenuOFF"))
        SetFormMenu(form.get(), nullptr);

    TStringList lineas;
    lineas.SetText(Contiene(opciones, "Ordenada") ? OrdenarLineas(Datos) : Datos);
    lista->clear();
    for (int i = 0; i < lineas.Count(); ++i) {
        QString linea = lineas[i];
        const int asterisco = linea.indexOf(u'*');
        if (asterisco >= 0)
            linea.remove(asterisco, 1);
        auto* item = new QListWidgetItem(linea, lista);
        // A single-choice list keeps one selected line: the last one marked.
        if (asterisco >= 0 && multiple)
            item->setSelected(true);
        else if (asterisco >= 0)
            lista->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    }
    if (Contiene(LeerValorTexto(QStringLiteral("Font"), Parametros), "Normal")) {
        QFont fuente = lista->font();
        fuente.setBold(false);
        lista->setFont(fuente);
    }

    if (form->ShowModal() != mrOk)
        return cancelado;
    QStringList elegidas;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->isSelected())
            elegidas << lista->item(i)->text();
    return elegidas.join(CRLF);
}

QString TfGENEINIC::EditarTexto(const QString& Parametros, const QString& Texto)
{
    const QString formato = LeerValorTexto(QStringLiteral("Formato"), Parametros);
    if (!formato.isEmpty())
        LeerFormatoDialogo(formato, GeometriaGENETEXT);
    std::unique_ptr<TForm> form = CrearDialogo(QStringLiteral("TfGENETEXT"));
    auto* memo = form ? form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")) : nullptr;
    if (!memo)
        return Texto;
    form->SetCaption(LeerValorTexto(QStringLiteral("Titulo"), Parametros));
    QString lineas = Texto;
    memo->setPlainText(lineas.replace(CRLF, QStringLiteral("\n")));
    if (form->ShowModal() != mrOk)
        return Texto;
    return memo->toPlainText().replace(u'\n', CRLF);
}
