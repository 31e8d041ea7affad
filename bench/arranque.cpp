// Start-up time of a program in the current X display: from its exec to the
// mapping of its window with the given title, several runs, each one closed
// as a window manager's close button does before the next starts.
//   bench_arranque <runs> <title> <folder> <program> [arguments...]
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the server's reply, and creates the name there if it did not exist yet. A failed
// request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Tries the UTF-8 _NET_WM_NAME first and falls back to WM_NAME of whatever type. The length limit
// of 1024 counts 4-byte units, so up to 4096 bytes are read. A failed or empty reply for both
// gives an empty string.
std::string Title(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netName, xcb_atom_t utf8)
{
    for (const auto& [property, type] : {std::pair{netName, utf8}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME),
                                                                           xcb_atom_t(XCB_GET_PROPERTY_TYPE_ANY)}}) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
        std::string text;
        if (r)
            text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                        size_t(xcb_get_property_value_length(r)));
        std::free(r);
        if (!text.empty())
            return text;
    }
    return {};
}

// Asks the program to close itself through the WM_DELETE_WINDOW protocol instead of destroying the
// window, so its normal shutdown runs. The flush is needed because xcb only queues the request.
void Close(xcb_connection_t* c, xcb_window_t w)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = Atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// Waits up to seconds for the child to end; true when it did.
bool WaitEnd(pid_t pid, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        // WNOHANG turns this into a poll every 10 ms, and a match also reaps the child, so the
        // caller must not wait for it again.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return true;
        usleep(10000);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "uso: bench_arranque <ejecuciones> <título> <carpeta> <programa> [argumentos...]\n");
        return 2;
    }
    // Text that is not a number gives 0 from atoi, which is raised to one run. The statistics at
    // the end need at least one sample.
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string title = argv[2];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_arranque: no hay conexión con el servidor X\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The root window then reports the mapping of its direct children. This is selected before the
    // first fork, so a fast program cannot map its window unnoticed.
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");

    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            // The child leads a new process group, which lets kill(-pid) below reach the processes
            // it started as well.
            setsid();
            if (chdir(argv[3]) != 0)
                _exit(127);
            // The argument list starts at the program's own path, as argv[0] expects. execv
            // returns only when it fails, and _exit then ends the child without running the
            // parent's exit handlers.
            execv(argv[4], argv + 4);
            _exit(127);
        }
        xcb_window_t window = XCB_WINDOW_NONE;
        const auto limit = start + std::chrono::seconds(60);
        while (window == XCB_WINDOW_NONE && Clock::now() < limit) {
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            // The 100 ms timeout lets the loop recheck the time limit and the child even when no
            // event arrives.
            poll(&fd, 1, 100);
            // Drains the whole queue, because events xcb already read while waiting for a title
            // reply would not wake poll again.
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                // The mask drops the top bit, which marks events sent by another client.
                if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                    if (window == XCB_WINDOW_NONE && Title(c, w, netName, utf8) == title)
                        window = w;
                }
                std::free(e);
            }
            if (window == XCB_WINDOW_NONE && waitpid(pid, nullptr, WNOHANG) == pid)
                break;
        }
        if (window == XCB_WINDOW_NONE) {
            std::fprintf(stderr, "bench_arranque: la ventana «%s» no apareció\n", title.c_str());
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        // The sample ends here, before the close request, so shutdown time is not counted.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        Close(c, window);
        if (!WaitEnd(pid, 15)) {
            std::fprintf(stderr, "bench_arranque: el programa no terminó al cerrar su ventana\n");
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    xcb_disconnect(c);
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // With an even number of runs the median is the upper of the two middle samples: index 2 of 4.
    std::printf("%-40s %2d ejecuciones  mínimo %7.1f ms  mediana %7.1f ms\n", argv[4], runs, sorted.front(),
                sorted[sorted.size() / 2]);
    return 0;
}
