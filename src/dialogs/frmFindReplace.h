#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Find & Replace Text": Find Next, Replace and Replace All on the active
// document with the shared search state. Constructing it is its Load.
class frmFindReplace : public QDialog {
    Q_OBJECT
public:
    explicit frmFindReplace(QWidget *parent = nullptr);
    ~frmFindReplace() override;

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text2 = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 2> optDirection{};
    QCheckBox *chkCase = nullptr;
    QCheckBox *chkWord = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdcancel = nullptr;
    QPushButton *cmdReplace = nullptr;
    QPushButton *cmdReplaceAll = nullptr;
    QPushButton *cmdHelp = nullptr;

    // The last search of this dialog selected a match not yet replaced.
    bool LastFound = false;
    // Since loading or the last change of Find What a match was found or replaced.
    bool AnyMatchFound = false;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Text1_Change();
    void chkCase_Click();
    void chkWord_Click();
    void optDirection_Click(int index);
    void cmdFind_Click();
    void cmdReplace_Click();
    void cmdReplaceAll_Click();
    void cmdcancel_Click();
    void cmdHelp_Click();
};
