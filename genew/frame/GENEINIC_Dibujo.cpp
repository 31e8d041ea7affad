// The standard display handlers: floating-point fields, hints, the
// suspension of drawing, popup menus under a control, memo cells, translated
// list items, status-bar panels and the forms' resize.
#include "genew/frame/GENEINIC.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/db/TField.h"
#include "platform/ui/Menus.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TStatusBar.h"

#include <cmath>

// A TNumericField with its own DisplayFormat uses it; any other field falls back to
// FormatoImporte. With a null Sender, Text keeps the value it came with.
void TfGENEINIC::OnGetTextFloat(TField* Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText); // the same text for display and for editing
    if (!Sender)
        return;
    double valor = Sender->AsFloat();
    // NaN and the infinities are shown as zero, so FormatFloat only ever receives a finite number.
    if (!std::isfinite(valor))
        valor = 0;
    const auto* numerico = dynamic_cast<const TNumericField*>(Sender);
    const QString formato = numerico && !numerico->DisplayFormat().isEmpty() ? numerico->DisplayFormat() : FormatoImporte;
    Text = FormatFloat(formato, valor);
}

void TfGENEINIC::HintAppEventShowHint(QString& HintStr, bool& CanShow, THintInfo& HintInfo)
{
    Q_UNUSED(CanShow);
    // The time grows with the text, 60 per character: a hint of 50 characters gets 3000, an empty
    // one 0.
    HintInfo.HideTimeout = 60 * static_cast<int>(HintStr.length());
}

void TfGENEINIC::LockControl(QWidget* C, bool Lock)
{
    // A widget whose window has not been created yet has nothing on screen to hold back, so both
    // locking and unlocking skip it.
    if (!C || !C->testAttribute(Qt::WA_WState_Created))
        return;
    if (Lock) {
        // Qt keeps this as a flag, not a count: after two locks, the first unlock already resumes
        // the drawing.
        C->setUpdatesEnabled(false);
        return;
    }
    C->setUpdatesEnabled(true);
    C->update();
    // findChildren descends through the whole tree, so nested controls are also queued for
    // repainting, not just the direct children.
    for (QWidget* hijo : C->findChildren<QWidget*>())
        hijo->update();
}

void TfGENEINIC::ShowPopUpMenu(TPopupMenu* PopUpMenu, QWidget* Control, const QString& Opciones)
{
    Q_UNUSED(Opciones);
    if (!PopUpMenu || !Control)
        return;
    const QPoint origen = Control->mapToGlobal(QPoint(0, 0));
    // The menu opens at the control's lower left corner, in screen coordinates: a control at (100,
    // 200) with height 24 gives (100, 224).
    PopUpMenu->Popup(origen.x(), origen.y() + Control->height());
}

void TfGENEINIC::DBGridDrawColumnCellStandard(TDBGrid* Sender, TCanvas& Canvas, const QRect& Rect, int DataCol,
                                              TColumn* Column, int State)
{
    Q_UNUSED(Sender);
    Q_UNUSED(DataCol);
    Q_UNUSED(State);
    TField* campo = Column ? Column->Field() : nullptr;
    // Only memo columns are painted here; for the others the canvas is left untouched.
    if (!campo || campo->DataType() != ftMemo)
        return;
    const TColor anterior = Canvas.FontColor();
    // The cell tells whether the memo holds text without showing it.
    QString texto = QStringLiteral(" ...");
    if (!campo->AsString().isEmpty()) {
        texto = QStringLiteral(" ->");
        Canvas.SetFontColor(GetBetterColor(clRed));
    }
    Canvas.TextRect(Rect, Rect.left(), Rect.top() + 2, texto);
    // The canvas belongs to the caller, so the font colour is put back; otherwise the red would
    // carry over to whatever is drawn next with it.
    Canvas.SetFontColor(anterior);
}

void TfGENEINIC::OnDrawItemStandard(QWidget* Control, TCanvas& Canvas, int Index, const QRect& Rect, int State)
{
    Q_UNUSED(State);
    QString texto;
    if (auto* combo = qobject_cast<TComboBox*>(Control))
        texto = combo->itemText(Index);
    else if (auto* lista = qobject_cast<TListBox*>(Control); lista && lista->item(Index))
        texto = lista->item(Index)->text();
    else
        return;
    // The translation is applied only to the drawn text; the item keeps its own, so code that
    // reads the item still sees the untranslated value.
    Canvas.TextRect(Rect, Rect.left(), Rect.top(), TModuloDatos::GetCamposIdioma(texto, IdiomaAplicacion));
}

void TfGENEINIC::OnStatusBarDrawPanel(TStatusBar* StatusBar, TCanvas& Canvas, TStatusPanel& Panel, const QRect& Rect)
{
    if (aspecto::ModoEstilo() || !StatusBar)
        return;
    // When the owner is not a form, the brush stays as the caller left it.
    if (auto* form = dynamic_cast<TForm*>(StatusBar->Owner()))
        Canvas.SetBrushColor(form->FormStyle() == fsMDIChild ? ColorFondoFormulario : ColorFondoDialogo);
    Canvas.TextRect(Rect, Rect.left(), Rect.top(), Panel.Text);
}

void TfGENEINIC::OnFormResize(TComponent* Sender)
{
    auto* form = dynamic_cast<TForm*>(Sender);
    if (!form)
        return;
    if (ExisteMetodo(form, QStringLiteral("FormResize"))) {
        // The active control: the focused control of the form, or the
        // control it belongs to (the editor inside a combo box...).
        TComponent* activo = nullptr;
        // The walk goes up the parents and stops at the first TComponent. The form is excluded
        // before the cast, so it is never reported as its own active control; activo stays null
        // when nothing is found.
        for (QWidget* w = form->focusWidget(); w && w != form && !activo; w = w->parentWidget())
            activo = dynamic_cast<TComponent*>(w);
        EjecutarMetodoConObjeto(form, QStringLiteral("FormResize"), activo);
    }
    if (form->isMinimized())
        form->update();
}
