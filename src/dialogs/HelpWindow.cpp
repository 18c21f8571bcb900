/*
 * Shows the help topics in a window with contents, index and search tabs beside a browser.
 * install() registers a handler that creates the one window at the first request and passes
 * requests on to showRequest(). The constructor opens a private, writable copy of the help
 * collection, builds the widgets from that engine and then loads the start page; the order
 * matters, because buildUi() uses m_engine and connects the signals the first page sets off.
 * Contents entries, index entries and search hits end in the browser's setSource(), whose
 * sourceChanged signal updates the topic, the title and the contents selection.
 */
#include "HelpWindow.h"

#include "platform/AppInfo.h"
#include "platform/HelpRequest.h"
#include "platform/Prompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const char kNamespace[] = "org.jotwell.help";
const char kQchName[] = "jotwell.qch";
const char kCollectionName[] = "jotwell.qhc";
const char kStartPage[] = "overview.html";

// The topic behind each help context the program's dialogs ask for.
struct ContextTopic {
    int context;
    const char *page;
};
const ContextTopic kContextTopics[] = {
    {65, "settings-open.html"},
    {66, "settings-save.html"},
    {67, "settings-backup.html"},
    {68, "settings-clipboard.html"},
    {70, "open.html"},
    {71, "insert-file.html"},
    {72, "save.html"},
    {73, "find.html"},
    {74, "find-replace.html"},
};

QUrl pageUrl(const QString &page)
{
    // The host is the help namespace and "doc" the virtual folder; both must match what the topics
    // file was built with, or fileData() finds no page.
    return QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(QLatin1String(kNamespace), page));
}

bool holdsHelp(const QString &dir)
{
    // A folder counts only with both files in it; one alone is passed over.
    return QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(kQchName))
        && QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(kCollectionName));
}

// Pages and their style sheet and pictures come out of the help collection.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine *engine, QWidget *parent) : QTextBrowser(parent), m_engine(engine) {}

    // QTextBrowser calls this for the page itself and for what the page refers to, so one override
    // serves them all. Other schemes keep the normal handling.
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (name.scheme() == QLatin1String("qthelp"))
            return m_engine->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    // Not owned: HelpWindow's destructor deletes it before the browser, a child widget, goes.
    QHelpEngine *m_engine;
};

// The pointer clears itself when the window is destroyed, and the next request then makes a new
// one.
QPointer<HelpWindow> &theWindow()
{
    static QPointer<HelpWindow> w;
    return w;
}

} // namespace

HelpWindow::HelpWindow(const QString &helpDir, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("helpWindow"));
    openCollection(helpDir);
    // Runs even when the collection did not open; install() asks isReady() and drops such a
    // window.
    buildUi();
    showPage(QLatin1String(kStartPage));
}

HelpWindow::~HelpWindow()
{
    // Before a temporary collection goes; it was the first child, and so the
    // first to go, anyway.
    delete m_engine;
}

QString HelpWindow::helpDirectory()
{
    // A folder named by the variable is final: if the help files are not in it the result is
    // empty, and the usual places are not tried.
    const QString forced = qEnvironmentVariable("JOTWELL_HELP_DIR");
    if (!forced.isEmpty())
        return holdsHelp(forced) ? QDir(forced).absolutePath() : QString();
    const QDir exeDir(QCoreApplication::applicationDirPath());
    // Both are relative to the executable's folder, not the working directory: a program in
    // /usr/bin looks in /usr/share/jotwell/help first, then in /usr/bin/help.
    for (const QString &candidate : {QStringLiteral("../share/jotwell/help"), QStringLiteral("help")}) {
        const QString dir = QDir::cleanPath(exeDir.absoluteFilePath(candidate));
        if (holdsHelp(dir))
            return dir;
    }
    return QString();
}

QString HelpWindow::pageForContext(int context)
{
    // Context 73 gives find.html; a number missing from the table, such as 69, gets the start
    // page.
    for (const ContextTopic &t : kContextTopics)
        if (t.context == context)
            return QLatin1String(t.page);
    return QLatin1String(kStartPage);
}

