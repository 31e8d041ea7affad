#pragma once
// The frame's unit variables that the common routines and the data-access
// components read. They live down here so that reading them never links
// upwards; the frame's start-up fills them (INI file, command line, login).
// Folders end in "/".
#include <QString>

// Folders: installation (current folder at start), executable, temporary files, structure files.
inline QString DirectorioTrabajo;
inline QString DirectorioEjecutable;
inline QString DirectorioTemporalWindows;
inline QString PathBaseDatosGeneral;

// SQL dates: literal pattern, empty-date literal, pattern of the table opened last (data access).
inline QString FormatoFechaSQLGeneral = QStringLiteral("mm/dd/yyyy");
inline QString FechaCeroSQL = QStringLiteral("12/30/1899 00:00:00");
inline QString FormatoFechaSQLActivo;

// Databases: name of the general database.
inline QString AliasBaseDatosGeneral;

// Interface: active language (empty when none), side-menu shift in pixels.
inline QString IdiomaAplicacion;
inline int DesplazamientoMenuLateral = 0;

// Silent mode of the running process ("Silenciosa" means silent) and its message log.
inline QString GradoSilencioProceso;
inline QString MensajeProceso;

// Current user and company (company 0: none chosen yet).
inline QString CodigoUsuarioActual;
inline int CodigoEmpresaActual = 0;
