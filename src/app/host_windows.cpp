/*
 * Picks one of two window-service implementations at start: an X11 one over an xcb connection when
 * DISPLAY is set and the connection succeeds, otherwise one that only logs each request and
 * returns false. The X11 form finds the cutting program by scanning top-level window titles, then
 * raises and activates it through the window manager. It tells a host about a saved template by
 * sending a client message straight to the host's window. Every helper makes synchronous round
 * trips (atom lookups, property reads) on the one connection the object owns and closes when
 * destroyed.
 */
#include "host_windows.h"

#include "domain/files/log.h"

#include <QByteArray>

#ifdef TAVKA_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#endif

namespace {

constexpr quint32 kTemplateSavedMessage = 4026;

// Both methods return false, so callers see that nothing was done.
class TLoggedHostWindows : public THostWindows
{
public:
    bool FindPlaven() override
    {
        // Once per process, not once per command text.
        if (!FToldFindPlaven)
            AddToLog(QStringLiteral("No window system here: the cutting program's window is not brought forward"));
        FToldFindPlaven = true;
        return false;
    }
    bool NotifyTemplateSaved(qint32 hostWindow) override
    {
        AddToLog(QStringLiteral("No window system here: host window %1 is not told that the template was saved").arg(hostWindow));
        return false;
    }

private:
    // Set by the first FindPlaven call, so later calls return false without adding to the log.
    bool FToldFindPlaven = false;
};

#ifdef TAVKA_HAVE_XCB
class TX11HostWindows : public THostWindows
{
public:
    // Takes ownership of a connection that is already free of errors; windows are searched only
    // under the root of the setup's first screen.
    explicit TX11HostWindows(xcb_connection_t* connection)
        : FConnection(connection)
        , FRoot(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
    {
    }
    ~TX11HostWindows() override { xcb_disconnect(FConnection); }

    bool FindPlaven() override
    {
        // The first match in list order wins, compared case-insensitively: a title such as "Plaven
        // - order 12" matches.
        for (xcb_window_t window : ClientWindows()) {
            const QString title = Title(window);
            if (title.isEmpty() || !title.toUpper().contains(QLatin1String("PLAVEN")))
                continue;
            xcb_map_window(FConnection, window);
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            // Raises the window above its siblings. A window manager may ignore this, so the
            // _NET_ACTIVE_WINDOW request follows with EWMH source indication 2 (pager).
            xcb_configure_window(FConnection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            SendToRoot(window, Atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0, 0, 0});
            // Requests are buffered; without the flush, nothing reaches the server until the next
            // round trip.
            xcb_flush(FConnection);
            return true;
        }
        return false;
    }

    bool NotifyTemplateSaved(qint32 hostWindow) override
    {
        // A handle of 0 means no host window was given, so nothing is sent.
        if (hostWindow == 0)
            return false;
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(hostWindow);
        event.type = Atom("_TAVKA_MESSAGE");
        event.data.data32[0] = kTemplateSavedMessage; // message, wParam 0, lParam 0
        const xcb_void_cookie_t cookie = xcb_send_event_checked(FConnection, false, event.window,
                                                                XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        // Waits for the server. A window id that no longer exists yields an error, and the method
        // returns false.
        xcb_generic_error_t* error = xcb_request_check(FConnection, cookie);
        std::free(error);
        return error == nullptr;
    }

private:
    // One round trip per call. Only-if-exists 0 creates the atom when it is missing, and
    // XCB_ATOM_NONE comes back when there is no reply.
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(FConnection, xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    std::vector<xcb_window_t> ClientWindows()
    {
        std::vector<xcb_window_t> windows;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            FConnection, xcb_get_property(FConnection, 0, FRoot, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (reply) {
            const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            windows.assign(data, data + xcb_get_property_value_length(reply) / sizeof(xcb_window_t));
            std::free(reply);
        }
        if (windows.empty()) {
            // Without a window manager: the root's children.
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, FRoot), nullptr);
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree);
                windows.assign(children, children + xcb_query_tree_children_length(tree));
                std::free(tree);
            }
        }
        return windows;
    }

    QString Title(xcb_window_t window)
    {
        // The EWMH UTF-8 name is tried first, then the legacy WM_NAME. The 64 units requested are
        // 256 bytes, which are then cut to 255.
        const std::pair<xcb_atom_t, xcb_atom_t> names[] = {
            {Atom("_NET_WM_NAME"), Atom("UTF8_STRING")},
            {static_cast<xcb_atom_t>(XCB_ATOM_WM_NAME), static_cast<xcb_atom_t>(XCB_ATOM_STRING)}};
        for (const auto& [atom, type] : names) {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(FConnection, xcb_get_property(FConnection, 0, window, atom, type, 0, 64), nullptr);
            if (!reply)
                continue;
            // A title is read into 255 characters at most.
            const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                                   std::min(xcb_get_property_value_length(reply), 255));
            std::free(reply);
            if (!bytes.isEmpty())
                return type == static_cast<xcb_atom_t>(XCB_ATOM_STRING) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
        }
        return QString();
    }

    void SendToRoot(xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        int i = 0;
        for (uint32_t value : data)
            event.data.data32[i++] = value;
        // EWMH requests go to the root window with the substructure masks, so the window manager
        // receives them rather than the target window.
        xcb_send_event(FConnection, false, FRoot,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot;
};
#endif

} // namespace

std::unique_ptr<THostWindows> THostWindows::Create()
{
#ifdef TAVKA_HAVE_XCB
    // Only DISPLAY is checked, so a session with only WAYLAND_DISPLAY set gets the logging form.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (connection && !xcb_connection_has_error(connection))
            return std::make_unique<TX11HostWindows>(connection);
        if (connection)
            xcb_disconnect(connection);
    }
#endif
    return std::make_unique<TLoggedHostWindows>();
}