bool HelpWindow::preparePrivateCollection(const QString &qchFile, const QString &collectionFile)
{
    // The namespace is read from the topics file itself and comes back empty when that is no
    // readable help file.
    const QString ns = QHelpEngineCore::namespaceName(qchFile);
    if (ns.isEmpty() || !QDir().mkpath(QFileInfo(collectionFile).absolutePath()))
        return false;
    // Start from the shipped collection, so whatever it carries besides the
    // topics comes along; the copy is the user's to write.
    const QString shipped = QFileInfo(qchFile).absolutePath() + QLatin1Char('/') + QLatin1String(kCollectionName);
    // An existing copy is kept. QFile::copy() takes the permissions along, so a copy of a
    // read-only installed file has to be made writable before the engine opens it.
    if (!QFileInfo::exists(collectionFile) && QFileInfo::exists(shipped) && QFile::copy(shipped, collectionFile))
        QFile::setPermissions(collectionFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Local to this call, so it is gone before openCollection() opens the same file with the full
    // engine. Write access has to be asked for before setupData(), which opens the collection.
    QHelpEngineCore core(collectionFile);
    core.setReadOnly(false);
    if (!core.setupData())
        return false;
    // Registration is skipped only when the same file is registered and is no newer than the
    // collection: topics from 10:00 with a collection written at 12:00 stay, topics from 14:00 are
    // registered again.
    const QFileInfo wanted(qchFile);
    const QString registered = core.documentationFileName(ns);
    // A newer program brings newer topics: register them again. The copied
    // collection names its topics relative to itself: they are registered
    // again by their full name.
    if (!registered.isEmpty() && QFileInfo(registered) == wanted
        && wanted.lastModified() <= QFileInfo(collectionFile).lastModified())
        return true;
    // A namespace can be registered only once, so the old entry has to go first.
    if (!registered.isEmpty())
        core.unregisterDocumentation(ns);
    return core.registerDocumentation(wanted.absoluteFilePath());
}

void HelpWindow::openCollection(const QString &helpDir)
{
    // The help engine writes into the collection it opens and its search
    // index beside it. The installed help folder is never written, not even
    // by root (the package's files would change under dpkg): every user
    // works on a copy in the cache folder, or for this run in a temporary one.
    const QString qch = helpDir + QLatin1Char('/') + QLatin1String(kQchName);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QString collection = cache + QStringLiteral("/help/") + QLatin1String(kCollectionName);
    // The cache folder is tried first. If it is missing or cannot be prepared, a temporary folder
    // takes its place, and if that fails too the path stays empty.
    if (cache.isEmpty() || !preparePrivateCollection(qch, collection)) {
        // Held as a member because the folder is removed with the object, while the engine needs
        // it as long as the window lives.
        m_scratch = std::make_unique<QTemporaryDir>();
        collection = m_scratch->isValid() ? m_scratch->filePath(QLatin1String(kCollectionName)) : QString();
        if (!collection.isEmpty() && !preparePrivateCollection(qch, collection))
            collection.clear();
    }
    // Created even for an empty path, since buildUi() takes its widgets from the engine.
    m_engine = new QHelpEngine(collection, this);
    m_engine->setUsesFilterEngine(true);
    // Opening the collection is not enough: the start page must also yield content, so a
    // collection without its topics counts as not ready.
    m_ready = !collection.isEmpty() && m_engine->setupData()
        && !m_engine->fileData(pageUrl(QLatin1String(kStartPage))).isEmpty();
    if (!m_ready)
        return;
    // Connected before indexing is scheduled, so that its end is not missed.
    connect(m_engine->searchEngine(), &QHelpSearchEngine::indexingFinished, this, [this] { m_searchIndexed = true; });
    m_engine->searchEngine()->scheduleIndexDocumentation();
}

QString HelpWindow::collectionFile() const { return m_engine->collectionFile(); }

void HelpWindow::buildUi()
{
    resize(880, 620);
    setWindowIcon(QIcon(QStringLiteral(":/icons/jotwell.png")));

    m_browser = new HelpBrowser(m_engine, this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // The browser would hand qthelp links to the desktop as well: every link
    // comes to followLink() instead.
    m_browser->setOpenLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);

    m_contents = m_engine->contentWidget();
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_contents->setHeaderHidden(true);

    auto *indexPage = new QWidget;
    auto *indexLayout = new QVBoxLayout(indexPage);
    auto *lookFor = new QLabel(tr("&Look for:"), indexPage);
    m_indexFilter = new QLineEdit(indexPage);
    m_indexFilter->setObjectName(QStringLiteral("helpIndexFilter"));
    m_indexFilter->setClearButtonEnabled(true);
    lookFor->setBuddy(m_indexFilter);
    m_index = m_engine->indexWidget();
    m_index->setObjectName(QStringLiteral("helpIndex"));
    indexLayout->addWidget(lookFor);
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(m_index);

    QHelpSearchEngine *search = m_engine->searchEngine();
    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    m_searchQuery = search->queryWidget();
    m_searchResults = search->resultWidget();
    searchLayout->addWidget(m_searchQuery);
    searchLayout->addWidget(m_searchResults, 1);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("helpTabs"));
    // The order of the tabs must match the Tab values, which setCurrentIndex() and currentTab()
    // use as positions.
    m_tabs->addTab(m_contents, tr("&Contents"));
    m_tabs->addTab(indexPage, tr("&Index"));
    m_tabs->addTab(searchPage, tr("&Search"));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    // Extra width goes to the browser. The starting sizes, 260 and 620, add up to the window's
    // 880.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 620});
    setCentralWidget(splitter);

    QToolBar *bar = addToolBar(tr("Navigation"));
    bar->setObjectName(QStringLiteral("helpNavigation"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("&Back"),
                                   m_browser, &QTextBrowser::backward);
    back->setShortcut(QKeySequence::Back);
    // Back and Forward start disabled, as there is no history yet; the browser's signals below
    // switch them.
    back->setEnabled(false);
    QAction *forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("&Forward"),
                                      m_browser, &QTextBrowser::forward);
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("&Home"), this,
                   &HelpWindow::showContents);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    // Only after all the widgets exist, because it searches the window's children for them.
    nameControls();

    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::onTopicChanged);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    const auto show = [this](const QUrl &url) { m_browser->setSource(url); };
    connect(m_contents, &QHelpContentWidget::linkActivated, this, show);
    // The contents are built in the background and may arrive after the first page is shown, when
    // syncContents() found no entry to select; this repeats it.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, this, &HelpWindow::syncContents);
    connect(m_index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &doc, const QString &) { m_browser->setSource(doc.url); });
    // Every keyword has one topic; should one get more, the first is shown.
    connect(m_index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink> &docs, const QString &) {
                if (!docs.isEmpty())
                    m_browser->setSource(docs.constFirst().url);
            });
    connect(m_indexFilter, &QLineEdit::textChanged, m_index,
            [this](const QString &text) { m_index->filterIndices(text); });
    // Enter in the filter field opens the current index entry without a move to the list.
    connect(m_indexFilter, &QLineEdit::returnPressed, m_index, &QHelpIndexWidget::activateCurrentItem);
    connect(m_searchQuery, &QHelpSearchQueryWidget::search, search,
            [this, search] { search->search(m_searchQuery->searchInput()); });
    connect(m_searchResults, &QHelpSearchResultWidget::requestShowLink, this, show);
}

