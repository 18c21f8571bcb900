#include "AppFixture.h"

#include "platform/HelpRequest.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// What the real file dialogs are given and give back.
class tst_prompt : public QObject {
    Q_OBJECT
private slots:
    // Without a folder of its own a dialog starts in the current folder, where
    // Save As has just put the document's folder, not where a dialog was last.
    void fileDialogStartsInTheCurrentFolder()
    {
        QTemporaryDir documentFolder;
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(documentFolder.path()));
        Prompt::FileRequest r;
        r.kind = Prompt::FileKind::Save;
        QCOMPARE(QDir(Prompt::startFolder(r)).canonicalPath(), QDir(documentFolder.path()).canonicalPath());
        r.initialDir = elsewhere.path();
        QCOMPARE(Prompt::startFolder(r), elsewhere.path());

        // The real dialog opens there even after another dialog visited elsewhere.
        QFileDialog visited;
        visited.setDirectory(elsewhere.path());
        r.initialDir.clear();
        r.title = QStringLiteral("Save Text File");
        r.fileName = QStringLiteral("a.txt");
        QString shownIn;
        QTimer::singleShot(0, [&] {
            if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                shownIn = dlg->directory().canonicalPath();
                dlg->reject();
            }
        });
        QVERIFY(!Prompt::current().file(r));
        QCOMPARE(shownIn, QDir(documentFolder.path()).canonicalPath());
    }

    // The file dialogs carry a Help button for their topic.
    void fileDialogHelpButtonShowsItsTopic()
    {
        QList<QPair<int, int>> asked;
        HelpRequest::setHandler([&](int command, int context) { asked << qMakePair(command, context); });
        Prompt::FileRequest r;
        r.kind = Prompt::FileKind::Open;
        r.title = QStringLiteral("Open Text File");
        r.helpContext = 70;
        QTimer::singleShot(0, [] {
            if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                if (auto *help = dlg->findChild<QPushButton *>(QStringLiteral("helpButton")))
                    help->click();
                dlg->reject();
            }
        });
        QVERIFY(!Prompt::current().file(r));
        HelpRequest::setHandler(nullptr);
        QCOMPARE(asked, (QList<QPair<int, int>>{{1, 70}}));
    }

    // A name typed in the Open dialog: as it stands when such a file exists,
    // otherwise with ".txt" added when it has no suffix.
    void openNameKeepsWhatExists_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("opened");
        QTest::newRow("existing name without suffix") << "README" << true << "README";
        QTest::newRow("new name without suffix") << "notes" << false << "notes.txt";
        QTest::newRow("new name with a suffix") << "notes.md" << false << "notes.md";
        QTest::newRow("existing name with a suffix") << "list.txt" << true << "list.txt";
    }

    void openNameKeepsWhatExists()
    {
        QFETCH(QString, typed);
        QFETCH(bool, exists);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        const QString path = dir.filePath(typed);
        if (exists)
            TestSupport::writeFile(path, "x");
        QCOMPARE(Prompt::openName(path, QStringLiteral("txt")), dir.filePath(opened));
    }
};

JOTWELL_TEST_MAIN(tst_prompt)
#include "tst_prompt.moc"
