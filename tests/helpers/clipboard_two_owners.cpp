// Two owners of the X11 clipboard in one program, to stage a password copied
// while another program reads a plain copy. Owner A offers "plain N"; in a
// staged round, when a reader asks A for the stage's target (its list of
// targets, or its text), owner B first takes the clipboard with "secret N"
// marked as a password manager marks it, and only then does A answer. So
// the reader's next request reaches B.
//
//   clipboard_two_owners
//
// Reads one command a line: "targets N", "text N" (staged rounds) or "plain
// N" (unstaged). Prints "owned N" once A holds the clipboard for round N.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_connection_t *connection = nullptr;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

xcb_window_t makeWindow(xcb_window_t root)
{
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

struct Owner {
    xcb_window_t window = XCB_NONE;
    std::string text;
    bool marked = false;
};

struct Atoms {
    xcb_atom_t clipboard, targets, utf8, plainUtf8, plain, hint;
};

void take(const Owner &owner, const Atoms &atoms)
{
    xcb_set_selection_owner(connection, owner.window, atoms.clipboard, XCB_CURRENT_TIME);
    // A round trip: the server has made the change before anything after it.
    std::free(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atoms.clipboard), nullptr));
}

void answer(const xcb_selection_request_event_t &request, const Owner &owner, const Atoms &atoms)
{
    xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    if (request.target == atoms.targets) {
        std::vector<xcb_atom_t> offered = {atoms.targets, atoms.utf8, atoms.plainUtf8, atoms.plain};
        if (owner.marked)
            offered.push_back(atoms.hint);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            std::uint32_t(offered.size()), offered.data());
    } else if (request.target == atoms.utf8 || request.target == atoms.plainUtf8 || request.target == atoms.plain) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms.utf8, 8,
                            std::uint32_t(owner.text.size()), owner.text.data());
    } else if (request.target == atoms.hint && owner.marked) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms.utf8, 8, 6, "secret");
    } else {
        property = XCB_NONE;
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    xcb_flush(connection);
}

} // namespace

int main()
{
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const Atoms atoms{atom("CLIPBOARD"),   atom("TARGETS"),
                      atom("UTF8_STRING"), atom("text/plain;charset=utf-8"),
                      atom("text/plain"),  atom("x-kde-passwordManagerHint")};
    Owner plain{makeWindow(root), {}, false};
    Owner secret{makeWindow(root), {}, true};
    // The target whose request hands the clipboard to B first; none in an unstaged round.
    xcb_atom_t stagedTarget = XCB_NONE;

    std::string pending;
    pollfd sources[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(connection), POLLIN, 0}};
    while (true) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto &request = *reinterpret_cast<xcb_selection_request_event_t *>(event);
                const bool toPlain = request.owner == plain.window;
                if (toPlain && stagedTarget != XCB_NONE &&
                    (request.target == stagedTarget ||
                     (stagedTarget == atoms.utf8 && request.target != atoms.targets))) {
                    stagedTarget = XCB_NONE;
                    take(secret, atoms);
                }
                answer(request, toPlain ? plain : secret, atoms);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            return 2;
        if (::poll(sources, 2, -1) < 0)
            return 3;
        if (!(sources[0].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[256];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (size <= 0)
            return 0;
        pending.append(buffer, size_t(size));
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            const std::size_t space = line.find(' ');
            const std::string stage = line.substr(0, space);
            const std::string round = line.substr(space + 1);
            plain.text = "plain " + round;
            secret.text = "secret " + round;
            stagedTarget = stage == "targets" ? atoms.targets : stage == "text" ? atoms.utf8 : xcb_atom_t(XCB_NONE);
            take(plain, atoms);
            std::printf("owned %s\n", round.c_str());
            std::fflush(stdout);
        }
    }
}