void HelpWindow::nameControls()
{
    // Drops the mnemonic mark from a caption: "&Contents" becomes "Contents". Of a doubled mark
    // only the second is removed, so "A && B" reads "A & B".
    const auto plain = [](QString caption) { return caption.remove(QRegularExpression(QStringLiteral("&(?!&)"))); };
    // The page is read under its topic, as the window is titled.
    m_browser->setAccessibleName(windowTitle());
    connect(this, &QWidget::windowTitleChanged, m_browser, &QWidget::setAccessibleName);
    m_tabs->setAccessibleName(tr("Topics"));
    m_contents->setAccessibleName(plain(tr("&Contents")));
    m_index->setAccessibleName(plain(tr("&Index")));
    // The help engine's search widgets name neither their field nor their
    // result list; their arrow buttons carry a tool tip only.
    if (auto *field = m_searchQuery->findChild<QLineEdit *>()) {
        if (auto *label = m_searchQuery->findChild<QLabel *>())
            label->setBuddy(field);
        else
            field->setAccessibleName(plain(tr("&Search")));
    }
    if (auto *results = m_searchResults->findChild<QTextBrowser *>())
        results->setAccessibleName(tr("Search Results"));
    // The result pages' arrows, left to right, show an icon and nothing else.
    const QList<QToolButton *> pages = m_searchResults->findChildren<QToolButton *>();
    const QStringList pageNames{tr("First Results Page"), tr("Previous Results Page"), tr("Next Results Page"),
                                tr("Last Results Page")};
    // Stops at the shorter list, should the widget have more or fewer buttons than there are
    // names.
    for (int i = 0; i < pages.size() && i < pageNames.size(); ++i) {
        pages.at(i)->setAccessibleName(pageNames.at(i));
        pages.at(i)->setToolTip(pageNames.at(i));
    }
    // Comes last, so names given above are kept: only focusable buttons with neither text nor name
    // borrow their tool tip.
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        if (b->focusPolicy() != Qt::NoFocus && b->text().isEmpty() && b->accessibleName().isEmpty())
            b->setAccessibleName(b->toolTip());
}

