#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/AppActions.h"
#include "app/MainWindow.h"
#include "dialogs/HelpWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/HelpRequest.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDirIterator>
#include <QDialog>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

const QString kNamespace = QStringLiteral("org.jotwell.help");

QString buildHelpDir() { return QFileInfo(QStringLiteral(JOTWELL_BUILD_HELP_DIR)).canonicalFilePath(); }

// Every page of the collection, by file name.
QStringList pagesOf(QHelpEngine *engine)
{
    QStringList pages;
    for (const QUrl &u : engine->files(kNamespace, QStringList(), QStringLiteral("html")))
        pages << u.fileName();
    pages.sort();
    return pages;
}

void collectContents(QHelpContentModel *model, const QModelIndex &parent, QSet<QString> *pages)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex at = model->index(row, 0, parent);
        if (QHelpContentItem *item = model->contentItemAt(at))
            pages->insert(item->url().fileName());
        collectContents(model, at, pages);
    }
}

// The contents and the index are made in a thread of their own.
bool waitForModels(HelpWindow &w)
{
    QHelpContentModel *contents = w.engine()->contentModel();
    QHelpIndexModel *index = w.engine()->indexModel();
    return QTest::qWaitFor([&] {
        return !contents->isCreatingContents() && contents->rowCount() > 0 && !index->isCreatingIndex()
            && index->rowCount() > 0;
    }, 10000);
}

// The one help window the handler made (the suite's own window aside).
HelpWindow *installedWindow(const HelpWindow *own)
{
    HelpWindow *found = nullptr;
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<HelpWindow *>(w); h && h != own) {
            found = h;
            ++count;
        }
    return count == 1 ? found : nullptr;
}

// Where the link to href sits in the browser's page, scrolled into view; a
// null point when the page has no such link.
QPoint linkPoint(QTextBrowser *browser, const QString &href)
{
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment part = it.fragment();
            if (!part.charFormat().isAnchor() || part.charFormat().anchorHref() != href || part.length() < 2)
                continue;
            QTextCursor inside(browser->document());
            inside.setPosition(part.position() + part.length() / 2);
            browser->setTextCursor(inside);
            browser->ensureCursorVisible();
            return browser->cursorRect(inside).center();
        }
    return QPoint();
}

} // namespace

// Stands in for the desktop's browser and mail program while it lives: every
// address the program hands to the desktop ends up in opened.
class DesktopStandIn : public QObject {
    Q_OBJECT
public:
    DesktopStandIn()
    {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "openUrl");
    }
    ~DesktopStandIn() override
    {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl &url) { opened << url; }

private:
    static QStringList schemes() { return {"qthelp", "http", "https", "mailto", "file"}; }
};

class tst_helpwindow : public QObject {
    Q_OBJECT

    std::unique_ptr<HelpWindow> window;

private slots:
    void initTestCase()
    {
        qunsetenv("JOTWELL_HELP_DIR");
        QVERIFY2(!buildHelpDir().isEmpty(), "the help collection was not built");
        window = std::make_unique<HelpWindow>(HelpWindow::helpDirectory());
        QVERIFY2(window->isReady(), "the help collection does not open");
    }

    void cleanupTestCase() { window.reset(); }

    // The test programs sit in build/tests, the program in build/src: both
    // find build/share/jotwell/help; an override wins when it holds the files.
    void helpFilesAreFoundFromTheBuildTree()
    {
        QCOMPARE(QFileInfo(HelpWindow::helpDirectory()).canonicalFilePath(), buildHelpDir());
        // The collection opened is the user's copy, not the one in the help folder.
        QCOMPARE(QFileInfo(window->collectionFile()).canonicalFilePath(),
                 QFileInfo(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                           + QStringLiteral("/help/jotwell.qhc")).canonicalFilePath());

        QTemporaryDir elsewhere;
        qputenv("JOTWELL_HELP_DIR", elsewhere.path().toLocal8Bit());
        QCOMPARE(HelpWindow::helpDirectory(), QString());
        for (const char *f : {"jotwell.qch", "jotwell.qhc"})
            QVERIFY(QFile::copy(buildHelpDir() + QLatin1Char('/') + QLatin1String(f), elsewhere.filePath(QLatin1String(f))));
        QCOMPARE(HelpWindow::helpDirectory(), QDir(elsewhere.path()).absolutePath());
        qunsetenv("JOTWELL_HELP_DIR");
    }

