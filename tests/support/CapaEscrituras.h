#pragma once
// A file layer under the embedded engine for tests of interrupted work: it
// counts the writes of every file and fails the n-th one (the work goes on)
// or, with terminar set, ends the process there with kTerminado. Installed
// once as the default layer; limite 0 lets every write through.
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>

namespace capa_escrituras {

struct ArchivoContado {
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_vfs* vfsReal = nullptr;
inline sqlite3_vfs vfsContado;
inline sqlite3_io_methods metodos;
inline std::atomic<long> escrituras{0};
inline constexpr int kTerminado = 42; // the exit code of a child ended at its write
inline long limite = 0;               // the write that fails; 0: none
inline bool terminar = false;         // the process ends there instead

inline sqlite3_file* Real(sqlite3_file* f)
{
    return reinterpret_cast<ArchivoContado*>(f)->real;
}

inline int Escribir(sqlite3_file* f, const void* datos, int n, sqlite3_int64 pos)
{
    if (++escrituras == limite) {
        if (terminar)
            _exit(kTerminado);
        return SQLITE_IOERR_WRITE;
    }
    return Real(f)->pMethods->xWrite(Real(f), datos, n, pos);
}

inline int Abrir(sqlite3_vfs*, sqlite3_filename nombre, sqlite3_file* f, int flags, int* salida)
{
    auto* a = reinterpret_cast<ArchivoContado*>(f);
    a->real = reinterpret_cast<sqlite3_file*>(a + 1);
    a->base.pMethods = nullptr;
    const int rc = vfsReal->xOpen(vfsReal, nombre, a->real, flags, salida);
    if (rc == SQLITE_OK && a->real->pMethods)
        a->base.pMethods = &metodos;
    return rc;
}

inline void InstalarCapa()
{
    if (vfsReal)
        return;
    vfsReal = sqlite3_vfs_find(nullptr);
    vfsContado = *vfsReal;
    vfsContado.zName = "contado";
    vfsContado.szOsFile = int(sizeof(ArchivoContado)) + vfsReal->szOsFile;
    vfsContado.xOpen = Abrir;
    metodos = {};
    metodos.iVersion = 3;
    metodos.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
    metodos.xRead = [](sqlite3_file* f, void* d, int n, sqlite3_int64 p) { return Real(f)->pMethods->xRead(Real(f), d, n, p); };
    metodos.xWrite = Escribir;
    metodos.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); };
    metodos.xSync = [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); };
    metodos.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); };
    metodos.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
    metodos.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
    metodos.xCheckReservedLock = [](sqlite3_file* f, int* r) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
    };
    metodos.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
    metodos.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    metodos.xDeviceCharacteristics = [](sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    metodos.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
        return Real(f)->pMethods->xShmMap(Real(f), r, s, e, p);
    };
    metodos.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); };
    metodos.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    metodos.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
    metodos.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
        return Real(f)->pMethods->xFetch(Real(f), o, n, p);
    };
    metodos.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); };
    sqlite3_vfs_register(&vfsContado, 1);
}

} // namespace capa_escrituras