void HelpWindow::showRequest(int command, int context)
{
    switch (command) {
    case HelpRequest::ShowContents: showContents(); break;
    case HelpRequest::ShowIndex: showIndex(); break;
    // Any other command is taken as a request for a context's topic.
    default: showContext(context); break;
    }
}

void HelpWindow::showContext(int context)
{
    // The tab in front stays as it is, unlike in showContents() and showIndex().
    showPage(pageForContext(context));
    bringForward();
}

void HelpWindow::showContents()
{
    m_tabs->setCurrentIndex(ContentsTab);
    showPage(QLatin1String(kStartPage));
    bringForward();
}

void HelpWindow::showIndex(const QString &keyword)
{
    m_tabs->setCurrentIndex(IndexTab);
    m_indexFilter->setText(keyword);
    // setText() sends no textChanged when the field already holds the keyword, so the filter is
    // applied here as well.
    m_index->filterIndices(keyword);
    bringForward();
    // After bringForward(), so that the focus goes to a window already shown.
    m_indexFilter->setFocus();
}

void HelpWindow::showPage(const QString &page) { m_browser->setSource(pageUrl(page)); }

void HelpWindow::followLink(const QUrl &url)
{
    // The browser hands links over already resolved against the page shown.
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("qthelp"))
        m_browser->setSource(url);
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
    // Anything else (a local file, an unknown scheme) is neither help nor the web.
}

QUrl HelpWindow::topic() const { return m_topic; }

QString HelpWindow::topicTitle() const { return m_browser->documentTitle(); }

// Relies on the order in which buildUi() adds the tabs.
HelpWindow::Tab HelpWindow::currentTab() const { return static_cast<Tab>(m_tabs->currentIndex()); }

void HelpWindow::onTopicChanged(const QUrl &url)
{
    // The browser's own source() still names the previous page here.
    m_topic = url;
    setWindowTitle(tr("%1 Help - %2").arg(AppInfo::title(), topicTitle()));
    syncContents();
    emit topicChanged();
}

void HelpWindow::syncContents()
{
    // Invalid for a page without a contents entry, or while the contents are not built yet; the
    // selection then stays where it was.
    const QModelIndex at = m_contents->indexOf(m_topic);
    if (!at.isValid())
        return;
    // Opens each parent, so that the entry is visible when selected. Selecting does not activate
    // it, so the page is not loaded again.
    for (QModelIndex up = at.parent(); up.isValid(); up = up.parent())
        m_contents->expand(up);
    m_contents->setCurrentIndex(at);
}

void HelpWindow::bringForward()
{
    // Asked from a modal dialog (Find, Settings) the window must still take
    // input: as that dialog's transient it is not blocked by it.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && modal->windowHandle()) {
        // Called for its side effect: it creates the native window, without which windowHandle()
        // is null before the first show.
        winId();
        windowHandle()->setTransientParent(modal->windowHandle());
    }
    // show() alone would leave a minimized window minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void HelpWindow::install()
{
    // Only registers the handler; the help folder is looked for when help is first asked for, so a
    // start without the help files shows no message.
    HelpRequest::setHandler([](int command, int context) {
        QPointer<HelpWindow> &w = theWindow();
        if (!w) {
            const QString dir = helpDirectory();
            auto *made = dir.isEmpty() ? nullptr : new HelpWindow(dir);
            if (!made || !made->isReady()) {
                // Also reached with a null pointer when no folder was found. The shared pointer
                // stays empty, so the next request tries again.
                delete made;
                Prompt::message(tr("The help files could not be found."), Prompt::Icon::Warning);
                return;
            }
            w = made;
            // The window has no parent to delete it. Going as the application quits also removes a
            // temporary collection folder.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, &QObject::deleteLater);
        }
        w->showRequest(command, context);
    });
}
