#pragma once
// Files and program launch: copying, deleting and finding files by mask,
// the structure file's path, the running program's name, starting other
// programs (an argument list, never a shell) and waiting with the user
// interface alive. Paths use "/"; a mask is a path whose last part may hold
// the wildcards * and ? (matched ignoring case; "*.*" matches every name).
#include <QString>

// Copies Origen onto Destino, replacing it; the old Destino stays whole
// when the copy fails. False on any failure.
bool CopiarArchivo(const QString& Origen, const QString& Destino);
// Deletes every entry of the mask's folder matching its name pattern; false
// when one could not be deleted (a folder, "." or "..") or the folder could
// not be read. A mask without matches is true.
bool BorrarArchivos(const QString& Mascara);
// The files matching the masks (one per line) in their folders and, through
// "*.*", every folder below them, with each file's folder prefixes: sorted,
// no duplicates, every line ended by CR LF. Hidden entries are left out.
QString BuscarArchivosRecursivo(const QString& Mascaras);
// PathBaseDatosGeneral followed by "DATABASE.TXT", with "/" between them
// when the folder does not end in one.
QString RutaArchivoDATABASETXT();
// True when the running executable's name is, or contains, Nombre: ignoring
// case and extensions ("ZAVUVO.EXE" names the binary ZAVUVO). Empty: false.
bool EsPrograma(const QString& Nombre);
// EsPrograma against a given executable file name.
bool EsProgramaArchivo(const QString& Nombre, const QString& ArchivoEjecutable);
// Starts the command (program and arguments in one text, at most 254
// characters) and returns at once. A failure is shown in a plain message
// box unless Opciones contains "SinMensaje". The window mode words
// ("Minimizado", "Maximizado", "Oculto") are accepted and left to the
// window manager.
void EjecutarPrograma(const QString& Comando, const QString& Opciones);
// Starts the command (at most 512 characters) and waits for its end while
// the user interface stays alive: 0 once it has ended (or the application
// began to end meanwhile), -1 when it cannot be started. Mostrar and Modo
// ("MSDOS", "WinNT") have no effect here: the program shares the caller's
// terminal, as a console program of the caller's would.
int EjecutarProgramaYEsperar(const QString& Comando, int Mostrar, const QString& Modo);
int EjecutarMSDOSYEsperar(const QString& Comando, int Mostrar);
// Returns after that many milliseconds, processing events meanwhile.
void Esperar(int Milisegundos);
// The wait Esperar does, a seam: tests put one in its place that only notes
// the delay. Null puts the real one back; returns the previous one.
using TFuncionEsperar = void (*)(int Milisegundos);
TFuncionEsperar SetFuncionEsperar(TFuncionEsperar Funcion);
