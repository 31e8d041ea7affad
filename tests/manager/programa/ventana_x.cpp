// X window helper of the end-to-end test:
//   ventana_x capturar <window> <file.png>  saves what the window shows;
//   ventana_x cerrar <window>               asks the window to close, as a
//                                           window manager's close button does.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// Asks the server for the number of a named atom and waits for the reply. The 0 means the atom is
// created if it does not exist yet. A failed request gives a null reply, returned as
// XCB_ATOM_NONE; the reply is heap memory the caller must free.
xcb_atom_t Atomo(xcb_connection_t* c, const char* nombre)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nombre)), nombre), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

int Cerrar(xcb_window_t ventana)
{
    // The null display name makes xcb use DISPLAY. xcb_connect does not return null on failure, so
    // the error has to be asked for.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "ventana_x: no hay conexión con el servidor X\n");
        return 2;
    }
    xcb_client_message_event_t evento{};
    // A WM_DELETE_WINDOW request is a WM_PROTOCOLS message in 32-bit format, with the protocol's
    // atom in the first item and a timestamp in the second.
    evento.response_type = XCB_CLIENT_MESSAGE;
    evento.format = 32;
    evento.window = ventana;
    evento.type = Atomo(c, "WM_PROTOCOLS");
    evento.data.data32[0] = Atomo(c, "WM_DELETE_WINDOW");
    evento.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window. The checked variant lets the next call wait for a refusal, such as an unknown
    // window.
    xcb_void_cookie_t envio = xcb_send_event_checked(c, 0, ventana, XCB_EVENT_MASK_NO_EVENT,
                                                     reinterpret_cast<const char*>(&evento));
    xcb_generic_error_t* error = xcb_request_check(c, envio);
    // Zero means the server accepted the message, not that the window has closed; the program may
    // still ask its user or ignore it.
    const int resultado = error ? 1 : 0;
    if (error)
        std::fprintf(stderr, "ventana_x: la ventana %u no admite el mensaje (error %d)\n", ventana, error->error_code);
    std::free(error);
    xcb_disconnect(c);
    return resultado;
}

int Capturar(int argc, char** argv, WId ventana, const char* archivo)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable must be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication aplicacion(argc, argv);
    QScreen* pantalla = QGuiApplication::primaryScreen();
    // Without a screen the pixmap stays null and takes the same error path as a failed grab.
    const QPixmap imagen = pantalla ? pantalla->grabWindow(ventana) : QPixmap();
    if (imagen.isNull() || !imagen.save(QString::fromLocal8Bit(archivo), "PNG")) {
        std::fprintf(stderr, "ventana_x: no se ha podido capturar la ventana en %s\n", archivo);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool numero = false;
    // Base 0 accepts decimal and 0x-prefixed numbers: "0x1a" gives 26. With too few arguments or
    // text that is not a number, numero stays false and the usage message follows.
    const qulonglong ventana = argc >= 3 ? QByteArray(argv[2]).toULongLong(&numero, 0) : 0;
    if (numero && argc == 4 && std::strcmp(argv[1], "capturar") == 0)
        return Capturar(argc, argv, WId(ventana), argv[3]);
    if (numero && argc == 3 && std::strcmp(argv[1], "cerrar") == 0)
        return Cerrar(xcb_window_t(ventana));
    std::fprintf(stderr, "uso: ventana_x capturar <ventana> <archivo.png> | ventana_x cerrar <ventana>\n");
    return 2;
}
