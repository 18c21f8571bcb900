// The real program on a real X server, read over the accessibility bus as a
// screen reader reads it: menus list their own items in their own places,
// and every control that takes the focus has a name.
#include "TestSupport.h"
#include "XSession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

namespace {
// Both are handed by name to the macro that closes this file. A non-empty noX skips the whole run
// at the top of initTestCase, so session is used only after that check.
XSession *session = nullptr;
QString noX;

const QString accessibleIface = QStringLiteral("org.a11y.atspi.Accessible");
const QString registryName = QStringLiteral("org.a11y.atspi.Registry");
// Full paths, since these helpers live outside PATH. The same strings serve the check for
// installed tools and the start of the processes.
const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString registryd = QStringLiteral("/usr/libexec/at-spi2-registryd");

// Bits of the state set (the state types' numbers).
enum StateBit { Checked = 4, Enabled = 8, Focusable = 11, Showing = 25, Visible = 30 };

// One object on the accessibility bus.
struct Node {
    // The bus name of the program that owns the object. A path is unique only within one program,
    // so the two fields together identify an object.
    QString service;
    QString path;
    // A default-built Node is the "not found" answer of lookups such as findFirst and menuNamed.
    // Test for it before using the result.
    bool isNull() const { return service.isEmpty(); }
    bool operator==(const Node &o) const { return service == o.service && path == o.path; }
};

// The session bus and the accessibility bus, each by its own daemon; every
// process started here is stopped by its pid.
class AccessibilityBus {
public:
    // cleanupTestCase calls stop() as well. On a second call both connections are already
    // unconnected placeholders, so the disconnect steps are passed over.
    ~AccessibilityBus() { stop(); }

