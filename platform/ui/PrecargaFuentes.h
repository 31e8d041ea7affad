#pragma once
// Reads the system's font configuration on another thread while the
// application connects to the display: the first text drawn waits on it.
#include <thread>

class TPrecargaFuentes {
public:
    TPrecargaFuentes();
    ~TPrecargaFuentes() { Esperar(); }
    TPrecargaFuentes(const TPrecargaFuentes&) = delete;
    TPrecargaFuentes& operator=(const TPrecargaFuentes&) = delete;

    // Until the configuration is read; before any text is drawn.
    void Esperar();

private:
    std::thread m_hilo;
};
