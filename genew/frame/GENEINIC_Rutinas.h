#pragma once
// The frame's unit routines that other units call directly: registry
// values, published properties and methods by name, the missing-table test,
// waiting for a program, writing a command file, and small conversions.
// They keep no state of their own.
#include "genew/common/TiposGraficos.h"
#include "platform/db/DB.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <memory>

class TComponent;
class TForm;

// --- Registry (the user's registry file, see platform/os/TRegistro.h) ---
// Opciones: the lines "RootKey=", "Clave=", "NombreValor=", "Tipo=" and
// optionally "Opciones=". RootKey is one of the five HKEY_ names (exact
// text; any other reads nothing); Tipo "dword" gives the number in decimal,
// "string" the text, "binary" the first byte in decimal, any other the empty
// text. A failed read gives the empty text and, unless the "Opciones" line
// contains "Silenciosa", a plain message naming the value and the key.
QString LeerValorRegistro(const QString& Opciones);
// LeerValorRegistro of the four lines, errors shown.
QString LeerValorRegistroClave(const QString& RootKey, const QString& Clave, const QString& NombreValor,
                               const QString& Tipo);
// Writes the value, creating the key when missing (a key that cannot be
// created is reported in a plain message). "dword": the number of Valor (0
// when it is not one); "string": Valor; "binary": one byte, the low byte of
// the number. Unknown roots and types write nothing. A registry file that
// cannot be written raises ERegistroError.
void GrabarValorRegistro(const QString& RootKey, const QString& Clave, const QString& NombreValor,
                         const QString& Valor, const QString& Tipo);

// --- Database errors ---
// True when the engine's text says that a table does not exist (SQL Server's
// Spanish and English texts, which the embedded engine also gives). Letters
// a to z are compared ignoring case.
bool EsErrorTablaInexistente(const QString& Texto);
// The statement that makes the server read date literals written in Formato
// ("dd/mm/yyyy" gives "SET DATEFORMAT dmy"); empty when Formato does not
// name the day, the month and the year.
QString SentenciaFormatoFechaSQL(const QString& Formato);

// --- Published properties and methods by name (Qt properties, slots and
// Q_INVOKABLE methods) ---
// A property of exactly that name.
bool ExistePropiedad(const TComponent* Componente, const QString& Nombre);
// The property's value; enumerations by key name and sets as "a,b". The
// empty text when there is no such property or it cannot be read.
Variant LeerPropiedad(const TComponent* Componente, const QString& Nombre);
// Sets the property when it exists (enumerations and sets also from their
// key names); any failure is ignored.
void GrabarPropiedad(TComponent* Componente, const QString& Nombre, const Variant& Valor);
// Calls the parameterless published method when there is one; nothing
// otherwise. Exceptions of the method reach the caller.
void EjecutarMetodoPorNombre(TComponent* Objeto, const QString& Nombre);
// Calls the published method taking one component: true when it ran; false
// when there is none or it raised (the exception is swallowed).
bool EjecutarMetodoConObjeto(TComponent* Objeto, const QString& Nombre, TComponent* Argumento);
bool ExisteMetodo(const TComponent* Objeto, const QString& Nombre);
// The first form up the owner chain, starting at the component's owner.
TForm* FormularioPropietario(const TComponent* Componente);

// --- Fields hidden from the current user ---
// With ListaCamposNoVisiblesUsuario set: hides every control owned by
// Componente that shows such a field (its "DataField"), the grid columns of
// such fields, and disables the report labels that would print one.
void OcultarControlesNoVisiblesUsuario(TComponent* Componente);

// --- Forms of the record tools, made by their registered class name ---
// A new form of the class, owned by the application; null when this program
// has not registered it. With Avisar, a missing form is told in a warning.
std::unique_ptr<TForm> CrearFormularioRegistrado(const QString& Clase, bool Avisar = false);
// The warning that the form of the class is not in this program.
void AvisarFormularioNoDisponible(const QString& Clase);

// --- Programs and command files ---
// Runs a program and waits for its end while the interface stays alive.
// LineaComandos begins with the program's own name, as a command line does;
// the arguments are what follows it (split by the Windows rules, never
// through a shell). The program is Programa, or that first name when
// Programa is empty. A command file (".bat" or ".cmd") is not run by a
// shell: each of its command lines is run in turn the same way ("@" before
// a command, "echo off" and remarks are skipped). A program that cannot be
// started is reported in a plain message: "Error de Creación del Proceso: "
// and the launch code.
void EjecutarProcesoYEsperar(const QString& Programa, const QString& LineaComandos);
// Writes Texto as the lines of Archivo (Windows-1252) and waits a second
// with the interface alive, also after a failure. False, after a plain
// message with the reason, when it cannot be written.
bool CrearArchivoBat(const QString& Archivo, const QString& Texto);

// --- Conversions ---
// The field type of a platform type name ("ftString", "ftInteger"...),
// exact text; ftUnknown for any other.
TFieldType TipoCampoDeNombre(const QString& Nombre);
// The "cl" constant name of one of the twenty standard colours; empty for
// any other value.
QString NombreColorVCL(TColor Color);
// «$00BBGGRR» read as hexadecimal bytes (EConvertError when a pair is not
// hexadecimal), or else a colour name (ColorDeNombre).
TColor ColorDeTexto(const QString& Texto);
// The integer of a Variant: an array by the text of its first element, a
// text by its number; 0 when there is none.
int VariantAEntero(const Variant& Valor);
// Texto with the section [Seccion] replaced by Contenido, appended at the
// end after an empty line; no run of more than one empty line, no line
// break at the start. An empty Seccion leaves Texto as it is.
QString ReemplazarSeccionTexto(const QString& Seccion, const QString& Texto, const QString& Contenido);
// The element N places before the last (0: the last); the first when N
// reaches the start.
QString ExtraerElementoDesdeFinal(int N, const QString& Lista, const QString& Separador);
// The list without repeated elements (compared ignoring case), the first of
// each kept in order; a separator ends the list only when Lista ends in one
// or the last element was a repeat.
QString EliminarDuplicadosLista(const QString& Lista, const QString& Separador);

// --- Printer ---
// The unprintable margin left and top of the default printer, in its
// device units (0 for a PDF printer and without a GUI).
int DesplazamientoFisicoImpresoraX();
int DesplazamientoFisicoImpresoraY();

// PathBaseDatosGeneral followed by "DATABASE.TXT" (RutaArchivoDATABASETXT).
QString GetArchivoDATABASETXT();