    // Brings things up in the order they depend on each other: session daemon, launcher,
    // accessibility bus, registry. On failure it returns false with *why set, and whatever was
    // already started stays in helpers until stop(). The env member is complete only once the
    // session daemon has given its address.
    bool start(const QProcessEnvironment &base, const QString &folder, QString *why)
    {
        // dbus-daemon is looked up on PATH, the other two are full paths; passing either test is
        // enough.
        for (const QString &tool : {QStringLiteral("dbus-daemon"), launcher, registryd}) {
            if (QStandardPaths::findExecutable(tool).isEmpty() && !QFileInfo(tool).isExecutable()) {
                *why = QStringLiteral("%1 is not installed").arg(tool);
                return false;
            }
        }
        // No activation: nothing starts on this bus but what the test starts.
        const QString config = folder + QStringLiteral("/session.conf");
        // The configuration names no service folders, so a call to an absent name gets an error
        // instead of starting a program. The policy lets every client own names, send to others
        // and listen in.
        TestSupport::writeFile(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                       "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        // With --nofork the daemon stays our direct child, so the process held in helpers is the
        // one to stop. It prints its address on standard output, which is why this spawn alone
        // keeps that output readable.
        QProcess *daemon = spawn(QStringLiteral("dbus-daemon"),
                                 {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                  QStringLiteral("--print-address=1")},
                                 base, true);
        QElapsedTimer t;
        t.start();
        // Waiting for a whole line keeps a half-written address from being used. The loop also
        // ends when the daemon dies or ten seconds pass; the read then gives an empty address,
        // which is reported below.
        while (!daemon->canReadLine() && t.elapsed() < 10000 && daemon->state() == QProcess::Running)
            daemon->waitForReadyRead(200);
        sessionAddress = QString::fromLatin1(daemon->readLine()).trimmed();
        if (sessionAddress.isEmpty()) {
            *why = QStringLiteral("dbus-daemon gave no address");
            return false;
        }
        // Children must find the new session bus and ask it for the accessibility bus. An
        // inherited AT_SPI_BUS_ADDRESS would lead them straight to another session's bus, so it is
        // removed.
        env = base;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        // Qt keeps connections under process-wide names. The name given here must match the one
        // stop() disconnects.
        sessionBus = QDBusConnection::connectToBus(sessionAddress, QStringLiteral("jotwell-test-session"));
        if (!sessionBus.isConnected()) {
            *why = QStringLiteral("no connection to the session bus: %1").arg(sessionBus.lastError().message());
            return false;
        }

        // The launcher owns org.a11y.Bus on the session bus. Nothing is activated on demand here,
        // so GetAddress can be answered only after that name has appeared.
        spawn(launcher, {QStringLiteral("--launch-immediately")}, env);
        if (!waitForName(sessionBus, QStringLiteral("org.a11y.Bus"))) {
            *why = QStringLiteral("at-spi-bus-launcher did not come up");
            return false;
        }
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        // An error reply can carry its text as the first argument, so a non-empty string alone
        // does not prove an address. The reply type is checked with it.
        const QDBusMessage address = sessionBus.call(ask, QDBus::Block, 5000);
        a11yAddress = address.arguments().value(0).toString();
        if (address.type() != QDBusMessage::ReplyMessage || a11yAddress.isEmpty()) {
            *why = QStringLiteral("the accessibility bus has no address");
            return false;
        }
        // The bus comes up after its launcher: connect until it answers.
        for (t.restart(); t.elapsed() < 10000; QTest::qWait(100)) {
            // connectToBus returns the existing connection when its name is already taken, even a
            // failed one. Each attempt must therefore drop the previous one first; in the first
            // round there is nothing to drop.
            QDBusConnection::disconnectFromBus(QStringLiteral("jotwell-test-a11y"));
            bus = QDBusConnection::connectToBus(a11yAddress, QStringLiteral("jotwell-test-a11y"));
            if (bus.isConnected())
                break;
        }
        if (!bus.isConnected()) {
            *why = QStringLiteral("no connection to the accessibility bus at %1").arg(a11yAddress);
            return false;
        }
        // The registry is started through the session bus's environment, but its name appears on
        // the accessibility bus, so the wait is on that one. Event registration and the list of
        // applications both come from it.
        spawn(registryd, {}, env);
        if (!waitForName(bus, registryName)) {
            *why = QStringLiteral("at-spi2-registryd did not come up");
            return false;
        }
        return true;
    }

    // Our own connections are closed before the daemons behind them are stopped.
    void stop()
    {
        if (bus.isConnected())
            QDBusConnection::disconnectFromBus(QStringLiteral("jotwell-test-a11y"));
        if (sessionBus.isConnected())
            QDBusConnection::disconnectFromBus(QStringLiteral("jotwell-test-session"));
        // Qt keeps a disconnected bus open while a QDBusConnection object still refers to it.
        // Assigning unconnected ones gives up the references held here.
        bus = QDBusConnection(QString());
        sessionBus = QDBusConnection(QString());
        // The launcher takes the accessibility bus's daemon with it.
        stopHelpers(helpers);
    }

    // The environment of a program that talks to these buses.
    QProcessEnvironment env;
    // Unconnected until start() has succeeded. It is public because the free functions below and
    // the test class talk over it directly.
    QDBusConnection bus{QString()};

private:
    // Polls every 100 ms for up to ten seconds. The connection must already be up, since
    // interface() is used unchecked; start() verifies that before both calls.
    static bool waitForName(QDBusConnection &c, const QString &name)
    {
        QElapsedTimer t;
        for (t.start(); t.elapsed() < 10000; QTest::qWait(100))
            if (c.interface()->isServiceRegistered(name))
                return true;
        return false;
    }

    // The process belongs to helpers, and the returned pointer stays valid when the vector grows
    // because only the unique_ptr moves. A failed start is not reported here: callers notice it by
    // the address or bus name that never comes. Error output goes through to the test's own.
    QProcess *spawn(const QString &program, const QStringList &args, const QProcessEnvironment &e, bool readOutput = false)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!readOutput)
            p->setStandardOutputFile(QProcess::nullDevice());
        p->setProcessEnvironment(e);
        p->start(program, args);
        p->waitForStarted(5000);
        helpers.push_back(std::move(p));
        return helpers.back().get();
    }

    QString sessionAddress;
    QString a11yAddress;
    QDBusConnection sessionBus{QString()};
    std::vector<std::unique_ptr<QProcess>> helpers;
};

// Points at the test object's bus. call() and doAction() use it unchecked, so initTestCase sets it
// before the first request.
AccessibilityBus *a11y = nullptr;

// Blocks for up to five seconds and hands back errors as ordinary replies. Most readers below take
// value(0) of the arguments, so a vanished object tends to read as an empty name or a state not
// set, which suits the polling loops.
QDBusMessage call(const Node &n, const QString &iface, const QString &method, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(n.service, n.path, iface, method);
    m.setArguments(args);
    return a11y->bus.call(m, QDBus::Block, 5000);
}

