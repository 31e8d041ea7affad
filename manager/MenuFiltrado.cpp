/*
 * Builds a popup menu with four filter entries and returns raw pointers to the menu and its items,
 * with one callback for the first entry and another shared by the rest.
 */
#include "manager/MenuFiltrado.h"

#include "platform/ui/Menus.h"

TMenuFiltrado CrearMenuFiltrado(TComponent* Owner, std::function<void(TComponent*)> AlFiltrar,
                                std::function<void(TComponent*)> AlFiltrarPorValor)
{
    TMenuFiltrado r;
    r.Menu = new TPopupMenu(Owner);
    r.Menu->SetName(QStringLiteral("PopupMenu1"));
    const auto item = [&](const char* Nombre, const char* Texto) {
        auto* m = new TMenuItem(Owner);
        m->SetName(QString::fromLatin1(Nombre));
        m->SetCaption(QString::fromUtf8(Texto));
        r.Menu->Items()->Add(m);
        return m;
    };
    r.FiltrarRegistros = item("FiltrarRegistros", "&Filtrar Registros...");
    r.FiltrarRegistrosporValorIgualA = item("FiltrarRegistrosporValorIgualA", "Filtrar Registros por Valor &Igual a...");
    r.FiltrarRegistrosporValorDesde = item("FiltrarRegistrosporValorDesde", "Filtrar Registros por Valor &Desde...");
    r.FiltrarRegistrosporValorHasta = item("FiltrarRegistrosporValorHasta", "Filtrar Registros por Valor &Hasta...");
    r.FiltrarRegistros->OnClick = std::move(AlFiltrar);
    // Each of the three items needs its own copy of this callback, so it is not moved as the first
    // one is. The handler tells the items apart by the sender.
    for (TMenuItem* m : {r.FiltrarRegistrosporValorIgualA, r.FiltrarRegistrosporValorDesde, r.FiltrarRegistrosporValorHasta})
        m->OnClick = AlFiltrarPorValor;
    return r;
}
