#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <array>
#include <functional>

class QCheckBox;
class EditableText;
class SearchEngine;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What Find Text and Find & Replace Text have in common: Find What, the
// direction, the two option boxes, Find Next, Cancel and Help, and how they
// act on the shared search state.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    ~SearchDialog() override;

    // As the Search menu opens it: Find What from the selection (or the last
    // search text), a fresh search, and the option boxes checked, never cleared.
    void prepare(const QString &selectedText);

protected:
    // target gives the editor to search: the active document's, when asked.
    SearchDialog(SearchEngine *engine, std::function<EditableText *()> target, QWidget *parent, const char *name,
                 const QString &title, int helpContext);

    // Lays the dialog out once the derived one has made its own controls:
    // moreFields go under Find What, moreButtons between Cancel and Help.
    void arrange(const QList<QPair<QLabel *, QLineEdit *>> &moreFields, const QList<QPushButton *> &moreButtons);

    // Stores Find What and searches from the active document's selection.
    bool findNext();
    void reportNotFound();

    virtual void findNextClicked();
    void keyPressEvent(QKeyEvent *e) override;

    SearchEngine *const m_engine;
    const std::function<EditableText *()> m_target;

    QLabel *m_findLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QGroupBox *m_directionBox = nullptr;
    std::array<QRadioButton *, 2> m_directionButtons{};
    QCheckBox *m_matchCaseBox = nullptr;
    QCheckBox *m_wholeWordBox = nullptr;
    QPushButton *m_findNextButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_helpButton = nullptr;

    template<typename W>
    static W *named(W *w, const char *name, const char *tip = nullptr)
    {
        w->setObjectName(QLatin1String(name));
        if (tip)
            w->setToolTip(tr(tip));
        return w;
    }

private:
    void findTextChanged();
    void matchCaseToggled();
    void wholeWordToggled();
    void directionChosen(int index);
    void cancel();
    void showHelp();

    const int m_helpContext;
};