// The reply is an array of (bus name, object path) pairs. A failed call gives an empty list, just
// like an object without children, so callers that expect children poll or check for null.
QList<Node> childrenOf(const Node &n)
{
    QList<Node> list;
    const QDBusMessage reply = call(n, accessibleIface, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return list;
    const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        Node child;
        QDBusObjectPath path;
        arg.beginStructure();
        // The order follows the wire format: a string, then an object path. The path is a D-Bus
        // type of its own and has to be read as QDBusObjectPath before it becomes a string.
        arg >> child.service >> path;
        arg.endStructure();
        child.path = path.path();
        list << child;
    }
    arg.endArray();
    return list;
}

QVariant property(const Node &n, const QString &name)
{
    const QDBusMessage reply = call(n, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {accessibleIface, name});
    // Properties.Get wraps its result in a variant, so one layer is taken off here. A failed call
    // gives an invalid QVariant, which name() turns into an empty string.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QString name(const Node &n) { return property(n, QStringLiteral("Name")).toString(); }

// The role is read as its name, so comparisons in this file use words such as "menu bar", "text"
// and "push button".
QString role(const Node &n) { return call(n, accessibleIface, QStringLiteral("GetRoleName")).arguments().value(0).toString(); }

Node parentOf(const Node &n)
{
    // Parent is a structure inside the variant, so it arrives still packed and is unpacked by
    // hand, in the same order as a child in childrenOf.
    const QDBusArgument arg = property(n, QStringLiteral("Parent")).value<QDBusArgument>();
    Node p;
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> p.service >> path;
    arg.endStructure();
    p.path = path.path();
    return p;
}

// The state set is an array of 32-bit words, lowest bits first. Showing (25) is bit 25 of word 0;
// a state numbered 35 would be bit 3 of word 1. A failed call gives no words and so false, which
// means that waiting for a state to go also succeeds when the object itself has gone.
bool hasState(const Node &n, StateBit bit)
{
    const QDBusMessage reply = call(n, accessibleIface, QStringLiteral("GetState"));
    const auto words = qdbus_cast<QList<uint>>(reply.arguments().value(0));
    const int word = int(bit) / 32;
    return word < words.size() && (words.at(word) >> (int(bit) % 32)) & 1u;
}

// Where the object shows on the screen.
QRect extents(const Node &n)
{
    // The argument is the coordinate type and must be unsigned to match the method's signature. 0
    // asks for screen coordinates, so that the rectangles of a menu and its items can be compared.
    const QDBusMessage reply = call(n, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {0u});
    const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
    return QRect(x, y, w, h);
}

// Runs the named action of an object without waiting for its end: a
// command may open a modal dialog and answer only once it closes.
bool doAction(const Node &n, const QString &action)
{
    const QDBusMessage reply = call(n, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
    const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
    int index = -1;
    arg.beginArray();
    // DoAction takes the position in this array, so i counts every entry. With "ShowMenu" and
    // "Press" listed, asking for "press" gives 1. The loop reads on after a match, because the
    // array must be used up before endArray; the test of index keeps the first match.
    for (int i = 0; !arg.atEnd(); ++i) {
        QString actionName, description, keys;
        arg.beginStructure();
        arg >> actionName >> description >> keys;
        arg.endStructure();
        if (index < 0 && actionName.compare(action, Qt::CaseInsensitive) == 0)
            index = i;
    }
    arg.endArray();
    if (index < 0)
        return false;
    QDBusMessage m = QDBusMessage::createMethodCall(n.service, n.path, QStringLiteral("org.a11y.atspi.Action"),
                                                    QStringLiteral("DoAction"));
    m.setArguments({index});
    // The reply is dropped, so true means that the action exists and was requested, not that it
    // has been carried out. Callers wait for the visible effect themselves.
    a11y->bus.asyncCall(m, 5000);
    return true;
}

// Objects below n (n included) that pass the filter, depth first.
QList<Node> find(const Node &n, const std::function<bool(const Node &)> &wanted, int depth = 0)
{
    // An object is tested before its children, so a match comes ahead of matches inside it. A menu
    // bar can itself be found but is not entered, which is why menuNamed walks its items with
    // childrenOf. The depth limit of 30 ends the walk should the tree lead back into itself.
    QList<Node> found;
    if (wanted(n))
        found << n;
    // Closed menus are read where they are wanted, not on every walk.
    if (depth < 30 && role(n) != QLatin1String("menu bar"))
        for (const Node &c : childrenOf(n))
            found += find(c, wanted, depth + 1);
    return found;
}

// A null nameOf accepts any name, while an empty but non-null one would ask for an empty name. The
// role is compared first, so the name is requested only from objects of the right role. The whole
// tree is walked before the first match is taken.
Node findFirst(const Node &n, const QString &roleName, const QString &nameOf = QString())
{
    const QList<Node> all = find(n, [&](const Node &c) {
        return role(c) == roleName && (nameOf.isNull() || name(c) == nameOf);
    });
    return all.isEmpty() ? Node() : all.first();
}

// Runs the event loop between checks, so focus signals reach stateChanged during the wait. A plain
// sleep would hold them back.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Items as read: "-" for a separator, "!" before a disabled item, "*" before
// a checked one; only items that show. Items whose place is outside the
// menu's own go to misplaced.
QStringList readOpenMenu(const Node &menu, QStringList *misplaced)
{
    QStringList items;
    // The menu must be open by now, since its rectangle is the measure for every item. It is read
    // once, before the items.
    const QRect box = extents(menu);
    for (const Node &item : childrenOf(menu)) {
        if (!hasState(item, Visible))
            continue;
        const bool separator = role(item) == QLatin1String("separator");
        QString read = separator ? QStringLiteral("-") : name(item);
        // Marks are put in front one after the other, so an item both disabled and checked would
        // read "*!Name". Separators never get the "!".
        if (!separator && !hasState(item, Enabled))
            read.prepend(QLatin1Char('!'));
        if (hasState(item, Checked))
            read.prepend(QLatin1Char('*'));
        items << read;
        const QRect place = extents(item);
        // The whole rectangle has to lie inside the menu's; touching the edge is fine. QRect
        // counts a 0x0 rectangle as contained in nothing, so an item without a place is reported
        // too.
        if (!box.contains(place))
            *misplaced << QStringLiteral("%1 at %2,%3 %4x%5").arg(items.last()).arg(place.x()).arg(place.y())
                              .arg(place.width()).arg(place.height());
    }
    return items;
}

// Sends keys and clicks to whatever holds the keyboard or pointer, unlike doAction, which
// addresses one object. Trimming makes a printed window id usable as the next command's argument.
QString xdotool(const QStringList &args) { return QString::fromLatin1(XSession::run(QStringLiteral("xdotool"), args)).trimmed(); }

} // namespace

// One running program serves all the tests, and Qt Test runs them in the order of declaration.
// Each therefore closes the menu or dialog it opened. The check of the main window with its
// document has to come before menusReadAsShown, which closes that document and does not bring it
// back.
class tst_e2e_atspi : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    // Declared after root and so destroyed before it: the daemons are stopped before their folder
    // is removed.
    AccessibilityBus bus;
    // Stays null when initTestCase skips early; cleanupTestCase relies on that.
    QProcess *jotwell = nullptr;
    // The program's root object. Its children are the top-level windows, so dialogs are looked for
    // here and not under mainWindow.
    Node app;
    Node mainWindow;
    // Focus events: the path of each object that took the focus.
    QList<Node> focused;

    // The main window's menu bar and the menu under one of its items.
    Node menuBar() { return findFirst(mainWindow, QStringLiteral("menu bar")); }

    // A bar item holds its menu as its first child, and that menu can be read while closed.
    // *barItem is set only when the title is found; an item without children still sets it but
    // returns a null Node.
    Node menuNamed(const QString &title, Node *barItem)
    {
        for (const Node &item : childrenOf(menuBar())) {
            if (name(item) == title) {
                *barItem = item;
                return childrenOf(item).value(0);
            }
        }
        return Node();
    }

    // The titles of the menu bar, or the open menu's items, as read.
    QStringList readMenuBar(const QString &title, QStringList *misplaced, QString *why)
    {
        // Titles that the program hides are left out, so without a document the bar reads
        // "File|Options|Help".
        if (title.isEmpty()) {
            QStringList titles;
            for (const Node &item : childrenOf(menuBar()))
                if (hasState(item, Visible))
                    titles << name(item);
            return titles;
        }
        Node barItem;
        const Node menu = menuNamed(title, &barItem);
        if (menu.isNull()) {
            *why = QStringLiteral("no menu %1 on the bar").arg(title);
            return {};
        }
        // A screen reader reads the menu that shows: opened as the user opens it.
        if (!doAction(barItem, QStringLiteral("ShowMenu"))) {
            *why = QStringLiteral("the menu %1 cannot be opened").arg(title);
            return {};
        }
        // doAction does not wait, and the places of the items are compared with the menu's only
        // once it is on the screen.
        if (!waitFor([&] { return hasState(menu, Showing); })) {
            *why = QStringLiteral("the menu %1 did not open").arg(title);
            return {};
        }
        const QStringList items = readOpenMenu(menu, misplaced);
        // The items are already read, so the menu can go. It must be gone before the next row, or
        // that row's input would reach this popup.
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        if (!waitFor([&] { return !hasState(menu, Showing); })) {
            *why = QStringLiteral("the menu %1 stayed open").arg(title);
            return {};
        }
        return items;
    }

    // The document comes and goes through its File menu's Close.
    void closeDocument()
    {
        Node barItem;
        const Node file = menuNamed(QStringLiteral("File"), &barItem);
        Node close;
        // The name is compared whole, so "Close All" is not taken for "Close". The menu need not
        // be open for its items to be read or pressed.
        for (const Node &item : childrenOf(file))
            if (name(item) == QLatin1String("Close"))
                close = item;
        QVERIFY2(!close.isNull(), "no Close in the File menu");
        QVERIFY(doAction(close, QStringLiteral("Press")));
        // The editor's "text" object disappearing is the sign that the document has closed.
        QVERIFY2(waitFor([&] { return findFirst(mainWindow, QStringLiteral("text")).isNull(); }),
                 "the document stayed open");
    }

    // The editor is the object with the role "text" in the main window, so finding one means a
    // document is open.
    bool documentOpen() { return !findFirst(mainWindow, QStringLiteral("text")).isNull(); }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test function of the class.
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        QVERIFY(root.isValid());
        for (const char *d : {"home", "config", "runtime", "cache"})
            QVERIFY(QDir().mkpath(root.filePath(QLatin1String(d))));
        // A runtime folder is expected to belong to its owner alone, which is mode 0700.
        QFile::setPermissions(root.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home, settings and cache lie in the temporary folder, so the user's own settings cannot
        // change what the menus show, such as the checked Toolbar item.
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_CACHE_HOME", root.filePath("cache"));
        // The accessibility bus's socket goes here, apart from any other session's.
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("DISPLAY", session->display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        // The expected names are English, so the language is fixed whatever the machine's own is.
        env.insert("LANG", "C.UTF-8");
        env.insert("LANGUAGE", "en");
        env.remove("JOTWELL_HELP_DIR");
        a11y = &bus;
        QString why;
        // A machine without these services skips the tests instead of failing them.
        if (!bus.start(env, root.path(), &why))
            QSKIP(qPrintable(QStringLiteral("no accessibility bus: ") + why));

        // Focus events reach only listeners the registry knows.
        const Node registry{registryName, QStringLiteral("/org/a11y/atspi/registry")};
        // Registries differ in the signature they accept. The three-argument form is tried first
        // and, if it is refused, the event name alone.
        QDBusMessage listen = call(registry, QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"),
                                   {QStringLiteral("object:state-changed:focused"), QStringList(), QString()});
        if (listen.type() == QDBusMessage::ErrorMessage)
            listen = call(registry, QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"),
                          {QStringLiteral("object:state-changed:focused")});
        QVERIFY2(listen.type() == QDBusMessage::ReplyMessage, qPrintable(listen.errorMessage()));
        // Empty service and path match every sender and object, so focus changes from any program
        // arrive. The filtering is done in stateChanged.
        QVERIFY(bus.bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage))));

        QProcessEnvironment programEnv = bus.env;
        // Makes Qt publish its objects even though no screen reader has announced itself on this
        // session.
        programEnv.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        jotwell = session->spawn(QStringLiteral(JOTWELL_EXE), {}, programEnv);
        const qint64 pid = jotwell->processId();
        QString window;
        QVERIFY2(XSession::waitForMainWindow(pid, &window), "the program shows no window");

        // The program among the registry's applications, known by its pid.
        const Node desktop{registryName, QStringLiteral("/org/a11y/atspi/accessible/root")};
        // The window can be on the screen before the program has joined the accessibility bus, so
        // its entry is polled for. Applications are listed under their bus names; the bus daemon
        // is asked which process owns each, and a name that has gone in the meantime gives an
        // invalid reply and is passed over.
        QVERIFY2(waitFor(
                     [&] {
                         for (const Node &a : childrenOf(desktop)) {
                             const QDBusReply<uint> owner = bus.bus.interface()->servicePid(a.service);
                             if (owner.isValid() && owner.value() == uint(pid))
                                 app = a;
                         }
                         return !app.isNull();
                     },
                     15000),
                 "the program is not on the accessibility bus");
        // Both role and title must match, so another top-level window of the program is not taken
        // for the main one.
        QVERIFY2(waitFor(
                     [&] {
                         for (const Node &w : childrenOf(app))
                             if (role(w) == QLatin1String("frame") && name(w) == QLatin1String("Jotwell"))
                                 mainWindow = w;
                         return !mainWindow.isNull();
                     },
                     10000),
                 "no main window among the program's objects");
        // The first document is open at start.
        QVERIFY2(waitFor([&] { return documentOpen(); }, 10000), "no document in the main window");
    }

    void cleanupTestCase()
    {
        // Runs after a skipped start as well. The program gets five seconds to end on SIGTERM
        // before SIGKILL, and it is stopped before the buses it is connected to.
        if (jotwell && jotwell->state() != QProcess::NotRunning) {
            ::kill(pid_t(jotwell->processId()), SIGTERM);
            if (!jotwell->waitForFinished(5000)) {
                ::kill(pid_t(jotwell->processId()), SIGKILL);
                jotwell->waitForFinished(5000);
            }
        }
        bus.stop();
    }

    // Every object that takes the focus has a name to be spoken: in the main
    // window with its document, and in each dialog opened from its menu
    // item. The editor is named after its document.
    void focusableObjectsHaveNames_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("closeButton");
        // An empty dialog stands for the main window itself, with no menu item to press.
        QTest::newRow("main window with a document") << QString() << QString() << QString() << QString();
        QTest::newRow("Settings") << "Options" << "Settings" << "Jotwell Settings" << "Cancel";
        QTest::newRow("About") << "Help" << "About" << "About Jotwell" << "OK";
        QTest::newRow("Find") << "Search" << "Find" << "Find Text" << "Cancel";
        QTest::newRow("Replace") << "Search" << "Replace" << "Find & Replace Text" << "Cancel";
        // A window of its own, closed as a window is.
        QTest::newRow("Help") << "Help" << "Contents" << "Jotwell Help - Jotwell Overview" << QString();
    }

    void focusableObjectsHaveNames()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, dialog);
        QFETCH(QString, closeButton);
        // The object whose subtree is checked. While it still equals mainWindow, the wait below
        // counts the dialog as not yet found.
        Node top = mainWindow;
        if (!dialog.isEmpty()) {
            Node barItem;
            Node command;
            for (const Node &n : childrenOf(menuNamed(menu, &barItem)))
                if (name(n) == item)
                    command = n;
            QVERIFY2(!command.isNull(), qPrintable(QStringLiteral("no %1 in the %2 menu").arg(item, menu)));
            QVERIFY(doAction(command, QStringLiteral("Press")));
            QVERIFY2(waitFor(
                         [&] {
                             // Showing is required because a closed dialog may remain in the list
                             // as a hidden window; the check at the end of this test allows for
                             // the same.
                             for (const Node &w : childrenOf(app))
                                 if (name(w) == dialog && hasState(w, Showing))
                                     top = w;
                             return !(top == mainWindow);
                         },
                         10000),
                     qPrintable(QStringLiteral("no dialog %1 opened").arg(dialog)));
        }

        QStringList unnamed;
        QStringList editors;
        // find() does not enter the menu bar, so menu items are not part of this check;
        // menusReadAsShown covers them.
        const QList<Node> focusable = find(top, [](const Node &n) { return hasState(n, Focusable); });
        QVERIFY2(!focusable.isEmpty(), "nothing takes the focus");
        for (const Node &n : focusable) {
            // Trimmed, so a name made of blanks counts as no name.
            const QString spoken = name(n).trimmed();
            // An object without a name can be told only by its role and its parent's, so the
            // report reads like "push button in dialog".
            if (spoken.isEmpty())
                unnamed << QStringLiteral("%1 in %2").arg(role(n), role(parentOf(n)));
            if (role(n) == QLatin1String("text"))
                editors << spoken;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));

        if (dialog.isEmpty()) {
            // Comparing the whole list also demands that the main window has exactly one editor.
            // The same title stands in the Window menu's expected items.
            QCOMPARE(editors, QStringList{QStringLiteral("Untitled:1")});
        } else {
            if (closeButton.isEmpty()) {
                // The title is used as a pattern anchored at both ends, so a longer title that
                // merely contains it does not match.
                const QString window = XSession::waitForWindow(jotwell->processId(), QLatin1Char('^') + dialog + QLatin1Char('$'));
                QVERIFY2(!window.isEmpty(), "the window is not on the screen");
                // --sync waits until the window is active. Without it Alt+F4 could reach the main
                // window and end the program.
                xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
                xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
            } else {
                const Node close = findFirst(top, QStringLiteral("push button"), closeButton);
                QVERIFY2(!close.isNull(), qPrintable(QStringLiteral("no %1 button").arg(closeButton)));
                QVERIFY(doAction(close, QStringLiteral("Press")));
            }
            // A closed window may either leave the program's objects or stay among them hidden;
            // both count as closed.
            QVERIFY2(waitFor([&] { return !childrenOf(app).contains(top) || !hasState(top, Showing); }),
                     "the window stayed open");
        }
    }

    // Each menu of the bar, opened, reads its own items in their order and
    // with their state, each in the menu's place on the screen; with a
    // document open, then with none.
    void menusReadAsShown_data()
    {
        // Rows with a document come first, because the first row without one closes it and nothing
        // opens another. An empty menu stands for the bar itself.
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("items");

        QTest::newRow("bar, document") << true << QString() << "File|Edit|Insert|Search|Options|Window|Help";
        // Expected items use readOpenMenu's notation joined with "|": "!Save" is disabled, "-" is
        // a separator, and "*Toolbar" further down is checked. The File menu differs with and
        // without a document, as "Open..." against "Open" shows.
        QTest::newRow("File, document")
            << true << "File"
            << "New|Open...|Close|Close All|-|!Save|Save As...|Save All|-|Print|-|!Recent File|-|Exit";
        QTest::newRow("Edit, document") << true << "Edit" << "Undo|-|Cut|Copy|!Paste|Delete|-|Select All";
        QTest::newRow("Insert, document") << true << "Insert" << "Date/Time|Insert File";
        QTest::newRow("Search, document") << true << "Search" << "Find|Find Next|-|Replace";
        QTest::newRow("Options, document")
            << true << "Options" << "*Toolbar|*Status Bar|Clip Grab Disabled|Clear Clipboard|-|Set Font|Settings";
        QTest::newRow("Window, document")
            << true << "Window" << "Cascade|Tile Horizontal|Tile Vertical|Arrange Icons|-|*1 Untitled:1";
        QTest::newRow("Help, document") << true << "Help" << "Contents|Index|-|About";

        QTest::newRow("bar, none") << false << QString() << "File|Options|Help";
        QTest::newRow("File, none") << false << "File" << "New|Open|-|!Recent File|-|Exit";
        QTest::newRow("Options, none")
            << false << "Options" << "*Toolbar|*Status Bar|Clip Grab Disabled|Clear Clipboard|-|Settings";
        QTest::newRow("Help, none") << false << "Help" << "Contents|Index|-|About";
    }

    void menusReadAsShown()
    {
        QFETCH(bool, withDocument);
        QFETCH(QString, menu);
        QFETCH(QString, items);
        // Closes the document at the first row that wants none; later rows find it already closed.
        if (!withDocument && documentOpen())
            closeDocument();
        // A failed check inside closeDocument returns only from that helper, so the state is
        // confirmed here before anything is read.
        QCOMPARE(documentOpen(), withDocument);

        QStringList misplaced;
        QString why;
        const QStringList read = readMenuBar(menu, &misplaced, &why);
        // On failure readMenuBar returns an empty list, so its reason is reported before the
        // comparison would hide it.
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(read.join(QLatin1Char('|')), items);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral(", "))));
    }

    // The tray icon's menu, opened with a right click: its items are its own
    // and show inside it, not where the same commands show in other menus.
    void trayMenuReadsItsOwnItems()
    {
        // The icon is the program's small window embedded in the tray host.
        QPoint icon;
        // xdotool prints position and size on separate lines, so the dot has to match line breaks
        // too. "Position: 1000,740" with "Geometry: 24x24" gives a click at 1012,752, the middle
        // of the icon.
        const QRegularExpression geometry(QStringLiteral("Position: (\\d+),(\\d+).*Geometry: (\\d+)x(\\d+)"),
                                          QRegularExpression::DotMatchesEverythingOption);
        waitFor(
            [&] {
                const QStringList windows = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--pid"), QString::number(jotwell->processId()),
                                                     QString()})
                                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                for (const QString &w : windows) {
                    // Size tells the icon from the program's other windows: at most 48 pixels each
                    // way. Without a match both numbers read as 0 and would pass that limit, hence
                    // the test of hasMatch(). The point 0,0 stands for "not found".
                    const QRegularExpressionMatch m = geometry.match(xdotool({QStringLiteral("getwindowgeometry"), w}));
                    const int width = m.captured(3).toInt();
                    const int height = m.captured(4).toInt();
                    if (m.hasMatch() && width <= 48 && height <= 48)
                        icon = QPoint(m.captured(1).toInt() + width / 2, m.captured(2).toInt() + height / 2);
                }
                return !icon.isNull();
            },
            10000);
        QVERIFY2(!icon.isNull(), "no tray icon on the screen");

        // Focus changes recorded by earlier tests must not be taken for this menu's.
        focused.clear();
        xdotool({QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
        // The first item takes the focus as the user moves onto it.
        Node menu;
        // The tray menu hangs under no bar item, so it is found through the item that takes the
        // focus. The first Down may come before the menu is open, so it is repeated up to ten
        // times, each round lasting about a second at most. A later Down may land on another item,
        // but the parent is the same.
        for (int attempt = 0; attempt < 10 && menu.isNull(); ++attempt) {
            QTest::qWait(300);
            xdotool({QStringLiteral("key"), QStringLiteral("Down")});
            waitFor(
                [&] {
                    // Focus left behind by the menu bar is not the tray's.
                    for (const Node &n : std::as_const(focused)) {
                        // A focused menu item counts only if its parent is a popup menu now on the
                        // screen. The calls made here block without running the event loop, so the
                        // list cannot grow while it is walked.
                        const Node parent = role(n) == QLatin1String("menu item") ? parentOf(n) : Node();
                        if (!parent.isNull() && role(parent) == QLatin1String("popup menu") && hasState(parent, Showing))
                            menu = parent;
                    }
                    return !menu.isNull();
                },
                700);
        }
        QVERIFY2(!menu.isNull(), "no item of the tray menu took the focus");
        QVERIFY(hasState(menu, Showing));
        QStringList misplaced;
        const QStringList read = readOpenMenu(menu, &misplaced);
        QCOMPARE(read.join(QLatin1Char('|')), QStringLiteral("Show Jotwell|-|Enable Clip Grab|Settings|-|About|-|Exit"));
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral(", "))));
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY2(waitFor([&] { return !hasState(menu, Showing); }), "the tray menu stayed open");
    }

public slots:
    // Qt Test would run a private slot as a test, so this one is public. The first argument is the
    // state's name, the second is 1 when it is gained and 0 when lost; losses are ignored. Sender
    // and path of the signal together make the Node.
    void stateChanged(const QDBusMessage &m)
    {
        if (m.arguments().value(0).toString() == QLatin1String("focused") && m.arguments().value(1).toInt() == 1)
            focused << Node{m.service(), m.path()};
    }
};

JOTWELL_E2E_PROCESS_MAIN(tst_e2e_atspi, session, noX)

#include "tst_e2e_atspi.moc"
