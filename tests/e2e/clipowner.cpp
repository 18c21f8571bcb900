// Another program that copies: owns the clipboard with the data its arguments
// name until it loses the clipboard or is killed.
//   clipowner secret <text>          text marked by a password manager
//   clipowner image                  a picture and no text
//   clipowner hang                   takes the clipboard and never answers a request
//   clipowner stall                  answers TARGETS, never answers the text request
//   clipowner incr <n> [die|stall]   "abcdé\n" n times, sent in increments; "die"
//                                    exits after the first increment, "stall" stops there
//   clipowner swap <plain> <secret> <k>
//                                    a plain owner that, after answering its k-th
//                                    TARGETS request, hands the clipboard to a
//                                    password manager's owner; neither checks the
//                                    time of a request
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {
const char kPasswordHint[] = "x-kde-passwordManagerHint";

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

void ready(const char *what = "ready")
{
    std::puts(what);
    std::fflush(stdout);
}

// A clipboard owner on a plain X connection, so that it can misbehave in ways
// a toolkit would not let it.
class RawOwner {
public:
    RawOwner()
    {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            std::exit(1);
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        clipboard = atom(c, "CLIPBOARD");
        targets = atom(c, "TARGETS");
        utf8 = atom(c, "UTF8_STRING");
        incr = atom(c, "INCR");
        hint = atom(c, kPasswordHint);
    }

    xcb_window_t window()
    {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          screen->root_visual, 0, nullptr);
        return w;
    }

    void own(xcb_window_t w)
    {
        xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    // Answers a request: property None refuses it.
    void answer(const xcb_selection_request_event_t *req, xcb_atom_t property)
    {
        xcb_selection_notify_event_t ev{};
        ev.response_type = XCB_SELECTION_NOTIFY;
        ev.time = req->time;
        ev.requestor = req->requestor;
        ev.selection = req->selection;
        ev.target = req->target;
        ev.property = property;
        xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
        xcb_flush(c);
    }

    void answerTargets(const xcb_selection_request_event_t *req, std::vector<xcb_atom_t> list)
    {
        list.insert(list.begin(), targets);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, XCB_ATOM_ATOM, 32,
                            uint32_t(list.size()), list.data());
        answer(req, req->property);
    }

    void answerText(const xcb_selection_request_event_t *req, const QByteArray &text)
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, req->target, 8,
                            uint32_t(text.size()), text.constData());
        answer(req, req->property);
    }

    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
    xcb_atom_t clipboard, targets, utf8, incr, hint;
};

// An owner that stopped answering: it holds the selection and reads nothing.
int hang()
{
    RawOwner o;
    o.own(o.window());
    ready();
    for (;;)
        pause();
}

// Offers text but never sends it; leaves when another program copies.
int stall()
{
    RawOwner o;
    o.own(o.window());
    ready();
    while (xcb_generic_event_t *e = xcb_wait_for_event(o.c)) {
        const int type = e->response_type & ~0x80;
        if (type == XCB_SELECTION_CLEAR)
            return 0;
        if (type == XCB_SELECTION_REQUEST) {
            auto *req = reinterpret_cast<xcb_selection_request_event_t *>(e);
            if (req->target == o.targets)
                o.answerTargets(req, {o.utf8});
            else if (req->target != o.utf8)
                o.answer(req, XCB_ATOM_NONE);
            // The text request is left without an answer.
        }
        free(e);
    }
    return 0;
}

