// Emptying the value behind a control (Ctrl+I).
#include "genew/datamodule/ModuloDatos.h"

#include "genew/kvo/KVODBGrid.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"

#include <exception>

namespace {

bool EsCampoEntero(const TField* Campo)
{
    switch (Campo->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

} // namespace

void TModuloDatos::InicializaCampoControl(TComponent* Ctrl)
{
    // Data-aware controls first: they are edits and combo boxes too.
    if (dynamic_cast<TDBLookupComboBox*>(Ctrl)) {
        InicializaDBLookUpComboBox(Ctrl);
    } else if (auto* combo = dynamic_cast<TDBComboBox*>(Ctrl)) {
        InicializaValorCampo(combo->Field());
    } else if (auto* dbedit = dynamic_cast<TDBEdit*>(Ctrl)) {
        InicializaValorCampo(dbedit->Field());
    } else if (auto* imagen = dynamic_cast<TImage*>(Ctrl)) {
        imagen->SetPicture(QPixmap());
    } else if (auto* edit = dynamic_cast<TEdit*>(Ctrl)) {
        edit->SetText(QString());
    } else if (auto* rejilla = dynamic_cast<TKVODBGrid*>(Ctrl)) {
        TField* campo = rejilla->SelectedField();
        if (!campo || !campo->Lookup() || !campo->DataSet())
            return;
        for (TField* f : {campo->DataSet()->FindField(campo->KeyFields), campo}) {
            try {
                InicializaValorCampo(f);
            } catch (const std::exception&) {
            }
        }
    }
}

void TModuloDatos::InicializaDBLookUpComboBox(TComponent* Combo)
{
    auto* combo = dynamic_cast<TDBLookupComboBox*>(Combo);
    if (!combo)
        return;
    try {
        TField* campo = combo->Field();
        if (!campo || !campo->DataSet())
            return;
        campo->DataSet()->Edit();
        if (EsCampoEntero(campo)) {
            combo->SetKeyValue(Variant(0));
            campo->SetAsInteger(0);
        } else {
            combo->SetKeyValue(Variant(QString()));
            campo->SetAsString(QString());
        }
    } catch (const std::exception&) {
    }
}

void TModuloDatos::InicializaValorCampo(TField* Campo)
{
    if (!Campo || !Campo->DataSet())
        return;
    TDataSet* datos = Campo->DataSet();
    if (datos->State() == dsBrowse) {
        try {
            datos->Edit();
        } catch (const std::exception&) {
            return;
        }
    }
    switch (Campo->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        Campo->SetAsInteger(0);
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        Campo->SetAsFloat(0);
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        Campo->SetAsDateTime(0);
        break;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        Campo->SetAsString(QString());
        break;
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
        Campo->Clear();
        break;
    default:
        break;
    }
}
