#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <memory>

class QHelpEngine;
class QHelpContentWidget;
class QHelpIndexWidget;
class QHelpSearchQueryWidget;
class QHelpSearchResultWidget;
class QLineEdit;
class QTabWidget;
class QTemporaryDir;
class QTextBrowser;

// The program's help viewer: contents, keyword index and full-text search on
// the left, the topic on the right. The topics come from a Qt help collection
// installed beside the executable.
class HelpWindow : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(QString topicTitle READ topicTitle NOTIFY topicChanged)
    Q_PROPERTY(QUrl topic READ topic NOTIFY topicChanged)

public:
    enum Tab { ContentsTab, IndexTab, SearchTab };

    // helpDir holds jotwell.qch and jotwell.qhc; it is only read. The window
    // opens a copy of the collection in the user's cache folder that refers
    // to the shipped topics.
    explicit HelpWindow(const QString &helpDir, QWidget *parent = nullptr);
    ~HelpWindow() override;

    // The help folder: $JOTWELL_HELP_DIR, else share/jotwell/help above the
    // executable's folder (build tree and installed alike), else help beside
    // it. Empty when none holds the help files.
    static QString helpDirectory();
    // The page shown for a help context number; the overview for an unknown one.
    static QString pageForContext(int context);
    // Registers qchFile in the collection file (when missing, a copy of the
    // jotwell.qhc beside qchFile, else a new one) unless it is registered
    // there already with the same file. True when usable.
    static bool preparePrivateCollection(const QString &qchFile, const QString &collectionFile);
    // Makes the one help window of the run answer HelpRequest.
    static void install();

    bool isReady() const { return m_ready; }
    // True once the full-text index of the topics is written.
    bool isSearchIndexed() const { return m_searchIndexed; }
    QHelpEngine *engine() const { return m_engine; }
    QString collectionFile() const;

    // Help commands: 1 shows the topic of a context, 15 the contents, 257
    // the keyword index (with keyword as filter).
    void showRequest(int command, int context);
    void showContext(int context);
    void showContents();
    void showIndex(const QString &keyword = QString());
    void showPage(const QString &page);

    QUrl topic() const;
    QString topicTitle() const;
    Tab currentTab() const;
    QHelpContentWidget *contentsWidget() const { return m_contents; }
    QHelpIndexWidget *indexWidget() const { return m_index; }
    QLineEdit *indexFilter() const { return m_indexFilter; }
    QHelpSearchQueryWidget *searchQueryWidget() const { return m_searchQuery; }
    QHelpSearchResultWidget *searchResultWidget() const { return m_searchResults; }

signals:
    void topicChanged();

private:
    void buildUi();
    // A name for every control that takes the focus, as a screen reader speaks it.
    void nameControls();
    void openCollection(const QString &helpDir);
    void bringForward();
    void syncContents();
    void onTopicChanged(const QUrl &url);
    // A link clicked in a topic: help pages open here, web and mail links on
    // the desktop.
    void followLink(const QUrl &url);

    // Holds the collection for this run when the cache folder cannot.
    std::unique_ptr<QTemporaryDir> m_scratch;
    QHelpEngine *m_engine = nullptr;
    bool m_ready = false;
    bool m_searchIndexed = false;
    QTabWidget *m_tabs = nullptr;
    QHelpContentWidget *m_contents = nullptr;
    QHelpIndexWidget *m_index = nullptr;
    QLineEdit *m_indexFilter = nullptr;
    QHelpSearchQueryWidget *m_searchQuery = nullptr;
    QHelpSearchResultWidget *m_searchResults = nullptr;
    QTextBrowser *m_browser = nullptr;
    QUrl m_topic;
};
