#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What Find Text and Find & Replace Text have in common: Find What, the
// direction, the two option boxes, Find Next, Cancel and Help, and how they
// act on the shared search state. Constructing it is the common part of Load.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    ~SearchDialog() override;

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 2> optDirection{};
    QCheckBox *chkCase = nullptr;
    QCheckBox *chkWord = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdcancel = nullptr;
    QPushButton *cmdHelp = nullptr;

    // As the Search menu opens it: Find What from the selection (or the last
    // search text), a fresh search, and the option boxes checked, never cleared.
    void prepare(const QString &selectedText);

protected:
    SearchDialog(QWidget *parent, const char *name, const QString &title, int helpContext);

    // Lays the dialog out once the derived one has made its own controls:
    // moreFields go under Find What, moreButtons between Cancel and Help.
    void arrange(const QList<QPair<QLabel *, QLineEdit *>> &moreFields, const QList<QPushButton *> &moreButtons);

    // Stores Find What and searches from the active document's selection.
    bool findNext();
    void reportNotFound();

    virtual void cmdFind_Click();
    void keyPressEvent(QKeyEvent *e) override;

    template<typename W>
    static W *named(W *w, const char *name, const char *tip = nullptr)
    {
        w->setObjectName(QLatin1String(name));
        if (tip)
            w->setToolTip(QLatin1String(tip));
        return w;
    }

private:
    void Text1_Change();
    void chkCase_Click();
    void chkWord_Click();
    void optDirection_Click(int index);
    void cmdcancel_Click();
    void cmdHelp_Click();

    const int helpContext;
};
