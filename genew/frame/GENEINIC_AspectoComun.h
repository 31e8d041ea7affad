#pragma once
// What the look, theme and form-configuration sources of the frame share:
// the mode tests and the ways to reach components of any class (the frame
// configures forms whose components it does not know: they are told by
// their class names and published properties).
#include "platform/component/TComponent.h"
#include "platform/ui/Graphics.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class TForm;

namespace aspecto {

// "Coat" in ModosAplicacion.
bool ModoEstilo();
// The unstyled look: AnularModalidadCoat "SI", or the style "Windows" or "Basic".
bool AspectoSinEstilo();
// The style "Windows" or "Basic".
bool EstiloDelSistema();

// The component is of that class or of one derived from it (by class name).
bool EsDeClase(const TComponent* Componente, const char* Clase);
bool EsDeAlgunaClase(const TComponent* Componente, std::initializer_list<const char*> Clases);
// A data grid (TDBGrid, TKVODBGrid and their descendants).
bool EsRejillaDatos(const TComponent* Componente);
// A table of the suite (TKVOTable) or a query (TKVOQuery).
bool EsTablaKVO(const TComponent* Componente);
// The application's main form, or null.
TForm* FormularioPrincipal();
// Is it the application's main form?
bool EsFormularioPrincipal(const TComponent* Componente);

// A published property of the component by name (exact): read and written
// through Qt's meta-object; any failure is ignored.
bool TienePropiedad(const TComponent* Componente, const char* Nombre);
QVariant Propiedad(const TComponent* Componente, const char* Nombre);
void AsignarPropiedad(TComponent* Componente, const char* Nombre, const QVariant& Valor);
// A published colour ("Color", "FixedColor"...); false when there is none.
bool LeerColor(const TComponent* Componente, const char* Nombre, TColor& Color);
// A set property read as its names ("a,b"), an element removed or added by name.
void QuitarDeConjunto(TComponent* Componente, const char* Propiedad, const QString& Elemento);
void AgregarAConjunto(TComponent* Componente, const char* Propiedad, const QString& Elemento);
// An enumeration property set by its key name.
void AsignarEnumeracion(TComponent* Componente, const char* Propiedad, const QString& Clave);

// The fonts a component publishes: "Font" (a control's own font) and the
// QFont properties "TitleFont", "HeaderFont", "CaptionFont"; the colour of
// a font is the control's font colour for "Font", else the property
// "<name>Color" when published.
bool LeerFuente(const TComponent* Componente, const QString& Nombre, QFont& Fuente);
void GrabarFuente(TComponent* Componente, const QString& Nombre, const QFont& Fuente);
bool LeerColorFuente(const TComponent* Componente, const QString& Nombre, TColor& Color);
void GrabarColorFuente(TComponent* Componente, const QString& Nombre, TColor Color);

// Runs Accion on every component Sender owns, in creation order (a copy of
// the list: the action may create components).
void ParaCadaComponente(TComponent* Sender, const std::function<void(TComponent*)>& Accion);

} // namespace aspecto