// Sends its text in increments, as owners do with large data.
int incremental(int repeat, const QByteArray &fault)
{
    const QByteArray text = QStringLiteral("abcd\u00e9\n").repeated(repeat).toUtf8();
    const int chunk = 65536; // splits the two-byte character now and then
    struct Transfer {
        xcb_atom_t property;
        int offset;
    };
    std::map<xcb_window_t, Transfer> transfers;
    RawOwner o;
    o.own(o.window());
    ready();
    while (xcb_generic_event_t *e = xcb_wait_for_event(o.c)) {
        const int type = e->response_type & ~0x80;
        if (type == XCB_SELECTION_CLEAR)
            return 0;
        if (type == XCB_SELECTION_REQUEST) {
            auto *req = reinterpret_cast<xcb_selection_request_event_t *>(e);
            if (req->target == o.targets) {
                o.answerTargets(req, {o.utf8});
            } else if (req->target == o.utf8) {
                const uint32_t event = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(o.c, req->requestor, XCB_CW_EVENT_MASK, &event);
                const uint32_t size = uint32_t(text.size());
                xcb_change_property(o.c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, o.incr, 32, 1, &size);
                transfers[req->requestor] = {req->property, 0};
                o.answer(req, req->property);
            } else {
                o.answer(req, XCB_ATOM_NONE);
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            auto *ev = reinterpret_cast<xcb_property_notify_event_t *>(e);
            auto it = transfers.find(ev->window);
            // The requestor deleting the property asks for the next increment.
            if (it != transfers.end() && ev->atom == it->second.property && ev->state == XCB_PROPERTY_DELETE) {
                Transfer &t = it->second;
                const int n = std::min(chunk, int(text.size()) - t.offset);
                xcb_change_property(o.c, XCB_PROP_MODE_REPLACE, ev->window, t.property, o.utf8, 8, uint32_t(n),
                                    text.constData() + t.offset);
                xcb_flush(o.c);
                t.offset += n;
                if (n == 0)
                    transfers.erase(it);
                else if (fault == "die")
                    _exit(0);
                else if (fault == "stall")
                    transfers.erase(it);
            }
        }
        free(e);
    }
    return 0;
}

// Two owners, one plain and one a password manager's, trading the clipboard
// between the requests of a reader.
int swap(const QByteArray &plain, const QByteArray &secret, int handOverAfter)
{
    RawOwner o;
    const xcb_window_t plainOwner = o.window();
    const xcb_window_t secretOwner = o.window();
    o.own(plainOwner);
    ready();
    int targetsAnswered = 0;
    while (xcb_generic_event_t *e = xcb_wait_for_event(o.c)) {
        const int type = e->response_type & ~0x80;
        if (type == XCB_SELECTION_CLEAR && reinterpret_cast<xcb_selection_clear_event_t *>(e)->owner == secretOwner)
            return 0;
        if (type == XCB_SELECTION_REQUEST) {
            auto *req = reinterpret_cast<xcb_selection_request_event_t *>(e);
            const bool isSecret = req->owner == secretOwner;
            if (req->target == o.targets) {
                if (isSecret) {
                    o.answerTargets(req, {o.utf8, o.hint});
                } else {
                    o.answerTargets(req, {o.utf8});
                    if (++targetsAnswered == handOverAfter) {
                        o.own(secretOwner);
                        ready("swapped");
                    }
                }
            } else if (req->target == o.utf8) {
                o.answerText(req, isSecret ? secret : plain);
            } else if (req->target == o.hint && isSecret) {
                o.answerText(req, "secret");
            } else {
                o.answer(req, XCB_ATOM_NONE);
            }
        }
        free(e);
    }
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "hang")
        return hang();
    if (mode == "stall")
        return stall();
    if (mode == "incr" && argc > 2)
        return incremental(atoi(argv[2]), argc > 3 ? QByteArray(argv[3]) : QByteArray());
    if (mode == "swap" && argc > 4)
        return swap(argv[2], argv[3], atoi(argv[4]));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto *data = new QMimeData;
    if (args.value(1) == QLatin1String("secret")) {
        data->setText(args.value(2));
        data->setData(QLatin1String(kPasswordHint), "secret");
    } else {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [&] {
        if (!clipboard->ownsClipboard())
            app.quit();
    });
    QTimer::singleShot(0, [] { ready(); });
    return app.exec();
}