    void contextOpensItsTopic_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("settings open") << 65 << "settings-open.html" << "Settings: Open";
        QTest::newRow("settings save") << 66 << "settings-save.html" << "Settings: Save";
        QTest::newRow("settings backup") << 67 << "settings-backup.html" << "Settings: Backup";
        QTest::newRow("settings clipboard") << 68 << "settings-clipboard.html" << "Settings: Clipboard";
        QTest::newRow("open") << 70 << "open.html" << "Open Text File";
        QTest::newRow("insert file") << 71 << "insert-file.html" << "Insert Text File";
        QTest::newRow("save") << 72 << "save.html" << "Save Text File";
        QTest::newRow("find") << 73 << "find.html" << "Find Text";
        QTest::newRow("find and replace") << 74 << "find-replace.html" << "Find & Replace Text";
        QTest::newRow("unknown context") << 69 << "overview.html" << "Jotwell Overview";
    }

    void contextOpensItsTopic()
    {
        QFETCH(int, context);
        QFETCH(QString, page);
        QFETCH(QString, title);
        window->showRequest(1, 0);   // somewhere else first
        window->showRequest(1, context);
        QCOMPARE(window->topic().fileName(), page);
        QCOMPARE(window->topicTitle(), title);
        QCOMPARE(window->windowTitle(), QStringLiteral("Jotwell Help - ") + title);
        QVERIFY(window->isVisible());
        // The page's body came from the collection, not an empty document.
        QVERIFY(window->findChild<QTextBrowser *>()->toPlainText().contains(title));
    }

    // The shared style sheet reaches the page (headings in the help's own blue).
    void pagesUseTheStyleSheet()
    {
        window->showRequest(1, 73);
        QTextDocument *page = window->findChild<QTextBrowser *>()->document();
        const QTextBlock heading = page->firstBlock();
        QCOMPARE(heading.text().trimmed(), QStringLiteral("Find Text"));
        QCOMPARE(heading.begin().fragment().charFormat().foreground().color(), QColor(QStringLiteral("#1f3f6f")));
    }

    void contentsAndIndexCommands()
    {
        window->showRequest(1, 73);
        window->showRequest(257, 0);
        QCOMPARE(window->currentTab(), HelpWindow::IndexTab);
        QCOMPARE(window->indexFilter()->text(), QString());

        window->indexFilter()->setText(QStringLiteral("backup"));
        window->showRequest(257, 0);
        QCOMPARE(window->indexFilter()->text(), QString());   // the whole index again

        window->showRequest(15, 0);
        QCOMPARE(window->currentTab(), HelpWindow::ContentsTab);
        QCOMPARE(window->topic().fileName(), QStringLiteral("overview.html"));
    }

    // Every page is in the contents and has at least one keyword in the index.
    void contentsAndIndexCoverEveryPage()
    {
        const QStringList pages = pagesOf(window->engine());
        QVERIFY2(pages.size() >= 20, qPrintable(pages.join(QLatin1Char(' '))));

        QSet<QString> inContents;
        QVERIFY(waitForModels(*window));
        collectContents(window->engine()->contentModel(), QModelIndex(), &inContents);
        QSet<QString> withKeyword;
        QHelpIndexModel *index = window->engine()->indexModel();
        for (int row = 0; row < index->rowCount(); ++row)
            for (const QHelpLink &l : window->engine()->documentsForKeyword(index->data(index->index(row, 0)).toString()))
                withKeyword.insert(l.url.fileName());
        for (const QString &page : pages) {
            QVERIFY2(inContents.contains(page), qPrintable(page + QStringLiteral(" is not in the contents")));
            QVERIFY2(withKeyword.contains(page), qPrintable(page + QStringLiteral(" has no keyword")));
        }
    }

    // Links between topics, and the style sheet, resolve inside the collection.
    void everyLinkResolves()
    {
        const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#]+)"));
        for (const QString &page : pagesOf(window->engine())) {
            const QUrl base(QStringLiteral("qthelp://org.jotwell.help/doc/") + page);
            const QString html = QString::fromUtf8(window->engine()->fileData(base));
            for (auto m = link.globalMatch(html); m.hasNext();) {
                const QUrl target = base.resolved(QUrl(m.next().captured(1)));
                QVERIFY2(!window->engine()->fileData(target).isEmpty(),
                         qPrintable(page + QStringLiteral(" links to missing ") + target.toString()));
            }
        }
    }

    void indexFilterAndReturnShowTheTopic()
    {
        window->showIndex();
        QVERIFY(waitForModels(*window));
        QTest::keyClicks(window->indexFilter(), QStringLiteral("Default Backup"));
        QTest::keyClick(window->indexFilter(), Qt::Key_Return);
        QCOMPARE(window->topic().fileName(), QStringLiteral("settings-backup.html"));
        // The contents follow the topic shown.
        QCOMPARE(window->contentsWidget()->currentIndex(), window->contentsWidget()->indexOf(window->topic()));
    }

    // Tab goes round the window, the search field of the Search page on the
    // way, from the tab strip and from the page shown (whose links take Tab
    // only while one of them has the focus).
    void tabReachesTheSearchField_data()
    {
        QTest::addColumn<bool>("fromPage");
        QTest::newRow("from the tab strip") << false;
        QTest::newRow("from the page") << true;
    }

    void tabReachesTheSearchField()
    {
        QFETCH(bool, fromPage);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("helpTabs"));
        QVERIFY(tabs);
        tabs->setCurrentIndex(2);
        QWidget *start = fromPage ? static_cast<QWidget *>(window->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"))) : tabs->tabBar();
        QVERIFY(start);
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        QLineEdit *input = window->searchQueryWidget()->findChild<QLineEdit *>();
        QVERIFY(input);
        QStringList path;
        for (int i = 0; i < 200 && QApplication::focusWidget() != input; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            path << QString::fromLatin1(QApplication::focusWidget()->metaObject()->className());
        }
        QVERIFY2(QApplication::focusWidget() == input, qPrintable(path.join(QStringLiteral(" > "))));
    }

    void searchFindsAWord_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("page");
        QTest::newRow("password") << "password" << "overview.html";
        QTest::newRow("overwrite") << "overwrite" << "save.html";
        QTest::newRow("wrap") << "wrap" << "find.html";
    }

    void searchFindsAWord()
    {
        QFETCH(QString, words);
        QFETCH(QString, page);
        QHelpSearchEngine *search = window->engine()->searchEngine();
        QTRY_VERIFY_WITH_TIMEOUT(window->isSearchIndexed(), 20000);

        QSignalSpy finished(search, &QHelpSearchEngine::searchingFinished);
        window->searchQueryWidget()->setSearchInput(words);
        QLineEdit *input = window->searchQueryWidget()->findChild<QLineEdit *>();
        QVERIFY(input);
        QTest::keyClick(input, Qt::Key_Return);   // the query widget's own search
        QVERIFY(finished.wait(10000));
        QStringList found;
        for (const QHelpSearchResult &r : search->searchResults(0, search->searchResultCount()))
            found << r.url().fileName();
        QVERIFY2(found.contains(page), qPrintable(words + QStringLiteral(": ") + found.join(QLatin1Char(' '))));

        search->search(QStringLiteral("xylophone"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(search->searchResultCount(), 0);
    }

    // The help folder is only read, whoever runs the program (root may write
    // anywhere): not a byte, not a file added, with the search index made and
    // used. With no usable cache folder, a temporary one takes the copy.
    void helpFolderIsNeverWritten_data()
    {
        QTest::addColumn<bool>("cacheUsable");
        QTest::newRow("cache folder") << true;
        QTest::newRow("no cache folder") << false;
    }

    void helpFolderIsNeverWritten()
    {
        QFETCH(bool, cacheUsable);
        QTemporaryDir shipped;
        for (const char *f : {"jotwell.qch", "jotwell.qhc"})
            QVERIFY(QFile::copy(buildHelpDir() + QLatin1Char('/') + QLatin1String(f), shipped.filePath(QLatin1String(f))));
        // Every name below the folder with its bytes and modification time.
        const auto snapshot = [&] {
            QStringList out;
            QDirIterator it(shipped.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString name = it.next();
                QFile f(name);
                const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                out << name + QLatin1Char(' ') + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())
                        + QLatin1Char(' ') + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
            }
            out.sort();
            return out;
        };
        const QStringList before = snapshot();
        QCOMPARE(before.size(), 2);

        // A cache of its own: the suite's window keeps the usual one.
        const QByteArray usualCache = qgetenv("XDG_CACHE_HOME");
        QTemporaryDir cacheHome;
        QString cache = cacheHome.filePath(QStringLiteral("cache"));
        if (!cacheUsable) {
            QFile notAFolder(cache);
            QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        }
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        {
            HelpWindow help(shipped.path());
            qputenv("XDG_CACHE_HOME", usualCache);
            QVERIFY(help.isReady());
            QVERIFY2(!help.collectionFile().startsWith(shipped.path()), qPrintable(help.collectionFile()));
            QVERIFY(QFileInfo(help.collectionFile()).isFile());
            QCOMPARE(help.collectionFile().startsWith(cache + QLatin1Char('/')), cacheUsable);
            QTRY_VERIFY_WITH_TIMEOUT(help.isSearchIndexed(), 20000);
            QSignalSpy finished(help.engine()->searchEngine(), &QHelpSearchEngine::searchingFinished);
            help.engine()->searchEngine()->search(QStringLiteral("overwrite"));
            QVERIFY(finished.wait(10000));
            QVERIFY(help.engine()->searchEngine()->searchResultCount() > 0);
            help.showRequest(1, 73);
            QCOMPARE(help.topicTitle(), QStringLiteral("Find Text"));
        }
        QCOMPARE(snapshot(), before);
    }

    // A help folder the user cannot write: a collection of the user's own
    // refers to the shipped topics, and follows them when they move.
    void privateCollectionRefersToTheShippedTopics()
    {
        QTemporaryDir dir;
        const QString collection = dir.filePath(QStringLiteral("cache/jotwell.qhc"));
        const QString shippedA = dir.filePath(QStringLiteral("a.qch"));
        const QString shippedB = dir.filePath(QStringLiteral("b.qch"));
        QVERIFY(QFile::copy(buildHelpDir() + QStringLiteral("/jotwell.qch"), shippedA));
        QVERIFY(QFile::copy(buildHelpDir() + QStringLiteral("/jotwell.qch"), shippedB));

        QVERIFY(HelpWindow::preparePrivateCollection(shippedA, collection));
        QVERIFY(HelpWindow::preparePrivateCollection(shippedA, collection));   // again: unchanged
        {
            QHelpEngineCore core(collection);
            QVERIFY(core.setupData());
            QCOMPARE(QFileInfo(core.documentationFileName(kNamespace)), QFileInfo(shippedA));
            QVERIFY(!core.fileData(QUrl(QStringLiteral("qthelp://org.jotwell.help/doc/find.html"))).isEmpty());
        }
        QVERIFY(HelpWindow::preparePrivateCollection(shippedB, collection));
        QHelpEngineCore core(collection);
        QVERIFY(core.setupData());
        QCOMPARE(QFileInfo(core.documentationFileName(kNamespace)), QFileInfo(shippedB));

        QVERIFY(!HelpWindow::preparePrivateCollection(dir.filePath(QStringLiteral("missing.qch")),
                                                      dir.filePath(QStringLiteral("other.qhc"))));
    }

    // Links between topics stay in the help window; the desktop is asked for
    // nothing (a qthelp address means nothing to a web browser).
    void topicLinkIsFollowedInside_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("title");
        QTest::newRow("overview to a topic") << "overview.html" << "clipgrab.html" << "Clip Grab Modes";
        QTest::newRow("topic to a topic") << "find.html" << "find-replace.html" << "Find & Replace Text";
        QTest::newRow("back to the overview") << "tray.html" << "overview.html" << "Jotwell Overview";
    }

    void topicLinkIsFollowedInside()
    {
        QFETCH(QString, page);
        QFETCH(QString, href);
        QFETCH(QString, title);
        DesktopStandIn desktop;
        window->showPage(page);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *browser = window->findChild<QTextBrowser *>();
        const QPoint at = linkPoint(browser, href);
        QVERIFY2(!at.isNull(), qPrintable(page + QStringLiteral(" has no link to ") + href));

        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(desktop.opened, QList<QUrl>());
        const QUrl target(QStringLiteral("qthelp://org.jotwell.help/doc/") + href);
        QCOMPARE(browser->source(), target);
        QCOMPARE(window->topic(), target);
        QCOMPARE(window->topicTitle(), title);
        QVERIFY(browser->toPlainText().contains(title));
        // Back returns to the page the link was on.
        browser->backward();
        QCOMPARE(window->topic().fileName(), page);
    }

    // Web and mail links go to the desktop; the topic stays. Any other
    // address is opened nowhere.
    void outsideLinkGoesToTheDesktop_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("https") << "https://example.org/jotwell?page=1#top" << true;
        QTest::newRow("http") << "http://example.org/" << true;
        QTest::newRow("mailto") << "mailto:someone@example.org" << true;
        QTest::newRow("local file") << "file:///etc/hostname" << false;
    }

    void outsideLinkGoesToTheDesktop()
    {
        QFETCH(QString, href);
        QFETCH(bool, handedOver);
        DesktopStandIn desktop;
        window->showPage(QStringLiteral("find.html"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *browser = window->findChild<QTextBrowser *>();
        const QUrl page = browser->source();
        // The link is added to the page shown, as a topic would carry it.
        QTextCursor end(browser->document());
        end.movePosition(QTextCursor::End);
        end.insertHtml(QStringLiteral("<p><a href=\"%1\">outside link</a></p>").arg(href.toHtmlEscaped()));
        const QPoint at = linkPoint(browser, href);
        QVERIFY(!at.isNull());

        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(desktop.opened, handedOver ? QList<QUrl>{QUrl(href)} : QList<QUrl>());
        QCOMPARE(browser->source(), page);
        QCOMPARE(window->topic(), page);
        QVERIFY(browser->toPlainText().contains(QStringLiteral("outside link")));
    }

    // F1 asks for the contents wherever the focus is in the main window:
    // with no document, and in a document's editor (its menus then show).
    void f1InTheMainWindowAsksForTheContents_data()
    {
        QTest::addColumn<int>("documents");
        QTest::newRow("no document") << 0;
        QTest::newRow("one document's editor") << 1;
        QTest::newRow("the active one of two") << 2;
    }

    void f1InTheMainWindowAsksForTheContents()
    {
        QFETCH(int, documents);
        AppFixture f;   // starts with one empty document
        if (documents == 0)
            QVERIFY(f.doc(1)->close());
        while (f.documents()->openCount() < documents)
            f.documents()->newDocument();
        QApplication::setActiveWindow(f.main);
        QVERIFY(QTest::qWaitForWindowActive(f.main));
        QWidget *target = f.main;
        // The menu bar shows the main window's menus, or the document's.
        QMenu *firstMenu = f.main->actions().mainMenus.constFirst();
        if (documents > 0) {
            target = f.active()->editor();
            target->setFocus();
            QCoreApplication::processEvents();
            QCOMPARE(QApplication::focusWidget(), target);
            firstMenu = f.active()->menuBarMenus().constFirst();
        }
        QCOMPARE(f.main->menuBar()->actions().constFirst(), firstMenu->menuAction());

        QTest::keyClick(target, Qt::Key_F1);
        QCOMPARE(f.script.helpRequests, (QList<QPair<int, int>>{{15, 0}}));
        VERIFY_PROMPTS(f);
    }

    // The program's handler: one window for the run, raised when asked again,
    // and usable while the modal dialog that asked is still open.
    void installedHandlerKeepsOneWindowUsableOverModalDialog()
    {
        HelpWindow::install();
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Find Text"));
        // Checked after exec: a failure inside must not leave the dialog open.
        QString titleOverDialog;
        bool tabClicked = false;
        QTimer::singleShot(0, &dialog, [&] {
            HelpRequest::show(1, 73);
            if (HelpWindow *help = installedWindow(window.get()); help && QTest::qWaitForWindowExposed(help)) {
                titleOverDialog = help->topicTitle();
                // A click goes through the window system path that modal dialogs block.
                QTabBar *tabs = help->findChild<QTabWidget *>()->tabBar();
                QTest::mouseClick(help->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  tabs->mapTo(help, tabs->tabRect(HelpWindow::SearchTab).center()));
                tabClicked = help->currentTab() == HelpWindow::SearchTab;
            }
            dialog.accept();
        });
        dialog.exec();
        QCOMPARE(titleOverDialog, QStringLiteral("Find Text"));
        QVERIFY2(tabClicked, "the help window took no click while the dialog was open");

        HelpRequest::show(1, 74);
        HelpWindow *help = installedWindow(window.get());
        QVERIFY(help);
        QCOMPARE(help->topic().fileName(), QStringLiteral("find-replace.html"));
        help->close();
        HelpRequest::show(15, 0);
        QCOMPARE(installedWindow(window.get()), help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->topic().fileName(), QStringLiteral("overview.html"));

        HelpRequest::setHandler({});
        delete help;
    }
};

JOTWELL_TEST_MAIN(tst_helpwindow)
#include "tst_helpwindow.moc"
