#pragma once
// The context menu of the manager's read-only grids: the filter dialog and
// the three filters by the current cell's value.
#include "platform/component/TComponent.h"

#include <functional>

class TPopupMenu;
class TMenuItem;

struct TMenuFiltrado {
    TPopupMenu* Menu = nullptr;
    TMenuItem* FiltrarRegistros = nullptr;
    TMenuItem* FiltrarRegistrosporValorIgualA = nullptr;
    TMenuItem* FiltrarRegistrosporValorDesde = nullptr;
    TMenuItem* FiltrarRegistrosporValorHasta = nullptr;
};

// The menu named "PopupMenu1", owned by Owner; AlFiltrar runs the dialog,
// AlFiltrarPorValor the three value filters (the item is the sender).
TMenuFiltrado CrearMenuFiltrado(TComponent* Owner, std::function<void(TComponent*)> AlFiltrar,
                                std::function<void(TComponent*)> AlFiltrarPorValor);
